#pragma once
// The section screens of the home, lists and reports, handed to the factory
// through the section hook.
#include <memory>
#include <string>

class App;

namespace mui {

class MScreen;

// The screen of a home, list or report section key; null for other keys.
std::unique_ptr<MScreen> make_section(App& app, const std::string& key);

}  // namespace mui
