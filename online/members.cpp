// The users and roles screen of an online company: its list and keys, the
// role menu with the removal, and the give-access form. Every change is one
// server call behind App::busy; the list is read again after each.
#include "online/members.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/shell_ops.h"
#include "app/theme.h"
#include "foundation/text.h"
#include "online/forms.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/menu.h"

namespace online {

namespace {

// These keys are what add_member sends to the server, while the user sees only their titles.
// default_roles and role_key_by_title both walk this array, so its order is the order of the role
// menu and the form's list, and a key left out here can be neither offered nor translated back.
const char* const kRoleKeys[] = {"admin", "accountant", "data_entry", "viewer"};

const char* const kUsersHelp[] = {
    "Office administrators always have full access to every company of the business; they are not listed here.",
    "Company Administrator: everything including users.   Accountant: vouchers, masters, import, backup.",
    "Data Entry: new vouchers and masters, no alteration of saved vouchers.   Viewer: reports only.",
    "Alt+C: give an office staff login access.   Enter: change role or remove.   New logins are made in the "
    "office software.",
};

// The screen still stands on the App's stack (a job's completion may come
// after it was closed).
bool on_stack(App& app, const Screen* s) {
    // Only addresses are compared and s is never dereferenced, so a pointer to a screen already
    // destroyed may be passed in. It takes any Screen, which lets the give-access form be checked
    // the same way.
    return std::any_of(app.screens.begin(), app.screens.end(), [s](const auto& p) { return p.get() == s; });
}

// Reloads the list when the screen is still there.
void reload_if_shown(App& app, UsersScreen* screen) {
    // The whole list is read again instead of patching one row, so the screen shows what the
    // server holds after the change.
    if (on_stack(app, screen)) screen->load();
}

}  // namespace

// Each entry carries only the title. Whoever needs the key afterwards gets it back through
// role_key_by_title, so the titles have to differ from one another.
std::vector<Opt> default_roles() {
    std::vector<Opt> out;
    for (const char* key : kRoleKeys) out.push_back(Opt{role_title(key)});
    return out;
}

// The comparison is exact, including case and spaces. The empty result for an unknown title is
// what the give-access form tests before it sends anything.
std::string role_key_by_title(const std::string& title) {
    for (const char* key : kRoleKeys)
        if (role_title(key) == title) return key;
    return {};
}

// ---- the list -------------------------------------------------------------------

void UsersScreen::paint(Painter& p, const plat::Rect& rc) {
    // The flag is set before load() so that repaints while the request is running do not start
    // another one. After a failed read it stays set, and F5 is the way to ask again.
    if (!loaded) {
        loaded = true;
        load();
    }
    p.fill(rc.x1, rc.y1, rc.width(), rc.height(), theme_page);
    p.text(rc.x1 + 28, rc.y1 + 12, rc.width() - 56, 28, "Users of " + app->online_company.name, theme_text, 6, 'l');
    int y = rc.y1 + 48;
    p.fill(rc.x1, y, rc.width(), 24, theme_tint);
    p.text(rc.x1 + 28, y, 360, 24, "User", theme_muted, 3, 'l');
    p.text(rc.x1 + 400, y, 260, 24, "Name", theme_muted, 3, 'l');
    p.text(rc.x1 + 680, y, 220, 24, "Role", theme_muted, 3, 'l');
    y += 24;
    const std::string me = signed_in_user_id(*app);
    // Rows are 22 high and start 72 below the top (48 for the title, 24 for the header). With
    // three users the help text starts at 72 + 66 + 24 = 162.
    for (int i = 0; i < static_cast<int>(users.size()); ++i, y += 22) {
        const cloud::Member& u = users[static_cast<std::size_t>(i)];
        const bool sel = i == selected;
        if (sel) p.fill(rc.x1, y, rc.width(), 22, theme_select);
        const std::uint32_t ink = sel ? theme_on_select : theme_text;
        // The test for an empty id keeps a member without a user id from being marked as "(you)"
        // when the signed-in id is not known either.
        p.text(rc.x1 + 28, y, 360, 22, u.email + (!me.empty() && u.user_id == me ? "  (you)" : ""), ink, 0, 'l');
        p.text(rc.x1 + 400, y, 260, 22, u.full_name, ink, 0, 'l');
        p.text(rc.x1 + 680, y, 220, 22, role_title(u.role), ink, 0, 'l');
    }
    y += 24;
    for (const char* line : kUsersHelp) {
        p.text(rc.x1 + 28, y, rc.width() - 56, 20, line, theme_muted, 2, 'l');
        y += 20;
    }
}

bool UsersScreen::key(const Key& k) {
    if (k.ch != 0) return true;  // typed characters are taken and ignored
    const bool plain = !k.ctrl && !k.alt;
    const int n = static_cast<int>(users.size());
    switch (k.vk) {
    case plat::VK_RETURN:
        // With no users there is no row for selected to point at, so Enter must be refused before
        // the list is indexed.
        if (!plain || n == 0) return false;
        choose_role(users[static_cast<std::size_t>(selected)]);
        return true;
    case plat::VK_ESCAPE:
        if (!plain) return false;
        app->pop();
        return true;
    case plat::VK_UP:
        if (!plain || n == 0) return false;
        // Adding n before the remainder keeps the value from going negative: with 3 users, up from
        // row 0 gives (0 - 1 + 3) % 3 = 2. The n == 0 check above also prevents a division by
        // zero.
        selected = (selected - 1 + n) % n;
        app->invalidate();
        return true;
    case plat::VK_DOWN:
        if (!plain || n == 0) return false;
        selected = (selected + 1) % n;
        app->invalidate();
        return true;
    case 'C':
        if (!k.alt || k.ctrl) return false;
        add_user();
        return true;
    case 'Q':
        if (!k.ctrl || k.alt) return false;
        app->pop();
        return true;
    case plat::VK_F5:
        if (!plain) return false;
        load();
        return true;
    default: return false;
    }
}

std::vector<KeyButton> UsersScreen::side_keys() {
    return {key_button("Alt+C", "Add User", 'C', false, true), key_button("Enter", "Change Role", plat::VK_RETURN),
            key_button("F5", "Refresh", plat::VK_F5)};
}

std::vector<KeyButton> UsersScreen::bottom_keys() { return {key_button("Esc", "Back", plat::VK_ESCAPE)}; }

void UsersScreen::load() {
    App* a = app;
    // The id is copied before the job starts, so the job does not read online_company from the App
    // while it runs.
    const std::string company = a->online_company.id;
    // The job fills this shared list and the completion reads it. Neither writes to the screen's
    // own users during the call, and the list outlives the screen if that is closed meanwhile.
    auto list = std::make_shared<std::vector<cloud::Member>>();
    a->busy(
        "Loading users", [a, company, list] { *list = app_client(*a).company_users(company); },
        [a, this, list] {
            // This has to come before any use of a member, because the screen may have been
            // destroyed while the job ran.
            if (!on_stack(*a, this)) return;
            users = *list;
            loaded = true;
            // A shorter list can leave the selection past its end: with row 4 selected and only 4
            // users returned, it goes back to row 0.
            if (selected >= static_cast<int>(users.size())) selected = 0;
            a->invalidate();
        });
}

// ---- role menu and removal --------------------------------------------------------

void UsersScreen::choose_role(const cloud::Member& user) {
    App* a = app;
    UsersScreen* screen = this;
    const std::string company = a->online_company.id;
    MenuRows rows;
    for (const Opt& role : default_roles()) {
        const std::string key = role_key_by_title(role.text);
        // The e-mail is copied into the action because user refers to an element of users, which a
        // reload replaces. Changing a role uses the same add_member call as giving access, with
        // the new key.
        rows.push_back({role.text, [a, screen, company, email = user.email, key] {
                            a->pop();
                            a->busy("Changing role",
                                    [a, company, email, key] { app_client(*a).add_member(company, email, key); },
                                    [a, screen] { reload_if_shown(*a, screen); });
                        }});
    }
    // Removal identifies the member by user id, whereas a role change goes by e-mail. The menu is
    // closed first, and the server is called only from the confirmation's action.
    rows.push_back({"Remove from this company", [a, screen, company, user_id = user.user_id] {
                        a->pop();
                        a->confirm("Remove this user?", [a, screen, company, user_id] {
                            a->busy("Removing user",
                                    [a, company, user_id] { app_client(*a).remove_member(company, user_id); },
                                    [a, screen] { reload_if_shown(*a, screen); });
                        });
                    }});
    a->push(classic::make_menu("Role for " + user.email, rows, true));
}

// ---- give access ------------------------------------------------------------------

void UsersScreen::add_user() {
    App* a = app;
    UsersScreen* screen = this;
    auto staff = std::make_shared<std::vector<cloud::Staff>>();
    a->busy(
        "Reading office staff",
        [a, staff] {
            // Without the staff list the form still takes a typed login.
            try {
                *staff = app_client(*a).office_staff();
            } catch (const std::exception&) {
                // Drops anything partly read, so the form sees an empty list and offers a plain
                // text field.
                staff->clear();
            }
        },
        [a, screen, staff] {
            // The form is opened only over a users screen that still stands; if the user has left
            // it, the staff read is discarded.
            if (on_stack(*a, screen)) screen->add_user_form(*staff);
        });
}

// Builds the form from the staff read by add_user. Accepting it validates the input, calls
// add_member and then reloads the users screen; a refusal keeps the form open with the reason on
// it.
void UsersScreen::add_user_form(const std::vector<cloud::Staff>& staff) {
    App* a = app;
    UsersScreen* screen = this;
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Give access to " + a->online_company.name;
    f->popup = true;
    f->popup_width = 700;
    f->prompt = "Give access?";
    // The field holds the title, not the key, because the list shows titles and on_accept
    // translates the choice back.
    f->values["role"] = role_title("data_entry");
    std::vector<Opt> logins;
    for (const cloud::Staff& s : staff) {
        if (s.role == "admin") continue;  // office administrators reach every company anyway
        Opt o{s.email};
        o.detail = s.full_name;
        logins.push_back(o);
    }
    // The list can be empty because the read failed or because all staff are office
    // administrators; in both cases the login is typed. Otherwise a listed login can be picked or
    // another one entered.
    FormField email("email", "Office login (e-mail)", logins.empty() ? classic::kText : classic::kListOrNew);
    email.width = 320;
    email.list_title = "Office staff";
    // The entries are captured by value, since the form calls this after the function has
    // returned.
    if (!logins.empty()) email.list = [logins] { return logins; };
    FormField role("role", "Role in this company", classic::kList);
    role.width = 260;
    role.list_title = "Roles";
    role.list = [] { return default_roles(); };
    f->fields = {email, role};
    f->notes = {"Only existing office staff logins can be added. Make new logins in the office software "
                "(Employees > Create user account)."};
    const std::string company = a->online_company.id;
    f->on_accept = [a, screen, company](FormEditor& form) {
        const std::string login = trim(form.values["email"]);
        const std::string key = role_key_by_title(form.values["role"]);
        // Thrown before the call is started, so neither a blank login nor an unknown role reaches
        // the server.
        if (login.empty() || key.empty()) throw std::runtime_error("Pick the login and a role");
        FormEditor* fp = &form;
        a->busy(
            "Giving access", [a, company, login, key] { app_client(*a).add_member(company, login, key); },
            [a, screen, fp] {
                // The form may have been closed during the call, so its pointer is checked before
                // it is used.
                if (on_stack(*a, fp)) a->remove_screen(fp);
                reload_if_shown(*a, screen);
                a->show_message("Access given");
            },
            [a, fp](const std::string& why) {
                // Without the form there is no message line to write to, so the reason is shown as
                // an error message instead.
                if (!on_stack(*a, fp)) return a->show_message(why, true);
                fp->error = why;
                a->invalidate();
            });
    };
    a->push(std::move(f));
}

void open_users_screen(App& app) {
    // Both conditions are needed: an open local company has an empty online id, and load() needs
    // that id for its request.
    if (!app.company_open || app.online_company.id.empty()) {
        app.show_message("Users and Roles are for an online company: open one from the online list first", true);
        return;
    }
    app.push(std::make_unique<UsersScreen>());
}

}  // namespace online
