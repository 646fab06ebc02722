// The Modern colours that follow the theme, cards and pills, and quantity
// texts.
#include <gtest/gtest.h>

#include "app/painter.h"
#include "app/theme.h"
#include "platform/canvas.h"
#include "ui/modern/look.h"

namespace mkit_look_test {
namespace {

// Puts the default light palette back after a test that changed it.
class ModernLook : public ::testing::Test {
protected:
    void TearDown() override { apply_theme("Kesto", false); }
};

TEST_F(ModernLook, ColoursFollowLightAndDarkThemes) {
    apply_theme("Kesto", false);
    EXPECT_FALSE(mui::dark_theme());
    EXPECT_EQ(mui::soft_line_colour(), rgb(230, 235, 243));
    EXPECT_EQ(mui::good_colour(), rgb(18, 138, 79));
    EXPECT_EQ(mui::bad_colour(), rgb(214, 58, 58));
    apply_theme("Kesto", true);
    EXPECT_TRUE(mui::dark_theme());
    EXPECT_EQ(mui::good_colour(), rgb(94, 224, 149));
    EXPECT_EQ(mui::bad_colour(), rgb(255, 132, 132));
}

TEST_F(ModernLook, CardAndPillAreDrawnAtScale) {
    plat::Canvas canvas(400, 200);
    canvas.set_trace(true);
    Painter p(canvas, 2.0);
    mui::draw_card(p, 10, 10, 100, 50);
    const int pill_w = p.text_width("Paid", 3) + 18;
    mui::draw_pill(p, 20, 80, "Paid", rgb(1, 2, 3), rgb(4, 5, 6));
    const auto& t = canvas.trace();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].kind, plat::TraceItem::RoundRect);
    EXPECT_EQ(t[0].rect, (plat::Rect{22, 24, 222, 124}));  // the shadow, one right and two down
    EXPECT_EQ(t[0].color, theme_shadow);
    EXPECT_EQ(t[1].rect, (plat::Rect{20, 20, 220, 120}));
    EXPECT_EQ(t[1].color, theme_card);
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(mui::qty_text(c.qty), c.text);
    }
}

}  // namespace
}  // namespace mkit_look_test
