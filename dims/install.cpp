// The branches, tenders and business groups' install function: each area adds
// its own line here.
#include "dims/install.h"

namespace dims {

void install() {
}

}  // namespace dims
