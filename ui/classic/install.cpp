// Sets every join hook the classic screens take over; each area adds one line.
// Only sets hooks, so calling it again changes nothing.
#include "ui/classic/install.h"

#include "ui/classic/company_install.h"
#include "ui/classic/masters/item_form.h"
#include "ui/classic/masters/masters.h"
#include "ui/classic/navigation.h"
#include "ui/classic/users_screens.h"
#include "ui/classic/voucher/voucher_screen.h"

namespace classic {

void install() {
    install_users();
    masters::install_masters();
    masters::install_masters2();
    install_vouchers();
    install_company();
    install_menus();
}

}  // namespace classic
