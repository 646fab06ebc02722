// The item and payment lines of the quick document form: an item chosen on
// the last of 30 lines (the table scrolls, the focus and the new empty line
// stay right; run under AddressSanitizer too), removing lines and the focus,
// the accounts a payment mode keeps or replaces, and the serial numbers of
// a serial-tracked item.
#include <gtest/gtest.h>

#include <string>

#include "foundation/db.h"
#include "quick/masters.h"
#include "tests/ui/modern/mdoc_fixture.h"

namespace mdoc_test {
namespace {

using mui::DocForm;

TEST_F(DocForms, AnItemChosenOnTheLastOfThirtyLines) {
    DocForm& f = open();
    put("party", "Ravi Traders");
    for (std::size_t i = 0; i < 30; ++i) put(line_key("i", i), i % 2 ? "USB Cable" : "Phone Case");
    ASSERT_EQ(f.item_rows.size(), 31u);  // 30 chosen and the empty one
    EXPECT_EQ(f.kit.value(line_key("q", 29)), "1");
    EXPECT_TRUE(h.drawn_text_contains("31 lines - Tab / Enter moves through them"));
    // The focus went on to the quantity of line 30, which the table shows.
    ASSERT_GE(f.kit.focused, 0);
    EXPECT_EQ(f.kit.fields[static_cast<std::size_t>(f.kit.focused)].key, line_key("q", 29));
    EXPECT_TRUE(f.kit.find(line_key("q", 29))->box[0] >= 0);
    EXPECT_GT(f.table_scroll, 0);
    // 15 x 118 + 15 x 56
    EXPECT_EQ(f.totals.total, 261000);
    // Back to line 12: the table scrolls up to show it.
    f.kit.focus_key(line_key("q", 11));
    h.repaint();
    EXPECT_LE(f.table_scroll, 11);
    EXPECT_GE(f.kit.find(line_key("q", 11))->box[0], 0);
    // Tab moves through the lines below the view as well.
    h.press(plat::VK_TAB);
    h.press(plat::VK_TAB);
    EXPECT_EQ(f.kit.fields[static_cast<std::size_t>(f.kit.focused)].key, line_key("i", 12));
    h.ctrl('A');
    ASSERT_FALSE(form()) << f.kit.error;
}

TEST_F(DocForms, RemovingLinesKeepsTheFocusRight) {
    DocForm& f = open();
    // The only line cannot be removed.
    f.remove_row(f.item_rows[0]);
    EXPECT_EQ(f.item_rows.size(), 1u);
    put("party", "Ravi Traders");
    put(line_key("i", 0), "Phone Case");
    put(line_key("i", 1), "USB Cable");
    ASSERT_EQ(f.item_rows.size(), 3u);
    // The focused line goes: no focus is left on another field.
    f.kit.focus_key(line_key("q", 0));
    const int first = f.item_rows[0];
    f.remove_row(first);
    EXPECT_EQ(f.kit.focused, -1);
    EXPECT_EQ(f.item_rows.size(), 2u);
    EXPECT_EQ(f.totals.total, 5600);
    // A line before the focused field goes: the focus stays on that field.
    put(line_key("i", 1), "Phone Case");
    f.kit.focus_key(line_key("p", 1));
    f.remove_row(f.item_rows[0]);
    ASSERT_GE(f.kit.focused, 0);
    EXPECT_EQ(f.kit.fields[static_cast<std::size_t>(f.kit.focused)].key, line_key("p", 0));
    // The only payment line removed leaves an empty one.
    f.remove_pay(f.pay_rows[0]);
    ASSERT_EQ(f.pay_rows.size(), 1u);
    EXPECT_EQ(f.kit.value(pay_key("pm", 0)), "");
    EXPECT_TRUE(f.changed);
}

TEST_F(DocForms, APaymentModeKeepsAnAccountThatFits) {
    quick::Bank hdfc;
    hdfc.name = "HDFC Current";
    quick::save_bank(books(), hdfc);
    quick::Bank sbi;
    sbi.name = "SBI Savings";
    const std::int64_t sbi_id = quick::save_bank(books(), sbi);
    DocForm& f = open();
    sale_line();
    put(pay_key("pm", 0), "Cheque");
    EXPECT_EQ(f.kit.value(pay_key("pl", 0)), "HDFC Current");  // the first bank
    put(pay_key("pl", 0), "SBI Savings");
    put(pay_key("pm", 0), "Bank Transfer");
    EXPECT_EQ(f.kit.value(pay_key("pl", 0)), "SBI Savings");
    EXPECT_EQ(f.kit.find(pay_key("pl", 0))->id, sbi_id);
    put(pay_key("pm", 0), "Cash");
    EXPECT_EQ(f.kit.value(pay_key("pl", 0)), "Cash");
    put(pay_key("pm", 0), "Card");
    EXPECT_EQ(f.kit.find(pay_key("pr", 0))->placeholder, "Cheque / UTR / ref. no.");
    // Creating an account for cash is refused with a word.
    f.kit.focus_key(pay_key("pm", 0));
    f.kit.find(pay_key("pm", 0))->text = "Cash";
    f.kit.find(pay_key("pl", 0))->create("Petty Cash");
    EXPECT_EQ(h.status(), "Cash and exchange need no new account");
}

TEST_F(DocForms, SerialNumbersAreAskedForWhenTheCountDiffers) {
    quick::Item phone;
    phone.name = "Smart Phone";
    phone.gst_rate = 18;
    phone.sale_price = 10000;
    phone.serials = true;
    quick::save_item(books(), phone);
    DocForm& f = open();
    put("party", "Ravi Traders");
    put(line_key("i", 0), "Smart Phone");
    EXPECT_TRUE(f.kit.find(line_key("b", 0))->read_only);
    EXPECT_TRUE(h.drawn_text_contains("+ serial nos."));
    f.kit.find(line_key("b", 0))->text = "IMEI1, IMEI2";
    enter(line_key("q", 0), "3");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.top_title(), "Serial numbers - Smart Phone  (3 pieces)");
    h.app().pop();
    enter(line_key("q", 0), "600");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(f.kit.error, "More than 500 pieces: type the serial numbers in parts");
    // Two numbers for two pieces: nothing is asked.
    h.app().status_text.clear();
    enter(line_key("q", 0), "2");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.status(), "");
    EXPECT_TRUE(h.drawn_text_contains("2/2: IMEI1, IMEI2"));
}

}  // namespace
}  // namespace mdoc_test
