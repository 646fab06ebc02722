// The quick document form at 1280 x 800 compared with reference pictures: a
// new sale invoice with lines and payments, and a saved one opened to view.
// After an intended change of the drawing, run the test with
// KP_UPDATE_FIXTURES=1, look at the new pictures in tests/fixtures/ui and
// commit them.
#include <gtest/gtest.h>

#include "foundation/db.h"
#include "platform/canvas.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/mdoc_fixture.h"

namespace mdoc_test {
namespace {

using DocGolden = DocForms;

TEST_F(DocGolden, NewSaleWithLinesAndPayments) {
    mui::DocForm& f = open();
    fill_sale();
    put(pay_key("pm", 1), "UPI / Merchant QR");
    f.kit.focus(-1);
    h.advance(10000);
    plat::Canvas canvas(1280, 800);
    h.app().paint(canvas, plat::Rect{0, 0, 1280, 800});
    EXPECT_TRUE(toolkit_test::matches_golden(canvas, "modern_sale_invoice_new"));
}

TEST_F(DocGolden, SavedSaleViewed) {
    open();
    fill_sale();
    h.ctrl('A');
    ASSERT_FALSE(form());
    open(quick::kSale, db::query_int(books().db, "SELECT MIN(id) FROM vouchers"));
    h.advance(10000);
    plat::Canvas canvas(1280, 800);
    h.app().paint(canvas, plat::Rect{0, 0, 1280, 800});
    EXPECT_TRUE(toolkit_test::matches_golden(canvas, "modern_sale_invoice_viewed"));
}

}  // namespace
}  // namespace mdoc_test
