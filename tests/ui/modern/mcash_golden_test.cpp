// Cash & Bank, Fixed Assets and Reports at 1280 x 800 in the Modern frame,
// compared with stored pictures (tests/fixtures/ui/modern_cash_bank.png,
// modern_fixed_assets.png, modern_reports.png; KP_UPDATE_FIXTURES=1 writes
// them again after an intended change of the drawing).
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/mcash_fixture.h"
#include "ui/modern/assets.h"
#include "ui/modern/cash_bank.h"
#include "ui/modern/report_list.h"

namespace mcash_test {
namespace {

class McashGolden : public McashApp {
protected:
    // Cash, two banks and a staff account with a few entries on cash.
    void money_company() {
        Ledger c = *books().ledger_by_id(cash());
        c.opening = 2500000;
        books().save_ledger(c);
        const std::int64_t hdfc = make_bank("HDFC Current", "50100234", true, "shop@hdfc", 12000000);
        make_bank("SBI Savings", "", false, "", -450000);
        make_party("Ravi Runner", true, 300000);
        const std::int64_t sales = make_ledger("Counter Sales", "Sales Accounts");
        const std::int64_t rent = make_ledger("Shop Rent", "Indirect Expenses");
        const std::int64_t asha = make_party("Asha Traders");
        classic("Receipt", 20260505, {{cash(), 1850000}, {sales, -1850000}});
        quick_money("in", asha, 725050, cash(), 20260512);
        classic("Payment", 20260601, {{rent, 1500000}, {cash(), -1500000}});
        classic("Contra", 20260608, {{hdfc, 1000000}, {cash(), -1000000}});
    }
};

TEST_F(McashGolden, CashAndBankAt1280By800) {
    money_company();
    show<mui::CashBank>("cashbank");
    ASSERT_TRUE(h.drawn_text_contains("Cash - transactions"));
    h.move(h.app().sidebar_w + 150, 300);  // the pointer over the first bank card
    h.repaint();
    EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), "modern_cash_bank"));
}

TEST_F(McashGolden, FixedAssetsAt1280By800) {
    const std::int64_t tools = make_party("Tools Co");
    asset_bill("Lathe Machine", tools, 10000000, 20260510, 15);
    asset_bill("Delivery Van", 0, 50000000, 20260602);
    make_ledger("Old Furniture", "Fixed Assets", 2000000);
    show<mui::Assets>("assets");
    ASSERT_TRUE(h.drawn_text_contains("Asset Register"));
    EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), "modern_fixed_assets"));
}

TEST_F(McashGolden, ReportsAt1280By800) {
    show<mui::Reports>("reports");
    ASSERT_TRUE(h.drawn_text_contains("Reports for 1-Apr-26 to 31-Mar-27"));
    const auto day_book = drawn("Day Book");
    ASSERT_EQ(day_book.size(), 1u);
    h.move(day_book[0].rect.x1 + 20, day_book[0].rect.y1 + 20);  // the hover border
    h.repaint();
    EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), "modern_reports"));
}

}  // namespace
}  // namespace mcash_test
