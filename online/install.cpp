// The install function of the online companies: each area adds its own line here.
#include "online/install.h"

#include "app/joins.h"
#include "online/forms.h"
#include "online/session.h"
#include "online/sync.h"

namespace online {

void install() {
    install_forms();
    joins().prepare_online_client = cloud::prepare_client;
    joins().save_session = cloud::save_session;
    joins().sign_out = cloud::sign_out;
    joins().open_online = cloud::open_online;
    joins().sync_now = docsync::app_sync_now;
    joins().after_key = docsync::app_after_key;
}

}  // namespace online
