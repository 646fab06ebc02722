// The GST module's hooks: its report builders in the dispatcher's table of
// report builders by key.
#include "gst/install.h"

#include "gst/cmp08.h"
#include "gst/gstr1_report.h"
#include "gst/gstr3b.h"
#include "gst/marks_form.h"
#include "gst/steps.h"
#include "gst/tracker.h"
#include "reports/dashboard.h"
#include "reports/report.h"
#include "reports/tracker_hook.h"

namespace gst {

void install() {
    reports::add_report_builder("gstr1", gstr1_report);
    reports::add_report_builder("gstr1sec", gstr1_section_report);
    reports::add_report_builder("gstr3b", gstr3b_report);
    reports::add_report_builder("cmp08", cmp08_report);
    reports::add_report_preparer("gst", prepare_gst_report);
    reports::add_report_builder("stattrack", statutory_tracker_report);
    reports::tracker_line_hook() = open_tracker_line;
}

}  // namespace gst
