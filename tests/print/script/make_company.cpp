// Makes the company the printing key-script test plays on: "Paper Traders"
// in the data folder given, its books beginning with the financial year of
// today, and one receipt of 2,500.00 from "Paper Capital" into Cash on the
// first day (so the reports have lines to print). Prints its books.db path.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Paper Traders";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        const std::int64_t capital = testsupport::script_ledger(b, "Paper Capital", "Capital Account");
        testsupport::two_line_voucher(b, "Receipt", c.fy_from, b.ledger_by_name("Cash")->id, capital, 250000);
    });
}
