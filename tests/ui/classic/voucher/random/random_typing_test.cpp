// Random typing over the voucher screen of every base type: names, numbers
// and the screen's keys in random order. Nothing may crash, and every voucher
// that got saved must pass the books' own check and balance.
#include <cstdio>
#include <random>

#include "tests/ui/classic/voucher/voucher_fixture.h"

namespace vt {
namespace {

// Plays a random stream of words and keys into a voucher screen of each type the base lists, then
// reloads whatever was saved and checks it. The masters and feature switches are added during
// SetUp, so they stand before the test body lists the types. All types share one company base, so
// vouchers pile up across the loop and are judged together at the end.
class RandomTyping : public VoucherTest {
protected:
    void add_masters() override {
        VoucherTest::add_masters();
        b().set_meta("f_costcentre", "1");
        b().set_meta("f_batches", "1");
        StockItem it;
        it.name = "Batched Oil";
        it.gst_rate = 5;
        it.batches = true;
        b().save_item(it);
        CostCentre e;
        e.name = "Asha";
        e.employee = true;
        b().save_cost_centre(e);
    }
};

const char* const kWords[] = {
    "Cash", "Rent", "Ravi Traders", "Delhi Stores", "Supplier Co", "HDFC Bank", "Sales", "Purchase", "Widget",
    "Gadget", "Batched Oil", "Office Expenses", "Jaipur", "Ajmer", "Freight", "CGST", "Round Off", "Asha", "Dr",
    "Cr", "Yes", "No", "B1", "zz", "1", "2.5", "100", "1,000", "(-)5", "0", "abc", "12-4", "31-2", "1-5-26",
};
// Repeats weight the draw: Enter holds 6 of the 30 places, one in five, and Ctrl+A holds 2.
const char* const kKeys[] = {
    "{ENTER}", "{ENTER}", "{ENTER}", "{ENTER}", "{ENTER}", "{ENTER}", "{TAB}", "{DOWN}", "{UP}", "{BS}",
    "{ESC}",   "^a",      "^a",      "%b",      "%s",      "^h",      "^l",    "^t",     "^r",   "{F2}",
    "{PGUP}",  "{PGDN}",  "{F7}",    "{F5}",    "{F8}",    "%2",      "%x",    "n",      "y",    "%c",
};

TEST_F(RandomTyping, EverySavedVoucherPassesTheChecks) {
    std::vector<std::string> types;
    for (const VoucherType& t : b().vtypes) types.push_back(t.name);
    ASSERT_GE(types.size(), 15u);
    // The fixed seed, with plain % instead of a library distribution, gives the same picks on
    // every run, so a failure can be replayed.
    std::mt19937 rng(20260415);
    std::string escaped;
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        app().push(classic::make_voucher_screen(app(), type, 0));
        const std::size_t floor = h.depth() - 1;
        for (int n = 0; n < 500; ++n) {
            // Keys such as Esc may close the screen. Without a fresh one, the rest of the input
            // would land on whatever lies beneath.
            if (h.depth() <= floor) app().push(classic::make_voucher_screen(app(), type, 0));
            // 0 to 4 types a word, 5 to 8 presses a key and 9 tries to save: 50, 40 and 10
            // percent.
            const unsigned pick = rng() % 10;
            if (pick < 5)
                h.script(std::string(kWords[rng() % std::size(kWords)]) + "{ENTER}");
            else if (pick < 9)
                h.script(kKeys[rng() % std::size(kKeys)]);
            else
                h.script("^a");
            // An exception that escaped a key handler is shown as "Error: ...".
            const std::string status = h.status();
            // Keeps the first error with its type and goes on typing; it is reported once after
            // the loops.
            if (status.rfind("Error: ", 0) == 0 && escaped.empty()) escaped = type + ": " + status;
        }
        while (h.depth() > floor) app().pop();
    }
    db::Statement st(b().db, "SELECT id FROM vouchers ORDER BY id");
    std::vector<std::int64_t> ids;
    while (st.step()) ids.push_back(std::atoll(db::column_text(st, 0).c_str()));
    EXPECT_EQ(escaped, "");
    // Without saved vouchers the loop below would check nothing and still pass.
    EXPECT_GE(ids.size(), 5u);
    std::printf("random typing saved %zu vouchers\n", ids.size());
    for (std::int64_t id : ids) {
        SCOPED_TRACE(id);
        const Voucher v = b().load_voucher(id);
        std::int64_t sum = 0;
        // Amounts are signed, so the two sides of a balanced voucher cancel to 0.
        for (const ::Entry& e : v.entries) sum += e.amount;
        EXPECT_EQ(sum, 0);
        EXPECT_EQ(b().check_voucher(v), "");
    }
}

}  // namespace
}  // namespace vt
