// The expense form at 1280 x 800 compared with a reference picture, so that
// any change in how it looks is seen. After an intended change of the
// drawing, run the test with KP_UPDATE_FIXTURES=1, look at the new picture
// in tests/fixtures/ui and commit it.
#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/mexpense_fixture.h"

namespace mexpense_test {
namespace {

class ExpenseGolden : public ExpenseBooks {};

TEST_F(ExpenseGolden, ExpenseWithItcFromCash) {
    mui::ExpenseForm& f = open_bill(false, 0);
    fill(f, "Rent", "Mohan Suppliers", "12500", "18", "Yes", "Cash");
    f.kit.find("bill")->text = "MS/2026/114";
    f.kit.find("note")->text = "Shop rent for June";
    h.repaint();
    plat::Canvas canvas(1280, 800);
    h.app().paint(canvas, plat::Rect{0, 0, 1280, 800});
    EXPECT_TRUE(toolkit_test::matches_golden(canvas, "modern_expense_form"));
}

}  // namespace
}  // namespace mexpense_test
