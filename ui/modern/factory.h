#pragma once
// The Modern screen factory (a section key to its screen) and the entry
// keys F4 to F9 that start a new entry from anywhere in the Modern mode.
#include <memory>
#include <string>

class App;
struct Key;

namespace mui {

class MScreen;

// The section screen of a key, titled and marked as a section; never null.
std::unique_ptr<MScreen> make_screen(App& app, const std::string& key);
// The caption of a section key (the key itself when it has none).
std::string section_title(const std::string& key);
// F4-F9, Alt+F8 and Alt+F9: a new entry; true when the key was taken.
bool modern_vkey(App& app, const Key& k);

// Sets the shell's Modern joins to this module.
void install();

}  // namespace mui
