// Picture PDFs read by outside programs: qpdf checks the structure, pdfinfo
// the paper, pdfimages one JPEG of the page's pixel size per page, pdftoppm
// draws the pages back so pictures and Unicode text can be found in pixels,
// and pdftotext reads the texts of the vector fallback.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <regex>
#include <sstream>

#include "books/books.h"
#include "books/company_create.h"
#include "platform/picture.h"
#include "print/files/export_files.h"
#include "print/page/output.h"
#include "tests/print/outside.h"
#include "tests/print/raster/raster_support.h"
#include "tests/support/test_support.h"

using namespace prt;
using printtest::have;
using printtest::run;

namespace {

class RasterOutside : public ::testing::Test {
protected:
    void SetUp() override {
        // One missing tool skips every test of the fixture, including those that do not call it,
        // because a skip in SetUp keeps the test body from running.
        for (const char* tool : {"qpdf", "pdfinfo", "pdfimages", "pdftoppm", "pdftotext"})
            if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    // Returns the full path for use in a command. The tests put it in single quotes there, so a
    // name may hold spaces, as "A4 landscape.pdf" does.
    std::string save(const std::string& name, const std::string& bytes) {
        const std::string path = dir.str(name);
        write_file(path, bytes);
        return path;
    }
    // One folder for each test, as gtest builds a new fixture for each; the search for a .ppm file
    // below relies on finding only its own.
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(RasterOutside, PapersAndPagesAsTheToolsSeeThem) {
    CompanyInfo info;
    info.name = "Paper Co";
    Books books;
    books.open_company(new_company(dir.str("Data"), info, 0));
    // Page pictures are made at 150 dpi and the pixels rounded: A4 is 595.28 * 150 / 72 = 1240.2
    // by 841.89 * 150 / 72 = 1753.9, so 1240 x 1754. Turning the paper swaps both pairs.
    struct Case {
        const char* name;
        const char* paper;
        bool landscape;
        const char* page_size;  // pdfinfo's "Page size:" line
        int width, height;      // pixels of every page image
    } cases[] = {
        {"A4", "A4", false, "595.28 x 841.89 pts", 1240, 1754},
        {"A5", "A5", false, "419.53 x 595.28 pts", 874, 1240},
        {"Letter", "Letter", false, "612 x 792 pts", 1275, 1650},
        {"A4 landscape", "A4", true, "841.89 x 595.28 pts", 1754, 1240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        books.set_meta("prt.paper", c.paper);
        books.set_meta("prt.rpt_orient", c.landscape ? "Landscape" : "Portrait");
        const std::string path = save(std::string(c.name) + ".pdf", make_pdf([&](Page& p) {
            // The paper is set before the first page begins; true marks a report, the kind of
            // document that follows rpt_orient.
            p.set_paper(books, true);
            for (int i = 0; i < 3; ++i) {
                p.begin_page();
                p.text(36, 60, "Page " + std::to_string(i + 1), true, 12);
                p.end_page();
            }
        }));
        const auto check = run("qpdf --check '" + path + "'");
        EXPECT_EQ(check.status, 0) << check.output;
        const auto info_out = run("pdfinfo '" + path + "'");
        EXPECT_NE(info_out.output.find("Pages:           3"), std::string::npos) << info_out.output;
        EXPECT_NE(info_out.output.find(std::string("Page size:       ") + c.page_size), std::string::npos)
            << info_out.output;
        // page num type width height color comp bpc enc ...
        const auto list = run("pdfimages -list '" + path + "'");
        std::regex row("^\\s*(\\d+)\\s+\\d+\\s+image\\s+(\\d+)\\s+(\\d+)\\s+rgb\\s+3\\s+8\\s+jpeg\\b");
        int images = 0;
        std::istringstream lines(list.output);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            // The header lines and any image of another kind do not match and are skipped, so the
            // count after the loop is what catches a page without its JPEG.
            if (!std::regex_search(line, m, row)) continue;
            ++images;
            EXPECT_EQ(std::stoi(m[1]), images);  // one image on each page, in order
            EXPECT_EQ(std::stoi(m[2]), c.width);
            EXPECT_EQ(std::stoi(m[3]), c.height);
        }
        EXPECT_EQ(images, 3) << list.output;
    }
}

TEST_F(RasterOutside, PicturesAndUnicodeTextReachThePage) {
    const std::string red = plat::encode_png(rastertest::solid(200, 100, 255, 0, 0));
    const std::string blue = plat::encode_jpeg(rastertest::solid(50, 50, 0, 0, 255));
    const std::string path = save("page.pdf", make_pdf([&](Page& p) {
        p.begin_page();
        p.image(72, 72, 144, 144, red);    // 144 x 72 points, 36 points down
        // A 50 x 50 picture is enlarged to fill its box, x 288 to 360 and y 72 to 144, so the
        // point (324, 108) probed later is its middle.
        p.image(288, 72, 72, 72, blue);
        p.text(72, 300, "\xE2\x82\xB9 1,000", false, 24);
        p.text(72, 360, "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", false, 24);
        p.end_page();
    }));
    ASSERT_EQ(run("qpdf --check '" + path + "'").status, 0);
    // Drawn back at 72 dpi a point is a pixel.
    ASSERT_EQ(run("pdftoppm -r 72 -f 1 -l 1 '" + path + "' '" + dir.str("back") + "'").status, 0);
    std::string ppm_name;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".ppm") ppm_name = e.path().string();
    const auto ppm = rastertest::read_ppm(testsupport::read_file(ppm_name));
    // read_ppm gives a size of 0 x 0 for a file it cannot use; the test has to stop here before it
    // reads pixels of such a picture.
    ASSERT_GE(ppm.width, 595);
    auto colour = [&](int x, int y) {
        const std::uint8_t* c = ppm.at(x, y);
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    // JPEG and the scaling of the pages shift colours a little, so each channel may be off by less
    // than 40.
    auto near = [](std::array<int, 3> c, int r, int g, int b) {
        return std::abs(c[0] - r) < 40 && std::abs(c[1] - g) < 40 && std::abs(c[2] - b) < 40;
    };
    EXPECT_TRUE(near(colour(144, 144), 255, 0, 0));   // middle of the red picture
    EXPECT_TRUE(near(colour(144, 100), 255, 255, 255)); // above it: the box's top band is empty
    EXPECT_TRUE(near(colour(324, 108), 0, 0, 255));   // the blue picture
    // Counts pixels by their red value alone, in a rectangle without its right and bottom edge.
    // The blue picture would count as dark too, so the rectangles used stay below both pictures,
    // which end at y 180 and 144.
    auto dark = [&](int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                if (colour(x, y)[0] < 100) ++n;
        return n;
    };
    EXPECT_GT(dark(72, 280, 90, 302), 20);   // the rupee sign
    EXPECT_GT(dark(72, 335, 200, 368), 150); // the Devanagari word
    EXPECT_EQ(dark(0, 380, 595, 842), 0);    // nothing else below
}

TEST_F(RasterOutside, TheVectorFallbackKeepsItsTexts) {
    std::vector<std::string> notes;
    const std::string path = save("wide.pdf", make_pdf(
                                                  [](Page& p) {
                                                      p.width = 20000;  // no picture page this wide
                                                      p.begin_page();
                                                      p.text(36, 60, "Amount \xE2\x82\xB9 1,000", false, 10);
                                                      p.end_page();
                                                  },
                                                  &notes));
    // No note is expected because the rupee sign is written as "Rs." and so nothing of the text is
    // lost.
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(run("qpdf --check '" + path + "'").status, 0);
    const auto text = run("pdftotext '" + path + "' -");
    EXPECT_NE(text.output.find("Amount Rs. 1,000"), std::string::npos) << text.output;
}

// Our PNG files read by python3's zlib: every chunk's checksum, the header,
// and the pixels after undoing each row's filter.
TEST_F(RasterOutside, PngFilesReadByPython) {
    // Not among the tools SetUp asks for, so that a machine without python3 skips only this test.
    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    plat::Picture pic;
    pic.width = 37;
    pic.height = 11;
    // Each channel has its own step and start, so swapped channels or shifted pixels show up:
    // pixel 0 is 0, 50, 100, 150 and pixel 1 is 21, 78, 135, 192.
    for (int i = 0; i < pic.width * pic.height; ++i)
        for (int c = 0; c < 4; ++c) pic.rgba.push_back(static_cast<std::uint8_t>((i * (c + 3) * 7 + c * 50) & 255));
    const std::string path = save("pic.png", plat::encode_png(pic));
    const std::string script = dir.str("read_png.py");
    // The script walks the chunks and checks each checksum, then rebuilds the rows: each takes one
    // filter byte and 37 * 4 = 148 bytes, so row y starts at y * 149, and its filter may need the
    // finished row above. A failed assert ends python3 with a non-zero status, which the test sees
    // before it compares pixels.
    write_file(script, R"PY(
import sys, zlib, struct
d = open(sys.argv[1], 'rb').read()
assert d[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
pos, idat, ihdr = 8, b'', None
while pos < len(d):
    n, = struct.unpack('>I', d[pos:pos+4]); kind = d[pos+4:pos+8]; body = d[pos+8:pos+8+n]
    crc, = struct.unpack('>I', d[pos+8+n:pos+12+n])
    assert zlib.crc32(kind + body) & 0xffffffff == crc, 'checksum of ' + kind.decode()
    if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)
    if kind == b'IDAT': idat += body
    pos += 12 + n
w, h, depth, colour, _, _, interlace = ihdr
assert (depth, colour, interlace) == (8, 6, 0), ihdr
raw, bpp, stride, out, prev = zlib.decompress(idat), 4, w * 4, bytearray(), bytearray(w * 4)
for y in range(h):
    f = raw[y * (stride + 1)]; row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = row[i - bpp] if i >= bpp else 0; b = prev[i]; c = prev[i - bpp] if i >= bpp else 0
        if f == 1: row[i] = (row[i] + a) & 255
        elif f == 2: row[i] = (row[i] + b) & 255
        elif f == 3: row[i] = (row[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    out += row; prev = row
print(w, h, out.hex())
)PY");
    const auto r = run("python3 '" + script + "' '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string hex;
    for (std::uint8_t b : pic.rgba) {
        char two[3];
        // Two digits for every byte, with a leading zero where needed, to match what Python's
        // hex() prints; the third char is the closing zero.
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    EXPECT_EQ(r.output, "37 11 " + hex + "\n");
}

// The file a printer is sent is written while the document runs, its page
// tree last; qpdf and pdfinfo must find it whole, every page at 300 dpi.
TEST_F(RasterOutside, ThePrinterFileIsWholeThoughWrittenPageByPage) {
    std::string bytes;
    int chunks = 0;
    const int n = stream_printer_pdf(
        [](Page& p) {
            for (int i = 0; i < 2; ++i) {
                p.begin_page();
                p.text(36, 60, "Page " + std::to_string(i + 1), false, 12);
                p.end_page();
            }
        },
        paper_of("Letter", true), [&](std::string_view b) {
            bytes.append(b);
            ++chunks;
        });
    EXPECT_EQ(n, 2);
    // One write of the finished file would give a count of 1; several pieces show that it was
    // handed over in parts.
    EXPECT_GT(chunks, 6);
    const std::string path = save("printer.pdf", bytes);
    const auto check = run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    const auto info = run("pdfinfo '" + path + "'").output;
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       792 x 612 pts"), std::string::npos) << info;
    const auto list = run("pdfimages -list '" + path + "'").output;
    // Letter turned on its side at 300 dpi: 792 * 300 / 72 = 3300 by 612 * 300 / 72 = 2550 pixels.
    const std::regex row("image\\s+3300\\s+2550\\s+rgb\\s+3\\s+8\\s+jpeg");
    // The iterators refer to list and row, so both have to be named variables that outlive the
    // count.
    EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), row), std::sregex_iterator()), 2) << list;
}
