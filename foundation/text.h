#pragma once
// Text helpers on UTF-8 byte strings. Case folding is ASCII only: bytes from
// 0x80 up are never changed.
#include <cstdint>
#include <string>
#include <string_view>

// Appends one code point as UTF-8 (1 to 4 bytes; the caller keeps it below 0x110000).
void append_utf8(std::string& out, uint32_t cp);
// The largest offset not above `at` (and not past the end) where a character
// of the UTF-8 text begins, or the end: cutting there never splits a sequence.
std::size_t utf8_boundary(std::string_view text, std::size_t at);

// Without leading and trailing spaces, tabs, carriage returns and line feeds.
std::string trim(std::string_view text);
// ASCII capitals turned to small letters.
std::string lower(std::string text);
// Loose matching key of a name: ASCII letters and digits lowered, bytes from
// 0x80 up kept, everything else dropped ("M/s. Om Traders & Co." -> "msomtradersco").
std::string name_key(std::string_view text);
// True when search is empty or the lowered text contains the lowered search.
bool contains_nocase(std::string_view text, std::string_view search);
// True when the lowered text begins with the lowered prefix.
bool starts_with_nocase(std::string_view text, std::string_view prefix);

// Phone numbers of a text joined by ", ", each as typed but for the spaces,
// "(", ")" and "-" dropped: a landline keeps its STD code with the trunk 0
// ("020-24456789" gives 02024456789) and a number typed with "+" keeps it
// ("+91 98765 43210" gives +919876543210). Numbers are separated by "," "/"
// or ";"; a "+" after a number's first digit is ignored. Throws
// std::runtime_error with the message for the user.
std::string clean_phones(std::string_view text);
// Appends one number (digits, or "+" and digits) to list, after ", " when
// list is not empty. Taken are 10 digits, 11 beginning with "0", 12 beginning
// with "91", "+91" and 10 digits, and "+" with 8 to 15 digits of another
// country. An empty number is skipped; anything else throws.
void check_phone(std::string& list, const std::string& number);

// E-mail addresses of a text (separated by "," or ";"), trimmed, lowered and
// joined by ", ". Throws std::runtime_error with the message for the user.
std::string clean_emails(std::string_view text);
// Appends one address to list (after ", " when list is not empty); an empty
// address is skipped, a malformed one throws.
void check_email(std::string& list, std::string_view address);
