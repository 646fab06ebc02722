// The GST module's hooks: its report builders in the dispatcher's table of
// report builders by key, the opener of ITC register lines, the GSTR-2B
// import dialog, the itc_2b table among a company file's allowed objects,
// the return files of the report export form by format choice, and the GST
// portal's GSTIN look-up behind the company and ledger forms.
#include "gst/install.h"

#include "books/schema.h"
#include "gst/cmp08.h"
#include "gst/fix_list.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_pdf.h"
#include "gst/gstr1_report.h"
#include "gst/gstin_popup.h"
#include "gst/gstr1_workbook.h"
#include "gst/gstr2b.h"
#include "gst/gstr3b.h"
#include "gst/gstr3b_pdf.h"
#include "gst/itc.h"
#include "gst/itc_form.h"
#include "gst/marks_form.h"
#include "gst/rate_setup.h"
#include "gst/steps.h"
#include "gst/tracker.h"
#include "print/reports/report_export.h"
#include "reports/dashboard.h"
#include "reports/report.h"
#include "reports/tracker_hook.h"
#include "ui/classic/navigation.h"

namespace gst {

void install() {
    reports::add_report_builder("gstr1", gstr1_report);
    reports::add_report_builder("gstr1sec", gstr1_section_report);
    reports::add_report_builder("gstr3b", gstr3b_report);
    reports::add_report_builder("cmp08", cmp08_report);
    reports::add_report_preparer("gst", prepare_gst_report);
    reports::add_report_preparer("stattrack", prepare_stattrack_report);
    reports::add_report_builder("stattrack", statutory_tracker_report);
    reports::tracker_line_hook() = open_tracker_line;
    reports::add_report_builder("itcreg", itc_register_report);
    itc_line_opener() = open_itc_line;
    classic::gstr2b_import_hook() = import_gstr2b_dialog;
    static const bool itc_2b_allowed = (add_schema_maker(make_itc_2b), true);
    (void)itc_2b_allowed;
    reports::add_report_builder("gstfix", gst_fix_list);
    reports::add_report_builder("gstfix_list", gst_fix_list);
    reports::add_report_builder("gstsetup", [](Books& books, const reports::RQuery&) { return gst_rate_setup(books); });
    prt::add_gst_file_writer(prt::kFmtGstr1Json, [](Books& b, const reports::RTable& t, std::vector<std::string>*) {
        return gstr1_json_file(b, t);
    });
    prt::add_gst_file_writer(prt::kFmtGstr1Xlsx, [](Books& b, const reports::RTable& t, std::vector<std::string>*) {
        return gstr1_workbook_file(b, t);
    });
    prt::add_gst_file_writer(prt::kFmtGstr1Pdf, gstr1_tables_pdf_file);
    prt::add_gst_file_writer(prt::kFmtGstr3bPdf, gstr3b_pdf_file);
    classic::company_hooks().fetch_gstin = open_gstin_popup;
}

}  // namespace gst
