// The front door of an Excel master import: the workbook asked for with the
// program's file picker, read into a plan, and the plan's preview pushed; any
// failure on the way is one error status message.
#include <filesystem>

#include "app/app.h"
#include "import_xl/plan.h"
#include "ui/classic/pick_file.h"

namespace import_xl {

void import_workbook(App& app, const std::string& path, bool items) {
    if (!app.company_open) return;
    try {
        std::shared_ptr<Plan> plan = read_plan_file(app.books, path, items);
        show_plan(app, std::move(plan), classic::readable_name(std::filesystem::path(path).filename().string()));
    } catch (const std::exception& e) {
        // A path that is not UTF-8 can be part of the message: shown readably.
        app.show_message(classic::readable_name(e.what()), true);
    }
}

void read_import_plan(App& app, bool items) {
    if (!app.company_open) return;
    classic::pick_file(app, classic::excel_filters(),
                       [&app, items](const std::string& path) {
                           if (!path.empty()) import_workbook(app, path, items);
                       });
}

}  // namespace import_xl
