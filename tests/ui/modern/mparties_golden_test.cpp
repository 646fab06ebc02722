// The parties section with Asha Traders' card and the items section with the
// Widget's card at 1280 x 800, compared with reference pictures. After an
// intended change of the drawing, run the test with KP_UPDATE_FIXTURES=1,
// look at the new pictures in tests/fixtures/ui and commit them.
#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/mparties_fixture.h"

namespace mparties_test {
namespace {

using PartiesGolden = PartiesCompany;

TEST_F(PartiesGolden, PartiesWithThePartyCardAndItemsWithTheItemCard) {
    struct Case {
        const char* section;
        std::int64_t chosen;
        const char* golden;
    };
    const Case cases[] = {
        {"parties", asha, "modern_parties_card"},
        {"items", widget, "modern_items_card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        mui::Master* m = show(c.section);
        ASSERT_TRUE(m);
        m->selected = c.chosen;
        plat::Canvas canvas(1280, 800);
        h.app().paint(canvas, plat::Rect{0, 0, 1280, 800});
        EXPECT_TRUE(toolkit_test::matches_golden(canvas, c.golden));
    }
}

}  // namespace
}  // namespace mparties_test
