// Period figures shared by the final accounts: trading and profit figures,
// opening stock, profit brought forward; and the figures a report run
// remembers so that each set of totals and each stock valuation is worked
// out once; totals and closing stock are kept until the books change.
#include <sqlite3.h>

#include <algorithm>
#include <tuple>

#include "foundation/util.h"
#include "reports/report.h"

namespace reports {

namespace {

// What makes remembered figures stale: any change written through the
// connection, any rolled-back savepoint, another working date (post-dated
// vouchers) or another open company.
struct BooksStamp {
    const Books* books = nullptr;
    std::string path;
    std::int64_t changes = 0;
    std::uint64_t rollbacks = 0;
    int working_date = 0;
    int books_from = 0, fy_from = 0;
    std::size_t ledgers = 0, items = 0;
    auto tie() const {
        return std::tie(books, path, changes, rollbacks, working_date, books_from, fy_from, ledgers, items);
    }
    bool operator==(const BooksStamp& o) const { return tie() == o.tie(); }
};

BooksStamp stamp_of(const Books& b) {
    BooksStamp s;
    s.books = &b;
    s.path = b.db_path;
    s.changes = b.db.handle() ? sqlite3_total_changes64(b.db.handle()) : 0;
    s.rollbacks = b.db.rollbacks();
    s.working_date = b.working_date;
    s.books_from = b.company.books_from;
    s.fy_from = b.company.fy_from;
    s.ledgers = b.ledgers.size();
    s.items = b.items.size();
    return s;
}

using PlaceKey = std::tuple<int, int, std::int64_t, std::int64_t>;  // from/date, to, branch, tender

struct Memory {
    int runs = 0;                       // ReportRun nesting
    BooksStamp totals_stamp;
    std::map<PlaceKey, TotalsMap> totals;
    BooksStamp stock_stamp;
    std::map<PlaceKey, std::int64_t> stock;
};

Memory& memory() {
    static Memory m;
    return m;
}

}  // namespace

ReportRun::ReportRun() : outer_(memory().runs == 0) { ++memory().runs; }

ReportRun::~ReportRun() { --memory().runs; }

void forget_figures() {
    memory().totals.clear();
    memory().stock.clear();
}

const TotalsMap& period_totals(Books& books, int from, int to) {
    Memory& m = memory();
    const BooksStamp now = stamp_of(books);
    if (!(now == m.totals_stamp) || m.totals.size() >= 16) {
        m.totals.clear();
        m.totals_stamp = now;
    }
    const PlaceKey key{from, to, books.working_branch, books.working_tender};
    auto it = m.totals.find(key);
    if (it == m.totals.end()) it = m.totals.emplace(key, books.all_ledger_totals(from, to)).first;
    return it->second;
}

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

void prefetch_stock(Books& books, const std::vector<int>& dates) {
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
    if (missing.empty()) return;
    const std::vector<std::int64_t> values = books.closing_stocks(missing);
    for (std::size_t k = 0; k < missing.size(); ++k)
        m.stock[{missing[k], 0, books.working_branch, books.working_tender}] = values[k];
}

int fy_start(const Books& books, int date) {
    int f = date / 10000 * 10000 + books.company.fy_from % 10000;
    if (date < f) f -= 10000;
    return f;
}

namespace {

// A ledger's contribution by the opening rule: its movements, and its opening
// too when the books began on or after the period's first day.
std::int64_t by_opening_rule(const Books& books, const LedgerTotals& t, int from) {
    std::int64_t v = t.debit - t.credit;
    if (books.company.books_from >= from) v += t.opening;
    return v;
}

}  // namespace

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

std::int64_t named_group_total(Books& books, const std::string& name, const TotalsMap& totals, int from) {
    const Group* g = books.group_by_name(name);
    if (!g) return 0;
    std::int64_t sum = 0;
    for (std::int64_t id : books.ledgers_under(g->id))
        if (auto it = totals.find(id); it != totals.end()) sum += by_opening_rule(books, it->second, from);
    return sum;
}

std::int64_t opening_stock(Books& books, int date) {
    if (books.company.books_from < date) return closing_stock_value(books, add_days(date, -1));
    std::int64_t sum = 0;
    for (const StockItem& it : books.items)
        for (const ItemOpening& o : books.item_openings(it.id))
            if (books.godown_in_place(o.godown)) sum += o.amount;
    return sum;
}

TradingFigures trading_figures(Books& books, int from, int to) {
    TradingFigures f;
    const TotalsMap& totals = period_totals(books, from, to);
    // Both stock values come from one walk over the item lines.
    if (books.company.books_from < from)
        prefetch_stock(books, {add_days(from, -1), to});
    f.opening_stock = opening_stock(books, from);
    f.closing_stock = closing_stock_value(books, to);
    const std::int64_t de = primary_group_sums(books, 'E', true, totals, from, nullptr);
    const std::int64_t di = primary_group_sums(books, 'I', true, totals, from, nullptr);
    const std::int64_t ie = primary_group_sums(books, 'E', false, totals, from, nullptr);
    const std::int64_t ii = primary_group_sums(books, 'I', false, totals, from, nullptr);
    const std::int64_t p = named_group_total(books, "Purchase Accounts", totals, from);
    const std::int64_t s = named_group_total(books, "Sales Accounts", totals, from);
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

std::int64_t profit_brought_forward(Books& books, int date) {
    if (books.company.books_from >= date || date == 0) return 0;
    return trading_figures(books, books.company.books_from, add_days(date, -1)).nett_profit;
}

bool is_cash_or_bank(Books& books, const Ledger& l) {
    return books.ledger_is_under(l.id, "Cash-in-Hand") || books.ledger_is_under(l.id, "Bank Accounts") ||
           books.ledger_is_under(l.id, "Bank OD A/c");
}

}  // namespace reports
