#pragma once
// The Modern "security" section: the company's login users and its roles on
// two cards, with the user form (classic) and the role form opened from them.
// The users, roles and whether the login is on are read once and again after
// a form over the page closes, never per paint.
#include <memory>
#include <vector>

#include "books/users.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

class Security : public MScreen {
public:
    explicit Security(App& app);

    void draw(Painter& p, const plat::Rect& rc) override;
    // A form closing over the page, or Alt+F5: read the users and roles again.
    void refresh() override { loaded = false; }

    // Opens the classic user form for `user`, or for a new user when null.
    void open_user(const users::User* user);
    // Pushes the role form for a custom role, or for a new role when null.
    void open_role(const users::Role* role);

    bool loaded = false;              // the lists below are read
    bool login_on = false;            // at least one user may log in
    std::vector<users::User> people;  // administrators first, then by name
    std::vector<users::Role> roles;   // built-in roles first, then custom by name

private:
    void load();
};

// The screen of the section key "security"; the factory gives it its title.
std::unique_ptr<MScreen> make_security(App& app);

}  // namespace mui
