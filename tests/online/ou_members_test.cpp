// Users and Roles of an open online company: the list with the signed-in
// user's mark, moving round the list, changing a role, removing a user and
// giving an office staff login access, and the server's refusals.
#include "online/members.h"
#include "tests/online/ou_fixture.h"
#include "app/popups.h"
#include "ui/classic/menu.h"

namespace ou_test {
namespace {

// Drives the Users and Roles screen against the fixture's office, whose plain fields set the
// members and refusals and which records calls by name and request bodies in order. Each screen
// test opens the list from the company menu, presses keys or runs menu rows, settles, and compares
// the screen's users with what the office received. A change that succeeds is followed by a reload
// of the list, so its request is the next to last body; a refused one leaves the list as it was.
class UsersRoles : public OnlineUiTest {
protected:
    void SetUp() override {
        OnlineUiTest::SetUp();
        mark_signed_in();
        open_local("Online Traders");
        // The company is opened from this PC and then given its online id, name and role by hand,
        // which spares the test a download.
        h.app().online_company.id = "c1";
        h.app().online_company.name = "Online Traders";
        h.app().online_company.role = "owner";
    }
    // Uses find, not top, so the screen is also reached while a menu or form lies over it.
    online::UsersScreen* screen() { return h.find<online::UsersScreen>(); }
    // Opens the screen from the company menu and lets its first load finish.
    void open_screen() {
        h.alt('K');
        MenuScreen* menu = h.top<MenuScreen>();
        ASSERT_NE(menu, nullptr);
        // The index is kept and the action run after the loop, so the items are no longer being
        // walked if the action closes the menu. It stays -1 when the row is missing.
        int row = -1;
        for (int i = 0; i < static_cast<int>(menu->items.size()); ++i)
            if (menu->items[static_cast<std::size_t>(i)].label == "Users and Roles") row = i;
        ASSERT_GE(row, 0) << "no Users and Roles row";
        menu->items[static_cast<std::size_t>(row)].action();
        h.repaint();  // the first paint loads the list
        settle();
        // Draws the rows that have arrived, since tests look for their text in what was last
        // drawn.
        h.repaint();
    }
    std::vector<std::string> emails() {
        std::vector<std::string> out;
        for (const cloud::Member& m : screen()->users) out.push_back(m.email);
        return out;
    }
};

TEST_F(UsersRoles, TheListMarksTheSignedInUserAndNamesRoles) {
    open_screen();
    ASSERT_NE(screen(), nullptr);
    // One call although the screen was painted twice: later paints do not load the list again.
    EXPECT_EQ(office.calls["company_users"], 1);
    EXPECT_TRUE(h.drawn_text_contains("Users of Online Traders"));
    EXPECT_TRUE(h.drawn_text_contains("meena@office.test  (you)"));
    EXPECT_TRUE(h.drawn_text_contains("Office Administrator"));
    EXPECT_TRUE(h.drawn_text_contains("Accountant"));
    EXPECT_FALSE(h.drawn_text_contains("ravi@office.test  (you)"));
}

// Keys are pressed from row 0; selected is the row expected afterwards.
struct MoveCase {
    const char* name;
    std::vector<int> keys;
    int selected;
};

TEST_F(UsersRoles, UpAndDownGoRoundTheList) {
    // A third user makes the last row 2, so going round (0 to 2) cannot be mistaken for a single
    // step to row 1.
    office.members.push_back({"u3", "kiran@office.test", "Kiran", "viewer"});
    open_screen();
    const MoveCase cases[] = {
        {"up from the first row to the last", {plat::VK_UP}, 2},
        {"down from the last row to the first", {plat::VK_UP, plat::VK_DOWN}, 0},
        {"down twice", {plat::VK_DOWN, plat::VK_DOWN}, 2},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one screen, so each must start from the first row again.
        screen()->selected = 0;
        for (int vk : c.keys) h.press(vk);
        EXPECT_EQ(screen()->selected, c.selected);
    }
}

TEST_F(UsersRoles, AReloadWithFewerUsersSelectsTheFirstRow) {
    open_screen();
    h.press(plat::VK_DOWN);
    ASSERT_EQ(screen()->selected, 1);
    // One of two users goes, so the selected row 1 no longer exists after F5 and the selection has
    // to fall back to 0.
    office.members.pop_back();
    h.press(plat::VK_F5);
    settle();
    EXPECT_EQ(screen()->selected, 0);
    EXPECT_EQ(office.calls["company_users"], 2);
}

TEST_F(UsersRoles, ChangingARoleSendsTheKeyAndReloads) {
    open_screen();
    h.press(plat::VK_DOWN);
    h.press(plat::VK_RETURN);
    MenuScreen* menu = h.top<MenuScreen>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Role for ravi@office.test");
    std::vector<std::string> labels;
    for (const MenuItem& m : menu->items)
        if (!m.heading) labels.push_back(m.label);
    // Office Administrator is not among the roles offered, although the list shows it as a user's
    // role.
    EXPECT_EQ(labels, (std::vector<std::string>{"Administrator", "Accountant", "Data Entry", "Viewer (reports only)",
                                                "Remove from this company"}));
    for (const MenuItem& m : menu->items)
        if (m.label == "Viewer (reports only)") m.action();
    settle();
    ASSERT_FALSE(office.bodies.empty());
    EXPECT_EQ(office.calls["add_member"], 1);
    // The last body is the reload, so the change is the one before it. A new role travels as
    // add_member for the existing user, with the role's key and not its title.
    EXPECT_NE(office.bodies[office.bodies.size() - 2].find(R"("p_role":"viewer")"), std::string::npos);
    EXPECT_EQ(screen()->users[1].role, "viewer");
    EXPECT_EQ(office.calls["company_users"], 2);
}

TEST_F(UsersRoles, RemovingAUserAsksFirst) {
    open_screen();
    h.press(plat::VK_DOWN);
    h.press(plat::VK_RETURN);
    for (const MenuItem& m : h.top<MenuScreen>()->items)
        if (m.label == "Remove from this company") m.action();
    ConfirmBox* box = h.top<ConfirmBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->question, "Remove this user?");
    h.type("y");
    settle();
    EXPECT_EQ(office.calls["remove_member"], 1);
    // The user is named by id, not by e-mail: u2 is ravi.
    EXPECT_NE(office.bodies[office.bodies.size() - 2].find(R"("p_user":"u2")"), std::string::npos);
    EXPECT_EQ(emails(), std::vector<std::string>{"meena@office.test"});
}

TEST_F(UsersRoles, ARefusedChangeSaysNoPermissionAndKeepsTheList) {
    // The refusal covers changes only; the list itself still loads, which is why it can be set
    // before the screen opens.
    office.members_refusal = "No permission";
    open_screen();
    h.press(plat::VK_DOWN);
    h.press(plat::VK_RETURN);
    for (const MenuItem& m : h.top<MenuScreen>()->items)
        if (m.label == "Data Entry") m.action();
    settle();
    EXPECT_EQ(h.status(), "No permission");
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(office.calls["company_users"], 1);  // not reloaded
    EXPECT_EQ(screen()->users[1].role, "accountant");
}

TEST_F(UsersRoles, GivingAccessOffersStaffButNotOfficeAdministrators) {
    open_screen();
    h.alt('C');
    settle();
    FormEditor* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Give access to Online Traders");
    EXPECT_EQ(f->values["role"], "Data Entry");
    // Checked before the call below, because calling an empty function would throw.
    ASSERT_TRUE(f->fields[0].list);
    std::vector<std::string> offered;
    for (const Opt& o : f->fields[0].list()) offered.push_back(o.text);
    EXPECT_EQ(offered, std::vector<std::string>{"asha@office.test"});
    play("asha@office.test{ENTER}{ENTER}y");
    EXPECT_EQ(h.status(), "Access given");
    EXPECT_EQ(h.top<online::UsersScreen>(), screen());  // the form is gone
    // The new member comes last here, since this office keeps the order of adding.
    EXPECT_EQ(emails(), (std::vector<std::string>{"meena@office.test", "ravi@office.test", "asha@office.test"}));
    EXPECT_EQ(screen()->users[2].role, "data_entry");
}

// One run of the access form. A staff_status of 403 withholds the staff list, so the login becomes
// a plain field; 200 supplies the list to pick from.
struct AccessCase {
    const char* name;
    int staff_status;
    const char* keys;
    const char* refusal;   // the server's refusal of add_member
    const char* message;   // the form's message line; empty: access given
};

TEST_F(UsersRoles, GiveAccessFormRefusals) {
    const AccessCase cases[] = {
        {"no staff list: a typed login is taken", 403, "kiran@office.test{ENTER}{ENTER}y", "", ""},
        {"empty login in the plain field", 403, "{ENTER}{ENTER}y", "", "Pick the login and a role"},
        {"server refuses", 200, "asha@office.test{ENTER}{ENTER}y", "No permission", "No permission"},
    };
    open_screen();
    // A refused case leaves its form open, so each case first pops back to the users screen. The
    // office also lives on, and kiran stays a member after the first case.
    for (const AccessCase& c : cases) {
        SCOPED_TRACE(c.name);
        office.staff_status = c.staff_status;
        office.members_refusal = c.refusal;
        while (h.top<online::UsersScreen>() == nullptr) h.app().pop();
        h.alt('C');
        settle();
        ASSERT_NE(form(), nullptr);
        play(c.keys);
        if (*c.message) {
            ASSERT_NE(form(), nullptr);
            EXPECT_EQ(form()->error, c.message);
        } else {
            EXPECT_EQ(h.status(), "Access given");
            EXPECT_EQ(emails().back(), "kiran@office.test");
        }
    }
}

TEST_F(UsersRoles, EmptyRoleIsRefused) {
    open_screen();
    h.alt('C');
    settle();
    ASSERT_NE(form(), nullptr);
    // Clears the preset role directly, then Ctrl+A submits the form without passing through its
    // fields.
    form()->values["role"].clear();
    form()->values["email"] = "asha@office.test";
    h.ctrl('A');
    settle();
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->error, "Pick the login and a role");
    // The form refuses by itself; nothing is sent to the office.
    EXPECT_EQ(office.calls["add_member"], 0);
}

TEST_F(UsersRoles, WithNoUsersListKeysGoOn) {
    office.members.clear();
    open_screen();
    for (int vk : {plat::VK_RETURN, plat::VK_UP, plat::VK_DOWN}) {
        SCOPED_TRACE(vk);
        // The key goes straight to the screen because the return value matters: false means not
        // handled, so the key is free to go on. With no rows there is nothing to open or move to.
        EXPECT_FALSE(screen()->key(Key{vk}));
    }
}

// The match is exact in case and spaces, and an unknown title gives an empty key. Office
// Administrator is such a title, as it is shown but cannot be given to a member.
TEST(UsersRoleTitles, TitlesTurnBackIntoKeysExactly) {
    const struct {
        const char* title;
        const char* key;
    } cases[] = {{"Administrator", "admin"},       {"Accountant", "accountant"}, {"Data Entry", "data_entry"},
                 {"Viewer (reports only)", "viewer"}, {"data entry", ""},       {"Office Administrator", ""},
                 {" Accountant", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(online::role_key_by_title(c.title), c.key);
    }
}

}  // namespace
}  // namespace ou_test
