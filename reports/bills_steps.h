#pragma once
// Bills receivable and payable of a company of many vouchers: the open items
// of the side's parties read a few parties per step behind the progress
// screen, then remembered for the books as they were, so the report is built
// at once from them until the books change.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "books/balances.h"
#include "reports/report.h"

class App;
class Books;

namespace reports {

// Adds to `out` the open items as at q.to of the side's parties (Sundry
// Debtors or Sundry Creditors; only q.id when set), taking the ledgers from
// index `next` on and moving it past the ledgers looked at; at most `parties`
// of the side are read. False once every ledger has been looked at. Called
// with the report's place and party regrouping in force.
bool gather_open_items(Books& books, const RQuery& q, bool receivable, std::size_t& next, std::size_t parties,
                       std::vector<OpenItem>& out);

// The open items a step run gathered for the query and the books as they
// are now; null when none are remembered.
const std::vector<OpenItem>* remembered_open_items(Books& books, const RQuery& q);
void forget_open_items();

// The number of vouchers from which the bills are gathered in steps, and
// the parties read in one step.
std::int64_t& bills_step_vouchers();
std::size_t& bills_slice_parties();

// For "receivable" and "payable" on a company with at least
// bills_step_vouchers() vouchers: starts gathering the open items behind the
// progress screen (again runs when they are ready, stopped when the user
// stops it) and answers true while they are not ready; false when the
// report can be built at once.
bool prepare_bills_report(App& app, const RQuery& q, std::function<void()> again,
                          std::function<void(const std::string&)> stopped);

}  // namespace reports
