// The one set of printing hooks of the report screens (see print_hooks.h).
#include "reports/print_hooks.h"

namespace reports {

PrintHooks& print_hooks() {
    static PrintHooks hooks;
    return hooks;
}

}  // namespace reports
