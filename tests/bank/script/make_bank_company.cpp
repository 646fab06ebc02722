// Makes the company the bank statement key-script test imports into: "Bank
// Road Traders" with books from 1 April 2025, the bank ledger HDFC Bank with
// the statement's opening balance, a Suspense ledger, the party Sharma
// Textiles, and two rows of the statement already entered: the last one on
// its own date (the import proposes it left out) and the second one a day
// late (the user leaves it out by hand). Prints the path of its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Bank Road Traders";
    info.fy_from = 20250401;
    info.books_from = 20250401;
    return testsupport::script_company_main(
        argc, argv, info,
        [](Books& b, const CompanyInfo&) {
            Ledger bank;
            bank.name = "HDFC Bank";
            bank.grp = b.group_id_by_name("Bank Accounts");
            bank.opening = 10000000;  // 1,00,000.00 Dr, the statement's opening
            const std::int64_t hdfc = b.save_ledger(bank);
            testsupport::script_ledger(b, "Suspense", "Suspense A/c");
            const std::int64_t sharma = testsupport::script_ledger(b, "Sharma Textiles", "Sundry Debtors");
            const std::int64_t ramesh = testsupport::script_ledger(b, "Ramesh Kumar", "Sundry Creditors");
            testsupport::two_line_voucher(b, "Payment", 20250402, ramesh, hdfc, 125050, ramesh);
            testsupport::two_line_voucher(b, "Receipt", 20250704, hdfc, sharma, 2345303, sharma);
        },
        false);
}
