// Fonts of the PDF reader: widths, Differences, composite fonts and ToUnicode
// CMaps, read from small hand-made dictionaries, as the codes of shown strings.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "bank/pdf/cmap.h"
#include "bank/pdf/doc.h"
#include "bank/pdf/font.h"
#include "bank/pdf/obj.h"
#include "tests/support/test_support.h"

namespace {

// A document whose objects are put straight into its cache.
struct PdfcFontDoc {
    // References such as 9 0 R resolve through this cache, so a case needs no file bytes and no
    // xref table. A number that was never added, like 7 0 R in the width cases, stands for a
    // reference that resolves to nothing.
    pdf::Doc doc;

    // Reads a single token, and a whole dictionary with everything nested in it counts as one.
    // Text after that first object is ignored.
    pdf::ObjPtr parse(const std::string& text) {
        pdf::Lexer lx(text);
        return pdf::next_token(lx);
    }
    // Object num as parsed from text.
    void add(int num, const std::string& text) { doc.cache[num] = parse(text); }
    // Object num as an unfiltered stream with the given body.
    void add_stream(int num, const std::string& body) {
        // The dictionary comes from the parser like any other object, with /Length taken from the
        // body so that the two agree. No /Filter is given, so the body must be plain CMap text.
        auto s = parse("<< /Length " + std::to_string(body.size()) + " >>");
        // The text parsed above is only a dictionary; the flag and the body set by hand turn it
        // into a stream object.
        s->is_stream = true;
        s->stream = body;
        doc.cache[num] = s;
    }
    // Loads a font from a dictionary that is not in the cache itself. Objects it refers to must be
    // added first, as load_font looks them up in doc. The parsed dictionary is held in d until
    // loading is done, because load_font gets a bare pointer.
    std::shared_ptr<pdf::Font> font(const std::string& dict) {
        auto d = parse(dict);
        return pdf::load_font(doc, d.get());
    }
};

// Each code of a shown string as "text@width".
std::vector<std::string> pdfc_codes(const pdf::Font& font, const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    pdf::FontCode fc;
    // next_code moves pos past the bytes it used and returns false when no whole code is left. A
    // lone last byte of a two-byte font therefore gives no entry.
    while (pdf::next_code(font, bytes, pos, fc)) {
        std::string w = std::to_string(fc.width);
        // std::to_string writes six decimals, so trailing zeros are cut to keep the expected texts
        // short: 0.500000 becomes 0.5. A whole number keeps its point here, 1.000000 becoming
        // "1.", and the next line drops it.
        w.erase(w.find_last_not_of('0') + 1);
        if (w.back() == '.') w.pop_back();
        // A dash stands for a code without text, whether the text is empty or starts with a NUL. A
        // shown hyphen without width trouble would look the same, so the cases avoid it.
        out.push_back((fc.text.empty() || fc.text[0] == '\0' ? std::string("-") : fc.text) + "@" + w);
    }
    return out;
}

// Wraps mapping operators in the usual PostScript frame of a CMap, so that the parser also has to
// pass over operators and names that map nothing.
std::string pdfc_cmap(const std::string& body) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n" + body + "\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// Each case loads one font and lists every code of the shown string in order, so a wrong code
// length fails as clearly as a wrong text or width. Widths are in units of the font size: 500
// thousandths is 0.5.
TEST(PdfcFont, CodesGiveWidthsAndTexts) {
    struct Case {
        const char* name;
        std::string dict;
        std::vector<std::pair<int, std::string>> objects;  // object number, text
        std::string tounicode;  // body of object 9 when not empty
        std::string shown;
        std::vector<std::string> expected;
    };
    // The length of the hex strings sets how many bytes a code has: <00> means one byte, <0000>
    // two. The cases put one of these before their mappings to choose how a simple font splits its
    // string.
    const std::string cs1 = "1 begincodespacerange <00> <FF> endcodespacerange\n";
    const std::string cs2 = "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
    // Shown strings with NUL bytes are built with an explicit length, since a plain literal would
    // end at the first NUL. In the W case, codes 1 and 2 take 600 and 700 from the list, 10 to 20
    // share 250, and 21 (0x15) falls to DW 900. The eleventh byte is half a code and gives
    // nothing.
    const Case cases[] = {
        {"no encoding: cp1252 and Latin-1, undefined gives none", "<< /Subtype /Type1 >>", {}, "",
         "\x96\xA0\x81" "A",
         {"\xE2\x80\x93@0.5", "\xC2\xA0@0.5", "-@0.5", "A@0.5"}},
        {"control codes give no text", "<< /Subtype /TrueType >>", {}, "", "\x01\x1F", {"-@0.5", "-@0.5"}},
        {"widths from FirstChar, the rest MissingWidth", "<< /FirstChar 32 /Widths [ 500 ] /FontDescriptor 4 0 R >>",
         {{4, "<< /MissingWidth 250 >>"}}, "", " !", {" @0.5", "!@0.25"}},
        {"MissingWidth of 0 gives half a unit", "<< /FirstChar 65 /Widths [ 7 0 R 600 ] /FontDescriptor << /MissingWidth 0 >> >>",
         {}, "", "ABC", {"A@0.5", "B@0.6", "C@0.5"}},
        {"a width that resolves to nothing still uses up its code",
         "<< /FirstChar 65 /Widths [ 7 0 R 600 ] >>", {}, "", "B", {"B@0.6"}},
        {"Differences with rupee and bullet", "<< /Encoding << /Differences [ 65 /rupee /bullet ] >> >>", {}, "",
         "ABC", {"\xE2\x82\xB9@0.5", "\xE2\x80\xA2@0.5", "C@0.5"}},
        {"a name without a code point keeps the code and moves on",
         "<< /Encoding 5 0 R >>", {{5, "<< /Differences [ 65 /f_f_i /bullet 200 /eacute ] >>"}}, "",
         "AB\xC8", {"A@0.5", "\xE2\x80\xA2@0.5", "\xC3\xA9@0.5"}},
        {"ligature names give their letters", "<< /Encoding << /Differences [ 140 /fi /fl /ffi /ff /ffl ] >> >>", {}, "",
         "\x8C\x8D\x8E\x8F\x90", {"fi@0.5", "fl@0.5", "ffi@0.5", "ff@0.5", "ffl@0.5"}},
        {"an Encoding name is never read", "<< /Encoding /MacRomanEncoding >>", {}, "", "\x8E", {"\xC5\xBD@0.5"}},
        {"Type0 W forms, DW for the rest", "<< /Subtype /Type0 /DescendantFonts [ 6 0 R ] >>",
         {{6, "<< /DW 900 /W [ 1 [ 600 700 ] 10 20 250 ] >>"}}, "",
         std::string("\0\1\0\2\0\x0A\0\x14\0\x15\0", 11), {"-@0.6", "-@0.7", "-@0.25", "-@0.25", "-@0.9"}},
        {"Type0 DW 0 and no descendant widths", "<< /Subtype /Type0 /DescendantFonts [ << /DW 0 >> ] >>", {}, "",
         std::string("\0\5", 2), {"-@0"}},
        {"Type0 without descendant: width 1", "<< /Subtype /Type0 >>", {}, "", std::string("\0\5", 2), {"-@1"}},
        {"Type0 range with a width that does not resolve takes DW",
         "<< /Subtype /Type0 /DescendantFonts [ << /DW 300 /W [ 5 6 8 0 R ] >> ] >>", {}, "",
         std::string("\0\5\0\6\0\7", 6), {"-@0.3", "-@0.3", "-@0.3"}},
        {"Type0 with ToUnicode", "<< /Subtype /Type0 /ToUnicode 9 0 R >>", {},
         cs2 + "2 beginbfchar <0003> <0041> <0004> <20B9> endbfchar",
         std::string("\0\3\0\4\0\5", 6), {"A@1", "\xE2\x82\xB9@1", "-@1"}},
        {"simple font with a two-byte codespace reads two bytes", "<< /ToUnicode 9 0 R >>", {},
         cs2 + "1 beginbfchar <0102> <0041> endbfchar", "\x01\x02\x41", {"A@0.5"}},
        {"simple font with a one-byte codespace reads one byte", "<< /ToUnicode 9 0 R >>", {},
         cs1 + "1 beginbfchar <0102> <0041> endbfchar", "\x01\x02", {"-@0.5", "-@0.5"}},
        {"mixed codespaces read one byte", "<< /ToUnicode 9 0 R >>", {},
         "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n1 beginbfchar <41> <0042> endbfchar", "A",
         {"B@0.5"}},
        {"ToUnicode wins over Differences", "<< /Encoding << /Differences [ 65 /bullet ] >> /ToUnicode 9 0 R >>", {},
         cs1 + "1 beginbfchar <41> <0058> endbfchar", "AB", {"X@0.5", "B@0.5"}},
        {"Type3 widths are in the units of its FontMatrix",
         "<< /Subtype /Type3 /FontMatrix [ 0.01 0 0 0.01 0 0 ] /FirstChar 65 /Widths [ 60 ] >>", {}, "", "AB",
         {"A@0.6", "B@0.5"}},
        {"Type3 without a usable FontMatrix reads thousandths",
         "<< /Subtype /Type3 /FontMatrix [ -1 0 0 1 0 0 ] /FirstChar 65 /Widths [ 600 ] >>", {}, "", "A", {"A@0.6"}},
        {"Helvetica named without widths has its own", "<< /Subtype /Type1 /BaseFont /Helvetica >>", {}, "",
         "Ai \x96", {"A@0.667", "i@0.222", " @0.278", "\xE2\x80\x93@0.556"}},
        {"a subset of Arial Bold is Helvetica Bold", "<< /Subtype /TrueType /BaseFont /ABCDEF+Arial,Bold >>", {}, "",
         "A", {"A@0.722"}},
        {"Times New Roman italic and Courier", "<< /BaseFont /TimesNewRomanPS-ItalicMT >>", {}, "", "A", {"A@0.611"}},
        {"Courier", "<< /BaseFont /Courier-BoldOblique >>", {}, "", "Ai", {"A@0.6", "i@0.6"}},
        {"standard widths follow Differences", "<< /BaseFont /Helvetica /Encoding << /Differences [ 65 /bullet ] >> >>",
         {}, "", "A", {"\xE2\x80\xA2@0.35"}},
        {"a Widths array wins over the standard widths",
         "<< /BaseFont /Helvetica /FirstChar 65 /Widths [ 700 ] >>", {}, "", "AB", {"A@0.7", "B@0.5"}},
        {"another font name keeps half a unit", "<< /BaseFont /Verdana >>", {}, "", "A", {"A@0.5"}},
        {"not a dictionary", "42", {}, "", "A", {"A@0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfcFontDoc d;
        for (const auto& [num, text] : c.objects) d.add(num, text);
        // Object 9 exists only in cases that give a CMap body, and their dictionaries name it as
        // /ToUnicode 9 0 R. It must be in the cache before the font is loaded below.
        if (!c.tounicode.empty()) d.add_stream(9, pdfc_cmap(c.tounicode));
        auto font = d.font(c.dict);
        EXPECT_EQ(pdfc_codes(*font, c.shown), c.expected);
    }
}

TEST(PdfcFont, ToUnicodeMappings) {
    struct Case {
        const char* name;
        std::string cmap;
        std::vector<std::pair<int, std::string>> expected;  // code, text ("" when absent)
    };
    // Worked carry: <10> to <11> from <00FF> gives U+00FF, then U+0100, which is C4 80 in UTF-8.
    // After <FFFF> the next value wraps to U+0000, a mapping to one NUL and not a missing one. The
    // range <000000> to <010000> holds 65,537 codes, one more than is accepted.
    const Case cases[] = {
        {"bfrange with a string destination", "1 beginbfrange <0041> <0043> <0061> endbfrange",
         {{0x41, "a"}, {0x42, "b"}, {0x43, "c"}, {0x44, ""}}},
        {"a destination ending in FF carries into the byte before",
         "1 beginbfrange <10> <11> <00FF> endbfrange", {{0x10, "\xC3\xBF"}, {0x11, "\xC4\x80"}}},
        {"a carry out of the first byte is dropped", "1 beginbfrange <10> <11> <FFFF> endbfrange",
         {{0x10, "\xEF\xBF\xBF"}, {0x11, std::string("\0", 1)}}},
        {"bfrange with an array destination, a non-string uses up its code",
         "1 beginbfrange <01> <04> [ <0041> /x <0042> ] endbfrange", {{1, "A"}, {2, ""}, {3, "B"}, {4, ""}}},
        {"bfrange backwards or wider than 65,536 codes is skipped",
         "2 beginbfrange <05> <04> <0041> <000000> <010000> <0041> endbfrange", {{4, ""}, {5, ""}, {0, ""}}},
        {"bfchar to a name and a later mapping replaces an earlier one",
         "3 beginbfchar <01> /rupee <02> <0041> <02> <0042> endbfchar", {{1, "\xE2\x82\xB9"}, {2, "B"}}},
        {"surrogate pair gives one four-byte character", "1 beginbfchar <01> <D83DDE00> endbfchar",
         {{1, "\xF0\x9F\x98\x80"}}},
        {"a ligature, as letters or as its one code point", "2 beginbfchar <01> <00660069> <02> <FB03> endbfchar",
         {{1, "fi"}, {2, "ffi"}}},
        {"def keeps the operands; begin clears them",
         "<01> <0041> /X def endbfchar <03> <0043> 1 beginbfchar endbfchar", {{1, "A"}, {3, ""}}},
        {"a source that is not a string is skipped", "2 beginbfchar 1 <0041> <05> <0045> endbfchar",
         {{1, ""}, {5, "E"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The CMap parser fills a bare Font, so these mappings are checked without a font
        // dictionary or encoding that could supply a text instead.
        pdf::Font font;
        pdf::parse_tounicode(pdfc_cmap(c.cmap), font);
        for (const auto& [code, text] : c.expected) {
            SCOPED_TRACE(code);
            auto it = font.to_unicode.find(code);
            // A missing code compares as the empty string. The NUL mapping still differs from it,
            // because its expected text has length 1.
            EXPECT_EQ(it == font.to_unicode.end() ? std::string() : it->second, text);
        }
    }
}

TEST(PdfcFont, CodespaceLengthsInOrder) {
    pdf::Font font;
    // The pair 5 <0A> does not start with a string, so it adds no length. The other two pairs give
    // one byte and two bytes.
    pdf::parse_tounicode(pdfc_cmap("3 begincodespacerange <00> <7F> <8140> <9FFC> 5 <0A> endcodespacerange"), font);
    EXPECT_EQ(font.code_lengths, (std::vector<int>{1, 2}));
    // True although a one-byte range is declared as well. A simple font with such mixed codespaces
    // still reads single bytes, as the first test shows.
    EXPECT_TRUE(font.two_byte);
}

// A hostile CMap or width array repeats the widest range thousands of times:
// what a font stores is bounded, and reading it stays quick.
TEST(PdfcFont, HostileMappingsAreBounded) {
    std::string ranges, widths;
    // Each pass adds a range over all 65,536 two-byte codes to both inputs. Storing every repeat
    // would mean about 197 million entries in each.
    for (int i = 0; i < 3000; ++i) {
        ranges += "<0000> <FFFF> <0041>\n";
        widths += "0 65535 500 ";
    }
    PdfcFontDoc d;
    d.add_stream(9, pdfc_cmap("3000 beginbfrange\n" + ranges + "endbfrange"));
    d.add(6, "<< /W [ " + widths + " ] >>");
    // The clock starts after the inputs are built, so only loading the font is timed, with its
    // CMap and its widths.
    auto start = std::chrono::steady_clock::now();
    auto font = d.font("<< /Subtype /Type0 /DescendantFonts [ 6 0 R ] /ToUnicode 9 0 R >>");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // One entry for each code from 0 to 0xFFFF, however often the range is repeated. Destinations
    // that run past FFFF wrap, so the high codes have a text too.
    EXPECT_EQ(font->to_unicode.size(), 65536u);
    EXPECT_EQ(font->widths.size(), 65536u);
    EXPECT_LT(seconds, static_cast<double>(testsupport::kBlowUpLimit.count()));
    // Codes beyond two bytes are never shown and never stored.
    pdf::Font wide;
    // The range spans only 256 codes, so it is the size of the codes that keeps them out, not the
    // width of the range. <00010000> is the first value that does not fit in two bytes.
    pdf::parse_tounicode(pdfc_cmap("1 beginbfrange <00FFFF00> <00FFFFFF> <0041> endbfrange "
                                    "1 beginbfchar <00010000> <0041> endbfchar"), wide);
    EXPECT_TRUE(wide.to_unicode.empty());
}

}  // namespace
