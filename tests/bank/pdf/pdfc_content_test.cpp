// The page content interpreter: text positions through the text and page
// matrices, the text state operators, forms, inline images and the bounds that
// keep hostile content from growing without end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bank/pdf/content.h"
#include "bank/pdf/doc.h"
#include "bank/pdf/obj.h"
#include "bank/pdf/open.h"
#include "tests/support/test_support.h"

namespace {

// A page of 612 x 792 whose objects are put straight into the document's cache:
// font F1 (every code half a unit wide) and whatever forms a case adds.
struct PdfcContentPage {
    pdf::Doc doc;
    pdf::ObjPtr resources;

    explicit PdfcContentPage(const std::string& xobjects = "") {
        add(1, "<< /Type /Font /Subtype /Type1 /BaseFont /PdfcHalfWidths >>");
        resources = parse("<< /Font << /F1 1 0 R >> /XObject << " + xobjects + " >> >>");
    }
    pdf::ObjPtr parse(const std::string& text) {
        pdf::Lexer lx(text);
        return pdf::next_token(lx);
    }
    void add(int num, const std::string& text) { doc.cache[num] = parse(text); }
    void add_form(int num, const std::string& dict_extra, const std::string& body) {
        auto s = parse("<< /Type /XObject /Subtype /Form " + dict_extra + " >>");
        s->is_stream = true;
        s->stream = body;
        doc.cache[num] = s;
    }
    pdf::PageText run(const std::string& content, double x0 = 0, double top = 792) {
        pdf::PageText page;
        pdf::run_page_content(doc, page, top, x0, content, resources.get());
        return page;
    }
};

// Items as "text x x_end y size", numbers to two decimals.
std::vector<std::string> pdfc_items(const pdf::PageText& page) {
    std::vector<std::string> out;
    for (const auto& it : page.items) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s %.2f %.2f %.2f %.2f", it.text.c_str(), it.x, it.x_end, it.y, it.size);
        out.push_back(buf);
    }
    return out;
}

// A page's content and the items it gives.
struct PdfcContentCase {
    const char* name;
    std::string content;
    std::vector<std::string> expected;
};

TEST(PdfcContent, GlyphPositions) {
    const PdfcContentCase cases[] = {
        {"two glyphs", "BT /F1 12 Tf 100 700 Td (AB) Tj ET",
         {"A 100.00 106.00 92.00 12.00", "B 106.00 112.00 92.00 12.00"}},
        {"horizontal scale narrows, size stays", "BT /F1 12 Tf 50 Tz 100 700 Td (AB) Tj ET",
         {"A 100.00 103.00 92.00 12.00", "B 103.00 106.00 92.00 12.00"}},
        {"TJ number moves, makes no space", "BT /F1 10 Tf 100 700 Td [(A) -500 (B)] TJ ET",
         {"A 100.00 105.00 92.00 10.00", "B 110.00 115.00 92.00 10.00"}},
        {"a space advances by width and word spacing, makes no item",
         "BT /F1 10 Tf 3 Tw 100 700 Td (A B) Tj ET", {"A 100.00 105.00 92.00 10.00", "B 113.00 118.00 92.00 10.00"}},
        {"character spacing moves every glyph on, outside its item", "BT /F1 10 Tf 1 Tc 100 700 Td (AB) Tj ET",
         {"A 100.00 105.00 92.00 10.00", "B 106.00 111.00 92.00 10.00"}},
        {"character spacing is scaled with the glyph", "BT /F1 10 Tf 2 Tc 50 Tz 100 700 Td (AB) Tj ET",
         {"A 100.00 102.50 92.00 10.00", "B 103.50 106.00 92.00 10.00"}},
        {"rise lifts the baseline", "BT /F1 10 Tf 2 Ts 100 700 Td (A) Tj ET", {"A 100.00 105.00 90.00 10.00"}},
        {"TL and T*, TD and ' move down lines", "BT /F1 10 Tf 12 TL 100 700 Td (A) Tj T* (B) Tj 0 -20 TD (C) Tj (D) ' ET",
         {"A 100.00 105.00 92.00 10.00", "B 100.00 105.00 104.00 10.00", "C 100.00 105.00 124.00 10.00",
          "D 100.00 105.00 144.00 10.00"}},
        {"\" sets word and character spacing", "BT /F1 10 Tf 10 TL 100 700 Td 4 1 (A B) \" ET",
         {"A 100.00 105.00 102.00 10.00", "B 116.00 121.00 102.00 10.00"}},
        {"Tm and a scaling cm", "2 0 0 2 0 0 cm BT /F1 10 Tf 1 0 0 1 50 300 Tm (A) Tj ET",
         {"A 100.00 110.00 192.00 20.00"}},
        {"q and Q restore the matrix", "q 1 0 0 1 50 0 cm Q BT /F1 10 Tf 100 700 Td (A) Tj ET",
         {"A 100.00 105.00 92.00 10.00"}},
        {"rotated text makes no items", "BT /F1 10 Tf 0 1 -1 0 100 700 Tm (A) Tj ET", {}},
        {"mirrored text makes no items", "BT /F1 10 Tf -1 0 0 1 100 700 Tm (A) Tj ET", {}},
        {"upside-down text makes no items", "BT /F1 10 Tf 1 0 0 -1 100 700 Tm (A) Tj ET", {}},
        {"text below half a point makes no items", "BT /F1 0.4 Tf 100 700 Td (A) Tj ET", {}},
        {"Tj before Tf does nothing", "BT 100 700 Td (A) Tj /F1 10 Tf (B) Tj ET", {"B 100.00 105.00 92.00 10.00"}},
        {"a font the resources lack clears the font", "BT /F1 10 Tf /F9 10 Tf 100 700 Td (A) Tj ET", {}},
        {"control code advances without an item", "BT /F1 10 Tf 100 700 Td (\\001A) Tj ET",
         {"A 105.00 110.00 92.00 10.00"}},
        {"only the last 64 operands are kept",
         "BT /F1 10 Tf 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 "
         "35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53 54 55 56 57 58 59 60 61 62 63 64 65 66 67 68 69 70 "
         "Td (A) Tj ET",
         {"A 7.00 12.00 784.00 10.00"}},
        {"an inline image whose data holds E and I", "BT /F1 10 Tf 100 700 Td ET BI /W 4 /H 1 ID xEIyEI\n EI BT /F1 10 Tf 100 700 Td (A) Tj ET",
         {"A 100.00 105.00 92.00 10.00"}},
        {"an inline image without its end ends the stream", "BI /W 4 ID abc BT /F1 10 Tf 100 700 Td (A) Tj ET", {}},
        {"a stray delimiter is an operator that clears", "BT /F1 10 Tf 100 700 ] Td (A) Tj ET",
         {"A 0.00 5.00 792.00 10.00"}},
    };
    for (const PdfcContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        PdfcContentPage page;
        EXPECT_EQ(pdfc_items(page.run(c.content)), c.expected);
    }
}

TEST(PdfcContent, MediaBoxOriginMovesPositions) {
    PdfcContentPage page;
    // MediaBox [10 20 610 812]: x from 10, y from 812 down.
    EXPECT_EQ(pdfc_items(page.run("BT /F1 10 Tf 110 700 Td (A) Tj ET", 10, 812)),
              (std::vector<std::string>{"A 100.00 105.00 112.00 10.00"}));
}

TEST(PdfcContent, FormsDrawnWithTheirMatrixAndResources) {
    const PdfcContentCase cases[] = {
        {"the form shifts by the cm before it; later text does not",
         "q 1 0 0 1 50 0 cm /Fm1 Do Q BT /F1 10 Tf 100 700 Td (B) Tj ET",
         {"A 150.00 155.00 92.00 10.00", "B 100.00 105.00 92.00 10.00"}},
        {"the form's Matrix and its own font resources", "/Fm2 Do", {"A 200.00 210.00 92.00 20.00"}},
        {"the form's text state is its own", "BT /F1 10 Tf 300 300 Td /Fm3 Do (B) Tj ET",
         {"B 300.00 305.00 492.00 10.00"}},
        {"an image XObject is ignored", "/Im1 Do", {}},
    };
    for (const PdfcContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        PdfcContentPage page("/Fm1 5 0 R /Fm2 6 0 R /Fm3 7 0 R /Im1 8 0 R");
        page.add_form(5, "", "BT /F1 10 Tf 100 700 Td (A) Tj ET");
        page.add(2, "<< /Subtype /Type1 /FirstChar 65 /Widths [ 500 ] >>");
        page.add_form(6, "/Matrix [ 2 0 0 2 100 -700 ] /Resources << /Font << /F2 2 0 R >> >>",
                      "BT /F2 10 Tf 50 700 Td (A) Tj ET");
        page.add_form(7, "", "(X) Tj");
        page.add(8, "<< /Subtype /Image /Width 1 /Height 1 >>");
        page.doc.cache[8]->is_stream = true;
        EXPECT_EQ(pdfc_items(page.run(c.content)), c.expected);
    }
}

TEST(PdfcContent, FormThatDrawsItselfStopsAtTheDepthBound) {
    PdfcContentPage page("/Me 5 0 R");
    page.add_form(5, "", "BT /F1 10 Tf 100 700 Td (A) Tj ET /Me Do");
    // The page runs at depth 1, so the form runs eleven times below it.
    EXPECT_EQ(page.run("/Me Do").items.size(), 11u);
}

// Forms that draw each other many times over would run without end (a form
// drawing itself a hundred times, twelve deep, 100^11 runs): a page makes a
// bounded number of form runs over a bounded number of form bytes.
TEST(PdfcContent, FormRunsAreBounded) {
    struct Case {
        const char* name;
        std::string body;  // of form /Fan
        std::string page;  // the page's content
        std::size_t items;
    };
    std::string fan = "BT /F1 10 Tf 100 700 Td (A) Tj ET";
    for (int i = 0; i < 100; ++i) fan += " /Fan Do";
    // A form of 100 glyphs and some 100 KB of comment.
    std::string big = "BT /F1 10 Tf 100 700 Td (" + std::string(100, 'A') + ") Tj ET\n%" + std::string(100000, 'x') + "\n";
    std::string page_of_100;
    for (int i = 0; i < 100; ++i) page_of_100 += " /Fan Do";
    const std::size_t big_items = 100;
    const Case cases[] = {
        {"a form drawing itself a hundred times", fan, "/Fan Do", static_cast<std::size_t>(pdf::kMaxFormRunsPerPage)},
        {"a large form drawn a hundred times", big, page_of_100, big_items * (pdf::kMaxFormBytesPerPage / big.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfcContentPage page("/Fan 5 0 R");
        page.add_form(5, "", c.body);
        auto start = std::chrono::steady_clock::now();
        pdf::PageText text = page.run(c.page);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, static_cast<double>(testsupport::kBlowUpLimit.count()));
        EXPECT_EQ(text.items.size(), c.items);
    }
}

// A file past the bound of glyph items is refused as too large to read; the
// page keeps the items read before.
TEST(PdfcContent, TooManyItemsAreRefused) {
    PdfcContentPage page;
    page.doc.text_items = pdf::kMaxTextItems - 2;
    pdf::PageText text;
    try {
        pdf::run_page_content(page.doc, text, 792, 0, "BT /F1 10 Tf 100 700 Td (ABC) Tj ET", page.resources.get());
        ADD_FAILURE() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "This PDF is too large to read");
    }
    EXPECT_EQ(pdfc_items(text), (std::vector<std::string>{"A 100.00 105.00 92.00 10.00", "B 105.00 110.00 92.00 10.00"}));
}

// The q stack keeps a bounded number of states; a Q whose q found the stack
// full restores nothing, and the Q's below the bound still pair with their q's.
TEST(PdfcContent, DeepSaveStackPairsUp) {
    PdfcContentPage page;
    const int depth = pdf::kMaxSavedStates + 500;
    std::string content = "1 0 0 1 7 0 cm";
    for (int i = 0; i < depth; ++i) content += " q 1 0 0 1 1 0 cm";
    for (int i = 0; i < 600; ++i) content += " Q";
    content += " BT /F1 10 Tf 0 700 Td (A) Tj ET";
    for (int i = 600; i < depth + 2; ++i) content += " Q";  // two more Q than q
    content += " BT /F1 10 Tf 0 700 Td (B) Tj ET";
    char a[64];
    std::snprintf(a, sizeof a, "A %.2f %.2f 92.00 10.00", 7.0 + depth - 600, 12.0 + depth - 600);
    EXPECT_EQ(pdfc_items(page.run(content)), (std::vector<std::string>{a, "B 7.00 12.00 92.00 10.00"}));
}

TEST(PdfcContent, MatrixProductAppliesTheFirstOneFirst) {
    pdf::Matrix m = pdf::matrix_multiply(pdf::Matrix{2, 0, 0, 3, 5, 7}, pdf::Matrix{0, 1, -1, 0, 10, 20});
    // (x, y) -> (2x + 5, 3y + 7) -> (-(3y + 7) + 10, (2x + 5) + 20)
    EXPECT_DOUBLE_EQ(m.a, 0);
    EXPECT_DOUBLE_EQ(m.b, 2);
    EXPECT_DOUBLE_EQ(m.c, -3);
    EXPECT_DOUBLE_EQ(m.d, 0);
    EXPECT_DOUBLE_EQ(m.e, 3);
    EXPECT_DOUBLE_EQ(m.f, 25);
}

}  // namespace
