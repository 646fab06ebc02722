// Period figures shared by the final accounts: trading and profit figures,
// opening stock, profit brought forward; and the figures a report run
// remembers so that each set of totals and each stock valuation is worked
// out once; totals and closing stock are kept until the books change.
#include <sqlite3.h>

#include <algorithm>
#include <tuple>

#include "books/ledger_month.h"
#include "foundation/util.h"
#include "reports/dashboard.h"
#include "reports/report.h"

namespace reports {

namespace {

// What makes remembered figures stale: any change written through the
// connection, any rolled-back savepoint, another working date (post-dated
// vouchers) or another open company.
struct BooksStamp {
    // A default stamp holds a null pointer and so never equals the stamp of real books; the first
    // lookup in each store therefore misses without a separate "filled" flag.
    const Books* books = nullptr;
    std::string path;
    std::int64_t changes = 0;
    std::uint64_t rollbacks = 0;
    int working_date = 0;
    int books_from = 0, fy_from = 0;
    std::size_t ledgers = 0, items = 0;
    // The tuple holds references to the fields, so it is good only while the stamp itself lives,
    // as it does inside operator==. A new field must be added here too, or a change in it would
    // leave old figures in use.
    auto tie() const {
        return std::tie(books, path, changes, rollbacks, working_date, books_from, fy_from, ledgers, items);
    }
    bool operator==(const BooksStamp& o) const { return tie() == o.tie(); }
};

// The working branch and tender are left out on purpose: they are part of each PlaceKey, so
// switching between places keeps the figures of both.
BooksStamp stamp_of(const Books& b) {
    BooksStamp s;
    s.books = &b;
    s.path = b.db_path;
    s.changes = b.db.changes();
    s.rollbacks = b.db.rollbacks();
    s.working_date = b.working_date;
    s.books_from = b.company.books_from;
    s.fy_from = b.company.fy_from;
    s.ledgers = b.ledgers.size();
    s.items = b.items.size();
    return s;
}

using PlaceKey = std::tuple<int, int, std::int64_t, std::int64_t>;  // from/date, to, branch, tender

// Totals, stock and dimension rows each carry their own stamp, so one store can be renewed for
// changed books while another still holds old entries. A store must be checked against its own
// stamp before it is read.
struct Memory {
    int runs = 0;                       // ReportRun nesting
    BooksStamp totals_stamp;
    std::map<PlaceKey, TotalsMap> totals;
    std::map<PlaceKey, HeldBackBalances> held_back;  // beside each of totals
    BooksStamp stock_stamp;
    // Keyed by the date with 0 in the second place, since a stock value has no period end. No
    // count limits this map; it is emptied when the stamp changes or by forget_figures.
    std::map<PlaceKey, std::int64_t> stock;
    BooksStamp dims_stamp;
    std::map<std::pair<std::string, PlaceKey>, std::vector<DimFigures>> dims;  // by kind and period
};

// Built at first use and shared by all callers in the process, so the figures outlast the report
// that asked for them.
Memory& memory() {
    static Memory m;
    return m;
}

}  // namespace

// outer_ is set before the body raises the count, so the outermost run sees 0 and gets true, while
// a run nested in it sees 1 and gets false.
ReportRun::ReportRun() : outer_(memory().runs == 0) { ++memory().runs; }

// Only the nesting count goes down; the figures stay for the next run and are dropped when a stamp
// no longer matches.
ReportRun::~ReportRun() { --memory().runs; }

// The stamp as text, with the working branch and tender added because there is no PlaceKey beside
// it here. It contains the address of the books, so it can be compared within one process but
// means nothing if stored.
std::string books_state(const Books& books) {
    const BooksStamp s = stamp_of(books);
    return s.path + "|" + std::to_string(reinterpret_cast<std::uintptr_t>(s.books)) + "|" + std::to_string(s.changes) +
           "|" + std::to_string(s.rollbacks) + "|" + std::to_string(s.working_date) + "|" +
           std::to_string(s.books_from) + "|" + std::to_string(s.fy_from) + "|" + std::to_string(s.ledgers) + "|" +
           std::to_string(s.items) + "|" + std::to_string(books.working_branch) + "|" +
           std::to_string(books.working_tender);
}

// The stamps may stay as they are, because an empty map misses whatever its stamp says. References
// and pointers handed out earlier into these maps are no longer valid after this call.
void forget_figures() {
    memory().totals.clear();
    memory().held_back.clear();
    memory().stock.clear();
    memory().dims.clear();
}

// Null means "not remembered", while a pointer to an empty vector means the rows were worked out
// and there were none. The pointer leads into the map and lasts until the dimension rows are
// cleared or replaced. Stale rows are not removed here; remember_dim_rows does that.
const std::vector<DimFigures>* remembered_dim_rows(Books& books, const std::string& kind, int from, int to) {
    Memory& m = memory();
    if (!(stamp_of(books) == m.dims_stamp)) return nullptr;
    auto it = m.dims.find({kind, {from, to, books.working_branch, books.working_tender}});
    return it == m.dims.end() ? nullptr : &it->second;
}

// Files the rows under the state of the books at this call, not at the time they were worked out,
// so call it before anything changes the books or the working place.
void remember_dim_rows(Books& books, const std::string& kind, int from, int to, std::vector<DimFigures> rows) {
    Memory& m = memory();
    const BooksStamp now = stamp_of(books);
    // The size is tested before the insert, so at most sixteen entries are kept. With sixteen
    // held, the next call empties the map first and leaves one, even if its key was among them.
    if (!(now == m.dims_stamp) || m.dims.size() >= 16) {
        m.dims.clear();
        m.dims_stamp = now;
    }
    m.dims[{kind, {from, to, books.working_branch, books.working_tender}}] = std::move(rows);
}

namespace {

// The totals remembered for the books as they are now, with room for
// another period: forgotten when the books changed or sixteen are kept.
void totals_for(Memory& m, const Books& books) {
    const BooksStamp now = stamp_of(books);
    // Totals and held-back balances are cleared together, so that neither is left describing books
    // or periods the other no longer has. The size test comes before any lookup, so with sixteen
    // kept the next request starts afresh, even for a period that was among them.
    if (!(now == m.totals_stamp) || m.totals.size() >= 16) {
        m.totals.clear();
        m.held_back.clear();
        m.totals_stamp = now;
    }
}

}  // namespace

// The reference points into the remembered map. It lasts until the totals are next cleared, which
// a later call for another period can do as well as a change in the books.
const TotalsMap& period_totals(Books& books, int from, int to) {
    Memory& m = memory();
    totals_for(m, books);
    const PlaceKey key{from, to, books.working_branch, books.working_tender};
    auto it = m.totals.find(key);
    if (it == m.totals.end()) {
        // The held-back entry is made first because all_ledger_totals fills it during the same
        // pass. Clearing it drops what an earlier attempt may have left if it ended in an
        // exception before its totals were stored.
        HeldBackBalances& held = m.held_back[key];
        held.clear();
        it = m.totals.emplace(key, books.all_ledger_totals(from, to, &held)).first;
    }
    return it->second;
}

// Looks without working anything out or clearing stale entries, so it can be asked freely before
// deciding whether a walk is needed.
bool totals_remembered(Books& books, int from, int to) {
    const Memory& m = memory();
    return stamp_of(books) == m.totals_stamp &&
           m.totals.count({from, to, books.working_branch, books.working_tender}) != 0;
}

PeriodTotalsWalk::PeriodTotalsWalk(int from, int to) : from_(from), to_(to) {}

PeriodTotalsWalk::~PeriodTotalsWalk() = default;

// Does the work of period_totals in slices: the first call sets up the walk, later calls advance
// it, and true means call again. False means there is no more to do, either because the totals
// were already remembered or because the walk has ended. Ending does not promise that they were
// kept, so the caller still reads them through period_totals.
bool PeriodTotalsWalk::step(Books& books) {
    if (!walk_) {
        if (totals_remembered(books, from_, to_)) return false;
        // Taken before the walk reads anything, so a change made between two steps shows up when
        // the states are compared at the end. It includes the branch and tender, which is why the
        // key can be built from the working place at that point.
        state_ = books_state(books);
        // Made in a call of its own: its tables take room for every ledger id,
        // and the first sums read take 4-5 ms on a large company.
        walk_ = std::make_unique<LedgerTotalsWalk>(books, from_, to_, &held_);
        return true;
    }
    if (walk_->step()) return true;
    // Kept only for the books the walk read; else period_totals works them
    // out again.
    if (books_state(books) == state_) {
        Memory& m = memory();
        // Room must be made before the results are stored, since this call may empty both maps.
        totals_for(m, books);
        const PlaceKey key{from_, to_, books.working_branch, books.working_tender};
        m.held_back[key] = std::move(held_);
        m.totals[key] = walk_->take();
    }
    // The walk was given the address of held_, so it goes first. held_ may have been moved from,
    // and clearing it puts it back to a known empty state for another round.
    walk_.reset();
    held_.clear();
    return false;
}

// Each date is valued once per branch and tender while the books stay the same; a change in the
// stamp drops all the dates together.
std::int64_t closing_stock_value(Books& books, int date) {
    Memory& m = memory();
    const BooksStamp now = stamp_of(books);
    if (!(now == m.stock_stamp)) {
        m.stock.clear();
        m.stock_stamp = now;
    }
    const PlaceKey key{date, 0, books.working_branch, books.working_tender};
    auto it = m.stock.find(key);
    if (it == m.stock.end()) it = m.stock.emplace(key, books.closing_stock(date)).first;
    return it->second;
}

// Returns the dates still to be valued, each once and in the order first met. With nothing
// remembered, 20240331, 20250331, 20240331 gives 20240331, 20250331. Stale values are cleared
// first, so none of them can count as remembered.
std::vector<int> stock_not_remembered(Books& books, const std::vector<int>& dates) {
    Memory& m = memory();
    const BooksStamp now = stamp_of(books);
    if (!(now == m.stock_stamp)) {
        m.stock.clear();
        m.stock_stamp = now;
    }
    std::vector<int> missing;
    for (int d : dates)
        if (!m.stock.count({d, 0, books.working_branch, books.working_tender}) &&
            std::find(missing.begin(), missing.end(), d) == missing.end())
            missing.push_back(d);
    return missing;
}

// Dates and values are paired by position, and a surplus in the longer list is ignored. The values
// are filed under the books and working place of this moment, so they must have been worked out
// for exactly those.
void remember_stock(Books& books, const std::vector<int>& dates, const std::vector<std::int64_t>& values) {
    Memory& m = memory();
    const BooksStamp now = stamp_of(books);
    if (!(now == m.stock_stamp)) {
        m.stock.clear();
        m.stock_stamp = now;
    }
    for (std::size_t k = 0; k < dates.size() && k < values.size(); ++k)
        m.stock[{dates[k], 0, books.working_branch, books.working_tender}] = values[k];
}

// Values several dates in one closing_stocks call, so that later closing_stock_value calls for
// them are plain lookups. If all are remembered, the books are not asked at all.
void prefetch_stock(Books& books, const std::vector<int>& dates) {
    const std::vector<int> missing = stock_not_remembered(books, dates);
    if (missing.empty()) return;
    remember_stock(books, missing, books.closing_stocks(missing));
}

// Tells whether trading_figures would find its totals and dated stock values ready. It must follow
// the same choice of stock dates as trading_figures and opening_stock, or the answer would no
// longer match the work.
bool trading_figures_remembered(Books& books, int from, int to) {
    Memory& m = memory();
    const BooksStamp now = stamp_of(books);
    if (!(now == m.totals_stamp) || !(now == m.stock_stamp)) return false;
    const std::int64_t br = books.working_branch, te = books.working_tender;
    if (!m.totals.count({from, to, br, te}) || !m.stock.count({to, 0, br, te})) return false;
    // If the books began on or after the first day, the opening stock comes from the item openings
    // and no earlier date is needed. Otherwise the value of the day before must be there, such as
    // 20240331 for a period from 20240401.
    return books.company.books_from >= from || m.stock.count({add_days(from, -1), 0, br, te}) > 0;
}

// Dates are whole numbers of the form yyyymmdd, and only the month and day of fy_from are used.
// With a year starting on 0401, 20250215 first gives 20250401, which is later than the date, so a
// year comes off: 20240401. The date 20250401 gives itself.
int fy_start(const Books& books, int date) {
    int f = date / 10000 * 10000 + books.company.fy_from % 10000;
    if (date < f) f -= 10000;
    return f;
}

namespace {

// A ledger's contribution by the opening rule: its movements, and its opening
// too when the books began on or after the period's first day.
std::int64_t by_opening_rule(const Books& books, const LedgerTotals& t, int from) {
    // Debits count as positive, so income normally comes out negative. Debits of 500 and credits
    // of 200 give 300; an opening of 100 makes it 400 when the books began on or after the first
    // day.
    std::int64_t v = t.debit - t.credit;
    if (books.company.books_from >= from) v += t.opening;
    return v;
}

}  // namespace

// Adds up the top-level groups of one nature and gross flag, debit-positive. A ledger without
// totals adds nothing, but its group still gets a row in out, even at zero. Rows are appended, so
// the caller passes an empty vector.
std::int64_t primary_group_sums(Books& books, char nature, bool gross, const TotalsMap& totals, int from,
                                std::vector<std::pair<std::int64_t, std::int64_t>>* out) {
    std::int64_t all = 0;
    for (const Group& g : books.groups) {
        if (g.parent != 0 || g.nature != nature || g.gross != gross) continue;
        std::int64_t sum = 0;
        for (std::int64_t id : books.ledgers_under(g.id))
            if (auto it = totals.find(id); it != totals.end()) sum += by_opening_rule(books, it->second, from);
        if (out) out->emplace_back(g.id, sum);
        all += sum;
    }
    return all;
}

// Uses the same sign and opening rule as primary_group_sums, so that trading_from_sums can take
// the result out of a wider sum. A company without a group of this name gets 0.
std::int64_t named_group_total(Books& books, const std::string& name, const TotalsMap& totals, int from) {
    const Group* g = books.group_by_name(name);
    if (!g) return 0;
    std::int64_t sum = 0;
    for (std::int64_t id : books.ledgers_under(g->id))
        if (auto it = totals.find(id); it != totals.end()) sum += by_opening_rule(books, it->second, from);
    return sum;
}

// Books that began before the date carry in the closing stock of the day before. Books that begin
// on the date or later have no earlier day to value, so the openings entered on the items are
// used.
std::int64_t opening_stock(Books& books, int date) {
    if (books.company.books_from < date) return closing_stock_value(books, add_days(date, -1));
    return item_openings_value(books);
}

TradingFigures trading_figures(Books& books, int from, int to) {
    TradingFigures f;
    const TotalsMap& totals = period_totals(books, from, to);
    // Both stock values come from one walk over the item lines.
    if (books.company.books_from < from)
        prefetch_stock(books, {add_days(from, -1), to});
    f.opening_stock = opening_stock(books, from);
    f.closing_stock = closing_stock_value(books, to);
    // These stay debit-positive, incomes included; trading_from_sums turns them to the signs shown
    // in the report.
    TradingSums sums;
    sums.direct_expenses = primary_group_sums(books, 'E', true, totals, from, nullptr);
    sums.direct_incomes = primary_group_sums(books, 'I', true, totals, from, nullptr);
    sums.indirect_expenses = primary_group_sums(books, 'E', false, totals, from, nullptr);
    sums.indirect_incomes = primary_group_sums(books, 'I', false, totals, from, nullptr);
    sums.purchases = named_group_total(books, "Purchase Accounts", totals, from);
    sums.sales = named_group_total(books, "Sales Accounts", totals, from);
    return trading_from_sums(f.opening_stock, f.closing_stock, sums);
}

// Purchases and sales are part of the direct sums, so they are taken out to show the rest on its
// own. Take stocks 100 and 150, direct expenses 600 with purchases 500, direct incomes -900 with
// sales -800, indirect expenses 70 and indirect incomes -20. Sales show as 800, other direct
// expenses and incomes as 100 each, gross profit is 150 + 900 - 100 - 600 = 350, and nett profit
// 350 + 20 - 70 = 300.
TradingFigures trading_from_sums(std::int64_t opening_stock, std::int64_t closing_stock, const TradingSums& sums) {
    TradingFigures f;
    f.opening_stock = opening_stock;
    f.closing_stock = closing_stock;
    const std::int64_t de = sums.direct_expenses, di = sums.direct_incomes;
    const std::int64_t ie = sums.indirect_expenses, ii = sums.indirect_incomes;
    const std::int64_t p = sums.purchases, s = sums.sales;
    f.purchases = p;
    f.direct_expenses = de - p;
    f.sales = -s;
    f.direct_incomes = s - di;
    f.indirect_expenses = ie;
    f.indirect_incomes = -ii;
    f.gross_profit = f.closing_stock - di - f.opening_stock - de;
    f.nett_profit = f.gross_profit - ii - ie;
    return f;
}

// Tries the remembered totals first and runs the full pass from the books' beginning only when
// they cannot answer.
std::int64_t profit_brought_forward(Books& books, int date) {
    if (const std::optional<std::int64_t> p = profit_brought_forward_from_totals(books, date)) return *p;
    return profit_brought_forward_in_full(books, date);
}

std::int64_t profit_brought_forward_in_full(Books& books, int date) {
    // Nothing can be brought forward to a date on or before the first day of the books, nor to
    // date 0. The shortcut below has the same test, so both ways agree.
    if (books.company.books_from >= date || date == 0) return 0;
    return trading_figures(books, books.company.books_from, add_days(date, -1)).nett_profit;
}

// An empty result means the remembered figures cannot answer, which is different from a profit of
// 0. The end of the remembered period does not matter, because only balances before its first day
// are used.
std::optional<std::int64_t> profit_brought_forward_from_totals(Books& books, int date) {
    if (books.company.books_from >= date || date == 0) return 0;
    Memory& m = memory();
    if (!(stamp_of(books) == m.totals_stamp)) return std::nullopt;
    // Any remembered period that begins on the date, in the working place.
    const TotalsMap* totals = nullptr;
    const HeldBackBalances* held = nullptr;
    for (const auto& [key, t] : m.totals)
        if (std::get<0>(key) == date && std::get<2>(key) == books.working_branch &&
            std::get<3>(key) == books.working_tender) {
            const auto h = m.held_back.find(key);
            if (h == m.held_back.end()) continue;
            totals = &t;
            held = &h->second;
            break;
        }
    if (!totals) return std::nullopt;
    // The balances before the date count every entry before it, the pass
    // from the books' beginning those from its financial year on: the same
    // when no voucher comes before that year.
    if (books.vouchers_before(fy_start(books, books.company.books_from))) return std::nullopt;
    // The trading figures of the books' beginning to the day before the date:
    // each income and expense ledger's balance before the date by the
    // opening rule (every one of them counts its opening there), less the
    // stock the books began with, against the closing stock of that day.
    std::int64_t ledgers = 0;
    for (const Group& g : books.groups) {
        if (g.parent != 0 || (g.nature != 'E' && g.nature != 'I')) continue;
        for (std::int64_t id : books.ledgers_under(g.id)) {
            const auto it = totals->find(id);
            if (it == totals->end()) continue;
            // A ledger's balance before the date is its remembered opening plus what was held back
            // for it; a ledger with nothing held back adds just the opening.
            ledgers += it->second.opening;
            if (const auto h = held->find(id); h != held->end()) ledgers += h->second;
        }
    }
    // The ledger sum is debit-positive, so a surplus of income is negative and raises the profit:
    // closing stock 150, item openings 100 and ledgers -250 give 150 - 100 + 250 = 300.
    return closing_stock_value(books, add_days(date, -1)) - item_openings_value(books) - ledgers;
}

bool is_cash_or_bank(Books& books, const Ledger& l) {
    return books.ledger_is_under(l.id, "Cash-in-Hand") || books.ledger_is_under(l.id, "Bank Accounts") ||
           books.ledger_is_under(l.id, "Bank OD A/c");
}

// ---- working capital, statement lines ----------------

namespace {

// A ledger's balance at the end of the period: opening + debits - credits,
// or its opening for the working place when the period holds nothing of it.
std::int64_t end_balance(Books& books, const TotalsMap& totals, const Ledger& l) {
    auto it = totals.find(l.id);
    return it != totals.end() ? it->second.opening + it->second.debit - it->second.credit : books.ledger_opening(l);
}

std::int64_t raw_balance(const LedgerTotals& t) { return t.opening + t.debit - t.credit; }

}  // namespace

// Liabilities normally come out negative, so a plain sum gives assets less liabilities: 900 and
// -400 with stock of 150 make 650. Stock is added apart from the ledger balances, and a missing
// group counts as nothing.
std::int64_t working_capital(Books& books, int date) {
    // Every entry up to the date and the opening: the balances of the period
    // from the books' beginning, read from the remembered totals.
    std::int64_t sum = 0;
    const char* const names[] = {"Current Assets", "Current Liabilities"};
    const TotalsMap* totals = nullptr;
    for (const char* name : names) {
        const Group* g = books.group_by_name(name);
        if (!g) continue;
        const std::vector<std::int64_t> ids = books.ledgers_under(g->id);
        if (ids.empty()) continue;
        // Fetched at the first group that has ledgers, so a company without such ledgers needs no
        // pass. The min keeps the period from starting after its end when the date lies before the
        // books began.
        if (!totals) totals = &period_totals(books, std::min(books.company.books_from, date), date);
        for (std::int64_t id : ids)
            if (const Ledger* l = books.ledger_by_id(id)) sum += end_balance(books, *totals, *l);
    }
    return closing_stock_value(books, date) + sum;
}

namespace {

std::vector<StatementLine> balance_sheet_lines(Books& books, int from, int to) {
    std::vector<StatementLine> out;
    const TotalsMap& totals = period_totals(books, from, to);
    const std::int64_t closing = trading_figures(books, books.company.books_from, to).closing_stock;
    const bool has_stock_group = books.group_by_name("Stock-in-Hand") != nullptr;
    for (const Group& g : books.groups) {
        if (g.parent != 0 || g.nature == 'E' || g.nature == 'I') continue;
        const char side = g.nature == 'L' ? 'L' : 'R';
        // Balances are debit-positive, so liabilities are turned round to show as positive
        // amounts: -400 becomes 400.
        const std::int64_t sign = g.nature == 'L' ? -1 : 1;
        const bool current_assets = g.name == "Current Assets";
        std::int64_t balance = raw_balance(books.group_totals(g.id, totals));
        // The closing stock joins the heading here and the Stock-in-Hand row below, so that the
        // detail still adds up to the heading. Without a group of that name it gets a row of its
        // own after the ledgers.
        if (current_assets) balance += closing;
        const std::string gkey = lower(g.name);
        out.push_back({"g:" + gkey, g.name, 0, side, balance * sign, true});
        for (std::int64_t child : books.child_groups(g.id)) {
            const Group* c = books.group_by_id(child);
            if (!c) continue;
            std::int64_t b = raw_balance(books.group_totals(child, totals));
            if (c->name == "Stock-in-Hand") b += closing;
            // Detail rows at zero are left out, while the heading above them is shown even at
            // zero.
            if (b == 0) continue;
            out.push_back({"g:" + gkey + "/" + lower(c->name), c->name, 1, side, b * sign, false});
        }
        for (std::int64_t lid : books.group_ledgers(g.id)) {
            auto it = totals.find(lid);
            const std::int64_t b = it == totals.end() ? 0 : raw_balance(it->second);
            if (b == 0) continue;
            const std::string name = books.ledger_name(lid);
            out.push_back({"l:" + gkey + "/" + lower(name), name, 1, side, b * sign, false});
        }
        if (current_assets && closing != 0 && !has_stock_group)
            out.push_back({"g:current assets/closing stock", "Closing Stock", 1, side, closing, false});
    }
    const TradingFigures tf = trading_figures(books, from, to);
    std::int64_t e = 0;
    if (const Ledger* pl = books.ledger_by_name("Profit & Loss A/c"))
        if (auto it = totals.find(pl->id); it != totals.end())
            e = it->second.credit - it->second.debit - it->second.opening;
    const std::int64_t f = profit_brought_forward(books, from);
    // The heading is the sum of the two rows after it: nett profit 300, ledger balance 50 and 20
    // brought forward give 370, split into 70 and 300.
    out.push_back({"pl", "Profit & Loss A/c", 0, 'L', tf.nett_profit + e + f, true});
    out.push_back({"pl/open", "Opening Balance", 1, 'L', e + f, false});
    out.push_back({"pl/cur", "Current Period", 1, 'L', tf.nett_profit, false});
    return out;
}

std::vector<StatementLine> profit_loss_lines(Books& books, int from, int to) {
    std::vector<StatementLine> out;
    const TotalsMap& totals = period_totals(books, from, to);
    const TradingFigures tf = trading_figures(books, from, to);
    // Adds one row per top-level group of the kind asked for. Expenses pass sign 1 and incomes -1,
    // so both normally show as positive amounts on their own side.
    auto groups = [&](char nature, bool gross, char side, std::int64_t sign) {
        std::vector<std::pair<std::int64_t, std::int64_t>> sums;
        primary_group_sums(books, nature, gross, totals, from, &sums);
        for (const auto& [gid, amount] : sums) {
            const Group* g = books.group_by_id(gid);
            const std::string name = g ? g->name : std::string();
            out.push_back({"g:" + lower(name), name, 0, side, sign * amount, true});
        }
    };
    out.push_back({"open_stock", "Opening Stock", 0, 'L', tf.opening_stock, true});
    groups('E', true, 'L', 1);
    groups('I', true, 'R', -1);
    out.push_back({"close_stock", "Closing Stock", 0, 'R', tf.closing_stock, true});
    // The rows follow the statement's order: gross groups and both stocks come before the gross
    // profit, the remaining groups between it and the nett profit.
    out.push_back({"gross", "Gross Profit", 0, 'L', tf.gross_profit, true});
    groups('E', false, 'L', 1);
    groups('I', false, 'R', -1);
    out.push_back({"nett", "Nett Profit", 0, 'L', tf.nett_profit, true});
    return out;
}

}  // namespace

std::vector<StatementLine> pl_figures(Books& books, const std::string& key, int from, int to) {
    // A named object, so that it lives until the lines have been built; a bare temporary would be
    // gone before the next statement.
    PartyRegroup regroup(books, from, to);
    // Any key other than "bs" gives the profit and loss lines.
    return key == "bs" ? balance_sheet_lines(books, from, to) : profit_loss_lines(books, from, to);
}

}  // namespace reports
