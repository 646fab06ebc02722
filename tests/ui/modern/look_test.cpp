// The Modern colours that follow the theme, and quantity texts.
#include <gtest/gtest.h>

#include "app/theme.h"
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
