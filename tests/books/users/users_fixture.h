#pragma once
// A company database in a temporary folder with the Argon2id hasher at its
// lightest cost (stored strings name their cost, so verification is the same
// code the program runs), counting how often it hashes and verifies.
#include <gtest/gtest.h>

#include <string>

#include "books/users.h"
#include "foundation/db.h"
#include "platform/password_hash.h"
#include "tests/support/test_support.h"

namespace ut {

struct Counts {
    int hashes = 0;
    int verifies = 0;
};

inline Counts& counts() {
    static Counts c;
    return c;
}

inline void install_light_hasher() {
    users::set_password_hasher(
        {[](std::string_view pw) {
             ++counts().hashes;
             return plat::argon2_hash(pw, plat::HashCost::kLight);
         },
         [](std::string_view stored, std::string_view pw) {
             ++counts().verifies;
             return plat::argon2_verify(stored, pw);
         },
         [](std::string_view stored) { return plat::argon2_needs_rehash(stored, plat::HashCost::kLight); }});
}

class UsersDb : public ::testing::Test {
protected:
    void SetUp() override {
        install_light_hasher();
        counts() = {};
        db.open(dir.str("books.db"));
    }
    // One text from a one-row query with one bound text.
    std::string text(const std::string& sql, const std::string& bound) {
        db::Statement st(db, sql);
        st.bind_text(bound);
        return st.step() ? db::column_text(st, 0) : "<no row>";
    }
    void add(const std::string& name, const std::string& role, bool active = true,
             const std::string& pw = "secret1") {
        users::store_user(db, "", {name, role, active, ""}, pw);
    }

    testsupport::TempDir dir;
    db::Database db;
};

}  // namespace ut
