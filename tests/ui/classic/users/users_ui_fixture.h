#pragma once
// A whole App on the headless back end with a company whose login users are
// made here; the Argon2id hasher runs at its lightest cost so that the tests
// stay fast (stored strings name their cost; verification is the program's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "books/company_create.h"
#include "books/users.h"
#include "platform/password_hash.h"
#include "tests/support/app_harness.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/login.h"

namespace users_ui {

inline void light_hasher() {
    users::set_password_hasher({[](std::string_view pw) { return plat::argon2_hash(pw, plat::HashCost::kLight); },
                                [](std::string_view s, std::string_view pw) { return plat::argon2_verify(s, pw); },
                                [](std::string_view s) { return plat::argon2_needs_rehash(s, plat::HashCost::kLight); }});
}

class UsersUi : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    std::string db_path;

    void SetUp() override { light_hasher(); }

    // Creates "Login Test Traders" with these users (name, role, active; all
    // with the password "secret1") and opens it.
    void open_company(const std::vector<users::User>& list) {
        CompanyInfo info;
        info.name = "Login Test Traders";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        db_path = new_company(h.app().data_path, info, 0);
        {
            db::Database d;
            d.open(db_path);
            for (const users::User& u : list) users::store_user(d, "", u, "secret1");
        }
        h.app().load_company(db_path);
        h.repaint();
    }

    classic::LoginForm* login() { return h.top<classic::LoginForm>(); }
    FormEditor* form() { return h.top<FormEditor>(); }

    // Types into the current field and commits it with Enter.
    void enter(const std::string& text) {
        h.type(text);
        h.press(plat::VK_RETURN);
    }
    void log_in(const std::string& user, const std::string& pw) {
        enter(user);
        enter(pw);
    }
};

}  // namespace users_ui
