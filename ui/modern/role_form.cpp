// The Modern role form (see role_form.h): the name field, the permission grid
// in two columns of Yes / No drop-downs, and the Save, Cancel and Delete
// buttons.
#include "ui/modern/role_form.h"

#include <exception>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "ui/classic/users_screens.h"

namespace mui {
namespace {

// The two choices of a permission field.
std::vector<Option> role_yes_no() {
    // The labels are also the values: the constructor sets "Yes" or "No" as the field's text and
    // save() compares with "Yes", so a label must change in all three places together.
    std::vector<Option> out(2);
    out[0].label = "Yes";
    out[1].label = "No";
    return out;
}

}  // namespace

void store_role(App& app, const std::string& old_name, const users::Role& role) {
    classic::require_manage_users(app);
    users::save_role(app.books, old_name, role);
    const std::string name = trim(role.name);
    // Both names are compared because a rename leaves the session with the old one: a user logged
    // in as "Clerk" when that role becomes "Cashier" matches old_name and is set again under the
    // new name. With nobody logged in there is nothing to refresh.
    if (!app.user.empty() && (users::same_name(app.role, old_name) || users::same_name(app.role, name)))
        app.set_user(app.user, name);
}

void remove_role(App& app, const std::string& name) {
    classic::require_manage_users(app);
    users::delete_role(app.books, name);
}

RoleForm::RoleForm(App& a, const users::Role* role) {
    attach(a);
    // The role is read only during construction and its name is copied, so the pointer need not
    // outlive this call.
    stored_name = role ? role->name : "";
    popup = true;
    popup_w = 760;
    popup_h = 690;
    title_text = stored_name.empty() ? "New Role" : "Role - " + stored_name;
    auto mark = [this](Field&) { changed = true; };
    Field name;
    name.key = "name";
    name.label = "Role name";
    name.text = stored_name;
    name.on_change = mark;
    kit.fields.push_back(std::move(name));
    for (const auto& [key, caption] : users::permission_list()) {
        Field f;
        // The prefix keeps permission keys apart from the "name" field; save() and draw() build
        // the same key to find the field again.
        f.key = "p_" + key;
        f.label = caption;
        f.kind = FK_LIST;
        f.panel = false;
        f.options = role_yes_no;
        // A new role starts with every permission at No.
        f.text = role && role->perms.count(key) ? "Yes" : "No";
        f.on_change = mark;
        kit.fields.push_back(std::move(f));
    }
    want_save([this] { save(); });
    kit.focus_key("name");
}

void RoleForm::save() {
    // Kept in a local because pop() closes this form, and the message after it must not go through
    // a member.
    App& a = *app;
    try {
        users::Role role;
        role.name = trim(kit.value("name"));
        for (const auto& [key, caption] : users::permission_list()) {
            const Field* f = kit.find("p_" + key);
            // Only an exact "Yes" grants a permission; a field that is absent or holds other text
            // leaves it out.
            if (f && f->text == "Yes") role.perms.insert(key);
        }
        // Throws when the user may not manage users or the store refuses the role. The form then
        // stays open with its entries and shows the reason, as closing comes after this call.
        store_role(a, stored_name, role);
        changed = false;
        a.pop();
        a.show_message("Role saved: " + role.name);
    } catch (const std::exception& ex) {
        kit.error = ex.what();
        a.play_sound(1);
    }
}

void RoleForm::ask_delete() {
    // The answer comes through a callback, so it holds the App and a copy of the name instead of
    // this form.
    App* a = app;
    const std::string name = stored_name;
    a->confirm("Delete the role " + name + "?", [a, name] {
        try {
            remove_role(*a, name);
        } catch (const std::exception& ex) {
            a->show_message(ex.what(), true);
            // A refused deletion leaves the form open; only a successful one goes on to close it.
            return;
        }
        a->pop();
        a->show_message("Role deleted");
    });
}

bool RoleForm::on_key(const Key& k) {
    return save_key(k);
}

void RoleForm::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = popup_rect();
    const int L = rc.x1 + card.x1, T = rc.y1 + card.y1, W = card.width(), R = L + W, B = T + card.height();
    p.text(L + 28, T + 22, W - 56, 30, title_text, theme::text, 6, 'l');
    kit.draw_field(p, "name", L + 28, T + 66, 320, 34);
    // Two columns: the first half of the permissions on the left, the rest on the right.
    const auto& perms = users::permission_list();
    // The 76 is a margin of 28 on each side and 20 between the columns: a card 760 wide gives
    // columns of 342.
    const int C = (W - 76) / 2;
    // Rounds up, so an odd permission goes to the left: fifteen give 8 rows, with entries 0 to 7
    // on the left and 8 to 14 on the right, where i % rows starts again at 0.
    const int rows = static_cast<int>(perms.size() + 1) / 2;
    for (int i = 0; i < static_cast<int>(perms.size()); ++i) {
        const int x = i < rows ? L + 28 : L + 28 + C + 20;
        const int y = T + 132 + (i % rows) * 36;
        p.text(x, y, C - 110, 32, perms[i].second, theme::text, 2, 'l');
        kit.draw_box(p, "p_" + perms[i].first, x + C - 100, y, 100, 30);
    }
    kit.button(p, R - 168, B - 62, 140, 42, "Save", 0, [this] { save(); });
    kit.button(p, R - 288, B - 62, 110, 42, "Cancel", 3, [this] { back(); });
    // A new role has no stored name and so nothing to delete.
    if (!stored_name.empty()) kit.button(p, L + 28, B - 62, 110, 42, "Delete", 5, [this] { ask_delete(); });
}

}  // namespace mui
