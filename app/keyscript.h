#pragma once
// The key script: a text file named after --play on the command line, turned
// into keys that the window plays into itself (timer 6); a ".done" file
// announces the end.
//
// Items: a character types itself; ^c and %c are Ctrl and Alt with the key
// whose vk is c in upper case; {NAME} is a special key, ^{NAME}, %{NAME} and
// +{NAME} add Ctrl, Alt or Shift; prefixes combine into one key ("%^t" is
// Ctrl+Alt+T, "^+{TAB}" Ctrl+Shift+Tab); {c} (also +{c}) types c literally; a lone +
// (and ^ or % as the very last character) types itself. CR and LF are skipped.
// Pointer items: {CLICK x y} and {DCLICK x y} click and double-click at the
// point (logical pixels of the window, the pointer moved there first),
// {WHEEL n} turns the wheel n notches (positive away from the user).
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

// A pointer item of a key script.
struct ScriptPointer {
    enum Kind { Click, DoubleClick, Wheel } kind = Click;
    int x = 0, y = 0;  // logical pixels of the window
    int notches = 0;   // Wheel
};

// A pointer item stands in the key list as a Key with this vk and, in ch,
// the index of the item in the pointer list.
inline constexpr int kScriptPointer = -6;

// Appends the keys of a script text (UTF-16) to out and its pointer items to
// pointers (without a list they are skipped). A "{" without a closing "}"
// stops parsing there; a pointer item whose numbers do not read is skipped.
void parse_key_script(std::u16string_view text, std::vector<Key>& out,
                      std::vector<ScriptPointer>* pointers = nullptr);
