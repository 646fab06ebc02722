// The GST module's hooks: its report builders in the dispatcher's table of
// report builders by key, and the return files of the report export form by
// format choice.
#include "gst/install.h"

#include "gst/cmp08.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_report.h"
#include "gst/gstr1_workbook.h"
#include "gst/gstr3b.h"
#include "print/reports/report_export.h"
#include "reports/report.h"

namespace gst {

void install() {
    reports::add_report_builder("gstr1", gstr1_report);
    reports::add_report_builder("gstr1sec", gstr1_section_report);
    reports::add_report_builder("gstr3b", gstr3b_report);
    reports::add_report_builder("cmp08", cmp08_report);
    prt::add_gst_file_writer(prt::kFmtGstr1Json, gstr1_json_file);
    prt::add_gst_file_writer(prt::kFmtGstr1Xlsx, gstr1_workbook_file);
}

}  // namespace gst
