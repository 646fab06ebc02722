// The Users and Passwords list, the user form and the role form driven by
// keys. The list is shown through a stand-in menu that keeps its rows, so the
// tests read exactly the rows built and choose them by label.
#include "app/joins.h"
#include "app/popups.h"
#include "platform/keys.h"
#include "tests/ui/classic/users/users_ui_fixture.h"
#include "ui/classic/users_screens.h"

namespace {

using users_ui::UsersUi;

// Stand-in of a pop-up menu: its title and rows ("#" before a heading).
class RowsMenu : public Screen {
public:
    RowsMenu(std::string t, MenuRows r) : title_(std::move(t)), rows(std::move(r)) {}
    std::string title() override { return title_; }
    void paint(Painter&, const plat::Rect&) override {}
    // Returns true for every key, Escape included, and pops the screen only once it has an app to
    // pop from.
    bool key(const Key& k) override {
        if (k.vk == plat::VK_ESCAPE && app) app->pop();
        return true;
    }
    std::string title_;
    // Label and action pairs as the program built them: rows() reads the labels, choose() runs the
    // actions.
    MenuRows rows;
};

// Puts RowsMenu in place of the program's pop-up menu for the length of a test. joins() hands out
// one shared table by reference, so the change reaches the screen code without passing anything
// in, and has to be undone afterwards.
class UsersScreens : public UsersUi {
protected:
    Joins saved;
    void SetUp() override {
        // This override hides the base version, so without the call the light hasher would not be
        // installed before open_company() stores passwords.
        UsersUi::SetUp();
        saved = joins();
        joins().menu = [](App&, const std::string& t, MenuRows rows, bool) -> std::unique_ptr<Screen> {
            return std::make_unique<RowsMenu>(t, std::move(rows));
        };
    }
    void TearDown() override { joins() = saved; }

    // Gives an empty list when the top screen is not a RowsMenu, so a comparison fails instead of
    // crashing. Callers that index the result or take back() need rows to be there.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        if (auto* m = h.top<RowsMenu>())
            for (const auto& [label, action] : m->rows) out.push_back(label);
        return out;
    }
    // Runs the action of the first row whose label matches exactly. ASSERT and FAIL leave only
    // this helper, so the calling test goes on after a failure here.
    void choose(const std::string& label) {
        auto* m = h.top<RowsMenu>();
        ASSERT_NE(m, nullptr);
        for (const auto& [l, action] : m->rows)
            if (l == label) {
                // The action may close or rebuild the menu and destroy the rows with it. Running a
                // copy keeps the callable alive, and the return afterwards leaves the loop without
                // touching the rows again.
                auto run = action;
                run();
                h.repaint();
                return;
            }
        FAIL() << "no row " << label;
    }
    // Opens the company with these users and logs in as `who` (empty: none).
    void open_as(const std::vector<users::User>& list, const std::string& who) {
        // open_company() stores each user with the password "secret1", which is why the login
        // below can use it for whichever name is given.
        open_company(list);
        if (!who.empty()) log_in(who, "secret1");
        ASSERT_TRUE(h.app().company_open);
    }
    void accept() { h.ctrl('A'); }
};

TEST_F(UsersScreens, FirstAdministratorSwitchesTheLoginOn) {
    open_as({}, "");
    classic::open_company_users(h.app());
    EXPECT_EQ(h.top_title(), "Users and Passwords");
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "#No login yet: anyone using this PC can open Login Test Traders.",
                          "#Create the first user (an Administrator) to ask for a password every time it is opened.",
                          "Create Administrator"}));
    choose("Create Administrator");
    FormEditor* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Create Administrator");
    // The tests rely on this order: name, role, password, password again, can log in. Index 1 is
    // therefore the role and 2 and 3 are the masked fields.
    ASSERT_EQ(f->fields.size(), 5u);
    std::vector<std::string> roles;
    for (const Opt& o : f->fields[1].list()) roles.push_back(o.text);
    // With a single role on offer, the plain Enter below is enough to take it.
    EXPECT_EQ(roles, std::vector<std::string>{"Administrator"});
    EXPECT_TRUE(f->fields[2].masked && f->fields[3].masked);
    enter("Asha");
    h.press(plat::VK_RETURN);  // the role as offered
    enter("secret1");
    enter("secret1");
    h.press(plat::VK_RETURN);  // Can log in: Yes; the form asks "Accept?"
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    h.type("y");
    EXPECT_EQ(h.status(), "Company login is on: Login Test Traders asks for a password from now on");
    EXPECT_EQ(h.app().user, "Asha");
    EXPECT_EQ(h.app().role, "admin");
    // The same menu now shows the list for a company with users. Asha's row has no last login,
    // although the session already runs under her name: she came in by being created, not through
    // the login form.
    EXPECT_EQ(rows(), (std::vector<std::string>{"#Users of Login Test Traders", "Asha   -   Administrator", "#",
                                                "Create User", "Roles and Permissions",
                                                "#A forgotten password is not read back: an Administrator sets a new one."}));
    EXPECT_TRUE(users::count_active_users(h.app().books.db));
}

TEST_F(UsersScreens, ListRows) {
    open_as({{"Asha", "admin", true, ""}, {"Ravi", "accountant", false, ""}}, "Asha");
    // Ravi is switched off and never logs in here, so his time is written straight to the table.
    // The seconds are there to show that the row drops them: 09:30:05 becomes 09:30.
    db::exec_sql(h.app().books.db, "UPDATE app_users SET last_login='2025-04-01 09:30:05' WHERE name='Ravi'");
    classic::open_company_users(h.app());
    const auto r = rows();
    ASSERT_GE(r.size(), 3u);
    const std::string just = "Asha   -   Administrator   -   last login ";  // logged in just now
    // Asha's time comes from the clock, so only the text before it and the length are compared: a
    // date of 10 characters, a space and 5 for hours and minutes make 16.
    EXPECT_EQ(r[1].substr(0, just.size()), just);
    EXPECT_EQ(r[1].size(), just.size() + 16);  // minutes, no seconds
    EXPECT_EQ(r[2], "Ravi   -   Accountant   (switched off)   -   last login 2025-04-01 09:30");
}

TEST_F(UsersScreens, UserFormRefusals) {
    // Keys missing from values keep what the form starts with. pw2_after is the second password
    // field after the refusal: emptied when the two differ, kept when they agree and something
    // else is wrong.
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        const char* error;
        const char* pw2_after;
    } cases[] = {
        {"passwords differ", {{"name", "Meera"}, {"pw", "secret9"}, {"pw2", "secret8"}},
         "The two passwords are not the same", ""},
        {"only the first typed", {{"name", "Meera"}, {"pw", "secret9"}}, "The two passwords are not the same", ""},
        {"short", {{"name", "Meera"}, {"pw", "abc"}, {"pw2", "abc"}}, "The password needs at least 4 characters",
         "abc"},
        {"no password", {{"name", "Meera"}}, "Give the new user a password", ""},
        {"taken name", {{"name", "ravi"}, {"pw", "secret9"}, {"pw2", "secret9"}}, "A user named ravi already exists",
         "secret9"},
        {"blank name", {{"name", " "}, {"pw", "secret9"}, {"pw2", "secret9"}}, "User name cannot be blank",
         "secret9"},
        {"unknown role", {{"name", "Meera"}, {"role", "Boss"}, {"pw", "secret9"}, {"pw2", "secret9"}},
         "Choose a role", "secret9"},
    };
    // Ravi is stored so that the "taken name" case, which gives "ravi", shows that names differing
    // only in case count as the same.
    open_as({{"Asha", "admin", true, ""}, {"Ravi", "accountant", true, ""}}, "Asha");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        classic::user_form(h.app(), nullptr);
        FormEditor* f = form();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->title_text, "Create User");
        for (const auto& [k, v] : c.values) f->values[k] = v;
        accept();
        // Comparing the pointer shows that it is the very same form, neither closed nor opened
        // afresh.
        ASSERT_EQ(form(), f);  // the form stays
        EXPECT_EQ(f->error, c.error);
        EXPECT_EQ(f->values["pw2"], c.pw2_after);
        h.app().pop();
    }
    EXPECT_EQ(users::list_users(h.app().books.db).size(), 2u);
}

TEST_F(UsersScreens, EditingOneself) {
    // Meera is a second Administrator, so one remains after Asha turns herself into a viewer.
    open_as({{"Asha", "admin", true, ""}, {"Meera", "admin", true, ""}, {"Ravi", "accountant", true, ""}}, "Asha");
    users::User me{"Asha", "admin", true, ""};
    classic::user_form(h.app(), &me);
    FormEditor* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "User Alteration - Asha");
    EXPECT_EQ(f->fields[2].label, "New password (blank: keep)");
    f->values["name"] = "Asha K";
    f->values["role"] = "Viewer (reports only)";
    accept();
    EXPECT_EQ(h.status(), "User saved");
    // The running session follows the change at once: name, role and rights are the new ones
    // without another login.
    EXPECT_EQ(h.app().user, "Asha K");
    EXPECT_EQ(h.app().role, "viewer");  // the title was stored as its key
    EXPECT_TRUE(h.app().has_right(users::kViewReports));
    EXPECT_FALSE(h.app().has_right(users::kManageUsers));
    // Now without the right: the list, the form and the store refuse.
    h.app().pop();
    classic::open_company_users(h.app());
    EXPECT_EQ(h.status(), "Only an Administrator can manage users");
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(h.top<RowsMenu>(), nullptr);
    FormEditor stray;
    // Complete values with equal passwords and an unused name, so none of the refusals in
    // UserFormRefusals applies and the missing right is what is left to object to.
    stray.values = {{"name", "Sneaky"}, {"role", "Administrator"}, {"pw", "secret9"}, {"pw2", "secret9"},
                    {"active", "Yes"}};
    EXPECT_THROW(classic::save_user(h.app(), stray, "", false), std::runtime_error);
    EXPECT_THROW(classic::delete_user(h.app(), "Ravi"), std::runtime_error);
    EXPECT_EQ(users::list_users(h.app().books.db).size(), 3u);
}

TEST_F(UsersScreens, DeletingUsers) {
    open_as({{"Asha", "admin", true, ""}, {"Ravi", "accountant", true, ""}}, "Asha");
    auto delete_from_form = [&](const std::string& name) {
        users::User u{name, "", true, ""};
        // Fetches the stored record so that the form gets the user's real role; the user built
        // above is only the fallback for a name not found.
        for (const users::User& x : users::list_users(h.app().books.db))
            if (x.name == name) u = x;
        classic::user_form(h.app(), &u);
        h.alt('D');
        ASSERT_NE(h.top<ConfirmBox>(), nullptr);
        h.type("y");
    };
    delete_from_form("Asha");
    EXPECT_EQ(h.status(), "You cannot delete the user you are logged in as - another Administrator can");
    EXPECT_EQ(users::list_users(h.app().books.db).size(), 2u);
    // Removes the form left from the refused deletion before the next one is opened.
    h.app().pop();
    delete_from_form("Ravi");
    EXPECT_EQ(h.status(), "Deleted");
    // The only user may delete himself: the company login is off.
    delete_from_form("Asha");
    EXPECT_EQ(h.status(), "Deleted");
    // Back to the state of a company without users: nobody is logged in, and the right to manage
    // users is there without a login.
    EXPECT_TRUE(h.app().user.empty());
    EXPECT_FALSE(users::count_active_users(h.app().books.db));
    EXPECT_TRUE(h.app().has_right(users::kManageUsers));
}

TEST_F(UsersScreens, CustomRoleForm) {
    open_as({{"Asha", "admin", true, ""}}, "Asha");
    classic::role_form(h.app(), "");
    FormEditor* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Create Role");
    ASSERT_EQ(f->fields.size(), 16u);
    f->values["name"] = "Clerk";
    f->values["sales"] = "Yes";
    f->values["view_reports"] = "Yes";
    accept();
    EXPECT_EQ(h.status(), "Role saved");
    // Only the fields set to "Yes" became permissions. The role was saved as "Clerk" and is found
    // as "clerk", so the lookup ignores case.
    EXPECT_EQ(users::role_permissions(h.app().books.db, "clerk"),
              (std::set<std::string>{"sales", "view_reports"}));
    // The test opened the form without a list, yet a menu is on top after saving.
    EXPECT_EQ(rows().back(), "Create Role");
    // A built-in name is refused on the form, which stays.
    classic::role_form(h.app(), "Clerk");
    // Fetched again because the first form was replaced by the one just opened; the old pointer
    // must not be used any more.
    f = form();
    ASSERT_NE(f, nullptr);
    f->values["name"] = "accountant";
    accept();
    EXPECT_EQ(f->error, "accountant is a built-in role - choose another name");
    // The refused rename left the stored role and its two permissions as they were.
    EXPECT_EQ(users::role_permissions(h.app().books.db, "Clerk").size(), 2u);
}

}  // namespace
