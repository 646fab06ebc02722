// The GST module's hooks: its report builders in the dispatcher's table of
// report builders by key, the opener of ITC register lines, the GSTR-2B
// import dialog, and the itc_2b table among a company file's allowed objects.
#include "gst/install.h"

#include "books/schema.h"
#include "gst/cmp08.h"
#include "gst/gstr1_report.h"
#include "gst/gstr2b.h"
#include "gst/gstr3b.h"
#include "gst/itc.h"
#include "gst/itc_form.h"
#include "reports/report.h"
#include "ui/classic/navigation.h"

namespace gst {

void install() {
    reports::add_report_builder("gstr1", gstr1_report);
    reports::add_report_builder("gstr1sec", gstr1_section_report);
    reports::add_report_builder("gstr3b", gstr3b_report);
    reports::add_report_builder("cmp08", cmp08_report);
    reports::add_report_builder("itcreg", itc_register_report);
    reports::add_link_opener("itcmark:", [](App& app, const std::string& link) { open_itc_line(app, link); });
    classic::gstr2b_import_hook() = import_gstr2b_dialog;
    static const bool itc_2b_allowed = (add_schema_maker(make_itc_2b), true);
    (void)itc_2b_allowed;
}

}  // namespace gst
