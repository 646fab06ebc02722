// Section key -> screen for the home, lists and reports.
#include "ui/modern/sections.h"

#include "ui/modern/screen.h"
// dashboard (home, ghome)
// cash and bank, assets, reports
// parties and items
#include "ui/modern/master.h"
// document lists, salary, service jobs

namespace mui {

std::unique_ptr<MScreen> make_section(App& app, const std::string& key) {
    (void)app;
    // dashboard: home
    // group home: ghome
    // cash and bank: cashbank
    // assets
    // reports
    // parties and items: parties, items
    if (key == "parties" || key == "items") return make_master(app, key == "items");
    // document lists: sale, purchase, salert, purrt, payin, payout, expenses
    // salary
    // service
    (void)key;
    return nullptr;
}

}  // namespace mui
