#pragma once
// Steps the modules above the shell run each time a business is entered.
#include <functional>
#include <map>
#include <string>

class App;

// Run every time a business is entered (after its login, before its home
// screen; not for a group's view), in the order of their names. A step that
// throws has its message shown as an error; the others still run. Modules set
// theirs in their install function under a name of their own (installing
// again replaces it).
std::map<std::string, std::function<void(App&)>>& company_entry_steps();
