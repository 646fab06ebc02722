// Opening saved vouchers in the Modern mode.
#include "ui/modern/viewer.h"

#include "ui/modern/hooks.h"

namespace mui {

void open_voucher_modern(App& app, const quick::Txn&) { not_available(app, "The voucher viewer"); }

}  // namespace mui
