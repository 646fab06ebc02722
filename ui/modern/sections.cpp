// Section key -> screen for the home, lists and reports.
#include "ui/modern/sections.h"

#include "ui/modern/screen.h"
// dashboard (home, ghome)
#include "ui/modern/group_home.h"
#include "ui/modern/home.h"
// cash and bank, assets, reports
#include "ui/modern/assets.h"
#include "ui/modern/cash_bank.h"
#include "ui/modern/report_list.h"
// parties and items
#include "ui/modern/master.h"
// document lists, salary, service jobs
#include "ui/modern/salary_list.h"
#include "ui/modern/service_list.h"
#include "ui/modern/txn_list.h"

namespace mui {

std::unique_ptr<MScreen> make_section(App& app, const std::string& key) {
    (void)app;
    // dashboard: home
    if (key == "home") return make_home(app);
    // group home: ghome
    if (key == "ghome") return make_group_home(app);
    if (key == "cashbank") return make_cash_bank(app);
    if (key == "assets") return make_assets(app);
    if (key == "reports") return make_reports(app);
    // parties and items: parties, items
    if (key == "parties" || key == "items") return make_master(app, key == "items");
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
