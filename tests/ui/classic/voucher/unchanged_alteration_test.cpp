// A saved voucher reopened and walked through with Enter alone, then
// accepted, must come back exactly as it was: Enter over a stored value
// keeps it, whatever the list under the cell would offer first.
#include <map>

#include "app/popups.h"
#include "tests/ui/classic/voucher/voucher_fixture.h"

namespace vt {
namespace {

class UnchangedAlteration : public VoucherTest {
protected:
    std::map<std::string, std::int64_t> amounts(const Voucher& v) {
        std::map<std::string, std::int64_t> got;
        for (const ::Entry& e : v.entries) got[b().ledger_name(e.ledger)] += e.amount;
        return got;
    }
};

TEST_F(UnchangedAlteration, EnterThroughEveryCellKeepsTheVoucher) {
    struct Case {
        const char* name;
        const char* type;
        const char* keys;
    };
    const Case cases[] = {
        {"receipt from a party into the bank", "Receipt", "{ENTER}HDFC Bank{ENTER}Wages{ENTER}1000{ENTER}^a"},
        {"payment to two ledgers", "Payment", "{ENTER}{ENTER}Rent{ENTER}1000{ENTER}Wages{ENTER}500{ENTER}^a"},
        {"contra", "Contra", "{ENTER}HDFC Bank{ENTER}Cash{ENTER}5,000{ENTER}^a"},
        {"journal", "Journal", "{ENTER}{ENTER}Rent{ENTER}700{ENTER}{ENTER}HDFC Bank{ENTER}^a"},
        {"sales invoice", "Sales",
         "{ENTER}{ENTER}{ENTER}Ravi Traders{ENTER}{ENTER}Sales{ENTER}Widget{ENTER}2{ENTER}{ENTER}1000{ENTER}{ENTER}{ENTER}^a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.type);
        h.script(c.keys);
        for (int i = 0; i < 3 && h.top<GridPopup>(); ++i) h.ctrl('A');
        const std::int64_t id = last_id();
        ASSERT_GT(id, 0);
        const Voucher before = b().load_voucher(id);
        ASSERT_EQ(b().check_voucher(before), "");
        while (h.top<VoucherScreen>()) app().pop();

        open("", id);
        // Enter until the screen asks to accept (or gives up after many cells).
        for (int i = 0; i < 60 && !h.top<ConfirmBox>(); ++i) {
            h.press(plat::VK_RETURN);
            for (int j = 0; j < 3 && h.top<GridPopup>(); ++j) h.ctrl('A');
        }
        ASSERT_NE(h.top<ConfirmBox>(), nullptr) << h.top<VoucherScreen>()->error;
        h.type("y");
        EXPECT_NE(h.status().find("Altered"), std::string::npos) << h.status();
        const Voucher after = b().load_voucher(id);
        EXPECT_EQ(amounts(after), amounts(before));
        EXPECT_EQ(after.party, before.party);
        while (h.top<VoucherScreen>() || h.top<ConfirmBox>()) app().pop();
    }
}

}  // namespace
}  // namespace vt
