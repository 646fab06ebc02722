// The Excel master import's two operations for the parties and items screen;
// while the import is not part of the program they say so as an error.
#include "ui/modern/xl_join.h"

#include "ui/modern/hooks.h"

namespace mui {

void read_import_plan(App& app, bool) { not_available(app, "The Excel import"); }

void save_import_template(App& app, bool) { not_available(app, "The Excel template"); }

}  // namespace mui
