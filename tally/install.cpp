// The install function of the Tally exchange: each area adds its own line here.
#include "tally/install.h"

namespace tally {

void install() {}

}  // namespace tally
