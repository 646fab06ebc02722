// The Modern home at 1280 x 800 over a fixed company and date, compared with
// a stored picture (tests/fixtures/ui/modern_home.png; KP_UPDATE_FIXTURES=1
// writes it again after an intended change of the drawing).
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/mdash_fixture.h"

namespace mdash_test {
namespace {

class MdashGolden : public MdashApp {};

TEST_F(MdashGolden, HomeAt1280By800) {
    const std::int64_t ravi = ledger("Ravi Stores", "Sundry Debtors", 0, true);
    const std::int64_t delhi = ledger("Delhi Mart", "Sundry Debtors", 0, true);
    const std::int64_t mohan = ledger("Mohan Suppliers", "Sundry Creditors", 0, true);
    const std::int64_t tea = goods("Assam Tea", 250, 5);
    const std::int64_t sugar = goods("Sugar", 45);
    quick_doc(quick::kPurchase, mohan, 20260410, tea, 200, 180);
    quick_doc(quick::kPurchase, mohan, 20260411, sugar, 300, 38);
    quick_doc(quick::kSale, ravi, 20260420, tea, 40, 250);
    quick_doc(quick::kSale, delhi, 20260515, sugar, 100, 45, 200000);
    quick_doc(quick::kSale, ravi, 20260602, tea, 30, 250, 787500);
    quick_doc(quick::kSale, delhi, 20260608, sugar, 50, 45);
    classic("Sales", 20260610, ravi, sales_ledger(), 1250000, "CL-1");
    classic("Payment", 20260612, ledger("Shop Rent", "Indirect Expenses"), books().ledger_by_name("Cash")->id,
            1500000);
    home();
    h.advance(10000);  // the opening messages have gone
    h.move(h.app().sidebar_w + 100, 190);  // the pointer over the first card
    h.repaint();
    ASSERT_TRUE(h.drawn_text_contains("You'll Receive"));
    EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), "modern_home"));
}

}  // namespace
}  // namespace mdash_test
