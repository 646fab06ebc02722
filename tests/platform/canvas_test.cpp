// The offscreen canvas: origin and clip, text fallback, images, PNG output.
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using plat::Canvas;
using plat::rgb;

// Drawing is checked by reading pixels back: a test paints its small canvas in a known colour,
// draws over it and compares single points. White stands for "nothing drawn here", so a pixel that
// is still white was left alone. The tests share no canvas, only these colours.
constexpr plat::Color kCanvasWhite = rgb(255, 255, 255);
constexpr plat::Color kCanvasRed = rgb(255, 0, 0);
constexpr plat::Color kGreen = rgb(0, 200, 0);

TEST(Canvas, ColoursKeepTheirChannels) {
    Canvas c(10, 10);
    c.fill_rect({0, 0, 10, 10}, rgb(12, 34, 56));
    EXPECT_EQ(c.pixel(3, 3), rgb(12, 34, 56));
    EXPECT_EQ(plat::red_of(c.pixel(3, 3)), 12);
    EXPECT_EQ(plat::blue_of(c.pixel(3, 3)), 56);
    // Reading outside the canvas gives 0 instead of failing. The right edge is exclusive, so on a
    // width of 10 the last column is 9 and x = 10 is already outside.
    EXPECT_EQ(c.pixel(-1, 0), 0u);
    EXPECT_EQ(c.pixel(10, 0), 0u);
}

TEST(Canvas, OriginMovesDrawingAndClipIsAbsolute) {
    Canvas c(50, 50);
    c.fill_rect({0, 0, 50, 50}, kCanvasWhite);
    c.set_origin(10, 10);
    c.set_clip({0, 0, 12, 12});
    c.fill_rect({0, 0, 5, 5}, kCanvasRed);  // absolute 10..15, clipped to 12
    EXPECT_EQ(c.pixel(10, 10), kCanvasRed);
    EXPECT_EQ(c.pixel(11, 11), kCanvasRed);
    // Pixel 12 lies in the moved rectangle but beyond the clip, whose right and bottom edges are
    // exclusive. Pixel 9 lies in the clip but before the moved rectangle.
    EXPECT_EQ(c.pixel(12, 12), kCanvasWhite);
    EXPECT_EQ(c.pixel(9, 9), kCanvasWhite);
    c.reset_state();
    EXPECT_EQ(c.origin_x(), 0);
    EXPECT_EQ(c.clip(), (plat::Rect{0, 0, 50, 50}));
    // With the origin still at 10 this would land on 50..55, off the canvas, and the old clip
    // would cut it as well. Green at 44 therefore needs both to be reset.
    c.fill_rect({40, 40, 45, 45}, kGreen);
    EXPECT_EQ(c.pixel(44, 44), kGreen);
}

TEST(Canvas, TextIsClippedToTheClipRectangle) {
    Canvas c(200, 40);
    c.fill_rect({0, 0, 200, 40}, kCanvasWhite);
    c.set_clip({0, 0, 30, 40});
    // The text gets the full 200 pixels to lie in, so only the clip can hold the ten wide letters
    // back at x = 30.
    c.draw_text({0, 0, 200, 40}, "MMMMMMMMMM", plat::FontSpec{20}, rgb(0, 0, 0),
                plat::Align::Left);
    // ASSERT stops at the first stray pixel; otherwise up to 170 x 40 = 6800 failures could be
    // printed.
    for (int y = 0; y < 40; ++y)
        for (int x = 30; x < 200; ++x) ASSERT_EQ(c.pixel(x, y), kCanvasWhite) << x << "," << y;
}

// Every character the program shows must come from some installed font:
// rupee sign, arrows, the close cross and Devanagari.
TEST(Canvas, FallbackFontsCoverTheSymbolsInUse) {
    Canvas c(10, 10);
    // Weights are asked one by one, since a font that has a character at 400 says nothing about
    // the one chosen for 700.
    for (int weight : {400, 600, 700}) {
        plat::FontSpec f{14, weight, false, 100};
        for (const char* s : {"\u20B9 1,23,456.00", "\u25B2 \u25BC \u25BE", "\u2192 \u2715",
                              "\u2014 \u00B7 \u2026", "\u0928\u092E\u0938\u094D\u0924\u0947",
                              "\u0915\u0947\u0938\u094D\u091F\u094B"})
            EXPECT_EQ(c.unknown_glyphs(s, f), 0) << s << " weight " << weight;
    }
    // The count does see a character nobody can draw.
    EXPECT_GT(c.unknown_glyphs("\U0010FFFD", plat::FontSpec{}), 0);
}

TEST(Canvas, NarrowedFontMeasuresNarrower) {
    Canvas c(10, 10);
    plat::FontSpec normal{14}, narrow{14, 400, false, 70};
    int a = c.text_width("Sundry Debtors", normal), b = c.text_width("Sundry Debtors", narrow);
    // The last field of the font is its width in percent. If the normal text measures 100, the
    // narrow one may be 69 to 71; the one pixel allows for rounding.
    EXPECT_NEAR(b, a * 70 / 100, 1);
    EXPECT_GT(c.line_height(normal), 14);
    EXPECT_LT(c.line_height(normal), 24);
}

TEST(Canvas, LineBreaksInOneLineTextAreBlanks) {
    Canvas c(10, 10);
    plat::FontSpec f{14};
    // Both sides are measured in the same font, so the check holds whichever font is installed.
    EXPECT_EQ(c.text_width("ab\ncd", f), c.text_width("ab cd", f));
    EXPECT_EQ(c.text_width("ab\tcd", f), c.text_width("ab cd", f));
}

TEST(Canvas, BitmapChecksItsSizes) {
    // Four bytes a pixel: 64 bytes are just enough for 4 x 4, while 4 x 5 would need 80 and is
    // refused.
    std::vector<std::uint8_t> px(4 * 4 * 4, 0);
    EXPECT_NE(plat::Bitmap::from_bgra(4, 4, px), nullptr);
    EXPECT_EQ(plat::Bitmap::from_bgra(4, 5, px), nullptr);
    EXPECT_EQ(plat::Bitmap::from_bgra(0, 4, px), nullptr);
    EXPECT_EQ(plat::Bitmap::from_bgra(2, 4, px, 4), nullptr);  // stride below a row
    // Two pixels fill a row of 8 bytes, so a stride of 8 is the smallest accepted. The four rows
    // use 32 of the 64 bytes; a buffer longer than needed is no fault.
    EXPECT_NE(plat::Bitmap::from_bgra(2, 4, px, 8), nullptr);
}

TEST(Canvas, ImageBlendsPremultipliedPixelsAndScales) {
    // 2 x 1 image: opaque blue, then half-transparent red (premultiplied).
    std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 0, 128, 128};
    auto img = plat::Bitmap::from_bgra(2, 1, px);
    ASSERT_NE(img, nullptr);
    Canvas c(40, 20);
    c.fill_rect({0, 0, 40, 20}, kCanvasWhite);
    // Each source pixel is stretched to about 20 columns. The samples at 2 and 38 stay far from
    // the middle, where scaling may mix the two colours.
    c.draw_image(*img, {0, 0, 40, 20});
    EXPECT_EQ(c.pixel(2, 10), rgb(0, 0, 255));
    plat::Color right = c.pixel(38, 10);
    // Half-transparent red over white: red is 128 + 255 * 127 / 255 = 255, green and blue are 0 +
    // 127. The tolerances allow for rounding.
    EXPECT_NEAR(plat::red_of(right), 255, 2);
    EXPECT_NEAR(plat::green_of(right), 127, 3);
    EXPECT_NEAR(plat::blue_of(right), 127, 3);
}

// A picture drawn scaled keeps its scaled copy for the next frame: drawn
// by turns at two sizes and in other places, each drawing gives the very
// pixels a picture made afresh gives at that size and place.
TEST(Canvas, AScaledPictureDrawnAgainAtAnySizeIsWhatAFreshOneDraws) {
    // 64 x 48, every pixel another colour, some of them half transparent.
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t alpha = (x + y) % 3 == 0 ? 128 : 255;
            // Premultiplies a channel, so it never exceeds its alpha: 200 at alpha 128 becomes 200
            // * 128 / 255 = 100. The % 256 matters for x * y, which reaches 63 * 47 = 2961.
            const auto part = [&](int v) { return static_cast<std::uint8_t>(v % 256 * alpha / 255); };
            px.insert(px.end(), {part(x * 4), part(y * 5), part(x * y), alpha});
        }
    // A new canvas with the same background for each drawing, so two results can differ only
    // through the picture itself.
    const auto drawn = [&](const std::shared_ptr<plat::Bitmap>& img, const plat::Rect& at) {
        Canvas c(120, 90);
        c.fill_rect({0, 0, 120, 90}, rgb(200, 180, 160));
        c.draw_image(*img, at);
        std::vector<plat::Color> out;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) out.push_back(c.pixel(x, y));
        return out;
    };
    const auto kept = plat::Bitmap::from_bgra(64, 48, px);
    ASSERT_NE(kept, nullptr);
    // The sizes are 23x23, 40x30, 23x23 again, 23x23 elsewhere, 120x90, 40x30 again, and last the
    // picture's own 64x48. Coming back to a size after another one shows a scaled copy kept for
    // the wrong size.
    const plat::Rect places[] = {{3, 4, 26, 27}, {10, 20, 50, 50}, {3, 4, 26, 27}, {60, 30, 83, 53},
                                 {0, 0, 120, 90}, {10, 20, 50, 50}, {5, 5, 69, 53}};
    for (const plat::Rect& at : places) {
        SCOPED_TRACE(std::to_string(at.x1) + "," + std::to_string(at.y1) + " " + std::to_string(at.width()) + "x" +
                     std::to_string(at.height()));
        const auto fresh = plat::Bitmap::from_bgra(64, 48, px);
        ASSERT_NE(fresh, nullptr);
        // Compared as one true or false over 10800 pixels; the trace above names the place and
        // size that failed.
        EXPECT_TRUE(drawn(kept, at) == drawn(fresh, at));
    }
}

// The PNG is read back by python3's zlib, independently of our own code.
TEST(Canvas, PngWrittenIsReadBackByAnOutsideReader) {
    if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 not available";
    testsupport::TempDir dir;
    Canvas c(7, 5);
    c.fill_rect({0, 0, 7, 5}, kCanvasWhite);
    // One single pixel, off the diagonal and with three different channels, so swapped axes or a
    // wrong channel order would show.
    c.fill_rect({3, 2, 4, 3}, rgb(10, 20, 30));
    std::string png = dir.str("frame.png");
    ASSERT_TRUE(c.write_png(png));
    std::string script = dir.str("read.py");
    // The script steps through the chunks (12 bytes of length, type and checksum around each
    // body), joins and unpacks the IDAT data and undoes the row filters 1 to 4. A row is one
    // filter byte plus its pixels, 3 or 4 bytes each by colour type.
    testsupport::write_file(script,
                            "import sys, struct, zlib\n"
                            "d = open(sys.argv[1], 'rb').read()\n"
                            "assert d[:8] == b'\\x89PNG\\r\\n\\x1a\\n'\n"
                            "pos, idat, w, h, ct = 8, b'', 0, 0, 0\n"
                            "while pos < len(d):\n"
                            "    n, = struct.unpack('>I', d[pos:pos+4]); t = d[pos+4:pos+8]\n"
                            "    body = d[pos+8:pos+8+n]; pos += 12 + n\n"
                            "    if t == b'IHDR': w, h, bd, ct = struct.unpack('>IIBB', body[:10])\n"
                            "    if t == b'IDAT': idat += body\n"
                            "raw = zlib.decompress(idat)\n"
                            "bpp = 3 if ct == 2 else 4\n"
                            "stride = w * bpp\n"
                            "rows, prev = [], bytearray(stride)\n"
                            "for y in range(h):\n"
                            "    f = raw[y*(stride+1)]; line = bytearray(raw[y*(stride+1)+1:(y+1)*(stride+1)])\n"
                            "    for i in range(stride):\n"
                            "        a = line[i-bpp] if i >= bpp else 0; b = prev[i]; c = prev[i-bpp] if i >= bpp else 0\n"
                            "        if f == 1: line[i] = (line[i] + a) & 255\n"
                            "        elif f == 2: line[i] = (line[i] + b) & 255\n"
                            "        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255\n"
                            "        elif f == 4:\n"
                            "            p = a + b - c; pa, pb, pc = abs(p-a), abs(p-b), abs(p-c)\n"
                            "            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255\n"
                            "    rows.append(line); prev = line\n"
                            "px = lambda x, y: tuple(rows[y][x*bpp:x*bpp+3])\n"
                            "print(w, h, *px(3, 2), *px(0, 0))\n");
    std::string out = dir.str("out.txt");
    // A failed assert or an exception in the script gives a non-zero exit code, which ends the
    // test before the output is read.
    ASSERT_EQ(std::system(("python3 " + script + " " + png + " > " + out).c_str()), 0);
    EXPECT_EQ(testsupport::read_file(out), "7 5 10 20 30 255 255 255\n");
}

}  // namespace
