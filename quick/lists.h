#pragma once
// The Modern home screen's lists and figures: every party with its balance,
// every item with its stock, and the figures of a month (receivables,
// payables, sales, purchases, expenses, cash, bank, stock and six months of
// net sales). Read only; the ledgers a write touched are noted on the
// connection, so a kept party list need read only those again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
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
// The books must not change meanwhile.
class PartyListWalk {
public:
    PartyListWalk(Books& books, int date);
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
// Items with their closing stock on the date (services 0), sorted by name.
// The stock figures are remembered until the books change; when they are not,
// one walk over every item line up to the date works them out first.
std::vector<ItemRow> item_list(Books& books, int date);
// Whether item_list of the date would find the stock figures remembered for
// the books as they are now (the same file, no change since, the same
// working date and place).
bool item_stock_remembered(Books& books, int date);
// Keeps stock figures of the date worked out elsewhere (StockValuesWalk from
// the books' start, run in steps behind the progress screen) for item_list.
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
// Sum of the absolute party amounts of the posted vouchers of the base type
// dated from..to, in paise (held at the 64-bit bounds).
std::int64_t party_total(Books& books, int from, int to, const std::string& base);

}  // namespace quick
