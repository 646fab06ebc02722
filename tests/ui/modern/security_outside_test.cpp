// A custom role created, renamed (its user follows) and deleted through the
// Modern page and role form, each step read back from the company file by
// the sqlite3 program.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/popups.h"
#include "books/users.h"
#include "platform/keys.h"
#include "tests/ui/modern/security_fixture.h"

namespace msec_outside_test {
namespace {

class SecurityOutside : public msec_test::SecurityPage {};

TEST_F(SecurityOutside, RoleCreatedRenamedAndDeletedAsTheFileShows) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    open_page({{"Asha", "admin", true, ""}}, "Asha");
    const std::string roles = "SELECT name, perms FROM app_roles ORDER BY name";
    const std::string people = "SELECT name, role FROM app_users ORDER BY name";

    // Create: a padded name, two permissions picked by keys.
    ASSERT_TRUE(click_text("+ New role"));
    h.type(" Store Keeper ");
    h.press(plat::VK_TAB);
    pick("Yes");                                    // sales
    role_form()->kit.focus_key("p_manage_masters");
    pick("Yes");
    h.ctrl('S');
    ASSERT_EQ(role_form(), nullptr);
    EXPECT_EQ(h.status(), "Role saved: Store Keeper");
    EXPECT_EQ(sqlite(roles), "Store Keeper|manage_masters,sales\n");

    // Rename, with a user holding the role; one permission fewer.
    users::store_user(h.app().books.db, "", {"Mohan", "Store Keeper", true, ""}, "secret1");
    page()->refresh();
    h.repaint();
    ASSERT_TRUE(click_text("sales, manage_masters"));
    mui::RoleForm* f = role_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Role - Store Keeper");
    h.type("Godown Keeper");
    f->kit.focus_key("p_sales");
    pick("No");
    h.ctrl('S');
    ASSERT_EQ(role_form(), nullptr) << f->kit.error;
    EXPECT_EQ(sqlite(roles), "Godown Keeper|manage_masters\n");
    EXPECT_EQ(sqlite(people), "Asha|admin\nMohan|Godown Keeper\n");

    // Delete: refused while Mohan holds it, then gone once he does not.
    ASSERT_TRUE(click_text("manage_masters"));
    ASSERT_TRUE(click_text("Delete"));
    h.type("y");
    EXPECT_EQ(h.status(), "Users have this role - give them another role first");
    EXPECT_EQ(sqlite(roles), "Godown Keeper|manage_masters\n");
    h.press(plat::VK_ESCAPE);
    users::store_user(h.app().books.db, "Mohan", {"Mohan", "viewer", true, ""}, "");
    page()->refresh();
    h.repaint();
    ASSERT_TRUE(click_text("manage_masters"));
    ASSERT_TRUE(click_text("Delete"));
    EXPECT_TRUE(h.drawn_text_contains("Delete the role Godown Keeper?"));
    h.type("y");
    EXPECT_EQ(h.status(), "Role deleted");
    EXPECT_EQ(sqlite(roles), "");
    EXPECT_EQ(sqlite(people), "Asha|admin\nMohan|viewer\n");
}

}  // namespace
}  // namespace msec_outside_test
