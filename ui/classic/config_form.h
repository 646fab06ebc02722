#pragma once
// The F12 configuration form of any screen: one Yes/No or list field per
// option the screen offers, stored in the open company's meta table under
// "cfg." + the screen's scope + "." + the option key.
#include <memory>

class App;
class FormEditor;
class Screen;

namespace classic {

// The form for `screen` (which must outlive it: it sits below the form on
// the stack). The caller pushes it.
std::unique_ptr<FormEditor> make_config(App& app, Screen* screen);

}  // namespace classic
