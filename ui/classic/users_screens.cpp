// The Users and Passwords list, the user form, the roles list and the role
// form (see users_screens.h), and the install function that wires the login
// form and these screens into the shell.
#include "ui/classic/users_screens.h"

#include <stdexcept>

#include "app/app.h"
#include "app/joins.h"
#include "foundation/text.h"
#include "platform/password_hash.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/login.h"

namespace classic {
namespace {

// A user form wipes its two password values when it goes.
class UserForm : public FormEditor {
public:
    // Runs before the base class destroys values, so the strings are still there to wipe. It
    // covers every way the form can go, including one left without saving.
    ~UserForm() override {
        plat::wipe_secret(values["pw"]);
        plat::wipe_secret(values["pw2"]);
    }
};

// An open company is not enough: while its login is pending, the user and role screens stay shut.
bool company_entered(App& app) { return app.company_open && !app.login_pending; }

std::vector<Opt> role_choices(App& app, bool first_user) {
    std::vector<Opt> out;
    // The first user can only be an Administrator, because managing users needs that right
    // afterwards.
    if (first_user) {
        out.push_back(Opt{users::role_title(users::kAdmin)});
        return out;
    }
    for (const users::Role& r : users::list_roles(app.books.db)) out.push_back(Opt{r.name});
    return out;
}

}  // namespace

// Throws instead of returning a flag, so the save and delete actions stop before they change
// anything. The functions that open a screen catch it and show the message.
void require_manage_users(App& app) {
    if (!company_entered(app) || !app.has_right(users::kManageUsers))
        throw std::runtime_error("Only an Administrator can manage users");
}

// ---- the list ------------------------------------------------------------------

void open_company_users(App& app) {
    // Without an entered company nothing happens and nothing is said; a missing right, tested
    // next, is shown as a message.
    if (!company_entered(app)) return;
    try {
        require_manage_users(app);
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
        return;
    }
    std::vector<users::User> list;
    try {
        list = users::list_users(app.books.db);
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
        return;
    }
    const std::string company = app.books.company.name;
    MenuRows rows;
    App* a = &app;
    if (list.empty()) {
        // Rows that start with "#" carry no action; they are headings and remarks.
        rows.push_back({"#No login yet: anyone using this PC can open " + company + ".", nullptr});
        rows.push_back({"#Create the first user (an Administrator) to ask for a password every time it is opened.",
                        nullptr});
        rows.push_back({"Create Administrator", [a] {
                            a->pop();
                            user_form(*a, nullptr);
                        }});
    } else {
        rows.push_back({"#Users of " + company, nullptr});
        for (const users::User& u : list) {
            std::string label = u.name + "   -   " + users::role_title(u.role);
            if (!u.active) label += "   (switched off)";
            // Shows at most the first 16 characters of the stored login time.
            if (!u.last_login.empty()) label += "   -   last login " + u.last_login.substr(0, 16);
            rows.push_back({label, [a, u] {
                                a->pop();
                                user_form(*a, &u);
                            }});
        }
        rows.push_back({"#", nullptr});
        rows.push_back({"Create User", [a] {
                            a->pop();
                            user_form(*a, nullptr);
                        }});
        rows.push_back({"Roles and Permissions", [a] {
                            a->pop();
                            open_roles(*a);
                        }});
        rows.push_back({"#A forgotten password is not read back: an Administrator sets a new one.", nullptr});
    }
    // Offered whether or not local users exist; it depends only on the company having an online
    // id.
    if (!app.online_company.id.empty())
        rows.push_back({"Online members (roles and access)", [a] {
                            a->pop();
                            open_online_members(*a);
                        }});
    // No menu is pushed when make_menu gives back nothing.
    if (auto menu = make_menu(app, "Users and Passwords", std::move(rows), true)) app.push(std::move(menu));
}

// ---- the user form ----------------------------------------------------------------

void user_form(App& app, const users::User* user) {
    // Decided once when the form opens and handed on to save_user, where it also chooses the
    // message and the login.
    bool first_user = false;
    try {
        first_user = users::list_users(app.books.db).empty();
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
        return;
    }
    auto f = std::make_unique<UserForm>();
    f->title_text = user ? "User Alteration - " + user->name : first_user ? "Create Administrator" : "Create User";
    f->popup = true;
    f->popup_width = 600;
    f->label_width = 200;
    // A role is held as a key but shown by its title: role_title converts here, and save_user
    // turns the chosen title back with role_key. New users start as Data Entry, the first one as
    // Administrator.
    const std::string role = user ? user->role : first_user ? users::kAdmin : users::kDataEntry;
    f->values = {{"name", user ? user->name : ""},
                 {"role", users::role_title(role)},
                 {"pw", ""},
                 {"pw2", ""},
                 {"active", !user || user->active ? "Yes" : "No"}};
    App* a = &app;
    FormField name("name", "User name", kText);
    FormField role_field("role", "Role", kList);
    // The roles are read from the database when the list is asked for, not when the form is built.
    role_field.list = [a, first_user] { return role_choices(*a, first_user); };
    role_field.list_title = "Roles";
    FormField pw("pw", user ? "New password (blank: keep)" : "Password", kText);
    pw.masked = true;
    FormField pw2("pw2", "Repeat the password", kText);
    pw2.masked = true;
    FormField active("active", "Can log in", kYesNo);
    f->fields = {name, role_field, pw, pw2, active};
    for (FormField& fld : f->fields) fld.width = 260;
    f->notes = {"Administrator: everything, including users.  Accountant: vouchers (alter, delete), masters, "
                "reports, import, backup.",
                "Data Entry: new vouchers, masters and reports; saved vouchers cannot be altered.  Viewer: "
                "reports only."};
    f->show_notes = true;
    // The callbacks keep copies of the name because they run after this function has returned,
    // when the object behind user may be gone. An empty old name stands for a new user.
    const std::string old_name = user ? user->name : "";
    f->on_accept = [a, old_name, first_user](FormEditor& form) { save_user(*a, form, old_name, first_user); };
    // Only an existing user gets a delete action.
    if (user) {
        const std::string n = user->name;
        f->on_delete = [a, n] { delete_user(*a, n); };
    }
    app.push(std::move(f));
}

void save_user(App& app, FormEditor& form, const std::string& old_name, bool first_user) {
    // Tested again at saving time, since the rights may have changed while the form was open.
    require_manage_users(app);
    // References, so that wiping clears the form's own strings and not copies of them.
    std::string& pw = form.values["pw"];
    std::string& pw2 = form.values["pw2"];
    if (pw != pw2) {
        // Only the repeated password is cleared; the first stays in the form's values, and nothing
        // has been stored yet.
        plat::wipe_secret(pw2);
        throw std::runtime_error("The two passwords are not the same");
    }
    users::User u;
    u.name = form.values["name"];
    u.role = users::role_key(form.values["role"]);
    u.active = form.is_yes("active");
    // If this throws, the wipes below are skipped and both passwords stay in the form's values;
    // the UserForm destructor still wipes them when the form goes.
    users::store_user(app.books.db, old_name, u, pw);
    plat::wipe_secret(pw);
    plat::wipe_secret(pw2);
    const std::string name = trim(u.name);
    // The first user becomes the logged-in user at once. A user who alters his own entry gets the
    // new name and role in the running session; the comparison uses the old name because the
    // session still holds that one.
    if (first_user || (!app.user.empty() && users::same_name(old_name, app.user))) app.set_user(name, u.role);
    const std::string company = app.books.company.name;
    app.pop();
    app.show_message(first_user ? "Company login is on: " + company + " asks for a password from now on"
                                : "User saved");
    // An Administrator who just gave himself a smaller role sees his message,
    // not the list's refusal.
    if (app.has_right(users::kManageUsers)) classic::open_company_users(app);
}

void delete_user(App& app, const std::string& name) {
    require_manage_users(app);
    const bool self = !app.user.empty() && users::same_name(name, app.user);
    // The logged-in user may delete himself only when he is the last one left. The user list is
    // then empty and the company opens without a login again.
    if (self && users::list_users(app.books.db).size() > 1)
        throw std::runtime_error("You cannot delete the user you are logged in as - another Administrator can");
    users::delete_user(app.books.db, name);
    // The session must not go on under a name that has just been deleted.
    if (self) app.set_user("", "");
}

// ---- online members ---------------------------------------------------------------------

void open_online_members(App& app) {
    // The hook is optional: when nobody has set it, the user gets a message instead.
    if (joins().online_members)
        joins().online_members(app);
    else
        app.show_message("Online members' roles and access are not available in this build yet", true);
}

// ---- roles ----------------------------------------------------------------------------

void open_roles(App& app) {
    if (!company_entered(app)) return;
    std::vector<users::Role> roles;
    // The rights test and the database read share one handler, so a failure of either shows its
    // message and opens no menu.
    try {
        require_manage_users(app);
        roles = users::list_roles(app.books.db);
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
        return;
    }
    App* a = &app;
    MenuRows rows;
    rows.push_back({"#Built-in roles (fixed)", nullptr});
    // The leading "#" and the missing action make a built-in role visible but not selectable.
    for (const users::Role& r : roles)
        if (r.builtin) rows.push_back({"#" + r.name + "   -   " + std::to_string(r.perms.size()) + " permissions", nullptr});
    rows.push_back({"#", nullptr});
    rows.push_back({"#Roles of this company", nullptr});
    for (const users::Role& r : roles)
        if (!r.builtin) {
            const std::string n = r.name;
            rows.push_back({n + "   -   " + std::to_string(r.perms.size()) + " permissions", [a, n] {
                                a->pop();
                                role_form(*a, n);
                            }});
        }
    rows.push_back({"Create Role", [a] {
                        a->pop();
                        role_form(*a, "");
                    }});
    if (auto menu = make_menu(app, "Roles and Permissions", std::move(rows), true)) app.push(std::move(menu));
}

// An empty name means a new role: no permissions are read, every answer starts at "No" and no
// delete action is offered.
void role_form(App& app, const std::string& name) {
    std::set<std::string> perms;
    try {
        require_manage_users(app);
        if (!name.empty()) perms = users::role_permissions(app.books.db, name);
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
        return;
    }
    auto f = std::make_unique<FormEditor>();
    f->title_text = name.empty() ? "Create Role" : "Role Alteration - " + name;
    f->popup = true;
    f->popup_width = 640;
    f->label_width = 300;
    f->values["name"] = name;
    FormField n("name", "Role name", kText);
    n.width = 260;
    f->fields.push_back(n);
    // One Yes/No field per known permission, with the permission key as both field key and value
    // key; the accept action reads the answers back by the same keys.
    for (const auto& [key, caption] : users::permission_list()) {
        f->values[key] = perms.count(key) ? "Yes" : "No";
        FormField p(key, caption, kYesNo);
        p.width = 60;
        f->fields.push_back(p);
    }
    App* a = &app;
    // Keeps the name the role had on opening, so save_role receives the old name next to the
    // possibly changed one in r.name.
    f->on_accept = [a, name](FormEditor& form) {
        require_manage_users(*a);
        users::Role r;
        r.name = form.values["name"];
        // The set is built from nothing, so a permission answered "No" is dropped from the saved
        // role.
        for (const auto& [key, caption] : users::permission_list())
            if (form.is_yes(key)) r.perms.insert(key);
        // Comes before the session update below: if the save throws, the logged-in user's role
        // stays as it was.
        users::save_role(a->books.db, name, r);
        // A logged-in user holding this role gets its new rights at once.
        if (!a->user.empty() && (users::same_name(a->role, name) || users::same_name(a->role, trim(r.name))))
            a->set_user(a->user, trim(r.name));
        // The form goes first, then the roles list is opened anew and shows the saved state.
        a->pop();
        a->show_message("Role saved");
        open_roles(*a);
    };
    if (!name.empty())
        f->on_delete = [a, name] {
            // The form may have been open for a while, so the right is tested again before the
            // role is deleted.
            require_manage_users(*a);
            users::delete_role(a->books.db, name);
        };
    app.push(std::move(f));
}

// ---- install ------------------------------------------------------------------------------

void install_users() {
    // The three functions are matched by position: hash a new password, verify one against the
    // stored hash, and tell whether a stored hash needs renewing.
    users::set_password_hasher({[](std::string_view pw) { return plat::argon2_hash(pw); },
                                [](std::string_view stored, std::string_view pw) { return plat::argon2_verify(stored, pw); },
                                [](std::string_view stored) { return plat::argon2_needs_rehash(stored); }});
    joins().login = [](App& app) { return classic::login_form(app); };
    joins().company_users = [](App& app) { classic::open_company_users(app); };
}

}  // namespace classic
