#pragma once
// Bills receivable and payable of a company of many vouchers: the open items
// of the side's parties read a few parties per step behind the progress
// screen, then remembered for the books as they were, so the report is built
// at once from them until the books change.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
// are now; null when none are remembered. Shared, so that a table laid out
// from them in steps keeps them whatever is remembered meanwhile.
std::shared_ptr<const std::vector<OpenItem>> remembered_open_items(Books& books, const RQuery& q);
void forget_open_items();

// The bills receivable or payable laid out from open items gathered
// beforehand, a part at a time: the first steps put the items in the
// report's order (by date, then party, then voucher), each later one lays
// out up to `rows` bills. bills_outstanding runs it whole; the viewer runs it
// behind the progress screen when the bills are many. Asked for fewer rows
// than there are bills, the order is made a part a step too: the places
// written eight runs a step, runs of bills_sort_step_places() places sorted
// one a step, the merges' room written eight runs a step, then that many
// places merged a step; the order is a total one, so it is that of one sort.
class OutstandingTable {
public:
    OutstandingTable(Books& books, const RQuery& q, bool receivable,
                     std::shared_ptr<const std::vector<OpenItem>> items);
    // False once every bill is laid out.
    bool step(std::size_t rows);
    // The report, once step() has answered false. Called with the report's
    // place in force, as run_report builds it.
    RTable finish();
    std::size_t total() const { return items_->size(); }
    std::size_t done() const { return next_; }
    // The bills are in the report's order (the steps lay them out now).
    bool ordered() const { return ordered_; }

private:
    Books& books_;
    RQuery q_;
    bool receivable_;
    std::shared_ptr<const std::vector<OpenItem>> items_;
    // Puts a part of the places in order; true once they all are.
    bool order_some(bool whole);
    bool before(std::uint32_t x, std::uint32_t y) const;

    std::vector<std::uint32_t> order_;  // the items' places in the report's order
    bool ordered_ = false;
    // While the order is made a part a step: the runs sorted so far, then
    // the merge of runs `width_` long from order_ into merged_, at pair `lo_`
    // with the next places of its two runs at i_ and j_.
    std::vector<std::uint32_t> merged_;
    std::size_t sorted_ = 0, width_ = 0, lo_ = 0, i_ = 0, j_ = 0;
    std::size_t next_ = 0;  // the first place in order_ not yet laid out
    int to_days_ = 0;
    std::int64_t total_ = 0, buckets_[4] = {0, 0, 0, 0};
    RTable t_;
    RSection s_;
};

// Bills laid out in one step of the viewer's run, and the number of
// remembered open items from which the viewer lays the report out in steps.
std::size_t& bills_table_step_rows();
std::size_t& bills_table_in_steps_from();
// The places sorted, or merged, in one step while the bills are put in order.
std::size_t& bills_sort_step_places();

// For "receivable" and "payable" whose open items are remembered and at
// least bills_table_in_steps_from() of them: the table to lay out in steps.
// Null otherwise (the report is built at once, or gathered first).
std::unique_ptr<OutstandingTable> outstanding_in_steps(Books& books, const RQuery& q);

// The number of vouchers from which the bills are gathered in steps, the
// most parties read in one step (fewer when they take longer than
// bills_step_ms()), the most entries of a party read at a time (a step
// stops between two such parts once it has taken bills_step_ms(), also
// within a party; see next_bills_read_part), and the items put together in
// one step once every party is read.
std::int64_t& bills_step_vouchers();
std::size_t& bills_slice_parties();
int& bills_step_ms();
std::size_t& bills_read_entries();
std::size_t& bills_join_step_items();

// The entries of a party the bills' run reads in its next call, after a
// call of `part` entries that took `took`. The first reads of the file's
// pages in a process take many times the later ones (16 entries 3-9 ms at a
// million vouchers, against about 1 ms once its pages are mapped), so a
// call over half the step time halves the part, to no fewer than one entry
// (none would read the whole party), and one under a fifth doubles it
// again, up to bills_read_entries(). The run starts at a quarter of that.
std::size_t next_bills_read_part(std::size_t part, std::chrono::steady_clock::duration took);

// For "receivable" and "payable" on a company with at least
// bills_step_vouchers() vouchers: starts gathering the open items behind the
// progress screen (again runs when they are ready, stopped when the user
// stops it) and answers true while they are not ready; false when the
// report can be built at once.
bool prepare_bills_report(App& app, const RQuery& q, std::function<void()> again,
                          std::function<void(const std::string&)> stopped);

}  // namespace reports
