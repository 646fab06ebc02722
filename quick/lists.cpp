// Party and item lists and the month figures of the Modern home screen. Every
// sum is taken in 128 bits and held at the 64-bit bounds, so a company with
// absurd amounts gives large figures, never wrapped ones.
#include "quick/lists.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

#include "books/books.h"
#include "foundation/dates.h"
#include "quick/conventions.h"

namespace quick {

namespace {

// A running sum that cannot overflow for any count of 64-bit values a
// company can hold; read back held at the 64-bit bounds.
class WideSum {
public:
    void add(__int128 v) { sum_ += v; }
    std::int64_t value() const {
        constexpr __int128 hi = std::numeric_limits<std::int64_t>::max();
        constexpr __int128 lo = std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(std::clamp(sum_, lo, hi));
    }

private:
    __int128 sum_ = 0;
};

std::int64_t held(__int128 v) {
    WideSum s;
    s.add(v);
    return s.value();
}

// Balances on the date from one totals pass: opening + debits - credits.
class Balances {
public:
    Balances(Books& books, int date) : books_(books), totals_(books.all_ledger_totals(books.company.books_from, date)) {}
    std::int64_t of(const Ledger& l) const {
        const auto it = totals_.find(l.id);
        if (it == totals_.end()) return books_.ledger_opening(l);
        const LedgerTotals& t = it->second;
        return held(static_cast<__int128>(t.opening) + t.debit - t.credit);
    }

private:
    Books& books_;
    std::map<std::int64_t, LedgerTotals> totals_;
};

// Every item's stock figures from the books' start to a date, from one walk
// over the item lines, kept while the books stay as they were (the same
// connection, no change and no rollback since, the same working date, place
// and start).
struct StockMemo {
    sqlite3* handle = nullptr;
    std::uint64_t generation = 0;
    std::int64_t changes = -1;
    std::uint64_t rollbacks = 0;
    std::tuple<int, int, int, std::int64_t, std::int64_t> when{};
    std::map<std::int64_t, StockValue> values;
};

const std::map<std::int64_t, StockValue>& stock_on(Books& books, int date) {
    static StockMemo memo;
    const auto when = std::make_tuple(date, books.company.books_from, books.working_date, books.working_branch,
                                      books.working_tender);
    const std::int64_t changes = sqlite3_total_changes64(books.db.handle());
    if (memo.handle != books.db.handle() || memo.generation != books.db.generation() || memo.changes != changes ||
        memo.rollbacks != books.db.rollbacks() || memo.when != when) {
        memo.values = all_stock_values(books, books.company.books_from, date);
        memo.handle = books.db.handle();
        memo.generation = books.db.generation();
        memo.changes = changes;
        memo.rollbacks = books.db.rollbacks();
        memo.when = when;
    }
    return memo.values;
}

// The saved prices of every item from one read of their meta keys, read as
// sale_price and purchase_price read them one by one.
class SavedPrices {
public:
    explicit SavedPrices(Books& books) {
        read(books, "qsp.", "qsp/", sale_);
        read(books, "qpp.", "qpp/", purchase_);
    }
    double sale(std::int64_t item) const {
        const auto it = sale_.find(item);
        return it == sale_.end() ? 0 : it->second;
    }
    double purchase(const StockItem& item) const {
        const auto it = purchase_.find(item.id);
        const double saved = it == purchase_.end() ? 0 : it->second;
        return saved == 0 ? item.std_rate : saved;
    }

private:
    // Keys from `first` up to (not including) `past`: the prefix and a decimal id.
    static void read(Books& books, const char* first, const char* past, std::map<std::int64_t, double>& out) {
        db::Statement st(books.db, "SELECT k, v FROM meta WHERE k>=? AND k<?");
        st.bind_text(first).bind_text(past);
        const std::size_t skip = std::strlen(first);
        while (st.step()) {
            const std::string key = db::column_text(st, 0);
            const std::string digits = key.substr(skip);
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
            if (digits != std::to_string(std::atoll(digits.c_str()))) continue;  // "qsp.007" is no item's key
            out[std::atoll(digits.c_str())] = std::atof(db::column_text(st, 1).c_str());
        }
    }
    std::map<std::int64_t, double> sale_, purchase_;
};

template <class Row>
void sort_by_name(std::vector<Row>& rows) {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return name_less(a, b); });
}

// Net sales (sales less credit notes) of the period.
std::int64_t net_sales(Books& books, int from, int to) {
    return held(static_cast<__int128>(party_total(books, from, to, "Sales")) -
                party_total(books, from, to, "Credit Note"));
}

// The sum of the posted party amounts behind a party-total query.
std::int64_t sum_query(Books& books, const std::string& sql, int from, int to, const std::string& base) {
    db::Statement st(books.db, sql);
    st.bind_text(base).bind_int(from).bind_int(to);
    WideSum sum;
    while (st.step()) {
        const std::int64_t a = sqlite3_column_int64(st, 0);
        sum.add(a < 0 ? -static_cast<__int128>(a) : a);
    }
    return sum.value();
}

std::string party_total_sql(Books& books) {
    return "SELECT e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype WHERE "
           "t.base=? AND e.ledger=v.party AND v.date BETWEEN ? AND ? AND " +
           books.posting_filter("v");
}

const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

namespace {

std::vector<PartyRow> party_rows(Books& books, const Balances& bal) {
    std::vector<PartyRow> rows;
    for (const Ledger& l : books.ledgers) {
        if (l.name == "Walk-in Customer") continue;
        if (!books.ledger_is_under(l.id, "Sundry Debtors") && !books.ledger_is_under(l.id, "Sundry Creditors"))
            continue;
        PartyRow r;
        r.id = l.id;
        r.name = l.name;
        r.phone = l.phone;
        r.email = l.email;
        r.gstin = l.gstin;
        r.state = l.state;
        r.address = l.address;
        r.balance = bal.of(l);
        rows.push_back(std::move(r));
    }
    sort_by_name(rows);
    return rows;
}

}  // namespace

std::vector<PartyRow> party_list(Books& books, int date) { return party_rows(books, Balances(books, date)); }

std::vector<ItemRow> item_list(Books& books, int date) {
    const std::map<std::int64_t, StockValue>& stock = stock_on(books, date);
    const SavedPrices prices(books);
    std::vector<ItemRow> rows;
    rows.reserve(books.items.size());
    for (const StockItem& s : books.items) {
        ItemRow r;
        r.id = s.id;
        r.name = s.name;
        const Unit* u = books.unit_by_id(s.unit);
        r.unit = u ? u->symbol : std::string();
        r.hsn = s.hsn;
        r.gst_rate = s.gst_rate;
        r.sale_price = prices.sale(s.id);
        r.purchase_price = prices.purchase(s);
        r.services = s.kind == "Services";
        r.reorder = s.reorder;
        if (!r.services)
            if (const auto it = stock.find(s.id); it != stock.end()) {
                r.stock_qty = it->second.closing_qty;
                r.stock_value = it->second.closing_value;
            }
        rows.push_back(std::move(r));
    }
    sort_by_name(rows);
    return rows;
}

std::int64_t party_total(Books& books, int from, int to, const std::string& base) {
    return sum_query(books, party_total_sql(books), from, to, base);
}

MonthFigures month_figures(Books& books, int date) {
    MonthFigures f;
    const int m = date / 100 * 100 + 1;
    const Balances bal(books, date);
    WideSum receivables, payables;
    for (const PartyRow& p : party_rows(books, bal)) {
        if (p.balance > 0)
            receivables.add(p.balance);
        else
            payables.add(-static_cast<__int128>(p.balance));
    }
    f.receivables = receivables.value();
    f.payables = payables.value();
    f.sales = net_sales(books, m, date);
    const std::int64_t expense_bills =
        sum_query(books,
                  party_total_sql(books) + " AND EXISTS (SELECT 1 FROM meta m WHERE m.k='qexp.'||v.id AND m.v<>'')",
                  m, date, "Purchase");
    f.purchases = held(static_cast<__int128>(party_total(books, m, date, "Purchase")) -
                       party_total(books, m, date, "Debit Note") - expense_bills);
    {
        // Debits to the expense heads, summed per ledger and then over the
        // heads under Indirect Expenses that are no duty ledgers.
        db::Statement st(books.db, "SELECT e.ledger, e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher "
                                   "WHERE v.date BETWEEN ? AND ? AND " +
                                       books.posting_filter("v") + " AND e.amount>0");
        st.bind_int(m).bind_int(date);
        std::map<std::int64_t, bool> is_head;
        WideSum expenses;
        while (st.step()) {
            const std::int64_t ledger = sqlite3_column_int64(st, 0);
            auto it = is_head.find(ledger);
            if (it == is_head.end()) {
                const Ledger* l = books.ledger_by_id(ledger);
                it = is_head.emplace(ledger, l && l->duty_head.empty() && books.ledger_is_under(ledger, "Indirect Expenses"))
                         .first;
            }
            if (it->second) expenses.add(sqlite3_column_int64(st, 1));
        }
        f.expenses = expenses.value();
    }
    {
        WideSum cash, bank;
        for (const Ledger& l : books.ledgers) {
            if (books.ledger_is_under(l.id, "Cash-in-Hand"))
                cash.add(bal.of(l));
            else if (books.ledger_is_under(l.id, "Bank Accounts"))
                bank.add(bal.of(l));
        }
        f.cash = cash.value();
        f.bank = bank.value();
    }
    WideSum stock;
    for (const ItemRow& r : item_list(books, date)) {
        if (r.services) continue;
        stock.add(r.stock_value);
        if (r.reorder > 0 && r.stock_qty <= r.reorder) ++f.low_stock;
    }
    f.stock_value = stock.value();
    int y = date / 10000, mo = date / 100 % 100;
    std::vector<std::pair<std::string, std::int64_t>> months;
    for (int k = 0; k < 5; ++k)
        if (--mo == 0) {
            mo = 12;
            --y;
        }
    for (int k = 0; k < 6; ++k) {
        const int first = y * 10000 + mo * 100 + 1;
        f.months.emplace_back(kMonthNames[mo - 1], net_sales(books, first, month_end(first)));
        if (++mo == 13) {
            mo = 1;
            ++y;
        }
    }
    return f;
}

}  // namespace quick
