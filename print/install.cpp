// Printing's hooks in the shell's join points. Each printing area adds its
// own lines here; the function only sets hooks, so calling it again changes
// nothing.
#include "print/install.h"

#include "app/joins.h"

namespace prt {

void install() {
    [[maybe_unused]] Joins& j = joins();
}

}  // namespace prt
