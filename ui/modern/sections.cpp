// Section key -> screen for the home, lists and reports.
#include "ui/modern/sections.h"

#include "ui/modern/screen.h"
// dashboard (home, ghome)
// cash and bank, assets, reports
#include "ui/modern/assets.h"
#include "ui/modern/cash_bank.h"
#include "ui/modern/report_list.h"
// parties and items
#include "ui/modern/master.h"
// document lists, salary, service jobs

namespace mui {

std::unique_ptr<MScreen> make_section(App& app, const std::string& key) {
    (void)app;
    // dashboard: home
    // group home: ghome
    if (key == "cashbank") return make_cash_bank(app);
    if (key == "assets") return make_assets(app);
    if (key == "reports") return make_reports(app);
    // parties and items: parties, items
    if (key == "parties" || key == "items") return make_master(app, key == "items");
    // document lists: sale, purchase, salert, purrt, payin, payout, expenses
    // salary
    // service
    (void)key;
    return nullptr;
}

}  // namespace mui
