// The opening batches card and the serial numbers card at 1280 x 800
// compared with reference pictures. After an intended change of the
// drawing, run the test with KP_UPDATE_FIXTURES=1, look at the new pictures
// in tests/fixtures/ui and commit them.
#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/mbatch_fixture.h"
#include "ui/modern/hooks.h"

namespace mbatch_test {
namespace {

using BatchGolden = SerialCards;

TEST_F(BatchGolden, OpeningBatchesWithExpiry) {
    mui::open_batches(h.app(), "Opening stock - batches: Paracetamol 500", 12, true, 4250,
                      {{"PCM-2401", 120, 42.5, 20270331}, {"PCM-2405", 80, 44, 20270930}},
                      [](std::vector<quick::OpenBatch>) {});
    auto* s = dynamic_cast<mui::MScreen*>(h.app().top_screen());
    ASSERT_TRUE(s);
    s->kit.focus(-1);
    h.advance(10000);
    plat::Canvas canvas(1280, 800);
    h.app().paint(canvas, plat::Rect{0, 0, 1280, 800});
    EXPECT_TRUE(toolkit_test::matches_golden(canvas, "modern_opening_batches"));
}

TEST_F(BatchGolden, SerialNumbersOfASaleLine) {
    mui::MScreen* s = card_for(quick::kSale, "4", "B7");
    ASSERT_NE(s, nullptr);
    s->kit.find("s1")->text = "A1";
    s->kit.focus(-1);
    h.advance(10000);
    plat::Canvas canvas(1280, 800);
    h.app().paint(canvas, plat::Rect{0, 0, 1280, 800});
    EXPECT_TRUE(toolkit_test::matches_golden(canvas, "modern_serial_numbers"));
}

}  // namespace
}  // namespace mbatch_test
