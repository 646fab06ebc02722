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

// Phone numbers of a text as 10-digit numbers joined by ", ". Numbers are
// separated by "," "/" or ";"; spaces, "(", ")", "+" and "-" are ignored.
// Throws std::runtime_error with the message for the user.
std::string clean_phones(std::string_view text);
// Appends one number (digits only) to list, after ", " when list is not empty;
// a leading "91" of 12 digits or "0" of 11 digits is dropped first. An empty
// number is skipped; anything but 10 digits throws.
void check_phone(std::string& list, const std::string& digits);

// E-mail addresses of a text (separated by "," or ";"), trimmed, lowered and
// joined by ", ". Throws std::runtime_error with the message for the user.
std::string clean_emails(std::string_view text);
// Appends one address to list (after ", " when list is not empty); an empty
// address is skipped, a malformed one throws.
void check_email(std::string& list, std::string_view address);
