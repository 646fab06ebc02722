// The company login form driven by keys: logging in, refusals, leaving, the
// pause from the sixth attempt on (the harness clock), every global key at
// the login prompt refused, and the password kept out of everything shown.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/crashlog.h"
#include "app/popups.h"
#include "ui/classic/menu.h"
#include "ui/modern/home.h"
#include "platform/keys.h"
#include "tests/ui/classic/users/users_ui_fixture.h"

namespace {

using users_ui::UsersUi;

const std::vector<users::User> kStaff = {
    {"Asha", "admin", true, ""}, {"Ravi", "accountant", true, ""}, {"Old", "viewer", false, ""}};

TEST_F(UsersUi, LoginFormIsBuiltAsDescribed) {
    open_company(kStaff);
    ASSERT_EQ(h.titles(), (std::vector<std::string>{"Select Company", "Login - Login Test Traders"}));
    classic::LoginForm* f = login();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->popup);
    EXPECT_EQ(f->prompt, "");
    ASSERT_EQ(f->fields.size(), 2u);
    EXPECT_FALSE(f->fields[0].masked);
    EXPECT_TRUE(f->fields[1].masked);
    EXPECT_TRUE(h.drawn_text_contains("This company asks for a user name and password."));
    EXPECT_TRUE(h.drawn_text_contains("Esc: back to Select Company."));
}

TEST_F(UsersUi, LoggingIn) {
    struct Case {
        const char* name;
        const char* user;
        const char* pw;
        const char* logged_in;  // "" = refused
        const char* message;
    } cases[] = {
        {"padded name in another case", "  aSHA ", "secret1", "Asha", "Welcome, Asha (Administrator)"},
        {"accountant", "ravi", "secret1", "Ravi", "Welcome, Ravi (Accountant)"},
        {"wrong password", "Asha", "secret2", "", "Wrong user name or password"},
        {"switched-off user", "Old", "secret1", "", "Wrong user name or password"},
        {"no such user", "Nobody", "secret1", "", "Wrong user name or password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_company(kStaff);
        ASSERT_NE(login(), nullptr);
        log_in(c.user, c.pw);
        App& a = h.app();
        if (*c.logged_in) {
            EXPECT_EQ(h.status(), c.message);
            EXPECT_TRUE(a.company_open);
            EXPECT_EQ(a.user, c.logged_in);
            EXPECT_EQ(login(), nullptr);
        } else {
            classic::LoginForm* f = login();
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->error, c.message);
            EXPECT_EQ(f->values["user"], c.user);  // the name stays
            EXPECT_EQ(f->values["pw"], "");        // the password goes
            EXPECT_EQ(f->cur_key, "pw");
            EXPECT_EQ(f->failures, 1);
            EXPECT_FALSE(a.company_open);
            EXPECT_TRUE(a.user.empty());
        }
        h.app().close_company();
    }
}

TEST_F(UsersUi, LeavingTheLogin) {
    struct Case {
        const char* name;
        int vk;
        bool ctrl, alt;
        bool leaves;
    } cases[] = {{"Esc", plat::VK_ESCAPE, false, false, true},
                 {"Ctrl+Q", 'Q', true, false, true},
                 {"Ctrl+Alt+Q", 'Q', true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_company(kStaff);
        enter("Asha");
        h.press(c.vk, c.ctrl, c.alt);
        if (c.leaves) {
            EXPECT_EQ(h.titles(), std::vector<std::string>{"Select Company"});
            EXPECT_EQ(h.status(), "Company not opened");
            EXPECT_FALSE(h.app().books.db.is_open());
            EXPECT_FALSE(h.app().login_pending);
        } else {
            EXPECT_NE(login(), nullptr);
            EXPECT_TRUE(h.app().books.db.is_open());
        }
    }
}

// From the sixth attempt on, each refusal is followed by 1.5 s in which the
// form takes no input; the window keeps painting and the clock runs.
TEST_F(UsersUi, PauseFromTheSixthAttempt) {
    open_company(kStaff);
    enter("Asha");
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(login()->paused());  // attempts one to five are checked at once
        enter("wrong");
        EXPECT_EQ(login()->failures, i);
    }
    classic::LoginForm* f = login();
    EXPECT_TRUE(f->paused());
    enter("secret1");  // ignored
    EXPECT_EQ(f->values["pw"], "");
    EXPECT_EQ(f->failures, 5);
    const int paints = h.paints();
    h.advance(1000);
    h.repaint();
    EXPECT_GT(h.paints(), paints);
    EXPECT_TRUE(f->paused());
    h.advance(500);
    EXPECT_FALSE(f->paused());
    enter("wrong again");  // the sixth refusal pauses again
    EXPECT_EQ(f->failures, 6);
    EXPECT_TRUE(f->paused());
    h.advance(1500);
    enter("secret1");
    EXPECT_EQ(h.app().user, "Asha");
    EXPECT_EQ(h.status(), "Welcome, Asha (Administrator)");
}

// Nothing a global key offers reaches the company while the login is asked
// for: no right at all, the company not entered, its data unchanged, no
// backup made, no company restored. Every row of a menu a key opens, and of
// the menus those rows open, is chosen in turn on a freshly opened company,
// with yes to every question and Ctrl+A on every form.
class LoginPromptKeys : public UsersUi {
protected:
    struct Case {
        const char* name;
        int vk;
        bool ctrl, alt;
    };

    // Tables with their row counts, and the full rows of the small ones.
    std::string snapshot() {
        db::Database d;
        d.open(db_path);
        std::string out;
        std::vector<std::string> tables;
        {
            db::Statement st(d, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
            while (st.step()) tables.push_back(db::column_text(st, 0));
        }
        for (const std::string& t : tables) {
            out += t + ":" + std::to_string(db::query_int(d, "SELECT COUNT(*) FROM \"" + t + "\"")) + "\n";
            if (t == "meta" || t == "app_users" || t == "app_roles" || t == "company") {
                db::Statement st(d, "SELECT * FROM \"" + t + "\"");
                while (st.step())
                    for (int i = 0; i < sqlite3_column_count(st); ++i) out += db::column_text(st, i) + "|";
                out += "\n";
            }
        }
        return out;
    }
    // Every file under the home folder except the open company's own files.
    std::vector<std::string> files() {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(h.home(), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().string().rfind(db_path, 0) != 0 &&
                it->path().filename() != "crash.log")
                out.push_back(it->path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Opens the company again (login form on top), presses the key, then per
    // level moves down n selectable rows and chooses the row.
    void replay(const Case& c, const std::vector<int>& path) {
        while (h.depth() > 0) h.app().pop();
        h.app().load_company(db_path);
        h.repaint();
        ASSERT_NE(login(), nullptr);
        h.press(c.vk, c.ctrl, c.alt);
        for (int n : path) {
            if (!h.top<MenuScreen>()) return;
            for (int i = 0; i < n; ++i) h.press(plat::VK_DOWN);
            h.press(plat::VK_RETURN);
            answer();
        }
    }
    void answer() {
        for (int guard = 0; guard < 3; ++guard) {
            if (h.top<ConfirmBox>()) {
                h.type("y");
            } else if (h.top<FormEditor>() && !login()) {
                h.ctrl('A');
            } else {
                break;
            }
        }
    }
    int selectable() {
        int n = 0;
        if (auto* m = h.top<MenuScreen>())
            for (const MenuItem& i : m->items) n += i.heading ? 0 : 1;
        return n;
    }
    void check(const std::string& step) {
        SCOPED_TRACE(step);
        App& a = h.app();
        EXPECT_FALSE(a.company_open);
        for (const auto& [key, caption] : users::permission_list()) EXPECT_FALSE(a.has_right(key)) << key;
        EXPECT_EQ(files(), files_before);
        EXPECT_EQ(snapshot(), data_before);
    }
    std::string data_before;
    std::vector<std::string> files_before;
};

TEST_F(LoginPromptKeys, GlobalKeysReachNothing) {
    const Case cases[] = {
        {"company menu", 'K', false, true},     {"data menu (backup, restore)", 'Y', false, true},
        {"company alteration", plat::VK_F3, false, true}, {"shut company", plat::VK_F3, true, false},
        {"switch company", plat::VK_F3, false, false},  {"go to", 'G', false, true},
        {"import", 'O', false, true},           {"features", plat::VK_F11, false, false},
        {"period", plat::VK_F2, false, true},   {"payment voucher", plat::VK_F5, false, false},
        {"contra voucher", plat::VK_F4, false, false}, {"sales voucher", plat::VK_F8, false, false},
        {"purchase voucher", plat::VK_F9, false, false}, {"journal", plat::VK_F7, false, false},
        {"view pick", 'B', true, false},        {"reports section", '8', true, false},
        {"memorandum", plat::VK_F10, true, false}, {"company exit", plat::VK_F1, false, true},
        {"delete", 'D', false, true},
    };
    open_company(kStaff);
    data_before = snapshot();
    files_before = files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replay(c, {});
        check("key");
        const int rows = h.top<MenuScreen>() && !login() ? selectable() : 0;
        for (int i = 0; i < rows; ++i) {
            replay(c, {i});
            check("row " + std::to_string(i));
            const int sub = h.top<MenuScreen>() && !login() ? selectable() : 0;
            for (int j = 0; j < sub; ++j) {
                replay(c, {i, j});
                check("row " + std::to_string(i) + " / " + std::to_string(j));
            }
        }
    }
}

// Neither the status line, the clipboard, what is drawn nor the crash log's
// last action ever holds the password or its hash.
TEST_F(UsersUi, PasswordStaysHidden) {
    open_company(kStaff);
    enter("Asha");
    h.type("Sesame42");
    EXPECT_NE(crash::last_action().find("[masked]"), std::string::npos) << crash::last_action();
    h.ctrl('C');
    EXPECT_EQ(h.clipboard().find("Sesame42"), std::string::npos);
    for (const std::string& t : h.drawn_texts()) EXPECT_EQ(t.find("Sesame42"), std::string::npos) << t;
    h.press(plat::VK_RETURN);  // wrong password
    EXPECT_EQ(h.status().find("Sesame42"), std::string::npos);
    EXPECT_EQ(login()->error, "Wrong user name or password");
    enter("secret1");
    ASSERT_TRUE(h.app().company_open);
    db::Database d;
    d.open(db_path);
    db::Statement st(d, "SELECT hash FROM app_users WHERE name='Asha'");
    ASSERT_TRUE(st.step());
    const std::string hash = db::column_text(st, 0);
    h.repaint();
    for (const std::string& t : h.drawn_texts()) {
        EXPECT_EQ(t.find(hash), std::string::npos);
        EXPECT_EQ(t.find("secret1"), std::string::npos);
    }
    EXPECT_EQ(h.status().find("secret1"), std::string::npos);
}

// Older hashes log in through the form and are stored anew.
TEST_F(UsersUi, OlderHashLogsInAndIsUpgraded) {
    open_company(kStaff);
    {
        db::Database d;
        d.open(db_path);
        const std::string salt = new_salt();
        db::Statement(d, "UPDATE app_users SET salt=?, hash=? WHERE name='Ravi'")
            .bind_text(salt).bind_text(hash_password("tiger42", salt)).run();
    }
    log_in("Ravi", "tiger42");
    ASSERT_EQ(h.app().user, "Ravi");
    db::Database d;
    d.open(db_path);
    db::Statement st(d, "SELECT hash FROM app_users WHERE name='Ravi'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(db::column_text(st, 0).rfind("$argon2id$", 0), 0u);
}

}  // namespace

namespace {

// The company menu leads to the Users and Passwords list once logged in. The
// home shown after the login may work out its dashboard behind the progress
// screen (a busy machine, where the paint's budget runs out), and that screen
// takes the keys while it shows: the menu is asked for once it has gone.
TEST_F(UsersUi, CompanyMenuOpensTheUsersList) {
    struct Budget {
        int ms = mui::home_inline_budget_ms();
        ~Budget() { mui::home_inline_budget_ms() = ms; }
    } const kept;
    struct Case {
        const char* name;
        int budget_ms;  // the home's budget for gathering inside the paint
    } cases[] = {
        {"the dashboard gathered inside the paint", 1 << 30},
        {"the dashboard worked out behind the progress screen", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::home_inline_budget_ms() = c.budget_ms;
        open_company(kStaff);
        log_in("Asha", "secret1");
        ASSERT_TRUE(h.app().company_open);
        ASSERT_TRUE(h.finish_step_runs());
        h.alt('K');
        auto* m = h.top<MenuScreen>();
        ASSERT_NE(m, nullptr);
        int n = 0;
        bool found = false;
        for (const MenuItem& i : m->items) {
            if (i.heading) continue;
            if (i.label == "Users and Passwords (company login)") {
                found = true;
                break;
            }
            ++n;
        }
        ASSERT_TRUE(found);
        for (int i = 0; i < n; ++i) h.press(plat::VK_DOWN);
        h.press(plat::VK_RETURN);
        EXPECT_EQ(h.top_title(), "Users and Passwords");
        EXPECT_TRUE(h.drawn_text_contains("Users of Login Test Traders"));
        EXPECT_TRUE(h.drawn_text_contains("Old   -   Viewer (reports only)   (switched off)"));
        h.app().close_company();
    }
}

}  // namespace
