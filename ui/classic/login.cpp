// The company login form (see login.h). The password lives only in the form's
// values while it is typed; it is wiped when the check ends and when the form
// goes, and it never reaches a message.
#include "ui/classic/login.h"

#include <stdexcept>

#include "app/app.h"
#include "books/users.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "platform/password_hash.h"

namespace classic {
namespace {

const char* const kRefusal = "Wrong user name or password";

}  // namespace

LoginForm::~LoginForm() { plat::wipe_secret(values["pw"]); }

bool LoginForm::paused() { return app && paused_until != 0 && app->tick_count() < paused_until; }

bool LoginForm::key(const Key& k) {
    const bool leave = (k.vk == plat::VK_ESCAPE && !k.ctrl && !k.alt && k.ch == 0) ||
                       (k.vk == 'Q' && k.ch == 0 && k.ctrl && !k.alt);
    if (paused() && !leave) return true;  // taken and ignored
    return FormEditor::key(k);
}

bool LoginForm::click(int x, int y) {
    if (paused()) return true;
    return FormEditor::click(x, y);
}

void LoginForm::escape() {
    if (!app) return;
    App& a = *app;
    plat::wipe_secret(values["pw"]);
    if (a.books.db.is_open()) a.books.db.close();
    a.login_pending = false;  // no company is open any more
    a.pop();
    a.show_message("Company not opened");
}

bool LoginForm::extra_key(const Key& k) {
    if (k.vk == 'Q' && k.ch == 0 && k.ctrl && !k.alt) {
        escape();
        return true;
    }
    return FormEditor::extra_key(k);
}

void check_login(App& app, LoginForm& form) {
    std::string& pw = form.values["pw"];
    const std::string typed = form.values["user"];
    std::string role;
    try {
        role = login_user(app.books.db, typed, pw);
    } catch (const std::exception&) {
        plat::wipe_secret(pw);
        throw;  // a database failure: shown on the form, not counted
    }
    plat::wipe_secret(pw);
    if (role.empty()) {
        form.failures += 1;
        if (form.failures >= kLoginFreeAttempts) form.paused_until = app.tick_count() + kLoginPauseMs;
        form.focus("pw");
        throw std::runtime_error(kRefusal);
    }
    std::string name = trim(typed);
    for (const users::User& u : users::list_users(app.books.db))
        if (users::same_name(u.name, name)) {
            name = u.name;
            break;
        }
    app.welcome_user(name, role);
}

std::unique_ptr<Screen> login_form(App& app) {
    auto f = std::make_unique<LoginForm>();
    f->title_text = "Login - " + app.books.company.name;
    f->popup = true;
    f->popup_width = 600;
    f->label_width = 150;
    f->prompt = "";
    f->values = {{"user", ""}, {"pw", ""}};
    FormField user("user", "User name", kText);
    user.width = 260;
    FormField pw("pw", "Password", kText);
    pw.width = 260;
    pw.masked = true;
    f->fields = {user, pw};
    f->notes = {"This company asks for a user name and password.", "Esc: back to Select Company."};
    f->show_notes = true;
    f->on_accept = [&app](FormEditor& form) { check_login(app, static_cast<LoginForm&>(form)); };
    return f;
}

}  // namespace classic
