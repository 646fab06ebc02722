#pragma once
// What entering a company stores ahead of its first figures, a step at a
// time behind the progress screen: the stock edges when their fill is wanted
// (stock_edge_fill.h), then the ledger edges a sum from the books' beginning
// to the working date reads (the balances of the Modern home and of the
// balance sheet), then, when asked, the party amounts of the whole months
// before the working date's month that the Modern home's six months of net
// sales read (party_month.h). Each is what its first reader would otherwise
// store itself, stored the same way, so no figure depends on whether the
// fill ran, was stopped half way or never ran.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Books;
class StockEdgeFill;

// Books with fewer vouchers than this have their sums stored by their first
// reader quickly enough.
constexpr std::int64_t kEntryFillVouchers = 20000;

// The last whole month (yyyymm) the balances on the date sum from the
// ledgers' month summary: the ledger edges up to it are those they read.
int balances_edge_month(Books& books, int date);
// The steps that storing the ledger edges missing up to the month hi, a
// part a step (store_next_ledger_edge with ledger_edge_part_months()), may
// take at most; 0 when none is missing.
std::int64_t ledger_edge_steps(Books& books, int hi);

// The threshold entering a company uses (kEntryFillVouchers; tests lower it).
std::int64_t& entry_fill_vouchers();

// The fill is worth running: the stock edges' fill is wanted, or the books
// hold at least `vouchers` vouchers (by the largest id) and more is missing
// than one new month leaves: more than one ledger edge, or one not built
// from the edge of the month before it (a year end after a year whose month
// ends were never stored, say), or (party_months) more than one whole
// month's party amounts. What one new month leaves, its first readers store
// in steps of their own (the Modern home stores its balances' edges and each
// month of its sales a part a step, as the fill does), and a fill of a few
// short steps would only show its progress screen for a moment before theirs.
bool entry_fill_wanted(Books& books, bool party_months, std::int64_t vouchers = kEntryFillVouchers);

// The fill in steps. The books, their working date and place must stay as
// they are while it runs (a change made meanwhile only means the next reader
// stores what is then missing).
class EntryFill {
public:
    EntryFill(Books& books, bool party_months, std::int64_t vouchers = kEntryFillVouchers);
    ~EntryFill();
    EntryFill(const EntryFill&) = delete;
    EntryFill& operator=(const EntryFill&) = delete;
    // Reads up to `rows` item lines of the stock walk, or a part of a ledger
    // edge (a few months of the summary, ledger_edge_part_months(), storing
    // the edge with its last part), or a part of a month's party amounts
    // (party_month_part_vouchers() vouchers, storing the month with its last
    // part); false once the fill is over.
    bool step(std::size_t rows);
    // Where the fill is, for the progress screen: the part's text and how far
    // it is (done of total, in item lines while the stock is read, else in
    // edges and months).
    std::string text() const;
    std::int64_t done() const;
    std::int64_t total() const;

private:
    Books& books_;
    std::unique_ptr<StockEdgeFill> stock_;  // while the stock edges are stored
    bool sums_started_ = false;
    int hi_ = 0;                   // the last whole month the ledger edges are stored to
    std::size_t edges_ = 0;        // ledger edges to store, as counted when the sums began
    std::size_t edges_done_ = 0;
    std::int64_t edge_steps_left_ = 0;  // the steps the ledger edges may take at most
    std::vector<int> months_;      // the months of party amounts still to store
    std::int64_t month_steps_ = 0;  // the steps the first of them may still take (0: not yet counted)
    std::size_t months_total_ = 0;
    bool over_ = false;
};
