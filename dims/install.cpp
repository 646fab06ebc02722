// The branches, tenders and business groups' install function: each area adds
// its own line here.
#include "dims/install.h"

#include "dims/places.h"
#include "dims/group_home.h"
#include "dims/group_reports.h"
#include "dims/tender.h"

namespace dims {

void install() {
    install_places();
    install_groups();
    bgroup::install_group_reports();
    install_tenders();
}

}  // namespace dims
