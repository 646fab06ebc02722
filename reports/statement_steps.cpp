// The balance sheet, profit and loss, trial balance and group summary of a
// company of years of item lines or entries: their closing stock is one walk
// over every item line, run a slice at a time behind the progress screen so
// the window keeps painting, and their ledger totals are read a period a
// step, after the ledger edges they would store, stored a part a step; all
// is remembered until the books change and the report is then only laid
// out.
#include "reports/statement_steps.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/app.h"
#include "app/jobs.h"
#include "books/ledger_edges.h"
#include "books/ledger_month.h"
#include "foundation/util.h"
#include "reports/dashboard.h"
#include "reports/lists_flows.h"
#include "reports/report.h"

namespace reports {

namespace {

// Alive while a step run exists (its step function holds it): the screen
// under the progress screen must not start the run over when it comes back.
std::weak_ptr<int>& run_token() {
    static std::weak_ptr<int> token;
    return token;
}

// The closing stock of the period's end and of the day before it begins
// (the opening stock; from the item openings when the books begin then).
void period_dates(const Books& books, int from, int to, std::vector<int>& out) {
    out.push_back(to);
    if (books.company.books_from < from) out.push_back(add_days(from, -1));
}

}  // namespace

std::vector<int> statement_stock_dates(Books& books, const RQuery& q) {
    std::vector<int> dates;
    if (!valid_date(q.from) || !valid_date(q.to) || q.from > q.to) return dates;
    if (q.key == "bs" || q.key == "pl") {
        period_dates(books, q.from, q.to, dates);
    } else if (q.key == "tb") {
        // Opening stock and profit brought forward of the financial year.
        const int f = fy_start(books, q.from);
        if (books.company.books_from < f) dates.push_back(add_days(f, -1));
    } else if (q.key == "group") {
        const Group* g = books.group_by_id(q.id);
        const Group* sih = books.group_by_name("Stock-in-Hand");
        if (g && sih && (sih->id == g->id || books.group_is_under(sih->id, g->name)))
            period_dates(books, q.from, q.to, dates);
    }
    return dates;
}

std::int64_t& statement_step_lines() {
    static std::int64_t limit = 200000;
    return limit;
}

std::size_t& statement_slice_lines() {
    // About 2-4 ms of item lines on the million-voucher company; 5,000 took
    // 7-9 ms where the lines were read from the file for the first time.
    static std::size_t rows = 2500;
    return rows;
}

std::chrono::milliseconds& statement_step_time() {
    // One slice a step: the progress screen runs steps until its share of
    // the frame is used, so a longer step only holds the window longer.
    static std::chrono::milliseconds time{0};
    return time;
}

bool vouchers_at_least(Books& books, std::int64_t limit) {
    return db::query_int(books.db, "SELECT COALESCE(MAX(rowid),0) FROM vouchers") >= limit;
}

std::int64_t item_line_count(Books& books) {
    return db::query_int(books.db, "SELECT COALESCE(MAX(rowid),0) FROM inv");
}

bool StockSteps::step(Books& books, StepState& st) {
    // Making the walk (it finds the items with physical counts) is a step of
    // its own.
    bool more = true;
    if (!walk) {
        state = books_state(books);
        walk = std::make_unique<ClosingStockWalk>(books, dates);
    } else {
        const auto t0 = std::chrono::steady_clock::now();
        do {
            more = walk->step(statement_slice_lines());
        } while (more && std::chrono::steady_clock::now() - t0 < statement_step_time());
    }
    const std::int64_t read = walk->rows_read();
    st.total = static_cast<int>(std::max(lines, read) / 1000);
    st.done = static_cast<int>(read / 1000);
    st.text = "Item lines read: " + std::to_string(read);
    if (more) return true;
    // Kept only for the books the walk read; remembered at once, so the
    // screen finds them when it comes back on top.
    if (books_state(books) == state) remember_stock(books, dates, walk->values());
    walk.reset();
    return false;
}

std::vector<std::pair<int, int>> statement_totals_periods(Books& books, const RQuery& q) {
    std::vector<std::pair<int, int>> periods;
    // The list of ledgers: their closing balances as at the period's end
    // (the working date without one); the cash and bank summary: the period.
    if (q.key == "ledgers") {
        const int d = list_as_at_date(books, q);
        if (valid_date(d) && books.company.books_from <= d) periods.emplace_back(books.company.books_from, d);
        return periods;
    }
    if (q.key == "cashbank") {
        if (valid_date(q.from) && valid_date(q.to) && q.from <= q.to) periods.emplace_back(q.from, q.to);
        return periods;
    }
    if (q.key != "bs" && q.key != "pl" && q.key != "tb" && q.key != "group") return periods;
    if (q.key == "group" && statement_stock_dates(books, q).empty()) return periods;
    if (!valid_date(q.from) || !valid_date(q.to) || q.from > q.to) return periods;
    periods.emplace_back(q.from, q.to);
    // The profit brought forward: the trading figures of the books'
    // beginning to the day before the period (its financial year for the
    // trial balance).
    const int start = q.key == "tb" ? fy_start(books, q.from) : q.from;
    if ((q.key == "bs" || q.key == "tb") && books.company.books_from < start)
        periods.emplace_back(books.company.books_from, add_days(start, -1));
    return periods;
}

bool StatementSteps::step(Books& books, StepState& st) {
    // The walk's last slice is a step of its own; then each period's totals
    // a part a step (a whole period's take about 10 ms at a million
    // vouchers), the edges they pass stored first.
    const bool walked = !stock.dates.empty();
    if (walked) {
        if (stock.step(books, st)) return true;
        stock.dates.clear();
    }
    bool edge = false;
    if (!walked && next < periods.size()) {
        edge = !totals && store_period_edge(books);
        if (!edge) {
            if (!totals) totals = std::make_shared<PeriodTotalsWalk>(periods[next].first, periods[next].second);
            if (!totals->step(books)) {
                totals.reset();
                ++next;
            }
        }
    }
    st.total = static_cast<int>(periods.size());
    st.done = static_cast<int>(next);
    st.text = edge ? "Ledger totals: storing the ledgers' month ends"
                   : "Ledger totals: " + std::to_string(next) + " of " + std::to_string(periods.size()) + " periods";
    return next < periods.size();
}

bool StatementSteps::store_period_edge(Books& books) {
    // The totals store the edges they pass that are missing, all at once;
    // stored ahead of them, a part of one a step, they are the same edges,
    // and the totals only read them.
    const auto& [from, to] = periods[next];
    if (totals_remembered(books, from, to)) return false;
    for (int hi : ledger_totals_top_months(books, from, to))
        if (ledger_edges_missing(books, hi) > 0)
            return store_next_ledger_edge(books, hi, ledger_edge_part_months());
    return false;
}

bool prepare_statement_report(App& app, const RQuery& q, std::function<void()> again,
                              std::function<void(const std::string&)> stopped) {
    Books& books = app.books;
    std::vector<int> missing;
    std::vector<std::pair<int, int>> periods;
    {
        PlaceKeeper place(books, q);
        missing = stock_not_remembered(books, statement_stock_dates(books, q));
        for (const auto& [from, to] : statement_totals_periods(books, q))
            if (!totals_remembered(books, from, to)) periods.emplace_back(from, to);
    }
    if (missing.empty() && periods.empty()) return false;
    if (!run_token().expired()) return true;
    const std::int64_t lines = item_line_count(books);
    if (lines < statement_step_lines() &&
        db::query_int(books.db, "SELECT COALESCE(MAX(rowid),0) FROM entries") < statement_step_lines())
        return false;
    auto work = std::make_shared<StatementSteps>();
    work->stock.dates = missing;
    work->stock.lines = lines;
    work->periods = std::move(periods);
    auto token = std::make_shared<int>(0);
    run_token() = token;
    Books* b = &books;
    // Named by what takes the time: the stock walk when there is one.
    const bool stock = !missing.empty();
    app.run_steps(
        stock ? "Working out the closing stock" : "Working out the ledger totals",
        [b, q, work, token](StepState& st) {
            PlaceKeeper place(*b, q);
            return work->step(*b, st);
        },
        again,
        [stopped, stock]() {
            stopped(stock ? "Stopped - the closing stock was not worked out"
                          : "Stopped - the ledger totals were not worked out");
        },
        stock ? "Stop working out the closing stock?" : "Stop working out the ledger totals?");
    return true;
}

bool dim_summary_step(DimSummaryWalk& walk, std::int64_t lines, StepState& st) {
    const bool more = walk.step();
    const std::int64_t read = walk.rows_read();
    st.total = static_cast<int>(std::max(lines, read) / 1000);
    st.done = static_cast<int>(std::min(lines, read) / 1000);
    st.text = walk.what() + ": item lines read: " + std::to_string(read);
    return more;
}

bool prepare_dim_report(App& app, const RQuery& q, std::function<void()> again,
                        std::function<void(const std::string&)> stopped) {
    if (q.key != "dimsum" || !valid_date(q.from) || !valid_date(q.to) || q.from > q.to) return false;
    Books& books = app.books;
    const std::string kind = q.sub == "Tender" ? "Tender" : "Branch";
    {
        PlaceKeeper place(books, q);
        if (remembered_dim_rows(books, kind, q.from, q.to)) return false;
    }
    if (!run_token().expired()) return true;
    if (!dim_summary_in_steps(books)) return false;
    struct Work {
        std::int64_t lines = 0;  // item lines, for the progress figures
        std::unique_ptr<DimSummaryWalk> walk;
    };
    auto work = std::make_shared<Work>();
    work->lines = item_line_count(books);
    auto token = std::make_shared<int>(0);
    run_token() = token;
    Books* b = &books;
    app.run_steps(
        "Working out the closing stock",
        [b, q, kind, work, token](StepState& st) {
            PlaceKeeper place(*b, q);
            // Made in the first step: it lays out the places' walks.
            if (!work->walk) work->walk = std::make_unique<DimSummaryWalk>(*b, kind, q.from, q.to);
            const bool more = dim_summary_step(*work->walk, work->lines, st);
            // The walk goes in the step it ends in, not with the run.
            if (!more) work->walk.reset();
            return more;
        },
        again, [stopped] { stopped("Stopped - the closing stock was not worked out"); },
        "Stop working out the closing stock?");
    return true;
}

}  // namespace reports
