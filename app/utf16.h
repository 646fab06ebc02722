#pragma once
// Conversion between the program's UTF-8 text and UTF-16 (typed characters
// arrive as UTF-16 units in Key::ch). Invalid UTF-8 bytes and unpaired
// surrogates become U+FFFD. Empty in, empty out.
#include <string>
#include <string_view>

std::u16string to_wide(std::string_view utf8);
std::string to_utf8(std::u16string_view utf16);

// The first and the second half of a surrogate pair.
inline bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters (code points) of a UTF-16 text: a surrogate pair counts one.
std::size_t code_points(std::u16string_view utf16);
// UTF-16 units of the first `count` characters of the text (all of it when
// it has fewer): a surrogate pair is never split.
std::size_t units_of_first(std::u16string_view utf16, std::size_t count);
