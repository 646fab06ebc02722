#pragma once
// The dashboard (one page of a period's trading, activity, position and GST
// figures beside the period before, with the best customers and items) and
// the ratio analysis. The dashboard's figures of a large company are worked
// out in steps behind the progress screen and remembered until the books
// change, so that the report itself is built from them at once.
//
//   dashboard.cpp        figures, compared lines, top lists, the report
//   dashboard_steps.cpp  the figures worked out in steps, and the screen's use
//   ratios.cpp           ratio analysis and group balances
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reports/report.h"

class App;
struct StepState;

namespace reports {

struct StockSteps;  // statement_steps.h

// ===================================================================
// Dashboard (dashboard.cpp)
// ===================================================================

// The figures of one period, in paise unless said otherwise.
struct DashboardFigures {
    std::int64_t sales = 0;
    std::int64_t purchases = 0;
    std::int64_t gross_profit = 0;
    std::int64_t nett_profit = 0;
    std::int64_t indirect_expenses = 0;
    std::int64_t indirect_incomes = 0;  // credit positive
    std::int64_t cash = 0;              // closing balance under "Cash-in-Hand"
    std::int64_t bank = 0;              // under "Bank Accounts" or "Bank OD A/c"
    std::int64_t receivables = 0;       // debit balances of the parties
    std::int64_t payables = 0;          // credit balances of the parties, as magnitudes
    std::int64_t closing_stock = 0;
    std::int64_t output_tax = 0;    // credits to the GST ledgers in the period
    std::int64_t input_tax = 0;     // debits to the GST ledgers in the period
    std::int64_t bank_charges = 0;  // debits less credits of the bank-charge ledgers
    std::int32_t sales_count = 0;
    std::int32_t purchase_count = 0;
    std::int32_t receipt_count = 0;
    std::int32_t payment_count = 0;
    std::int64_t receipts = 0;
    std::int64_t payments = 0;
};

// What a top list counts of one stock item.
struct ItemTally {
    double quantity = 0;
    std::int64_t value = 0;  // taxable value, paise
};

// The sales of a period by party ledger (id 0: no party) and by stock item.
struct SalesTallies {
    std::map<std::int64_t, std::int64_t> customers;
    std::map<std::int64_t, ItemTally> items;
};

// The period before [from, to] that the dashboard compares with: whole months
// against as many whole months, else as many days (at most 4000).
void comparison_period(int from, int to, int& before_from, int& before_to);

// The figures of [from, to] (the part before the books begin counts nothing):
// dashboard_balances and then add_dashboard_activity over the same period.
DashboardFigures dashboard_figures(Books& books, int from, int to);
// Every figure but the voucher counts, receipts and payments.
DashboardFigures dashboard_balances(Books& books, int from, int to);
// Adds the sales, purchase, receipt and payment vouchers of [from, to] to the
// counts, receipts and payments. Sums: a period read in pieces gives what it
// gives read whole.
void add_dashboard_activity(Books& books, int from, int to, DashboardFigures& f);
// The sales vouchers of the period (optional and cancelled ones left out).
SalesTallies sales_tallies(Books& books, int from, int to);
// Adds the sales vouchers of [from, to] to the tallies.
void add_sales_tallies(Books& books, int from, int to, SalesTallies& out);

// Appends one compared line: value, value before, change, change %.
void comparison_row(RSection& s, const std::string& label, std::int64_t this_period,
                    std::int64_t period_before, const std::string& link, bool money);
// Appends a bold heading line of five cells.
void heading_row(RSection& s, const std::string& caption);
// Appends a heading and the five largest pairs (ties by id); nothing when the
// list is empty.
void top_list(RSection& s, Books& books, const std::string& caption,
              const std::vector<std::pair<std::int64_t, std::int64_t>>& pairs,
              const std::map<std::int64_t, ItemTally>& items, std::int64_t sales, bool items_list);

RTable dashboard(Books& books, const RQuery& q);

// ===================================================================
// Dashboard figures in steps (dashboard_steps.cpp)
// ===================================================================

// Everything the dashboard reads for one query, worked out piece by piece.
class DashboardWork {
public:
    DashboardWork(Books& books, const RQuery& q);
    // Does one piece; false once everything is worked out.
    bool step(StepState& state);
    // Steps to the end at once.
    void run_all();

    struct Result {
        DashboardFigures now, before;
        SalesTallies tallies;
    };
    const Result& result() const { return result_; }
    // The state of the books the result belongs to.
    const std::string& state() const { return state_; }

private:
    Books& books_;
    RQuery query_;
    std::string state_;  // the books as the work began
    int from_, to_, before_from_, before_to_;
    int stage_ = 0;
    std::vector<std::pair<int, int>> months_;  // the stretches of the top lists
    std::size_t month_ = 0;
    // The whole months of this period and of the period before, whose
    // vouchers are counted a month a step; piece_ is the next of the stage's.
    std::vector<std::pair<int, int>> now_months_, before_months_;
    std::size_t piece_ = 0;
    int done_ = 0;  // steps done after the stock walk
    std::shared_ptr<StockSteps> stock_;  // the stock walk while it runs
    Result result_;
};

// True when the totals and stock values that trading_figures(from, to) reads
// are remembered for the books as they are now (in the working place).
bool trading_figures_remembered(Books& books, int from, int to);

// A text that changes whenever remembered figures go stale (any change of
// the books, the working date or the working place).
std::string books_state(const Books& books);

// The figures for the query when they are remembered for the books as they
// are now; null otherwise.
const DashboardWork::Result* remembered_dashboard(Books& books, const RQuery& q);
void remember_dashboard(const std::string& state, const RQuery& q, const DashboardWork::Result& r);

// Forgets every remembered dashboard (benchmarks and tests).
void forget_dashboards();

// The vouchers the dashboard of the query reads (the two periods).
std::int64_t dashboard_voucher_count(Books& books, const RQuery& q);
// From this many vouchers in the books (by the highest voucher id) the
// report screen works the dashboard's and the ratios' figures out in steps
// (the figures of 80,000 vouchers take about half a second).
std::int64_t& dashboard_step_vouchers();

// Called by the report screen before it builds its table: when the query is
// a dashboard (or a ratio analysis) of a large company whose figures are not
// remembered, works them out in steps behind the progress screen and calls
// `again` when they are ready (or `stopped` with a message), and returns
// true; else false.
// The step runs that higher modules install (the GST returns) are asked
// first, in the order of their names; installing a name again replaces it.
bool prepare_report(App& app, const RQuery& q, std::function<void()> again,
                    std::function<void(const std::string&)> stopped);
using ReportPreparer =
    std::function<bool(App&, const RQuery&, std::function<void()>, std::function<void(const std::string&)>)>;
void add_report_preparer(const std::string& name, ReportPreparer preparer);

// ===================================================================
// Ratio analysis (ratios.cpp)
// ===================================================================

// The balance at the end of the period of the group (by name or alias) over
// every ledger under it; 0 when there is no such group.
std::int64_t group_balance(Books& books, const TotalsMap& totals, const std::string& name);
RTable ratio_analysis(Books& books, const RQuery& q);

}  // namespace reports
