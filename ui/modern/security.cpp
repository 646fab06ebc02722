// The Modern users and roles page (see security.h): the heading, whether the
// company asks for a login, and the Users and Roles cards with their rows and
// buttons.
#include "ui/modern/security.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/users_screens.h"
#include "ui/modern/look.h"
#include "ui/modern/role_form.h"

namespace mui {
namespace {

const char* const kLoginOn =
    "Company login is ON: every user logs in with a name and password, and can do what the role allows.";
const char* const kLoginOff =
    "Company login is OFF: anyone who opens this company can do everything. Create the first user (an "
    "Administrator) to turn it on.";

// The keys of the permissions a role holds, in the permission list's order.
std::string held_keys(const users::Role& role) {
    // A role with no listed permission gives an empty string. A key the role holds that is not in
    // the permission list is left out of the text.
    std::string out;
    for (const auto& [key, caption] : users::permission_list())
        if (role.perms.count(key)) out += (out.empty() ? "" : ", ") + key;
    return out;
}

// The soft highlight of a clickable row under the pointer.
void row_hover(Painter& p, const Kit& kit, int left, int w, int ry) {
    // The lit band is the same rectangle that draw registers as the row's click target: 28 in from
    // either side and 34 high. Rows stand 38 apart, so the 4 pixels between two rows light
    // neither. Change the two together.
    const int mx = kit.mouse_x - left;
    if (mx >= 28 && mx < w - 28 && kit.mouse_y >= ry && kit.mouse_y < ry + 34)
        p.round_rect(left + 28, ry, w - 56, 34, 5, theme::panel);
}

}  // namespace

Security::Security(App& a) { attach(a); }

std::unique_ptr<MScreen> make_security(App& app) { return std::make_unique<Security>(app); }

// The login line depends on the count of active users, so switched-off users alone leave it at
// OFF. The flag is set last, after all three reads.
void Security::load() {
    login_on = users::count_active_users(app->books.db);
    people = users::list_users(app->books.db);
    roles = users::list_roles(app->books.db);
    loaded = true;
}

// A null user opens the form for a new one. The stack depth is taken before the call, because only
// a deeper stack shows that a form was really opened and that the top screen is not some older
// one.
void Security::open_user(const users::User* user) {
    App& a = *app;
    const std::size_t depth = a.screens.size();
    classic::user_form(a, user);
    auto* form = a.screens.size() > depth ? dynamic_cast<FormEditor*>(a.top_screen()) : nullptr;
    if (!form || !form->on_accept) return;
    // The classic save opens its users list again; opened from here, the
    // refreshed list is this page, so that list is closed at once.
    form->on_accept = [&a, depth, accept = form->on_accept](FormEditor& f) {
        accept(f);
        if (a.screens.size() > depth && a.top_screen()->title() == "Users and Passwords") a.pop();
    };
}

void Security::open_role(const users::Role* role) { app->push(std::make_unique<RoleForm>(*app, role)); }

void Security::draw(Painter& p, const plat::Rect& rc) {
    if (!loaded) load();
    const int left = rc.x1, w = rc.width();
    const int y = rc.y1 + 16 - scroll;
    p.text(left + 20, y, w - 40, 30, "Security - users and roles", theme::text, 6, 'l');
    p.text(left + 20, y + 32, w - 40, 20, login_on ? kLoginOn : kLoginOff, theme::muted, 2, 'l');
    const int y2 = y + 66;
    if (!app->has_right(users::kManageUsers)) {
        p.text(left + 20, y2, w - 40, 30, "Only an Administrator can change users and roles.", bad_colour(), 1, 'l');
        return;
    }

    // Users.
    const int user_rows = std::max<int>(1, static_cast<int>(people.size()));
    // An empty list still counts as one row, which leaves room for "No users yet". Three users
    // give 3 * 38 + 56 = 170, and the last row ends at 48 + 76 + 34 = 158, inside the card.
    draw_card(p, left + 20, y2, w - 40, user_rows * 38 + 56);
    p.text(left + 38, y2 + 10, 300, 26, "Users", theme::text, 4, 'l');
    kit.button(p, left + w - 190, y2 + 8, 154, 34, people.empty() ? "+ First user" : "+ Add user", 0,
               [this] { open_user(nullptr); });
    if (people.empty())
        p.text(left + 40, y2 + 48, w - 80, 30, "No users yet", theme::faint, 5, 'l');
    for (std::size_t i = 0; i < people.size(); ++i) {
        const users::User& u = people[i];
        const int ry = y2 + 48 + static_cast<int>(i) * 38;
        row_hover(p, kit, left, w, ry);
        p.text(left + 40, ry, 260, 34, u.name, theme::text, 1, 'l');
        p.text(left + 310, ry, 260, 34, users::role_title(u.role), theme::text, 0, 'l');
        p.text(left + 580, ry, 140, 34, u.active ? "can log in" : "switched off",
               u.active ? good_colour() : bad_colour(), 2, 'l');
        if (!u.last_login.empty())
            p.text(left + 730, ry, w - 770, 34, "last login " + u.last_login.substr(0, 16), theme::muted, 2, 'l');
        // The click runs after this paint, so the target keeps its own copy of the user and does
        // not rely on the list staying unchanged until then.
        kit.add_target(left + 28, ry, w - 56, 34, [this, u] { open_user(&u); });
    }

    // Roles.
    const int top = y2 + user_rows * 38 + 56 + 16;
    const int role_h = static_cast<int>(roles.size()) * 38 + 56;
    draw_card(p, left + 20, top, w - 40, role_h);
    p.text(left + 38, top + 10, 300, 26, "Roles", theme::text, 4, 'l');
    kit.button(p, left + w - 190, top + 8, 154, 34, "+ New role", 1, [this] { open_role(nullptr); });
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const users::Role& r = roles[i];
        const int ry = top + 48 + static_cast<int>(i) * 38;
        // Built-in roles get neither the light nor a click target, so they cannot be opened from
        // here.
        if (!r.builtin) row_hover(p, kit, left, w, ry);
        p.text(left + 40, ry, 260, 34, r.builtin ? r.name + "  (built-in)" : r.name, theme::text, 1, 'l');
        p.text(left + 310, ry, w - 350, 34, held_keys(r), theme::muted, 2, 'l');
        if (!r.builtin) kit.add_target(left + 28, ry, w - 56, 34, [this, r] { open_role(&r); });
    }
    // The card's top already has scroll subtracted, so it is added back to keep the limit the same
    // at each position. With the page from 0 to 600, three users and eight roles, top is 268 and
    // the limit 268 + 360 + 36 - 600 = 64; scrolled by 50, top is 218 and the limit is still 64.
    scroll_max = std::max(0, top + role_h + 36 + scroll - rc.y2);
}

}  // namespace mui
