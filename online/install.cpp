// The install function of the online companies: each area adds its own line here.
#include "online/install.h"

#include "app/joins.h"
#include "online/forms.h"
#include "online/sync.h"

namespace online {

void install() {
    install_forms();
    joins().sync_now = docsync::app_sync_now;
    joins().after_key = docsync::app_after_key;
}

}  // namespace online
