#pragma once
// Reading a font's ToUnicode CMap: its codespace ranges (which decide how many
// bytes a code takes) and its bfchar and bfrange mappings from codes to text.
#include <string>

namespace pdf {

struct Font;

// Fills the font's code_lengths and to_unicode from decoded CMap bytes and may
// set two_byte. At most kMaxFontMappings codes are stored per font.
void parse_tounicode(const std::string& cmap, Font& font);

}  // namespace pdf
