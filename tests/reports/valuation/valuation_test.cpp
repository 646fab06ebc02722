// Every item's figures of a period from one pass over the item lines are the
// figures of valuing each item on its own ledger, to the paisa and the last
// bit of every quantity: all valuation methods, godowns and batches, physical
// counts, stock journals, purchase returns, lines following a note, zero
// and negative stock, cancelled and optional vouchers, periods that begin
// with the books, after them and across a year end, in any working place;
// and against tables worked out by hand: how each voucher base moves a line
// (its type's id near the books' own or far from them), and FIFO layers
// over days of many lines.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/stock.h"
#include "foundation/numbers.h"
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
        std::int64_t steps = 0, most = 0;
        for (std::int64_t before = 0; walk.step(rows); before = walk.rows_read()) {
            ++steps;
            most = std::max(most, walk.rows_read() - before);
        }
        EXPECT_TRUE(walk.done());
        EXPECT_FALSE(walk.step(rows));
        // No step reads more lines than it is given (the steps that store
        // the edges the walk passes read none).
        EXPECT_LE(most, static_cast<std::int64_t>(rows));
        if (rows == 1) {
            EXPECT_GE(steps, walk.rows_read());
        }
        expect_same(walk.values(), want);
    }
}

// At its end the walk works out every item's figures in one step and lets
// go of the items' states in the steps after, a part a step: letting go of a
// large company's states at once held the window for 10 to 20 ms.
TEST_F(Varied, TheWalkLetsGoOfTheItemsStatesAPartAStepAfterItsFigures) {
    const std::size_t kept = stock_edge_items_per_step();
    struct Restore {
        std::size_t n;
        ~Restore() { stock_edge_items_per_step() = n; }
    } restore{kept};
    const std::size_t n = b.items.size();
    ASSERT_GE(n, 3u);
    for (const Period& p : {kPeriods[0], kPeriods[4]}) {
        for (const std::size_t part : {std::size_t{1}, std::size_t{2}, n}) {
            SCOPED_TRACE(std::string(p.name) + ", items a part: " + std::to_string(part));
            stock_edge_items_per_step() = part;
            StockValuesWalk walk(b, p.from, p.to);
            int after_figures = 0;  // steps taken once the figures were whole
            bool whole = false;
            for (int steps = 0;; ++steps) {
                ASSERT_LT(steps, 1000000);
                const bool more = walk.step(100000);
                if (whole) {
                    ++after_figures;
                    // The figures stay as they were worked out.
                    expect_same(walk.values(), item_by_item(p.from, p.to));
                }
                if (!more) break;
                EXPECT_FALSE(walk.done());
                whole = whole || walk.values().size() == n;
            }
            EXPECT_TRUE(walk.done());
            EXPECT_EQ(after_figures, static_cast<int>((n + part - 1) / part));
            expect_same(walk.values(), item_by_item(p.from, p.to));
        }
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

// A day of many lines (more than a walk holds before feeding them), with a
// physical count of a batch amid them, purchase returns, journals with
// roles and invoices following notes: one pass gives each item's own
// figures, in slices of any size, around the count of lines a walk holds.
TEST_F(Varied, ADayOfManyLinesGivesEachItemsOwnFigures) {
    vt::Dice dice(20270815);
    const char* const bases[] = {"Purchase", "Sales", "Debit Note", "Credit Note", "Stock Journal",
                                 "Manufacturing Journal", "Delivery Note", "Receipt Note"};
    exec_sql(b.db, "BEGIN");
    for (int n = 0; n < 200; ++n) {
        const bool count = n == 90 || n == 150;
        db::Statement v(b.db, "INSERT INTO vouchers(vtype,number,date) VALUES(?,?,20270815)");
        v.bind_int(vt::vtype_of_base(b, count ? "Physical Stock" : bases[dice.roll(8)])).bind_text("D" + std::to_string(n));
        v.run();
        const std::int64_t voucher = sqlite3_last_insert_rowid(b.db.handle());
        db::Statement l(b.db,
                        "INSERT INTO inv(voucher,seq,item,godown,batch,qty,rate,amount,role,tracking_no) "
                        "VALUES(?,0,?,?,?,?,0,?,?,?)");
        const std::size_t item = count ? 1 : static_cast<std::size_t>(dice.roll(3));
        const double qty = count ? 4 : 1 + dice.roll(9);
        l.bind_int(voucher).bind_int(items[item]).bind_int(godowns[count ? 0 : static_cast<std::size_t>(dice.roll(2))]);
        l.bind_text(count || dice.roll(2) == 0 ? "B1" : "").bind_double(qty);
        l.bind_int(count ? 0 : static_cast<std::int64_t>(qty) * (800 + dice.roll(400))).bind_int(dice.roll(3));
        l.bind_text(dice.roll(4) == 0 ? "DN" : "");
        l.run();
    }
    exec_sql(b.db, "COMMIT");
    b.load_masters();
    for (const Period& p : {kPeriods[0], kPeriods[2], kPeriods[4], kPeriods[5]}) {
        SCOPED_TRACE(p.name);
        const auto want = item_by_item(p.from, p.to);
        for (std::size_t rows : {1u, 63u, 64u, 65u, 1000000u}) {
            SCOPED_TRACE(rows);
            StockValuesWalk walk(b, p.from, p.to);
            while (walk.step(rows)) {
            }
            expect_same(walk.values(), want);
        }
    }
    const std::vector<int> dates{20270814, 20270815, 20270816, 20280930};
    std::vector<std::int64_t> want;
    for (int d : dates) {
        std::int64_t sum = 0;
        for (const StockItem& it : b.items) sum += b.stock_value(it.id, b.company.books_from, d).closing_value;
        want.push_back(sum);
    }
    for (std::size_t rows : {1u, 64u, 1000000u}) {
        SCOPED_TRACE(rows);
        ClosingStockWalk walk(b, dates);
        while (walk.step(rows)) {
        }
        EXPECT_EQ(walk.values(), want);
    }
}

// A new company of no vouchers, for figures worked out by hand.
class ValuationByHand : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books b;

    void SetUp() override {
        bt::make_company(dir.str("books.db"));
        b.open_company(dir.str("books.db"));
    }

    std::int64_t fifo_item(const char* name) {
        db::Statement st(b.db, "INSERT INTO items(name,valuation) VALUES(?,'FIFO')");
        st.bind_text(name);
        st.run();
        return sqlite3_last_insert_rowid(b.db.handle());
    }
};

// How each base moves a line, from a table worked out by hand: one item a
// case, opening 10 in the first godown and one line of 5 (a count of 7). The
// voucher types sit at ids next to the books' own and, a second time, at ids
// far apart, so that the walks find them either way.
TEST_F(ValuationByHand, EachBaseMovesItsLinesAsTheTableSays) {
    struct Case {
        const char* base;
        int role;
        bool tracked;  // the line follows a note
        double closing_qty;
    };
    const Case cases[] = {
        {"Purchase", 0, false, 15},       {"Purchase", 0, true, 10},       {"Sales", 0, false, 5},
        {"Sales", 0, true, 10},           {"Credit Note", 0, false, 15},   {"Credit Note", 0, true, 10},
        {"Debit Note", 0, false, 5},      {"Debit Note", 0, true, 10},     {"Receipt Note", 0, true, 15},
        {"Delivery Note", 0, true, 5},    {"Rejections In", 0, false, 15}, {"Rejections Out", 0, false, 5},
        {"Stock Journal", 1, false, 5},   {"Stock Journal", 2, false, 15}, {"Stock Journal", 0, false, 10},
        {"Manufacturing Journal", 1, false, 5}, {"Manufacturing Journal", 2, true, 15},
        {"Physical Stock", 0, false, 7},  {"Sales Order", 0, false, 10},   {"Purchase Order", 0, false, 10},
        {"Quotation", 0, false, 10},      {"Journal", 0, false, 10},
    };
    const std::int64_t godown = db::query_int(b.db, "SELECT MIN(id) FROM godowns");
    std::vector<std::pair<std::int64_t, double>> want;  // item, closing quantity
    std::int64_t far = 1000000;
    for (const bool far_ids : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.base) + " " + std::to_string(c.role) + (c.tracked ? " t" : "") +
                                     (far_ids ? " far" : "");
            db::Statement t(b.db, "INSERT INTO vtypes(id,name,base) VALUES(?,?,?)");
            if (far_ids)
                t.bind_int(far += 7919);
            else
                t.bind_null();
            t.bind_text("T " + name).bind_text(c.base);
            t.run();
            const std::int64_t vtype = sqlite3_last_insert_rowid(b.db.handle());
            db::Statement i(b.db, "INSERT INTO items(name,valuation) VALUES(?,'Avg. Cost')");
            i.bind_text(name);
            i.run();
            const std::int64_t item = sqlite3_last_insert_rowid(b.db.handle());
            db::Statement o(b.db, "INSERT INTO item_openings(item,godown,qty,rate,amount) VALUES(?,?,10,100,100000)");
            o.bind_int(item).bind_int(godown);
            o.run();
            db::Statement v(b.db, "INSERT INTO vouchers(vtype,number,date) VALUES(?,'1',20260601)");
            v.bind_int(vtype);
            v.run();
            db::Statement l(b.db,
                            "INSERT INTO inv(voucher,seq,item,godown,qty,amount,role,tracking_no) "
                            "VALUES(?,0,?,?,?,60000,?,?)");
            l.bind_int(sqlite3_last_insert_rowid(b.db.handle())).bind_int(item).bind_int(godown);
            l.bind_double(std::string(c.base) == "Physical Stock" ? 7 : 5).bind_int(c.role);
            if (c.tracked)
                l.bind_text("DN1");
            else
                l.bind_null();
            l.run();
            want.emplace_back(item, c.closing_qty);
        }
    }
    b.load_masters();
    const auto walked = all_stock_values(b, 20260401, 20270331);
    std::int64_t total = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        const Case& c = cases[k % std::size(cases)];
        SCOPED_TRACE(std::string(c.base) + " role " + std::to_string(c.role) + (c.tracked ? " tracked" : "") +
                     (k >= std::size(cases) ? " far id" : ""));
        const StockValue& got = walked.at(want[k].first);
        EXPECT_EQ(got.closing_qty, want[k].second);
        const StockValue own = b.stock_value(want[k].first, 20260401, 20270331);
        EXPECT_EQ(vt::stock_value_text(got), vt::stock_value_text(own));
        total += own.closing_value;
    }
    EXPECT_EQ(b.closing_stocks({20270331}), std::vector<std::int64_t>{total});
}

// FIFO over many layers, against layers kept by hand: purchases, sales that
// use up several layers or part of one, and purchase returns that leave from
// the latest, on days of many lines. Each day's closing value is the layers'
// value while stock is held.
TEST_F(ValuationByHand, FifoLayersOverManyLinesAndReturns) {
    const std::int64_t item = fifo_item("Nut");
    const std::int64_t godown = db::query_int(b.db, "SELECT MIN(id) FROM godowns");
    struct Kept {
        double qty, rate;
    };
    std::deque<Kept> layers;
    double held = 0;
    std::vector<int> dates;
    std::vector<std::int64_t> want;
    vt::Dice dice(7);
    exec_sql(b.db, "BEGIN");
    for (int day = 0; day < 12; ++day) {
        const int date = add_days(20260410, day);
        for (int n = 0; n < 90; ++n) {
            const int r = dice.roll(10);
            const char* base = r < 5 ? "Purchase" : r < 9 ? "Sales" : "Debit Note";
            const double qty = 1 + dice.roll(r < 5 ? 20 : 12);
            const std::int64_t amount = static_cast<std::int64_t>(qty) * (1000 + dice.roll(900));
            vt::add_item_line(b, base, date, item, godown, qty, amount);
            if (r < 5) {
                layers.push_back({qty, (static_cast<double>(amount) / 100) / qty});
                held += qty;
                continue;
            }
            held -= qty;
            for (double remain = qty; remain > 0.000000001 && !layers.empty();) {
                Kept& l = r < 9 ? layers.front() : layers.back();
                const double take = std::min(l.qty, remain);
                l.qty -= take;
                remain -= take;
                if (l.qty <= 0.000000001) {
                    if (r < 9)
                        layers.pop_front();
                    else
                        layers.pop_back();
                }
            }
        }
        if (held > 0 && !layers.empty()) {
            double value = 0;
            for (const Kept& l : layers) value += l.qty * l.rate;
            dates.push_back(date);
            want.push_back(to_paise(value));
        }
    }
    exec_sql(b.db, "COMMIT");
    b.load_masters();
    ASSERT_GE(dates.size(), 6u);
    EXPECT_EQ(b.closing_stocks(dates), want);
    for (std::size_t k = 0; k < dates.size(); ++k) {
        SCOPED_TRACE(dates[k]);
        EXPECT_EQ(all_stock_values(b, 20260401, dates[k]).at(item).closing_value, want[k]);
        EXPECT_EQ(b.stock_value(item, 20260401, dates[k]).closing_value, want[k]);
    }
}

// Figures worked out by hand, so the two paths cannot agree on a wrong value:
// a FIFO item bought before the period and on its first day, sold in it.
TEST_F(ValuationByHand, OpeningValueStopsAtTheDayBeforeThePeriod) {
    const std::int64_t item = fifo_item("Bolt");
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
