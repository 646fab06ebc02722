#pragma once
// The login form of a company with active users: user name and password,
// checked against the company's users; a correct login records the user and
// role in the App and enters the company, Esc closes the company again.
// From the sixth refused attempt on, the form takes no input for 1.5 seconds
// after each refusal (the window keeps painting and the clock keeps running).
#include <cstdint>
#include <memory>

#include "ui/classic/form_editor.h"

class App;
class Screen;

namespace classic {

// The pause after a refusal from the fifth refusal on, in milliseconds.
inline constexpr std::uint32_t kLoginPauseMs = 1500;
// Refusals after which each further refusal is followed by the pause.
inline constexpr int kLoginFreeAttempts = 5;

class LoginForm : public FormEditor {
public:
    ~LoginForm() override;
    int failures = 0;                // refused attempts since this form was made
    std::uint32_t paused_until = 0;  // App::tick_count() before which input is ignored

    // True while the pause after a refusal runs.
    bool paused();

    bool key(const Key& k) override;
    bool click(int x, int y) override;
    void escape() override;
    bool extra_key(const Key& k) override;
};

// The form App::load_company pushes over Select Company.
std::unique_ptr<Screen> login_form(App& app);
// The form's on-accept: logs in, or throws "Wrong user name or password".
void check_login(App& app, LoginForm& form);

}  // namespace classic
