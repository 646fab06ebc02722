// Makes the company the tender key-script test works on: "Tender Script
// Works" in the data folder given, its books beginning with the financial
// year of today, with the tender "Road Work", a bank account "State Bank",
// and a sale of 10,00,000.00 to "PWD Division" booked to the tender, so that
// the tender has a profit to share. Prints the path of its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Tender Script Works";
    info.state = "Rajasthan";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        Dim road;
        road.dkind = "Tender";
        road.name = "Road Work";
        const std::int64_t tender = b.save_dim(road);
        testsupport::script_ledger(b, "State Bank", "Bank Accounts");
        const std::int64_t pwd = testsupport::script_ledger(b, "PWD Division", "Sundry Debtors");
        const std::int64_t sales = b.ledger_by_name("Sales")->id;
        const std::int64_t sale = testsupport::two_line_voucher(b, "Sales", c.fy_from, pwd, sales, 100000000, pwd);
        Voucher v = b.load_voucher(sale);
        v.tender = tender;
        b.save_voucher(v);
    });
}
