// The branches, tenders and business groups' install function: each area adds
// its own line here.
#include "dims/install.h"

#include "dims/places.h"
#include "dims/tender.h"

namespace dims {

void install() {
    install_places();
    install_tenders();
}

}  // namespace dims
