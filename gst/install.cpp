// The GST module's hooks: its report builders in the dispatcher's table of
// report builders by key.
#include "gst/install.h"

#include "gst/cmp08.h"
#include "gst/fix_list.h"
#include "gst/gstr1_report.h"
#include "gst/gstr3b.h"
#include "gst/rate_setup.h"
#include "reports/report.h"

namespace gst {

void install() {
    reports::add_report_builder("gstr1", gstr1_report);
    reports::add_report_builder("gstr1sec", gstr1_section_report);
    reports::add_report_builder("gstr3b", gstr3b_report);
    reports::add_report_builder("cmp08", cmp08_report);
    reports::add_report_builder("gstfix", gst_fix_list);
    reports::add_report_builder("gstfix_list", gst_fix_list);
    reports::add_report_builder("gstsetup", [](Books& books, const reports::RQuery&) { return gst_rate_setup(books); });
}

}  // namespace gst
