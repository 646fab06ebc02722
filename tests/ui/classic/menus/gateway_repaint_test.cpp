// Up and Down on the home menu repaint the row left and the row chosen, and
// leave the very picture a whole repaint draws, also when the choice wraps
// round from the first row to the last and when the menu is rebuilt with
// other rows between two keys.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/ui/classic/menus/menus_fixture.h"

namespace menus_test {
namespace {

class GatewayRepaintTest : public MenusTest {
protected:
    std::vector<std::uint8_t> pixels() {
        const plat::Canvas& c = h.platform().frame();
        return {c.data(), c.data() + static_cast<std::ptrdiff_t>(c.stride()) * c.height()};
    }
    // The frame's rows where the two pictures differ (empty: none).
    std::string differing_rows(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        const plat::Canvas& c = h.platform().frame();
        std::string out;
        for (int y = 0; y < c.height() && out.size() < 80; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * c.stride();
            if (std::memcmp(a.data() + at, b.data() + at, static_cast<std::size_t>(c.stride())) != 0)
                out += std::to_string(y) + " ";
        }
        return out;
    }
};

TEST_F(GatewayRepaintTest, UpAndDownRepaintTwoRowsAndLeaveTheWholePicture) {
    open_company();
    h.repaint();
    Gateway* g = home();
    ASSERT_NE(g, nullptr);
    const plat::Canvas& frame = h.platform().frame();
    const long long window = 1LL * frame.width() * frame.height();
    struct Case {
        const char* name;
        int vk;
        bool rebuild;  // the menu rebuilt without inventory first (other rows)
        bool rows;     // two rows repainted, not the page
    };
    const Case cases[] = {
        {"Down", plat::VK_DOWN, false, true},
        {"Down again", plat::VK_DOWN, false, true},
        {"Up", plat::VK_UP, false, true},
        {"Up to the first row", plat::VK_UP, false, true},
        {"Up wraps round to the last", plat::VK_UP, false, true},
        {"Down wraps round to the first", plat::VK_DOWN, false, true},
        {"Down after the rows were rebuilt", plat::VK_DOWN, true, false},
        {"Down once painted again", plat::VK_DOWN, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rebuild) {
            h.app().books.company.f_inventory = !h.app().books.company.f_inventory;
            g->build();
        }
        const int was = g->current;
        h.press(c.vk);
        EXPECT_NE(g->current, was);
        long long painted = 0;
        for (const plat::Rect& r : h.platform().last_paint_parts()) painted += 1LL * r.width() * r.height();
        if (c.rows) {
            EXPECT_LE(h.platform().last_paint_parts().size(), 2u);  // rows one under the other join
            EXPECT_LT(painted * 20, window) << painted << " of " << window;
        }
        const std::vector<std::uint8_t> partial = pixels();
        h.repaint();
        ASSERT_EQ(h.platform().last_paint_area(), (plat::Rect{0, 0, frame.width(), frame.height()}));
        EXPECT_EQ(differing_rows(partial, pixels()), "");
    }
}

}  // namespace
}  // namespace menus_test
