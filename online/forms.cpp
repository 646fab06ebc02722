// The sign-in and two-step forms and the end of a sign-in. Each server call
// runs behind App::busy; a refusal goes into the form's message line and the
// form stays. A refused code is never sent again: its field is emptied and the
// same digits typed once more are refused here without a call.
#include "online/forms.h"

#include <stdexcept>

#include "app/app.h"
#include "app/joins.h"
#include "foundation/text.h"
#include "online/companies.h"
#include "online/members.h"
#include "online/session.h"
#include "platform/password_hash.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"

namespace online {

namespace {

const char kWrongCode[] = "Wrong or expired code - try the current one";
const char kNoServer[] =
    "No online server is set up: its two addresses and two keys go into KestoPlen.ini (ask the office "
    "administrator)";

// The two-step form: what is typed into it (a one-time code) is kept out of
// the crash log's last action, while the digits stay visible on the form.
class CodeForm : public FormEditor {
public:
    std::string refused;  // the digits the server refused last
    bool is_masked_input() override { return true; }
};

// Puts a failure into the form's message line (the form stays).
void show_on_form(App& app, FormEditor& form, const std::string& why) {
    form.error = why;
    app.invalidate();
}

void accept_sign_in(App& app, FormEditor& form) {
    const std::string email = trim(form.values["email"]);
    std::string pw = form.values["pw"];
    if (email.empty() || pw.empty()) throw std::runtime_error("Enter e-mail and password");
    App* a = &app;
    FormEditor* f = &form;
    a->busy(
        "Signing in",
        [a, email, pw]() mutable {
            struct Wipe {
                std::string& secret;
                ~Wipe() { plat::wipe_secret(secret); }
            } wipe{pw};
            app_client(*a).sign_in(email, pw);
        },
        [a, f] {
            // The password is not kept once it was taken.
            plat::wipe_secret(f->values["pw"]);
            // The client is read on the UI thread only after the job ended.
            if (app_client(*a).factor_id.empty()) return finish_sign_in(a, f);
            a->remove_screen(f);
            a->push(make_code_form(*a));
        },
        [a, f](const std::string& why) { show_on_form(*a, *f, why); });
}

// Empties the code field, also the text being edited in it.
void empty_code(CodeForm& form) {
    form.values["code"].clear();
    form.focus("code");
}

void accept_code(App& app, CodeForm& form) {
    const std::string digits = code_digits(form.values["code"]);
    if (digits.size() != 6) throw std::runtime_error("Type the 6 digits shown in the authenticator app");
    if (digits == form.refused) {
        empty_code(form);
        throw std::runtime_error(kWrongCode);
    }
    App* a = &app;
    CodeForm* f = &form;
    a->busy(
        "Checking the code", [a, digits] { app_client(*a).verify_factor(digits); },
        [a, f] { finish_sign_in(a, f); },
        [a, f, digits](const std::string& why) {
            // A code the server has seen is spent: the field is emptied so
            // that the next accept sends a new one.
            f->refused = digits;
            empty_code(*f);
            show_on_form(*a, *f, why);
        });
}

}  // namespace

cloud::Client& app_client(App& app) { return cloud::account(app).client; }

std::string signed_in_user_id(App& app) { return app.online_copy.user_id; }

void start_sign_in(App& app) {
    if (!cloud::server_configured(app)) {
        app.show_message(kNoServer, true);
        return;
    }
    app.push(make_sign_in(app));
}

void company_menu_rows(App& app, MenuRows& rows) {
    App* a = &app;
    if (app.signed_in) {
        if (app.company_open && !app.online_company.id.empty())
            rows.push_back({"Users and Roles", [a] {
                                a->pop();
                                open_users_screen(*a);
                            }});
        if (app.company_open && app.online_company.id.empty() && !app.offline && app.has_right("alter_company"))
            rows.push_back({"Move this company online", [a] {
                                a->pop();
                                online::upload_company(*a);
                            }});
        rows.push_back({"Sign out", [a] {
                            a->pop();
                            a->sign_out();
                        }});
        return;
    }
    const bool server = cloud::server_configured(app);
    rows.push_back({server ? "Sign in (office login)" : "Sign in (office login): no server is set up", [a] {
                        a->pop();
                        start_sign_in(*a);
                    }});
}

void install_forms() {
    Joins& j = joins();
    j.company_menu_online = company_menu_rows;
    j.online_members = open_users_screen;
    j.refresh_online = refresh_online_list;
    j.create_online_company = [](App& app, const CompanyInfo& info, std::function<void()> then) {
        create_online_company(app, info, std::move(then));
    };
    j.upload_company = [](App& app) { online::upload_company(app); };
}

std::string code_digits(const std::string& typed) {
    std::string out;
    for (char c : typed)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

std::string signed_in_greeting(const std::string& full_name, const std::string& email, bool is_admin) {
    return "Signed in as " + (full_name.empty() ? email : full_name) + (is_admin ? " (office administrator)" : "");
}

std::unique_ptr<FormEditor> make_sign_in(App& app) {
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Sign in";
    f->popup = true;
    f->popup_width = 680;
    f->prompt.clear();
    FormField email("email", "Login e-mail", classic::kText);
    email.width = 300;
    FormField pw("pw", "Password", classic::kText);
    pw.width = 300;
    pw.masked = true;
    f->fields = {email, pw};
    f->notes = {"Not used in Kesto ERP.",
                "Forgot the password? Use 'Forgot password' in the office software or ask the office administrator."};
    App* a = &app;
    f->on_accept = [a](FormEditor& form) { accept_sign_in(*a, form); };
    return f;
}

std::unique_ptr<FormEditor> make_code_form(App& app) {
    auto f = std::make_unique<CodeForm>();
    f->title_text = "Two-step verification";
    f->popup = true;
    f->popup_width = 620;
    f->prompt.clear();
    FormField code("code", "6-digit code", classic::kText);
    code.width = 120;
    f->fields = {code};
    f->notes = {"Open your authenticator app (the same one you use for the office software) and type the current "
                "code."};
    App* a = &app;
    f->on_accept = [a](FormEditor& form) { accept_code(*a, static_cast<CodeForm&>(form)); };
    return f;
}

void finish_sign_in(App* app, FormEditor* form) {
    auto list = std::make_shared<std::vector<cloud::Company>>();
    app->busy(
        "Opening your companies",
        [app, list] {
            cloud::Client& c = app_client(*app);
            try {
                c.load_profile();
                *list = c.my_companies();
            } catch (...) {
                // A half-finished sign-in leaves the account signed out.
                c.access_token.clear();
                c.refresh_token.clear();
                throw;
            }
        },
        [app, list] {
            app->online_companies = *list;
            app->offline = false;
            app->save_session();
            app->retire_all();
            app->push(make_company_select(*app));
            app->copy_sync_status();
            const App::OnlineCopy& me = app->online_copy;
            app->show_message(signed_in_greeting(me.name, me.email, me.admin));
        },
        [app, form](const std::string& why) {
            if (form)
                show_on_form(*app, *form, why);
            else
                app->show_message(why, true);
        });
}

}  // namespace online
