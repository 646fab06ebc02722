// The voucher screen's type switch: every switching key of the voucher-type
// key map replaces the screen by one of the key's type and says so on the
// status line, on a new voucher as on an altered one.
#include "tests/ui/classic/voucher/voucher_fixture.h"
#include "ui/classic/pickers.h"

namespace vt {
namespace {

class TypeSwitch : public VoucherTest {
protected:
    void add_masters() override {
        VoucherTest::add_masters();
        // Payroll, orders and rejection notes have voucher types only with
        // their company features on.
        for (const char* f : {"f_payroll", "f_orders", "f_rejections"}) b().set_meta(f, "1");
    }

    static std::string changed(const std::string& type) {
        return "Type changed to " + type + " - save (Ctrl+A) to keep it, Esc leaves the voucher as it was";
    }
};

TEST_F(TypeSwitch, EverySwitchingKeyOpensItsTypeWithTheMessage) {
    struct Case {
        const char* name;
        const char* from;
        int vk;
        bool ctrl, alt;
        const char* to;
        bool asks;  // the base has several types: the picker comes first
    };
    const Case cases[] = {
        {"F4", "Sales", plat::VK_F4, false, false, "Contra", false},
        {"Ctrl+F4", "Sales", plat::VK_F4, true, false, "Payroll", false},
        {"F5", "Sales", plat::VK_F5, false, false, "Payment", false},
        {"Alt+F5", "Sales", plat::VK_F5, false, true, "Debit Note", false},
        {"F6", "Sales", plat::VK_F6, false, false, "Receipt", false},
        {"Alt+F6", "Sales", plat::VK_F6, false, true, "Credit Note", false},
        {"Ctrl+F6 on Sales", "Sales", plat::VK_F6, true, false, "Rejections In", false},
        {"Ctrl+F6 on Purchase", "Purchase", plat::VK_F6, true, false, "Rejections Out", false},
        {"F7", "Sales", plat::VK_F7, false, false, "Journal", false},
        {"Alt+F7", "Sales", plat::VK_F7, false, true, "Stock Journal", false},
        {"Ctrl+F7", "Sales", plat::VK_F7, true, false, "Physical Stock", false},
        {"F8 on Sales", "Sales", plat::VK_F8, false, false, "Sales", false},
        {"F8 on Payment", "Payment", plat::VK_F8, false, false, "Sales", false},
        {"Alt+F8", "Sales", plat::VK_F8, false, true, "Credit Note", false},
        {"Ctrl+F8 on Sales", "Sales", plat::VK_F8, true, false, "Sales Order", false},
        {"Ctrl+F8 on Purchase", "Purchase", plat::VK_F8, true, false, "Purchase Order", false},
        {"F9", "Sales", plat::VK_F9, false, false, "Purchase", true},
        {"Alt+F9", "Sales", plat::VK_F9, false, true, "Debit Note", false},
        {"Ctrl+F9", "Sales", plat::VK_F9, true, false, "Purchase Order", false},
        {"Ctrl+F10", "Sales", plat::VK_F10, true, false, "Memorandum", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoucherScreen& old = open(c.from);
        old.narration = "carried";
        app().show_message("");
        const std::size_t depth = h.depth();
        h.press(c.vk, c.ctrl, c.alt);
        if (c.asks) {
            ASSERT_NE(h.top<TypePick>(), nullptr) << h.top_title();
            h.press(plat::VK_RETURN);  // the first type of the base: the one named like it
        }
        auto* s = h.top<VoucherScreen>();
        ASSERT_NE(s, nullptr) << h.top_title() << " / " << h.status();
        EXPECT_EQ(s->type_name(), c.to);
        EXPECT_EQ(s->narration, "carried");  // a fresh screen, filled from the old one
        EXPECT_FALSE(s->altering);
        EXPECT_EQ(h.depth(), depth);
        EXPECT_EQ(h.status(), changed(c.to));
        EXPECT_FALSE(h.status_error());
        while (h.depth() > 1) app().pop();
    }
}

// A new voucher with nothing typed has nothing to keep: its switch is quiet.
TEST_F(TypeSwitch, AnUntouchedNewVoucherSwitchesWithoutAWord) {
    for (int vk : {plat::VK_F6, plat::VK_F4, plat::VK_F5}) {
        SCOPED_TRACE(vk);
        open("Sales");
        app().show_message("");
        h.press(vk);
        ASSERT_NE(h.top<VoucherScreen>(), nullptr);
        EXPECT_EQ(h.status(), "");
        while (h.depth() > 1) app().pop();
    }
}

TEST_F(TypeSwitch, ASavedVoucherSaysItsTypeChangedAndWhenItIsBack) {
    open("Payment");
    h.script("{ENTER}{ENTER}Rent{ENTER}1000{ENTER}^a");
    ASSERT_EQ(vouchers(), 1);
    app().pop();
    open("", last_id());
    h.press(plat::VK_F4);
    auto* s = h.top<VoucherScreen>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(h.status(), changed("Contra"));
    EXPECT_TRUE(s->altering);
    h.press(plat::VK_F5);
    EXPECT_EQ(h.status(), "Back to the voucher's own type");
}

}  // namespace
}  // namespace vt
