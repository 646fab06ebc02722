// Makes the data folder of the whole key road: the business group of
// the group tests (Asha Traders, Bharat Stores and Chetan Agencies, Chetan
// asking for logins, and the unreadable Dhruv Mart), then "Dims Road
// Traders", the branches and tenders company, which also holds the tender
// "Road Work" with a sale of 10,00,000.00 booked to it so its partners have a
// profit to share. Prints the path of Dims Road Traders' books.db, then those
// of the three readable businesses of the group.
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

#include "tests/dims/group_fixture.h"
#include "tests/support/script_company.h"

namespace {

std::int64_t dims_whole_road_item(Books& b, const char* name, double qty, double rate) {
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    CompanyInfo info;
    info.name = "Dims Road Traders";
    info.state = "Rajasthan";
    const int made = testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        testsupport::script_ledger(b, "HDFC Bank", "Bank Accounts");
        const std::int64_t staff = testsupport::script_ledger(b, "Staff Imprest", "Current Liabilities");
        b.set_meta("qpac." + std::to_string(staff), "1");
        dims_whole_road_item(b, "Widget", 20, 50);
        dims_whole_road_item(b, "Gadget", 5, 120);
        Dim road;
        road.dkind = "Tender";
        road.name = "Road Work";
        const std::int64_t tender = b.save_dim(road);
        testsupport::script_ledger(b, "State Bank", "Bank Accounts");
        const std::int64_t pwd = testsupport::script_ledger(b, "PWD Division", "Sundry Debtors");
        const std::int64_t sale =
            testsupport::two_line_voucher(b, "Sales", c.fy_from, pwd, b.ledger_by_name("Sales")->id, 100000000, pwd);
        Voucher v = b.load_voucher(sale);
        v.tender = tender;
        b.save_voucher(v);
    });
    if (made != 0) return made;
    try {
        // The group's books begin with the same financial year (that of today).
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        const int year = tm.tm_year + 1900 - (tm.tm_mon < 3 ? 1 : 0);
        const dgfix::GroupFolder g = dgfix::make_group_folder(argv[1], year);
        const std::string delta = dgfix::make_delta(argv[1], year);  // joins the group in the script
        std::printf("%s\n%s\n%s\n%s\n", g.asha.c_str(), g.bharat.c_str(), g.chetan.c_str(), delta.c_str());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
