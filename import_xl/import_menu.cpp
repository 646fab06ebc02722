// The classic "Import" menu: its rows and its own rights check.
#include "import_xl/import_menu.h"

#include "app/app.h"
#include "app/joins.h"
#include "import_xl/plan.h"

namespace import_xl {

void import_tools_menu(App& app) {
    if (!app.company_open) return;
    if (!app.has_right("import_data")) {
        app.show_message("Your role cannot import data into this company", true);
        return;
    }
    // The actions run after this function has returned, so each captures the pointer by value; the
    // App must outlive the menu. The flag in the Excel actions chooses stock items when true and
    // ledgers when false.
    App* a = &app;
    MenuRows rows{
        {"#Excel", {}},
        {"Ledgers from Excel (.xlsx)", [a] { read_import_plan(*a, false); }},
        {"Stock Items from Excel (.xlsx)", [a] { read_import_plan(*a, true); }},
        {"Blank Excel template - Ledgers", [a] { save_import_template(*a, false); }},
        {"Blank Excel template - Stock Items", [a] { save_import_template(*a, true); }},
        {"#Bank", {}},
        {"Bank Statement (PDF)", [a] { bank_import_start(*a); }},
    };
    // When make_menu gives no screen, nothing is pushed.
    if (std::unique_ptr<Screen> menu = make_menu(app, "Import", std::move(rows), false)) app.push(std::move(menu));
}

}  // namespace import_xl
