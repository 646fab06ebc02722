// The users and roles store: the rules of creating, altering and deleting
// users and custom roles, played as sequences of steps on one company, each
// step with the message it must give ("" for success).
#include <sqlite3.h>

#include <functional>

#include "tests/books/users/users_fixture.h"

namespace {

using ut::UsersDb;

// Drives the user and role functions through tables of steps and checks the text of the exception
// each one throws. The steps of a table share one database, so a step builds on what the earlier
// ones stored, and a refused step must leave that state alone. Other tests read app_users and
// app_roles directly to see what was written, or log in to see which password and hash form count.
// Two of them force a failure, by a trigger or by taking the password hasher away, and check that
// the stored data stays as it was.
const std::string kPw = "Pw-7e1b!";  // must never appear in a message

struct Step {
    const char* name;
    // Gets the database when the step is played, so a whole table of steps can be built before the
    // first one runs.
    std::function<void(db::Database&)> run;
    std::string error;  // expected message; "" = success
};

// An exception ends its own step only, and the checks are EXPECTs, so play goes on after a
// mismatch. As later steps rely on earlier ones, one wrong step can make several below it fail:
// look at the first.
void play(db::Database& db, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Stays empty when nothing is thrown, which is how success matches an expected "".
        std::string got;
        try {
            s.run(db);
        } catch (const std::exception& ex) {
            got = ex.what();
        }
        EXPECT_EQ(got, s.error);
        EXPECT_EQ(got.find(kPw), std::string::npos);
    }
}

// An empty old name asks for a new user; otherwise the user of that name is altered, and an empty
// pw then keeps the password. The lambda copies its arguments, because the step outlives this
// call.
Step store(const char* name, std::string old, std::string user, std::string role, bool active, std::string pw,
           std::string error) {
    return {name,
            [=](db::Database& db) { users::store_user(db, old, {user, role, active, ""}, pw); },
            error};
}

Step drop(const char* name, std::string user, std::string error) {
    return {name, [=](db::Database& db) { users::delete_user(db, user); }, error};
}

TEST_F(UsersDb, UserRulesInOrder) {
    EXPECT_FALSE(users::count_active_users(db));  // creates the table
    EXPECT_TRUE(users::list_users(db).empty());
    const std::string only_admin = "This is the only Administrator: make another Administrator first";
    // Deleting has its own message, since it has a way out that altering lacks: the only
    // Administrator may go once no other user is left.
    const std::string only_admin_del =
        "This is the only Administrator: remove the other users first, or make another Administrator";
    // The order of the steps matters. Names are trimmed and compared without case, so " Asha " is
    // stored as Asha and blocks ASHA, yet Asha may be renamed to ASHA herself. Meera, switched
    // off, is no second Administrator, so deleting ASHA still fails. Once Meera is on, Asha can
    // become an accountant, which makes Meera the only one. With Ravi and Asha deleted, Meera is
    // the last user and may go.
    play(db, {
        store("blank name", "", "  \t", "admin", true, kPw, "User name cannot be blank"),
        store("title instead of key", "", "Asha", "Administrator", true, kPw, "Choose a role"),
        store("unknown role", "", "Asha", "boss", true, kPw, "Choose a role"),
        store("first user not admin", "", "Asha", "accountant", true, kPw,
              "The first user must be an Administrator (who manages the other users)"),
        store("no password", "", "Asha", "admin", true, "", "Give the new user a password"),
        store("short password", "", "Asha", "admin", true, "abc", "The password needs at least 4 characters"),
        store("first admin", "", " Asha ", "admin", true, kPw, ""),
        store("same name other case", "", "ASHA", "viewer", true, kPw, "A user named ASHA already exists"),
        store("clerk", "", "Ravi", "data_entry", true, kPw, ""),
        store("demote the only admin", "Asha", "Asha", "viewer", true, "", only_admin),
        store("switch off the only admin", "Asha", "Asha", "admin", false, "", only_admin),
        store("short new password", "Ravi", "Ravi", "data_entry", true, "xyz",
              "The password needs at least 4 characters"),
        store("rename to an existing name", "Ravi", "asha", "data_entry", true, "", "A user named asha already exists"),
        store("own name in another case", "Asha", "ASHA", "admin", true, "", ""),
        drop("delete the only admin while others exist", "asha", only_admin_del),
        drop("no such user", "Nobody", "No user named Nobody"),
        store("second admin, switched off", "", "Meera", "admin", false, kPw, ""),
        drop("a switched-off admin does not count", "ASHA", only_admin_del),
        store("switch the second admin on", "Meera", "Meera", "admin", true, "", ""),
        store("now the first may step down", "ASHA", "Asha", "accountant", true, "", ""),
        store("and Meera is the only one again", "Meera", "Meera", "viewer", true, "", only_admin),
        drop("delete the clerk", "ravi", ""),
        drop("delete Asha", "Asha", ""),
        drop("the last user may go", "Meera", ""),
    });
    EXPECT_TRUE(users::list_users(db).empty());
    EXPECT_FALSE(users::count_active_users(db));
}

TEST_F(UsersDb, ListOrderRolesAndPasswordKept) {
    // Added in a different order from the one expected below, so the list cannot pass by keeping
    // the order of insertion.
    add("zed", "admin");
    add("Bina", "viewer", false);
    add("anil", "accountant");
    add("Yash", "admin");
    std::vector<std::string> got;
    for (const users::User& u : users::list_users(db))
        got.push_back(u.name + "|" + u.role + "|" + (u.active ? "1" : "0") + "|" + u.last_login);
    // Roles are not sorted by their keys, or accountant would come before admin. Yash precedes zed
    // though added later, switched-off Bina is still listed, and the last field is empty because
    // nobody has logged in.
    EXPECT_EQ(got, (std::vector<std::string>{"Yash|admin|1|", "zed|admin|1|", "anil|accountant|1|",
                                             "Bina|viewer|0|"}));
    // Altering without a password keeps the hash; with one, replaces it.
    const std::string before = text("SELECT hash FROM app_users WHERE name=?", "anil");
    // The name changes only in its letter case, so the look-ups by "anil" below still find the
    // row.
    users::store_user(db, "anil", {"Anil", "viewer", true, ""}, "");
    EXPECT_EQ(text("SELECT hash FROM app_users WHERE name=?", "anil"), before);
    users::store_user(db, "anil", {"Anil", "viewer", true, ""}, "newpass");
    const std::string after = text("SELECT hash FROM app_users WHERE name=?", "anil");
    EXPECT_NE(after, before);
    EXPECT_EQ(after.rfind("$argon2id$v=19$", 0), 0u) << after;
    // The old password must stop working as soon as the new hash is stored.
    EXPECT_EQ(login_user(db, "anil", "secret1"), "");
    EXPECT_EQ(login_user(db, "anil", "newpass"), "viewer");
    // All switched off: the company opens without a login.
    db::exec_sql(db, "UPDATE app_users SET active=0");
    EXPECT_FALSE(users::count_active_users(db));
}

TEST_F(UsersDb, BuiltInRolesAndKeys) {
    // Ties the counts below to the full list: an Administrator holds all 15, so a new permission
    // changes both numbers.
    ASSERT_EQ(users::permission_list().size(), 15u);
    EXPECT_EQ(users::builtin_roles(), (std::vector<std::string>{"admin", "accountant", "data_entry", "viewer"}));
    struct Case {
        const char* key;
        const char* title;
        size_t perms;
    } cases[] = {{"admin", "Administrator", 15},
                 {"accountant", "Accountant", 12},
                 {"data_entry", "Data Entry", 8},
                 {"viewer", "Viewer (reports only)", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(users::role_title(c.key), c.title);
        EXPECT_EQ(users::role_key(c.title), c.key);
        // A key passes through role_key unchanged, so callers may give it either a title or a key.
        EXPECT_EQ(users::role_key(c.key), c.key);
        EXPECT_EQ(users::role_permissions(db, c.key).size(), c.perms);
    }
    // These three are exactly what an accountant lacks: 15 less 3 gives the 12 above.
    const auto acc = users::builtin_permissions("accountant");
    for (const char* k : {"restore_data", "alter_company", "manage_users"}) EXPECT_EQ(acc.count(k), 0u) << k;
    EXPECT_EQ(users::builtin_permissions("data_entry").count("alter_vouchers"), 0u);
    // Titles and keys are exact: another letter case is no known role.
    EXPECT_EQ(users::role_key("ADMINISTRATOR"), "ADMINISTRATOR");
    // Text that is no built-in title comes back trimmed but otherwise as it was, which lets names
    // of custom roles through.
    EXPECT_EQ(users::role_key(" Clerk \r\n"), "Clerk");
    // An unknown role gets an empty set and no error, so a misspelt role grants nothing.
    EXPECT_TRUE(users::role_permissions(db, "Admin").empty());
    EXPECT_EQ(users::role_title("Clerk"), "Clerk");
}

TEST_F(UsersDb, CustomRoles) {
    const std::string builtin = " is a built-in role - choose another name";
    // As with users, an empty old name makes a new role and any other name alters that role.
    auto save = [](const char* name, std::string old, std::string role, std::set<std::string> perms,
                   std::string error) {
        return Step{name, [=](db::Database& db) { users::save_role(db, old, {role, perms, false}); }, error};
    };
    // Names are trimmed, then compared without case to both the titles and the keys of the
    // built-in roles; the message shows the trimmed name. Ravi is switched off and holds the role
    // as "clerk", and still that keeps CLERK from being deleted. Changing only the case must not
    // count as a clash with the role itself.
    play(db, {
        save("no name", "", "  ", {"sales"}, "Give the role a name"),
        save("built-in title any case", "", " data entry ", {"sales"}, "data entry" + builtin),
        save("built-in title with spaces", "", " Viewer (reports only) ", {"sales"}, "Viewer (reports only)" + builtin),
        save("built-in key", "", "ADMIN", {"sales"}, "ADMIN" + builtin),
        save("no permission", "", "Clerk", {}, "Give the role at least one permission"),
        save("clerk", "", "Clerk", {"view_reports", "sales"}, ""),
        {"admin", [](db::Database& db) { users::store_user(db, "", {"Asha", "admin", true, ""}, "secret1"); }, ""},
        {"clerk user", [](db::Database& db) { users::store_user(db, "", {"Ravi", "clerk", false, ""}, "secret1"); },
         ""},
        {"delete a held role", [](db::Database& db) { users::delete_role(db, "CLERK"); },
         "Users have this role - give them another role first"},
        save("rename only the case", "Clerk", "CLERK", {"sales"}, ""),
        save("rename", "clerk", "Cashier", {"sales", "payments"}, ""),
    });
    // Renaming a role has to carry its holders along, or Ravi would be left with a role that no
    // longer exists and so with no permissions.
    EXPECT_EQ(text("SELECT role FROM app_users WHERE name=?", "ravi"), "Cashier");
    EXPECT_EQ(users::role_permissions(db, "cashier"), (std::set<std::string>{"payments", "sales"}));
    // The permissions were given as sales, payments. They come out of a std::set, so the stored
    // text is in sorted order.
    EXPECT_EQ(text("SELECT perms FROM app_roles WHERE name=?", "Cashier"), "payments,sales");
    // Stored texts with empty pieces and repeats read as the set.
    db::exec_sql(db, "INSERT INTO app_roles VALUES('Odd', ',sales,,sales,view_reports,')");
    const auto roles = users::list_roles(db);
    // Four built-in roles, Cashier and Odd. It is an ASSERT because the lines below index up to
    // roles[5].
    ASSERT_EQ(roles.size(), 6u);
    // The built-in roles fill places 0 to 3 and are listed by title, not by key; custom roles
    // follow.
    EXPECT_EQ(roles[3].name, "Viewer (reports only)");
    EXPECT_EQ(roles[4].name, "Cashier");
    EXPECT_EQ(roles[5].perms, (std::set<std::string>{"sales", "view_reports"}));
    // Ravi must leave the role first, or delete_role would refuse as it did above.
    users::store_user(db, "Ravi", {"Ravi", "viewer", false, ""}, "");
    users::delete_role(db, "cashier");
    EXPECT_TRUE(users::role_permissions(db, "Cashier").empty());
}

TEST_F(UsersDb, RoleSaveFailingHalfWayKeepsTheOldRole) {
    users::save_role(db, "", {"Clerk", {"sales", "view_reports"}, false});
    add("Asha", "admin");
    add("Ravi", "Clerk");
    // The insert of the renamed row fails after the old row was deleted.
    db::exec_sql(db,
                 "CREATE TRIGGER no_boom BEFORE INSERT ON app_roles WHEN NEW.name='Boom' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(users::save_role(db, "Clerk", {"Boom", {"sales"}, false}), std::runtime_error);
    // Finding both old permissions shows that the deleted row came back, and not merely that the
    // new one is missing.
    EXPECT_EQ(users::role_permissions(db, "Clerk"), (std::set<std::string>{"sales", "view_reports"}));
    EXPECT_EQ(text("SELECT role FROM app_users WHERE name=?", "Ravi"), "Clerk");
}

TEST_F(UsersDb, LoginChecks) {
    add("Asha", "admin");
    add("Ravi", "viewer", false);
    struct Case {
        const char* name;
        const char* user;
        const char* pw;
        const char* role;
    } cases[] = {
        {"padded name in another case", "  aSHA\t", "secret1", "admin"},
        {"wrong password", "Asha", "secret2", ""},
        {"password is not trimmed", "Asha", " secret1", ""},
        {"switched off", "Ravi", "secret1", ""},
        {"no such name", "Nobody", "secret1", ""},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so the counts below belong to a single login.
        ut::counts() = {};
        EXPECT_EQ(login_user(db, c.user, c.pw), c.role);
        // One full check whether the name exists or not; nothing new is hashed.
        EXPECT_EQ(ut::counts().verifies, 1);
        EXPECT_EQ(ut::counts().hashes, 0);
    }
    EXPECT_EQ(text("SELECT length(last_login) FROM app_users WHERE name=?", "Asha"), "19");
    // Ravi gave the right password but is switched off, so his attempt must not be recorded as a
    // login.
    EXPECT_EQ(text("SELECT last_login FROM app_users WHERE name=?", "Ravi"), "");
}

TEST_F(UsersDb, OlderHashesVerifyAndAreUpgraded) {
    add("Asha", "admin");
    const std::string salt = new_salt();
    // Written in SQL because store_user makes the newer form. The older form is 64 characters with
    // its salt in a column of its own.
    db::Statement(db, "INSERT INTO app_users(name, role, salt, hash) VALUES(?,?,?,?)")
        .bind_text("Old").bind_text("accountant").bind_text(salt).bind_text(hash_password("tiger42", salt)).run();
    EXPECT_EQ(login_user(db, "old", "tiger41"), "");
    // A wrong password must leave the older hash in place; replacing it here would lock the user
    // out or let the wrong password in.
    EXPECT_EQ(text("SELECT hash FROM app_users WHERE name=?", "Old").size(), 64u);
    // Only a successful login has the right password in clear, so this is where the hash can be
    // remade in the newer form.
    EXPECT_EQ(login_user(db, "old", "tiger42"), "accountant");
    const std::string now = text("SELECT hash FROM app_users WHERE name=?", "Old");
    EXPECT_EQ(now.rfind("$argon2id$", 0), 0u) << now;
    // An Argon2id string carries its own salt, so the column is emptied.
    EXPECT_EQ(text("SELECT salt FROM app_users WHERE name=?", "Old"), "");
    // The second login is checked against the new hash, which shows that the upgrade kept the same
    // password.
    EXPECT_EQ(login_user(db, "old", "tiger42"), "accountant");
    // A hash of a form nobody knows never logs in.
    db::exec_sql(db, "UPDATE app_users SET hash='plain-text' WHERE name='Old'");
    // The password equals the stored text here, so a plain comparison of the two would let it in.
    EXPECT_EQ(login_user(db, "old", "plain-text"), "");
}

TEST_F(UsersDb, WithoutAHasherNothingIsStoredAndNewFormsAreRefused) {
    add("Asha", "admin");
    // Asha is added before this, while there is still a hasher, so her stored hash has the newer
    // form.
    users::set_password_hasher({});
    EXPECT_THROW(users::store_user(db, "", {"Ravi", "viewer", true, ""}, "secret1"), std::runtime_error);
    // Storing throws, but a login that cannot be checked just fails like one with a wrong
    // password.
    EXPECT_EQ(login_user(db, "Asha", "secret1"), "");
    // Ravi must not be left behind as a row without a usable hash.
    EXPECT_EQ(users::list_users(db).size(), 1u);
}

}  // namespace
