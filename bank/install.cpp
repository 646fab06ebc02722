// The install function of the bank statement import: each area adds its own line here.
#include "bank/install.h"

#include "app/joins.h"
#include "bank/classic/import_screens.h"

namespace bank {

void install() {
    // The Import menu's "Bank Statement (PDF)".
    joins().bank_import = [](App& app) { start_import(app); };
}

}  // namespace bank
