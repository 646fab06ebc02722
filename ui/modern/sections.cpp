// Section key -> screen for the home, lists and reports.
#include "ui/modern/sections.h"

#include "ui/modern/screen.h"
// dashboard (home, ghome)
// cash and bank, assets, reports
// parties and items
// document lists, salary, service jobs
#include "ui/modern/salary_list.h"
#include "ui/modern/service_list.h"
#include "ui/modern/txn_list.h"

namespace mui {

std::unique_ptr<MScreen> make_section(App& app, const std::string& key) {
    (void)app;
    // dashboard: home
    // group home: ghome
    // cash and bank: cashbank
    // assets
    // reports
    // parties and items: parties, items
    // document lists: sale, purchase, salert, purrt, payin, payout, expenses
    if (auto list = make_txn_list(app, key)) return list;
    // salary
    if (key == "salary") return make_salary_list(app);
    // service
    if (key == "service") return make_service_list(app);
    (void)key;
    return nullptr;
}

}  // namespace mui
