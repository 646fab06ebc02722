// The home menu of a fixture company drawn at 1280 x 800 and compared with a
// committed reference image, so that any change in how it looks is seen.
//
// On a mismatch the drawn image is written to the test's working folder (the
// build folder) as gateway_home.actual.png. After an intended change of the
// drawing, run the test with KP_UPDATE_FIXTURES=1 to write a new reference
// into tests/fixtures/ui, look at it, and commit it.
#include <cstdlib>
#include <filesystem>

#include "app/painter.h"
#include "app/theme.h"
#include "tests/ui/classic/menus/menus_fixture.h"
#include "tests/ui/classic/png_image.h"

namespace menus_test {
namespace {

namespace fs = std::filesystem;

class GatewayImageTest : public MenusTest {};

TEST_F(GatewayImageTest, HomeMenuLooksAsCommitted) {
    apply_theme("Kesto", false);
    open_company();
    set_dates(20260812, 20260401, 20270331);
    Gateway* g = home();
    ASSERT_NE(g, nullptr);
    h.script("{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}");  // "Balance Sheet" selected
    ASSERT_EQ(g->items[g->current].label, "Balance Sheet");

    const int W = 1280, H = 800;
    plat::Canvas canvas(W, H);
    {
        Painter p(canvas, 1.0);
        g->paint(p, plat::Rect{0, 0, W, H});
    }
    EXPECT_TRUE(toolkit_test::matches_golden(canvas, "gateway_home"));
}

}  // namespace
}  // namespace menus_test
