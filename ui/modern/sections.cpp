// Section key -> screen for the home, lists and reports.
#include "ui/modern/sections.h"

#include "ui/modern/screen.h"
// dashboard (home, ghome)
#include "ui/modern/group_home.h"
#include "ui/modern/home.h"
// cash and bank, assets, reports
// parties and items
// document lists, salary, service jobs

namespace mui {

std::unique_ptr<MScreen> make_section(App& app, const std::string& key) {
    (void)app;
    // dashboard: home
    if (key == "home") return make_home(app);
    // group home: ghome
    if (key == "ghome") return make_group_home(app);
    // cash and bank: cashbank
    // assets
    // reports
    // parties and items: parties, items
    // document lists: sale, purchase, salert, purrt, payin, payout, expenses
    // salary
    // service
    (void)key;
    return nullptr;
}

}  // namespace mui
