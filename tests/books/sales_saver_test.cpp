// The stepwise saver: one savepoint for the whole list, a history row per
// voucher and one for the batch, the links of generated sales to their receipts, and nothing left when stopped.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "books/sales_saver.h"
#include "foundation/util.h"
#include "voucher_fixture.h"

namespace {

class Saver : public vt::Company {
public:
    std::vector<PlannedSale> plan(int n, int first_date = 20260501) {
        std::vector<PlannedSale> list;
        for (int i = 0; i < n; ++i) {
            PlannedSale p;
            p.voucher = voucher("Sales", add_days(first_date, i % 300), {{debtor, 1000 + i}, {sales, -(1000 + i)}}, debtor);
            list.push_back(std::move(p));
        }
        return list;
    }
    std::int64_t vouchers() { return count("SELECT COUNT(*) FROM vouchers"); }
};

TEST_F(Saver, SavesInStepsAsOneUnit) {
    const auto list = plan(250);
    SalesSaver job(b, &list);
    EXPECT_EQ(job.title, "Generate Sales");
    EXPECT_TRUE(job.step(100));
    EXPECT_EQ(job.saved, 100u);
    EXPECT_TRUE(job.step(100));
    EXPECT_FALSE(job.step(100));
    EXPECT_FALSE(job.step(100));
    EXPECT_EQ(vouchers(), 250);
    // Every voucher keeps its own history row; the batch adds its summary last.
    EXPECT_EQ(count("SELECT COUNT(*) FROM history WHERE kind='Voucher' AND action='Generated'"), 251);
    EXPECT_EQ(rows("SELECT name, info FROM history WHERE action='Generated' ORDER BY id LIMIT 2"),
              "Sales No. 1|1-May-26  Ravi Stores\nSales No. 2|2-May-26  Ravi Stores\n");
    EXPECT_EQ(last_history(), "Voucher|Generated|250 Sales vouchers|1-May-26 to 5-Jan-27  (Generate Sales)\n");
    EXPECT_EQ(history_count(), 251);
    // The records themselves are not changed by the saver.
    EXPECT_EQ(list[0].voucher.id, 0);
    EXPECT_EQ(list[0].voucher.number, "");
    EXPECT_EQ(rows("SELECT number FROM vouchers ORDER BY id LIMIT 3"), "1\n2\n3\n");
    EXPECT_EQ(sqlite3_get_autocommit(b.db.handle()), 1);
    EXPECT_FALSE(b.no_history);
    // A voucher saved by hand afterwards is "Created" again.
    EXPECT_EQ(b.batch_action, "");
}

TEST_F(Saver, StoppingSavesNone) {
    auto list = plan(250);
    list[3].receipt = 77;
    {
        auto job = std::make_shared<SalesSaver>(b, &list);
        EXPECT_TRUE(job->step(100));
        EXPECT_EQ(vouchers(), 100);
    }
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name='gen_links'"), 0);
    EXPECT_EQ(history_count(), 0);
    // A number handed out to a voucher that was rolled back is free again.
    EXPECT_EQ(b.next_voucher_number(type_id("Sales")), "1");
}

TEST_F(Saver, AFailedVoucherUndoesTheBatch) {
    auto list = plan(150);
    list[100].voucher.entries[0].amount += 1;
    auto job = std::make_unique<SalesSaver>(b, &list);
    EXPECT_TRUE(job->step(100));
    try {
        job->step(100);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Debit and Credit totals do not match (difference 0.01)");
    }
    EXPECT_EQ(job->saved, 100u);
    EXPECT_FALSE(b.no_history);
    job.reset();
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(history_count(), 0);
}

TEST_F(Saver, OtherTitlesNameEntries) {
    auto list = plan(3);
    list[0].voucher = voucher("Receipt", 20260505, {{bank, 500}, {debtor, -500}});
    SalesSaver job(b, &list);
    job.title = "Bank Statement april.pdf";
    job.voucher_action = "Imported";
    EXPECT_FALSE(job.step(100));
    EXPECT_EQ(count("SELECT COUNT(*) FROM history WHERE action='Imported'"), 3);
    EXPECT_EQ(last_history(), "Voucher|Generated|3 entries|5-May-26 to 3-May-26  (Bank Statement april.pdf)\n");
    EXPECT_EQ(history_count(), 4);
}

TEST_F(Saver, EmptyListCommitsAtOnceWithoutHistory) {
    std::vector<PlannedSale> list;
    SalesSaver job(b, &list);
    EXPECT_FALSE(job.step(100));
    EXPECT_FALSE(job.tx);
    EXPECT_EQ(history_count(), 0);
    EXPECT_EQ(sqlite3_get_autocommit(b.db.handle()), 1);
}

TEST_F(Saver, LinksSalesToReceipts) {
    auto list = plan(3);
    list[1].receipt = 555;
    list[2].receipt = 555;
    SalesSaver job(b, &list);
    EXPECT_TRUE(job.step(0));  // a step of nothing saves nothing
    EXPECT_EQ(job.saved, 0u);
    EXPECT_FALSE(job.step(10));
    EXPECT_EQ(rows("SELECT sale, receipt FROM gen_links ORDER BY sale"), "2|555\n3|555\n");
}

TEST_F(Saver, TheCallersNoHistorySettingIsKept) {
    auto list = plan(2);
    b.no_history = true;
    SalesSaver job(b, &list);
    EXPECT_TRUE(job.step(1));
    EXPECT_TRUE(b.no_history);
    EXPECT_FALSE(job.step(1));
    EXPECT_EQ(history_count(), 0);
}

}  // namespace
