// Picture pages: the picture PDF file and its fallback, paper sizes on every
// picture back end, pictures fitted into boxes, fonts kept per tenth of a
// point, and pictures refused with a clear reason.
#include <gtest/gtest.h>

#include <regex>

#include "books/books.h"
#include "books/company_create.h"
#include "platform/picture.h"
#include "platform/raster_page.h"
#include "print/page/output.h"
#include "tests/print/raster/raster_support.h"
#include "tests/support/test_support.h"

using namespace prt;
using rastertest::count_of;
using rastertest::solid;

namespace {

// A document of n pages; draw runs on every page.
Document pages(int n, std::function<void(Page&)> draw = {}) {
    // n and draw are captured by value because the document outlives this call. An empty draw is
    // tested for, as calling an empty std::function throws; such pages stay blank.
    return [n, draw](Page& p) {
        for (int i = 0; i < n; ++i) {
            p.begin_page();
            if (draw) draw(p);
            p.end_page();
        }
    };
}

// Every cross-reference entry points at its object, startxref at the section.
void expect_sound_xref(const std::string& pdf) {
    // The last startxref of the file counts; its keyword and newline are 10 characters, and the
    // number behind them is where the table starts. The ASSERTs end only this helper, not the
    // calling test, and need its void return type.
    const size_t sx = pdf.rfind("startxref\n");
    ASSERT_NE(sx, std::string::npos);
    const size_t xref = std::stoul(pdf.substr(sx + 10));
    ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    std::smatch m;
    const std::string head = pdf.substr(xref, 40);
    ASSERT_TRUE(std::regex_search(head, m, std::regex("xref\n0 (\\d+)\n")));
    const int count = std::stoi(m[1]);
    // Entries are exactly 20 bytes each, so the table can be walked by adding 20. With 8 objects
    // the head is "xref" and "0 9", 9 bytes with the two newlines; entry 0 is the free one, and
    // the entry of object 1 starts 29 bytes after the table's start.
    size_t line = xref + m.length(0) + 20;  // past the free entry
    for (int i = 1; i < count; ++i, line += 20) {
        const size_t off = std::stoul(pdf.substr(line, 10));
        const std::string want = std::to_string(i) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(off, want.size(), want), 0) << "object " << i;
    }
    EXPECT_NE(pdf.find("/Size " + std::to_string(count) + " /Root 1 0 R"), std::string::npos);
}

// The bytes of every image stream, checked against their /Length.
std::vector<std::string> image_streams(const std::string& pdf) {
    std::vector<std::string> out;
    std::regex image("/Subtype /Image /Width \\d+ /Height \\d+ /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 /Filter /DCTDecode /Length (\\d+) >>\nstream\n");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), image); it != std::sregex_iterator(); ++it) {
        // The match ends with the newline after the word stream, so the JPEG starts right behind
        // it. /Length is proved by finding endstream exactly where that many bytes end.
        const size_t start = static_cast<size_t>(it->position(0) + it->length(0));
        const size_t len = std::stoul((*it)[1]);
        EXPECT_EQ(pdf.compare(start + len, 10, "\nendstream"), 0);
        out.push_back(pdf.substr(start, len));
    }
    return out;
}

std::string png_of(const plat::Picture& p) { return plat::encode_png(p); }

// The colour of one pixel of B, G, R, A rows.
struct Rgb {
    int r, g, b;
};
Rgb pixel(const std::vector<std::uint8_t>& bgra, int width, int x, int y) {
    const std::uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
    return {p[2], p[1], p[0]};
}
bool is_red(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool is_white(Rgb c) { return c.r > 245 && c.g > 245 && c.b > 245; }

// Dark pixels inside a rectangle of a shot.
int ink(const PageShot& s, int x1, int y1, int x2, int y2) {
    // The right and bottom edges are left out, so 100 to 150 covers exactly 50 pixels. A pixel
    // counts only when all three channels are below half; strongly coloured and faint edge pixels
    // do not.
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            Rgb c = pixel(s.bitmap, s.pixel_width, x, y);
            if (c.r < 128 && c.g < 128 && c.b < 128) ++n;
        }
    return n;
}

}  // namespace

// ---- the picture PDF file ----------------------------------------------------------

TEST(RasterFile, TwoA4PagesAreThreeObjectsEach) {
    // Objects 1 and 2 are the catalog and the page tree; then each page takes an image, a content
    // stream and a page object, in that order. Page 1 has 3, 4 and 5, page 2 has 6, 7 and 8, hence
    // the kids 5 and 8 and 2 + 2 * 3 = 8 objects.
    const std::string pdf = make_pdf(pages(2, [](Page& p) { p.text(36, 60, "Total", true, 10); }));
    // The head is 9 bytes of version line and 6 of a comment line with four bytes above 127, which
    // marks the file as binary. So object 1 starts at byte 15.
    ASSERT_EQ(pdf.compare(0, 15, "%PDF-1.4\n%\342\343\317\323\n"), 0);
    const std::string catalog = "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    EXPECT_EQ(pdf.compare(15, catalog.size(), catalog), 0);
    EXPECT_NE(pdf.find("2 0 obj\n<< /Type /Pages /Kids [5 0 R 8 0 R ] /Count 2 >>\nendobj\n"),
              std::string::npos);
    for (int k = 0; k < 2; ++k) {
        const std::string image = std::to_string(3 + 3 * k), content = std::to_string(4 + 3 * k),
                          page = std::to_string(5 + 3 * k);
        SCOPED_TRACE("page " + std::to_string(k + 1));
        EXPECT_NE(pdf.find(image + " 0 obj\n<< /Type /XObject /Subtype /Image /Width 1240 /Height 1754 "),
                  std::string::npos);
        // The drawing commands are 36 characters and their newline makes 37. They stretch the
        // image, which a PDF treats as a square of 1 x 1, over the whole page.
        EXPECT_NE(pdf.find(content + " 0 obj\n<< /Length 37 >>\nstream\nq 595.28 0 0 841.89 0 0 cm "
                                     "/Im1 Do Q\nendstream\nendobj\n"),
                  std::string::npos);
        EXPECT_NE(pdf.find(page + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] "
                                  "/Resources << /XObject << /Im1 " + image + " 0 R >> >> /Contents " +
                           content + " 0 R >>\nendobj\n"),
                  std::string::npos);
    }
    EXPECT_EQ(count_of(pdf, " 0 obj\n"), 8);
    expect_sound_xref(pdf);
    const auto jpegs = image_streams(pdf);
    ASSERT_EQ(jpegs.size(), 2u);
    for (const std::string& j : jpegs) {
        auto size = plat::picture_size(j);
        EXPECT_EQ(size.width, 1240);
        EXPECT_EQ(size.height, 1754);
        EXPECT_EQ(j.substr(j.size() - 2), "\xFF\xD9");
    }
    EXPECT_TRUE(pdf.ends_with("\n%%EOF\n"));
}

TEST(RasterFile, NoPageGivesTheVectorFileWithNoKids) {
    const std::string pdf = make_pdf([](Page&) {});
    // Object 1 stands right behind the version line at byte 9; the picture file has its binary
    // comment there. That tells the two kinds of file apart.
    EXPECT_EQ(pdf.compare(0, 17, "%PDF-1.4\n1 0 obj\n"), 0);
    EXPECT_NE(pdf.find("<< /Type /Pages /Kids [] /Count 0 >>"), std::string::npos);
    EXPECT_NE(pdf.find("/Size 7 /Root"), std::string::npos);
    expect_sound_xref(pdf);
}

// A page Cairo cannot hold (over 32767 pixels a side) cannot be encoded: the
// document runs again on the vector back end, and what that file cannot show
// is said, never dropped silently.
TEST(RasterFile, FallbackSaysWhatItCannotShow) {
    const std::string red = png_of(solid(4, 4, 255, 0, 0));
    // notes holds a fragment of each message expected, in the order they are reported: text first,
    // then picture. Where picture is empty, image() is still called with no bytes and must not add
    // a note.
    struct Case {
        const char* name;
        std::string text;
        std::string picture;
        std::vector<std::string> notes;
    } cases[] = {
        {"ascii and rupee keep their meaning", "Amount \xE2\x82\xB9 1,000", "", {}},
        {"Devanagari is lost", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8", "", {"outside them"}},
        {"a picture is lost", "Logo", red, {"holds no pictures"}},
        {"both", "caf\xC3\xA9", red, {"outside them", "holds no pictures"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> notes;
        const std::string pdf = make_pdf(
            [&](Page& p) {
                p.width = 20000;  // 41,667 pixels at 150 dpi
                p.begin_page();
                p.text(36, 60, c.text, false, 10);
                p.image(36, 80, 40, 40, c.picture);
                p.end_page();
            },
            &notes);
        EXPECT_EQ(pdf.compare(0, 9, "%PDF-1.4\n"), 0);
        EXPECT_NE(pdf.find("/Font"), std::string::npos) << "vector file expected";
        EXPECT_NE(pdf.find("/MediaBox [0 0 20000.00 842.00]"), std::string::npos);
        ASSERT_EQ(notes.size(), c.notes.size());
        for (size_t i = 0; i < notes.size(); ++i) EXPECT_NE(notes[i].find(c.notes[i]), std::string::npos) << notes[i];
        if (c.notes.empty()) {
            EXPECT_NE(pdf.find("(Amount Rs. 1,000) Tj"), std::string::npos);
        }
    }
}

TEST(RasterFile, DocumentErrorsPassThrough) {
    int runs = 0;
    auto failing = [&](Page& p) {
        ++runs;
        p.begin_page();
        throw std::runtime_error("No such ledger");
    };
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the message and throws the same exception on, so that
                // EXPECT_THROW still sees its type.
                make_pdf(failing);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "No such ledger");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(runs, 1);  // no second attempt on the vector back end
    EXPECT_THROW(render_shots(failing), std::runtime_error);
}

// ---- paper -----------------------------------------------------------------------

class CompanyPaper : public ::testing::Test {
protected:
    void SetUp() override {
        CompanyInfo info;
        info.name = "Paper Co";
        books.open_company(new_company(dir.str("Data"), info, 0));
    }
    // Declared before books and so destroyed after it, which keeps the folder object alive while
    // the company is open.
    testsupport::TempDir dir;
    Books books;
};

TEST_F(CompanyPaper, EveryBackEndTakesTheCompanyPaper) {
    // The raster columns are pixels of the PDF at 150 dpi, the shot columns those of render_shots
    // at 120 dpi. For A5, 419.53 points are 874 and 699 pixels, 595.28 points are 1240 and 992.
    // report decides whether the orientation is used at all, and names written in another case
    // fall back to A4 or portrait.
    struct Case {
        const char* name;
        const char* paper;
        const char* orient;
        bool report;
        const char* media_box;
        int raster_w, raster_h, shot_w, shot_h;
    } cases[] = {
        {"default A4", "", "", false, "595.28 841.89", 1240, 1754, 992, 1403},
        {"A5", "A5", "", false, "419.53 595.28", 874, 1240, 699, 992},
        {"Letter", "Letter", "", false, "612.00 792.00", 1275, 1650, 1020, 1320},
        {"a5 in lower case is A4", "a5", "", false, "595.28 841.89", 1240, 1754, 992, 1403},
        {"report landscape", "Letter", "Landscape", true, "792.00 612.00", 1650, 1275, 1320, 1020},
        {"landscape in lower case", "A4", "landscape", true, "595.28 841.89", 1240, 1754, 992, 1403},
        {"a voucher stays portrait", "A5", "Landscape", false, "419.53 595.28", 874, 1240, 699, 992},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        books.set_meta("prt.paper", c.paper);
        books.set_meta("prt.rpt_orient", c.orient);
        const bool report = c.report;
        auto doc = [&](Page& p) {
            p.set_paper(books, report);
            p.begin_page();
            p.end_page();
        };
        const std::string pdf = make_pdf(doc);
        EXPECT_NE(pdf.find(std::string("/MediaBox [0 0 ") + c.media_box + "]"), std::string::npos);
        EXPECT_NE(pdf.find("/Width " + std::to_string(c.raster_w) + " /Height " + std::to_string(c.raster_h)),
                  std::string::npos);
        const auto shots = render_shots(doc);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].pixel_width, c.shot_w);
        EXPECT_EQ(shots[0].pixel_height, c.shot_h);
        EXPECT_EQ(shots[0].pixels().size(), static_cast<size_t>(c.shot_w) * c.shot_h * 4);
    }
}

TEST_F(CompanyPaper, APageSizedByItsDeviceKeepsItsSize) {
    books.set_meta("prt.paper", "A5");
    ShotPages page;
    page.width = 600;
    page.height = 800;
    page.size_fixed = true;
    page.set_paper(books, false);
    EXPECT_EQ(page.width, 600);
    EXPECT_EQ(page.height, 800);
}

// ---- drawing -------------------------------------------------------------------------

TEST(DrawnPage, PictureFitsTheBoxAtItsLeftEdgeCentredVertically) {
    // At 72 dpi a point is a pixel: 200 x 100 into a 60 x 60 box at (10, 20)
    // is drawn 60 x 30, from x 10 and 15 pixels below the box's top.
    plat::RasterPage page(72);
    page.begin(100, 100);
    page.image(10, 20, 60, 60, png_of(solid(200, 100, 255, 0, 0)));
    const auto px = page.end_pixels();
    // The picture covers x 10 to 69 and y 35 to 64. The first two probes are its opposite corners,
    // and four others lie one pixel outside each edge, so an offset of a single pixel fails. The
    // last, (40, 25), is inside the box but above the picture.
    struct Probe {
        int x, y;
        bool red;
    } probes[] = {{10, 35, true},  {69, 64, true},  {40, 50, true},  {9, 50, false},
                  {70, 50, false}, {40, 34, false}, {40, 65, false}, {40, 25, false}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const Rgb c = pixel(px, 100, p.x, p.y);
        EXPECT_EQ(is_red(c), p.red);
        if (!p.red) {
            EXPECT_TRUE(is_white(c));
        }
    }
    EXPECT_TRUE(page.notes().empty());
}

TEST(DrawnPage, TextLinesAndFillsLandWhereThePointsSay) {
    ShotPages page;  // 120 dpi: 5/3 pixels a point
    page.begin_page();
    page.fill(60, 60, 30, 30, 0);
    page.line(120, 60, 180, 60, 1);
    page.text(60, 200, "Total", true, 20);
    page.text(60, 260, "\xE2\x82\xB9 \xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", false, 20);
    page.end_page();
    ASSERT_EQ(page.shots.size(), 1u);
    const PageShot& s = page.shots[0];
    // Pixels are points times 5/3. The fill from 60 to 90 points becomes 100 to 150, whole pixels
    // on each side, so its count can be exact. The baseline at 200 points falls at 333.3, which is
    // why the ink of "Total" must end before row 334. The counts for the line and the letters are
    // lower bounds, as edges are smoothed and glyph shapes vary.
    EXPECT_EQ(ink(s, 100, 100, 150, 150), 50 * 50);      // the fill, 100..150 pixels
    EXPECT_GT(ink(s, 200, 99, 300, 102), 90);             // the line at y 100
    EXPECT_EQ(ink(s, 100, 334, 300, 360), 0);             // nothing below the baseline of "Total"
    EXPECT_GT(ink(s, 100, 300, 300, 334), 100);           // its letters stand on it
    EXPECT_GT(ink(s, 100, 400, 400, 445), 100);           // rupee sign and Devanagari drawn
    EXPECT_EQ(ink(s, 0, 0, s.pixel_width, 90), 0);        // the rest of the top stays white
}

TEST(DrawnPage, TextWidthIsArialMetrics) {
    // Liberation Sans is metric-compatible with Arial: "Total" bold at 10
    // points is (611 + 611 + 333 + 556 + 278) / 100 = 23.89 points, like
    // Helvetica-Bold; hinting may move it by a fraction of a pixel.
    RasterPdf page;
    EXPECT_NEAR(page.text_width("Total", true, 10), 23.89, 0.5);
    // The sum is the advance widths of A, m, o, u, n and t in thousandths of the font size: 3446
    // in all, so 41.35 points at size 12.
    EXPECT_NEAR(page.text_width("Amount", false, 12), 12 * (667 + 833 + 556 + 556 + 556 + 278) / 1000.0, 0.5);
    EXPECT_EQ(page.text_width("", false, 12), 0);
}

TEST(DrawnPage, FontsAreKeptPerTenthOfAPoint) {
    struct Case {
        const char* name;
        std::vector<double> sizes;
        int fonts;
    } cases[] = {
        {"9.96 and 9.94 are both 99 tenths", {9.96, 9.94}, 1},
        {"9.9 and 10.0 are two", {9.9, 10.0}, 2},
        {"sizes repeated on many lines", {8, 8, 8, 10, 10}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, so that fonts_made() counts from zero. The size is cut to
        // whole tenths, not rounded: 9.96 and 9.94 give 99.6 and 99.4 and both become 99, where
        // rounding would make 100 and 99.
        RasterPdf page;
        page.begin_page();
        for (double s : c.sizes) page.text(36, 100, "Sales", false, s);
        page.end_page();
        EXPECT_EQ(page.fonts_made(), c.fonts);
    }
    RasterPdf page;
    page.begin_page();
    page.text(36, 100, "a", false, 10);
    page.text(36, 100, "a", true, 10);
    page.text(36, 100, "a", false, 10, true);
    page.text(36, 100, "a", true, 10, true);
    page.end_page();
    EXPECT_EQ(page.fonts_made(), 4);  // weight and slant make their own fonts
}

TEST(DrawnPage, ARefusedPictureIsNotDrawnAndIsNoted) {
    std::vector<std::string> notes;
    // A refused picture does not send the document to the vector back end: the page is finished
    // without it. The same bytes are refused on three pages, yet the note is kept once.
    const std::string pdf = make_pdf(pages(3, [](Page& p) { p.image(36, 36, 100, 100, "GIF89a not ours"); }), &notes);
    EXPECT_EQ(count_of(pdf, "/Subtype /Image"), 3);  // still a picture PDF
    ASSERT_EQ(notes.size(), 1u);                      // told once, not once a page
    EXPECT_EQ(notes[0], "A picture was not drawn: The picture is not a PNG or JPEG file");
}

// ---- pictures -------------------------------------------------------------------------

namespace {

// A JPEG whose frame header claims another size (the header has no checksum).
std::string jpeg_claiming(int width, int height) {
    std::string j = plat::encode_jpeg(solid(16, 16, 0, 0, 255));
    // Looks for the baseline frame marker FF C0. Behind its 2 bytes come a 2-byte length and a
    // 1-byte precision, so the height stands at 5 and the width at 7, high byte first: 60000 is
    // 0xEA60 and is written as EA 60.
    const size_t sof = j.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    j[sof + 5] = static_cast<char>(height >> 8);
    j[sof + 6] = static_cast<char>(height & 255);
    j[sof + 7] = static_cast<char>(width >> 8);
    j[sof + 8] = static_cast<char>(width & 255);
    return j;
}

}  // namespace

TEST(Pictures, RefusedWithAReason) {
    const std::string png = png_of(solid(100, 100, 0, 128, 0));
    const std::string jpeg = plat::encode_jpeg(solid(100, 100, 0, 128, 0));
    // A message ending in an open bracket is only the start; the reason behind it is not pinned.
    // 60000 x 60000 is 3.6 billion pixels, more than a 32-bit int holds, so the product has to be
    // formed in a wider type to be refused this way.
    struct Case {
        const char* name;
        std::string bytes;
        long long max_pixels;
        std::string message;
    } cases[] = {
        {"empty", "", plat::kDefaultMaxPixels, "The picture is not a PNG or JPEG file"},
        {"GIF", "GIF89a\x01\x00\x01\x00", plat::kDefaultMaxPixels, "The picture is not a PNG or JPEG file"},
        {"text", "not a picture at all", plat::kDefaultMaxPixels, "The picture is not a PNG or JPEG file"},
        {"PNG over the limit", png, 9999, "The picture is too large (100 x 100 pixels; at most 9999)"},
        {"JPEG over the limit", jpeg, 9999, "The picture is too large (100 x 100 pixels; at most 9999)"},
        {"JPEG claiming 60000 x 60000", jpeg_claiming(60000, 60000), plat::kDefaultMaxPixels,
         "The picture is too large (60000 x 60000 pixels; at most 40000000)"},
        {"PNG cut short", png.substr(0, png.size() / 2), plat::kDefaultMaxPixels, "The picture is damaged or cut short ("},
        {"PNG signature only", png.substr(0, 8), plat::kDefaultMaxPixels, "The picture is damaged or cut short ("},
        {"JPEG cut short", jpeg.substr(0, jpeg.size() / 2), plat::kDefaultMaxPixels, "The picture is damaged or cut short ("},
        {"JPEG marker only", "\xFF\xD8\xFF", plat::kDefaultMaxPixels, "The picture is damaged or cut short ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            plat::decode_picture(c.bytes, c.max_pixels);
            ADD_FAILURE() << "accepted";
        } catch (const plat::PictureError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
}

TEST(Pictures, EncodedPicturesDecodeBack) {
    plat::Picture p = solid(7, 5, 10, 200, 30);
    p.rgba[3] = 0;        // one transparent pixel
    // Index 48 is the red byte of pixel 12, the sixth pixel of the second row (7 + 5). A decoder
    // that mixes up rows or channels puts it elsewhere.
    p.rgba[4 * 12] = 250; // one odd colour
    const plat::Picture png = plat::decode_picture(plat::encode_png(p));
    EXPECT_EQ(png.width, 7);
    EXPECT_EQ(png.height, 5);
    EXPECT_EQ(png.rgba, p.rgba);  // PNG keeps every byte, alpha included
    EXPECT_EQ(plat::picture_kind(plat::encode_png(p)), plat::PictureKind::Png);

    const std::string jpeg = plat::encode_jpeg(solid(32, 24, 10, 200, 30));
    EXPECT_EQ(plat::picture_kind(jpeg), plat::PictureKind::Jpeg);
    const plat::Picture back = plat::decode_picture(jpeg);
    ASSERT_EQ(back.width, 32);
    ASSERT_EQ(back.height, 24);
    // JPEG is lossy, so a flat colour may come back up to 8 off in each channel. It stores no
    // alpha, so decoding has to fill in 255.
    for (size_t i = 0; i < back.rgba.size(); i += 4) {
        EXPECT_NEAR(back.rgba[i], 10, 8);
        EXPECT_NEAR(back.rgba[i + 1], 200, 8);
        EXPECT_NEAR(back.rgba[i + 2], 30, 8);
        EXPECT_EQ(back.rgba[i + 3], 255);
    }
    // Transparent pixels of a JPEG made from a logo lie on white.
    plat::Picture clear = solid(16, 16, 0, 0, 0);
    // Starts at 3 and steps by 4 to reach only the alpha bytes. The colour below stays black, so
    // without blending onto white the decoded pixel would be near 0 instead of above 245.
    for (size_t i = 3; i < clear.rgba.size(); i += 4) clear.rgba[i] = 0;
    const plat::Picture white = plat::decode_picture(plat::encode_jpeg(clear));
    EXPECT_GT(white.rgba[0], 245);
}
