// The GST module's hooks: its report builders in the dispatcher's table of
// report builders by key.
#include "gst/install.h"

#include "gst/cmp08.h"
#include "gst/gstr1_report.h"
#include "gst/gstin_popup.h"
#include "gst/gstr3b.h"
#include "reports/report.h"

namespace gst {

void install() {
    reports::add_report_builder("gstr1", gstr1_report);
    reports::add_report_builder("gstr1sec", gstr1_section_report);
    reports::add_report_builder("gstr3b", gstr3b_report);
    reports::add_report_builder("cmp08", cmp08_report);
    classic::company_hooks().fetch_gstin = open_gstin_popup;
}

}  // namespace gst
