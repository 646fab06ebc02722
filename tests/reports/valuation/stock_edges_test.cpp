// The stored stock edges against the full walk from the books' beginning:
// after random changes at random dates (before a year end, on it, after it,
// an altered or deleted line, a deleted or cancelled voucher, a changed
// valuation method, an altered opening, a deleted item, an import in one
// batch) every closing stock, stock figure, trial balance, balance sheet,
// profit and loss and stock summary read through the edges equals the walk
// that reads every line, to the paisa and the last bit of every quantity;
// and an older company file gets the table when it is opened.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/ledger_edges.h"
#include "books/party_month.h"
#include "books/sales_saver.h"
#include "books/schema.h"
#include "books/stock.h"
#include "books/stock_edge_fill.h"
#include "books/stock_edges.h"
#include "foundation/util.h"
#include "reports/report.h"
#include "reports/stock_reports.h"
#include "tests/books/books_test_util.h"
#include "tests/reports/valuation/varied_company.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

const int kEdgeDates[] = {20260401, 20270330, 20270331, 20270401, 20271015, 20280331, 20280401, 20280930};

struct EdgePeriod {
    const char* name;
    int from, to;
};

const EdgePeriod kEdgePeriods[] = {
    {"first year", 20260401, 20270331},      {"second year", 20270401, 20280331},
    {"third year", 20280401, 20290331},      {"inside the second year", 20270715, 20271231},
    {"across a year end", 20270215, 20280610}, {"from the books' beginning", 20260401, 20280930},
    {"the day after a year end", 20280401, 20280401},
};

// The company of varied item lines, its edges stored by a first run of the
// figures.
class EdgeBooks : public ::testing::Test {
public:
    testsupport::TempDir dir;
    std::string path;
    Books b;
    vt::VariedCompany c;
    vt::Dice dice{20261215};

    void SetUp() override {
        path = dir.str("books.db");
        bt::make_company(path);
        b.open_company(path);
        b.working_date = 20280930;
        c = vt::fill_varied(b);
    }

    int edges_stored() { return static_cast<int>(db::query_int(b.db, "SELECT COUNT(*) FROM stock_edges WHERE item=0")); }

    // The dates of the stored edges.
    std::string edge_dates() {
        std::string out;
        db::Statement st(b.db, "SELECT date FROM stock_edges WHERE item=0 ORDER BY date");
        while (st.step()) out += std::to_string(sqlite3_column_int(st, 0)) + " ";
        return out;
    }

    // The stale rows of the edges: "date:item " each, by date and item, once
    // the items noted by saves are marked (as the next walk marks them).
    std::string stale_rows() {
        apply_stock_edge_marks(b);
        std::string out;
        db::Statement st(b.db, "SELECT date, item FROM stock_edges WHERE length(state)=0 ORDER BY date, item");
        while (st.step())
            out += std::to_string(sqlite3_column_int(st, 0)) + ":" + std::to_string(sqlite3_column_int64(st, 1)) + " ";
        return out;
    }

    // stale_rows() as it reads when the items are stale at the dates.
    static std::string rows_of(const std::vector<int>& dates, std::vector<std::int64_t> items) {
        std::sort(items.begin(), items.end());
        std::string out;
        for (int d : dates)
            for (std::int64_t item : items) out += std::to_string(d) + ":" + std::to_string(item) + " ";
        return out;
    }
    static std::string rows_of(const std::vector<int>& dates, std::int64_t item) {
        return rows_of(dates, std::vector<std::int64_t>{item});
    }

    // The dates of edge_dates() text.
    static std::vector<int> dates_of(const std::string& text) {
        std::vector<int> out;
        for (std::size_t at = 0; at < text.size(); at += 9) out.push_back(std::stoi(text.substr(at, 8)));
        return out;
    }

    // How many closing stock values are kept beside the edges dated on or
    // after `from`.
    std::int64_t kept_values(int from) {
        db::Statement st(b.db, "SELECT COUNT(*) FROM stock_edges WHERE item=-1 AND date>=?");
        st.bind_int(from);
        st.step();
        return sqlite3_column_int64(st, 0);
    }

    // Every year end before the last voucher (30 September 2028), and the
    // month ends of its year before it.
    static constexpr const char* kPassedEdges = "20270331 20280331 20280430 20280531 20280630 20280731 20280831 ";
    // Those and the ends of the latest year that walks end on: its year end
    // (the third year's figures) and the last voucher's month end (its
    // closing stock).
    static constexpr const char* kAllEdges =
        "20270331 20280331 20280430 20280531 20280630 20280731 20280831 20280930 20290331 ";

    // Every figure the edges feed, worked out afresh.
    std::string figures() {
        reports::forget_figures();
        reports::forget_stock_values();
        std::string out;
        std::vector<int> dates(std::begin(kEdgeDates), std::end(kEdgeDates));
        for (std::int64_t v : b.closing_stocks(dates)) out += std::to_string(v) + " ";
        out += "\n";
        for (int d : kEdgeDates) out += std::to_string(b.closing_stock(d)) + " ";
        out += "\n";
        for (const EdgePeriod& p : kEdgePeriods) {
            out += std::string("== ") + p.name + "\n";
            for (const auto& [id, v] : all_stock_values(b, p.from, p.to))
                out += std::to_string(id) + ": " + vt::stock_value_text(v) + "\n";
            for (const char* key : {"tb", "bs", "pl", "stock"}) {
                reports::forget_figures();
                reports::forget_stock_values();
                reports::RQuery q;
                q.key = key;
                q.from = p.from;
                q.to = p.to;
                out += std::string("-- ") + key + "\n" + reports::table_csv(reports::run_report(b, q));
            }
        }
        return out;
    }

    // The figures of the full walk (no edge read or stored).
    std::string full_walk() {
        b.stock_edges = false;
        const std::string out = figures();
        b.stock_edges = true;
        return out;
    }

    // The figures through the edges equal the full walk's, when the edges
    // are stored by the run and when they are read.
    void expect_identity() {
        const std::string want = full_walk();
        EXPECT_EQ(figures(), want);
        EXPECT_EQ(edge_dates(), kAllEdges);
        EXPECT_EQ(figures(), want);
    }

    std::int64_t voucher_type(const char* base) { return vt::vtype_of_base(b, base); }

    // Every row of the edges (states and kept values), as stored.
    std::string edge_rows() {
        std::string out;
        db::Statement st(b.db, "SELECT date, item, hex(state) FROM stock_edges ORDER BY date, item");
        while (st.step())
            out += std::to_string(sqlite3_column_int(st, 0)) + " " + std::to_string(sqlite3_column_int64(st, 1)) +
                   " " + db::column_text(st, 2) + "\n";
        return out;
    }

    // Runs a fill to its end, `rows` item lines a step; the steps taken.
    int fill(std::size_t rows) {
        StockEdgeFill f(b);
        int steps = 1;
        while (f.step(rows)) ++steps;
        return steps;
    }

    std::int64_t any_item() { return c.items[static_cast<std::size_t>(dice.roll(static_cast<int>(c.items.size())))]; }

    int date_before(int last) { return add_days(20260401, dice.roll(days_from_date(last) - days_from_date(20260401))); }

    // A voucher of `base` on `date` with one line of `item`.
    void add_line(const char* base, int date, std::int64_t item, double qty, std::int64_t amount) {
        vt::add_item_line(b, base, date, item, c.godowns[0], qty, amount);
    }

    // A random voucher holding counted item lines dated up to `last`.
    std::int64_t voucher_with_lines(int last) { return vt::voucher_with_lines(b, dice, last); }

    void run(const std::string& sql, std::int64_t id) { vt::run_with_id(b, sql, id); }
};

struct EdgeChange {
    const char* name;
    std::function<void(EdgeBooks&)> change;
};

const EdgeChange kEdgeChanges[] = {
    {"a purchase before a year end",
     [](EdgeBooks& t) { t.add_line("Purchase", t.date_before(20270330), t.any_item(), 7, 8123); }},
    {"a sale on a year end", [](EdgeBooks& t) { t.add_line("Sales", 20270331, t.any_item(), 3, 5000); }},
    {"a purchase the day after a year end",
     [](EdgeBooks& t) { t.add_line("Purchase", 20280401, t.any_item(), 2.5, 3333); }},
    {"an earlier line altered",
     [](EdgeBooks& t) {
         t.run("UPDATE inv SET qty=qty*2+1, amount=amount+777 WHERE id=(SELECT MIN(id) FROM inv WHERE voucher=?)",
               t.voucher_with_lines(20270331));
     }},
    {"an earlier line deleted",
     [](EdgeBooks& t) { t.run("DELETE FROM inv WHERE id=(SELECT MAX(id) FROM inv WHERE voucher=?)",
                              t.voucher_with_lines(20280331)); }},
    {"an earlier voucher deleted",
     [](EdgeBooks& t) { t.run("DELETE FROM vouchers WHERE id=?", t.voucher_with_lines(20270331)); }},
    {"an earlier voucher cancelled",
     [](EdgeBooks& t) { t.run("UPDATE vouchers SET cancelled=1 WHERE id=?", t.voucher_with_lines(20280331)); }},
    {"an earlier voucher made optional",
     [](EdgeBooks& t) { t.run("UPDATE vouchers SET optional=1 WHERE id=?", t.voucher_with_lines(20270331)); }},
    {"a voucher moved back across a year end",
     [](EdgeBooks& t) {
         db::Statement st(t.b.db, "SELECT MAX(v.id) FROM vouchers v JOIN inv i ON i.voucher=v.id WHERE v.date>20280331");
         st.step();
         t.run("UPDATE vouchers SET date=20260515 WHERE id=?", sqlite3_column_int64(st, 0));
     }},
    {"an item's valuation method changed",
     [](EdgeBooks& t) {
         for (std::int64_t item : t.c.items) {
             db::Statement st(t.b.db, "UPDATE items SET valuation=?, std_rate=std_rate+1 WHERE id=?");
             st.bind_text(item % 2 ? "FIFO" : "Last Purchase Cost").bind_int(item);
             st.run();
         }
         t.b.load_masters();
     }},
    {"an item's opening altered",
     [](EdgeBooks& t) {
         exec_sql(t.b.db, "UPDATE item_openings SET qty=qty+3, amount=amount+500 WHERE id=(SELECT MIN(id) FROM "
                          "item_openings)");
     }},
    {"a new item with an opening",
     [](EdgeBooks& t) {
         exec_sql(t.b.db, "INSERT INTO items(name,valuation) VALUES('Late Item','FIFO')");
         t.run("INSERT INTO item_openings(item,godown,qty,rate,amount) VALUES(?,0,9,0,9900)",
               sqlite3_last_insert_rowid(t.b.db.handle()));
         t.b.load_masters();
     }},
    {"an item deleted with its lines",
     [](EdgeBooks& t) {
         const std::int64_t item = t.any_item();
         t.run("DELETE FROM inv WHERE item=?", item);
         t.run("DELETE FROM items WHERE id=?", item);
         t.c.items.erase(std::find(t.c.items.begin(), t.c.items.end(), item));
         t.b.load_masters();
     }},
    {"a physical count before a year end",
     [](EdgeBooks& t) { t.add_line("Physical Stock", 20270201, t.any_item(), 4, 0); }},
    {"an import of many vouchers in one batch",
     [](EdgeBooks& t) {
         exec_sql(t.b.db, "BEGIN");
         for (int n = 0; n < 30; ++n)
             t.add_line(n % 3 ? "Sales" : "Purchase", t.date_before(20280930), t.any_item(), 1 + n % 4, 1000 + n);
         exec_sql(t.b.db, "COMMIT");
     }},
};

TEST_F(EdgeBooks, FiguresThroughTheEdgesEqualTheFullWalkAfterEveryChange) {
    expect_identity();
    for (const EdgeChange& c : kEdgeChanges) {
        SCOPED_TRACE(c.name);
        c.change(*this);
        expect_identity();
    }
}

// Changes around the ends stored after the last voucher (the latest year's
// end and the last voucher's month end), one after another, each with the
// edges the figures leave stored.
struct EndEdgeChange {
    const char* name;
    std::function<void(EdgeBooks&)> change;
    const char* edges;
};

// The passed edges once the last voucher is dated 31 March 2029.
constexpr const char* kEdgesToTheYearEnd =
    "20270331 20280331 20280430 20280531 20280630 20280731 20280831 20280930 20281031 20281130 20281231 "
    "20290131 20290228 20290331 ";

const EndEdgeChange kEndEdgeChanges[] = {
    {"a sale on the last voucher's month end",
     [](EdgeBooks& t) { t.add_line("Sales", 20280930, t.any_item(), 2, 4100); }, EdgeBooks::kAllEdges},
    {"a purchase in the last month after its end was stored",
     [](EdgeBooks& t) { t.add_line("Purchase", 20280912, t.any_item(), 6, 7260); }, EdgeBooks::kAllEdges},
    {"a line of the last voucher altered",
     [](EdgeBooks& t) {
         t.run("UPDATE inv SET qty=qty+1, amount=amount+321 WHERE id=(SELECT MAX(i.id) FROM inv i JOIN vouchers v ON "
               "v.id=i.voucher WHERE v.date=?)",
               20280930);
     },
     EdgeBooks::kAllEdges},
    {"a back-dated purchase in the latest year",
     [](EdgeBooks& t) { t.add_line("Purchase", 20280705, t.any_item(), 4, 5120); }, EdgeBooks::kAllEdges},
    {"a physical count in the last month",
     [](EdgeBooks& t) { t.add_line("Physical Stock", 20280920, t.any_item(), 5, 0); }, EdgeBooks::kAllEdges},
    {"a first purchase in the last month of an item that had not moved",
     [](EdgeBooks& t) {
         exec_sql(t.b.db, "INSERT INTO items(name,valuation) VALUES('Fresh Item','FIFO')");
         const std::int64_t item = sqlite3_last_insert_rowid(t.b.db.handle());
         t.b.load_masters();
         t.c.items.push_back(item);
         t.add_line("Purchase", 20280912, item, 5, 6150);
     },
     EdgeBooks::kAllEdges},
    {"a line of the last month moved to another item",
     [](EdgeBooks& t) {
         db::Statement st(t.b.db, "UPDATE inv SET item=? WHERE id=(SELECT MAX(i.id) FROM inv i JOIN vouchers v ON "
                                  "v.id=i.voucher WHERE v.date>20280831 AND i.item<>?)");
         const std::int64_t to = t.any_item();
         st.bind_int(to).bind_int(to);
         st.run();
     },
     EdgeBooks::kAllEdges},
    {"a voucher of the last month moved back over month ends",
     [](EdgeBooks& t) {
         t.run("UPDATE vouchers SET date=20280610 WHERE id=(SELECT MAX(v.id) FROM vouchers v JOIN inv i ON "
               "i.voucher=v.id WHERE v.date>20280831 AND v.date<?)",
               20280930);
     },
     EdgeBooks::kAllEdges},
    {"a voucher of the last month cancelled",
     [](EdgeBooks& t) {
         t.run("UPDATE vouchers SET cancelled=1 WHERE id=(SELECT MIN(v.id) FROM vouchers v JOIN inv i ON "
               "i.voucher=v.id WHERE v.date>20280831 AND v.date<? AND v.cancelled=0)",
               20280930);
     },
     EdgeBooks::kAllEdges},
    {"the cancelled voucher deleted",
     [](EdgeBooks& t) {
         t.run("DELETE FROM vouchers WHERE id=(SELECT MIN(v.id) FROM vouchers v JOIN inv i ON i.voucher=v.id WHERE "
               "v.date>20280831 AND v.date<? AND v.cancelled=1)",
               20280930);
     },
     EdgeBooks::kAllEdges},
    {"a voucher of two items in the last month deleted",
     [](EdgeBooks& t) {
         t.run("DELETE FROM vouchers WHERE id=(SELECT MAX(voucher) FROM (SELECT i.voucher FROM inv i JOIN vouchers v "
               "ON v.id=i.voucher WHERE v.date>20280831 AND v.date<? GROUP BY i.voucher HAVING COUNT(DISTINCT "
               "i.item)>1))",
               20280930);
     },
     EdgeBooks::kAllEdges},
    {"a sale after the stored month end",
     [](EdgeBooks& t) { t.add_line("Sales", 20281020, t.any_item(), 1, 1500); }, EdgeBooks::kAllEdges},
    {"a sale on the latest year's end",
     [](EdgeBooks& t) { t.add_line("Sales", 20290331, t.any_item(), 1, 1700); }, kEdgesToTheYearEnd},
    // The month ends after the last voucher stay good and are read.
    {"the sale on the latest year's end deleted",
     [](EdgeBooks& t) { exec_sql(t.b.db, "DELETE FROM vouchers WHERE date=20290331"); }, kEdgesToTheYearEnd},
    // The walks leave the month ends of the year before (they pass them
    // over); the fill on entering the company drops them and stores the new
    // latest year's end.
    {"a voucher of the next year",
     [](EdgeBooks& t) { t.add_line("Purchase", 20290410, t.any_item(), 3, 3600); }, kEdgesToTheYearEnd},
    {"the fill on entering the company", [](EdgeBooks& t) { t.fill(5); }, "20270331 20280331 20290331 20300331 "},
    {"a sale of the next year after the fill",
     [](EdgeBooks& t) { t.add_line("Sales", 20290505, t.any_item(), 1, 900); }, "20270331 20280331 20290331 20300331 "},
};

TEST_F(EdgeBooks, FiguresThroughTheEndEdgesEqualTheFullWalkAfterEveryChange) {
    expect_identity();
    for (const EndEdgeChange& c : kEndEdgeChanges) {
        SCOPED_TRACE(c.name);
        c.change(*this);
        const std::string want = full_walk();
        EXPECT_EQ(figures(), want);
        EXPECT_EQ(edge_dates(), c.edges);
        EXPECT_EQ(figures(), want);
    }
}

// The file opened for reading only: the walks start from the stored edges
// and store none, their passes keeping the places of the counted items
// alone, and every figure is the full walk's, a physical count after an
// edge included.
TEST_F(EdgeBooks, AFileOpenedForReadingOnlyWalksFromTheStoredEdges) {
    add_line("Physical Stock", 20280915, c.items[2], 3, 0);
    add_line("Physical Stock", 20280405, c.items[5], 1, 0);
    b.load_masters();
    const std::string want = full_walk();
    EXPECT_EQ(figures(), want);
    ASSERT_EQ(edge_dates(), kAllEdges);
    Books r;
    r.db.open_read_only(path);
    r.company = b.company;
    r.working_date = b.working_date;
    r.load_masters();
    const std::vector<int> dates(std::begin(kEdgeDates), std::end(kEdgeDates));
    b.stock_edges = false;
    const std::vector<std::int64_t> closing = b.closing_stocks(dates);
    b.stock_edges = true;
    EXPECT_EQ(r.closing_stocks(dates), closing);
    for (std::size_t k = 0; k < dates.size(); ++k) {
        SCOPED_TRACE(dates[k]);
        EXPECT_EQ(r.closing_stocks({dates[k]}), std::vector<std::int64_t>{closing[k]});
    }
    for (const EdgePeriod& p : kEdgePeriods) {
        SCOPED_TRACE(p.name);
        b.stock_edges = false;
        const auto full = all_stock_values(b, p.from, p.to);
        b.stock_edges = true;
        const auto got = all_stock_values(r, p.from, p.to);
        ASSERT_EQ(got.size(), full.size());
        for (const auto& [id, v] : full) EXPECT_EQ(vt::stock_value_text(got.at(id)), vt::stock_value_text(v)) << id;
    }
    EXPECT_EQ(edge_dates(), kAllEdges);
}

// A saved or deleted line only notes its item and date: the edges' rows stay
// as they were until the next walk marks the item stale, a file opened for
// reading only (which cannot mark it) passes over the edges from the note on,
// and the figures equal the full walk's throughout.
TEST_F(EdgeBooks, ASavedLineIsNotedForTheNextWalk) {
    figures();
    ASSERT_EQ(edge_dates(), kAllEdges);
    const auto rows = [&] {
        std::string out;
        db::Statement st(b.db, "SELECT date, item, length(state) FROM stock_edges WHERE item<>-1 ORDER BY date, item");
        while (st.step())
            out += std::to_string(sqlite3_column_int(st, 0)) + ":" + std::to_string(sqlite3_column_int64(st, 1)) +
                   ":" + std::to_string(sqlite3_column_int64(st, 2)) + " ";
        return out;
    };
    const auto notes = [&] {
        std::string out;
        db::Statement st(b.db, "SELECT item, date FROM stock_edge_marks ORDER BY item");
        while (st.step())
            out += std::to_string(sqlite3_column_int64(st, 0)) + "@" + std::to_string(sqlite3_column_int(st, 1)) + " ";
        return out;
    };
    const std::string before = rows();
    add_line("Purchase", 20280712, c.items[2], 3, 3900);
    add_line("Sales", 20280512, c.items[2], 1, 1800);
    add_line("Sales", 20280820, c.items[4], 1, 1700);
    const std::int64_t v = voucher_with_lines(20280331);
    const std::int64_t deleted_item =
        db::query_int(b.db, "SELECT item FROM inv WHERE id=(SELECT MAX(id) FROM inv WHERE voucher=?)", v, true);
    const std::int64_t deleted_date = db::query_int(b.db, "SELECT date FROM vouchers WHERE id=?", v, true);
    run("DELETE FROM inv WHERE id=(SELECT MAX(id) FROM inv WHERE voucher=?)", v);
    EXPECT_EQ(rows(), before);
    const auto noted = [&](std::int64_t item) {
        return db::query_int(b.db, "SELECT date FROM stock_edge_marks WHERE item=?", item, true);
    };
    EXPECT_EQ(noted(c.items[2]), deleted_item == c.items[2] ? std::min<std::int64_t>(deleted_date, 20280512) : 20280512);
    EXPECT_EQ(noted(c.items[4]), deleted_item == c.items[4] ? std::min<std::int64_t>(deleted_date, 20280820) : 20280820);
    EXPECT_EQ(noted(deleted_item), deleted_item == c.items[2]   ? std::min<std::int64_t>(deleted_date, 20280512)
                                   : deleted_item == c.items[4] ? std::min<std::int64_t>(deleted_date, 20280820)
                                                                : deleted_date);
    const std::string want = full_walk();
    {
        Books r;
        r.db.open_read_only(path);
        r.company = b.company;
        r.working_date = b.working_date;
        r.load_masters();
        const std::vector<int> dates(std::begin(kEdgeDates), std::end(kEdgeDates));
        b.stock_edges = false;
        const std::vector<std::int64_t> closing = b.closing_stocks(dates);
        b.stock_edges = true;
        EXPECT_EQ(r.closing_stocks(dates), closing);
    }
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(notes(), "");
    EXPECT_EQ(edge_dates(), kAllEdges);
    EXPECT_EQ(figures(), want);
}

TEST_F(EdgeBooks, AChangeMarksItsItemsStaleFromItsDateOn) {
    figures();
    ASSERT_EQ(edge_dates(), kAllEdges);
    ASSERT_EQ(stale_rows(), "");
    const std::int64_t item = c.items[0];
    // In the last voucher's month: the item goes stale at the ends after it
    // (the latest year's and that month's), every other row and every edge
    // stays, and the kept values of those ends go. The next figures bring
    // the item up to date.
    ASSERT_GT(kept_values(20280915), 0);
    add_line("Sales", 20280915, item, 1, 100);
    EXPECT_EQ(edge_dates(), kAllEdges);
    EXPECT_EQ(stale_rows(), rows_of({20280930, 20290331}, item));
    EXPECT_EQ(kept_values(20280915), 0);
    figures();
    EXPECT_EQ(stale_rows(), "");
    // After the latest year's end: nothing goes stale.
    add_line("Sales", 20290402, item, 1, 100);
    EXPECT_EQ(stale_rows(), "");
    exec_sql(b.db, "DELETE FROM vouchers WHERE date=20290402");
    // In the middle of the latest year: from the next month end on.
    add_line("Sales", 20280601, item, 1, 100);
    EXPECT_EQ(stale_rows(), rows_of({20280630, 20280731, 20280831, 20280930, 20290331}, item));
    // Between the year ends: from the next year end on, another item too.
    add_line("Sales", 20270601, c.items[1], 1, 100);
    EXPECT_EQ(stale_rows(), rows_of({20280331, 20280430, 20280531}, c.items[1]) +
                                rows_of({20280630, 20280731, 20280831, 20280930, 20290331}, {item, c.items[1]}));
    EXPECT_EQ(edge_dates(), kAllEdges);
    // A deleted voucher without item lines marks nothing.
    figures();
    EXPECT_EQ(stale_rows(), "");
    run("INSERT INTO vouchers(vtype,number,date) VALUES(?,'J',20260501)", voucher_type("Journal"));
    exec_sql(b.db, "DELETE FROM vouchers WHERE number='J'");
    EXPECT_EQ(stale_rows(), "");
    // A rolled-back change leaves the edges as they were.
    {
        db::Transaction tx(b.db);
        add_line("Sales", 20260601, item, 1, 100);
        EXPECT_EQ(stale_rows(), rows_of(dates_of(kAllEdges), item));
    }
    EXPECT_EQ(stale_rows(), "");
    EXPECT_EQ(edge_dates(), kAllEdges);
    // Once a voucher of the next year is saved, the month ends of this one
    // stay until the fill drops them: its year end serves.
    add_line("Sales", 20290415, item, 1, 100);
    figures();
    EXPECT_EQ(edge_dates(), kAllEdges);
    EXPECT_TRUE(stock_month_ends_to_drop(b));
    EXPECT_TRUE(stock_edge_fill_wanted(b));
    fill(100);
    EXPECT_FALSE(stock_month_ends_to_drop(b));
    EXPECT_EQ(edge_dates(), "20270331 20280331 20290331 20300331 ");
}

TEST_F(EdgeBooks, AWalkFromAnEdgeReadsOnlyTheLinesAfterIt) {
    const auto read = [&](int from, int to) {
        StockValuesWalk walk(b, from, to);
        while (walk.step(1000)) {
        }
        return walk.rows_read();
    };
    const std::int64_t full = read(20280401, 20290331);
    EXPECT_EQ(edge_dates(), std::string(kPassedEdges) + "20290331 ");
    const std::int64_t after_edge = read(20280401, 20290331);
    EXPECT_EQ(after_edge, db::query_int(b.db, "SELECT COUNT(*) FROM inv i JOIN vouchers v ON v.id=i.voucher WHERE "
                                              "v.date>20280331 AND v.optional=0 AND v.cancelled=0"));
    EXPECT_LT(after_edge * 3, full);
    // The closing stock of two dates: after the first line past the earlier
    // date the walk starts again from the month end before the later one.
    ClosingStockWalk walk(b, {20280331, 20280915});
    while (walk.step(1000)) {
    }
    EXPECT_EQ(walk.rows_read(), 1 + db::query_int(b.db, "SELECT COUNT(*) FROM inv i JOIN vouchers v ON v.id=i.voucher "
                                                        "WHERE v.date>20280831 AND v.date<=20280915 AND v.optional=0 "
                                                        "AND v.cancelled=0"));
    b.stock_edges = false;
    EXPECT_EQ(walk.values(), b.closing_stocks({20280331, 20280915}));
    b.stock_edges = true;
    // Storing edges is no change of the books: remembered figures stay.
    clear_stock_edges(b);
    const std::int64_t changes = b.db.changes();
    b.closing_stocks({20280930});
    EXPECT_EQ(b.db.changes(), changes);
    EXPECT_EQ(edge_dates(), std::string(kPassedEdges) + "20280930 ");
}

// Each edge is written as the walk passes it (the walk never holds the
// states of every month end at once): a walk dropped half way has stored the
// edges before the lines it read, and they give the full walk's figures.
TEST_F(EdgeBooks, AWalkStoppedHalfWayKeepsTheEdgesItPassed) {
    const std::string want = full_walk();
    clear_stock_edges(b);
    const std::int64_t changes = b.db.changes();
    const std::int64_t lines_to_june = db::query_int(
        b.db, "SELECT COUNT(*) FROM inv i JOIN vouchers v ON v.id=i.voucher WHERE v.date<=20280615 AND "
              "v.optional=0 AND v.cancelled=0");
    {
        ClosingStockWalk walk(b, {20280930});
        while (walk.rows_read() < lines_to_june && walk.step(50)) {
        }
        ASSERT_FALSE(walk.done());
        EXPECT_EQ(edge_dates(), "20270331 20280331 20280430 20280531 ");
    }
    EXPECT_EQ(edge_dates(), "20270331 20280331 20280430 20280531 ");
    EXPECT_EQ(b.db.changes(), changes);
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(edge_dates(), kAllEdges);
}

// Restores the number of stale items an edge may hold and still be used.
struct StaleLimit {
    std::size_t kept = stock_edge_stale_limit();
    explicit StaleLimit(std::size_t n) { stock_edge_stale_limit() = n; }
    ~StaleLimit() { stock_edge_stale_limit() = kept; }
};

// After a save in the latest month the closing stock of its month end
// starts from that end itself: the saved items are walked over their own
// lines, no line of the other items is read, and the edge is patched. With
// more stale items than the limit the edge is passed over and made again
// whole from the month end before it.
TEST_F(EdgeBooks, ASaveInTheLatestMonthReadsOnlyItsItemsLines) {
    figures();
    const auto walk_to_month_end = [&] {
        ClosingStockWalk walk(b, {20280930});
        while (walk.step(1000)) {
        }
        b.stock_edges = false;
        EXPECT_EQ(walk.values(), b.closing_stocks({20280930}));
        b.stock_edges = true;
        return walk.rows_read();
    };
    const auto lines_of_the_month = [&] {
        return db::query_int(b.db, "SELECT COUNT(*) FROM inv i JOIN vouchers v ON v.id=i.voucher WHERE "
                                   "v.date>20280831 AND v.date<=20280930 AND v.optional=0 AND v.cancelled=0");
    };
    struct Case {
        const char* name;
        std::size_t limit;
        bool whole;  // the edge is passed over and made again whole
    };
    const Case cases[] = {{"within the limit", 300, false}, {"at the limit", 2, false}, {"over it", 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StaleLimit limit(k.limit);
        add_line("Purchase", 20280912, c.items[2], 3, 3900);
        add_line("Sales", 20280914, c.items[3], 1, 1800);
        EXPECT_EQ(stale_rows(), rows_of({20280930, 20290331}, {c.items[2], c.items[3]}));
        EXPECT_EQ(walk_to_month_end(), k.whole ? lines_of_the_month() : 0);
        EXPECT_EQ(stale_rows(), rows_of({20290331}, {c.items[2], c.items[3]}));
        EXPECT_EQ(edge_dates(), kAllEdges);
        // The patched (or remade) edge is read as it is next time.
        EXPECT_EQ(walk_to_month_end(), 0);
        expect_identity();
    }
}

// A company of data version 10 had triggers that deleted every item's
// edges from the date of a change on: opened, it gets the triggers that mark
// items stale in one savepoint, keeps the edges it stored, and its figures.
TEST_F(EdgeBooks, ACompanyWithTheOlderTriggersKeepsItsEdgesWhenOpened) {
    figures();
    const auto schema_of_edges = [](db::Database& d) {
        std::string out;
        db::Statement st(d, "SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('stock_edges', "
                            "'stock_place_edges') OR sql LIKE '%stock_edges%' OR sql LIKE '%stock_place_edges%' "
                            "ORDER BY type, name");
        while (st.step()) out += db::column_text(st, 0) + " " + db::column_text(st, 1) + ": " + db::column_text(st, 2) + "\n";
        return out;
    };
    const std::string made = schema_of_edges(b.db);
    std::string older;
    {
        db::Statement st(
            b.db,
            "SELECT type, name FROM sqlite_master WHERE name LIKE 'se\\_mark\\_%' ESCAPE '\\' OR "
            "name LIKE 'sp\\_mark\\_%' ESCAPE '\\' OR name LIKE 'se\\_note\\_%' ESCAPE '\\' OR "
            "name LIKE 'sp\\_note\\_%' ESCAPE '\\' OR name LIKE 'se\\_line\\_%' ESCAPE '\\' OR "
            "name LIKE 'sp\\_line\\_%' ESCAPE '\\' OR name IN ('se_items', 'se_stale', "
            "'sp_items', 'sp_stale')");
        while (st.step()) older += "DROP " + db::column_text(st, 0) + " " + db::column_text(st, 1) + ";";
    }
    ASSERT_EQ(std::count(older.begin(), older.end(), ';'), 14);
    for (const std::string& sql : older_stock_edge_triggers()) older += sql + ";";
    exec_sql(b.db, older + "INSERT OR REPLACE INTO meta(k,v) VALUES('cfg.data_ver','10')");
    EXPECT_EQ(company_file_refusal(b.db.handle()), "");
    const std::string want = full_walk();
    const std::vector<int> dates(std::begin(kEdgeDates), std::end(kEdgeDates));
    b.stock_edges = false;
    const std::vector<std::int64_t> closing = b.closing_stocks(dates);
    b.stock_edges = true;
    const CompanyInfo company = b.company;
    b.db.close();
    // Opened for reading only, as a group of companies reads its members:
    // no upgrade, and the edges are read as the older triggers left them.
    {
        Books ro;
        ro.db.open_read_only(path);
        ro.company = company;
        ro.load_masters();
        reports::forget_stock_values();
        EXPECT_EQ(ro.closing_stocks(dates), closing);
        EXPECT_EQ(ro.data_version(), 10);
    }
    b.open_company(path);
    b.working_date = 20280930;
    EXPECT_EQ(b.data_version(), current_data_version);
    EXPECT_EQ(schema_of_edges(b.db), made);
    EXPECT_EQ(edge_dates(), kAllEdges);
    EXPECT_EQ(stale_rows(), "");
    EXPECT_EQ(figures(), want);
    // A save now marks its item stale instead of deleting the edges.
    add_line("Sales", 20280920, c.items[4], 2, 2600);
    EXPECT_EQ(stale_rows(), rows_of({20280930, 20290331}, c.items[4]));
    expect_identity();
    EXPECT_EQ(company_file_refusal(b.db.handle()), "");
    EXPECT_EQ(bt::integrity(b.db), "ok\n");
}

// ---- Writes beside the stored edges and months ----
//
// One write dated before every stored edge, between two, on one, or after
// the month ends (only the latest year end after it), by the voucher save,
// a batch of sales or plain SQL (as a sync or an import writes): a made,
// altered (amount, item, godown, date) or deleted voucher of entries and an
// item line. The next figures the edges feed (closing stocks, stock values,
// trial balances and balance sheets through the ledger edges, the party
// amounts of whole months) equal those worked out with nothing stored.

// The company with sales of entries and item lines over the stored edges'
// dates, each of its edges and months stored.
class EdgeWrites : public EdgeBooks {
public:
    std::int64_t party = 0, sales_ledger = 0;
    static constexpr int kMonths[] = {202611, 202612, 202806, 202808, 202809};

    void SetUp() override {
        EdgeBooks::SetUp();
        exec_sql(b.db,
                 "INSERT INTO ledgers(name,grp) VALUES('Party A',(SELECT id FROM groups WHERE name='Sundry "
                 "Debtors')); INSERT INTO ledgers(name,grp) VALUES('Shop Sales',(SELECT id FROM groups WHERE "
                 "name='Sales Accounts'))");
        b.load_masters();
        party = b.ledger_by_name("Party A")->id;
        sales_ledger = b.ledger_by_name("Shop Sales")->id;
        for (int date : {20261105, 20261203, 20270331, 20280515, 20280705, 20280820, 20280915, 20281020}) {
            Voucher v = sale(date, c.items[1], c.godowns[0], 2, 2400);
            b.save_voucher(v);
        }
    }

    // A sale on `date` to the party: its entry and the sales entry of one
    // line of the item in the godown.
    Voucher sale(int date, std::int64_t item, std::int64_t godown, double qty, std::int64_t amount) {
        Voucher v;
        v.vtype = voucher_type("Sales");
        v.date = date;
        v.number = "W" + std::to_string(++numbered);
        v.party = party;
        Entry to_party, to_sales;
        to_party.ledger = party;
        to_party.amount = amount;
        to_sales.ledger = sales_ledger;
        to_sales.amount = -amount;
        InvLine l;
        l.item = item;
        l.godown = godown;
        l.qty = qty;
        l.amount = amount;
        l.rate = static_cast<double>(amount) / 100 / qty;
        to_sales.inv.push_back(l);
        v.entries = {to_party, to_sales};
        return v;
    }

    // The figures read through whatever is stored.
    std::string stored_figures() {
        reports::forget_figures();
        reports::forget_stock_values();
        std::string out;
        // At every stored edge and beside them.
        std::vector<int> dates(std::begin(kEdgeDates), std::end(kEdgeDates));
        for (int d : dates_of(kAllEdges)) dates.push_back(d);
        for (std::int64_t v : b.closing_stocks(dates)) out += std::to_string(v) + " ";
        out += "\n";
        // Each walk from the edge before its date.
        for (int d : dates) {
            reports::forget_stock_values();
            out += std::to_string(b.closing_stock(add_days(d, 5))) + " ";
        }
        out += "\n";
        for (const auto& [from, to] : {std::pair{20280401, 20290331}, std::pair{20280701, 20280831}})
            for (const auto& [id, v] : all_stock_values(b, from, to))
                out += std::to_string(id) + ": " + vt::stock_value_text(v) + "\n";
        const EdgePeriod periods[] = {kEdgePeriods[1],
                                      kEdgePeriods[2],
                                      kEdgePeriods[5],
                                      {"to June", 20280401, 20280630},
                                      {"to August", 20280401, 20280831}};
        for (const EdgePeriod& p : periods)
            for (const char* key : {"tb", "bs"}) {
                reports::forget_figures();
                reports::forget_stock_values();
                reports::RQuery q;
                q.key = key;
                q.from = p.from;
                q.to = p.to;
                out += std::string("-- ") + p.name + " " + key + "\n" +
                       reports::table_csv(reports::run_report(b, q));
            }
        for (int ym : kMonths) {
            __int128 sales = 0, notes = 0;
            const bool read = party_month_sums(b, ym, "Sales", "Credit Note", sales, notes);
            out += std::to_string(ym) + (read ? " " : " unread ") +
                   std::to_string(static_cast<std::int64_t>(sales)) + " " +
                   std::to_string(static_cast<std::int64_t>(notes)) + "\n";
        }
        return out;
    }

    // The figures with no edge nor month stored beforehand (which stores
    // them all again).
    std::string fresh_figures() {
        clear_stock_edges(b);
        clear_ledger_edges(b);
        exec_sql(b.db, "DELETE FROM party_month_sums");
        return stored_figures();
    }

    std::int64_t count(const std::string& sql) { return db::query_int(b.db, sql); }

private:
    int numbered = 0;
};

struct EdgeWrite {
    const char* name;
    // The write, given a sale made and its edges stored beforehand on `date`.
    std::function<void(EdgeWrites&, std::int64_t sale, int date)> write;
};

const EdgeWrite kEdgeWrites[] = {
    {"a sale saved",
     [](EdgeWrites& t, std::int64_t, int date) {
         Voucher v = t.sale(date, t.c.items[2], t.c.godowns[1], 3, 3700);
         t.b.save_voucher(v);
     }},
    {"a batch of sales saved",
     [](EdgeWrites& t, std::int64_t, int date) {
         std::vector<PlannedSale> list(3);
         for (std::size_t k = 0; k < list.size(); ++k)
             list[k].voucher =
                 t.sale(date, t.c.items[k + 4], t.c.godowns[k % 2], 1 + static_cast<double>(k), 1900);
         SalesSaver job(t.b, &list);
         while (job.step(2)) {
         }
     }},
    {"two sales of an item saved, the later first",
     [](EdgeWrites& t, std::int64_t, int date) {
         for (int days : {20, -40}) {
             Voucher v = t.sale(add_days(date, days), t.c.items[9], t.c.godowns[0], 5, 6100);
             t.b.save_voucher(v);
         }
     }},
    {"a voucher and its line made by plain SQL",
     [](EdgeWrites& t, std::int64_t, int date) { t.add_line("Purchase", date, t.c.items[11], 6, 7300); }},
    {"its amount altered",
     [](EdgeWrites& t, std::int64_t sale, int) {
         Voucher v = t.b.load_voucher(sale);
         v.entries[0].amount += 500;
         v.entries[1].amount -= 500;
         v.entries[1].inv[0].amount += 500;
         v.entries[1].inv[0].qty += 1;
         t.b.save_voucher(v);
     }},
    {"its item altered",
     [](EdgeWrites& t, std::int64_t sale, int) {
         Voucher v = t.b.load_voucher(sale);
         v.entries[1].inv[0].item = t.c.items[7];
         t.b.save_voucher(v);
     }},
    {"its godown altered",
     [](EdgeWrites& t, std::int64_t sale, int) {
         Voucher v = t.b.load_voucher(sale);
         v.entries[1].inv[0].godown = t.c.godowns[2];
         t.b.save_voucher(v);
     }},
    {"its date moved a month on",
     [](EdgeWrites& t, std::int64_t sale, int date) {
         Voucher v = t.b.load_voucher(sale);
         v.date = add_days(date, 31);
         t.b.save_voucher(v);
     }},
    {"its date moved a month back by plain SQL",
     [](EdgeWrites& t, std::int64_t sale, int date) {
         db::Statement st(t.b.db, "UPDATE vouchers SET date=? WHERE id=?");
         st.bind_int(add_days(date, -31)).bind_int(sale);
         st.run();
     }},
    {"its line and entries altered by plain SQL",
     [](EdgeWrites& t, std::int64_t sale, int) {
         t.run("UPDATE inv SET qty=qty+2, amount=amount+900 WHERE voucher=?", sale);
         t.run("UPDATE entries SET amount=amount+900 WHERE voucher=? AND amount>0", sale);
         t.run("UPDATE entries SET amount=amount-900 WHERE voucher=? AND amount<0", sale);
     }},
    {"deleted", [](EdgeWrites& t, std::int64_t sale, int) { t.b.delete_voucher(sale); }},
    {"deleted by plain SQL",
     [](EdgeWrites& t, std::int64_t sale, int) { t.run("DELETE FROM vouchers WHERE id=?", sale); }},
};

TEST_F(EdgeWrites, AWriteBesideTheStoredEdgesLeavesTheFiguresOfNothingStored) {
    const struct {
        const char* name;
        int date;
    } kDates[] = {{"before every edge", 20261120},
                  {"between two edges", 20280615},
                  {"on an edge", 20280831},
                  {"after the month ends", 20281010}};
    for (const auto& when : kDates)
        for (const EdgeWrite& w : kEdgeWrites) {
            SCOPED_TRACE(std::string(w.name) + ", " + when.name);
            Voucher made = sale(when.date, c.items[3], c.godowns[0], 4, 5200);
            const std::int64_t id = b.save_voucher(made);
            // Every edge and month stored, and read as stored.
            const std::string before = fresh_figures();
            const std::string again = stored_figures();
            ASSERT_EQ(again, before);
            // (A voucher moved past October stores its month end too.)
            ASSERT_EQ(edge_dates().substr(0, 72), std::string(kAllEdges).substr(0, 72));
            ASSERT_GE(count("SELECT COUNT(*) FROM ledger_edge_sums WHERE date>=20270331"), 9);
            ASSERT_EQ(
                count("SELECT COUNT(*) FROM party_month_sums WHERE vtype=0 AND branch=-1 AND tender=-1"),
                static_cast<std::int64_t>(std::size(kMonths)));
            w.write(*this, id, when.date);
            // Read through what is stored before anything is cleared.
            const std::string got = stored_figures();
            EXPECT_EQ(got, fresh_figures());
        }
}

TEST_F(EdgeBooks, AWorkingPlaceNeitherReadsNorStoresEdges) {
    for (Godown& g : b.godowns)
        if (g.name == "West") g.branch = 7;
    b.working_branch = 7;
    const std::string want = full_walk();
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(edges_stored(), 0);
    b.working_branch = 0;
    figures();
    b.working_branch = 7;
    EXPECT_EQ(figures(), want);
}

TEST_F(EdgeBooks, AnOlderCompanyGetsTheTableWhenOpened) {
    const std::string want = full_walk();
    // As a company of data version 5 had it: no table, no triggers.
    std::string drop = "DROP TABLE stock_edges;";
    {
        db::Statement st(b.db, "SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'se\\_%' ESCAPE '\\'");
        while (st.step()) drop += "DROP TRIGGER " + db::column_text(st, 0) + ";";
    }
    exec_sql(b.db, drop + "INSERT OR REPLACE INTO meta(k,v) VALUES('cfg.data_ver','5')");
    b.db.close();
    b.open_company(path);
    b.working_date = 20280930;
    EXPECT_EQ(b.data_version(), current_data_version);
    EXPECT_EQ(edges_stored(), 0);
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(edge_dates(), kAllEdges);
    EXPECT_EQ(figures(), want);
    // The upgraded file holds only what the program makes.
    EXPECT_EQ(company_file_refusal(b.db.handle()), "");
}

// The closing values kept beside the edges are read only for the masters and
// the place they were worked out for.
TEST_F(EdgeBooks, ClosingValuesKeptBesideTheEdgesFollowTheItems) {
    const std::vector<int> dates = {20270331, 20280331, 20280831, 20280930};
    const auto full = [&] {
        b.stock_edges = false;
        const std::vector<std::int64_t> v = b.closing_stocks(dates);
        b.stock_edges = true;
        return v;
    };
    std::vector<std::int64_t> want = full();
    EXPECT_EQ(b.closing_stocks(dates), want);
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM stock_edges WHERE item=-1"), 4);
    EXPECT_EQ(b.closing_stocks(dates), want);
    // Only the standard rate of a standard cost item changes.
    for (const StockItem& item : b.items)
        if (item.valuation == "Std. Cost") run("UPDATE items SET std_rate=std_rate+7 WHERE id=?", item.id);
    b.load_masters();
    const std::vector<std::int64_t> changed = full();
    EXPECT_NE(changed, want);
    EXPECT_EQ(b.closing_stocks(dates), changed);
    EXPECT_EQ(b.closing_stocks(dates), changed);
    // A new item with no lines leaves the figures but not the kept digest.
    exec_sql(b.db, "INSERT INTO items(name,valuation) VALUES('Idle Item','FIFO')");
    b.load_masters();
    EXPECT_EQ(b.closing_stocks(dates), changed);
    // A line on an edge's date deletes its value with it.
    add_line("Purchase", 20280331, c.items[1], 5, 6100);
    want = full();
    EXPECT_EQ(b.closing_stocks(dates), want);
    EXPECT_EQ(b.closing_stocks(dates), want);
    // A working place reads none of the whole company's values.
    for (Godown& g : b.godowns)
        if (g.name == "West") g.branch = 7;
    b.working_branch = 7;
    const std::vector<std::int64_t> west = full();
    EXPECT_NE(west, want);
    EXPECT_EQ(b.closing_stocks(dates), west);
    b.working_branch = 0;
    // The kept value is what is read: no walk.
    exec_sql(b.db, "UPDATE stock_edges SET state=CAST(substr(CAST(state AS TEXT),1,instr(CAST(state AS TEXT),' "
                   "value ')+6) || '12345' AS BLOB) WHERE item=-1 AND date=20270331");
    EXPECT_EQ(b.closing_stock(20270331), 12345);
    // A kept value that is not one this program wrote is passed over.
    exec_sql(b.db, "UPDATE stock_edges SET state=CAST(state || 'x' AS BLOB) WHERE item=-1");
    EXPECT_EQ(b.closing_stocks(dates), want);
}

// A stored state that cannot be read is passed over: the walk reads every line.
TEST_F(EdgeBooks, AnUnreadableEdgeIsPassedOver) {
    const std::string want = full_walk();
    figures();
    exec_sql(b.db, "UPDATE stock_edges SET state=x'01020304' WHERE item>0 AND date=20280331");
    EXPECT_EQ(figures(), want);
}

// The fill stores, a few lines a step, exactly the edges and year-end values
// one walk to every year end stores, and no change of the books; afterwards
// it is not wanted again, and every figure equals the full walk's.
TEST_F(EdgeBooks, TheFillStoresWhatOneWalkToEveryYearEndStores) {
    const std::string want = full_walk();
    clear_stock_edges(b);
    const std::int64_t lines = db::query_int(b.db, "SELECT COUNT(*) FROM inv");
    EXPECT_TRUE(stock_edge_fill_wanted(b, 0));
    EXPECT_FALSE(stock_edge_fill_wanted(b, static_cast<std::size_t>(lines)));
    const std::int64_t changes = b.db.changes();
    {
        StockEdgeFill f(b);
        EXPECT_EQ(f.dates(), (std::vector<int>{20270331, 20280331, 20290331}));
    }
    EXPECT_GT(fill(3), 10);
    EXPECT_EQ(b.db.changes(), changes);
    EXPECT_EQ(edge_dates(), std::string(kPassedEdges) + "20290331 ");
    EXPECT_EQ(kept_values(0), 3);
    EXPECT_FALSE(stock_edge_fill_wanted(b, 0));
    const std::string filled = edge_rows();
    clear_stock_edges(b);
    b.closing_stocks({20270331, 20280331, 20290331});
    EXPECT_EQ(edge_rows(), filled);
    EXPECT_EQ(figures(), want);
    // Edges for a working place are its own: the fill is for the whole company.
    clear_stock_edges(b);
    b.working_branch = 3;
    EXPECT_FALSE(stock_edge_fill_wanted(b, 0));
    b.working_branch = 0;
    b.stock_edges = false;
    EXPECT_FALSE(stock_edge_fill_wanted(b, 0));
    b.stock_edges = true;
}

// Changes before, on and after the edges, each followed by a fill where one
// is wanted (from the edges the change left): the figures equal the full walk.
TEST_F(EdgeBooks, FiguresAfterAFillEqualTheFullWalkAfterEveryChange) {
    clear_stock_edges(b);
    fill(5);
    for (const EdgeChange& c : kEdgeChanges) {
        SCOPED_TRACE(c.name);
        c.change(*this);
        if (stock_edge_fill_wanted(b, 0)) fill(1 + static_cast<std::size_t>(dice.roll(9)));
        const std::string want = full_walk();
        EXPECT_EQ(figures(), want);
        // The next change meets edges stored by a fill, not by the figures.
        clear_stock_edges(b);
        fill(4);
    }
}

// The books changed while a fill runs (between its steps): what it stores
// afterwards is dropped, and the figures stay the full walk's.
TEST_F(EdgeBooks, AChangeDuringAFillStoresNothingWrong) {
    struct Case {
        const char* name;
        int date;
    };
    const Case cases[] = {{"before every edge", 20260610}, {"on a year end", 20280331}, {"in the latest year", 20280702}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clear_stock_edges(b);
        {
            StockEdgeFill f(b);
            for (int n = 0; n < 40 && f.step(3); ++n) {
            }
            add_line("Purchase", k.date, any_item(), 3, 4321);
            while (f.step(3)) {
            }
        }
        const std::string want = full_walk();
        EXPECT_EQ(figures(), want);
    }
}

// A fill killed anywhere (in a step, writing an edge, keeping the values)
// leaves the books right: sqlite3 finds the file whole, a reader that writes
// nothing gets the full walk's closing stocks from whatever edges were
// stored, and the next fill goes on from them. Children fill the company and
// are killed at random moments, until enough kills or the time budget ends.
TEST_F(EdgeBooks, AFillKilledAnywhereLeavesTheBooksRight) {
    constexpr int kWantedKills = 60;
    constexpr int kFewestKills = 5;
    // Past the budget the loop goes on only until a few kills have landed;
    // a kill lands in most runs whatever the machine's speed (the moments
    // follow how long a whole fill takes here), so only a fill that cannot
    // be killed half way runs out of runs.
    constexpr int kMostRuns = 1000;
    const auto budget = std::chrono::seconds(90);
    const std::vector<int> dates(std::begin(kEdgeDates), std::end(kEdgeDates));
    b.stock_edges = false;
    const std::vector<std::int64_t> want = b.closing_stocks(dates);
    b.stock_edges = true;
    const std::string want_figures = full_walk();
    clear_stock_edges(b);
    const CompanyInfo company = b.company;
    b.db.close();
    // One child to the end first: how long a whole fill takes here sets the
    // range of the kill moments.
    const auto child = [&] {
        const pid_t pid = fork();
        if (pid == 0) {
            int code = 0;
            try {
                Books w;
                w.open_company(path);
                w.working_date = 20280930;
                StockEdgeFill f(w);
                while (f.step(2)) {
                }
            } catch (...) {
                code = 3;
            }
            _exit(code);
        }
        return pid;
    };
    const auto t0 = std::chrono::steady_clock::now();
    {
        int status = 0;
        waitpid(child(), &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto whole = std::chrono::steady_clock::now() - t0;
    const auto clear = [&] {
        Books w;
        w.open_company(path);
        clear_stock_edges(w);
    };
    clear();
    std::mt19937 random(20261216);
    const auto range = std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 6 / 5 + 1;
    int kills = 0, runs = 0;
    const auto started = std::chrono::steady_clock::now();
    while (kills < kWantedKills && runs < kMostRuns &&
           (kills < kFewestKills || std::chrono::steady_clock::now() - started < budget)) {
        ++runs;
        const pid_t pid = child();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % range));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            clear();  // the fill ended: the next one starts afresh
            continue;
        }
        ++kills;
        SCOPED_TRACE("kill " + std::to_string(kills));
        if (kills % 10 == 1) {
            const testsupport::CommandRun check =
                testsupport::run_command("sqlite3 '" + path + "' 'PRAGMA integrity_check'");
            ASSERT_EQ(check.output, "ok\n");
        }
        Books r;
        r.db.open_read_only(path);
        r.company = company;
        r.working_date = 20280930;
        r.load_masters();
        ASSERT_EQ(r.closing_stocks(dates), want);
        // Every third kill the next fill starts afresh; the others go on
        // from what the killed one stored.
        if (kills % 3 == 0) clear();
    }
    EXPECT_GE(kills, kFewestKills) << runs << " runs";
    b.open_company(path);
    b.working_date = 20280930;
    fill(50);
    const std::string filled = edge_rows();
    clear_stock_edges(b);
    b.closing_stocks({20270331, 20280331, 20290331});
    EXPECT_EQ(edge_rows(), filled);
    EXPECT_EQ(figures(), want_figures);
}

}  // namespace
