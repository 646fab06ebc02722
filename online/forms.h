#pragma once
// The sign-in form (login e-mail and password) and the two-step form (the
// six-digit code of the authenticator app) of the office login, and the end
// of every sign-in: the profile and the online companies are loaded, the
// session is saved and the company list is shown. The forms only collect the
// input; the online client does the talking, behind App::busy.
#include <memory>
#include <string>

#include "app/joins.h"
#include "online/client.h"

class App;
class FormEditor;

namespace online {

// The App's online client and the signed-in account's user id as the window
// shows it (read on the UI thread).
cloud::Client& app_client(App& app);
std::string signed_in_user_id(App& app);

// The sign-in form; the caller pushes it.
std::unique_ptr<FormEditor> make_sign_in(App& app);
// The two-step form, pushed in place of the sign-in form when the server asks
// for a second step.
std::unique_ptr<FormEditor> make_code_form(App& app);
// Loads the profile and the companies ("Opening your companies") and ends the
// sign-in on the company list. A failure goes into the form's message line,
// or without a form into an error status message; it leaves the account
// signed out.
void finish_sign_in(App* app, FormEditor* form);

// The digits '0' to '9' of a typed code, in order; everything else dropped.
std::string code_digits(const std::string& typed);
// "Signed in as " + the full name (the e-mail when there is none), marked
// " (office administrator)" for an office administrator.
std::string signed_in_greeting(const std::string& full_name, const std::string& email, bool is_admin);

// The company menu's online rows: "Sign in (office login)" (saying when no
// server is set up) or, signed in, "Users and Roles" for an open online
// company, "Move this company online" for a local one, and "Sign out".
void company_menu_rows(App& app, MenuRows& rows);
// Sets the joins of the sign-in, the company list, the company creation and
// the users screen. Called by online::install().
void install_forms();

// Opens the sign-in form from the company menu, or says that no server is
// set up (the four server settings are empty).
void start_sign_in(App& app);

}  // namespace online
