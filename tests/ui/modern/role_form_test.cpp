// The Modern role form: the permission grid, saving with the store's
// refusals (the form stays open with what was typed), Ctrl+S committing the
// name being typed, the question before closing, the Delete button and its
// question, and the refusal without manage_users in the form and in the
// store's operations on the books.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/popups.h"
#include "books/users.h"
#include "platform/keys.h"
#include "tests/ui/modern/security_fixture.h"

namespace mrole_test {
namespace {

using msec_test::SecurityPage;

class RoleFormTest : public SecurityPage {
protected:
    // The page of a company without users, with the role form for a new role on top.
    mui::RoleForm& new_role() {
        open_page({});
        EXPECT_TRUE(click_text("+ New role"));
        return *role_form();
    }
    std::set<std::string> stored(const std::string& role) {
        return users::role_permissions(h.app().books.db, role);
    }
    std::vector<std::string> custom_roles() {
        std::vector<std::string> out;
        for (const users::Role& r : users::list_roles(h.app().books.db))
            if (!r.builtin) out.push_back(r.name);
        return out;
    }
};

// Eight permissions on the left (sales to delete_vouchers), seven on the
// right from manage_masters, level with sales.
TEST_F(RoleFormTest, PermissionGridInTwoColumns) {
    mui::RoleForm& f = new_role();
    ASSERT_EQ(f.kit.fields.size(), 16u);
    EXPECT_EQ(f.kit.fields[0].key, "name");
    EXPECT_EQ(f.kit.focused, 0);
    const auto& perms = users::permission_list();
    for (std::size_t i = 0; i < perms.size(); ++i) {
        const mui::Field& p = f.kit.fields[i + 1];
        SCOPED_TRACE(p.key);
        EXPECT_EQ(p.key, "p_" + perms[i].first);
        EXPECT_EQ(p.label, perms[i].second);
        EXPECT_EQ(p.text, "No");
        EXPECT_FALSE(p.panel);
        EXPECT_TRUE(p.shown);
    }
    const mui::Field* sales = f.kit.find("p_sales");
    const mui::Field* dv = f.kit.find("p_delete_vouchers");
    const mui::Field* mm = f.kit.find("p_manage_masters");
    const mui::Field* mu = f.kit.find("p_manage_users");
    EXPECT_EQ(dv->box[0], sales->box[0]);
    EXPECT_EQ(dv->box[1], sales->box[1] + 7 * 36);
    EXPECT_GT(mm->box[0], sales->box[2]);
    EXPECT_EQ(mm->box[1], sales->box[1]);
    EXPECT_EQ(mu->box[1], sales->box[1] + 6 * 36);
    EXPECT_NE(drawn("Save"), nullptr);
    EXPECT_NE(drawn("Cancel"), nullptr);
    EXPECT_EQ(drawn("Delete"), nullptr);  // a new role has nothing to delete
}

// Permissions are picked by keys in the drop-downs; only "Yes" grants.
TEST_F(RoleFormTest, PickedPermissionsAreStored) {
    mui::RoleForm& f = new_role();
    h.type("  Cashier \t");
    h.press(plat::VK_TAB);   // to sales
    pick("Yes");             // sales, then to purchase
    pick("No");              // purchase
    pick("yes");             // payments: the choice is matched without case
    EXPECT_TRUE(f.changed);
    EXPECT_EQ(f.kit.value("p_payments"), "Yes");
    h.ctrl('S');
    EXPECT_EQ(role_form(), nullptr);
    EXPECT_EQ(h.status(), "Role saved: Cashier");
    EXPECT_FALSE(h.status_error());
    EXPECT_EQ(custom_roles(), std::vector<std::string>{"Cashier"});
    EXPECT_EQ(stored("Cashier"), (std::set<std::string>{"payments", "sales"}));
}

TEST_F(RoleFormTest, RefusalsKeepTheFormOpenWithWhatWasTyped) {
    struct Case {
        const char* name;
        const char* role_name;
        std::vector<std::string> yes;
        const char* error;
    } cases[] = {
        {"blank name", "   ", {"sales"}, "Give the role a name"},
        {"built-in title", "administrator", {"sales"}, "administrator is a built-in role - choose another name"},
        {"built-in key", "data_entry", {"sales"}, "data_entry is a built-in role - choose another name"},
        {"no permission", "Clerk", {}, "Give the role at least one permission"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::RoleForm& f = new_role();
        h.type(c.role_name);
        for (const std::string& p : c.yes) f.kit.find("p_" + p)->text = "Yes";
        h.clear_sounds();
        h.ctrl('S');
        ASSERT_EQ(role_form(), &f);
        EXPECT_EQ(f.kit.error, c.error);
        EXPECT_TRUE(h.drawn_text_contains(c.error));
        EXPECT_EQ(f.kit.value("name"), c.role_name);
        EXPECT_TRUE(f.changed);
        EXPECT_EQ(h.beeps(plat::Beep::Warning), 1);
        EXPECT_TRUE(custom_roles().empty());
        h.app().close_company();
    }
}

// Ctrl+S (and Ctrl+A) while the caret is still in the name field save the
// text typed so far.
TEST_F(RoleFormTest, SaveKeysCommitTheFieldBeingTyped) {
    for (char key : {'S', 'A'}) {
        SCOPED_TRACE(key);
        mui::RoleForm& f = new_role();
        f.kit.find("p_view_reports")->text = "Yes";
        h.type(std::string("Auditor ") + key);
        h.ctrl(key);
        EXPECT_EQ(role_form(), nullptr);
        EXPECT_EQ(h.status(), std::string("Role saved: Auditor ") + key);
        EXPECT_EQ(stored(std::string("Auditor ") + key), std::set<std::string>{"view_reports"});
        h.app().close_company();
    }
}

// A typed name or a picked permission marks the form changed: Esc then asks.
TEST_F(RoleFormTest, ClosingAfterAChangeAsks) {
    for (bool by_pick : {false, true}) {
        SCOPED_TRACE(by_pick ? "picked" : "typed");
        mui::RoleForm& f = new_role();
        if (by_pick) {
            h.press(plat::VK_TAB);
            pick("Yes");
        } else {
            h.type("X");
        }
        EXPECT_TRUE(f.changed);
        // After a pick the next field's list is open: Esc closes it first.
        if (f.kit.list_open) h.press(plat::VK_ESCAPE);
        EXPECT_FALSE(f.kit.list_open);
        h.press(plat::VK_ESCAPE);
        ConfirmBox* box = h.top<ConfirmBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(h.drawn_text_contains("Close without saving?"));
        h.type("n");
        EXPECT_EQ(role_form(), &f);
        h.app().close_company();
    }
}

TEST_F(RoleFormTest, DeleteAsksAndRemovesTheRoleByItsStoredName) {
    open_page({});
    mui::RoleForm* f = open_role_row({"Packer", {"sales"}, false}, "Packer");
    ASSERT_NE(f, nullptr);
    // The name edited first: Delete still names and removes "Packer".
    h.type("Loader");
    ASSERT_TRUE(click_text("Delete"));
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    EXPECT_TRUE(h.drawn_text_contains("Delete the role Packer?"));
    h.type("n");
    EXPECT_EQ(role_form(), f);
    EXPECT_EQ(custom_roles(), std::vector<std::string>{"Packer"});
    ASSERT_TRUE(click_text("Delete"));
    h.type("y");
    EXPECT_EQ(role_form(), nullptr);
    EXPECT_EQ(h.top<mui::Security>(), page());
    EXPECT_EQ(h.status(), "Role deleted");
    EXPECT_TRUE(custom_roles().empty());
    EXPECT_EQ(drawn("Packer"), nullptr);
}

TEST_F(RoleFormTest, ARoleAUserHoldsIsNotDeleted) {
    open_page({{"Asha", "admin", true, ""}}, "Asha");
    ASSERT_NE(open_role_row({"Packer", {"sales"}, false}, "Packer"), nullptr);
    users::store_user(h.app().books.db, "", {"Ravi", "Packer", true, ""}, "secret1");
    ASSERT_TRUE(click_text("Delete"));
    h.type("y");
    ASSERT_NE(role_form(), nullptr);
    EXPECT_EQ(h.status(), "Users have this role - give them another role first");
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(custom_roles(), std::vector<std::string>{"Packer"});
}

// Renaming the role the logged-in user holds moves the user to the new name
// and puts the saved permissions in force at once.
TEST_F(RoleFormTest, RenamingTheRoleOfTheLoggedInUserFollowsIt) {
    open_page({{"Asha", "admin", true, ""}}, "Asha");
    mui::RoleForm* f = open_role_row({"Boss", {"manage_users", "sales"}, false}, "Boss");
    ASSERT_NE(f, nullptr);
    users::store_user(h.app().books.db, "", {"Kiran", "Boss", true, ""}, "secret1");
    h.app().set_user("Kiran", "Boss");  // as a login of Kiran leaves it
    h.type("Chief");
    f->kit.find("p_sales")->text = "No";
    f->kit.find("p_view_reports")->text = "Yes";
    h.ctrl('S');
    ASSERT_EQ(role_form(), nullptr) << f->kit.error;
    EXPECT_EQ(h.app().role, "Chief");
    EXPECT_EQ(h.app().rights, (std::set<std::string>{"manage_users", "view_reports"}));
    EXPECT_FALSE(h.app().has_right("sales"));
    EXPECT_EQ(users::list_users(h.app().books.db)[1].role, "Chief");
}

// Without manage_users the form's save is refused, and so are the store's
// role operations on the open company's books, whoever calls them.
TEST_F(RoleFormTest, WithoutManageUsersNothingIsStoredOrDeleted) {
    open_page({{"Asha", "admin", true, ""}, {"Ravi", "accountant", true, ""}}, "Ravi");
    users::save_role(h.app().books.db, "", {"Packer", {"sales"}, false});
    users::Role packer{"Packer", {"sales"}, false};
    h.app().push(std::make_unique<mui::RoleForm>(h.app(), &packer));
    h.repaint();
    mui::RoleForm* f = role_form();
    ASSERT_NE(f, nullptr);
    h.type("Loader");
    h.ctrl('S');
    EXPECT_EQ(role_form(), f);
    EXPECT_EQ(f->kit.error, "Only an Administrator can manage users");
    ASSERT_TRUE(click_text("Delete"));
    h.type("y");
    EXPECT_EQ(role_form(), f);
    EXPECT_EQ(h.status(), "Only an Administrator can manage users");

    const std::string refusal = "Your role (Accountant) cannot manage users in this company";
    struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"save", [&] { users::save_role(h.app().books, "", {"Loader", {"sales"}, false}); }},
        {"rename", [&] { users::save_role(h.app().books, "Packer", {"Loader", {"sales"}, false}); }},
        {"delete", [&] { users::delete_role(h.app().books, "Packer"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "not refused";
        } catch (const std::exception& ex) {
            EXPECT_EQ(std::string(ex.what()), refusal);
        }
    }
    EXPECT_EQ(custom_roles(), std::vector<std::string>{"Packer"});
    EXPECT_EQ(stored("Packer"), std::set<std::string>{"sales"});
}

}  // namespace
}  // namespace mrole_test
