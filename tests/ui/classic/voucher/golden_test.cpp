// The drawing of a sales invoice (two items, CGST and SGST lines, HSN-wise
// notes, balances and the totals band) at 1280 x 800, compared with a
// reference image so that any change in how the voucher screen looks is seen.
//
// On a mismatch the drawn image is written to the build folder as
// sales_invoice.actual.png. After an intended change of the drawing, run the
// test with KP_UPDATE_FIXTURES=1 to write a new reference into
// tests/fixtures/ui, look at it, and commit it.
#include <cstdlib>
#include <filesystem>

#include "app/painter.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/classic/voucher/voucher_fixture.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

class Golden : public VoucherTest {};

TEST_F(Golden, SalesInvoiceAt1280x800) {
    VoucherScreen& s = open("Sales");
    h.script("{ENTER}INV-77{ENTER}12-4{ENTER}Ravi Traders{ENTER}{ENTER}Sales{ENTER}"
             "Widget{ENTER}2{ENTER}{ENTER}1000{ENTER}{ENTER}{ENTER}"
             "Gadget{ENTER}3{ENTER}{ENTER}500{ENTER}{ENTER}{ENTER}");
    s.narration = "Goods as per order 12 of 10-Apr";
    s.rebuild();
    s.focus("narr");

    const int W = 1280, H = 800;
    app().view_width = W;
    app().view_height = H;
    plat::Canvas canvas(W, H);
    {
        Painter p(canvas, 1.0);
        s.paint(p, plat::Rect{0, 0, W, H});
    }
    ASSERT_EQ(s.error, "");
    EXPECT_TRUE(toolkit_test::matches_golden(canvas, "sales_invoice"));
}

}  // namespace
}  // namespace vt
