// Makes the company the dashboard's key-script test plays on: "Dash Traders"
// in the data folder given, its books beginning with the financial year of
// today, and one sale of 2,500.00 to "Dash Customer" on the first day.
// Prints the path of its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Dash Traders";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        const std::int64_t customer = testsupport::script_ledger(b, "Dash Customer", "Sundry Debtors");
        const std::int64_t sales = testsupport::script_ledger(b, "Counter Sales", "Sales Accounts");
        testsupport::two_line_voucher(b, "Sales", c.fy_from, customer, sales, 250000, customer);
    });
}
