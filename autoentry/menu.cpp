// The tools screen by key and the Auto Entry menu: depreciation, Generate
// Sales, Profit Setting, Item Setting and the generated vouchers.
#include "autoentry/menu.h"

#include "app/app.h"
#include "app/joins.h"
#include "autoentry/generate_form.h"
#include "ui/classic/menu.h"

namespace autoentry {

std::unique_ptr<Screen> period_report(App& app, const std::string& key) {
    ReportOpen q;
    q.key = key;
    q.from = app.period_from;
    q.to = app.period_to;
    return classic_report_screen(app, q);
}

void show_depreciation(App& app) {
    if (auto s = period_report(app, "dep")) app.push(std::move(s));
}

std::unique_ptr<Screen> tools_auto(App& app) {
    App* a = &app;
    const MenuRows rows = {
        {"#Depreciation on Fixed Assets", {}},
        {"Depreciation Schedule (preview)", [a] { show_depreciation(*a); }},
        {"Post depreciation entry for the year", [a] { open_depreciation_form(*a); }},
        {"#Sales", {}},
        {"Generate Sales (from stock, cost + profit %)", [a] { open_generate_sales(*a); }},
        {"Profit Setting (profit % for Generate Sales)", [a] { a->push(tools_profit(*a)); }},
        {"Item Setting (quantity in one invoice, decimals)", [a] { open_item_setting(*a); }},
        {"Generated vouchers", [a] { open_generated_list(*a); }},
    };
    return classic::make_menu("Auto Entry", rows, false);
}

std::unique_ptr<Screen> tools_screen(App& app, const std::string& key) {
    if (key == "history") {
        if (auto s = period_report(app, "history")) return s;
        return tools_auto(app);  // never empty: reports are missing from this build
    }
    if (key == "auto") return tools_auto(app);
    return tools_profit(app);
}

}  // namespace autoentry
