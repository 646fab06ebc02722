// The PDF reader's stream filters: how a stream's /Filter and /DecodeParms pick the chain, each
// filter on small hand-made bodies, the PNG predictors with bad parameters, and the bounds that
// refuse Flate and LZW bombs with the file's own message.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank/pdf/doc.h"
#include "bank/pdf/filters.h"
#include "bank/pdf/open.h"
#include "tests/bank/pdf/pdfb_fixtures.h"

namespace {
// Bits written the DEFLATE way: values least significant bit first, Huffman codes most
// significant bit first.
struct PdfbBitWriter {
    std::string out;
    unsigned acc = 0;
    int used = 0;
    void bit(unsigned b) {
        acc |= (b & 1) << used;
        if (++used == 8) out += static_cast<char>(acc), acc = 0, used = 0;
    }
    void value(unsigned v, int n) {
        for (int i = 0; i < n; ++i) bit(v >> i);
    }
    void code(unsigned c, int n) {
        for (int i = n - 1; i >= 0; --i) bit(c >> i);
    }
    std::string done() {
        if (used) out += static_cast<char>(acc);
        return out;
    }
};

// A DEFLATE bomb: one fixed-Huffman block of a zero byte and then `repeats` copies of 258 bytes
// at distance 1, about 13 bits for every 258 bytes of output.
std::string pdfb_deflate_bomb(std::size_t repeats) {
    PdfbBitWriter w;
    w.value(1, 1);         // final block
    w.value(1, 2);         // fixed Huffman codes
    w.code(0x30, 8);       // literal 0
    for (std::size_t i = 0; i < repeats; ++i) {
        w.code(0xC5, 8);   // length 258 (symbol 285)
        w.code(0, 5);      // distance 1
    }
    w.code(0, 7);          // end of block
    return w.done();
}

// LZW codes written most significant bit first, each at the given width.
std::string pdfb_lzw_pack(const std::vector<std::pair<int, int>>& codes) {
    std::string out;
    uint64_t acc = 0;
    int n = 0;
    for (auto [code, width] : codes) {
        acc = (acc << width) | static_cast<unsigned>(code);
        n += width;
        while (n >= 8) out += static_cast<char>(acc >> (n - 8)), n -= 8;
    }
    if (n) out += static_cast<char>(acc << (8 - n));
    return out;
}

// A plain LZW encoder (no clear codes; the table stops growing when full), for round trips.
std::string pdfb_lzw_encode(const std::string& data, int early_change) {
    std::map<std::string, int> table;
    for (int i = 0; i < 256; ++i) table[std::string(1, static_cast<char>(i))] = i;
    int next = 258, width = 9;
    std::vector<std::pair<int, int>> codes;
    std::string w;
    auto emit = [&](int code) {
        codes.emplace_back(code, width);
    };
    for (char c : data) {
        std::string wc = w + c;
        if (table.count(wc)) {
            w = wc;
            continue;
        }
        emit(table[w]);
        if (next < 4096) table[wc] = next++;
        // The decoder adds its entry one code later, so it widens when its table (one entry
        // behind this one) crosses the limit: the encoder widens one code earlier.
        const int n = next + early_change;
        if (n > 512 && width == 9) width = 10;
        else if (n > 1024 && width == 10) width = 11;
        else if (n > 2048 && width == 11) width = 12;
        w = std::string(1, c);
    }
    if (!w.empty()) emit(table[w]);
    codes.emplace_back(257, width);
    return pdfb_lzw_pack(codes);
}

std::string pdfb_varied_text(std::size_t n) {
    std::string s;
    unsigned x = 12345;
    while (s.size() < n) {
        x = x * 1103515245 + 12345;
        s += "BY UPI/" + std::to_string((x >> 8) % 100000) + "/SHARMA TRADERS ";
        if ((x >> 20) % 3 == 0) s += static_cast<char>('a' + (x >> 3) % 26);
    }
    s.resize(n);
    return s;
}

}  // namespace

TEST(PdfFilters, FilterListChoosesTheChain) {
    const std::string hex_of_abc = "41 42 43>";
    // One predictor row of 2 bytes (tag 2, Up) under a zero row: the bytes as they are, so the
    // predictor shows only by dropping the tag byte.
    const std::string up_row = pdfb_stored_deflate({pdfb_bytes({2, 'o', 'k'})});
    struct Case {
        const char* name;
        std::string dict;
        std::string body;
        std::string expected;
    } cases[] = {
        {"no filter: the raw body", "<< >>", "raw bytes", "raw bytes"},
        {"empty filter array: the raw body", "<< /Filter [] >>", "raw bytes", "raw bytes"},
        {"filter that is a number: the raw body", "<< /Filter 3 >>", "raw bytes", "raw bytes"},
        {"array without names: the raw body", "<< /Filter [1 (x)] >>", "raw bytes", "raw bytes"},
        {"short name of ASCIIHex", "<< /Filter /AHx >>", hex_of_abc, "ABC"},
        {"Crypt changes nothing", "<< /Filter /Crypt >>", "raw bytes", "raw bytes"},
        {"unknown filter: nothing", "<< /Filter /RunLengthDecode >>", "raw bytes", ""},
        {"unsupported filter after a known one: nothing", "<< /Filter [/FlateDecode /DCTDecode] >>",
         pdfb_stored_deflate({"picture"}), ""},
        {"names are compared exactly", "<< /Filter /flatedecode >>", "raw bytes", ""},
        {"two filters in order", "<< /Filter [/ASCIIHexDecode /ASCII85Decode] >>", "35 6C>", "A"},
        {"name filter takes a dictionary of parameters", "<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 2 >> >>",
         up_row, "ok"},
        {"filter array ignores a single dictionary of parameters",
         "<< /Filter [/FlateDecode] /DecodeParms << /Predictor 12 /Columns 2 >> >>", up_row, pdfb_bytes({2, 'o', 'k'})},
        {"filter array takes the array's k-th parameters", "<< /Filter [/FlateDecode] /DecodeParms [<< /Predictor 12 /Columns 2 >>] >>",
         up_row, "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pdf::Doc doc;
        pdf::ObjPtr s = pdfb_stream(c.dict, c.body);
        EXPECT_EQ(pdf::decode_stream(doc, s.get()), c.expected);
    }
}

TEST(PdfFilters, FlateWithOrWithoutZlibHeaderAndCutShort) {
    const std::string raw = pdfb_stored_deflate({"first part, ", "second part"});
    // A zlib header (0x78 0x01 is a multiple of 31) and a check value that is never read.
    const std::string zlib = "\x78\x01" + raw + "\x00\x00\x00\x00";
    EXPECT_EQ(pdf::flate_decode(raw, 1000), "first part, second part");
    EXPECT_EQ(pdf::flate_decode(zlib, 1000), "first part, second part");
    // Cut inside the second block: the first block's bytes are the result.
    EXPECT_EQ(pdf::flate_decode(raw.substr(0, raw.size() - 4), 1000), "first part, ");
    // Garbage gives nothing rather than an error.
    EXPECT_EQ(pdf::flate_decode("\xFF\xFF\xFF", 1000), "");
}

TEST(PdfFilters, PngPredictors) {
    const std::string three_colour_rows = pdfb_bytes({1, 10, 20, 30, 200, 100, 50, 4, 5, 250, 7, 3, 9, 1,
                                                      3, 1, 2, 3, 4, 5, 6, 2, 255, 1, 0, 2, 3, 4});
    struct Case {
        const char* name;
        std::string parms;
        std::string data;
        std::string expected;
    } cases[] = {
        {"no parameters: unchanged", "", "abcdef", "abcdef"},
        {"TIFF predictor 2: unchanged", "<< /Predictor 2 /Columns 2 >>", "abcdef", "abcdef"},
        {"eleven bytes, rows of 4: two rows, the eleventh byte dropped", "<< /Predictor 12 /Columns 4 >>",
         pdfb_bytes({0, 1, 2, 3, 4, 0, 5, 6, 7, 8, 0}), pdfb_bytes({1, 2, 3, 4, 5, 6, 7, 8})},
        {"data shorter than one row: empty", "<< /Predictor 15 /Columns 4 >>", pdfb_bytes({0, 1, 2, 3}), ""},
        {"Sub, Paeth, Average and Up over three colours (left neighbour 3 bytes back)",
         "<< /Predictor 15 /Colors 3 /Columns 2 >>", three_colour_rows,
         pdfb_bytes({10, 20, 30, 210, 120, 80, 15, 14, 37, 213, 129, 81, 8, 9, 21, 114, 74, 57, 7, 10, 21, 116, 77, 61})},
        {"Paeth picks the byte above-left when it is nearest", "<< /Predictor 14 /Columns 2 >>",
         pdfb_bytes({0, 50, 0, 4, 50, 1}), pdfb_bytes({50, 0, 100, 51})},
        {"unknown row tag: bytes unchanged", "<< /Predictor 10 /Columns 2 >>", pdfb_bytes({9, 7, 8}), pdfb_bytes({7, 8})},
        {"4 bits a pixel: rows of 2 bytes, left neighbour 1 byte", "<< /Predictor 11 /BitsPerComponent 4 /Columns 3 >>",
         pdfb_bytes({1, 16, 1}), pdfb_bytes({16, 17})},
        // Bad parameters lose the stream, never the file: no exception, nothing decoded.
        {"negative columns", "<< /Predictor 12 /Columns -5 >>", "abcdef", ""},
        {"negative colours", "<< /Predictor 12 /Colors -1 /Columns 4 >>", "abcdef", ""},
        {"absurd columns", "<< /Predictor 12 /Columns 1e12 >>", "abcdef", ""},
        {"absurd bits per component", "<< /Predictor 12 /BitsPerComponent 99999999999 /Columns 4 >>", "abcdef", ""},
        {"row longer than the data", "<< /Predictor 12 /Columns 4000000000 >>", "abcdef", ""},
        {"zero colours: rows of a tag byte only", "<< /Predictor 12 /Colors 0 /Columns 4 >>", "abcdef", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pdf::ObjPtr parms;
        if (!c.parms.empty()) {
            pdf::Lexer lx(c.parms);
            parms = pdf::next_token(lx);
        }
        std::string out;
        ASSERT_NO_THROW(out = pdf::apply_predictor(c.data, parms.get()));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(PdfFilters, Ascii85AndAsciiHex) {
    struct Case {
        const char* name;
        std::string (*decode)(const std::string&);
        std::string data;
        std::string expected;
    } cases[] = {
        {"a85 text", [](const std::string& d) { return pdf::ascii85_decode(d); }, "6=FbI+EMX5FCf<#DKG~>", "Bank statement"},
        {"a85 z is four zero bytes, a final group of 3 digits 2 bytes",
         [](const std::string& d) { return pdf::ascii85_decode(d); }, "z@:B~>", std::string(4, '\0') + "ab"},
        {"a85 z inside a group is ignored", [](const std::string& d) { return pdf::ascii85_decode(d); }, "!!z!!!",
         std::string(4, '\0')},
        {"a85 final group of two digits is one byte", [](const std::string& d) { return pdf::ascii85_decode(d); }, "5l~>", "A"},
        {"a85 single leftover digit dropped", [](const std::string& d) { return pdf::ascii85_decode(d); }, "!!!!!5",
         std::string(4, '\0')},
        {"a85 white space skipped, data after ~ ignored", [](const std::string& d) { return pdf::ascii85_decode(d); },
         " 6=F bI+\nEMX5FCf<#DKG~>5l5l", "Bank statement"},
        {"hex single digit", pdf::ascii_hex_decode, "4>", "\x40"},
        {"hex white space between digits", pdf::ascii_hex_decode, "4 1\n4\t2 43>", "ABC"},
        {"hex stops at >", pdf::ascii_hex_decode, "4142>4344", "AB"},
        {"hex without an end mark", pdf::ascii_hex_decode, "414", "A\x40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.decode(c.data), c.expected);
    }
}

TEST(PdfFilters, LzwCodes) {
    struct Case {
        const char* name;
        std::string data;
        int early_change;
        std::string expected;
    } cases[] = {
        // The classic example: clear, "-", 258 ("--"), 258, "A", 259 ("---"), "B", end.
        {"published example", pdfb_bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01}), 1, "-----A---B"},
        {"the code being defined (KwKwK)", pdfb_lzw_pack({{'a', 9}, {258, 9}, {257, 9}}), 1, "aaa"},
        {"undefined code with no previous string stops", pdfb_lzw_pack({{300, 9}, {'a', 9}}), 1, ""},
        {"clear code empties the table", pdfb_lzw_pack({{'x', 9}, {'y', 9}, {256, 9}, {'z', 9}, {258, 9}, {257, 9}}), 1,
         "xyzzz"},
        {"data cut inside a code: the output so far", pdfb_lzw_pack({{'a', 9}, {'b', 9}}).substr(0, 2), 1, "a"},
        {"nothing after the end code", pdfb_lzw_pack({{'a', 9}, {257, 9}, {'b', 9}}), 1, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pdf::lzw_decode(c.data, c.early_change, 1000), c.expected);
    }
}

// Long enough to go through every code width and fill the table (4,096 entries), after which the
// table stops growing and later codes name the entries it has.
TEST(PdfFilters, LzwRoundTripThroughEveryWidth) {
    const std::string text = pdfb_varied_text(200000);
    for (int early : {1, 0}) {
        SCOPED_TRACE(early);
        const std::string packed = pdfb_lzw_encode(text, early);
        EXPECT_EQ(pdf::lzw_decode(packed, early, text.size()), text);
        // Read with the other setting the widths change one code apart and the text is lost.
        EXPECT_NE(pdf::lzw_decode(packed, 1 - early, pdf::kMaxStreamDecoded), text);
        // Through decode_stream: EarlyChange 0 is read from the parameters.
        pdf::Doc doc;
        pdf::ObjPtr s = pdfb_stream(early ? "<< /Filter /LZWDecode >>" : "<< /Filter /LZW /DecodeParms << /EarlyChange 0 >> >>",
                                    packed);
        EXPECT_EQ(pdf::decode_stream(doc, s.get()), text);
    }
}

// Flate and LZW bombs, a stream of exactly the bound, and the bound of the whole file.
TEST(PdfFilters, BombsAreRefusedWithTheFilesMessage) {
    const std::size_t bound = pdf::kMaxStreamDecoded;
    const std::string flate_bomb = pdfb_deflate_bomb(bound / 258 + 10);
    // LZW: after "a", "aa", "aaa" ... the longest entry is named over and over.
    std::vector<std::pair<int, int>> codes{{'a', 9}};
    for (int code = 258, width = 9; code < 4095; ++code) {
        codes.emplace_back(code, width);
        if (code + 2 > 511 && width == 9) width = 10;
        else if (code + 2 > 1023 && width == 10) width = 11;
        else if (code + 2 > 2047 && width == 11) width = 12;
    }
    for (int i = 0; i < 40000; ++i) codes.emplace_back(4094, 12);
    const std::string lzw_bomb = pdfb_lzw_pack(codes);
    struct Case {
        const char* name;
        std::string dict;
        std::string body;
    } cases[] = {
        {"flate bomb", "<< /Filter /FlateDecode >>", flate_bomb},
        {"lzw bomb", "<< /Filter /LZWDecode >>", lzw_bomb},
        {"flate bomb behind another filter", "<< /Filter [/Crypt /Fl] >>", flate_bomb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pdf::Doc doc;
        pdf::ObjPtr s = pdfb_stream(c.dict, c.body);
        try {
            pdf::decode_stream(doc, s.get());
            ADD_FAILURE() << "no refusal";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "This PDF is too large to read");
        }
    }
    // The bound itself: a stream of exactly the bound is read, one byte more is refused.
    const std::string small = pdfb_deflate_bomb(1000);  // 258,001 bytes
    EXPECT_EQ(pdf::flate_decode(small, 258001).size(), 258001u);
    EXPECT_THROW(pdf::flate_decode(small, 258000), std::runtime_error);
    const std::string example = pdfb_bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});  // 10 bytes
    EXPECT_EQ(pdf::lzw_decode(example, 1, 10), "-----A---B");
    EXPECT_THROW(pdf::lzw_decode(example, 1, 9), std::runtime_error);
    // Streams that each fit but together pass the file's bound.
    pdf::Doc doc;
    pdf::ObjPtr s = pdfb_stream("<< /Filter /FlateDecode >>", pdfb_deflate_bomb(1000));
    doc.decoded_bytes = pdf::kMaxFileDecoded - 300000;
    EXPECT_EQ(pdf::decode_stream(doc, s.get()).size(), 258001u);
    EXPECT_THROW(pdf::decode_stream(doc, s.get()), std::runtime_error);
}

// The bomb as a page's contents ends the whole file with the message; a page whose predictor
// parameters are absurd loses its contents only.
TEST(PdfFilters, PdfOpenRefusesABombButSurvivesABadPredictor) {
    const std::string page_tree = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    const std::string bomb_pdf = pdfb_make_pdf({"<< /Type /Catalog /Pages 2 0 R >>", page_tree,
                                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                                                pdfb_stream_object("/Filter /FlateDecode", pdfb_deflate_bomb(300000))});
    try {
        pdf::pdf_open(bomb_pdf, "");
        ADD_FAILURE() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "This PDF is too large to read");
    }

    const std::string content = "BT /F1 12 Tf 72 700 Td (Opening balance) Tj ET";
    const std::string bad_predictor =
        pdfb_stream_object("/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns -7 >>",
                           pdfb_stored_deflate({content}));
    const std::string two_pages = pdfb_make_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
         "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>", "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
         bad_predictor, pdfb_stream_object("/Filter /FlateDecode", pdfb_stored_deflate({content}))});
    std::vector<pdf::PageText> pages;
    ASSERT_NO_THROW(pages = pdf::pdf_open(two_pages, ""));
    EXPECT_EQ(pages.size(), 2u);
    pdf::Doc doc(two_pages);
    doc.load_xref();
    EXPECT_EQ(pdf::decode_stream(doc, doc.object(5).get()), "");
    EXPECT_EQ(pdf::decode_stream(doc, doc.object(6).get()), content);
}
