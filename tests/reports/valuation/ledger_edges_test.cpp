// The stored ledger edges against the sums over every month since the books
// began: after random changes at random dates (before a year end, on it,
// after it, an altered, moved, deleted, cancelled, optional or post-dated
// voucher, an altered opening balance, a ledger moved between the profit and
// loss and the balance sheet, a voucher moved to another branch, an import in
// one batch) every trial balance, profit and loss account and balance sheet,
// of the whole company and of each branch and tender, and the sums by place
// of the branch and tender rows, equal the ones read without the edges to
// the paisa; an older company file gets the table when it is opened.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/jobs.h"
#include "books/books.h"
#include "books/ledger_edges.h"
#include "books/ledger_month.h"
#include "books/schema.h"
#include "foundation/util.h"
#include "reports/report.h"
#include "reports/statement_steps.h"
#include "reports/stock_reports.h"
#include "tests/books/voucher_fixture.h"

namespace {

struct LedgerEdgePeriod {
    const char* name;
    int from, to;
};

const LedgerEdgePeriod kLedgerEdgePeriods[] = {
    {"first year", 20260401, 20270331},
    {"second year", 20270401, 20280331},
    {"third year", 20280401, 20290331},
    {"inside the second year", 20270715, 20271231},
    {"across a year end", 20270215, 20280610},
    {"from the books' beginning", 20260401, 20281130},
    {"the day after a year end", 20280401, 20280401},
    {"a month of the third year", 20281101, 20281130},
    {"between month ends of the third year", 20280601, 20281231},
    {"between days inside months of the third year", 20280615, 20290310},
};

class LedgerEdges : public vt::Company {
public:
    std::mt19937 rng{20261216};
    std::vector<std::int64_t> ids;
    std::int64_t jaipur = 0, counter = 0, asset = 0;
    // The working places (branch, tender) whose figures are compared.
    std::vector<std::pair<std::int64_t, std::int64_t>> places;

    // Every year end before the last voucher (20 March 2029), and the month
    // ends of its year before it.
    static constexpr const char* kPassedEdges =
        "20270331\n20280331\n20280430\n20280531\n20280630\n20280731\n20280831\n20280930\n20281031\n"
        "20281130\n20281231\n20290131\n20290228\n";
    // Those and the latest year's end, summed to by the third year's figures.
    static constexpr const char* kAllEdges =
        "20270331\n20280331\n20280430\n20280531\n20280630\n20280731\n20280831\n20280930\n20281031\n"
        "20281130\n20281231\n20290131\n20290228\n20290331\n";

    void SetUp() override {
        vt::Company::SetUp();
        jaipur = dim("Branch", "Jaipur");
        counter = dim("Tender", "Counter 1");
        places = {{0, 0}, {jaipur, 0}, {-1, 0}, {0, counter}, {0, -1}, {jaipur, counter}};
        asset = ledger("Furniture", "Fixed Assets", 2500000);
        exec_sql(b.db, "UPDATE ledgers SET opening=123456 WHERE id=" + std::to_string(bank));
        exec_sql(b.db, "UPDATE ledgers SET opening=-2623456 WHERE id=" + std::to_string(creditor));
        b.load_masters();
        b.working_date = 20290331;
        for (int i = 0; i < 240; ++i) ids.push_back(random_voucher(random_date()));
        ids.push_back(random_voucher(20290320));
    }

    int rnd(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    int random_date() { return add_days(20260401, rnd(0, 1080)); }

    std::int64_t random_voucher(int date) {
        const std::int64_t ls[] = {cash, bank, sales, purchase, expense, tax, asset};
        const std::int64_t a = ls[rnd(0, 6)];
        std::int64_t c = ls[rnd(0, 6)];
        if (c == a) c = a == cash ? bank : cash;
        const std::int64_t amount = rnd(1, 5000000);
        Voucher v = voucher("Journal", date, {{a, amount}, {c, -amount}});
        v.optional = rnd(0, 11) == 0;
        v.postdated = rnd(0, 9) == 0;
        v.branch = rnd(0, 2) == 0 ? jaipur : 0;
        v.tender = rnd(0, 3) == 0 ? counter : 0;
        return save(v);
    }

    // A voucher that counts in the books (neither optional nor post-dated).
    std::int64_t counted_voucher(int date) {
        Voucher v = voucher("Journal", date, {{cash, 10000}, {sales, -10000}});
        return save(v);
    }

    std::int64_t any_voucher() {
        return ids[static_cast<std::size_t>(rnd(0, static_cast<int>(ids.size()) - 1))];
    }

    // A voucher dated up to `last`.
    std::int64_t voucher_before(int last) {
        for (;;) {
            const std::int64_t id = any_voucher();
            if (count("SELECT date FROM vouchers WHERE id=" + std::to_string(id)) <= last) return id;
        }
    }

    std::string edge_dates() {
        return rows("SELECT date FROM ledger_edge_sums ORDER BY date");
    }

    // Every statement of every period and place, worked out afresh.
    std::string figures() {
        std::string out;
        for (const LedgerEdgePeriod& p : kLedgerEdgePeriods) {
            for (const auto& place : places) {
                for (const char* key : {"tb", "pl", "bs"}) {
                    reports::forget_figures();
                    reports::forget_stock_values();
                    reports::RQuery q;
                    q.key = key;
                    q.from = p.from;
                    q.to = p.to;
                    q.branch = place.first;
                    q.tender = place.second;
                    out += std::string("-- ") + p.name + " " + key + " " + std::to_string(place.first) + "/" +
                           std::to_string(place.second) + "\n" + reports::table_csv(reports::run_report(b, q));
                }
            }
            for (const auto& [id, t] : b.all_ledger_totals(p.from, p.to))
                out += std::to_string(id) + ":" + std::to_string(t.opening) + "/" + std::to_string(t.debit) +
                       "/" + std::to_string(t.credit) + "\n";
            out += place_sums(p.from, p.to);
        }
        return out;
    }

    // The sums by branch and by tender that the branch and tender rows read
    // (ledger_place_sums), with and without a working place of the other
    // kind, and the rows themselves.
    std::string place_sums(int from, int to) {
        std::string out;
        for (const bool by_tender : {false, true})
            for (const std::int64_t other : {std::int64_t{0}, by_tender ? jaipur : counter, std::int64_t{-1}}) {
                (by_tender ? b.working_branch : b.working_tender) = other;
                std::map<std::pair<std::int64_t, std::int64_t>, std::pair<std::int64_t, std::int64_t>> sums;
                ledger_place_sums(b, by_tender, from, to,
                                  [&](std::int64_t place, std::int64_t ledger, std::int64_t dr, std::int64_t cr) {
                                      auto& x = sums[{place, ledger}];
                                      x.first += dr;
                                      x.second += cr;
                                  });
                b.working_branch = b.working_tender = 0;
                out += std::string("-- by ") + (by_tender ? "tender" : "branch") + " in " + std::to_string(other) +
                       "\n";
                for (const auto& [key, x] : sums)
                    if (x.first != 0 || x.second != 0)
                        out += std::to_string(key.first) + "/" + std::to_string(key.second) + ":" +
                               std::to_string(x.first) + "/" + std::to_string(x.second) + "\n";
            }
        for (const char* kind : {"Branch", "Tender"}) {
            reports::forget_figures();
            reports::forget_stock_values();
            for (const reports::DimFigures& f : reports::dim_summary(b, kind, from, to))
                out += f.name + " " + std::to_string(f.income) + " " + std::to_string(f.expenses) + " " +
                       std::to_string(f.nett_profit) + " " + std::to_string(f.assets) + " " +
                       std::to_string(f.liabilities) + " " + std::to_string(f.cash_bank) + " " +
                       std::to_string(f.receivable) + " " + std::to_string(f.payable) + " " +
                       std::to_string(f.difference) + "\n";
        }
        return out;
    }

    // The figures read without the edges: every month since the books began.
    std::string full_sums() {
        b.ledger_edges = false;
        const std::string out = figures();
        b.ledger_edges = true;
        return out;
    }

    // The profit brought forward to each period's first day from the
    // period's own totals, against the pass from the books' beginning, in
    // every place; one line per period and place that differs.
    std::string brought_forward_differences() {
        std::string out;
        const std::int64_t places[][2] = {{0, 0}, {jaipur, 0}, {-1, 0}, {0, counter}, {0, -1}, {jaipur, counter}};
        const bool foldable = !b.vouchers_before(reports::fy_start(b, b.company.books_from));
        for (const LedgerEdgePeriod& p : kLedgerEdgePeriods)
            for (const auto& place : places) {
                reports::forget_figures();
                reports::forget_stock_values();
                reports::PlaceKeeper keep(b);
                b.working_branch = place[0];
                b.working_tender = place[1];
                const std::int64_t full = reports::profit_brought_forward_in_full(b, p.from);
                reports::forget_figures();
                // Another period of the same first day, then the one asked for.
                reports::period_totals(b, p.from, add_days(p.from, 40));
                reports::period_totals(b, p.from, p.to);
                const std::optional<std::int64_t> folded = reports::profit_brought_forward_from_totals(b, p.from);
                const std::string at = std::string(p.name) + " " + std::to_string(place[0]) + "/" +
                                       std::to_string(place[1]) + ": ";
                // Nothing is brought forward to the books' beginning.
                const bool expected = foldable || b.company.books_from >= p.from;
                if (folded.has_value() != expected)
                    out += at + (expected ? "not worked out from the totals\n" : "worked out from the totals\n");
                else if (folded && *folded != full)
                    out += at + std::to_string(*folded) + " instead of " + std::to_string(full) + "\n";
                if (reports::profit_brought_forward(b, p.from) != full)
                    out += at + "the report's figure differs\n";
            }
        return out;
    }

    // The figures through the edges equal the full sums, when the edges are
    // stored by the run and when they are read; the profit brought forward
    // from a period's totals equals the one of its own pass.
    void expect_identity() {
        const std::string want = full_sums();
        EXPECT_EQ(figures(), want);
        EXPECT_EQ(edge_dates(), kAllEdges);
        EXPECT_EQ(figures(), want);
        EXPECT_EQ(brought_forward_differences(), "");
        b.ledger_edges = false;
        EXPECT_EQ(brought_forward_differences(), "");
        b.ledger_edges = true;
    }

    void set_date(std::int64_t id, int date) {
        exec_sql(b.db,
                 "UPDATE vouchers SET date=" + std::to_string(date) + " WHERE id=" + std::to_string(id));
    }
};

struct LedgerEdgeChange {
    const char* name;
    std::function<void(LedgerEdges&)> change;
};

const LedgerEdgeChange kLedgerEdgeChanges[] = {
    {"a voucher before a year end", [](LedgerEdges& t) { t.ids.push_back(t.random_voucher(20261110)); }},
    {"a voucher on a year end", [](LedgerEdges& t) { t.ids.push_back(t.random_voucher(20270331)); }},
    {"a voucher the day after a year end",
     [](LedgerEdges& t) { t.ids.push_back(t.random_voucher(20280401)); }},
    {"an earlier voucher altered",
     [](LedgerEdges& t) {
         Voucher v = t.b.load_voucher(t.voucher_before(20270331));
         v.entries[0].amount += 70000;
         v.entries[1].amount -= 70000;
         v.entries[1].ledger = v.entries[0].ledger == t.sales ? t.expense : t.sales;
         t.save(v);
     }},
    {"an earlier voucher moved across a year end",
     [](LedgerEdges& t) { t.set_date(t.voucher_before(20280331), 20280415); }},
    {"a later voucher moved back before both year ends",
     [](LedgerEdges& t) {
         const std::int64_t id =
             t.count("SELECT MAX(id) FROM vouchers WHERE date>20280331 AND date<20290320");
         t.set_date(id, 20260420);
     }},
    {"an earlier voucher deleted", [](LedgerEdges& t) { t.b.delete_voucher(t.voucher_before(20280331)); }},
    {"an earlier voucher cancelled", [](LedgerEdges& t) { t.b.cancel_voucher(t.voucher_before(20270331)); }},
    {"an earlier voucher made optional",
     [](LedgerEdges& t) {
         exec_sql(t.b.db,
                  "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(t.voucher_before(20280331)));
     }},
    {"an earlier voucher made post-dated and back",
     [](LedgerEdges& t) {
         const std::int64_t id = t.voucher_before(20270331);
         exec_sql(t.b.db, "UPDATE vouchers SET postdated=1-postdated WHERE id=" + std::to_string(id));
     }},
    {"an earlier voucher moved to a branch and tender",
     [](LedgerEdges& t) {
         exec_sql(t.b.db, "UPDATE vouchers SET branch=" + std::to_string(t.jaipur) +
                              ", tender=" + std::to_string(t.counter) +
                              " WHERE id=" + std::to_string(t.voucher_before(20270331)));
     }},
    {"an entry amount changed directly",
     [](LedgerEdges& t) {
         const std::string id = std::to_string(t.voucher_before(20280331));
         exec_sql(t.b.db, "UPDATE entries SET amount=amount+5 WHERE voucher=" + id +
                              " AND seq=(SELECT MIN(seq) FROM entries WHERE voucher=" + id + ")");
     }},
    {"a ledger's opening balance altered",
     [](LedgerEdges& t) {
         exec_sql(t.b.db, "UPDATE ledgers SET opening=opening+98765 WHERE id=" + std::to_string(t.cash));
         t.b.load_masters();
     }},
    {"income and expense ledgers' opening balances, of the books and of a branch",
     [](LedgerEdges& t) {
         exec_sql(t.b.db, "UPDATE ledgers SET opening=-4321987 WHERE id=" + std::to_string(t.sales) +
                              "; UPDATE ledgers SET opening=765432 WHERE id=" + std::to_string(t.expense));
         t.b.load_masters();
         t.b.save_dim_openings(t.expense, "Branch", {{t.jaipur, 111111}});
         t.b.load_masters();
     }},
    {"a ledger moved from the profit and loss to the balance sheet",
     [](LedgerEdges& t) {
         exec_sql(t.b.db, "UPDATE ledgers SET grp=" + std::to_string(t.group_id("Fixed Assets")) +
                              " WHERE id=" + std::to_string(t.expense));
         t.b.load_masters();
     }},
    {"a ledger moved from the balance sheet to the profit and loss",
     [](LedgerEdges& t) {
         exec_sql(t.b.db, "UPDATE ledgers SET grp=" + std::to_string(t.group_id("Indirect Expenses")) +
                              " WHERE id=" + std::to_string(t.asset));
         t.b.load_masters();
     }},
    {"an import of many vouchers in one batch",
     [](LedgerEdges& t) {
         exec_sql(t.b.db, "BEGIN");
         for (int n = 0; n < 30; ++n) t.ids.push_back(t.random_voucher(t.random_date()));
         exec_sql(t.b.db, "COMMIT");
     }},
};

TEST_F(LedgerEdges, FiguresThroughTheEdgesEqualTheFullSumsAfterEveryChange) {
    expect_identity();
    for (const LedgerEdgeChange& c : kLedgerEdgeChanges) {
        SCOPED_TRACE(c.name);
        c.change(*this);
        expect_identity();
    }
}

// Books whose beginning was moved a year on, past vouchers of their first
// year: the profit brought forward counts from the books' first year on, so
// it is worked out by its own pass and not from the totals of the period.
TEST_F(LedgerEdges, TheProfitBroughtForwardPassesOverVouchersBeforeTheBooksFirstYear) {
    b.company.books_from = 20270401;
    ASSERT_TRUE(b.vouchers_before(20270401));
    reports::forget_figures();
    reports::period_totals(b, 20280401, 20290331);
    EXPECT_FALSE(reports::profit_brought_forward_from_totals(b, 20280401).has_value());
    EXPECT_EQ(reports::profit_brought_forward(b, 20280401), reports::profit_brought_forward_in_full(b, 20280401));
    // The vouchers left out have a profit or loss of their own.
    EXPECT_NE(reports::trading_figures(b, 20260401, 20270331).nett_profit, 0);
    EXPECT_EQ(brought_forward_differences(), "");
    EXPECT_EQ(figures(), full_sums());
}

// Changes around the latest year's end stored after the last voucher, one
// after another, each with the edges the figures leave stored.
struct LedgerEndEdgeChange {
    const char* name;
    std::function<void(LedgerEdges&)> change;
    const char* edges;
};

const LedgerEndEdgeChange kLedgerEndEdgeChanges[] = {
    {"a voucher in the last month after its end was stored",
     [](LedgerEdges& t) { t.ids.push_back(t.counted_voucher(20290325)); }, LedgerEdges::kAllEdges},
    {"a voucher on the latest year's end",
     [](LedgerEdges& t) { t.ids.push_back(t.counted_voucher(20290331)); }, LedgerEdges::kAllEdges},
    {"the voucher on the year end moved back into the month",
     [](LedgerEdges& t) { t.set_date(t.ids.back(), 20290305); }, LedgerEdges::kAllEdges},
    {"a post-dated voucher on the year end",
     [](LedgerEdges& t) {
         Voucher v = t.voucher("Journal", 20290331, {{t.cash, 4400}, {t.expense, -4400}});
         v.postdated = true;
         t.ids.push_back(t.save(v));
     },
     LedgerEdges::kAllEdges},
    {"a back-dated voucher in the latest year",
     [](LedgerEdges& t) { t.ids.push_back(t.counted_voucher(20280820)); }, LedgerEdges::kAllEdges},
    {"a voucher of the next year",
     [](LedgerEdges& t) { t.ids.push_back(t.counted_voucher(20290415)); }, "20270331\n20280331\n20290331\n"},
};

TEST_F(LedgerEdges, FiguresThroughTheEndEdgesEqualTheFullSumsAfterEveryChange) {
    expect_identity();
    for (const LedgerEndEdgeChange& c : kLedgerEndEdgeChanges) {
        SCOPED_TRACE(c.name);
        c.change(*this);
        const std::string want = full_sums();
        EXPECT_EQ(figures(), want);
        EXPECT_EQ(edge_dates(), c.edges);
        EXPECT_EQ(figures(), want);
    }
}

TEST_F(LedgerEdges, AChangeDeletesTheEdgesFromItsMonthOn) {
    figures();
    ASSERT_EQ(edge_dates(), kAllEdges);
    // In the last voucher's month: only its end goes (the latest year's), and
    // the next figures store it again.
    counted_voucher(20290310);
    EXPECT_EQ(edge_dates(), kPassedEdges);
    figures();
    EXPECT_EQ(edge_dates(), kAllEdges);
    // In the middle of the latest year: the later month ends go.
    counted_voucher(20281115);
    EXPECT_EQ(edge_dates(), "20270331\n20280331\n20280430\n20280531\n20280630\n20280731\n20280831\n20280930\n"
                            "20281031\n");
    // In the month of the second year end: that one and the later go.
    counted_voucher(20280305);
    EXPECT_EQ(edge_dates(), "20270331\n");
    // In the books' first month: every one goes.
    figures();
    counted_voucher(20260405);
    EXPECT_EQ(edge_dates(), "");
    // A rolled-back change leaves them as they were.
    figures();
    {
        db::Transaction tx(b.db);
        counted_voucher(20260601);
        EXPECT_EQ(edge_dates(), "");
    }
    EXPECT_EQ(edge_dates(), kAllEdges);
    // Storing edges is no change of the books: remembered figures stay.
    clear_ledger_edges(b);
    const std::int64_t changes = b.db.changes();
    b.all_ledger_totals(20280401, 20290331);
    EXPECT_EQ(b.db.changes(), changes);
    EXPECT_EQ(edge_dates(), kAllEdges);
    // Once a voucher of the next year is saved, the year end it closes is
    // stored and the month ends of the year before go.
    counted_voucher(20290415);
    const std::string want = full_sums();
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(edge_dates(), "20270331\n20280331\n20290331\n");
}

// The edges' sums kept for a report run are read again after any change or
// rolled-back savepoint through the connection.
TEST_F(LedgerEdges, SumsKeptForAReportRunFollowTheBooks) {
    figures();
    const auto totals = [&](bool edges) {
        b.ledger_edges = edges;
        std::string out;
        for (const LedgerEdgePeriod& p : kLedgerEdgePeriods)
            for (const auto& [id, t] : b.all_ledger_totals(p.from, p.to))
                out += std::to_string(id) + ":" + std::to_string(t.opening) + "/" + std::to_string(t.debit) + "/" +
                       std::to_string(t.credit) + "\n";
        b.ledger_edges = true;
        return out;
    };
    LedgerEdgeReads reads(b);
    const std::string before = totals(false);
    EXPECT_EQ(totals(true), before);
    counted_voucher(20270505);
    const std::string after = totals(false);
    EXPECT_NE(after, before);
    EXPECT_EQ(totals(true), after);
    {
        db::Transaction tx(b.db);
        counted_voucher(20260601);
        EXPECT_EQ(totals(true), totals(false));
    }
    EXPECT_EQ(totals(true), after);
    // Another place's sums are not taken for the whole company's.
    b.working_branch = jaipur;
    const std::string branch = totals(false);
    EXPECT_EQ(totals(true), branch);
    b.working_branch = 0;
    EXPECT_EQ(totals(true), after);
}

TEST_F(LedgerEdges, AFileOpenedForReadingStoresNothing) {
    const std::string want = full_sums();
    b.db.close();
    b.db.open_read_only(path);
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(edge_dates(), "");
}

TEST_F(LedgerEdges, AnOlderCompanyGetsTheTableWhenOpened) {
    const std::string want = full_sums();
    // As a company of data version 7 had it: no table, no triggers.
    exec_sql(b.db,
             "DROP TABLE ledger_edge_sums; DROP TRIGGER le_entry_insert; DROP TRIGGER le_entry_delete; DROP "
             "TRIGGER le_entry_update; DROP TRIGGER le_voucher_delete; DROP TRIGGER le_voucher_update; DROP "
             "INDEX ix_lm_ym; INSERT OR REPLACE INTO meta(k,v) VALUES('cfg.data_ver','7')");
    b.db.close();
    b.open_company(path);
    b.working_date = 20290331;
    EXPECT_EQ(b.data_version(), current_data_version);
    EXPECT_EQ(edge_dates(), "");
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(edge_dates(), kAllEdges);
    EXPECT_EQ(figures(), want);
    // The upgraded file holds only what the program makes.
    EXPECT_EQ(company_file_refusal(b.db.handle()), "");
}

// ---- The stored edges themselves ----

// The records of a stored edge as the file holds them (a head of 16 bytes,
// then the ledger, branch, tender, debits and credits of each, 64-bit
// little-endian), one line each; "none" when there is no such edge.
std::string stored_edge(LedgerEdges& t, int date) {
    db::Statement st(t.b.db, "SELECT sums FROM ledger_edge_sums WHERE date=?");
    st.bind_int(date);
    if (!st.step()) return "none";
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(st, 0));
    const std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(st, 0));
    std::string out;
    for (std::size_t at = 16; at + 40 <= size; at += 40) {
        for (std::size_t field = 0; field < 5; ++field) {
            std::uint64_t v = 0;
            for (int i = 7; i >= 0; --i) v = v << 8 | bytes[at + field * 8 + static_cast<std::size_t>(i)];
            out += std::to_string(static_cast<std::int64_t>(v)) + (field < 4 ? "|" : "\n");
        }
    }
    return out;
}

// What the edge of `date` must hold: the summary's sums of every ledger,
// branch and tender up to its month, as SQLite adds them up.
std::string summary_up_to(LedgerEdges& t, int date) {
    return t.rows("SELECT ledger, branch, tender, SUM(dr), SUM(cr) FROM ledger_month WHERE ym<=" +
                  std::to_string(date / 100) +
                  " GROUP BY ledger, branch, tender HAVING SUM(dr)<>0 OR SUM(cr)<>0 ORDER BY ledger, branch, tender");
}

// Every stored edge against the summary's sums up to its date; one line per
// edge that differs.
std::string edges_off_the_summary(LedgerEdges& t) {
    std::string out;
    db::Statement st(t.b.db, "SELECT date FROM ledger_edge_sums ORDER BY date");
    std::vector<int> dates;
    while (st.step()) dates.push_back(sqlite3_column_int(st, 0));
    for (int date : dates)
        if (stored_edge(t, date) != summary_up_to(t, date)) out += std::to_string(date) + "\n";
    return out;
}

// Each edge stored by the figures holds the summary's sums of every place up
// to its date, whether it was built on the edge before it and the months
// since (the edges after a month end deleted, or a year's month ends stored
// one by one as later months are asked for) or from the books' beginning.
TEST_F(LedgerEdges, EachEdgeBuiltOnTheOneBeforeHoldsTheSummarysSums) {
    const std::string want = full_sums();
    EXPECT_EQ(figures(), want);
    ASSERT_EQ(edge_dates(), kAllEdges);
    EXPECT_EQ(edges_off_the_summary(*this), "");
    std::map<int, std::string> whole;
    for (int date : {20270331, 20280331, 20281031, 20290228, 20290331}) whole[date] = stored_edge(*this, date);
    ASSERT_NE(whole[20290228], "");

    // The later month ends built again from 20281031 and the months after it.
    exec_sql(b.db, "DELETE FROM ledger_edge_sums WHERE date>20281031");
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(edge_dates(), kAllEdges);
    EXPECT_EQ(stored_edge(*this, 20290228), whole[20290228]);
    EXPECT_EQ(stored_edge(*this, 20290331), whole[20290331]);

    // Month ends stored one by one: each on the latest before it.
    clear_ledger_edges(b);
    for (int hi = 202804; hi <= 202903; hi = hi % 100 == 12 ? hi + 89 : hi + 1)
        ASSERT_TRUE(edge_month_sums(b, 0, hi, [](std::int64_t, std::int64_t, std::int64_t) {}));
    EXPECT_EQ(edge_dates(), kAllEdges);
    for (const auto& [date, records] : whole) EXPECT_EQ(stored_edge(*this, date), records) << date;

    // After changes in several months, by place too.
    exec_sql(b.db, "UPDATE vouchers SET branch=" + std::to_string(jaipur) + ", tender=" + std::to_string(counter) +
                       " WHERE id=" + std::to_string(voucher_before(20280331)));
    counted_voucher(20281115);
    b.delete_voucher(voucher_before(20270331));
    const std::string changed = full_sums();
    EXPECT_EQ(figures(), changed);
    EXPECT_EQ(edge_dates(), kAllEdges);
    EXPECT_EQ(edges_off_the_summary(*this), "");
}

// Several branches and tenders, a ledger's sums spread over every pair of
// them: each place's figures and the sums by branch and by tender read
// through the edges equal the full sums.
TEST_F(LedgerEdges, EveryBranchAndTenderReadsTheFullSums) {
    const std::int64_t pune = dim("Branch", "Pune"), counter2 = dim("Tender", "Counter 2");
    const std::int64_t branches[] = {0, jaipur, pune}, tenders[] = {0, counter, counter2};
    for (int i = 0; i < 90; ++i) {
        Voucher v = voucher("Journal", random_date(), {{cash, 1000 + i}, {sales, -(1000 + i)}});
        v.branch = branches[i % 3];
        v.tender = tenders[i / 3 % 3];
        ids.push_back(save(v));
    }
    places = {{0, 0},      {pune, 0},      {-1, 0},         {0, counter2}, {0, -1},
              {pune, counter2}, {jaipur, counter2}, {pune, -1}, {-1, counter}};
    const std::string want = full_sums();
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(edge_dates(), kAllEdges);
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(edges_off_the_summary(*this), "");
    // The sums by branch in each tender and by tender in each branch.
    const auto by_place = [&](bool edges) {
        b.ledger_edges = edges;
        std::string out;
        for (const LedgerEdgePeriod& p : kLedgerEdgePeriods)
            for (const bool by_tender : {false, true})
                for (const std::int64_t other : {std::int64_t{0}, jaipur, pune, counter, counter2, std::int64_t{-1}}) {
                    (by_tender ? b.working_branch : b.working_tender) = other;
                    std::map<std::pair<std::int64_t, std::int64_t>, std::pair<std::int64_t, std::int64_t>> sums;
                    ledger_place_sums(b, by_tender, p.from, p.to,
                                      [&](std::int64_t place, std::int64_t ledger, std::int64_t dr, std::int64_t cr) {
                                          auto& x = sums[{place, ledger}];
                                          x.first += dr;
                                          x.second += cr;
                                      });
                    b.working_branch = b.working_tender = 0;
                    out += std::string("-- ") + p.name + (by_tender ? " by tender in " : " by branch in ") +
                           std::to_string(other) + "\n";
                    for (const auto& [key, x] : sums)
                        if (x.first != 0 || x.second != 0)
                            out += std::to_string(key.first) + "/" + std::to_string(key.second) + ":" +
                                   std::to_string(x.first) + "/" + std::to_string(x.second) + "\n";
                }
        b.ledger_edges = true;
        return out;
    };
    EXPECT_EQ(by_place(true), by_place(false));
}

// A stored edge whose blob is damaged is no edge: the figures are those of
// the full sums, the damaged edge is dropped and stored afresh by the next
// figures; a file opened for reading only reads past it.
struct DamagedEdge {
    const char* name;
    const char* sums;  // the new value of the column, from the old one (`sums`)
};

const DamagedEdge kDamagedEdges[] = {
    // (SQLite joins blobs with || into text: the pieces are made a blob again.)
    {"a byte short", "substr(sums, 1, length(sums)-1)"},
    {"a record too long", "CAST(sums || zeroblob(40) AS BLOB)"},
    {"only the head", "substr(sums, 1, 16)"},
    {"another layout", "CAST(x'02' || substr(sums, 2) AS BLOB)"},
    {"a debit changed", "CAST(substr(sums, 1, 40) || x'01' || substr(sums, 42) AS BLOB)"},
    {"a record's ledger changed", "CAST(substr(sums, 1, 56) || x'ff' || substr(sums, 58) AS BLOB)"},
    {"two records swapped",
     "CAST(substr(sums, 1, 16) || substr(sums, 57, 40) || substr(sums, 17, 40) || substr(sums, 97) AS BLOB)"},
    {"empty", "x''"},
    {"text", "'ledger sums'"},
    {"a number", "12345"},
};

TEST_F(LedgerEdges, ADamagedEdgeIsReadAsNoEdge) {
    const std::string want = full_sums();
    EXPECT_EQ(figures(), want);
    ASSERT_EQ(edge_dates(), kAllEdges);
    std::map<int, std::string> whole;
    for (int date : {20280331, 20281031}) whole[date] = stored_edge(*this, date);
    const auto blob = [&] {
        return rows("SELECT typeof(sums), hex(sums) FROM ledger_edge_sums WHERE date=20280331");
    };
    const std::string sound = blob();
    for (const DamagedEdge& c : kDamagedEdges) {
        SCOPED_TRACE(c.name);
        // The second year end (the upper edge of the second year, the lower
        // one of the third) and a month end of the third year.
        exec_sql(b.db, std::string("UPDATE ledger_edge_sums SET sums=") + c.sums + " WHERE date IN (20280331, 20281031)");
        ASSERT_NE(blob(), sound);
        EXPECT_EQ(rows("SELECT DISTINCT typeof(sums) FROM ledger_edge_sums WHERE date IN (20280331, 20281031)"),
                  c.sums[0] == '\'' ? "text\n" : c.sums[0] == '1' ? "integer\n" : "blob\n");
        {
            // Read-only: nothing is dropped or stored.
            b.db.close();
            b.db.open_read_only(path);
            EXPECT_EQ(figures(), want);
            EXPECT_EQ(edge_dates(), kAllEdges);
            b.db.close();
            b.db.open(path);
        }
        EXPECT_EQ(figures(), want);
        EXPECT_EQ(edge_dates(), kAllEdges);
        for (const auto& [date, records] : whole) EXPECT_EQ(stored_edge(*this, date), records) << date;
        EXPECT_EQ(blob(), sound);
        EXPECT_EQ(figures(), want);
    }
    // An edge built on a damaged one is built on the one before it.
    exec_sql(b.db, "UPDATE ledger_edge_sums SET sums=x'00' WHERE date=20281031; DELETE FROM ledger_edge_sums WHERE "
                   "date>20281031");
    ASSERT_TRUE(edge_month_sums(b, 0, 202902, [](std::int64_t, std::int64_t, std::int64_t) {}));
    EXPECT_EQ(edges_off_the_summary(*this), "");
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(edge_dates(), kAllEdges);
}

// A company of data version 10 keeps its edges a row per ledger, branch and
// tender with a marker row for a whole edge: opened, its whole edges are
// packed as they are (one without its marker is left to be stored again),
// the older table and its triggers go, and the figures equal the full sums.
TEST_F(LedgerEdges, ACompanyOfDataVersion10HasItsEdgesPacked) {
    const std::string want = full_sums();
    EXPECT_EQ(figures(), want);
    std::map<int, std::string> whole;
    for (int date : {20270331, 20280331, 20281231, 20290228}) whole[date] = stored_edge(*this, date);
    // The file as data version 10 left it: the older table filled from the
    // summary (a whole edge for each date but 20281231, which lacks its
    // marker), its triggers, no index of the summary by month.
    exec_sql(
        b.db,
        "DROP TABLE ledger_edge_sums; DROP TRIGGER le_entry_insert; DROP TRIGGER le_entry_delete; DROP "
        "TRIGGER le_entry_update; DROP TRIGGER le_voucher_delete; DROP TRIGGER le_voucher_update; DROP INDEX "
        "ix_lm_ym");
    for (const std::string& sql : retired_ledger_edge_statements()) exec_sql(b.db, sql);
    for (const auto& [date, records] : whole) {
        const std::string d = std::to_string(date);
        exec_sql(b.db, "INSERT INTO ledger_edges(date, ledger, branch, tender, dr, cr) SELECT " + d +
                           ", ledger, branch, tender, SUM(dr), SUM(cr) FROM ledger_month WHERE ym<=" + d +
                           "/100 GROUP BY ledger, branch, tender HAVING SUM(dr)<>0 OR SUM(cr)<>0");
        if (date != 20281231)
            exec_sql(b.db, "INSERT INTO ledger_edges(date, ledger, branch, tender, dr, cr) VALUES(" + d + ",0,-1,0,0,0)");
    }
    exec_sql(b.db, "INSERT OR REPLACE INTO meta(k,v) VALUES('cfg.data_ver','10')");
    EXPECT_EQ(company_file_refusal(b.db.handle()), "");
    b.db.close();
    b.open_company(path);
    b.working_date = 20290331;
    EXPECT_EQ(b.data_version(), current_data_version);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('ledger_edges', 'le_month_insert', "
                    "'le_month_update', 'le_month_delete')"),
              0);
    EXPECT_EQ(edge_dates(), "20270331\n20280331\n20290228\n");
    for (int date : {20270331, 20280331, 20290228}) EXPECT_EQ(stored_edge(*this, date), whole[date]) << date;
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(edge_dates(), kAllEdges);
    EXPECT_EQ(stored_edge(*this, 20281231), whole[20281231]);
    EXPECT_EQ(figures(), want);
    EXPECT_EQ(company_file_refusal(b.db.handle()), "");
}

}  // namespace

namespace {

// The stored edges, by date.
std::map<int, std::string> stored_edges(LedgerEdges& t) {
    std::map<int, std::string> out;
    db::Statement st(t.b.db, "SELECT date FROM ledger_edge_sums ORDER BY date");
    while (st.step()) out[sqlite3_column_int(st, 0)] = std::string();
    for (auto& [date, records] : out) records = stored_edge(t, date);
    return out;
}

// Stores the missing edges to month hi a step at a time: each step stores
// exactly one of them; the steps taken.
int store_in_steps(LedgerEdges& t, int hi) {
    int steps = 0;
    for (std::size_t left = ledger_edges_missing(t.b, hi); left > 0; --left) {
        EXPECT_TRUE(store_next_ledger_edge(t.b, hi));
        EXPECT_EQ(ledger_edges_missing(t.b, hi), left - 1);
        ++steps;
    }
    EXPECT_FALSE(store_next_ledger_edge(t.b, hi));
    return steps;
}

}  // namespace

// A company of data versions 11 to 13 had the triggers on the summary
// itself: opened, it gets those on the writes of entries and vouchers in one
// savepoint and keeps its stored edges, which the next write deletes from its
// month on as before.
TEST_F(LedgerEdges, ACompanyWithTheTriggersOnTheSummaryKeepsItsEdgesWhenOpened) {
    const std::string want = full_sums();
    EXPECT_EQ(figures(), want);
    ASSERT_EQ(edge_dates(), kAllEdges);
    const std::string edges = stored_edge(*this, 20280331) + stored_edge(*this, 20290331);
    exec_sql(b.db,
             "DROP TRIGGER le_entry_insert; DROP TRIGGER le_entry_delete; DROP TRIGGER le_entry_update; DROP "
             "TRIGGER le_voucher_delete; DROP TRIGGER le_voucher_update");
    for (const std::string& sql : summary_ledger_edge_triggers()) exec_sql(b.db, sql);
    exec_sql(b.db, "INSERT OR REPLACE INTO meta(k,v) VALUES('cfg.data_ver','13')");
    EXPECT_EQ(company_file_refusal(b.db.handle()), "");
    b.db.close();
    b.open_company(path);
    b.working_date = 20290331;
    EXPECT_EQ(b.data_version(), current_data_version);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND tbl_name='ledger_month' AND name "
              "LIKE 'le%'"),
        0);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND name LIKE 'le\\_%' ESCAPE '\\'"),
        5);
    EXPECT_EQ(edge_dates(), kAllEdges);
    EXPECT_EQ(stored_edge(*this, 20280331) + stored_edge(*this, 20290331), edges);
    EXPECT_EQ(figures(), want);
    counted_voucher(20281115);
    EXPECT_EQ(edge_dates(),
              "20270331\n20280331\n20280430\n20280531\n20280630\n20280731\n20280831\n20280930\n"
              "20281031\n");
    EXPECT_EQ(figures(), full_sums());
    EXPECT_EQ(company_file_refusal(b.db.handle()), "");
}

// The edges stored ahead of a sum a step at a time are the ones, and hold
// the records, that the sum stores itself: from none, to a month inside the
// latest year, and after a change deleted the later ones.
TEST_F(LedgerEdges, EdgesStoredAStepAtATimeAreThoseASumStores) {
    const auto sum_to = [&](int hi) {
        EXPECT_TRUE(edge_month_sums(b, 0, hi, [](std::int64_t, std::int64_t, std::int64_t) {}));
    };
    struct Case {
        const char* name;
        std::function<void()> before;  // what the books hold before the steps
        int hi;
        int steps;
    } cases[] = {
        {"no edge, to the latest year's end", [&] { clear_ledger_edges(b); }, 202903, 14},
        {"no edge, to a month of the latest year", [&] { clear_ledger_edges(b); }, 202806, 5},
        {"no edge, to a month before the latest year", [&] { clear_ledger_edges(b); }, 202711, 1},
        {"the later month ends deleted by a change", [&] { sum_to(202903); counted_voucher(20281115); }, 202903, 5},
        {"every edge stored", [&] { sum_to(202903); }, 202903, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        exec_sql(b.db, "DROP TABLE IF EXISTS temp.start; CREATE TEMP TABLE start AS SELECT * FROM ledger_edge_sums");
        EXPECT_EQ(store_in_steps(*this, c.hi), c.steps);
        const std::map<int, std::string> stepped = stored_edges(*this);
        // The same books and edges as before the steps, the edges stored by
        // the sum itself.
        exec_sql(b.db, "DELETE FROM ledger_edge_sums; INSERT INTO ledger_edge_sums SELECT * FROM temp.start");
        sum_to(c.hi);
        EXPECT_EQ(stored_edges(*this), stepped);
        EXPECT_EQ(edges_off_the_summary(*this), "");
    }
    // Nothing is stored, and nothing counted as missing, with the edges off
    // or the file opened for reading.
    clear_ledger_edges(b);
    b.ledger_edges = false;
    EXPECT_EQ(ledger_edges_missing(b, 202903), 0u);
    EXPECT_FALSE(store_next_ledger_edge(b, 202903));
    b.ledger_edges = true;
    b.db.close();
    b.db.open_read_only(path);
    EXPECT_EQ(ledger_edges_missing(b, 202903), 0u);
    EXPECT_FALSE(store_next_ledger_edge(b, 202903));
    EXPECT_EQ(edge_dates(), "");
}

// The final accounts' steps store the ledger edges their totals would
// store, a part of one a step (or each whole), before the totals, which then
// store nothing: the edges and the figures are those a build from nothing
// stores and shows on the same books, for a year, a year of a branch, a
// period across a year end and one inside the latest year.
TEST_F(LedgerEdges, StatementStepsStoreTheEdgesTheirTotalsWouldStoreAPartAStep) {
    const int kept_months = ledger_edge_part_months();
    struct Case {
        const char* name;
        const char* key;
        int from, to;
        bool at_branch;
        int edges;  // edges the steps store
    } cases[] = {
        {"balance sheet of the first year", "bs", 20260401, 20270331, false, 1},
        {"balance sheet of the second year", "bs", 20270401, 20280331, false, 2},
        {"balance sheet of the latest year at a branch", "bs", 20280401, 20290331, true, 14},
        {"profit and loss across a year end", "pl", 20270215, 20280610, false, 4},
        {"trial balance inside the latest year", "tb", 20280615, 20290310, false, 13},
    };
    for (const int months : {0, 1, 4}) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE("months a part: " + std::to_string(months));
        ledger_edge_part_months() = months;
        reports::RQuery q;
        q.key = c.key;
        q.from = c.from;
        q.to = c.to;
        q.branch = c.at_branch ? jaipur : 0;
        const auto fresh = [&] {
            clear_ledger_edges(b);
            reports::forget_figures();
            reports::forget_stock_values();
        };
        fresh();
        reports::StatementSteps work;
        {
            reports::PlaceKeeper place(b, q);
            work.periods = reports::statement_totals_periods(b, q);
        }
        ASSERT_FALSE(work.periods.empty());
        StepState st;
        int edges = 0;
        std::map<std::size_t, int> totals_steps;  // by period
        for (int guard = 0; guard < 400; ++guard) {
            const std::size_t edges_before = stored_edges(*this).size();
            const std::size_t periods_before = work.next;
            bool more;
            {
                reports::PlaceKeeper place(b, q);
                more = work.step(b, st);
            }
            const std::size_t stored = stored_edges(*this).size() - edges_before;
            // A step builds a part of an edge (storing it with its last
            // part), or works out a part of a period's totals and stores none.
            if (st.text == "Ledger totals: storing the ledgers' month ends") {
                EXPECT_EQ(work.next, periods_before) << guard;
                EXPECT_LE(stored, 1u) << guard;
                if (months == 0) {
                    EXPECT_EQ(stored, 1u) << guard;
                }
                edges += static_cast<int>(stored);
            } else {
                EXPECT_EQ(stored, 0u) << guard;
                ++totals_steps[periods_before];
            }
            if (!more) break;
        }
        EXPECT_EQ(work.next, work.periods.size());
        // Each period's totals take a few steps, not one.
        for (std::size_t k = 0; k < work.periods.size(); ++k) EXPECT_GT(totals_steps[k], 1) << k;
        EXPECT_EQ(edges, c.edges);
        const std::map<int, std::string> stepped = stored_edges(*this);
        const std::string shown = reports::table_csv(reports::run_report(b, q));
        EXPECT_EQ(stored_edges(*this), stepped);  // the report stored nothing more
        fresh();
        const std::string whole = reports::table_csv(reports::run_report(b, q));
        EXPECT_EQ(stored_edges(*this), stepped);
        EXPECT_EQ(shown, whole);
        EXPECT_EQ(edges_off_the_summary(*this), "");
    }
    }
    ledger_edge_part_months() = kept_months;
}

// The branch and tender rows store the ledger edges their sums by place
// would store, a part of one a step (or each whole), and their sums then
// store none: from no edge, the
// edges are those the sums by place to the period's end store at once, and
// the rows are those read without any edge.
TEST_F(LedgerEdges, BranchAndTenderRowsStoreTheEdgesTheirSumsWouldStoreAPartAStep) {
    const int kept_months = ledger_edge_part_months();
    struct Case {
        const char* name;
        const char* kind;
        int from, to;
        int edges;  // edges the steps store
    } cases[] = {
        {"branches, the latest year", "Branch", 20280401, 20290331, 14},
        {"tenders, the second year", "Tender", 20270401, 20280331, 2},
        {"branches, across a year end", "Branch", 20270215, 20280610, 4},
        {"tenders, from the books' beginning", "Tender", 20260401, 20281130, 10},
    };
    const auto rows_of = [](const std::vector<reports::DimFigures>& rows) {
        std::string out;
        for (const reports::DimFigures& f : rows)
            for (std::int64_t x : {f.id, f.income, f.expenses, f.gross_profit, f.nett_profit, f.stock, f.assets,
                                   f.liabilities, f.cash_bank, f.receivable, f.payable, f.difference})
                out += std::to_string(x) + " ";
        return out;
    };
    for (const int months : {0, 1, 4}) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE("months a part: " + std::to_string(months));
        ledger_edge_part_months() = months;
        const auto fresh = [&] {
            clear_ledger_edges(b);
            reports::forget_figures();
            reports::forget_stock_values();
        };
        fresh();
        int edges = 0;
        std::string stepped_rows;
        {
            reports::DimSummaryWalk walk(b, c.kind, c.from, c.to);
            for (int guard = 0; guard < 400; ++guard) {
                const std::size_t before = stored_edges(*this).size();
                const bool more = walk.step();
                const std::size_t stored = stored_edges(*this).size() - before;
                EXPECT_LE(stored, 1u) << guard;
                edges += static_cast<int>(stored);
                if (!more) break;
            }
            stepped_rows = rows_of(walk.take());
        }
        EXPECT_EQ(edges, c.edges);
        const std::map<int, std::string> stepped = stored_edges(*this);
        EXPECT_EQ(edges_off_the_summary(*this), "");
        fresh();
        ledger_place_sums(b, false, 0, c.to, [](std::int64_t, std::int64_t, std::int64_t, std::int64_t) {});
        EXPECT_EQ(stored_edges(*this), stepped);
        fresh();
        b.ledger_edges = false;
        EXPECT_EQ(rows_of(reports::dim_summary(b, c.kind, c.from, c.to)), stepped_rows);
        b.ledger_edges = true;
    }
    }
    ledger_edge_part_months() = kept_months;
}

// An edge built in parts, a few of the summary's months a call, holds what
// one built whole holds: from no edge or on the edge before it, in parts of
// one month to more than a year, after a change between two parts (the
// edge starts again), and with other edges stored between its parts.
TEST_F(LedgerEdges, AnEdgeBuiltInPartsHoldsWhatOneBuiltWholeHolds) {
    struct Case {
        const char* name;
        std::function<void()> before;  // what the books hold before the steps
        int hi;
        std::function<void(int)> between;  // after each call, with its count
    } cases[] = {
        {"no edge, to the latest year's end", [&] { clear_ledger_edges(b); }, 202903, [](int) {}},
        {"no edge, to a month before the latest year", [&] { clear_ledger_edges(b); }, 202711, [](int) {}},
        {"the later month ends deleted by a change", [&] {
             clear_ledger_edges(b);
             EXPECT_TRUE(edge_month_sums(b, 0, 202903, [](std::int64_t, std::int64_t, std::int64_t) {}));
             counted_voucher(20281115);
         },
         202903, [](int) {}},
        {"a voucher saved after the second call", [&] { clear_ledger_edges(b); }, 202903,
         [&](int call) {
             if (call == 2) counted_voucher(20260720);
         }},
        {"a later edge stored whole after the second call", [&] { clear_ledger_edges(b); }, 202903,
         [&](int call) {
             if (call == 2) store_next_ledger_edge(b, 202805);
         }},
    };
    for (const int months : {1, 2, 5, 13})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE("months a part: " + std::to_string(months));
            c.before();
            exec_sql(b.db, "DROP TABLE IF EXISTS temp.start; CREATE TEMP TABLE start AS SELECT * FROM ledger_edge_sums");
            int calls = 0;
            while (store_next_ledger_edge(b, c.hi, months) && calls < 1000) c.between(++calls);
            EXPECT_EQ(ledger_edges_missing(b, c.hi), 0u);
            const std::map<int, std::string> parted = stored_edges(*this);
            // From no edge, the first year's end takes more calls than one
            // when a part is shorter than a year.
            if (months < 12 && std::string(c.name).rfind("no edge", 0) == 0) {
                EXPECT_GT(calls, static_cast<int>(parted.size()));
            }
            EXPECT_EQ(edges_off_the_summary(*this), "");
            // The same books and edges as before the calls, the edges stored
            // whole.
            exec_sql(b.db, "DELETE FROM ledger_edge_sums; INSERT INTO ledger_edge_sums SELECT * FROM temp.start");
            store_in_steps(*this, c.hi);
            EXPECT_EQ(stored_edges(*this), parted);
        }
}

namespace {

int count_statement(unsigned, void* count, void*, void*) {
    ++*static_cast<int*>(count);
    return 0;
}

}  // namespace

// The totals of a period worked out a part a call: the call that makes the
// walk (room for every ledger id) reads nothing, each later call reads a
// part, and the totals left remembered are those of all_ledger_totals.
TEST_F(LedgerEdges, PeriodTotalsAreWorkedOutAPartACallTheFirstReadingNothing) {
    for (const LedgerEdgePeriod& p : kLedgerEdgePeriods) {
        SCOPED_TRACE(p.name);
        reports::forget_figures();
        const std::map<std::int64_t, LedgerTotals> whole = b.all_ledger_totals(p.from, p.to);
        reports::forget_figures();
        reports::PeriodTotalsWalk walk(p.from, p.to);
        std::vector<int> statements;
        bool more = true;
        while (more && statements.size() < 100) {
            int n = 0;
            sqlite3_trace_v2(b.db.handle(), SQLITE_TRACE_STMT, count_statement, &n);
            more = walk.step(b);
            sqlite3_trace_v2(b.db.handle(), 0, nullptr, nullptr);
            statements.push_back(n);
        }
        ASSERT_FALSE(more);
        ASSERT_GE(statements.size(), 3u);
        EXPECT_EQ(statements.front(), 0) << "the first call reads nothing";
        EXPECT_GT(statements[1], 0) << "the next reads a part";
        ASSERT_TRUE(reports::totals_remembered(b, p.from, p.to));
        const reports::TotalsMap& kept = reports::period_totals(b, p.from, p.to);
        ASSERT_EQ(kept.size(), whole.size());
        for (const auto& [id, t] : whole) {
            const auto it = kept.find(id);
            ASSERT_NE(it, kept.end()) << id;
            EXPECT_EQ(it->second.opening, t.opening) << id;
            EXPECT_EQ(it->second.debit, t.debit) << id;
            EXPECT_EQ(it->second.credit, t.credit) << id;
        }
    }
}
