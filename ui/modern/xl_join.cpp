// The Excel master import's two operations for the parties and items screen:
// they call the import module's hooks, or say the import is not available.
#include "ui/modern/xl_join.h"

#include "ui/modern/hooks.h"

namespace mui {

XlHooks& xl_hooks() {
    static XlHooks h;
    return h;
}

void read_import_plan(App& app, bool items) {
    if (xl_hooks().read_import_plan) return xl_hooks().read_import_plan(app, items);
    not_available(app, "The Excel import");
}

void save_import_template(App& app, bool items) {
    if (xl_hooks().save_import_template) return xl_hooks().save_import_template(app, items);
    not_available(app, "The Excel template");
}

}  // namespace mui
