#pragma once
// The Users and Passwords screens of the classic mode: the list of a company's
// login users (opened from the company menu), the user form that creates,
// alters and deletes a user, and the custom roles list and role form. Every
// rule about names, roles, passwords and the last Administrator is the store's
// (books/users.h); these screens add the password repetition, the
// self-deletion guard and the refresh of the logged-in user.
#include <memory>
#include <string>

#include "books/users.h"

class App;
class FormEditor;

namespace classic {

// Sets the login and company-users joins and hands the Argon2id hasher to the
// users store. Called by classic::install().
void install_users();

// Builds and pushes the "Users and Passwords" list.
void open_company_users(App& app);
// Builds and pushes the user form: alteration of `user`, or creation when null.
void user_form(App& app, const users::User* user);
// The user form's on-accept and on-delete.
void save_user(App& app, FormEditor& form, const std::string& old_name, bool first_user);
void delete_user(App& app, const std::string& name);

// The roles list (built-in roles to look at, custom roles to alter) and the
// role form (create when name is empty).
void open_roles(App& app);
void role_form(App& app, const std::string& name);

// The members of an online company ("Users and Roles", the online part's
// screen): changing a member's role, removing a member and giving an office
// login access run against the online server.
void open_online_members(App& app);

// Throws "Only an Administrator can manage users" unless a company is entered
// and nobody is logged in or the logged-in role holds manage_users.
void require_manage_users(App& app);

}  // namespace classic
