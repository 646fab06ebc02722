#pragma once
// The Modern home screen's lists and figures: every party with its balance,
// every item with its stock, and the figures of a month (receivables,
// payables, sales, purchases, expenses, cash, bank, stock and six months of
// net sales). Read only; the ledgers a write touched are noted on the
// connection, so a kept party list need read only those again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "books/stock.h"
#include "quick/records.h"

class Books;
struct Ledger;

namespace quick {

class UnderGroup;

// Parties (ledgers under Sundry Debtors or Sundry Creditors, "Walk-in
// Customer" left out) with their balance on the date, sorted by name.
std::vector<PartyRow> party_list(Books& books, int date);
// The rows party_list gives for just these ledgers (those of them that are
// parties; ids of no ledger left out), sorted by name: a kept list brought up
// to date after a few ledgers changed reads only their balances.
std::vector<PartyRow> party_rows_of(Books& books, int date, const std::vector<std::int64_t>& ledgers);
// Whether party_list lists the ledger (under Sundry Debtors or Sundry
// Creditors, not "Walk-in Customer"), for the books' groups as they are now.
class PartyTest {
public:
    explicit PartyTest(const Books& books);
    ~PartyTest();
    PartyTest(const PartyTest&) = delete;
    PartyTest& operator=(const PartyTest&) = delete;
    bool lists(const Ledger& l);

private:
    std::unique_ptr<UnderGroup> debtors_, creditors_;
};

// ---- Ledgers touched since a mark --------------------------------------------
// The connection itself tells which ledgers' balances a write may have moved:
// temporary triggers (never part of the file, gone with the connection) note
// the ledger of every entry made, changed or deleted, and every ledger of a
// voucher whose date, posting, place or standing changed or that was deleted.
// A kept party list marks the books when it is built and, after a change,
// works out only the ledgers noted since (and those whose masters differ).
//
// Starts noting on this connection (the triggers made once) with nothing
// noted; false when the connection cannot note (nothing is then promised).
bool mark_ledger_touches(Books& books);
// The ledgers noted since the mark on this connection, the noting going on
// afresh; nullopt when there was no mark on this connection, or too many
// ledgers were touched to be worth noting one by one.
std::optional<std::vector<std::int64_t>> take_ledger_touches(Books& books);
// How many ledgers' balance sums a step of PartyListWalk reads before it
// works out the rows (at least one).
std::size_t& party_balance_step_ledgers();
// party_list read a part at a time, for books too large to read within a
// frame: each step works out about `limit` ledgers (the first steps the
// balances' sums, party_balance_step_ledgers() ledgers each) and says whether
// more is left; once it has said no, take() gives the rows party_list gives.
// The books must not change meanwhile. With `edges` the balances are read in
// one step from the ledgers' stored edges (storing those it passes, as the
// month figures do) instead of the whole month summary a part at a time.
class PartyListWalk {
public:
    PartyListWalk(Books& books, int date, bool edges = false);
    ~PartyListWalk();
    PartyListWalk(const PartyListWalk&) = delete;
    PartyListWalk& operator=(const PartyListWalk&) = delete;

    bool step(std::size_t limit);
    // Ledgers looked at so far.
    std::size_t ledgers_read() const;
    // The rows, sorted by name; the walk is spent.
    std::vector<PartyRow> take();

private:
    struct State;
    std::unique_ptr<State> s_;
};
// The receivables of ledgers not kept bill by bill (a ledger kept bill by
// bill is left out), by the age of what is open of them on the date: 0-30,
// 31-60, 61-90 and over 90 days from the item's date to the date. The items
// are those Books::open_items gives (the opening and each voucher's sum,
// set off first in, first out), worked out without reading every entry:
// such a set-off leaves open the newest items of the balance's sign, the
// oldest of them in part, so a ledger in debit is aged by reading its
// vouchers back from the date until their debits reach its balance, which
// comes from the ledgers' month summary. Past 90 days the dates no longer
// tell one bucket from another, so no voucher older than that is read.
// Each step reads a few days; the books must not change meanwhile.
class AgeingWalk {
public:
    AgeingWalk(Books& books, int date, std::vector<std::int64_t> ledgers);
    ~AgeingWalk();
    AgeingWalk(const AgeingWalk&) = delete;
    AgeingWalk& operator=(const AgeingWalk&) = delete;
    // One part; false once the buckets are whole.
    bool step();
    // The amounts of each age, in paise (unbounded: the caller holds them).
    const std::array<__int128, 4>& buckets() const { return buckets_; }

private:
    Books& books_;
    const int date_;
    std::vector<std::int64_t> ledgers_;
    bool started_ = false;
    int upto_ = 0;  // the newest date not yet read
    // What is still to be placed of each ledger in debit.
    std::unordered_map<std::int64_t, __int128> left_;
    std::array<__int128, 4> buckets_{};
};
// Days of vouchers AgeingWalk reads in one step.
int& ageing_step_days();
// The age bucket on the date of an item dated `item`: 0 for 0-30 days, 1 for
// 31-60, 2 for 61-90, 3 for over 90.
int age_bucket(int date, int item);

// Items with their closing stock on the date (services 0), sorted by name.
// The stock figures are remembered until the books change; when they are not,
// one walk over every item line up to the date works them out first.
std::vector<ItemRow> item_list(Books& books, int date);
// Whether item_list of the date would find the stock figures remembered for
// the books as they are now (the same file, no change since, the same
// working date and place).
bool item_stock_remembered(Books& books, int date);
// The first day of the walk whose closing figures item_list shows: the first
// of the date's month, or the books' beginning when that is later. Each
// item's closing quantity and value do not depend on where the period
// begins, and a walk from a month's first day starts from the stored stock
// edge of the month before, reading a month of item lines at most.
int item_stock_from(const Books& books, int date);
// Keeps stock figures of the date worked out elsewhere (StockValuesWalk from
// item_stock_from, run in steps behind the progress screen) for item_list.
void remember_item_stock(Books& books, int date, std::map<std::int64_t, StockValue> figures);
// The dashboard figures on the date.
MonthFigures month_figures(Books& books, int date);
// month_figures a part at a time, for books too large to work it out within
// a step: part 0 starts the figures afresh with the party balances, cash,
// bank and stock; part 1 adds the purchases, part 2 the expenses, parts 3 to
// 8 the net sales of one of the six months each, oldest first. Parts 0 to 8
// in turn give what month_figures gives.
constexpr int kMonthFigureParts = 9;
void month_figures_part(Books& books, int date, int part, MonthFigures& f);
// The first part of month_figures_part that adds a month's net sales.
constexpr int kFirstSalesPart = 3;
// A part of month_figures_part after the first read a day at a time: a month
// of a large company's vouchers takes tens of milliseconds to read at once.
// A month of net sales the store of party amounts holds is read from it in
// one step, as month_figures_part reads it.
class MonthPartWalk {
public:
    // The posting rules and the place are those of the books when it is made.
    MonthPartWalk(Books& books, int date, int part);
    // Reads the next day of the part's period; false once it is read whole.
    bool step();
    int days_read() const { return days_; }
    // Does to f what month_figures_part of the part does.
    void put(MonthFigures& f) const;

private:
    Books& books_;
    int date_, part_, day_ = 0, to_ = 0, days_ = 0;
    std::string sql_;
    __int128 sum_ = 0, upto_ = 0;  // of the period, and of its days up to the date
};
// Sum of the absolute party amounts of the posted vouchers of the base type
// dated from..to, in paise (held at the 64-bit bounds).
std::int64_t party_total(Books& books, int from, int to, const std::string& base);

}  // namespace quick
