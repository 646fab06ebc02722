#pragma once
// The Modern role form: a pop-up card that creates a custom role, renames it,
// sets its fifteen permissions Yes or No, or deletes it. The rules on names
// and permissions are the users store's (books/users.h).
#include <string>

#include "books/users.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

class RoleForm : public MScreen {
public:
    // A form for `role` (a custom role), or for a new role when null. The
    // caller pushes it.
    RoleForm(App& app, const users::Role* role);
    ~RoleForm() override = default;

    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

    // Stores the role and closes the form, or leaves it open with the error line.
    void save();
    // The Delete button: asks, then deletes the role under its stored name.
    void ask_delete();

    // The name the role is stored under; empty for a new role. A save under
    // another name replaces it, and Delete always removes this one.
    std::string stored_name;
};

// The role operations as the Modern forms run them: refused unless the open
// company's user may manage users, the check repeated by the store through the
// books' rights check. A logged-in user holding the saved role gets its new
// name and rights at once.
void store_role(App& app, const std::string& old_name, const users::Role& role);
void remove_role(App& app, const std::string& name);

}  // namespace mui
