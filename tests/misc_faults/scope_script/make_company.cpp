// Makes the company the kept-login key script plays on: "Scope Road Traders"
// with the branches North and South and the tender Site 4 of North, a June
// of receipts in each place and at the head office, the Administrator Boss
// and the Accountant Asha kept to North (passwords stored at the program's
// own cost).
#include <string>

#include "books/users.h"
#include "platform/password_hash.h"
#include "tests/support/script_company.h"

namespace {

std::int64_t place(Books& b, const char* kind, const char* name, std::int64_t branch = 0) {
    Dim d;
    d.dkind = kind;
    d.name = name;
    d.branch = branch;
    return b.save_dim(d);
}

void placed(Books& b, const char* type, int date, std::int64_t debit, std::int64_t credit, std::int64_t amount,
            std::int64_t branch, std::int64_t tender) {
    Voucher v;
    v.vtype = b.vtype_by_name(type)->id;
    v.date = date;
    v.branch = branch;
    v.tender = tender;
    Entry dr, cr;
    dr.ledger = debit;
    dr.amount = amount;
    cr.ledger = credit;
    cr.amount = -amount;
    v.entries = {dr, cr};
    b.save_voucher(v);
}

// The ledger of that name, made under the group when the new company has none.
std::int64_t ledger(Books& b, const char* name, const char* group) {
    if (const Ledger* l = b.ledger_by_name(name)) return l->id;
    return testsupport::script_ledger(b, name, group);
}

}  // namespace

int main(int argc, char** argv) {
    users::set_password_hasher({[](std::string_view pw) { return plat::argon2_hash(pw); },
                                [](std::string_view s, std::string_view pw) { return plat::argon2_verify(s, pw); },
                                {}});
    CompanyInfo info;
    info.name = "Scope Road Traders";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        const std::int64_t north = place(b, "Branch", "North"), south = place(b, "Branch", "South");
        const std::int64_t site = place(b, "Tender", "Site 4", north);
        b.load_masters();
        const std::int64_t cash = b.ledger_by_name("Cash")->id;
        const std::int64_t interest = ledger(b, "Interest Received", "Indirect Incomes");
        const std::int64_t commission = ledger(b, "Commission Received", "Indirect Incomes");
        const std::int64_t sales = ledger(b, "Sales", "Sales Accounts");
        const std::int64_t rent = ledger(b, "Rent", "Indirect Expenses");
        const int june = c.books_from + 200;  // 1 June of the year
        placed(b, "Receipt", june + 4, cash, interest, 100000, north, 0);
        placed(b, "Receipt", june + 9, cash, sales, 65000, north, site);
        placed(b, "Payment", june + 11, rent, cash, 30000, north, 0);
        placed(b, "Receipt", june + 14, cash, commission, 180000, south, 0);
        placed(b, "Receipt", june + 15, cash, sales, 20000, south, 0);
        placed(b, "Receipt", june + 19, cash, interest, 420000, 0, 0);
        users::store_user(b.db, "", {"Boss", "admin", true, ""}, "secret1");
        users::store_user(b.db, "", {"Asha", "accountant", true, ""}, "secret2");
        b.set_meta("uscope.asha", "B" + std::to_string(north));
    });
}
