// The users and roles page: the login line, the users and roles cards with
// their rows, what a viewer without the right sees, which rows open a form,
// the page read again after a form closes (and not per paint), the classic
// user form returning to this page, and the wheel reaching the last role.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "books/users.h"
#include "foundation/db.h"
#include "platform/keys.h"
#include "tests/ui/modern/security_fixture.h"
#include "ui/classic/form_editor.h"

namespace msec_page_test {
namespace {

using msec_test::SecurityPage;

const char* const kOn =
    "Company login is ON: every user logs in with a name and password, and can do what the role allows.";
const char* const kOff =
    "Company login is OFF: anyone who opens this company can do everything. Create the first user (an "
    "Administrator) to turn it on.";
const char* const kRefused = "Only an Administrator can change users and roles.";

// The texts drawn on one line of the page: the items whose tops lie within
// a few pixels of the item reading `first`, left to right.
std::vector<std::string> line_of(const std::vector<plat::TraceItem>& items, const std::string& first) {
    auto it = std::find_if(items.begin(), items.end(), [&](const plat::TraceItem& t) { return t.text == first; });
    if (it == items.end()) return {};
    std::vector<const plat::TraceItem*> row;
    for (const plat::TraceItem& t : items)
        if (std::abs(t.rect.y1 - it->rect.y1) <= 2 && t.rect.x1 >= it->rect.x1) row.push_back(&t);
    std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->rect.x1 < b->rect.x1; });
    std::vector<std::string> out;
    for (auto* t : row) out.push_back(t->text);
    return out;
}

TEST_F(SecurityPage, WithoutUsersTheLoginIsOffAndOnlyBuiltInRolesAreListed) {
    open_page({});
    EXPECT_TRUE(h.drawn_text_contains(kOff));
    EXPECT_TRUE(h.drawn_text_contains("No users yet"));
    EXPECT_NE(drawn("+ First user"), nullptr);
    EXPECT_EQ(drawn("+ Add user"), nullptr);
    const auto items = h.drawn_text_items();
    EXPECT_EQ(line_of(items, "Administrator  (built-in)"),
              (std::vector<std::string>{"Administrator  (built-in)",
                                        "sales, purchase, payments, expenses, service, enter_vouchers, "
                                        "alter_vouchers, delete_vouchers, manage_masters, view_reports, import_data, "
                                        "backup_data, restore_data, alter_company, manage_users"}));
    for (const char* name : {"Accountant  (built-in)", "Data Entry  (built-in)", "Viewer (reports only)  (built-in)"})
        EXPECT_NE(drawn(name), nullptr) << name;
    // Built-in rows open nothing: two buttons are the page's only targets.
    EXPECT_EQ(page()->kit.targets.size(), 2u);
    const std::size_t depth = h.depth();
    ASSERT_TRUE(click_text("Accountant  (built-in)"));
    EXPECT_EQ(h.depth(), depth);
}

TEST_F(SecurityPage, UserRowsAndTheLoginLine) {
    struct Case {
        const char* name;
        bool asha_active;
        const char* last_login;  // stored for Asha
        const char* login_line;
        std::vector<std::string> row;  // Asha's row as drawn
    } cases[] = {
        {"active, logged in before", true, "2026-05-01 09:30:12", kOn,
         {"Asha", "Administrator", "can log in", "last login 2026-05-01 09:30"}},
        {"never logged in", true, "", kOn, {"Asha", "Administrator", "can log in"}},
        {"switched off, no other active user", false, "", kOff, {"Asha", "Administrator", "switched off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_page({{"Asha", "admin", true, ""}}, "Asha");
        ASSERT_NE(page(), nullptr);
        {
            db::Database d;
            d.open(db_path);
            db::Statement(d, "UPDATE app_users SET active=?, last_login=?")
                .bind_int(c.asha_active ? 1 : 0)
                .bind_text(c.last_login)
                .run();
        }
        page()->refresh();
        h.repaint();
        EXPECT_TRUE(h.drawn_text_contains(c.login_line));
        EXPECT_NE(drawn("+ Add user"), nullptr);
        EXPECT_EQ(line_of(h.drawn_text_items(), "Asha"), c.row);
        h.app().close_company();
    }
}

TEST_F(SecurityPage, CustomRolesShowTheirKeysInListOrderAndOpenTheirForm) {
    open_page({});
    mui::RoleForm* f = open_role_row({"Counter", {"view_reports", "sales"}, false}, "sales, view_reports");
    ASSERT_NE(f, nullptr);
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(line_of(h.drawn_text_items(), "Counter"), (std::vector<std::string>{"Counter", "sales, view_reports"}));
    ASSERT_TRUE(click_text("Counter"));
    f = role_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Role - Counter");
    EXPECT_EQ(f->stored_name, "Counter");
    EXPECT_EQ(f->kit.value("p_sales"), "Yes");
    EXPECT_EQ(f->kit.value("p_view_reports"), "Yes");
    EXPECT_EQ(f->kit.value("p_purchase"), "No");
    h.press(plat::VK_ESCAPE);
    ASSERT_EQ(h.top<mui::Security>(), page());
    ASSERT_TRUE(click_text("+ New role"));
    ASSERT_NE(role_form(), nullptr);
    EXPECT_EQ(role_form()->title_text, "New Role");
}

// A viewer whose role lacks manage_users sees the heading, the login line
// and the red line; no card, nothing to click.
TEST_F(SecurityPage, AViewerWithoutTheRightSeesTheRefusalOnly) {
    open_page({{"Asha", "admin", true, ""}, {"Ravi", "accountant", true, ""}}, "Ravi");
    EXPECT_TRUE(h.drawn_text_contains("Security - users and roles"));
    EXPECT_TRUE(h.drawn_text_contains(kOn));
    EXPECT_TRUE(h.drawn_text_contains(kRefused));
    for (const char* absent : {"Users", "Roles", "+ Add user", "+ New role", "Asha"})
        EXPECT_EQ(drawn(absent), nullptr) << absent;
    EXPECT_TRUE(page()->kit.targets.empty());
    const std::size_t depth = h.depth();
    h.click(1000, 120);
    h.click(640, 400);
    EXPECT_EQ(h.depth(), depth);
}

// The lists are read once and again when a form over the page closes, not
// at every paint: a role written behind the page's back shows only after
// the refresh.
TEST_F(SecurityPage, ReadsAgainWhenAFormClosesNotPerPaint) {
    open_page({});
    users::save_role(h.app().books.db, "", {"Night Shift", {"sales"}, false});
    h.repaint();
    h.move(400, 300);
    EXPECT_EQ(drawn("Night Shift"), nullptr);
    ASSERT_TRUE(click_text("+ New role"));
    h.press(plat::VK_ESCAPE);  // nothing typed: closes without a question
    ASSERT_EQ(h.top<mui::Security>(), page());
    EXPECT_NE(drawn("Night Shift"), nullptr);
}

// The classic user form opens from the page; after its save the page (not
// the classic users list) is on top, showing the new user.
TEST_F(SecurityPage, UserFormsOpenFromThePageAndComeBackToIt) {
    open_page({{"Asha", "admin", true, ""}}, "Asha");
    ASSERT_TRUE(click_text("Asha"));
    ASSERT_NE(h.top<FormEditor>(), nullptr);
    EXPECT_EQ(h.top_title(), "User Alteration - Asha");
    h.press(plat::VK_ESCAPE);
    ASSERT_EQ(h.top<mui::Security>(), page());
}

// A user saved in the classic form shows on the page, which is on top again
// (the classic form's own users list is not left over it).
TEST_F(SecurityPage, SavedUsersShowOnThePage) {
    struct Case {
        const char* name;
        std::vector<users::User> before;
        const char* button;
        const char* form_title;
        const char* role;
        const char* message;
        const char* login_line;
        std::vector<std::string> row;
    } cases[] = {
        {"first user", {}, "+ First user", "Create Administrator", "Administrator",
         "Company login is on: Login Test Traders asks for a password from now on", kOn,
         {"Meera", "Administrator", "can log in"}},
        {"another user", {{"Asha", "admin", true, ""}}, "+ Add user", "Create User", "Accountant", "User saved", kOn,
         {"Meera", "Accountant", "can log in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_page(c.before, c.before.empty() ? "" : "Asha");
        ASSERT_TRUE(click_text(c.button));
        FormEditor* f = h.top<FormEditor>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->title_text, c.form_title);
        f->values["name"] = "Meera";
        f->values["role"] = c.role;
        f->values["pw"] = f->values["pw2"] = "secret9";
        h.ctrl('A');
        EXPECT_EQ(h.top<mui::Security>(), page());
        EXPECT_EQ(h.status(), c.message);
        EXPECT_TRUE(h.drawn_text_contains(c.login_line));
        EXPECT_EQ(line_of(h.drawn_text_items(), "Meera"), c.row);
        h.app().close_company();
    }
}

// Many roles: the wheel scrolls until the roles card ends 36 pixels above
// the bottom of the page, and no further.
TEST_F(SecurityPage, TheWheelReachesTheLastRole) {
    open_page({});
    for (int i = 10; i < 30; ++i)
        users::save_role(h.app().books.db, "", {"Role " + std::to_string(i), {"sales"}, false});
    page()->refresh();
    h.repaint();
    ASSERT_GT(page()->scroll_max, 0);
    for (int i = 0; i < 20; ++i) h.wheel(-120);
    EXPECT_EQ(page()->scroll, page()->scroll_max);
    const plat::TraceItem* last = drawn("Role 29");
    ASSERT_NE(last, nullptr);
    // The row's bottom, the card's 12 below it, and 36 of page.
    EXPECT_EQ(last->rect.y2 + 12 + 36, h.app().content_h + 52);
}

}  // namespace
}  // namespace msec_page_test
