#pragma once
// The Excel master import as the parties and items screen calls it: the
// import of ledgers or stock items from a workbook and its blank template.
// The import module fills the hooks when it is installed; until then each
// says plainly that it is not available and does nothing else.
#include <functional>

class App;

namespace mui {

// Set by the import module's install function.
struct XlHooks {
    std::function<void(App&, bool)> read_import_plan;      // items flag
    std::function<void(App&, bool)> save_import_template;  // items flag
};
XlHooks& xl_hooks();

// Picks an .xlsx file and shows the import preview of stock items (`items`)
// or ledgers; nothing is saved before the preview is accepted.
void read_import_plan(App& app, bool items);
// Writes the blank template of stock items or ledgers and says where.
void save_import_template(App& app, bool items);

}  // namespace mui
