// Makes the company the login key-script test plays on: "Script Login
// Traders" in the data folder given, with the Administrator asha (password
// secret1, stored at the program's own cost) and the viewer Ravi.
#include "books/users.h"
#include "platform/password_hash.h"
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    users::set_password_hasher(
        {[](std::string_view pw) { return plat::argon2_hash(pw); },
         [](std::string_view s, std::string_view pw) { return plat::argon2_verify(s, pw); },
         {}});
    CompanyInfo info;
    info.name = "Script Login Traders";
    info.fy_from = 20260401;
    info.books_from = 20260401;
    return testsupport::script_company_main(
        argc, argv, info,
        [](Books& b, const CompanyInfo&) {
            users::store_user(b.db, "", {"Asha", "admin", true, ""}, "secret1");
            users::store_user(b.db, "", {"Ravi", "viewer", true, ""}, "secret2");
        },
        false);
}
