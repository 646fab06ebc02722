// The depreciation schedule (written down value and straight line, half rate
// for late additions, whole rupees) and its posting as one automatic journal.
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/util.h"
#include "voucher_fixture.h"

namespace {

class Depreciation : public vt::Company {
public:
    std::int64_t asset(const std::string& name, std::int64_t opening, double rate, const std::string& method = "WDV",
                       bool half = true, const std::string& group = "Fixed Assets") {
        const std::int64_t id = ledger(name, group, opening);
        db::Statement st(b.db, "UPDATE ledgers SET dep_on=1, dep_rate=?, dep_method=?, dep_half=? WHERE id=?");
        st.bind_double(rate).bind_text(method).bind_int(half ? 1 : 0).bind_int(id);
        st.run();
        b.load_masters();
        return id;
    }
    void add(std::int64_t ledger_id, int date, std::int64_t amount, const std::string& narration = "") {
        Voucher v = voucher("Journal", date, {{ledger_id, amount}, {bank, -amount}});
        v.narration = narration;
        save(v);
    }
    std::int64_t dep_of(std::int64_t ledger_id, int from = 20260401, int to = 20270331) {
        for (const DepreciationRow& r : b.depreciation_schedule(from, to))
            if (r.ledger == ledger_id) return r.depreciation;
        return 0;
    }
};

TEST_F(Depreciation, WrittenDownValueWithHalfRateForLateAdditions) {
    const std::int64_t plant = asset("Plant", 10000000, 15);
    EXPECT_EQ(dep_of(plant), 1500000);  // 15 % of 1,00,000.00

    add(plant, 20270331, 2000000);  // on the last day: half the rate
    EXPECT_EQ(dep_of(plant), 1500000 + 150000);
    exec_sql(b.db, "UPDATE ledgers SET dep_half=0");
    b.load_masters();
    EXPECT_EQ(dep_of(plant), 1500000 + 300000);

    exec_sql(b.db, "UPDATE ledgers SET dep_half=1; DELETE FROM vouchers");
    b.load_masters();
    add(plant, add_days(20270331, -179), 2000000);  // used for 180 days: full rate
    EXPECT_EQ(dep_of(plant), 1800000);
    exec_sql(b.db, "DELETE FROM vouchers");
    add(plant, add_days(20270331, -178), 2000000);
    EXPECT_EQ(dep_of(plant), 1650000);

    const auto rows = b.depreciation_schedule(20260401, 20270331);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].opening_value, 10000000);
    EXPECT_EQ(rows[0].additions_full, 0);
    EXPECT_EQ(rows[0].additions_half, 2000000);
    EXPECT_EQ(rows[0].disposals, 0);
}

TEST_F(Depreciation, DisposalBeyondTheFullRateBaseEatsIntoTheHalfRateBase) {
    const std::int64_t van = asset("Van", 1000000, 10);
    add(van, 20270301, 500000);    // half rate
    add(van, 20260601, -1200000);  // sold for more than the opening value
    // 10,000.00 - 12,000.00 leaves -2,000.00: half base 5,000.00 - 2,000.00.
    EXPECT_EQ(dep_of(van), 15000);
    const auto rows = b.depreciation_schedule(20260401, 20270331);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].disposals, 1200000);
}

TEST_F(Depreciation, WholeRupees) {
    const std::int64_t a = asset("Tools", 1234490, 10);
    const std::int64_t c = asset("Computers", 1234500, 10);
    EXPECT_EQ(dep_of(a), 123400);  // 1,234.49 -> 1,234.00
    EXPECT_EQ(dep_of(c), 123500);  // 1,234.50 -> 1,235.00
}

TEST_F(Depreciation, OnlyFixedAssetsWithARate) {
    asset("Shop Lease", 1000000, 10, "WDV", true, "Indirect Expenses");
    asset("Idle Land", 1000000, 0);
    const std::int64_t off = ledger("Old Car", "Fixed Assets", 1000000);
    exec_sql(b.db, "UPDATE ledgers SET dep_rate=10 WHERE id=" + std::to_string(off));
    b.load_masters();
    EXPECT_TRUE(b.depreciation_schedule(20260401, 20270331).empty());
    EXPECT_EQ(b.post_depreciation(20260401, 20270331, 20270331), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_FALSE(b.ledger_by_name("Depreciation"));
}

TEST_F(Depreciation, StraightLineNeverExceedsWhatIsLeft) {
    const std::int64_t m = asset("Machine", 10000000, 10, "SLM");
    EXPECT_EQ(dep_of(m), 1000000);
    // Earlier automatic depreciation wrote it down to 500.00; the cost stays 1,00,000.00.
    add(m, 20270331, -9950000, "[Auto depreciation] for 1-Apr-26 to 31-Mar-27; Machine 10%");
    EXPECT_EQ(dep_of(m, 20270401, 20280331), 50000);
    // A real addition raises the cost basis.
    add(m, 20270501, 1000000);
    EXPECT_EQ(dep_of(m, 20270401, 20280331), 50000 + 1000000);
}

TEST_F(Depreciation, PostingCreatesTheLedgerAndReplacesTheEarlierVoucher) {
    const std::int64_t plant = asset("Plant", 10000000, 15);
    const std::int64_t furniture = asset("Furniture", 5000000, 10);
    ASSERT_FALSE(b.ledger_by_name("Depreciation"));
    const std::int64_t id = b.post_depreciation(20260401, 20270331, 20270331);
    ASSERT_NE(id, 0);
    const Ledger* dep = b.ledger_by_name("Depreciation");
    ASSERT_TRUE(dep);
    EXPECT_TRUE(b.ledger_is_under(dep->id, "Indirect Expenses"));
    Voucher v = b.load_voucher(id);
    // Rows follow the ledger list, which is by name.
    EXPECT_EQ(v.narration, "[Auto depreciation] for 1-Apr-26 to 31-Mar-27; Furniture 10%; Plant 15%");
    ASSERT_EQ(v.entries.size(), 3u);
    EXPECT_EQ(v.entries[0].ledger, dep->id);
    EXPECT_EQ(v.entries[0].amount, 2000000);
    EXPECT_EQ(v.entries[1].ledger, furniture);
    EXPECT_EQ(v.entries[1].amount, -500000);
    EXPECT_EQ(v.entries[2].ledger, plant);
    EXPECT_EQ(v.entries[2].amount, -1500000);
    EXPECT_EQ(b.vtype_by_id(v.vtype)->name, "Journal");

    // Posting again for the same year leaves one automatic voucher with the
    // same figures: the earlier one is neither an addition nor a disposal.
    const std::int64_t again = b.post_depreciation(20260401, 20270331, 20270331);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 1);
    EXPECT_EQ(b.load_voucher(again).entries[0].amount, 2000000);
    EXPECT_EQ(rows("SELECT action, name FROM history WHERE kind='Voucher' ORDER BY id"),
              "Created|Journal No. 1\nDeleted|Journal No. 1  31-Mar-27\nCreated|Journal No. 1\n");

    // The next year opens at the written-down value.
    EXPECT_EQ(dep_of(plant, 20270401, 20280331), 1275000);  // 15 % of 85,000.00
    EXPECT_EQ(dep_of(furniture, 20270401, 20280331), 450000);
}

// Only the vouchers the posting itself made are replaced: the user's own
// journals that mention the marker (in another case, or not at the start)
// are additions like any other, and posting keeps them.
TEST_F(Depreciation, PostingKeepsTheUsersOwnJournalsThatMentionTheMarker) {
    const std::int64_t plant = asset("Plant", 10000000, 10);
    const char* const narrations[] = {
        "[auto depreciation] for 1-Apr-26 to 31-Mar-27",
        "[AUTO DEPRECIATION] for the new lathe",
        "Lathe bought; see [Auto depreciation] for 1-Apr-26 to 31-Mar-27",
        "[Auto depreciation]",
    };
    for (const char* n : narrations) add(plant, 20260410, 1000000, n);
    // Four full-rate additions of 10,000.00 beside the opening 1,00,000.00.
    EXPECT_EQ(dep_of(plant), 1400000);
    const std::int64_t id = b.post_depreciation(20260401, 20270331, 20270331);
    EXPECT_EQ(b.load_voucher(id).entries[0].amount, 1400000);
    for (const char* n : narrations) {
        SCOPED_TRACE(n);
        db::Statement st(b.db, "SELECT COUNT(*) FROM vouchers WHERE narration=?");
        st.bind_text(n);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    }
    // Posting again replaces only its own voucher, with the same figures.
    const std::int64_t again = b.post_depreciation(20260401, 20270331, 20270331);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 5);
    EXPECT_EQ(b.load_voucher(again).entries[0].amount, 1400000);
}

// When the new voucher cannot be saved the earlier automatic voucher stays,
// and so does its number: the next journal does not get it again.
TEST_F(Depreciation, AFailedPostingKeepsTheEarlierVoucher) {
    asset("Plant", 10000000, 15);
    const std::int64_t first = b.post_depreciation(20260401, 20270331, 20270331);
    // A later journal with a number of its own: the automatic voucher keeps
    // the highest number while this one has the highest id.
    Voucher typed = voucher("Journal", 20270331, {{expense, 100}, {cash, -100}});
    typed.number = "J-A";
    save(typed);
    b.rights_check = [](const std::string& r) {
        if (r == "enter_vouchers") throw std::runtime_error("Your role (Clerk) cannot enter vouchers");
    };
    EXPECT_THROW(b.post_depreciation(20260401, 20270331, 20270331), std::runtime_error);
    b.rights_check = nullptr;
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 2);
    EXPECT_NO_THROW(b.load_voucher(first));
    EXPECT_EQ(rows("SELECT action FROM history WHERE kind='Voucher' ORDER BY id"), "Created\nCreated\n");
    EXPECT_EQ(b.next_voucher_number(type_id("Journal")), "2");
    EXPECT_NO_THROW(save(voucher("Journal", 20270331, {{expense, 100}, {cash, -100}})));
}

TEST_F(Depreciation, MissingJournalTypeOrGroup) {
    asset("Plant", 10000000, 15);
    exec_sql(b.db, "UPDATE vtypes SET name='Daybook Journal' WHERE name='Journal'");
    b.load_masters();
    try {
        b.post_depreciation(20260401, 20270331, 20270331);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Journal voucher type not found");
    }
    EXPECT_TRUE(b.ledger_by_name("Depreciation"));  // made in the step before, and kept

    exec_sql(b.db, "DELETE FROM ledgers WHERE name='Depreciation'; UPDATE groups SET name='Overheads' WHERE "
                   "name='Indirect Expenses'");
    b.load_masters();
    // Without the group the ledger save refuses the ledger with its own message.
    try {
        b.post_depreciation(20260401, 20270331, 20270331);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Select a group (Under)");
    }
    EXPECT_FALSE(b.ledger_by_name("Depreciation"));
}

}  // namespace
