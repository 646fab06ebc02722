// Preview pages kept packed: every kind of pixel comes back exactly, a
// damaged pack is refused, the preview shows each page exactly as it was
// rendered after a page change, and a long document's preview stays small.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/picture.h"
#include "print/preview/preview.h"
#include "tests/print/preview/fixture.h"

namespace print_screens_test {
namespace {

using Pixels = std::vector<std::uint8_t>;

// Puts a shot together without checking that the bytes fit the size. The short bitmap test depends
// on that to build a shot with too few of them.
prt::PageShot shot_of(int w, int h, Pixels px) {
    prt::PageShot s;
    s.pixel_width = w;
    s.pixel_height = h;
    s.bitmap = std::move(px);
    return s;
}

// w x h pixels from a function of the pixel's index giving B, G, R, A.
template <class F>
Pixels make_pixels(int w, int h, F f) {
    // The cast comes first so that the whole product is worked out in size_t rather than int.
    Pixels px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size() / 4; ++i) {
        // The lowest byte goes first: 0xFF123456 is stored as 56, 34, 12, FF, that is blue, green,
        // red and alpha.
        const std::uint32_t v = f(i);
        for (int k = 0; k < 4; ++k) px[i * 4 + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    return px;
}

constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// The same value in all three colours under the given alpha, so grey(90) is 0xFF5A5A5A. With alpha
// 128 the colours are still equal, but the pixel must not come back as an opaque grey.
std::uint32_t grey(std::uint8_t v, std::uint8_t a = 255) {
    return (static_cast<std::uint32_t>(a) << 24) | (v << 16) | (v << 8) | v;
}

TEST(PackedShot, EveryKindOfPixelComesBackExactly) {
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // The 7 x 5 case repeats one black, two grey and three white pixels. Six does not divide
    // seven, so runs spill over row ends: pixels 13 and 14 are both grey but lie in different
    // rows. The last case is one run of 3,999,999 black pixels followed by a single white one, so
    // a count that wraps or is cut off shows up.
    const struct {
        const char* name;
        int w, h;
        Pixels px;
    } cases[] = {
        {"a blank A4 page", 992, 1403, make_pixels(992, 1403, [](std::size_t) { return kWhite; })},
        {"one pixel", 1, 1, make_pixels(1, 1, [](std::size_t) { return 0xFF123456u; })},
        {"runs of one, two and three crossing the row ends", 7, 5,
         make_pixels(7, 5, [](std::size_t i) { return (i % 6) < 1 ? kBlack : (i % 6) < 3 ? grey(90) : kWhite; })},
        {"greys next to colours and see-through greys", 31, 9,
         make_pixels(31, 9,
                     [](std::size_t i) {
                         // Multiples of 5 are a colour, other multiples of 7 a see-through grey
                         // and the rest an opaque grey of i * 3 cut to a byte, so 99 gives 297 -
                         // 256 = 41. The kinds change every few pixels, which tests the switch
                         // between them.
                         return i % 5 == 0 ? 0xFF2040F0u : i % 7 == 0 ? grey(static_cast<std::uint8_t>(i), 128)
                                                                     : grey(static_cast<std::uint8_t>(i * 3));
                     })},
        {"noise", 64, 64, make_pixels(64, 64, [&rng](std::size_t) { return static_cast<std::uint32_t>(rng()); })},
        {"a run longer than three count bytes hold", 2000, 2000,
         make_pixels(2000, 2000, [](std::size_t i) { return i + 1 == 4'000'000 ? kWhite : kBlack; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prt::PageShot s = shot_of(c.w, c.h, c.px);
        prt::pack_shot(s);
        // Packing replaces the bitmap instead of adding to it. If both were kept, a packed page
        // would take more memory than before.
        EXPECT_TRUE(s.bitmap.empty());
        ASSERT_FALSE(s.packed.empty());
        const std::string once = s.packed;
        prt::pack_shot(s);  // packing again changes nothing
        EXPECT_EQ(s.packed, once);
        EXPECT_EQ(s.pixels(), c.px);
    }
}

TEST(PackedShot, AShortBitmapStaysAsItIsAndADamagedPackIsRefused) {
    // A 10 x 10 page needs 400 bytes and this one has 40. Packing must leave it alone, and
    // pixels() then hands back the bytes as they are.
    prt::PageShot short_one = shot_of(10, 10, Pixels(40, 0));
    prt::pack_shot(short_one);
    EXPECT_TRUE(short_one.packed.empty());
    EXPECT_EQ(short_one.pixels(), Pixels(40, 0));

    prt::PageShot s = shot_of(50, 40, make_pixels(50, 40, [](std::size_t i) { return i % 3 ? kWhite : grey(40); }));
    prt::pack_shot(s);
    const std::string whole = s.packed;
    // Each case starts from a good pack and changes only its end, so what is refused is the
    // missing or extra part.
    const struct {
        const char* name;
        std::string packed;
    } damaged[] = {
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"a count left open", whole + "\x80"},
        {"more pixels than the page holds", whole + std::string(1, '\x01')},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        // The size stays 50 x 40, which gives the 2000 pixels that the pack is measured against.
        s.packed = d.packed;
        EXPECT_THROW(s.pixels(), std::runtime_error);
    }
}

// Pages of ledger lines, a grey band, a rule and a coloured picture.
prt::Document ledger_pages(int pages) {
    plat::Picture logo;
    logo.width = logo.height = 40;
    logo.rgba.resize(40 * 40 * 4);
    // Each step is one RGBA pixel. Green climbs from 0 to 6396 / 40 = 159, so the picture is a
    // gradient and not one long run.
    for (std::size_t i = 0; i < logo.rgba.size(); i += 4)
        logo.rgba[i] = 200, logo.rgba[i + 1] = static_cast<std::uint8_t>(i / 40), logo.rgba[i + 2] = 30,
        logo.rgba[i + 3] = 255;
    const std::string png = plat::encode_png(logo);
    // The page count and the picture are captured by value because the returned document is run
    // after this function has ended, possibly more than once.
    return [pages, png](prt::Page& p) {
        for (int i = 0; i < pages; ++i) {
            p.begin_page();
            p.image(480, 20, 60, 30, png);
            p.fill(36, 40, 520, 12, 220);
            for (int row = 0; row < 60; ++row) {
                // Sixty rows 12 apart run from 70 to 778, each with a rule 3 below it. The line
                // numbers go on from page to page, so no two pages look alike.
                const double y = 70 + row * 12;
                p.text(36, y, "Ledger line " + std::to_string(i * 60 + row), row % 10 == 0, 9);
                p.text(480, y, "1,23,456.78", false, 9);
                p.line(36, y + 3, 559, y + 3, 0.25);
            }
            p.end_page();
        }
    };
}

// Only the App is needed here, so unlike OpenCompanyTest no company is opened.
class PackedPreviewTest : public ::testing::Test {
protected:
    PackedPreviewTest() : h(classic_options()) {}
    testsupport::AppHarness h;
};

TEST_F(PackedPreviewTest, EachPageIsShownExactlyAsRenderedAfterAPageChange) {
    const prt::Document doc = ledger_pages(3);
    prt::ShotPages raw;  // the same pages, never packed
    doc(raw);
    ASSERT_EQ(raw.shots.size(), 3u);

    prt::show_preview(h.app(), "Ledger", doc, false);
    auto* s = h.top<prt::PreviewScr>();
    ASSERT_NE(s, nullptr);
    h.repaint();
    // The steps follow on from each other within one preview, going through pages 0, 1, 2, 1 and
    // 0. A key of 0 presses nothing and checks the page as opened.
    const struct {
        const char* name;
        int key;
        int page;
    } steps[] = {{"opened", 0, 0},
                 {"PgDn", plat::VK_NEXT, 1},
                 {"PgDn", plat::VK_NEXT, 2},
                 {"PgUp", plat::VK_PRIOR, 1},
                 {"Left", plat::VK_LEFT, 0}};
    for (const auto& st : steps) {
        SCOPED_TRACE(st.name);
        if (st.key) h.press(st.key);
        ASSERT_EQ(s->page, st.page);
        EXPECT_TRUE(s->shots[static_cast<std::size_t>(st.page)].bitmap.empty());  // the kept page stays packed
        // Compared with the rendering that was never packed. This fails on a changed pixel and
        // also when the pixels of the page shown before are still in use.
        EXPECT_TRUE(s->shown_pixels() == raw.shots[static_cast<std::size_t>(st.page)].bitmap);
    }
}

TEST_F(PackedPreviewTest, PagesHandedOverUnpackedArePackedOnOpening) {
    Pixels red = make_pixels(200, 300, [](std::size_t) { return 0xFFFF0000u; });
    std::vector<prt::PageShot> pages = {shot_of(200, 300, red)};
    // The pages come from a function and not from a document, so this takes the path where the
    // preview itself has to pack them. Printing and saving do nothing here.
    h.app().push(prt::make_preview(h.app(), "Red", [pages] { return pages; }, [] {}, [] { return std::string(); }));
    auto* s = h.top<prt::PreviewScr>();
    ASSERT_NE(s, nullptr);
    h.repaint();
    EXPECT_TRUE(s->shots[0].bitmap.empty());
    // Unpacked, the page is 200 x 300 x 4 = 240,000 bytes. In one colour it is a single run, so a
    // few bytes are enough.
    EXPECT_LT(s->shots[0].kept_bytes(), 64u);
    EXPECT_EQ(s->shown_pixels(), red);
}

TEST_F(PackedPreviewTest, AHundredPageLedgerKeepsUnderAFortiethOfItsPixels) {
    prt::show_preview(h.app(), "Ledger", ledger_pages(100), false);
    auto* s = h.top<prt::PreviewScr>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->shots.size(), 100u);
    std::size_t kept = 0, raw = 0;
    for (const prt::PageShot& shot : s->shots) {
        kept += shot.kept_bytes();
        raw += static_cast<std::size_t>(shot.pixel_width) * shot.pixel_height * 4;
    }
    // Guards the next check, which would prove little if the pages were rendered small. The limit
    // of a fortieth is taken from this same sum.
    EXPECT_GT(raw, 500'000'000u);  // 100 A4 pages at 120 dpi: about 5.6 MB each unpacked
    EXPECT_LT(kept, raw / 40) << "kept " << kept << " bytes";  // about 9 MB
}

}  // namespace
}  // namespace print_screens_test
