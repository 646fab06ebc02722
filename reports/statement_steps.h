// The closing stock the final accounts read, worked out in slices behind the
// progress screen for a company of many item lines (statement_steps.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reports/report.h"

class App;
struct StepState;

namespace reports {

// The dates whose closing stock the report of the query reads (balance
// sheet, profit and loss, trial balance, a group summary holding the stock);
// empty for other reports.
std::vector<int> statement_stock_dates(Books& books, const RQuery& q);

// Item lines (by the highest line id) from which the stock walk runs in steps.
std::int64_t& statement_step_lines();
// Item lines read in one slice of the walk, and how long a step goes on
// reading slices (at least one slice a step; by default one, since the
// progress screen itself runs steps for its own share of a frame).
std::size_t& statement_slice_lines();
std::chrono::milliseconds& statement_step_time();

// A closing-stock walk over dates not yet remembered, read a step at a time
// (slices for about statement_step_time()). step() is false once the walk is
// over; the values are then remembered, when the books are as they were at
// the walk's first step. The caller keeps the query's working place.
struct StockSteps {
    std::vector<int> dates;
    std::string state;  // the books as the walk began
    std::unique_ptr<ClosingStockWalk> walk;
    std::int64_t lines = 0;  // item lines expected, for the progress figures

    // Fills st's total, done (thousands of lines) and text.
    bool step(Books& books, StepState& st);
};

// The highest item line id, which stands for the number of item lines.
std::int64_t item_line_count(Books& books);
// Whether the books hold at least `limit` vouchers, by the highest voucher
// id, which stands for their number without counting them: a count by date
// reads the whole date index (some 200 ms on the first read at a million
// vouchers), in the key or click that opens a report.
bool vouchers_at_least(Books& books, std::int64_t limit);

// The periods (from, to) whose ledger totals the report of the query reads:
// its own period, and the books' beginning to the day before it (or before
// its financial year, for the trial balance) for the profit brought forward;
// the books' beginning to the period's end for the list of ledgers, and the
// period for the cash and bank summary. Empty for the other reports
// statement_stock_dates leaves out.
std::vector<std::pair<int, int>> statement_totals_periods(Books& books, const RQuery& q);

// What the final accounts read before they are laid out: the closing stock
// walk over the dates not remembered, then the ledger totals of one period a
// step, each after the ledger edges it would store (a part of one a step:
// on books without them, an edge read whole can take a slice and more).
// step() is false once all is remembered. The caller keeps the query's
// working place.
struct StatementSteps {
    StockSteps stock;
    std::vector<std::pair<int, int>> periods;  // ledger totals still to work out
    std::size_t next = 0;                     // the first period not yet worked out
    std::shared_ptr<PeriodTotalsWalk> totals;  // that period's totals, while a part a step

    // Fills st's total, done and text.
    bool step(Books& books, StepState& st);
    // Builds the next part of the earliest ledger edge the next period's
    // totals would store, storing it with its last part (false when none is
    // missing or it could not be stored).
    bool store_period_edge(Books& books);
};

// True when the report needs closing stock or ledger totals not yet
// remembered on a company with at least statement_step_lines() item lines
// or entries: starts working them out behind the progress screen (again runs
// when it ends, stopped with the message when the user stops it) or finds a
// run already going. False: build at once, which then only lays the table out.
bool prepare_statement_report(App& app, const RQuery& q, std::function<void()> again,
                              std::function<void(const std::string&)> stopped);

// The same for the branch-wise and tender-wise summary: on a company where
// dim_summary_in_steps, its rows not remembered are worked out by
// DimSummaryWalk behind the progress screen, and the report is then built
// from the rows it remembered.
bool prepare_dim_report(App& app, const RQuery& q, std::function<void()> again,
                        std::function<void(const std::string&)> stopped);
// One step of a DimSummaryWalk behind the progress screen, with its figures
// against the books' `lines` item lines; false once the rows are made.
bool dim_summary_step(DimSummaryWalk& walk, std::int64_t lines, StepState& st);

}  // namespace reports
