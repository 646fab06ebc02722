// The header row of the Modern tables (the titles placed in their columns)
// and buttons given an icon glyph on a desktop without the icon font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/painter.h"
#include "app/theme.h"
#include "platform/canvas.h"
#include "ui/modern/helpers.h"
#include "ui/modern/kit.h"
#include "ui/modern/look.h"

namespace mlist_header_test {
namespace {

// The expected trace of one title: its text, the padded area it is drawn in and its side.
struct HeaderCell {
    const char* title;
    plat::Rect rect;
    plat::Align align;
};

TEST(ModernTableHeader, TitlesSitInTheirColumnsWithPadding) {
    plat::Canvas canvas(1000, 200);
    canvas.set_trace(true);
    Painter p(canvas, 1.0);
    // A width of 0 takes what the others leave: 700 - 110 - 180 = 410 for "Party".
    std::vector<mui::Column> columns = {{"Date", 110, 'l'}, {"Party", 0, 'l'}, {"Amount", 180, 'r'}};
    // Must run before the header is drawn, since it writes the final widths into the columns.
    mui::fit_columns(columns, 700);
    // Starting at x = 30, the columns span 30 to 140, 140 to 550 and 550 to 730. Titles are inset
    // by 10 on both sides, hence 40 to 130 for "Date".
    mui::draw_header(p, 30, 146, columns);
    const HeaderCell want[] = {
        {"Date", {40, 146, 130, 178}, plat::Align::Left},
        {"Party", {150, 146, 540, 178}, plat::Align::Left},
        {"Amount", {560, 146, 720, 178}, plat::Align::Right},
    };
    const auto& trace = canvas.trace();
    ASSERT_EQ(trace.size(), 3u) << "titles only: no background, no line";
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].title);
        EXPECT_EQ(trace[i].text, want[i].title);
        EXPECT_EQ(trace[i].rect, want[i].rect);
        EXPECT_EQ(trace[i].align, want[i].align);
        EXPECT_EQ(trace[i].color, theme::muted);
    }
}

TEST(ModernTableHeader, ButtonWithAnIconCentresItsCaptionWithoutTheFont) {
    plat::Canvas canvas(400, 100);
    canvas.set_trace(true);
    Painter p(canvas, 1.0);
    // Without the icon font draw_icon returns false and paints nothing, so a caller can fall back
    // to plain text. The test expects a machine that lacks the font.
    EXPECT_FALSE(mui::draw_icon(p, 0, 0, 14, 0xE74E, theme::text));
    EXPECT_TRUE(canvas.trace().empty());
    mui::Kit kit;
    int hits = 0;
    kit.button(p, 20, 10, 160, 36, "Share", 1, [&] { ++hits; }, 0xE72D);
    const auto& trace = canvas.trace();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[1].text, "Share");
    // The caption gets the full button, 20 to 180, with no room held back for the missing icon;
    // otherwise it would sit off centre.
    EXPECT_EQ(trace[1].rect, (plat::Rect{20, 10, 180, 46}));
    EXPECT_EQ(trace[1].align, plat::Align::Center);
    EXPECT_TRUE(kit.click(25, 15));
    EXPECT_EQ(hits, 1);
}

}  // namespace
}  // namespace mlist_header_test
