// The install function of the bank statement import: each area adds its own line here.
#include "bank/install.h"

namespace bank {

void install() {}

}  // namespace bank
