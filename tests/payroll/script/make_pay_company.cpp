// Makes the companies the payroll key-script test works in: "Pay Road
// Traders" in the data folder given, its books beginning with the financial
// year of today, with a bank account beside Cash, the branch Pune and the
// Administrator login Boss (password boss-pass, hashed as the program hashes);
// beside it "Pay Other Traders" without logins, the business an employee is
// transferred to. Prints the path of the first one's books.db.
#include "books/company_create.h"
#include "books/users.h"
#include "platform/password_hash.h"
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    users::set_password_hasher({[](std::string_view pw) { return plat::argon2_hash(pw); },
                                [](std::string_view s, std::string_view pw) { return plat::argon2_verify(s, pw); },
                                {}});
    CompanyInfo info;
    info.name = "Pay Road Traders";
    const std::string data = argc > 1 ? argv[1] : "";
    return testsupport::script_company_main(argc, argv, info, [&data](Books& b, const CompanyInfo& made) {
        testsupport::script_ledger(b, "HDFC Bank", "Bank Accounts");
        Dim pune;
        pune.name = "Pune";
        b.save_dim(pune);
        // A company's first login must be an Administrator's.
        users::store_user(b.db, "", {"Boss", users::kAdmin, true, ""}, "boss-pass");
        CompanyInfo other = made;
        other.name = "Pay Other Traders";
        new_company(data, other, 0);
    });
}
