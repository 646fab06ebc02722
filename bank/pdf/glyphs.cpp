// The glyph-name look-up over the generated Adobe Glyph List table, the base
// single-byte table, and the UTF-16BE to UTF-8 conversion of ToUnicode texts.
#include "bank/pdf/glyphs.h"

#include <algorithm>
#include <iterator>

#include "foundation/text.h"

namespace pdf {

namespace {

struct GlyphName {
    std::string_view name;
    int32_t cp;
};

// Sorted by the names' bytes (std::string_view's order).
constexpr GlyphName kGlyphList[] = {
#include "bank/pdf/glyph_list.inc"
};

// Names this reader reads its own way: a minus sign in a statement is the
// hyphen-minus its figures are parsed with, and the rupee sign is newer than the list.
constexpr GlyphName kOwnGlyphs[] = {
    {"minus", 0x2D},
    {"rupee", 0x20B9},
    {"rupeeindian", 0x20B9},
};

constexpr int32_t kReplacement = 0xFFFD;

// The Latin ligatures U+FB00-U+FB06 spelt out.
constexpr int32_t kFirstLigature = 0xFB00;
constexpr int32_t kLastLigature = 0xFB06;
constexpr const char* kLigatures[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
constexpr int32_t kLastCodePoint = 0x10FFFF;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of a run of hexadecimal digits; -1 when a byte is not a digit,
// kReplacement when the value passes the last code point.
int32_t hex_value(std::string_view digits) {
    int64_t v = 0;
    for (char c : digits) {
        int d = hex_digit(c);
        if (d < 0) return -1;
        v = v * 16 + d;
        if (v > kLastCodePoint) v = int64_t{kLastCodePoint} + 1;  // stays bounded
    }
    return v > kLastCodePoint ? kReplacement : static_cast<int32_t>(v);
}

}  // namespace

int32_t glyph_unicode(std::string_view name) {
    for (const GlyphName& g : kOwnGlyphs)
        if (g.name == name) return g.cp;
    auto it = std::lower_bound(std::begin(kGlyphList), std::end(kGlyphList), name,
                               [](const GlyphName& g, std::string_view n) { return g.name < n; });
    if (it != std::end(kGlyphList) && it->name == name) return it->cp;
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    if (name.size() == 7 && name.substr(0, 3) == "uni") return std::max(hex_value(name.substr(3)), 0);
    if (name.size() > 4 && name[0] == 'u' && hex_digit(name[1]) >= 0)
        return std::max(hex_value(name.substr(1)), 0);
    return 0;
}

const std::array<int32_t, 256>& base_unicode() {
    static const std::array<int32_t, 256> table = [] {
        // Windows code page 1252 from 128 to 159; 0 where it defines nothing.
        constexpr int32_t kCp1252[32] = {
            0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        std::array<int32_t, 256> t{};
        for (int c = 32; c < 256; ++c) t[c] = c;
        for (int c = 128; c < 160; ++c) t[c] = kCp1252[c - 128];
        return t;
    }();
    return table;
}

void utf8_append(std::string& out, uint32_t cp) {
    append_utf8(out, cp > static_cast<uint32_t>(kLastCodePoint) ? kReplacement : cp);
}

void append_glyph_text(std::string& out, int32_t cp) {
    if (cp >= kFirstLigature && cp <= kLastLigature)
        out += kLigatures[cp - kFirstLigature];
    else
        utf8_append(out, static_cast<uint32_t>(cp));
}

void spell_ligature(std::string& text) {
    // U+FB00-U+FB06 in UTF-8: EF AC 80 to EF AC 86.
    if (text.size() != 3 || text[0] != '\xEF' || text[1] != '\xAC') return;
    int cp = 0xFB00 + (static_cast<unsigned char>(text[2]) - 0x80);
    if (cp >= kFirstLigature && cp <= kLastLigature) text = kLigatures[cp - kFirstLigature];
}

std::string utf16be_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 8) |
               static_cast<unsigned char>(bytes[i + 1]);
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        uint32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
            uint32_t low = unit(i);
            i += 2;
            u = 0x10000 + (u - 0xD800) * 1024 + (low - 0xDC00);  // the low unit is not checked
        }
        utf8_append(out, u);
    }
    return out;
}

}  // namespace pdf
