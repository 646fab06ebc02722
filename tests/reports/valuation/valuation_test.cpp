// Every item's figures of a period from one pass over the item lines are the
// figures of valuing each item on its own ledger, to the paisa and the last
// bit of every quantity: all valuation methods, godowns and batches, physical
// counts, stock journals, purchase returns, lines following a note, zero
// and negative stock, cancelled and optional vouchers, periods that begin
// with the books, after them and across a year end, in any working place.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/stock.h"
#include "foundation/util.h"
#include "reports/stock_reports.h"
#include "tests/books/books_test_util.h"
#include "tests/reports/valuation/varied_company.h"
#include "tests/support/test_support.h"

namespace {

// The varied company in a folder of its own.
class Varied : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books b;
    std::vector<std::int64_t> items, godowns;

    void SetUp() override {
        const std::string path = dir.str("books.db");
        bt::make_company(path);
        b.open_company(path);
        b.working_date = 20280930;
        vt::VariedCompany c = vt::fill_varied(b);
        items = c.items;
        godowns = c.godowns;
    }

    // Every item valued on its own ledger.
    std::map<std::int64_t, StockValue> item_by_item(int from, int to) {
        std::map<std::int64_t, StockValue> out;
        for (const StockItem& it : b.items) out[it.id] = b.stock_value(it.id, from, to);
        return out;
    }

    static void expect_same(const std::map<std::int64_t, StockValue>& got,
                            const std::map<std::int64_t, StockValue>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (const auto& [id, w] : want) {
            SCOPED_TRACE("item " + std::to_string(id));
            auto it = got.find(id);
            ASSERT_NE(it, got.end());
            const StockValue& g = it->second;
            EXPECT_EQ(g.opening_qty, w.opening_qty);
            EXPECT_EQ(g.opening_value, w.opening_value);
            EXPECT_EQ(g.inward_qty, w.inward_qty);
            EXPECT_EQ(g.inward_value, w.inward_value);
            EXPECT_EQ(g.outward_qty, w.outward_qty);
            EXPECT_EQ(g.outward_value, w.outward_value);
            EXPECT_EQ(g.closing_qty, w.closing_qty);
            EXPECT_EQ(g.closing_value, w.closing_value);
            EXPECT_EQ(g.by_place, w.by_place);
        }
    }
};

struct Period {
    const char* name;
    int from, to;
};

const Period kPeriods[] = {
    {"from the books' beginning", 20260401, 20280930},
    {"first year", 20260401, 20270331},
    {"second year", 20270401, 20280331},
    {"inside a year", 20260715, 20261231},
    {"across a year end", 20270215, 20280610},
    {"one day", 20270401, 20270401},
    {"the day before the books", 20260331, 20260331},
    {"from before the books", 20250101, 20270815},
    {"after the last line", 20290101, 20291231},
    {"ending before it begins", 20270815, 20270401},
};

TEST_F(Varied, OnePassGivesEachItemsOwnFigures) {
    // The company holds what the test means to cover.
    EXPECT_GT(db::query_int(b.db, "SELECT COUNT(*) FROM inv WHERE qty=0"), 0);
    EXPECT_GT(db::query_int(b.db, "SELECT COUNT(*) FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON "
                                  "t.id=v.vtype WHERE t.base='Physical Stock' AND v.cancelled=0 AND v.optional=0"),
              0);
    bool negative = false;
    for (const Period& p : kPeriods) {
        SCOPED_TRACE(p.name);
        const auto want = item_by_item(p.from, p.to);
        for (const auto& [id, v] : want) negative = negative || v.closing_qty < 0;
        expect_same(all_stock_values(b, p.from, p.to), want);
    }
    EXPECT_TRUE(negative);
}

// The closing stock of the final accounts, from its own walk over every
// item line, counted items included.
TEST_F(Varied, ClosingStockOfSeveralDatesIsTheSumOfEachItemsOwn) {
    const std::vector<int> dates{20280930, 20260331, 20270331, 20260401, 20270401, 20271015, 20280331, 20291231};
    std::vector<std::int64_t> want;
    for (int d : dates) {
        std::int64_t sum = 0;
        for (const StockItem& it : b.items) sum += b.stock_value(it.id, b.company.books_from, d).closing_value;
        want.push_back(sum);
    }
    EXPECT_EQ(b.closing_stocks(dates), want);
    ClosingStockWalk walk(b, dates);
    while (walk.step(3)) {
    }
    EXPECT_EQ(walk.values(), want);
}

TEST_F(Varied, SlicesOfAnySizeGiveTheSameFigures) {
    const Period& p = kPeriods[4];
    const auto want = item_by_item(p.from, p.to);
    for (std::size_t rows : {1u, 13u, 100000u}) {
        SCOPED_TRACE(rows);
        StockValuesWalk walk(b, p.from, p.to);
        std::int64_t steps = 0;
        while (walk.step(rows)) ++steps;
        EXPECT_TRUE(walk.done());
        EXPECT_FALSE(walk.step(rows));
        if (rows == 1) {
            EXPECT_EQ(steps, walk.rows_read());
        }
        expect_same(walk.values(), want);
    }
}

TEST_F(Varied, AWorkingPlaceValuesOnlyItsOwnGodowns) {
    // The West and North godowns belong to a branch.
    for (Godown& g : b.godowns)
        if (g.name == "West" || g.name == "North") g.branch = 7;
    const auto everywhere = all_stock_values(b, kPeriods[0].from, kPeriods[0].to);
    for (std::int64_t branch : {std::int64_t{7}, std::int64_t{-1}}) {
        SCOPED_TRACE(branch);
        b.working_branch = branch;
        for (const Period& p : {kPeriods[0], kPeriods[2], kPeriods[4]}) {
            SCOPED_TRACE(p.name);
            expect_same(all_stock_values(b, p.from, p.to), item_by_item(p.from, p.to));
        }
        // The place holds less than every godown together.
        const auto here = all_stock_values(b, kPeriods[0].from, kPeriods[0].to);
        std::size_t places_here = 0, places_everywhere = 0;
        for (const auto& [id, v] : here) places_here += v.by_place.size();
        for (const auto& [id, v] : everywhere) places_everywhere += v.by_place.size();
        EXPECT_LT(places_here, places_everywhere);
    }
    b.working_branch = 0;
}

TEST_F(Varied, ReportsReadTheFiguresOfTheBooksAsTheyAreNow) {
    reports::forget_stock_values();
    const auto before = reports::stock_values(b, 20270401, 20280331);
    expect_same(before, item_by_item(20270401, 20280331));
    // A new purchase of a known amount shows at once.
    const std::int64_t vt = db::query_int(b.db, "SELECT MIN(id) FROM vtypes WHERE base='Purchase'");
    exec_sql(b.db, "INSERT INTO vouchers(vtype,number,date) VALUES(" + std::to_string(vt) + ",'X',20270501)");
    exec_sql(b.db, "INSERT INTO inv(voucher,seq,item,godown,qty,amount) VALUES(last_insert_rowid(),0," +
                       std::to_string(items[1]) + "," + std::to_string(godowns[0]) + ",5,12345)");
    const auto after = reports::stock_values(b, 20270401, 20280331);
    EXPECT_EQ(after.at(items[1]).inward_value, before.at(items[1]).inward_value + 12345);
    expect_same(after, item_by_item(20270401, 20280331));
}

// Figures worked out by hand, so the two paths cannot agree on a wrong value:
// a FIFO item bought before the period and on its first day, sold in it.
TEST(ValuationByHand, OpeningValueStopsAtTheDayBeforeThePeriod) {
    testsupport::TempDir dir;
    Books b;
    bt::make_company(dir.str("books.db"));
    b.open_company(dir.str("books.db"));
    exec_sql(b.db, "INSERT INTO items(name,valuation) VALUES('Bolt','FIFO')");
    const std::int64_t item = sqlite3_last_insert_rowid(b.db.handle());
    exec_sql(b.db, "INSERT INTO item_openings(item,godown,qty,rate,amount) VALUES(" + std::to_string(item) +
                       ",1,10,10,10000)");
    const std::int64_t buy = db::query_int(b.db, "SELECT MIN(id) FROM vtypes WHERE base='Purchase'");
    const std::int64_t sell = db::query_int(b.db, "SELECT MIN(id) FROM vtypes WHERE base='Sales'");
    auto line = [&](std::int64_t vt, int date, double qty, std::int64_t amount) {
        exec_sql(b.db, "INSERT INTO vouchers(vtype,number,date) VALUES(" + std::to_string(vt) + ",'1'," +
                           std::to_string(date) + ")");
        exec_sql(b.db, "INSERT INTO inv(voucher,seq,item,godown,qty,amount) VALUES(last_insert_rowid(),0," +
                           std::to_string(item) + ",1," + std::to_string(qty) + "," + std::to_string(amount) + ")");
    };
    line(buy, 20260601, 10, 12000);   // 10 at 12
    line(sell, 20260901, 15, 30000);  // leaves 5 at 12
    line(buy, 20261001, 4, 5600);     // 4 at 14: opening 5 x 12 + 4 x 14 = 116.00
    line(buy, 20261101, 2, 3200);     // on the period's first day, 2 at 16
    line(sell, 20261201, 6, 12000);   // leaves 3 at 14 and 2 at 16
    b.load_masters();
    const StockValue v = all_stock_values(b, 20261101, 20270331).at(item);
    EXPECT_EQ(v.opening_qty, 9);
    EXPECT_EQ(v.opening_value, 11600);
    EXPECT_EQ(v.inward_qty, 2);
    EXPECT_EQ(v.inward_value, 3200);
    EXPECT_EQ(v.outward_qty, 6);
    EXPECT_EQ(v.closing_qty, 5);
    EXPECT_EQ(v.closing_value, 4200 + 3200);
}

}  // namespace
