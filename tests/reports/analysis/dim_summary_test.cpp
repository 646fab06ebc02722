// The branch and tender rows, read for every place at once, against the
// figures of each place worked out on its own (the place made the working
// place, the period's totals of every ledger read for it): branches,
// tenders, the head office, vouchers without a place, openings given to
// places, post-dated and optional vouchers, and periods that start inside
// the books or in a later year.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <iterator>
#include <string>
#include <vector>

#include "foundation/util.h"
#include "reports/dim_stock.h"
#include "reports/report.h"
#include "reports/stock_reports.h"
#include "tests/books/voucher_fixture.h"

using namespace reports;

namespace {

class DimRows : public vt::Company {
public:
    std::int64_t north = 0, south = 0, site = 0;

    void SetUp() override {
        vt::Company::SetUp();
        forget_figures();
        b.working_date = 20280331;
        north = dim("Branch", "North");
        south = dim("Branch", "South");
        site = dim("Tender", "Site 9", north);
        const std::int64_t north_store = godown("North Store", north), south_store = godown("South Store", south);
        const std::int64_t site_store = godown("Site Store", north, site);
        const std::int64_t widget = item("Widget", "FIFO");
        opening_stock(widget, 2, 8000);
        opening_stock(widget, 3, 13500, north_store);
        opening_stock(widget, 1, 4400, site_store);
        // Openings: cash and the bank shared out over the places, an income
        // ledger's (counted only in its first year) and the Profit & Loss A/c's.
        ledger("Capital", "Capital Account", -170000);
        ledger("Interest Received", "Indirect Incomes", -5000);
        const std::int64_t loan = ledger("Bank Loan", "Secured Loans");
        const std::int64_t debtor2 = ledger("Kiran & Sons", "Sundry Debtors", 12000);
        exec_sql(b.db, "UPDATE ledgers SET opening=100000 WHERE id=" + std::to_string(cash) +
                           "; UPDATE ledgers SET opening=70000 WHERE id=" + std::to_string(bank) +
                           "; UPDATE ledgers SET opening=-3000 WHERE name='Profit & Loss A/c'");
        b.load_masters();
        b.save_dim_openings(cash, "Branch", {{north, 30000}, {south, 10000}});
        b.save_dim_openings(bank, "Tender", {{site, 5000}});
        b.save_dim_openings(debtor2, "Branch", {{south, 12000}});
        b.load_masters();

        save(invoice("Purchase", 20260501, creditor, widget, 10, 50000));  // head office, no tender
        placed(invoice("Sales", 20260601, debtor, widget, 4, 36000, "", north_store), north, 0);
        placed(voucher("Receipt", 20260610, {{bank, 20000}, {debtor2, -20000}}, debtor2), south, 0);
        placed(voucher("Payment", 20260701, {{expense, 5000}, {cash, -5000}}), north, site);
        placed(invoice("Sales", 20260705, debtor, widget, 1, 9900, "", site_store), north, site);
        save(voucher("Receipt", 20260801, {{bank, 70000}, {loan, -70000}}));
        // A branch since removed: only the total holds its voucher.
        const std::int64_t gone = placed(voucher("Payment", 20260905, {{expense, 700}, {cash, -700}}), north, 0);
        exec_sql(b.db, "UPDATE vouchers SET branch=9999 WHERE id=" + std::to_string(gone));
        Voucher optional = voucher("Payment", 20260910, {{expense, 999}, {cash, -999}});
        optional.optional = true;
        placed(std::move(optional), south, 0);
        // The second year, with a post-dated voucher before the working
        // date (it counts) and one after it (it does not).
        placed(invoice("Sales", 20270515, debtor, widget, 2, 18000, "", south_store), south, 0);
        Voucher due = voucher("Payment", 20270520, {{expense, 1200}, {cash, -1200}});
        due.postdated = true;
        placed(std::move(due), north, 0);
        Voucher later = voucher("Payment", 20280415, {{expense, 1300}, {cash, -1300}});
        later.postdated = true;
        placed(std::move(later), north, site);
        save(voucher("Journal", 20270601, {{expense, 400}, {creditor, -400}}));
    }

    std::int64_t placed(Voucher v, std::int64_t branch, std::int64_t tender) {
        v.branch = branch;
        v.tender = tender;
        return save(v);
    }

    // One row's figures the long way: the row's place made the working
    // place, every ledger's totals of the period read for it.
    DimFigures per_place(std::int64_t id, bool by_tender, int from, int to) {
        PlaceKeeper keep(b);
        (by_tender ? b.working_tender : b.working_branch) = id;
        DimFigures f;
        const TradingFigures tf = trading_figures(b, from, to);
        f.income = tf.sales + tf.direct_incomes + tf.indirect_incomes;
        f.expenses = f.income - tf.nett_profit;
        f.gross_profit = tf.gross_profit;
        f.nett_profit = tf.nett_profit;
        f.stock = tf.closing_stock;
        const TotalsMap totals = b.all_ledger_totals(from, to);
        auto balance = [](const LedgerTotals& t) { return t.opening + t.debit - t.credit; };
        std::int64_t assets = 0, liab = 0;
        for (const Group& g : b.groups) {
            if (g.parent != 0 || g.nature == 'E' || g.nature == 'I') continue;
            (g.nature == 'L' ? liab : assets) += (g.nature == 'L' ? -1 : 1) * balance(b.group_totals(g.id, totals));
        }
        const std::int64_t pl = balance(totals.at(b.ledger_by_name("Profit & Loss A/c")->id));
        std::int64_t profit = tf.nett_profit - pl;
        liab += pl;
        if (from > b.company.books_from)
            profit += trading_figures(b, b.company.books_from, add_days(from, -1)).nett_profit;
        f.liabilities = liab;
        f.assets = assets + tf.closing_stock;
        f.difference = f.assets - f.liabilities - profit;
        for (const Ledger& l : b.ledgers) {
            const std::int64_t u = balance(totals.at(l.id));
            if (b.ledger_is_under(l.id, "Cash-in-Hand") || b.ledger_is_under(l.id, "Bank Accounts"))
                f.cash_bank += u;
            else if (b.ledger_is_under(l.id, "Sundry Debtors"))
                f.receivable += u;
            else if (b.ledger_is_under(l.id, "Sundry Creditors"))
                f.payable -= u;
        }
        return f;
    }

    static std::string text_of(const DimFigures& f) {
        std::string out;
        for (std::int64_t v : {f.income, f.expenses, f.gross_profit, f.nett_profit, f.assets, f.liabilities,
                               f.cash_bank, f.stock, f.receivable, f.payable, f.difference})
            out += std::to_string(v) + " ";
        return out;
    }
};

TEST_F(DimRows, EveryRowEqualsItsPlaceWorkedOutAlone) {
    struct Case {
        const char* name;
        const char* kind;
        std::int64_t branch, tender;  // the working place while the rows are read
        int from, to;
    };
    // Stand for the ids of the tender and the north branch.
    const std::int64_t kSite = -100, kNorth = -200;
    auto id_of = [&](std::int64_t v) { return v == kSite ? site : v == kNorth ? north : v; };
    const Case cases[] = {
        {"the first year's branches", "Branch", 0, 0, 20260401, 20270331},
        {"the first year's tenders", "Tender", 0, 0, 20260401, 20270331},
        {"branches from the middle of a month", "Branch", 0, 0, 20260615, 20270331},
        {"the second year's branches", "Branch", 0, 0, 20270401, 20280331},
        {"both years' tenders", "Tender", 0, 0, 20260401, 20280331},
        {"tenders of the head office", "Tender", -1, 0, 20260401, 20270331},
        {"branches inside the tender", "Branch", 0, kSite, 20260401, 20270331},
        {"branches outside tenders across a year end", "Branch", 0, -1, 20260615, 20270610},
        {"tenders of the north branch in the second year", "Tender", kNorth, 0, 20270401, 20280331},
        // The year's days before the period and the period itself each
        // come after days already summed from the books' beginning.
        {"tenders from the middle of the second year", "Tender", 0, 0, 20270515, 20280331},
        {"branches of the second year up to a day inside a month", "Branch", 0, 0, 20270401, 20280210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.working_branch = id_of(c.branch);
        b.working_tender = id_of(c.tender);
        forget_figures();
        const std::vector<DimFigures> rows = dim_summary(b, c.kind, c.from, c.to);
        EXPECT_EQ(b.working_branch, id_of(c.branch));
        EXPECT_EQ(b.working_tender, id_of(c.tender));
        const bool by_tender = std::string(c.kind) == "Tender";
        ASSERT_EQ(rows.size(), by_tender ? 3u : 4u);
        for (const DimFigures& row : rows) {
            SCOPED_TRACE(row.name);
            forget_figures();
            EXPECT_EQ(text_of(row), text_of(per_place(row.id, by_tender, c.from, c.to)));
        }
    }
}

}  // namespace

TEST_F(DimRows, RowsFollowEveryChangeOfTheBooksAndOfTheWorkingPlace) {
    const auto north_row = [&] { return dim_summary(b, "Branch", 20260401, 20270331)[0]; };
    const DimFigures before = north_row();
    ASSERT_EQ(before.name, "North");
    EXPECT_EQ(text_of(north_row()), text_of(before));
    placed(voucher("Payment", 20260720, {{expense, 800}, {cash, -800}}), north, 0);
    EXPECT_EQ(north_row().nett_profit, before.nett_profit - 800);
    EXPECT_EQ(north_row().cash_bank, before.cash_bank - 800);
    // Inside the tender the north branch has other figures.
    b.working_tender = site;
    EXPECT_EQ(text_of(north_row()), text_of(per_place(north, false, 20260401, 20270331)));
    EXPECT_NE(north_row().nett_profit, before.nett_profit - 800);
    b.working_tender = 0;
}

namespace {

// The stock walk of the rows from nothing stored: its rows, and the item
// lines it read.
std::vector<DimFigures> walked_rows(Books& b, const std::string& kind, int from, int to, std::int64_t& lines) {
    forget_figures();
    forget_stock_values();
    exec_sql(b.db, "DELETE FROM stock_place_edges; DELETE FROM stock_edges; DELETE FROM stock_edge_marks");
    DimSummaryWalk walk(b, kind, from, to);
    for (int guard = 0; walk.step() && guard < 100000; ++guard) {
    }
    lines = walk.rows_read();
    return walk.take();
}

}  // namespace

// A branch or tender whose godowns never had an item line or opening holds
// no stock and is walked by no walk of its own, found a few line ids a step
// (down to one): the rows equal each place worked out alone, and the walks
// read no more lines than before the place was made; one reading every
// godown that had a line is valued as the whole company.
TEST_F(DimRows, PlacesWhoseGodownsNeverHadALineAreWalkedByNoWalkOfTheirOwn) {
    const std::int64_t kept_lines = godown_sort_lines();
    struct Case {
        const char* kind;
        int from, to;
    };
    const Case cases[] = {{"Branch", 20260401, 20270331}, {"Tender", 20260401, 20280331}, {"Branch", 20270401, 20280331}};
    // A branch whose godown holds an opening and never had a line.
    const std::int64_t west = dim("Branch", "West");
    opening_stock(count("SELECT id FROM items WHERE name='Widget'"), 5, 21000, godown("West Store", west));
    // The lines each walk reads before the new places are made.
    std::vector<std::int64_t> before;
    for (const Case& c : cases) {
        std::int64_t lines = 0;
        walked_rows(b, c.kind, c.from, c.to, lines);
        before.push_back(lines);
    }
    const std::int64_t east = dim("Branch", "East");
    godown("East Store", east);
    const std::int64_t van = dim("Tender", "Van 4", south);
    godown("Van Store", south, van);
    for (const std::int64_t sort_lines : {std::int64_t{1}, std::int64_t{3}, std::int64_t{100000}}) {
        godown_sort_lines() = sort_lines;
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.from) + ", line ids a step: " +
                         std::to_string(sort_lines));
            std::int64_t lines = 0;
            const std::vector<DimFigures> rows = walked_rows(b, c.kind, c.from, c.to, lines);
            EXPECT_EQ(lines, before[k]);
            const bool by_tender = std::string(c.kind) == "Tender";
            ASSERT_EQ(rows.size(), by_tender ? 4u : 6u);
            for (const DimFigures& row : rows) {
                SCOPED_TRACE(row.name);
                // Worked out from the lines alone: not from edges the walk
                // stored.
                forget_figures();
                forget_stock_values();
                exec_sql(b.db, "DELETE FROM stock_place_edges; DELETE FROM stock_edges; DELETE FROM stock_edge_marks");
                EXPECT_EQ(text_of(row), text_of(per_place(row.id, by_tender, c.from, c.to)));
            }
        }
    }
    godown_sort_lines() = kept_lines;
}

namespace {

// The statements of one step, by their text before values are bound.
int traced_step_statement(unsigned, void* out, void* stmt, void*) {
    static_cast<std::vector<std::string>*>(out)->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
    return 0;
}

}  // namespace

// Looking through the line ids for the godowns named and storing the empty
// edges of a place whose godowns never had a line each take a few
// milliseconds on a large company: no step does both, nor stores two
// places' edges.
TEST_F(DimRows, NoStepBothLooksThroughLineIdsAndStoresAPlacesEmptyEdges) {
    const std::int64_t kept_lines = godown_sort_lines();
    const std::int64_t east = dim("Branch", "East"), west = dim("Branch", "West");
    godown("East Store", east);
    godown("West Store", west);
    for (const std::int64_t sort_lines : {std::int64_t{1}, std::int64_t{100000}}) {
        SCOPED_TRACE("line ids a step: " + std::to_string(sort_lines));
        godown_sort_lines() = sort_lines;
        forget_figures();
        forget_stock_values();
        exec_sql(b.db, "DELETE FROM stock_place_edges; DELETE FROM stock_edges; DELETE FROM stock_edge_marks");
        DimSummaryWalk walk(b, "Branch", 20270401, 20280331);
        std::vector<std::string> sql;
        int looking = 0, storing = 0;
        bool more = true;
        for (int guard = 0; more && guard < 100000; ++guard) {
            sql.clear();
            sqlite3_trace_v2(b.db.handle(), SQLITE_TRACE_STMT, traced_step_statement, &sql);
            more = walk.step();
            sqlite3_trace_v2(b.db.handle(), 0, nullptr, nullptr);
            int looks = 0, stores = 0;
            for (const std::string& s : sql) {
                if (s.find("FROM inv WHERE rowid>") != std::string::npos) ++looks;
                if (s.find("INSERT INTO stock_place_edges") != std::string::npos) ++stores;
            }
            looking += looks > 0;
            storing += stores > 0;
            EXPECT_FALSE(looks > 0 && stores > 0) << "step " << guard;
        }
        EXPECT_GT(looking, 0);
        // East's and West's edges, each in a step of its own.
        EXPECT_GE(storing, 2);
        const std::vector<DimFigures> rows = walk.take();
        for (const DimFigures& row : rows) {
            if (row.id != east && row.id != west) continue;
            EXPECT_EQ(row.stock, 0) << row.name;
        }
    }
    godown_sort_lines() = kept_lines;
}

namespace {

class DimWholeRows : public vt::Company {};

}  // namespace

// The head office reads every godown that ever had a line (a branch's
// godown never had one): its closing stock is the whole company's, from the
// company's one walk, and the branch holds none; no walk of its own runs.
TEST_F(DimWholeRows, APlaceReadingEveryGodownThatHadALineIsValuedAsTheWholeCompany) {
    forget_figures();
    b.working_date = 20270331;
    const std::int64_t north = dim("Branch", "North");
    godown("North Store", north);
    const std::int64_t widget = item("Widget", "FIFO");
    opening_stock(widget, 2, 8000);
    save(invoice("Purchase", 20260501, creditor, widget, 10, 50000));
    save(invoice("Sales", 20260601, debtor, widget, 4, 36000));
    save(invoice("Purchase", 20261001, creditor, widget, 3, 16500));
    std::int64_t lines = 0;
    const std::vector<DimFigures> rows = walked_rows(b, "Branch", 20260401, 20270331, lines);
    EXPECT_EQ(lines, count("SELECT COUNT(*) FROM inv"));
    ASSERT_EQ(rows.size(), 3u);
    forget_figures();
    forget_stock_values();
    exec_sql(b.db, "DELETE FROM stock_place_edges; DELETE FROM stock_edges; DELETE FROM stock_edge_marks");
    const std::int64_t whole = b.closing_stock(20270331);
    EXPECT_GT(whole, 0);
    for (const DimFigures& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.stock, row.id == north ? 0 : whole);
    }
}
