// Makes the company the branches and tenders key-script tests work in: "Dims
// Road Traders" in the data folder given, its books beginning with the
// financial year of today, with a bank account, a staff money account and
// two items whose opening stock lies in the main godown (Widget 20 at 50.00,
// Gadget 5 at 120.00). Prints the path of its books.db. The partners and
// group roads of this module start from the same company.
#include <vector>

#include "tests/support/script_company.h"

namespace {

std::int64_t dims_road_item(Books& b, const char* name, double qty, double rate) {
    StockItem it;
    it.name = name;
    const Unit* nos = b.unit_by_symbol("Nos");
    it.unit = nos ? nos->id : 0;
    ItemOpening o;
    const Godown* main = b.godown_by_name("Main Location");
    o.godown = main ? main->id : 0;
    o.qty = qty;
    o.rate = rate;
    o.amount = static_cast<std::int64_t>(qty * rate * 100 + 0.5);
    return b.save_item(it, std::vector<ItemOpening>{o});
}

}  // namespace

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Dims Road Traders";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo&) {
        testsupport::script_ledger(b, "HDFC Bank", "Bank Accounts");
        const std::int64_t staff = testsupport::script_ledger(b, "Staff Imprest", "Current Liabilities");
        b.set_meta("qpac." + std::to_string(staff), "1");
        dims_road_item(b, "Widget", 20, 50);
        dims_road_item(b, "Gadget", 5, 120);
    });
}
