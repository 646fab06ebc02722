// Printing's hooks in the shell's join points. Each printing area adds its
// own lines here; the function only sets hooks, so calling it again changes
// nothing.
#include "print/install.h"

#include "app/joins.h"
#include "reports/print_hooks.h"
#include "print/entry/voucher_print.h"
#include "print/reports/report_export.h"
#include "print/reports/report_print.h"
#include "print/settings/print_settings.h"

namespace prt {

void install() {
    Joins& j = joins();
    install_voucher_print();
    j.print_settings = [](App& app) { prt::print_settings_menu(app); };
    reports::print_hooks().print_report = print_report;
    reports::print_hooks().export_report = export_report;
}

}  // namespace prt
