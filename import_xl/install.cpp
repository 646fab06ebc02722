// The install function of the Excel master import: each area adds its own line here.
#include "import_xl/install.h"

#include "app/joins.h"
#include "import_xl/import_menu.h"
#include "import_xl/plan.h"
#include "ui/modern/xl_join.h"

namespace import_xl {

void install() {
    // The Import menu (Data menu) and the Modern parties and items screen.
    joins().import_tools_menu = import_tools_menu;
    mui::xl_hooks() = {read_import_plan, save_import_template};
}

}  // namespace import_xl
