// What the home menu's rows open besides reports and menus of their own: the
// quit question, the "Statutory and ITC" pop-up menu and the "Group Reports"
// pick list. A row of a pop-up pops it first, so Esc on what it opens returns
// to the home menu.
#include "app/app.h"
#include "ui/classic/gateway.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"

namespace classic {

namespace {

// A row of a pop-up over the home menu: the pop-up goes first, then the
// report opens over the home menu.
std::function<void()> pop_then_report(App* a, const std::string& key) {
    return [a, key] {
        a->pop();
        open_report(*a, key);
    };
}

}  // namespace

void quit_question(App& app) {
    App* a = &app;
    app.confirm("Quit Kesto ERP?", [a] { a->quit(); });
}

void open_statutory_menu(App& app) {
    if (!require_company(app)) return;
    App* a = &app;
    auto report = [a](const std::string& key) { return pop_then_report(a, key); };
    MenuRows rows = {
        {"Statutory Tracker (GST, TDS, TCS, PF, ESI)", report("stattrack")},
        {"ITC Register (GSTR-2B matching)", report("itcreg")},
        {"Import GSTR-2B JSON",
         [a] {
             a->pop();
             import_gstr2b_dialog(*a);
         }},
    };
    app.push(make_menu("Statutory and ITC", rows, true));
}

void open_group_reports(App& app) {
    if (!require_company(app)) return;
    App* a = &app;
    auto report = [a](const std::string& key) { return pop_then_report(a, key); };
    MenuRows rows = {
        {"Group Balance Sheet", report("grpbs")},
        {"Group Profit & Loss", report("grppl")},
        {"Party in all Businesses",
         [a] {
             a->pop();
             pick_party_all(*a);
         }},
        {"Business Group (settings)",
         [a] {
             a->pop();
             open_business_group_form(*a);
         }},
    };
    app.push(pick_list("Group Reports", rows));
}

}  // namespace classic
