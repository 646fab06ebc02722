// The install function of the online companies: each area adds its own line here.
#include "online/install.h"

#include "online/forms.h"

namespace online {

void install() {
    install_forms();
}

}  // namespace online
