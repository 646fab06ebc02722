// Faults of the Modern document forms found on the key-and-mouse road: a
// party's open bills in the Payment-In table (each one drawn and reached by
// the keys, so a single bill can be settled with Enter).
#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "tests/ui/modern/mmoney_fixture.h"
#include "ui/modern/hooks.h"
#include "ui/modern/money_form.h"

namespace m33fin_test {
namespace {

using BillTable = mmoney_test::MoneyBooks;

std::string focused_field(mui::MScreen& f) {
    return f.kit.focused < 0 ? std::string() : f.kit.fields[static_cast<std::size_t>(f.kit.focused)].key;
}

TEST_F(BillTable, EveryOpenBillIsDrawnAndTakenWithEnter) {
    const struct {
        const char* party;
        int bills;
    } cases[] = {{"One Bill Stores", 1}, {"Two Bills Stores", 2}, {"Three Bills Stores", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.party);
        const std::int64_t id = party(c.party, false);
        for (int i = 1; i <= c.bills; ++i)
            bill(id, std::string(c.party).substr(0, 3) + "-" + std::to_string(i), 10000 * i, 20260500 + i);
        mui::new_money(h.app(), "in", 0, 0);
        auto* f = top<mui::MoneyForm>();
        ASSERT_TRUE(f) << h.status();
        pick(*f, "party", c.party);
        ASSERT_EQ(f->bills.size(), static_cast<std::size_t>(c.bills));
        for (int i = 1; i <= c.bills; ++i)
            EXPECT_TRUE(h.drawn_text_contains("Sale " + std::string(c.party).substr(0, 3) + "-" + std::to_string(i)))
                << i;
        const std::string first = "al_" + std::string(c.party).substr(0, 3) + "-";
        // Enter on the first bill takes all of it and the amount follows.
        f->kit.focus_key(first + "1");
        h.press(plat::VK_RETURN);
        h.repaint();
        EXPECT_EQ(f->kit.value("amount"), "100");
        // From the payment type the keys go down the bills in order.
        f->kit.focus_key("ptype");
        h.repaint();
        for (int i = 1; i <= c.bills; ++i) {
            h.press(plat::VK_TAB);
            h.repaint();
            EXPECT_EQ(focused_field(*f), first + std::to_string(i));
        }
        h.app().pop();
    }
}

}  // namespace
}  // namespace m33fin_test
