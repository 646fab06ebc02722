// The install function of Auto Entry: each area adds its own line here.
#include "autoentry/install.h"

namespace autoentry {

void install() {}

}  // namespace autoentry
