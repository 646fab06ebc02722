// The branches, tenders and business groups' install function: each area adds
// its own line here.
#include "dims/install.h"

#include "dims/places.h"

namespace dims {

void install() {
    install_places();
}

}  // namespace dims
