#pragma once
// Conversion between the program's UTF-8 text and UTF-16 (typed characters
// arrive as UTF-16 units in Key::ch). Invalid UTF-8 bytes and unpaired
// surrogates become U+FFFD. Empty in, empty out.
#include <string>
#include <string_view>

std::u16string to_wide(std::string_view utf8);
std::string to_utf8(std::u16string_view utf16);
