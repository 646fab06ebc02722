// The Modern colours that follow the theme, cards and pills, and quantity
// texts.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/painter.h"
#include "app/theme.h"
#include "platform/canvas.h"
#include "ui/modern/look.h"

namespace mkit_look_test {
namespace {

// Puts the default light palette back after a test that changed it.
class ModernLook : public ::testing::Test {
protected:
    // The palette is shared by the whole test program, so a dark theme or the Tally colours left
    // in place would reach whichever test runs next. TearDown also runs when an ASSERT ends a test
    // early.
    void TearDown() override { apply_theme("Kesto", false); }
};

TEST_F(ModernLook, ColoursFollowLightAndDarkThemes) {
    apply_theme("Kesto", false);
    EXPECT_FALSE(mui::dark_theme());
    EXPECT_EQ(mui::soft_line_colour(), rgb(230, 235, 243));
    EXPECT_EQ(mui::good_colour(), rgb(18, 138, 79));
    EXPECT_EQ(mui::bad_colour(), rgb(214, 58, 58));
    // In the light theme the accent is theme::accent, in the dark one theme::accent_hot.
    EXPECT_EQ(mui::accent_colour(), theme::accent);
    apply_theme("Kesto", true);
    EXPECT_TRUE(mui::dark_theme());
    EXPECT_EQ(mui::good_colour(), rgb(94, 224, 149));
    EXPECT_EQ(mui::bad_colour(), rgb(255, 132, 132));
    EXPECT_EQ(mui::accent_colour(), theme::accent_hot);
    // The two entries must differ, or the dark accent check above would pass even if the plain
    // accent were returned.
    EXPECT_NE(theme::accent, theme::accent_hot);
}

struct RoleCase {
    const char* role;
    // A reference, so each comparison reads the palette as it stands after the latest apply_theme.
    // A copy would keep the colour from when the table was built.
    const std::uint32_t& colour;
    std::uint32_t kesto_light, kesto_dark, tally_light, tally_dark;
};

// The roles whose palette entry has another name.
TEST_F(ModernLook, ThemeRolesReadTheirPaletteEntries) {
    const RoleCase cases[] = {
        {"hot_border", theme::hot_border, rgb(47, 111, 208), rgb(91, 141, 239), rgb(47, 122, 208), rgb(59, 130, 246)},
        {"accent_hot", theme::accent_hot, rgb(10, 61, 143), rgb(159, 196, 255), rgb(27, 79, 143), rgb(147, 197, 253)},
        {"panel", theme::panel, rgb(241, 245, 252), rgb(32, 44, 69), rgb(228, 241, 255), rgb(26, 36, 54)},
        {"selection", theme::selection, rgb(0, 74, 173), rgb(47, 107, 214), rgb(254, 194, 41), rgb(224, 164, 25)},
        {"selection_text", theme::selection_text, rgb(255, 255, 255), rgb(255, 255, 255), rgb(0, 0, 0),
         rgb(17, 17, 17)},
        {"selection_hint", theme::selection_hint, rgb(228, 236, 248), rgb(185, 200, 226), rgb(74, 56, 0),
         rgb(59, 47, 5)},
        {"text_select", theme::text_select, rgb(255, 228, 160), rgb(106, 85, 18), rgb(254, 194, 41), rgb(90, 72, 16)},
        {"muted", theme::muted, rgb(74, 88, 114), rgb(194, 204, 221), rgb(74, 85, 96), rgb(203, 213, 225)},
    };
    // Each role goes through all four palettes, and the trace names the role when a colour is
    // wrong.
    for (const RoleCase& c : cases) {
        SCOPED_TRACE(c.role);
        apply_theme("Kesto", false);
        EXPECT_EQ(c.colour, c.kesto_light);
        apply_theme("Kesto", true);
        EXPECT_EQ(c.colour, c.kesto_dark);
        apply_theme("Tally", false);
        EXPECT_EQ(c.colour, c.tally_light);
        apply_theme("Tally", true);
        EXPECT_EQ(c.colour, c.tally_dark);
    }
}

TEST_F(ModernLook, CardAndPillAreDrawnAtScale) {
    plat::Canvas canvas(400, 200);
    canvas.set_trace(true);
    // At scale 2 positions and sizes double: a card at 10, 10 of 100 by 50 covers 20, 20 to 220,
    // 120 in pixels.
    Painter p(canvas, 2.0);
    mui::draw_card(p, 10, 10, 100, 50);
    // The pill is as wide as its text plus 18 units, measured with the same painter so that the
    // expected width follows the font.
    const int pill_w = p.text_width("Paid", 3) + 18;
    mui::draw_pill(p, 20, 80, "Paid", rgb(1, 2, 3), rgb(4, 5, 6));
    const auto& t = canvas.trace();
    // Stops here on a wrong count, since the lines below index the four items in drawing order:
    // shadow, card, pill, text.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].kind, plat::TraceItem::RoundRect);
    EXPECT_EQ(t[0].rect, (plat::Rect{22, 24, 222, 124}));  // the shadow, one right and two down
    EXPECT_EQ(t[0].color, theme_shadow);
    EXPECT_EQ(t[1].rect, (plat::Rect{20, 20, 220, 120}));
    EXPECT_EQ(t[1].color, theme_card);
    // The bottom edge is 160 + 2 * 22 = 204, so the pill is 22 units high before scaling.
    EXPECT_EQ(t[2].rect, (plat::Rect{40, 160, 40 + 2 * pill_w, 204}));
    EXPECT_EQ(t[2].color, rgb(4, 5, 6));
    EXPECT_EQ(t[3].kind, plat::TraceItem::Text);
    EXPECT_EQ(t[3].text, "Paid");
    EXPECT_EQ(t[3].color, rgb(1, 2, 3));
    EXPECT_EQ(t[3].align, plat::Align::Center);
}

TEST_F(ModernLook, QuantityTextDropsTrailingZeros) {
    const struct {
        double qty;
        const char* text;
    } cases[] = {{2.5, "2.5"}, {3, "3"}, {0.0004, "0"}, {-1.25, "-1.25"}, {-0.0004, "0"}, {1234.5678, "1234.568"}};
    // Quantities round to three decimals, so 1234.5678 gives 1234.568, and -0.0004 gives 0 without
    // a minus sign.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(mui::qty_text(c.qty), c.text);
    }
}

}  // namespace
}  // namespace mkit_look_test
