// Makes the company the Tally export key-script test works in: "Tx & Road
// Traders" in the data folder given, with a party, a bank and a few vouchers
// (a sale to the party, its receipt into the bank, a journal). Prints the
// path of its books.db.
#include "tests/support/script_company.h"

#include "foundation/dates.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Tx & Road Traders";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        const std::int64_t party = testsupport::script_ledger(b, "Meera Stores", "Sundry Debtors");
        const std::int64_t bank = testsupport::script_ledger(b, "HDFC Bank", "Bank Accounts");
        const std::int64_t sales = b.ledger_by_name("Sales")->id;  // made with the company
        const std::int64_t rent = testsupport::script_ledger(b, "Rent", "Indirect Expenses");
        const int d = c.books_from;
        testsupport::two_line_voucher(b, "Sales", d, party, sales, 1180000, party);
        testsupport::two_line_voucher(b, "Receipt", d, bank, party, 500000, party);
        testsupport::two_line_voucher(b, "Journal", d, rent, bank, 2500000);
    });
}
