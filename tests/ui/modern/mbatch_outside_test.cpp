// The opening batches and the serial numbers cards checked from outside:
// sqlite3, reading the company file on its own, finds the batches an item
// was saved with through the item form and the serial numbers a sale took
// through a line's card.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/db.h"
#include "platform/keys.h"
#include "tests/support/run_command.h"
#include "tests/ui/modern/mbatch_fixture.h"
#include "ui/modern/item_form.h"
#include "ui/modern/openers.h"

namespace mbatch_test {
namespace {

class BatchOutside : public SerialCards {
public:
    std::string sqlite(const std::string& sql) {
        const testsupport::CommandRun r =
            testsupport::run_command("sqlite3 -readonly -separator '|' '" + db_path + "' \"" + sql + "\"");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
};

TEST_F(BatchOutside, OpeningBatchesSavedThroughTheItemForm) {
    std::int64_t saved = 0;
    mui::open_item_form(h.app(), 0, "Rice 25kg", [&saved](std::int64_t id) { saved = id; });
    auto* f = h.top<mui::ItemFormS>();
    ASSERT_TRUE(f);
    f->kit.find("batches")->text = "Batch";
    f->kit.find("purchase")->text = "20";
    h.repaint();
    f->kit.focus_key("oqty");
    h.type("10");
    h.press(plat::VK_RETURN);
    auto* card = dynamic_cast<mui::MScreen*>(h.app().top_screen());
    ASSERT_TRUE(card && card != f) << f->kit.error;
    h.type("l1");
    h.press(plat::VK_TAB);
    h.type("4");
    h.press(plat::VK_TAB);
    h.press(plat::VK_RETURN);  // a new row
    h.type("l2");
    h.press(plat::VK_TAB);
    h.type("2.5");
    h.press(plat::VK_TAB);
    h.type("30.125");
    h.ctrl('S');
    ASSERT_EQ(h.top<mui::ItemFormS>(), f) << card->kit.error;
    h.ctrl('S');
    ASSERT_NE(saved, 0) << f->kit.error;
    EXPECT_EQ(sqlite("SELECT batch, qty, rate, amount FROM item_openings WHERE item=" + std::to_string(saved) +
                     " ORDER BY id; SELECT SUM(amount) FROM item_openings WHERE item=" + std::to_string(saved)),
              "L1|4.0|20.0|8000\nL2|2.5|30.13|7533\n15533\n");
}

TEST_F(BatchOutside, SaleWithSerialsPickedFromStock) {
    mui::MScreen* s = card_for(quick::kSale, "2");
    ASSERT_NE(s, nullptr) << form()->kit.error;
    h.type("c");  // filters the numbers in stock to C3
    h.press(plat::VK_RETURN);
    EXPECT_EQ(s->kit.value("s0"), "C3");
    h.type("a1");
    h.press(plat::VK_RETURN);
    h.press(plat::VK_RETURN);  // Save is marked after the last piece
    ASSERT_EQ(serial_card(), nullptr) << s->kit.error;
    EXPECT_EQ(form()->kit.value(line_key("b", 0)), "C3, A1");
    h.ctrl('A');
    ASSERT_FALSE(form());
    EXPECT_EQ(sqlite("SELECT i.batch, i.qty FROM inv i JOIN items t ON t.id = i.item WHERE t.name = 'Smart Phone' "
                     "AND i.voucher = (SELECT MAX(id) FROM vouchers) ORDER BY i.id"),
              "C3|1.0\nA1|1.0\n");

    // The pieces sold are no longer offered.
    s = card_for(quick::kSale, "1");
    ASSERT_NE(s, nullptr);
    const std::vector<mui::Option> left = s->kit.find("s0")->options();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].label, "B7");
}

}  // namespace
}  // namespace mbatch_test
