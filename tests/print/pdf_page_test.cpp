// The vector PDF back end: content lines, text mapping, widths and the file
// layout byte for byte, then the files read by qpdf and pdftotext.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "print/page/page.h"
#include "tests/print/outside.h"
#include "tests/support/test_support.h"

using namespace prt;

namespace {

// A page set to A4 in points. Both sides are set before begin_page, and the height matters to
// every expected line below: callers measure y down from the top while the content lines count up
// from the bottom, so y 50 is written as 841.89 - 50 = 791.89.
PdfPage a4() {
    PdfPage p;
    p.width = 595.28;
    p.height = 841.89;
    return p;
}

// Runs `draw` between begin_page and end_page and returns the whole file as bytes. The draw calls
// have to fall inside that pair, since text added after the last end_page does not get into the
// file.
std::string one_page(const std::function<void(PdfPage&)>& draw) {
    PdfPage p = a4();
    p.begin_page();
    draw(p);
    p.end_page();
    return write_vector_pdf(p);
}

}  // namespace

TEST(PdfPage, ContentLines) {
    PdfPage p = a4();
    p.begin_page();
    p.text(36, 50, "Total", true, 10);
    // Both ends of a line are flipped the same way, 841.89 - 36 = 805.89, and the width is written
    // first, ahead of the path it strokes.
    p.line(36, 36, 559.28, 36, 0.5);
    // A filled box is given by its top edge but written from its lower left corner, so the height
    // comes off as well: 841.89 - 100 - 14 = 727.89. The shade is 230 / 255 = 0.90, and the
    // closing "0 g" puts black back so that text drawn later does not come out grey.
    p.fill(36, 100, 523.28, 14, 230);
    p.text(10, 20, "a", false, 8, true);
    p.text(10, 20, "a", true, 8, true);
    // Bytes that are no picture must add nothing, which is why the expected content ends with the
    // F4 line.
    p.image(0, 0, 100, 100, "not a picture");
    EXPECT_EQ(p.content,
              "BT /F2 10.00 Tf 36.00 791.89 Td (Total) Tj ET\n"
              "0.50 w 36.00 805.89 m 559.28 805.89 l S\n"
              "0.90 g 36.00 727.89 523.28 14.00 re f 0 g\n"
              "BT /F3 8.00 Tf 10.00 821.89 Td (a) Tj ET\n"
              "BT /F4 8.00 Tf 10.00 821.89 Td (a) Tj ET\n");
}

// Each character outside ASCII becomes one "?" however many bytes it takes, so the nine bytes of
// the Devanagari case give three. The rupee sign is the exception and becomes "Rs.". Broken UTF-8
// must not swallow what follows: a lone continuation byte gives "?" and the x after it stays, and
// a sequence cut off by the end gives a single "?".
TEST(PdfPage, TextMappingAndEscaping) {
    struct Case {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"rupee sign", "Amount \xE2\x82\xB9 1,000", "Amount Rs. 1,000"},
        {"accented letter", "Caf\xC3\xA9s", "Caf?s"},
        {"devanagari", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8", "???"},
        {"four-byte", "a\xF0\x9F\x98\x80z", "a?z"},
        {"E2 not rupee", "\xE2\x80\x94-", "?-"},
        {"stray continuation", "\x80x", "?x"},
        {"cut short", "ab\xE0\xA4", "ab?"},
        {"control kept", "a\tb", "a\tb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_pdf_text(c.in), c.want);
    }
    PdfPage p = a4();
    // Brackets delimit a PDF string and the backslash escapes inside it, so all three need a
    // backslash in front: (a\b) is written as \(a\\b\).
    p.text(0, 0, "(a\\b)", false, 10);
    EXPECT_NE(p.content.find("Td (\\(a\\\\b\\)) Tj"), std::string::npos) << p.content;
}

TEST(PdfPage, Widths) {
    PdfPage p;
    // Widths are in thousandths of the font size. Bold T, o, t, a, l are 611 + 611 + 333 + 556 +
    // 278 = 2389, which at size 10 makes 23.89.
    EXPECT_NEAR(p.text_width("Total", true, 10), 23.89, 1e-9);
    // Measured after the mapping, as the three letters of "Rs.": 722 + 500 + 278 = 1500, so 15.0
    // at size 10. Measuring the raw bytes instead would put right-aligned amounts in the wrong
    // place.
    EXPECT_NEAR(p.text_width("\xE2\x82\xB9", false, 10), 15.0, 1e-9);
    EXPECT_NEAR(p.text_width("'`|", false, 10), (191 + 333 + 260) / 100.0, 1e-9);
    EXPECT_NEAR(p.text_width("\xC3\xA9", false, 1000), 556, 1e-9);  // shown as "?"
    // A tab stays in the text but lies below 32, where the width tables start, so it is given the
    // width of "?".
    EXPECT_NEAR(p.text_width("\t", false, 1000), 556, 1e-9);
}

// The worked example: one A4 page with the bold text Total.
TEST(VectorPdf, OnePageFileByteForByte) {
    std::string pdf = one_page([](PdfPage& p) { p.text(36, 50, "Total", true, 10); });
    // The sum is 786 bytes of header and objects, 189 of xref table and 54 of trailer.
    ASSERT_EQ(pdf.size(), 1029u);
    const std::string content = "BT /F2 10.00 Tf 36.00 791.89 Td (Total) Tj ET\n";
    // The 46 bytes include the closing newline, so /Length must count it and endstream follows
    // directly.
    ASSERT_EQ(content.size(), 46u);
    std::string want = "%PDF-1.4\n";
    const char* bodies[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [8 0 R ] /Count 1 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Oblique /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-BoldOblique /Encoding /WinAnsiEncoding >>",
        "<< /Length 46 >>\nstream\nBT /F2 10.00 Tf 36.00 791.89 Td (Total) Tj ET\nendstream",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /Font << /F1 3 0 "
        "R /F2 4 0 R /F3 5 0 R /F4 6 0 R >> >> /Contents 7 0 R >>",
    };
    const size_t offsets[] = {9, 58, 116, 213, 315, 420, 529, 624};
    for (int i = 0; i < 8; ++i) {
        // Checked before the object is added, when the length so far is the place where that
        // object starts. Object 1 starts at 9, just after the header line, and its 49 bytes put
        // object 2 at 58.
        EXPECT_EQ(want.size(), offsets[i]) << "object " << i + 1;
        want += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    EXPECT_EQ(want.size(), 786u);
    want += "xref\n0 9\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[32];
        // An xref entry has to be exactly 20 bytes, as readers find entry n by multiplying: ten
        // digits, a space, five digits, a space, the letter, a space and the newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        want += line;
    }
    want += "trailer\n<< /Size 9 /Root 1 0 R >>\nstartxref\n786\n%%EOF\n";
    EXPECT_EQ(pdf, want);
}

TEST(VectorPdf, PageCountsAndDefaultSize) {
    PdfPage none;
    std::string empty = write_vector_pdf(none);
    EXPECT_NE(empty.find("2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>"), std::string::npos);
    // Six objects are there without any page: the catalog, the page list and four fonts. /Size
    // also counts the free entry 0, hence 7.
    EXPECT_NE(empty.find("/Size 7 "), std::string::npos);
    EXPECT_EQ(empty.find("7 0 obj"), std::string::npos);

    PdfPage two;
    for (int i = 0; i < 2; ++i) {
        two.begin_page();
        two.end_page();
    }
    two.text(1, 1, "after the last page", false, 9);  // never reaches a page
    std::string pdf = write_vector_pdf(two);
    // A page takes two numbers, first its content and then the page itself: 7 and 8, then 9 and
    // 10. /Kids therefore lists only the even ones.
    EXPECT_NE(pdf.find("/Kids [8 0 R 10 0 R ] /Count 2"), std::string::npos);
    EXPECT_NE(pdf.find("/MediaBox [0 0 595.00 842.00]"), std::string::npos);
    EXPECT_NE(pdf.find("stream\nendstream"), std::string::npos);  // empty page
    EXPECT_NE(pdf.find("/Contents 9 0 R"), std::string::npos);
    EXPECT_EQ(pdf.find("after the last page"), std::string::npos);
}

// The widths tables agree with the URW metric clones of Helvetica (their AFM
// files list the StandardEncoding, where 39 and 96 are the curly quotes; the
// WinAnsi glyphs quotesingle and grave are looked up by name).
TEST(VectorPdfOutside, WidthsAgreeWithUrwMetrics) {
    const std::string dir = "/usr/share/fonts/type1/urw-base35/";
    for (bool bold : {false, true}) {
        std::ifstream in(dir + (bold ? "NimbusSans-Bold.afm" : "NimbusSans-Regular.afm"));
        if (!in) GTEST_SKIP() << "fonts-urw-base35 is not installed";
        std::map<int, int> by_code;
        std::map<std::string, int> by_name;
        std::string line;
        while (std::getline(in, line)) {
            int code, wx;
            char name[64];
            // Only glyph lines yield all three fields, so the other lines of the file are passed
            // over. The limit of 63 leaves room for the closing zero in `name`.
            if (std::sscanf(line.c_str(), "C %d ; WX %d ; N %63s", &code, &wx, name) == 3) {
                by_code[code] = wx;
                by_name[name] = wx;
            }
        }
        const int16_t* table = bold ? helvetica_bold_widths : helvetica_widths;
        for (int c = 32; c <= 126; ++c) {
            int want = c == 39 ? by_name["quotesingle"] : c == 96 ? by_name["grave"] : by_code[c];
            EXPECT_EQ(table[c - 32], want) << (bold ? "bold " : "regular ") << c;
        }
    }
}

TEST(VectorPdfOutside, QpdfAndPdftotextReadTheFile) {
    if (!printtest::have("qpdf") || !printtest::have("pdftotext"))
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    testsupport::TempDir dir;
    PdfPage p = a4();
    const char* texts[] = {"Invoice (copy) \\ 1", "Amount \xE2\x82\xB9 1,000"};
    for (const char* t : texts) {
        p.begin_page();
        p.text(36, 50, t, true, 12);
        p.line(36, 60, 300, 60, 0.5);
        p.fill(36, 80, 100, 20, 230);
        p.text(36, 120, "plain italic", false, 9, true);
        p.end_page();
    }
    testsupport::write_file(dir.path() / "t.pdf", write_vector_pdf(p));
    auto check = printtest::run("qpdf --check " + dir.str("t.pdf"));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    // The final "-" sends the text to standard output, where run picks it up.
    auto text = printtest::run("pdftotext -layout " + dir.str("t.pdf") + " -");
    EXPECT_NE(text.output.find("Invoice (copy) \\ 1"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Amount Rs. 1,000"), std::string::npos) << text.output;
    // pdfinfo is in the same poppler-utils package as pdftotext, so the check at the top covers it
    // too.
    auto info = printtest::run("pdfinfo " + dir.str("t.pdf"));
    std::istringstream lines(info.output);
    std::string line, pages;
    while (std::getline(lines, line))
        if (line.rfind("Pages:", 0) == 0) pages = line.substr(line.find_last_of(' ') + 1);
    EXPECT_EQ(pages, "2") << info.output;
    EXPECT_NE(info.output.find("(A4)"), std::string::npos) << info.output;
}
