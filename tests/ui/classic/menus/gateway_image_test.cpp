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
    const fs::path reference = testsupport::fixtures_dir() / "ui" / "gateway_home.png";
    const fs::path actual = fs::current_path() / "gateway_home.actual.png";
    if (const char* update = std::getenv("KP_UPDATE_FIXTURES"); update && std::string(update) == "1") {
        fs::create_directories(reference.parent_path());
        ASSERT_TRUE(canvas.write_png(reference.string()));
    }
    ASSERT_TRUE(fs::exists(reference)) << "no reference image " << reference;
    ASSERT_TRUE(canvas.write_png(actual.string()));
    const toolkit_test::PngImage want = toolkit_test::read_png(reference.string());
    const toolkit_test::PngImage got = toolkit_test::read_png(actual.string());
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);

    // Font hinting and anti-aliasing may differ a little between machines:
    // small colour differences and 0.1 % of differing pixels are allowed.
    long differing = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const std::uint8_t* a = got.at(x, y);
            const std::uint8_t* b = want.at(x, y);
            for (int k = 0; k < 3; ++k)
                if (std::abs(a[k] - b[k]) > 64) {
                    ++differing;
                    break;
                }
        }
    const long allowed = static_cast<long>(got.width) * got.height / 1000;
    EXPECT_LE(differing, allowed) << differing << " pixels differ; the drawn image is " << actual;
    if (differing <= allowed) fs::remove(actual);
}

}  // namespace
}  // namespace menus_test
