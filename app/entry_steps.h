#pragma once
// Steps the modules above the shell run each time a business is entered.
#include <functional>
#include <vector>

class App;

// Run every time a business is entered (after its login, before its home
// screen; not for a group's view), in the order added. A step that throws has
// its message shown as an error; the others still run. Modules add theirs in
// their install function.
std::vector<std::function<void(App&)>>& company_entry_steps();
