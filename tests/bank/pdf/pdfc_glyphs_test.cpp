// Glyph names, the base single-byte table and the UTF-16BE to UTF-8 conversion
// of the PDF reader's fonts.
#include <gtest/gtest.h>

#include <string>

#include "bank/pdf/glyphs.h"

namespace {

// A result of 0 means that the name has no code point, which is how the font code knows to leave a
// Differences entry to the base encoding.
TEST(PdfcGlyphs, NamesGiveTheirCodePoints) {
    struct Case {
        const char* name;
        int32_t cp;
    };
    // The uni form needs exactly four hex digits in either case, so uni20B gives 0. The u form
    // takes longer values such as u1F600, but two digits are too few.
    const Case cases[] = {
        {"space", 0x20},       {"quotesingle", 0x27}, {"zero", 0x30},         {"asciitilde", 0x7E},
        {"minus", 0x2D},  // the plain hyphen-minus, not U+2212
        {"rupee", 0x20B9},     {"rupeeindian", 0x20B9}, {"nbspace", 0xA0},    {"endash", 0x2013},
        {"quoteright", 0x2019}, {"degree", 0xB0},
        {"Aacute", 0xC1},      {"eacute", 0xE9},      {"Euro", 0x20AC},       {"afii10017", 0x0410},
        {"A", 0x41},           {"z", 0x7A},           {"%", 0x25},  // one character: its byte
        {"uni20B9", 0x20B9},   {"uni00e9", 0xE9},     {"uniXYZW", 0},         {"uni20B", 0},
        {"u1F600", 0x1F600},   {"u20B9", 0x20B9},     {"ux20B9", 0},          {"u20", 0},
        {"u20B9G", 0},         {"ab20B9z", 0},  // seven characters not starting with uni
        {"u7FFFFFFFFF", 0xFFFD},  // beyond the last code point
        {"f_f_i", 0},          {"g123", 0},           {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pdf::glyph_unicode(c.name), c.cp);
    }
}

// The table is indexed by the byte, and 0 marks a byte without text: the control codes below 32
// and the holes of cp1252 such as 0x81. From 0xA0 on, each checked byte is its own code point.
TEST(PdfcGlyphs, BaseTableIsAsciiCp1252AndLatin1) {
    const auto& t = pdf::base_unicode();
    const std::pair<int, int32_t> cases[] = {
        {0, 0},      {9, 0},      {31, 0},     {32, 32},    {65, 65},    {126, 126},  {127, 127},
        {0x80, 0x20AC}, {0x81, 0},  {0x82, 0x201A}, {0x8D, 0}, {0x8F, 0}, {0x90, 0},  {0x96, 0x2013},
        {0x9D, 0},   {0x9F, 0x178}, {0xA0, 0xA0}, {0xE9, 0xE9}, {0xFF, 0xFF},
    };
    for (auto [code, cp] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(t[static_cast<size_t>(code)], cp);
    }
}

TEST(PdfcGlyphs, Utf16BigEndianToUtf8) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // For the pair D83D DE00, the code point is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. Without
    // a second unit, D83D is written as three bytes of its own.
    const Case cases[] = {
        {"ascii", std::string("\0A\0b", 4), "Ab"},
        {"rupee", "\x20\xB9", "\xE2\x82\xB9"},
        {"surrogate pair", std::string("\xD8\x3D\xDE\x00", 4), "\xF0\x9F\x98\x80"},
        {"odd last byte dropped", std::string("\0A\0", 3), "A"},
        {"high unit at the end stays alone", "\xD8\x3D", "\xED\xA0\xBD"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pdf::utf16be_to_utf8(c.in), c.out);
    }
}

TEST(PdfcGlyphs, Utf8AppendWritesEveryLengthAndReplacesTooLarge) {
    std::string s;
    // All values go to the same string, which also shows that earlier text is kept. They take 1,
    // 2, 3, 3 and 4 bytes, and 0x110000, one past the last code point, becomes U+FFFD.
    for (uint32_t cp : {0x41u, 0xE9u, 0x20B9u, 0xD800u, 0x1F600u, 0x110000u}) pdf::utf8_append(s, cp);
    EXPECT_EQ(s, "A\xC3\xA9\xE2\x82\xB9\xED\xA0\x80\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

}  // namespace
