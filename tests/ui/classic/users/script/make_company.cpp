// Makes the company the login key-script test plays on: "Script Login
// Traders" in the data folder given, with the Administrator asha (password
// secret1, stored at the program's own cost) and the viewer Ravi.
#include <cstdio>
#include <exception>

#include "books/company_create.h"
#include "books/users.h"
#include "foundation/db.h"
#include "platform/password_hash.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    try {
        users::set_password_hasher({[](std::string_view pw) { return plat::argon2_hash(pw); },
                                    [](std::string_view s, std::string_view pw) { return plat::argon2_verify(s, pw); },
                                    {}});
        CompanyInfo info;
        info.name = "Script Login Traders";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        const std::string path = new_company(argv[1], info, 0);
        db::Database d;
        d.open(path);
        users::store_user(d, "", {"Asha", "admin", true, ""}, "secret1");
        users::store_user(d, "", {"Ravi", "viewer", true, ""}, "secret2");
        std::printf("%s\n", path.c_str());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
