#pragma once
// The master lists, the cash and funds flow reports, statistics and
// exception reports, budget variance and interest calculation: builders the
// dispatcher calls by report key, each from the open books and a query to a
// finished table.
//
// Index of the files that implement the sections below:
//   master_lists.cpp  voucher types, budgets, stock items, ledgers; held_paise
//   flows.cpp         cash flow summary, funds flow, cash flow projection;
//                     round_paise, require_dates
//   statistics.cpp    statistics, exception reports
//   budgets.cpp       budget variance, interest calculation and its ledgers
//   flows_steps.cpp   the funds flow and statistics of a large company worked
//                     out behind the progress screen
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "reports/report.h"

class App;

namespace reports {

// ===================================================================
// Sums and rounding shared by these builders
// ===================================================================
// A wide sum of paise held at plus or minus 9e18, the limit of report figures.
std::int64_t held_paise(__int128 sum);
// Paise worked out in floating point, to the nearest paisa with halves away
// from zero; not-a-number gives 0, magnitudes beyond 9e18 are held there.
std::int64_t round_paise(double paise);
// Refuses a period whose dates are not real dates, so that no loop over
// months or days starts from year 0.
void require_dates(int from, int to);

// ===================================================================
// Master lists (master_lists.cpp)
// ===================================================================
// "vtypes": every voucher type, each line leading to its alteration.
RTable voucher_types_report(Books& books);
// "budgets": every budget, each line leading to its variance report.
RTable budgets_report(Books& books);
// "items": every stock item with its stock as at the query's date (0: the
// working date), narrowed by the query's filter.
// The as-at date of the stock and ledger lists: the query's end, else the
// working date.
int list_as_at_date(const Books& books, const RQuery& q);
RTable stock_items_report(Books& books, const RQuery& q);
// "ledgers": every ledger with a group and its closing balance as at the
// query's date (0: the working date), narrowed by the query's filter.
RTable ledgers_report(Books& books, const RQuery& q);
// The rows a list of masters ("ledgers", "coa", "items", the whole "stock"
// summary) is known to have before it is built, at most: a row a ledger or
// item (and group); 0 for any other report.
std::size_t master_list_rows(const Books& books, const RQuery& q);
// Rows of such a list above which the report screens build it behind the
// progress screen, not in the key or click that opens it.
std::size_t& master_list_step_rows();

// ===================================================================
// Cash and funds flow (flows.cpp)
// ===================================================================
// "cashflow": the period's cash and bank movements spread over the primary
// groups of the other side of each voucher.
RTable cash_flow_summary(Books& books, const RQuery& q);
// "fundsflow": the working capital at the start and end of each month.
RTable funds_flow(Books& books, const RQuery& q);
// "cfproj": six months of cash and bank balance carried forward with the
// receivable and payable bills falling due.
RTable cash_flow_projection(Books& books, const RQuery& q);

// ===================================================================
// Figures worked out behind the progress screen (flows_steps.cpp)
// ===================================================================
// The vouchers of one voucher type in a period (cancelled ones left out).
struct VoucherTally {
    std::int64_t count = 0;
    __int128 debit = 0, credit = 0;
};
// A month of a voucher register: its vouchers' debits and credits, and how many.
struct RegisterMonth {
    std::int64_t debit = 0, credit = 0, count = 0;
};
// What a step run worked out for one report.
struct FlowFigures {
    std::map<int, std::int64_t> working_capital;  // funds flow: by month edge
    std::map<std::string, VoucherTally> by_type;  // statistics: by voucher type name
    std::map<std::int64_t, __int128> cash_tally;  // cash flow: by primary group id (0: none)
    std::map<int, RegisterMonth> by_month;        // a register: by yyyymm
};
// The day before each month's first day and each month's last day (cut at
// `to`), in the funds flow's order.
std::vector<int> funds_flow_dates(int from, int to);
// Adds the cash and bank money of the period's vouchers to the tally of the
// primary groups of their other entries (inflow positive).
void cash_flow_tally(Books& books, int from, int to, std::map<std::int64_t, __int128>& tally);
// Adds the period's vouchers to the tallies by voucher type name.
void tally_vouchers(Books& books, int from, int to, std::map<std::string, VoucherTally>& out);
// Adds the period's vouchers of the register's type (`sub`: a type's or a
// base's name), those that count (neither optional nor cancelled), to their
// months (yyyymm).
void tally_register(Books& books, const std::string& sub, int from, int to, std::map<int, RegisterMonth>& out);
// The figures of the query ("fundsflow", "stats", "cashflow", "register")
// for the books as they are now; null when none are remembered.
const FlowFigures* remembered_flow_figures(Books& books, const RQuery& q);
void forget_flow_figures();
// The number of vouchers from which these reports are worked out in steps.
std::int64_t& flow_step_vouchers();
// For the funds flow, statistics, cash flow and voucher registers of a
// company with at least flow_step_vouchers() vouchers: starts the step run
// (again runs when the figures are ready, stopped when the user stops them)
// and answers true while they are not ready; false when the report can be
// built at once.
bool prepare_flow_report(App& app, const RQuery& q, std::function<void()> again,
                         std::function<void(const std::string&)> stopped);

// ===================================================================
// Statistics and exceptions (statistics.cpp)
// ===================================================================
// "stats": vouchers of each type in the period, and masters of each kind.
RTable statistics(Books& books, const RQuery& q);
// "exceptions": negative and short stock, negative cash, ledgers on their
// unusual side, and optional, post-dated, cancelled or unnumbered vouchers.
RTable exception_reports(Books& books, const RQuery& q);

// ===================================================================
// Budgets and interest (budgets.cpp)
// ===================================================================
// "budget": each line of the budget q.id against the period's actual figure.
RTable budget_variance(Books& books, const RQuery& q);

// The running state of one interest calculation.
struct InterestState {
    std::int64_t balance = 0;     // running balance, paise, debit positive
    double rate = 0;              // per cent a year
    double total = 0;             // interest so far, rupees
    RSection* section = nullptr;  // where the lines go
};
// The line of the days first..last (both counted) on the running balance,
// and its interest added to the total; nothing on a zero balance.
void interest_segment(InterestState& state, int first, int last);
// "interest": simple interest on the day-by-day balance of the ledger q.id.
RTable interest_calculation(Books& books, const RQuery& q);
// "interestlist": the ledgers with interest calculation on.
RTable interest_ledgers(Books& books, const RQuery& q);

}  // namespace reports
