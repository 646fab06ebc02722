#pragma once
// "Users and Roles" of an open online company: who may work in it and with
// which role. Changing a role, removing a user and giving an office staff
// login access are calls to the online server, each run behind App::busy;
// logins themselves are made in the office software, never here.
#include <string>
#include <vector>

#include "app/screen.h"
#include "online/client.h"
#include "ui/classic/opt.h"

class App;

namespace online {

class UsersScreen : public Screen {
public:
    std::vector<cloud::Member> users;  // in the server's order
    int selected = 0;
    bool loaded = false;  // the first paint asked for the list

    std::string title() override { return "Users and Roles"; }
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> side_keys() override;
    std::vector<KeyButton> bottom_keys() override;

    // Reads the user list again ("Loading users").
    void load();
    // Reads the office staff ("Reading office staff") and opens the give-access form.
    void add_user();
    // Builds and pushes the give-access form over the staff read.
    void add_user_form(const std::vector<cloud::Staff>& staff);
    // The role menu of one user: the four roles and "Remove from this company".
    void choose_role(const cloud::Member& user);
};

// The four built-in roles as list entries, in the order admin, accountant,
// data_entry, viewer, each showing its title.
std::vector<Opt> default_roles();
// The built-in role key whose title is exactly the text; empty for anything else.
std::string role_key_by_title(const std::string& title);

// Pushes the screen for the open online company; says why not when no
// online company is open.
void open_users_screen(App& app);

}  // namespace online
