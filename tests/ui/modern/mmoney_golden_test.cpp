// The money, journal and transfer forms at 1280 x 800 compared with reference
// pictures, so that any change in how they look is seen. After an intended
// change of the drawing, run the test with KP_UPDATE_FIXTURES=1, look at the
// new pictures in tests/fixtures/ui and commit them.
#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/mmoney_fixture.h"

namespace mmoney_test {
namespace {

class MoneyGolden : public MoneyBooks {
protected:
    ::testing::AssertionResult frame_matches(const std::string& name) {
        plat::Canvas canvas(1280, 800);
        h.app().paint(canvas, plat::Rect{0, 0, 1280, 800});
        return toolkit_test::matches_golden(canvas, name);
    }
};

TEST_F(MoneyGolden, PaymentInWithBills) {
    bill(ravi, "S-1", 100000, 20260501);
    bill(ravi, "S-2", 200000, 20260502);
    bill(ravi, "S-3", 50000, 20260503);
    mui::new_money(h.app(), "in", 0, ravi);
    auto* f = top<mui::MoneyForm>();
    ASSERT_TRUE(f);
    f->kit.focus_key("al_S-1");
    h.press(plat::VK_RETURN);
    f->kit.focus_key("al_S-3");
    h.type(" ");
    f->kit.focus(-1);
    EXPECT_TRUE(frame_matches("modern_money_payin_bills"));
}

TEST_F(MoneyGolden, JournalGrid) {
    const std::int64_t rent = ledger("Rent", "Indirect Expenses");
    const std::int64_t power = ledger("Electricity", "Indirect Expenses");
    const std::int64_t id = voucher("Journal", {{rent, 100000}, {power, 50050}, {cash, -150050}});
    mui::new_journal(h.app(), false, id);
    ASSERT_TRUE(top<mui::JournalForm>());
    EXPECT_TRUE(frame_matches("modern_journal_grid"));
}

TEST_F(MoneyGolden, TransferFromCashToBank) {
    mui::new_journal(h.app(), true, 0);
    auto* f = top<mui::TransferForm>();
    ASSERT_TRUE(f);
    set_pick(*f, "from", cash, "Cash");
    set_pick(*f, "to", bank, "State Bank");
    f->kit.find("amount")->text = "12500";
    f->kit.find("note")->text = "Deposit of the day's takings";
    f->kit.focus(-1);
    EXPECT_TRUE(frame_matches("modern_transfer_cash_bank"));
}

}  // namespace
}  // namespace mmoney_test
