// The install function of the Excel master import: each area adds its own line here.
#include "import_xl/install.h"

namespace import_xl {

void install() {}

}  // namespace import_xl
