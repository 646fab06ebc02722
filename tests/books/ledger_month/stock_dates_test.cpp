// Closing stock of several dates from one walk equals the closing stock
// worked out for each date alone (FIFO, average cost, a physical count).
#include <gtest/gtest.h>

#include <random>

#include "foundation/util.h"
#include "tests/books/voucher_fixture.h"

namespace {

// Builds one set of books with random purchases and sales of three items and one physical count,
// then checks that asking for several closing dates at once gives, place by place, what asking for
// each date alone gives.
class StockDates : public vt::Company {};

TEST_F(StockDates, OneWalkGivesEachDatesValue) {
    const std::int64_t fifo = item("Bolt", "FIFO"), avg = item("Nut", "Avg. Cost"), counted = item("Washer", "FIFO");
    opening_stock(fifo, 10, 100000);
    std::mt19937 rng(5);
    for (int i = 0; i < 120; ++i) {
        const int date = add_days(20260401, static_cast<int>(rng() % 700));
        const std::int64_t it = i % 3 == 0 ? fifo : i % 3 == 1 ? avg : counted;
        const bool buy = rng() % 3 != 0;
        const double qty = 1 + rng() % 5;
        save(invoice(buy ? "Purchase" : "Sales", date, buy ? creditor : debtor, it, qty,
                     static_cast<std::int64_t>(qty) * (buy ? 10000 + rng() % 2000 : 15000)));
    }
    save(stock_doc("Physical Stock", 20270115, 0, {line(counted, 3, 0)}));
    // The dates are out of order, 20261015 comes twice and 20260331 lies before every voucher, so
    // the answers must follow the caller's order and not the order of the walk.
    const std::vector<int> dates = {20280101, 20260331, 20261015, 20270115, 20270116, 20260401, 20261015};
    const std::vector<std::int64_t> walk = b.closing_stocks(dates);
    ASSERT_EQ(walk.size(), dates.size());
    for (std::size_t k = 0; k < dates.size(); ++k) EXPECT_EQ(walk[k], b.closing_stock(dates[k])) << dates[k];
    EXPECT_TRUE(b.closing_stocks({}).empty());
}

}  // namespace
