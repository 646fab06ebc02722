// The closing-stock walk read in slices gives, on every date asked and
// whatever the slice, the figure of valuing each item on its own ledger;
// an unfinished walk gives nothing.
#include <gtest/gtest.h>

#include "books/books.h"
#include "tests/reports/steps/walk_company.h"
#include "tests/support/test_support.h"

namespace {

class Walk : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books b;
    std::unique_ptr<wt::WalkCompany> co;

    void SetUp() override { co = std::make_unique<wt::WalkCompany>(b, dir.str("books.db")); }

    // Each item valued on its own ledger, added up.
    std::int64_t item_by_item(int date) {
        std::int64_t sum = 0;
        for (const StockItem& it : b.items)
            sum += b.stock_value(it.id, b.company.books_from, date).closing_value;
        return sum;
    }

    std::vector<std::int64_t> sliced(const std::vector<int>& dates, std::size_t rows) {
        ClosingStockWalk walk(b, dates);
        // No step reads more lines than asked (the steps that set the walk
        // up, restore or store an edge read none).
        for (std::int64_t read = 0; walk.step(rows); read = walk.rows_read())
            EXPECT_LE(walk.rows_read() - read, static_cast<std::int64_t>(rows));
        EXPECT_TRUE(walk.done());
        return walk.values();
    }
};

TEST_F(Walk, SlicesGiveTheFiguresOfEachItemsOwnLedger) {
    // Out of order and repeated, before the first line, on and between the
    // lines, across the year end and after the last line.
    const std::vector<int> dates{20280331, 20260331, 20260601, 20270331, 20260601,
                                 20270401, 20270115, 20271015, 20260401, 20290101};
    std::vector<std::int64_t> expected;
    for (int d : dates) expected.push_back(item_by_item(d));
    EXPECT_EQ(b.closing_stocks(dates), expected);
    for (std::size_t rows : {1u, 7u, 1000u}) {
        SCOPED_TRACE(rows);
        EXPECT_EQ(sliced(dates, rows), expected);
        for (std::size_t k = 0; k < dates.size(); ++k) {
            SCOPED_TRACE(dates[k]);
            EXPECT_EQ(sliced({dates[k]}, rows), std::vector<std::int64_t>{expected[k]});
        }
    }
}

// A few figures worked out by hand, so that the two paths cannot agree on a
// wrong value.
TEST_F(Walk, KnownFiguresOnTheFirstYearEnd) {
    struct Case {
        const char* name;
        std::int64_t item;
        std::int64_t value;
    };
    const Case cases[] = {
        // 15 opening + 6 bought - 12 sold - 2 returned: the 7 newest are all @ 120.
        {"FIFO", co->fifo, 84000},
        // 40 bought - 15 sold, @ 12.50.
        {"standard cost", co->std_cost, 31250},
        // 8 opening + 4 bought, @ the last purchase rate of 15.
        {"last purchase", co->last, 18000},
    };
    std::int64_t sum = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t v = b.stock_value(c.item, b.company.books_from, 20270331).closing_value;
        EXPECT_EQ(v, c.value);
        sum += v;
    }
    const std::int64_t others = b.stock_value(co->avg, b.company.books_from, 20270331).closing_value +
                                b.stock_value(co->counted, b.company.books_from, 20270331).closing_value;
    EXPECT_EQ(sliced({20270331}, 3)[0], sum + others);
}

TEST_F(Walk, NoDatesAndAnEmptyStep) {
    ClosingStockWalk none(b, {});
    EXPECT_TRUE(none.done());
    EXPECT_FALSE(none.step(10));
    EXPECT_TRUE(none.values().empty());
    // The first two steps set the walk up (finding the edges to start from,
    // then making the items' passes) and read no line; then zero rows still
    // reads one line, so a caller can never spin in place.
    ClosingStockWalk one(b, {20280331});
    for (int step = 0; step < 2; ++step) {
        EXPECT_TRUE(one.step(0));
        EXPECT_EQ(one.rows_read(), 0) << step;
    }
    EXPECT_TRUE(one.step(0));
    EXPECT_EQ(one.rows_read(), 1);
    EXPECT_TRUE(one.step(0));
    EXPECT_EQ(one.rows_read(), 2);
}

}  // namespace
