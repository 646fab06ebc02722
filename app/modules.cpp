// Calls the install function of every module above the shell, lowest first.
// A module adds its line here when it lands; each install function only sets
// hooks, so calling it again (as every test harness does) changes nothing.
#include "app/modules.h"

#include "quick/install.h"
#include "ui/classic/install.h"
#include "ui/classic/shell_forms.h"
#include "reports/install.h"
#include "print/install.h"
#include "gst/install.h"
#include "ui/modern/factory.h"
#include "dims/install.h"
#include "payroll/install.h"
#include "bank/install.h"
#include "tally/install.h"
#include "online/install.h"
#include "autoentry/install.h"
#include "import_xl/install.h"

void install_modules() {
    quick::install();
    classic::install();
    classic::install_shell_forms();
    reports::install();
    prt::install();
    gst::install();
    mui::install();
    dims::install();
    payroll::install();
    bank::install();
    tally::install();
    online::install();
    autoentry::install();
    import_xl::install();
}
