// Makes the company the reports' key-script test plays on: "Road Traders" in
// the data folder given, its books beginning with the financial year of
// today, and one receipt of 1,000.00 from "Road Capital" into Cash on the
// first day. Prints the path of its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Road Traders";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        const std::int64_t capital = testsupport::script_ledger(b, "Road Capital", "Capital Account");
        testsupport::two_line_voucher(b, "Receipt", c.fy_from, b.ledger_by_name("Cash")->id, capital, 100000);
    });
}
