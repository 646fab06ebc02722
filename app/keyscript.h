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
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

// Appends the keys of a script text (UTF-16) to out. A "{" without a closing
// "}" stops parsing there.
void parse_key_script(std::u16string_view text, std::vector<Key>& out);
