#pragma once
// The PDF reader's view of a font: for every code of a shown string how far it
// advances and what text it stands for. `load_font` reads a font dictionary's
// widths, Differences and ToUnicode CMap; font programs are never read.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

struct Doc;
struct Obj;

// One font dictionary as read for one page.
struct Font {
    bool two_byte = false;             // shown strings are read two bytes (big-endian) a code
    std::vector<int> code_lengths;     // byte length of each ToUnicode codespace range's low bound
    std::map<int, std::string> to_unicode;  // code to UTF-8 text, from the ToUnicode CMap
    std::map<int, double> widths;      // code to advance in text space (per-mille width / 1000)
    double default_width = 0;          // advance of a code that widths lacks
    std::array<int32_t, 256> unicode{};  // code point of each single-byte code; 0: no text
};

// The most codes one font's ToUnicode CMap, and again its width array, may
// store (replacing one counts too); further ones are ignored, so a hostile
// font cannot fill memory or time. Codes above 0xFFFF are never shown and
// never stored.
inline constexpr int kMaxFontMappings = 1 << 18;
inline constexpr int kMaxFontCode = 0xFFFF;

// Builds the Font of a font dictionary; anything but a Dict gives a font with
// the base table and width 0. Never throws for a malformed font.
std::shared_ptr<Font> load_font(Doc& doc, const Obj* font_dict);

// One code of a shown string.
struct FontCode {
    int code = 0;       // the code's value
    int length = 1;     // its byte length (1 or 2)
    double width = 0;   // its advance in text space
    std::string text;   // its UTF-8 text; empty or starting with NUL: none
};

// Walks the codes of a shown string: two bytes a code for a two-byte font (an
// odd last byte dropped), else one. Returns false when no code is left.
bool next_code(const Font& font, std::string_view bytes, std::size_t& pos, FontCode& out);

}  // namespace pdf
