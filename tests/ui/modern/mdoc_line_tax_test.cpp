// The TAX and AMOUNT columns of the quick document form: each line's own
// tax at its own rate after its share of the bill discount (the invoice of
// items at 18 %, 5 % and 40 % that once showed the 40 % line with less tax
// than the 5 % one), what the saved voucher holds, and a price that does not
// read shown as the field's error, never as a free line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/db.h"
#include "tests/ui/modern/mdoc_fixture.h"

namespace mdoc_test {
namespace {

using mui::DocForm;

class LineTax : public DocForms {
public:
    void SetUp() override {
        DocForms::SetUp();
        add_item("Steel Tumbler", 18, 250, 200);
        add_item("Rice Bag", 5, 1234.56, 1000);
        add_item("Cola Crate", 40, 999.99, 800);
        set_option("sale", "disc_pct", "Yes");
        set_option("sale", "bill_disc", "Yes");
    }
    // The invoice of the picture: 3 tumblers less 10 %, 2 rice bags, 1 cola crate.
    void three_rates() {
        put("party", "Ravi Traders");
        put(line_key("i", 0), "Steel Tumbler");
        put(line_key("q", 0), "3");
        put(line_key("d", 0), "10");
        put(line_key("i", 1), "Rice Bag");
        put(line_key("q", 1), "2");
        put(line_key("i", 2), "Cola Crate");
    }
};

TEST_F(LineTax, EachLineItsOwnRateWithAndWithoutBillDiscount) {
    struct Case {
        const char* name;
        const char* bill_discount;
        std::vector<const char*> shown;  // TAX, AMOUNT of each line
        std::int64_t cgst;
    };
    const std::vector<Case> cases = {
        {"no bill discount", "", {"121.50", "796.50", "123.46", "2,592.58", "400.00", "1,399.99"}, 32248},
        {"bill discount 100", "100", {"118.96", "793.96", "120.88", "2,590.00", "391.64", "1,391.63"}, 31574},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocForm& f = open();
        three_rates();
        if (*c.bill_discount) put("bdisc", c.bill_discount);
        h.repaint();
        for (const char* text : c.shown) EXPECT_TRUE(h.drawn_text_contains(text)) << text;
        // The spread by value once gave these.
        for (const char* wrong : {"102.86", "376.24", "152.38"}) EXPECT_FALSE(h.drawn_text_contains(wrong)) << wrong;
        EXPECT_EQ(f.totals.cgst, c.cgst);
        std::int64_t lines = 0;
        for (std::int64_t t : f.totals.line_taxes) lines += t;
        EXPECT_EQ(lines, f.totals.cgst + f.totals.sgst);
        h.ctrl('A');
        ASSERT_FALSE(form()) << f.kit.error;
    }
    // The saved vouchers carry the same duties.
    EXPECT_EQ(db::query_int(books().db, "SELECT SUM(-e.amount) FROM entries e JOIN ledgers l ON l.id=e.ledger "
                                        "WHERE l.duty_head='CGST'"),
              32248 + 31574);
}

TEST_F(LineTax, UnreadablePriceShowsTheFieldsError) {
    DocForm& f = open();
    put("party", "Ravi Traders");
    put(line_key("i", 0), "Cola Crate");
    enter(line_key("p", 0), "");
    f.kit.find(line_key("p", 0))->text = "12abc";
    h.press(plat::VK_TAB);
    h.repaint();
    EXPECT_EQ(f.kit.error, "Not a number: 12abc");
    // In the line's AMOUNT (the bar below has the whole message).
    const std::vector<std::string> texts = h.drawn_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Not a number"), texts.end());
    EXPECT_FALSE(h.drawn_text_contains("FREE / GIFT"));
    // A price of 0 is a free line.
    enter(line_key("p", 0), "");
    f.kit.find(line_key("p", 0))->text = "0";
    h.press(plat::VK_TAB);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("FREE / GIFT"));
}

}  // namespace
}  // namespace mdoc_test
