// Makes the company the flows key-script test plays on: "Flow Traders" in
// the data folder given, its books beginning with the financial year of
// today; a cash sale of 5,000.00 on the first day and 1,200.00 of rent paid
// in cash on the second; "Ravi Interest" with 10,000.00 Dr opening and
// interest at 18 %; and two ledgers "Board One" and "Board Two" whose names
// the script replaces with report lines it copies. Prints the path of its
// books.db.
#include "tests/support/script_company.h"

namespace {

std::int64_t ledger(Books& b, const char* name, const char* group, std::int64_t opening = 0) {
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name(group);
    l.opening = opening;
    if (opening != 0) {
        l.interest = true;
        l.int_rate = 18;
    }
    return b.save_ledger(l);
}

void cash_voucher(Books& b, const char* type, int date, std::int64_t other, std::int64_t cash_amount) {
    Voucher v;
    v.vtype = b.vtype_by_name(type)->id;
    v.date = date;
    Entry cash, e;
    cash.ledger = b.ledger_by_name("Cash")->id;
    cash.amount = cash_amount;
    e.ledger = other;
    e.amount = -cash_amount;
    v.entries = {cash, e};
    b.save_voucher(v);
}

}  // namespace

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Flow Traders";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        ledger(b, "Board One", "Suspense A/c");
        ledger(b, "Board Two", "Suspense A/c");
        ledger(b, "Ravi Interest", "Sundry Debtors", 1000000);
        const std::int64_t sales = ledger(b, "Shop Sales", "Sales Accounts");
        const std::int64_t rent = ledger(b, "Shop Rent", "Indirect Expenses");
        cash_voucher(b, "Sales", c.fy_from, sales, 500000);
        cash_voucher(b, "Payment", c.fy_from + 1, rent, -120000);
    });
}
