// The stock walks that start from a stored edge restore it a part at a time,
// over several steps: for a table of parts (one item a step up to the whole
// edge at once) every item's figures and every closing stock equal the walk
// that reads every line from the books' beginning, also when one item's
// stored state cannot be read half-way through the edge.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/stock.h"
#include "books/stock_edges.h"
#include "foundation/util.h"
#include "tests/books/books_test_util.h"
#include "tests/reports/valuation/varied_company.h"
#include "tests/support/test_support.h"

namespace {

struct PartPeriod {
    int from, to;
    int edge;  // the stored edge the walk starts from
};

const PartPeriod kPartPeriods[] = {
    {20280401, 20290331, 20280331}, {20270401, 20280331, 20270331}, {20280701, 20280930, 20280630}};

const std::vector<int> kPartDates[] = {{20280331, 20280915}, {20270331, 20280930}, {20280930}, {20280715, 20270331}};

const std::size_t kPartSizes[] = {1, 2, 7, 14, 15, 16, 500};

// Puts the number of items a step restores back as it was.
struct PartSize {
    std::size_t kept = stock_edge_items_per_step();
    explicit PartSize(std::size_t n) { stock_edge_items_per_step() = n; }
    ~PartSize() { stock_edge_items_per_step() = kept; }
};

class PartBooks : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books b;

    void SetUp() override {
        const std::string path = dir.str("books.db");
        bt::make_company(path);
        b.open_company(path);
        b.working_date = 20280930;
        vt::fill_varied(b);
    }

    static std::string text_of(const std::map<std::int64_t, StockValue>& values) {
        std::string out;
        for (const auto& [id, v] : values) out += std::to_string(id) + ": " + vt::stock_value_text(v) + "\n";
        return out;
    }

    // Every period's figures and every set of dates' closing stocks, by the
    // walk that reads every line.
    std::string full_walk() {
        b.stock_edges = false;
        std::string out;
        for (const PartPeriod& p : kPartPeriods) out += text_of(all_stock_values(b, p.from, p.to));
        for (const std::vector<int>& d : kPartDates)
            for (std::int64_t v : b.closing_stocks(d)) out += std::to_string(v) + " ";
        b.stock_edges = true;
        return out;
    }

    // The same through the stored edges, each walk stepped a few lines at a
    // time; `restoring_steps` gets, per period, the steps at the walk's
    // start that read no line.
    std::string stepped(std::vector<int>& restoring_steps) {
        std::string out;
        restoring_steps.clear();
        for (const PartPeriod& p : kPartPeriods) {
            StockValuesWalk walk(b, p.from, p.to);
            int idle = 0;
            bool more = true;
            while ((more = walk.step(3)) && walk.rows_read() == 0) ++idle;
            while (more) more = walk.step(3);
            restoring_steps.push_back(idle);
            out += text_of(walk.values());
        }
        for (const std::vector<int>& d : kPartDates) {
            ClosingStockWalk walk(b, d);
            while (walk.step(3)) {
            }
            for (std::int64_t v : walk.values()) out += std::to_string(v) + " ";
        }
        return out;
    }

    // The same walks, stepped, with no edge stored before them (they store
    // every edge they pass); `idle` gets the steps that read no line.
    std::string stepped_from_nothing(int& idle) {
        exec_sql(b.db, "DELETE FROM stock_edges");
        idle = 0;
        std::string out;
        for (const PartPeriod& p : kPartPeriods) {
            StockValuesWalk walk(b, p.from, p.to);
            for (std::int64_t read = walk.rows_read(); walk.step(3); read = walk.rows_read())
                if (walk.rows_read() == read) ++idle;
            out += text_of(walk.values());
        }
        for (const std::vector<int>& d : kPartDates) {
            ClosingStockWalk walk(b, d);
            for (std::int64_t read = walk.rows_read(); walk.step(3); read = walk.rows_read())
                if (walk.rows_read() == read) ++idle;
            for (std::int64_t v : walk.values()) out += std::to_string(v) + " ";
        }
        return out;
    }

    // Every row of the stored edges: date, item and state.
    std::string edges_text() {
        std::string out;
        db::Statement st(b.db, "SELECT date, item, hex(state) FROM stock_edges ORDER BY date, item");
        while (st.step())
            out += std::to_string(sqlite3_column_int(st, 0)) + " " + std::to_string(sqlite3_column_int64(st, 1)) +
                   " " + db::column_text(st, 2) + "\n";
        return out;
    }

    std::int64_t edge_rows(int date) {
        db::Statement st(b.db, "SELECT COUNT(*) FROM stock_edges WHERE date=? AND item>0");
        st.bind_int(date);
        st.step();
        return sqlite3_column_int64(st, 0);
    }
};

TEST_F(PartBooks, mspeedC_AnEdgeRestoredInPartsGivesTheFullWalksFigures) {
    const std::string want = full_walk();
    // A first run stores the edges.
    all_stock_values(b, 20280401, 20290331);
    b.closing_stocks({20280930});
    for (const PartPeriod& p : kPartPeriods) ASSERT_GT(edge_rows(p.edge), 0) << p.edge;
    for (std::size_t size : kPartSizes) {
        SCOPED_TRACE("items a step: " + std::to_string(size));
        PartSize part(size);
        std::vector<int> restoring;
        EXPECT_EQ(stepped(restoring), want);
        // Two steps set the walk up (the edges found, then the items'
        // passes made); the edge is then read a part at a time, one part a
        // step, and the step that reads the last part goes on with the lines.
        for (std::size_t k = 0; k < std::size(kPartPeriods); ++k) {
            const std::int64_t rows = edge_rows(kPartPeriods[k].edge);
            EXPECT_EQ(restoring[k], 2 + (rows - 1) / static_cast<std::int64_t>(size))
                << kPartPeriods[k].edge;
        }
    }
}

// One item's state in the middle of the edge cannot be read: the items
// restored before it are set up again from the books' beginning.
TEST_F(PartBooks, mspeedC_AnUnreadableStateHalfWayStartsTheWalkAgain) {
    const std::string want = full_walk();
    all_stock_values(b, 20280401, 20290331);
    b.closing_stocks({20280930});
    for (std::size_t size : kPartSizes) {
        SCOPED_TRACE("items a step: " + std::to_string(size));
        PartSize part(size);
        // Stored again by every run that passed over the bad edges.
        for (const PartPeriod& p : kPartPeriods) {
            db::Statement st(b.db,
                             "UPDATE stock_edges SET state=x'01020304' WHERE date=? AND item=(SELECT item FROM "
                             "stock_edges WHERE date=? AND item>0 ORDER BY item LIMIT 1 OFFSET 5)");
            st.bind_int(p.edge).bind_int(p.edge);
            st.run();
        }
        std::vector<int> restoring;
        EXPECT_EQ(stepped(restoring), want);
    }
}

// Items made stale by new lines before the edges are brought up to date
// from their own lines while the rest of the edge is restored in parts.
TEST_F(PartBooks, StaleItemsOfAnEdgeRestoredInPartsGiveTheFullWalksFigures) {
    all_stock_values(b, 20280401, 20290331);
    b.closing_stocks({20280930});
    const int dates[] = {20270315, 20280612, 20280920};
    int n = 0;
    for (std::size_t size : kPartSizes) {
        SCOPED_TRACE("items a step: " + std::to_string(size));
        PartSize part(size);
        for (int d : dates) {
            const std::int64_t item = b.items[static_cast<std::size_t>(n * 7 + d) % b.items.size()].id;
            vt::add_item_line(b, n % 2 ? "Sales" : "Purchase", d, item, 0, 1 + n % 3, 1000 + 37 * n);
            ++n;
        }
        apply_stock_edge_marks(b);
        ASSERT_GT(db::query_int(b.db, "SELECT COUNT(*) FROM stock_edges WHERE length(state)=0"), 0);
        const std::string want = full_walk();
        std::vector<int> restoring;
        EXPECT_EQ(stepped(restoring), want);
    }
}

// The edges a walk passes are stored a part at a time, one part a step, so
// that no step writes a whole edge: for a table of parts, the stored rows
// equal those of a walk that stores each edge whole, and every figure
// equals the walk that reads every line.
TEST_F(PartBooks, AnEdgeStoredInPartsHoldsWhatOneWholeStoreHolds) {
    const std::string want = full_walk();
    std::string whole_rows;
    {
        PartSize whole(1000000);
        int idle = 0;
        ASSERT_EQ(stepped_from_nothing(idle), want);
        whole_rows = edges_text();
    }
    const std::int64_t items_stored = db::query_int(b.db, "SELECT COUNT(*) FROM stock_edges WHERE item>0");
    const std::int64_t edges = db::query_int(b.db, "SELECT COUNT(*) FROM stock_edges WHERE item=0");
    ASSERT_GT(items_stored, 100);
    for (std::size_t size : kPartSizes) {
        SCOPED_TRACE("items a step: " + std::to_string(size));
        PartSize part(size);
        int idle = 0;
        EXPECT_EQ(stepped_from_nothing(idle), want);
        EXPECT_EQ(edges_text(), whole_rows);
        // No step stored more than its part: every part of an edge but the
        // last is a step that reads no line (the last one goes on with them).
        EXPECT_GE(static_cast<std::int64_t>(idle), items_stored / static_cast<std::int64_t>(size) - edges);
    }
}

// A walk left while it stores an edge in parts leaves that edge unmarked:
// no later walk reads its rows, the next one that passes it stores it
// whole, and every figure stays that of the walk that reads every line.
TEST_F(PartBooks, AWalkLeftHalfWayThroughStoringAnEdgeLeavesNoEdge) {
    const std::string want = full_walk();
    std::string whole_rows;
    {
        int idle = 0;
        ASSERT_EQ(stepped_from_nothing(idle), want);
        whole_rows = edges_text();
    }
    const char* unmarked =
        "SELECT COUNT(*) FROM stock_edges e WHERE item>0 AND NOT EXISTS (SELECT 1 FROM stock_edges m WHERE "
        "m.item=0 AND m.date=e.date)";
    for (int leave_after : {1, 2, 5}) {
        SCOPED_TRACE("left after storing steps: " + std::to_string(leave_after));
        exec_sql(b.db, "DELETE FROM stock_edges");
        PartSize part(2);
        {
            StockValuesWalk walk(b, 20280401, 20290331);
            int storing = 0;
            for (std::int64_t read = walk.rows_read(); storing < leave_after; read = walk.rows_read()) {
                ASSERT_TRUE(walk.step(3));
                if (walk.rows_read() == read && db::query_int(b.db, unmarked) > 0) ++storing;
            }
        }
        EXPECT_GT(db::query_int(b.db, unmarked), 0);
        std::vector<int> restoring;
        EXPECT_EQ(stepped(restoring), want);
        EXPECT_EQ(db::query_int(b.db, unmarked), 0);
        int idle = 0;
        EXPECT_EQ(stepped_from_nothing(idle), want);
        EXPECT_EQ(edges_text(), whole_rows);
    }
}

}  // namespace
