// A viewed balance sheet at 1280 x 800 in the Modern frame, compared with a
// stored picture (tests/fixtures/ui/modern_balance_sheet.png;
// KP_UPDATE_FIXTURES=1 writes it again after an intended change).
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/mviewer_fixture.h"

namespace mviewer_test {
namespace {

class ViewerGolden : public ViewerApp {};

TEST_F(ViewerGolden, ViewedBalanceSheetAt1280By800) {
    const std::int64_t capital = ledger("Partner Capital", "Capital Account");
    voucher("Receipt", 20260405, cash, capital, 50000000);
    voucher("Sales", 20260502, party, sales, 1180000, party);
    voucher("Purchase", 20260503, purchase, party, 500000, party);
    voucher("Receipt", 20260610, cash, party, 300000, party);
    voucher("Payment", 20260611, rent, bank, 45000, 0, "June rent");
    voucher("Contra", 20260612, bank, cash, 2000000);
    mui::MReport* r = open_report("bs");
    ASSERT_NE(r, nullptr);
    h.press(plat::VK_F1, false, true);  // detailed, with its level buttons
    h.advance(10000);                   // the messages have gone
    h.move(h.app().sidebar_w + 300, 345);  // the pointer over a linked row
    h.repaint();
    ASSERT_TRUE(h.drawn_text_contains("Partner Capital"));
    EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), "modern_balance_sheet"));
}

}  // namespace
}  // namespace mviewer_test
