// Painter: logical-to-device conversion, narrowed and cut text, wrapping and
// the logo images, a shadow drawn only where the card over it leaves it
// showing, checked on a headless canvas.
#include "app/painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace {

using plat::Canvas;
using plat::rgb;
using plat::TraceItem;

constexpr plat::Color kWhite = rgb(255, 255, 255);
constexpr plat::Color kBlack = rgb(0, 0, 0);
constexpr plat::Color kRed = rgb(255, 0, 0);
constexpr plat::Color kBlue = rgb(0, 0, 255);

class PainterTest : public ::testing::Test {
protected:
    Canvas canvas{400, 300};
    void SetUp() override {
        canvas.fill_rect({0, 0, 400, 300}, kWhite);
        canvas.set_trace(true);
    }
    std::vector<TraceItem> texts() const {
        std::vector<TraceItem> out;
        for (const auto& t : canvas.trace())
            if (t.kind == TraceItem::Text) out.push_back(t);
        return out;
    }
    // Is there any non-white pixel in the absolute rectangle?
    bool ink_in(int x1, int y1, int x2, int y2) const {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                if (canvas.pixel(x, y) != kWhite) return true;
        return false;
    }
};

TEST_F(PainterTest, FillAtScaleOneAndAHalfCoversConvertedCorners) {
    Painter p(canvas, 1.5);
    p.fill(1, 1, 1, 1, kRed);
    // (1,1)-(2,2) logical becomes (2,2)-(3,3) device: exactly one pixel.
    EXPECT_EQ(canvas.pixel(2, 2), kRed);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {3, 3}, {2, 3}, {3, 2}, {1, 2}})
        EXPECT_EQ(canvas.pixel(x, y), kWhite) << x << "," << y;
}

TEST_F(PainterTest, AdjacentRectanglesNeitherOverlapNorLeaveGaps) {
    Painter p(canvas, 1.5);
    for (int i = 0; i < 10; ++i) p.fill(i, 0, 1, 4, i % 2 ? kBlue : kRed);
    // Logical 0..10 covers device 0..15 with no white column between.
    for (int x = 0; x < 15; ++x) EXPECT_NE(canvas.pixel(x, 1), kWhite) << x;
    EXPECT_EQ(canvas.pixel(15, 1), kWhite);
    // Column 2 belongs to rectangle 1 only (blue), not red from rectangle 0.
    EXPECT_EQ(canvas.pixel(1, 1), kRed);
    EXPECT_EQ(canvas.pixel(2, 1), kBlue);
}

TEST_F(PainterTest, FrameAndLinesAreOneLogicalPixel) {
    Painter p(canvas, 2.0);
    p.frame(10, 10, 20, 10, kBlack);
    EXPECT_EQ(canvas.pixel(20, 20), kBlack);  // top-left corner
    EXPECT_EQ(canvas.pixel(21, 21), kBlack);  // 2 device pixels thick
    EXPECT_EQ(canvas.pixel(22, 22), kWhite);  // inside untouched
    EXPECT_EQ(canvas.pixel(59, 39), kBlack);  // bottom-right
    EXPECT_EQ(canvas.pixel(60, 40), kWhite);
    p.hline(0, 5, 100, kRed);
    EXPECT_EQ(canvas.pixel(9, 200), kRed);
    EXPECT_EQ(canvas.pixel(10, 200), kWhite);
    p.vline(150, 0, 5, kBlue);
    EXPECT_EQ(canvas.pixel(300, 9), kBlue);
    EXPECT_EQ(canvas.pixel(302, 9), kWhite);
}

TEST_F(PainterTest, StandardFontSizesFollowTheScale) {
    Painter p(canvas, 1.25);
    EXPECT_EQ(p.font(0).px, 18);  // 14 * 1.25 + 0.5 = 18
    EXPECT_EQ(p.font(1).weight, 600);
    EXPECT_TRUE(p.font(5).italic);
    EXPECT_EQ(p.font(7).px, 38);  // 30 * 1.25 + 0.5 = 38
    EXPECT_EQ(p.font(7).weight, 700);
    EXPECT_EQ(p.fonts.size(), 8u);
    const plat::FontSpec& c = p.condensed_font(2, 85);
    EXPECT_EQ(c.width_pct, 85);
    EXPECT_EQ(c.px, p.font(2).px);
    // Asking again reuses the same font.
    p.condensed_font(2, 85);
    EXPECT_EQ(p.fonts.size(), 9u);
}

TEST_F(PainterTest, TextSlightlyTooWideIsNarrowedNotCut) {
    Painter p(canvas, 1.0);
    const std::string s = "Outstanding receivables";
    int tw = p.text_width(s, 0);
    int w = tw * 100 / 120;  // the text is 20 % wider than its box
    p.text(10, 10, w, 24, s, kBlack, 0, 'l');
    auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_LT(t[0].font.width_pct, 100);
    EXPECT_GE(t[0].font.width_pct, 70);
    EXPECT_EQ(t[0].font.width_pct % 3, 0);
    EXPECT_LE(canvas.text_width(s, t[0].font), w);
    // Whole text drawn: ink reaches close to the right edge, never beyond.
    EXPECT_FALSE(ink_in(10 + w + 1, 10, 400, 34));
    EXPECT_TRUE(ink_in(10 + w - 12, 10, 10 + w, 34));
}

TEST_F(PainterTest, TextTwiceTooWideKeepsItsFontAndIsCut) {
    Painter p(canvas, 1.0);
    const std::string s = "Outstanding receivables and payables";
    int w = p.text_width(s, 0) / 2;
    p.text(10, 10, w, 24, s, kBlack, 0, 'l');
    auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].font.width_pct, 100);
    EXPECT_FALSE(ink_in(10 + w + 1, 0, 400, 60));
}

// A text wholly outside the clip (a part of the window not being redrawn)
// is not measured and leaves no ink, yet notes the very call a drawn one
// notes: the running digest, which tells a partial repaint whether the
// frame's chrome changed, is the same either way. A text the clip cuts
// through is drawn in the font it has when drawn whole.
TEST_F(PainterTest, ATextOutsideTheClipLeavesNoInkAndTheDigestOfADrawnOne) {
    const std::string s = "Outstanding receivables";
    struct Case {
        const char* name;
        double scale;
        int percent;  // the box as a percentage of the text's width
        char align;
    };
    const Case cases[] = {
        {"fits", 1.0, 150, 'l'},
        {"narrowed", 1.0, 84, 'r'},
        {"cut", 1.0, 50, 'c'},
        {"narrowed at one and a half", 1.5, 88, 'l'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Painter p(canvas, c.scale);
        const int w = p.text_width(s, 0) * c.percent / 100;
        const plat::Rect box = p.dev_rect(10, 10, w, 24);
        auto draw = [&](const plat::Rect& clip) {
            canvas.fill_rect({0, 0, 400, 300}, kWhite);
            canvas.clear_trace();
            canvas.set_clip(clip);
            canvas.restart_digest();
            p.text(10, 10, w, 24, s, kBlack, 0, c.align);
            canvas.reset_clip();
            return canvas.digest();
        };
        const std::uint64_t whole = draw({0, 0, 400, 300});
        ASSERT_EQ(texts().size(), 1u);
        const int whole_pct = texts()[0].font.width_pct;
        EXPECT_EQ(draw({0, 200, 400, 300}), whole);  // below the text
        EXPECT_FALSE(ink_in(0, 0, 400, 300));
        EXPECT_EQ(draw({box.x2, 0, 400, 300}), whole);  // right of it
        EXPECT_FALSE(ink_in(0, 0, 400, 300));
        EXPECT_EQ(draw({0, 0, box.x1 + box.width() / 2, 300}), whole);  // through it
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(texts()[0].font.width_pct, whole_pct);
        EXPECT_TRUE(ink_in(box.x1, box.y1, box.x1 + box.width() / 2, box.y2));
    }
}

TEST_F(PainterTest, EmptyTextOrBoxDrawsNothing) {
    Painter p(canvas, 1.0);
    p.text(0, 0, 100, 20, "", kBlack, 0);
    p.text(0, 0, 0, 20, "abc", kBlack, 0);
    p.text(0, 0, -5, 20, "abc", kBlack, 0);
    EXPECT_TRUE(texts().empty());
}

TEST_F(PainterTest, AlignmentPlacesTextInTheBox) {
    Painter p(canvas, 1.0);
    p.text(0, 0, 300, 20, "Total", kBlack, 1, 'r');
    EXPECT_FALSE(ink_in(0, 0, 200, 20));
    EXPECT_TRUE(ink_in(260, 0, 300, 20));
    canvas.fill_rect({0, 0, 400, 300}, kWhite);
    p.text(0, 40, 300, 20, "Total", kBlack, 1, 'c');
    EXPECT_FALSE(ink_in(0, 40, 110, 60));
    EXPECT_FALSE(ink_in(190, 40, 300, 60));
    EXPECT_TRUE(ink_in(130, 40, 170, 60));
    canvas.fill_rect({0, 0, 400, 300}, kWhite);
    p.text(0, 80, 300, 20, "Total", kBlack, 1, 'x');  // unknown alignment: left
    EXPECT_TRUE(ink_in(0, 80, 30, 100));
}

TEST_F(PainterTest, TextWidthIsLogical) {
    Painter one(canvas, 1.0), two(canvas, 2.0);
    int a = one.text_width("Balance Sheet", 6), b = two.text_width("Balance Sheet", 6);
    EXPECT_GT(a, 50);
    EXPECT_NEAR(a, b, 2);
    EXPECT_EQ(one.text_width("", 0), 0);
}

TEST_F(PainterTest, WrapTextStopsAtTheMaximumAndCutsTheLastLine) {
    Painter p(canvas, 1.0);
    const std::string para =
        "The quick brown fox jumps over the lazy dog while the accountant closes the books "
        "for the year and files every return on time before the due date arrives";
    int n = p.wrap_text(10, 10, 200, 20, 2, para, kBlack, 0);
    EXPECT_EQ(n, 2);
    auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].rect.y1, 10);
    EXPECT_EQ(t[1].rect.y1, 30);
    // The last line takes every remaining word.
    EXPECT_EQ(t[0].text + " " + t[1].text, para);
    // ... and is cut to its box (much too wide to be narrowed).
    EXPECT_EQ(t[1].font.width_pct, 100);
    EXPECT_FALSE(ink_in(211, 0, 400, 60));
}

TEST_F(PainterTest, LineFeedWrapsLikeABlank) {
    Painter p(canvas, 1.0);
    int a = p.wrap_text(0, 0, 90, 18, 5, "alpha\nbeta gamma  delta epsilon", kBlack, 0);
    auto first = texts();
    canvas.clear_trace();
    int b = p.wrap_text(0, 0, 90, 18, 5, "alpha beta gamma delta epsilon", kBlack, 0);
    auto second = texts();
    EXPECT_EQ(a, b);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].text, second[i].text);
        EXPECT_EQ(first[i].rect, second[i].rect);
    }
}

TEST_F(PainterTest, WrapTextEdgeCases) {
    Painter p(canvas, 1.0);
    EXPECT_EQ(p.wrap_text(0, 0, 100, 18, 3, "   \n  ", kBlack, 0), 0);
    EXPECT_EQ(p.wrap_text(0, 0, 100, 18, 0, "some words here", kBlack, 0), 0);
    EXPECT_TRUE(texts().empty());
    // A single word wider than the box gets a line of its own.
    int n = p.wrap_text(0, 0, 40, 18, 5, "a Supercalifragilistic b", kBlack, 0);
    auto t = texts();
    EXPECT_EQ(n, 3);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].text, "Supercalifragilistic");
}

TEST_F(PainterTest, LogoKeepsItsProportionsWhenWidthIsZero) {
    Painter p(canvas, 1.0);
    p.logo(5, 5, 0, 120, "LOGOT");
    ASSERT_EQ(canvas.trace().size(), 1u);
    const auto& item = canvas.trace()[0];
    EXPECT_EQ(item.kind, TraceItem::Image);
    EXPECT_EQ(item.rect, (plat::Rect{5, 5, 157, 125}));  // 304 x 240 at 120 high: 152 wide
    EXPECT_TRUE(ink_in(5, 5, 157, 125));
}

TEST_F(PainterTest, LogoScalesWithTheDisplay) {
    Painter p(canvas, 2.0);
    p.logo(17, 15, 0, 22, "LOGOC");
    ASSERT_EQ(canvas.trace().size(), 1u);
    // 22 high -> 27 wide (integer), then doubled.
    EXPECT_EQ(canvas.trace()[0].rect, (plat::Rect{34, 30, 88, 74}));
}

TEST_F(PainterTest, MissingLogoDrawsNothing) {
    Painter p(canvas, 1.0);
    p.logo(0, 0, 100, 100, "NO-SUCH-LOGO");
    EXPECT_TRUE(canvas.trace().empty());
    EXPECT_FALSE(ink_in(0, 0, 100, 100));
}

TEST_F(PainterTest, ShadeDarkensWithConstantOpacity) {
    Painter p(canvas, 1.0);
    p.shade(0, 0, 50, 50);
    plat::Color c = canvas.pixel(10, 10);
    // 255 * (1 - 110/255) + channel * 110/255
    EXPECT_NEAR(plat::red_of(c), 145 + 11 * 110 / 255, 2);
    EXPECT_NEAR(plat::green_of(c), 145 + 18 * 110 / 255, 2);
    EXPECT_NEAR(plat::blue_of(c), 145 + 32 * 110 / 255, 2);
    EXPECT_EQ(canvas.pixel(50, 50), kWhite);
}

TEST_F(PainterTest, RoundRectBorderDefaultsToFill) {
    Painter p(canvas, 1.0);
    p.round_rect(10, 10, 100, 40, 10, kBlue);
    EXPECT_EQ(canvas.pixel(60, 10), kBlue);   // top edge: fill colour
    EXPECT_EQ(canvas.pixel(60, 30), kBlue);
    EXPECT_EQ(canvas.pixel(10, 10), kWhite);  // the corner is rounded off
    p.round_rect(10, 100, 100, 40, 10, kBlue, kRed);
    EXPECT_EQ(canvas.pixel(60, 100), kRed);   // 1-pixel border
    EXPECT_EQ(canvas.pixel(60, 139), kRed);
    EXPECT_EQ(canvas.pixel(60, 120), kBlue);
}

// A card's shadow drawn round the part the card covers leaves, once the card
// is drawn, the very pixels of the whole shadow under the card: at every
// scale, moved by an origin and cut by a clip that crosses the card. The
// part covered is not written at all, and the shadow is traced once, as the
// whole one is.
TEST_F(PainterTest, AShadowDrawnRoundTheCardLeavesThePixelsOfTheWholeOne) {
    constexpr plat::Color kShadow = rgb(180, 190, 200), kCard = rgb(250, 250, 240), kBorder = rgb(90, 100, 110);
    struct Case {
        const char* name;
        double scale;
        int origin_x, origin_y;
        plat::Rect clip;  // absolute; empty: none
    };
    const Case cases[] = {
        {"scale 1", 1.0, 0, 0, {}},
        {"scale 1.25", 1.25, 0, 0, {}},
        {"scale 1.5, moved by an origin", 1.5, 13, 7, {}},
        {"scale 2", 2.0, 0, 0, {}},
        {"scale 1, a clip across the card", 1.0, 0, 0, {40, 35, 170, 90}},
        {"scale 1.75, a clip across the card", 1.75, 5, 3, {60, 20, 300, 130}},
    };
    const int x = 20, y = 15, w = 150, h = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas whole(400, 300), around(400, 300), alone(400, 300);
        for (Canvas* k : {&whole, &around, &alone}) {
            k->fill_rect({0, 0, 400, 300}, kWhite);
            k->set_trace(true);
            k->set_origin(c.origin_x, c.origin_y);
            if (!c.clip.empty()) k->set_clip(c.clip);
        }
        const plat::Rect covered{x + 12, y + 12, x + w - 12, y + h - 12};
        Painter pw(whole, c.scale), pa(around, c.scale), pl(alone, c.scale);
        pw.round_rect(x + 1, y + 2, w, h, 8, kShadow);
        pw.round_rect(x, y, w, h, 8, kCard, kBorder);
        pa.round_rect_under(x + 1, y + 2, w, h, 8, kShadow, covered);
        pa.round_rect(x, y, w, h, 8, kCard, kBorder);
        pl.round_rect_under(x + 1, y + 2, w, h, 8, kShadow, covered);
        int differing = 0;
        for (int py = 0; py < 300; ++py)
            for (int px = 0; px < 400; ++px) differing += whole.pixel(px, py) != around.pixel(px, py);
        EXPECT_EQ(differing, 0);
        ASSERT_FALSE(around.trace().empty());
        EXPECT_EQ(around.trace()[0].kind, TraceItem::RoundRect);
        EXPECT_EQ(around.trace()[0].rect, whole.trace()[0].rect);
        EXPECT_EQ(around.trace()[0].color, kShadow);
        // Alone: nothing in the covered part, the shadow along the edge.
        const int mx = c.origin_x + pl.dev(x + w / 2), my = c.origin_y + pl.dev(y + h / 2);
        const int edge = c.origin_y + pl.dev(y + h + 2) - 1;
        const plat::Rect shown = c.clip.empty() ? plat::Rect{0, 0, 400, 300} : c.clip;
        if (mx >= shown.x1 && mx < shown.x2 && my >= shown.y1 && my < shown.y2) {
            EXPECT_EQ(alone.pixel(mx, my), kWhite);
            EXPECT_EQ(whole.pixel(mx, my), kCard);
        }
        if (mx >= shown.x1 && mx < shown.x2 && edge >= shown.y1 && edge < shown.y2) {
            EXPECT_EQ(alone.pixel(mx, edge), kShadow);
        }
    }
}

}  // namespace
