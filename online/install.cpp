// The install function of the online companies: each area adds its own line here.
#include "online/install.h"

namespace online {

void install() {}

}  // namespace online
