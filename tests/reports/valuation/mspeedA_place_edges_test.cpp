// The stock edges of the working places (branches and tenders) against the
// full walk of each place from the books' beginning: over several godowns
// spread across branches and tenders, and after back-dated changes (a line
// before a year end, an altered and a deleted line, a cancelled voucher, a
// godown moved to another branch, a new godown, an altered opening), every
// place's closing stock, stock figures and branch and tender rows read
// through the edges equal the walk that reads every line; the one pass over
// every place of the branch and tender rows equals each place walked by
// itself; a place whose godowns are all the company's reads the company's
// edges; a place shown to hold no stock, or the whole company's, is not
// walked by itself; and a company file of the previous data version gets the
// places' table when opened.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "books/books.h"
#include "books/schema.h"
#include "books/stock.h"
#include "books/stock_edges.h"
#include "foundation/dates.h"
#include "foundation/util.h"
#include "reports/dim_stock.h"
#include "reports/report.h"
#include "reports/statement_steps.h"
#include "reports/stock_reports.h"
#include "tests/books/books_test_util.h"
#include "tests/reports/valuation/varied_company.h"
#include "tests/support/test_support.h"

namespace {

const int kPlaceDates[] = {20270330, 20270331, 20270401, 20271015, 20280331, 20280630, 20280930};

const std::pair<int, int> kPlacePeriods[] = {
    {20260401, 20270331}, {20270401, 20280331}, {20280401, 20290331}, {20270215, 20280610}};

// A working place: (branch, tender) as Books keeps them (-1: the head office,
// or no tender).
struct WorkingPlace {
    const char* name;
    std::int64_t branch, tender;
};

// Godowns: East at branch 1, West at branch 2 in tender 3, North and the
// main location at the head office (North in tender 3 too).
const WorkingPlace kWorkingPlaces[] = {
    {"branch 1", 1, 0},          {"branch 2", 2, 0},          {"head office", -1, 0},
    {"tender 3", 0, 3},          {"no tender", 0, -1},        {"branch 2 in tender 3", 2, 3},
    {"branch 1 in tender 3", 1, 3}, {"head office, no tender", -1, -1},
};

class PlaceEdgeBooks : public ::testing::Test {
public:
    testsupport::TempDir dir;
    std::string path;
    Books b;
    vt::VariedCompany c;
    vt::Dice dice{20261216};

    void SetUp() override {
        path = dir.str("books.db");
        bt::make_company(path);
        b.open_company(path);
        b.working_date = 20280930;
        c = vt::fill_varied(b);
        exec_sql(b.db, "INSERT INTO dims(id,dkind,name) VALUES(1,'Branch','Pune'),(2,'Branch','Nagpur'),"
                       "(3,'Tender','Bridge')");
        place_godown(c.godowns[1], 1, 0);
        place_godown(c.godowns[2], 2, 3);
        place_godown(c.godowns[3], 0, 3);
    }

    void place_godown(std::int64_t godown, std::int64_t branch, std::int64_t tender) {
        db::Statement st(b.db, "UPDATE godowns SET branch=?, tender=? WHERE id=?");
        st.bind_int(branch).bind_int(tender).bind_int(godown);
        st.run();
        b.load_masters();
    }

    // The figures of the working place, worked out afresh.
    std::string place_figures(const WorkingPlace& p) {
        reports::forget_figures();
        reports::forget_stock_values();
        b.working_branch = p.branch;
        b.working_tender = p.tender;
        std::string out;
        std::vector<int> dates(std::begin(kPlaceDates), std::end(kPlaceDates));
        for (std::int64_t v : b.closing_stocks(dates)) out += std::to_string(v) + " ";
        out += "\n";
        for (int d : kPlaceDates) out += std::to_string(b.closing_stock(d)) + " ";
        out += "\n";
        for (const auto& [from, to] : kPlacePeriods) {
            out += "== " + std::to_string(from) + "\n";
            for (const auto& [id, v] : all_stock_values(b, from, to))
                out += std::to_string(id) + ": " + vt::stock_value_text(v) + "\n";
        }
        b.working_branch = 0;
        b.working_tender = 0;
        return out;
    }

    // The branch and tender rows (each row's figures for its place).
    std::string dim_rows() {
        reports::forget_figures();
        reports::forget_stock_values();
        std::string out;
        for (const char* kind : {"Branch", "Tender"})
            for (const auto& [from, to] : kPlacePeriods)
                for (const reports::DimFigures& f : reports::dim_summary(b, kind, from, to))
                    out += f.name + " " + std::to_string(f.stock) + " " + std::to_string(f.gross_profit) + " " +
                           std::to_string(f.nett_profit) + " " + std::to_string(f.difference) + "\n";
        return out;
    }

    std::string everything() {
        std::string out;
        for (const WorkingPlace& p : kWorkingPlaces) out += std::string("## ") + p.name + "\n" + place_figures(p);
        return out + dim_rows();
    }

    std::string full_walk() {
        b.stock_edges = false;
        const std::string out = everything();
        b.stock_edges = true;
        return out;
    }

    std::int64_t place_rows(std::int64_t branch, std::int64_t tender) {
        db::Statement st(b.db, "SELECT COUNT(*) FROM stock_place_edges WHERE branch=? AND tender=? AND item=0");
        st.bind_int(branch).bind_int(tender);
        st.step();
        return sqlite3_column_int64(st, 0);
    }

    // Through the edges (stored by the first run, read by the second) as the
    // full walk has them.
    void expect_place_identity() {
        const std::string want = full_walk();
        EXPECT_EQ(everything(), want);
        EXPECT_GT(place_rows(1, 0), 0);
        EXPECT_GT(place_rows(2, 3), 0);
        EXPECT_EQ(everything(), want);
    }

    void add_place_line(const char* base, int date, std::int64_t godown, double qty, std::int64_t amount) {
        vt::add_item_line(b, base, date, c.items[static_cast<std::size_t>(dice.roll(static_cast<int>(c.items.size())))],
                          godown, qty, amount);
    }

    // A voucher with lines in `godown` dated up to `last`.
    std::int64_t voucher_in(std::int64_t godown, int last) { return vt::voucher_with_lines(b, dice, last, godown); }

    void run_on(const std::string& sql, std::int64_t id) { vt::run_with_id(b, sql, id); }
};

struct PlaceChange {
    const char* name;
    std::function<void(PlaceEdgeBooks&)> change;
};

const PlaceChange kPlaceChanges[] = {
    {"a branch's purchase before a year end",
     [](PlaceEdgeBooks& t) { t.add_place_line("Purchase", 20270210, t.c.godowns[1], 6, 7311); }},
    {"a tender's sale on a year end",
     [](PlaceEdgeBooks& t) { t.add_place_line("Sales", 20270331, t.c.godowns[2], 2, 4000); }},
    {"a head office line altered",
     [](PlaceEdgeBooks& t) {
         t.run_on("UPDATE inv SET qty=qty+5, amount=amount+999 WHERE id=(SELECT MIN(id) FROM inv WHERE voucher=?)",
                  t.voucher_in(t.c.godowns[0], 20270331));
     }},
    {"a branch's line deleted",
     [](PlaceEdgeBooks& t) {
         t.run_on("DELETE FROM inv WHERE id=(SELECT MAX(id) FROM inv WHERE voucher=?)",
                  t.voucher_in(t.c.godowns[1], 20280331));
     }},
    {"a tender's voucher cancelled",
     [](PlaceEdgeBooks& t) {
         t.run_on("UPDATE vouchers SET cancelled=1 WHERE id=?", t.voucher_in(t.c.godowns[2], 20280331));
     }},
    {"a branch's sale in the last month",
     [](PlaceEdgeBooks& t) { t.add_place_line("Sales", 20280920, t.c.godowns[1], 1, 2100); }},
    {"a line of the last months moved from a branch's godown to a tender's",
     [](PlaceEdgeBooks& t) {
         db::Statement st(t.b.db, "UPDATE inv SET godown=? WHERE id=(SELECT MAX(i.id) FROM inv i JOIN vouchers v ON "
                                  "v.id=i.voucher WHERE v.date>20280630 AND i.godown=?)");
         st.bind_int(t.c.godowns[2]).bind_int(t.c.godowns[1]);
         st.run();
     }},
    {"a branch's line of the last months moved to another item",
     [](PlaceEdgeBooks& t) {
         db::Statement st(t.b.db, "UPDATE inv SET item=? WHERE id=(SELECT MAX(i.id) FROM inv i JOIN vouchers v ON "
                                  "v.id=i.voucher WHERE v.date>20280630 AND i.godown=? AND i.item<>?)");
         st.bind_int(t.c.items[0]).bind_int(t.c.godowns[1]).bind_int(t.c.items[0]);
         st.run();
     }},
    {"a tender's voucher moved back over month ends",
     [](PlaceEdgeBooks& t) {
         t.run_on("UPDATE vouchers SET date=20280505 WHERE id=?", t.voucher_in(t.c.godowns[2], 20280930));
     }},
    {"a branch's voucher deleted",
     [](PlaceEdgeBooks& t) { t.run_on("DELETE FROM vouchers WHERE id=?", t.voucher_in(t.c.godowns[1], 20280930)); }},
    {"a godown moved to another branch", [](PlaceEdgeBooks& t) { t.place_godown(t.c.godowns[3], 1, 0); }},
    {"a godown moved back to the head office", [](PlaceEdgeBooks& t) { t.place_godown(t.c.godowns[3], 0, 3); }},
    {"a new godown of branch 2 with earlier lines",
     [](PlaceEdgeBooks& t) {
         exec_sql(t.b.db, "INSERT INTO godowns(name,branch,tender) VALUES('South',2,0)");
         const std::int64_t south = sqlite3_last_insert_rowid(t.b.db.handle());
         t.b.load_masters();
         t.add_place_line("Purchase", 20260901, south, 11, 12345);
     }},
    {"an opening altered",
     [](PlaceEdgeBooks& t) {
         exec_sql(t.b.db, "UPDATE item_openings SET qty=qty+2, amount=amount+300 WHERE id=(SELECT MAX(id) FROM "
                          "item_openings)");
     }},
    // The edges stay good; the company's values kept beside them do not.
    {"the items' valuation methods and standard rates changed",
     [](PlaceEdgeBooks& t) {
         for (std::int64_t item : t.c.items) {
             db::Statement st(t.b.db, "UPDATE items SET valuation=?, std_rate=std_rate+3 WHERE id=?");
             st.bind_text(item % 3 ? "Last Purchase Cost" : "FIFO").bind_int(item);
             st.run();
         }
         t.b.load_masters();
     }},
};

TEST_F(PlaceEdgeBooks, EveryPlaceThroughItsEdgesEqualsItsFullWalkAfterEveryChange) {
    expect_place_identity();
    for (const PlaceChange& ch : kPlaceChanges) {
        SCOPED_TRACE(ch.name);
        ch.change(*this);
        expect_place_identity();
    }
}

// Every row of the branch and tender lists with its stock worked out the
// old way, each row's place walked by itself, as text.
std::string place_pass_rows_text(const std::vector<reports::DimFigures>& rows) {
    std::string out;
    for (const reports::DimFigures& f : rows)
        out += f.name + " " + std::to_string(f.income) + " " + std::to_string(f.expenses) + " " +
               std::to_string(f.gross_profit) + " " + std::to_string(f.nett_profit) + " " + std::to_string(f.assets) +
               " " + std::to_string(f.liabilities) + " " + std::to_string(f.stock) + " " +
               std::to_string(f.difference) + "\n";
    return out;
}

TEST_F(PlaceEdgeBooks, OnePassOverEveryPlaceEqualsEachPlaceWalkedByItself) {
    // A tender without a godown of its own, and a step of three lines, so
    // that dates fall between the steps of the pass.
    exec_sql(b.db, "INSERT INTO dims(id,dkind,name) VALUES(4,'Tender','Canal')");
    b.load_masters();
    const std::size_t old_slice = std::exchange(reports::statement_slice_lines(), 3);
    // Every place that is not the whole company's goes in the one pass.
    const std::size_t old_alone = std::exchange(reports::places_walked_alone(), 1);
    const auto by_itself = [&](const char* kind, int from, int to) {
        reports::forget_figures();
        reports::forget_stock_values();
        for (const reports::PlaceStock& p : reports::dim_summary_stock(b, kind, from, to)) {
            b.working_branch = p.branch;
            b.working_tender = p.tender;
            reports::prefetch_stock(b, p.dates);
        }
        b.working_branch = 0;
        b.working_tender = 0;
        return place_pass_rows_text(reports::dim_summary(b, kind, from, to));
    };
    const auto one_pass = [&](const char* kind, int from, int to) {
        reports::forget_figures();
        reports::forget_stock_values();
        return place_pass_rows_text(reports::dim_summary(b, kind, from, to));
    };
    const auto expect_same = [&] {
        for (const char* kind : {"Branch", "Tender"})
            for (const auto& [from, to] : kPlacePeriods) {
                SCOPED_TRACE(std::string(kind) + " " + std::to_string(from));
                const std::string want = by_itself(kind, from, to);
                EXPECT_EQ(one_pass(kind, from, to), want);
            }
        // The pass itself, place by place and date by date.
        std::vector<PlaceDates> places;
        for (const WorkingPlace& p : kWorkingPlaces)
            places.push_back({p.branch, p.tender, std::vector<int>(std::begin(kPlaceDates), std::end(kPlaceDates))});
        places.push_back({0, 4, {20270331, 20280930}});
        PlacesStockWalk pass(b, places);
        while (pass.step(3)) {
        }
        for (std::size_t k = 0; k < places.size(); ++k) {
            SCOPED_TRACE("place " + std::to_string(k));
            b.working_branch = places[k].branch;
            b.working_tender = places[k].tender;
            EXPECT_EQ(pass.values()[k], b.closing_stocks(places[k].dates));
        }
        b.working_branch = 0;
        b.working_tender = 0;
    };
    expect_same();
    for (const PlaceChange& ch : kPlaceChanges) {
        SCOPED_TRACE(ch.name);
        ch.change(*this);
        expect_same();
    }
    reports::statement_slice_lines() = old_slice;
    reports::places_walked_alone() = old_alone;
}

// Each period's rows in a later session (nothing remembered) after a session
// that walked them: the places reading every godown take the company's
// values kept beside its edges, each date its own, and every row is the
// full walk's. Again after every change.
TEST_F(PlaceEdgeBooks, ALaterSessionsRowsThroughTheKeptValuesEqualTheFullWalk) {
    const auto session = [&](const char* kind, int from, int to, bool edges) {
        reports::forget_figures();
        reports::forget_stock_values();
        b.stock_edges = edges;
        const std::string out = place_pass_rows_text(reports::dim_summary(b, kind, from, to));
        b.stock_edges = true;
        return out;
    };
    const auto expect_same = [&] {
        for (const char* kind : {"Branch", "Tender"})
            for (const auto& [from, to] : kPlacePeriods) {
                SCOPED_TRACE(std::string(kind) + " " + std::to_string(from));
                const std::string want = session(kind, from, to, false);
                EXPECT_EQ(session(kind, from, to, true), want);
                EXPECT_EQ(session(kind, from, to, true), want);
            }
    };
    expect_same();
    // The year ends' values are kept; with them the rows of a year walk no line.
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM stock_edges WHERE item<0 AND date IN (20270331, 20280331)"), 2);
    for (const PlaceChange& ch : kPlaceChanges) {
        SCOPED_TRACE(ch.name);
        ch.change(*this);
        expect_same();
    }
}

TEST_F(PlaceEdgeBooks, APlaceWalkFromItsEdgeReadsOnlyTheLinesAfterIt) {
    const auto read = [&](std::int64_t branch) {
        b.working_branch = branch;
        StockValuesWalk walk(b, 20280401, 20290331);
        while (walk.step(1000)) {
        }
        b.working_branch = 0;
        return walk.rows_read();
    };
    const std::int64_t full = read(1);
    const std::int64_t after_edge = read(1);
    EXPECT_EQ(after_edge, db::query_int(b.db, "SELECT COUNT(*) FROM inv i JOIN vouchers v ON v.id=i.voucher WHERE "
                                              "v.date>20280331 AND v.optional=0 AND v.cancelled=0"));
    EXPECT_LT(after_edge * 3, full);
    // Another place's edges are its own.
    EXPECT_EQ(read(2), full);
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM stock_edges"), 0);
}

TEST_F(PlaceEdgeBooks, APlaceHoldingEveryGodownReadsTheCompanysEdges) {
    for (std::int64_t g : c.godowns) place_godown(g, 0, 0);
    b.stock_edges = false;
    const std::string want = place_figures({"head office", -1, 0});
    b.stock_edges = true;
    place_figures({"everything", 0, 0});
    ASSERT_GT(db::query_int(b.db, "SELECT COUNT(*) FROM stock_edges"), 0);
    b.working_branch = -1;
    StockValuesWalk walk(b, 20280401, 20290331);
    while (walk.step(1000)) {
    }
    b.working_branch = 0;
    EXPECT_EQ(walk.rows_read(), db::query_int(b.db, "SELECT COUNT(*) FROM inv i JOIN vouchers v ON v.id=i.voucher "
                                                    "WHERE v.date>20280331 AND v.optional=0 AND v.cancelled=0"));
    EXPECT_EQ(place_figures({"head office", -1, 0}), want);
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM stock_place_edges"), 0);
}

// Every godown with lines the head office's, and a branch with a godown of
// its own that has none: once their edges are stored, the branch rows need
// one walk (the whole company's). The branch is shown to hold no stock by
// its edge and the lines after it, the head office to hold the company's; the
// branch's empty edges up to the period's end are stored and the company's
// values kept, so that a later session walks nothing. After a line in the branch's godown, before or after the edges, each row
// is walked again and the rows stay those of the full walk.
TEST_F(PlaceEdgeBooks, PlacesShownEmptyOrWholeNeedNoWalkOfTheirOwn) {
    for (std::int64_t g : c.godowns) place_godown(g, 0, 0);
    exec_sql(b.db, "INSERT INTO dims(id,dkind,name) VALUES(4,'Branch','Empty')");
    exec_sql(b.db, "INSERT INTO godowns(name,branch,tender) VALUES('Shelf',4,0)");
    const std::int64_t shelf = sqlite3_last_insert_rowid(b.db.handle());
    b.load_masters();
    const int from = 20270401, to = 20280331;
    // The rows' walks, the company's values kept beside its edges left out
    // unless asked for.
    const auto lines_read = [&](bool kept_values = false) {
        reports::forget_figures();
        reports::forget_stock_values();
        if (!kept_values) exec_sql(b.db, "DELETE FROM stock_edges WHERE item<0");
        reports::DimSummaryWalk walk(b, "Branch", from, to);
        while (walk.step()) {
        }
        return walk.rows_read();
    };
    const auto company_walk = [&] {
        ClosingStockWalk walk(b, {to, add_days(from, -1)});
        while (walk.step(1000)) {
        }
        return walk.rows_read();
    };
    const std::string want = full_walk();
    EXPECT_EQ(everything(), want);
    ASSERT_GT(place_rows(4, 0), 0);
    ASSERT_GT(place_rows(-1, 0), 0);
    EXPECT_EQ(lines_read(), company_walk());
    EXPECT_EQ(everything(), want);
    // The branch's edges up to the period's end are stored, holding no item:
    // the next session finds it empty from there. The head office's walk
    // kept the company's values beside its edges, so that session walks
    // nothing, and its rows are the full walk's.
    for (int d : {to, add_days(from, -1)}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM stock_place_edges WHERE branch=4 AND tender=0 AND date=" +
                                          std::to_string(d)),
                  1);
    }
    lines_read();
    EXPECT_EQ(lines_read(true), 0);
    const std::string rows = dim_rows();
    EXPECT_EQ(everything(), want);
    EXPECT_EQ(dim_rows(), rows);
    // A sale of the head office in the period's last month marks its item
    // stale in the branch's edges too. The branch is still shown empty (a
    // place to walk would take the pass over every line here), and its edges
    // up to the period's end hold no item again.
    {
        const std::size_t alone = reports::places_walked_alone();
        reports::places_walked_alone() = 0;
        add_place_line("Sales", 20280325, c.godowns[0], 1, 1500);
        apply_stock_edge_marks(b);
        EXPECT_GT(db::query_int(b.db, "SELECT COUNT(*) FROM stock_place_edges WHERE branch=4 AND length(state)=0"), 0);
        const std::string changed = full_walk();
        EXPECT_EQ(lines_read(), company_walk());
        EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM stock_place_edges WHERE branch=4 AND item<>0 AND date<=" +
                                          std::to_string(to)),
                  0);
        EXPECT_EQ(everything(), changed);
        EXPECT_EQ(lines_read(true), 0);
        reports::places_walked_alone() = alone;
        const std::int64_t sale = db::query_int(b.db, "SELECT MAX(voucher) FROM inv");
        run_on("DELETE FROM vouchers WHERE id=?", sale);
        EXPECT_EQ(everything(), want);
        EXPECT_EQ(dim_rows(), rows);
    }
    // Without the value of the period's end (a voucher entered in its last
    // month drops it), the opening stock's kept value is taken and the
    // company is walked to the period's end alone.
    exec_sql(b.db, "DELETE FROM stock_edges WHERE item<0 AND date=" + std::to_string(to));
    const auto walk_to_end = [&] {
        ClosingStockWalk walk(b, {to});
        while (walk.step(1000)) {
        }
        return walk.rows_read();
    };
    EXPECT_EQ(lines_read(true), walk_to_end());
    EXPECT_EQ(dim_rows(), rows);
    EXPECT_EQ(everything(), want);

    struct ShelfLine {
        const char* name;
        int date;
    };
    const ShelfLine kShelfLines[] = {{"a purchase after the last edge", 20280320},
                                     {"a purchase before a year end", 20270210},
                                     {"a purchase on the period's last day", to}};
    for (const ShelfLine& l : kShelfLines) {
        SCOPED_TRACE(l.name);
        add_place_line("Purchase", l.date, shelf, 4, 5210);
        const std::string changed = full_walk();
        EXPECT_NE(changed, want);
        EXPECT_EQ(everything(), changed);
        EXPECT_GT(lines_read(), company_walk());
        EXPECT_EQ(everything(), changed);
        const std::int64_t voucher =
            db::query_int(b.db, "SELECT MAX(voucher) FROM inv WHERE godown=" + std::to_string(shelf));
        run_on("DELETE FROM inv WHERE voucher=?", voucher);
        run_on("DELETE FROM vouchers WHERE id=?", voucher);
        EXPECT_EQ(everything(), want);
        EXPECT_EQ(full_walk(), want);
    }
}

TEST_F(PlaceEdgeBooks, ACompanyOfThePreviousVersionGetsThePlacesTableWhenOpened) {
    const std::string want = full_walk();
    std::string drop = "DROP TABLE stock_place_edges;";
    {
        db::Statement st(b.db, "SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'sp\\_%' ESCAPE '\\'");
        while (st.step()) drop += "DROP TRIGGER " + db::column_text(st, 0) + ";";
    }
    exec_sql(b.db, drop + "INSERT OR REPLACE INTO meta(k,v) VALUES('cfg.data_ver','8')");
    b.db.close();
    // The older file is one the program opens as it is.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        EXPECT_EQ(company_file_refusal(raw), "");
        sqlite3_close(raw);
    }
    b.open_company(path);
    b.working_date = 20280930;
    EXPECT_EQ(b.data_version(), current_data_version);
    EXPECT_EQ(everything(), want);
    EXPECT_GT(place_rows(1, 0), 0);
    EXPECT_EQ(everything(), want);
    EXPECT_EQ(company_file_refusal(b.db.handle()), "");
}

}  // namespace
