#pragma once
// Text helpers of the form toolkit: byte-wise case folding and matching, and
// conversion between the UTF-8 of stored values and the UTF-16 edit text.
#include <string>

namespace classic {

std::string lower(std::string s);
std::string trim(const std::string& s);
bool starts_with_nocase(const std::string& text, const std::string& prefix);
bool contains_nocase(const std::string& text, const std::string& search);

std::u16string utf8_to_u16(const std::string& s);
std::string u16_to_utf8(const std::u16string& s);

}  // namespace classic
