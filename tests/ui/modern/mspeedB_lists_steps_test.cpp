// Every document list read in steps behind the progress screen (its period
// read a part at a time) ends with the rows and notes the same list read at
// once has: June's entries of every kind, with many more sales and payments
// than a part holds, several to a date.
#include <cstdint>
#include <string>
#include <vector>

#include "app/progress_screen.h"
#include "tests/ui/modern/mlists_fixture.h"
#include "ui/modern/txn_list.h"

namespace mlists_test {
namespace {

class MspeedBListSteps : public MListsApp {
protected:
    std::int64_t kept_limit = mui::txn_list_step_vouchers();
    void TearDown() override {
        mui::txn_list_step_vouchers() = kept_limit;
        MListsApp::TearDown();
    }

    // The rows and notes of the list of the key, read at once or in steps.
    std::string read_list(const std::string& key, bool steps) {
        mui::txn_list_step_vouchers() = steps ? 1 : 100000000;
        h.app().show_section(key);
        h.repaint();
        EXPECT_EQ(h.top<ProgressScreen>() != nullptr, steps) << key;
        for (int i = 0; i < 400 && h.top<ProgressScreen>(); ++i) h.advance(50);
        EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
        h.repaint();
        mui::TxnList* l = h.top<mui::TxnList>();
        if (!l) return "no list";
        EXPECT_TRUE(l->loaded);
        std::string out;
        for (const quick::Txn& t : l->rows) {
            out += std::to_string(t.id) + "|" + std::to_string(t.date) + "|" + t.base + "|" + t.party + "|" +
                   std::to_string(t.amount) + "|" + std::to_string(t.pending) + "|" + t.status;
            if (const auto it = l->notes.find(t.id); it != l->notes.end()) out += "|" + it->second.first + "|" + it->second.second;
            out += "\n";
        }
        h.app().show_section("home");
        h.repaint();
        return out;
    }
};

TEST_F(MspeedBListSteps, EveryListReadInStepsEqualsTheListReadAtOnce) {
    fill_june();
    // Far more entries than one part of the reading holds, three to a date.
    for (int i = 0; i < 1200; ++i) {
        const int date = 20260611 + i / 100;
        if (i % 3 == 0)
            money(i % 2 ? "in" : "out", i % 2 ? ravi : mohan, 100 + i, date);
        else
            doc(i % 3 == 1 ? quick::kSale : quick::kPurchase, i % 3 == 1 ? ravi : mohan, date, 1, 100 + i);
    }
    for (const char* key : {"sale", "purchase", "salert", "purrt", "payin", "payout", "expenses"}) {
        SCOPED_TRACE(key);
        const std::string at_once = read_list(key, false);
        EXPECT_NE(at_once, "");
        EXPECT_EQ(read_list(key, true), at_once);
    }
}

// A step of the reading ends where the list's walk goes from listing the
// vouchers to the plain parties' open amounts, and from those to the paid
// states: a step judges whether another call fits by its longest call so
// far, and the first call of the next part may take many times that. So
// however fast the machine, the month is read in a step a part at least.
TEST_F(MspeedBListSteps, AStepEndsWhereTheReadingsPartChanges) {
    fill_june();
    mui::txn_list_step_vouchers() = 1;
    h.app().show_section("sale");
    h.repaint();
    ProgressScreen* ps = h.top<ProgressScreen>();
    ASSERT_NE(ps, nullptr);
    int steps = 0;
    ps->step = [&steps, inner = std::move(ps->step)](StepState& st) {
        const bool more = inner(st);
        if (st.text == "Documents of the period") ++steps;
        return more;
    };
    for (int i = 0; i < 400 && h.top<ProgressScreen>(); ++i) h.advance(50);
    EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
    EXPECT_GE(steps, 3);
    mui::TxnList* l = h.top<mui::TxnList>();
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->rows.empty());
}

}  // namespace
}  // namespace mlists_test
