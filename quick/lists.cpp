// Party and item lists and the month figures of the Modern home screen, and
// the noting of the ledgers a write touched. Every sum is taken in 128 bits
// and held at the 64-bit bounds, so a company with absurd amounts gives large
// figures, never wrapped ones.
#include "quick/lists.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "books/books.h"
#include "books/ledger_month.h"
#include "books/party_month.h"
#include "foundation/abs_sum.h"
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

// The date sums up to `date` are asked to: no voucher lies after the last
// voucher's month, so a later date (such as the lists' 99991231, past every
// date the ledgers' month summary serves, which would have every entry read
// one by one) asks the same sums as that month's end.
int summed_upto(Books& books, int date) {
    const int last = static_cast<int>(db::query_int(books.db, "SELECT COALESCE(MAX(date),0) FROM vouchers"));
    return last > 0 ? std::min(date, std::max(month_end(last), last)) : date;
}

// Sums from the books' beginning read the ledgers' month summary without
// storing the year-end edges they would otherwise store in the company file
// (the parties list only looks at the books).
struct LookingOnly {
    bool& on;
    const bool kept;
    explicit LookingOnly(Books& books) : on(books.ledger_edges), kept(books.ledger_edges) { on = false; }
    ~LookingOnly() { on = kept; }
    LookingOnly(const LookingOnly&) = delete;
    LookingOnly& operator=(const LookingOnly&) = delete;
};

// Books::moved_ledger_totals(books_from, upto) of the books' ledgers, read a
// part of the ledgers a step: the summary is kept by ledger first, so each
// part reads its own ledgers' months only. From the books' beginning a
// ledger's record begins with its opening, the movements before its
// financial year (a profit and loss ledger's left out) and before the books'
// beginning added to it, then the debits and credits up to the date.
// With `only`, just those ledgers are read.
class MovedTotalsWalk {
public:
    MovedTotalsWalk(Books& books, int upto, const std::vector<std::int64_t>* only = nullptr)
        : books_(books), upto_(upto), only_(only) {}

    // One part of the ledgers; false once every ledger is read.
    bool step() {
        const std::size_t n = only_ ? only_->size() : books_.ledgers.size();
        const std::size_t end = std::min(n, at_ + std::max<std::size_t>(party_balance_step_ledgers(), 1));
        std::vector<std::int64_t> part;
        part.reserve(end - at_);
        for (; at_ < end; ++at_) part.push_back(only_ ? (*only_)[at_] : books_.ledgers[at_].id);
        const LookingOnly looking(books_);
        const int from = books_.company.books_from;
        const int s = fy_start(from);
        const auto record = [&](std::int64_t id) -> LedgerTotals& {
            auto [it, fresh] = totals_.try_emplace(id);
            if (fresh)
                if (const Ledger* l = books_.ledger_by_id(id); l && (!is_pl(id) || from >= s))
                    it->second.opening = books_.ledger_opening(*l);
            return it->second;
        };
        for (const auto& [id, x] : ledgers_range_sums(books_, part, 0, add_days(s, -1))) {
            LedgerTotals& t = record(id);
            if (!is_pl(id)) t.opening += x.dr - x.cr;
        }
        for (const auto& [id, x] : ledgers_range_sums(books_, part, s, add_days(from, -1)))
            record(id).opening += x.dr - x.cr;
        for (const auto& [id, x] : ledgers_range_sums(books_, part, from, upto_)) {
            LedgerTotals& t = record(id);
            t.debit += x.dr;
            t.credit += x.cr;
        }
        return at_ < n;
    }

    std::unordered_map<std::int64_t, LedgerTotals> take() { return std::move(totals_); }

private:
    bool is_pl(std::int64_t id) const {
        const char nature = books_.ledger_nature(id);
        return nature == 'I' || nature == 'E';
    }
    // The first day of the financial year holding the date.
    int fy_start(int date) const {
        int s = books_.company.fy_from % 10000 + date / 10000 * 10000;
        if (date < s) s -= 10000;
        return s;
    }

    Books& books_;
    const int upto_;
    const std::vector<std::int64_t>* only_;
    std::size_t at_ = 0;
    std::unordered_map<std::int64_t, LedgerTotals> totals_;
};

// Balances on the date from one totals pass: opening + debits - credits.
// Only the ledgers that moved have a record; from the books' beginning any
// other ledger's balance is its opening.
class Balances {
public:
    // looking: the parties list, which only looks at the books, reads the
    // ledgers' month summary without storing the year-end edges a sum from
    // the books' beginning would otherwise store in the company file.
    Balances(Books& books, int date, bool looking) : books_(books), totals_(totals(books, date, looking)) {}
    // From totals worked out by a MovedTotalsWalk.
    Balances(Books& books, std::unordered_map<std::int64_t, LedgerTotals> totals)
        : books_(books), totals_(std::move(totals)) {}
    std::int64_t of(const Ledger& l) const {
        const auto it = totals_.find(l.id);
        if (it == totals_.end()) return books_.ledger_opening(l);
        const LedgerTotals& t = it->second;
        return held(static_cast<__int128>(t.opening) + t.debit - t.credit);
    }

private:
    static std::unordered_map<std::int64_t, LedgerTotals> totals(Books& books, int date, bool looking) {
        std::optional<LookingOnly> only;
        if (looking) only.emplace(books);
        return books.moved_ledger_totals(books.company.books_from, summed_upto(books, date));
    }

    Books& books_;
    std::unordered_map<std::int64_t, LedgerTotals> totals_;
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

    // Whether the memo holds the figures of the date for the books as they are now.
    bool holds(Books& books, int date) const {
        return handle == books.db.handle() && generation == books.db.generation() &&
               changes == books.db.changes() && rollbacks == books.db.rollbacks() &&
               when == when_of(books, date);
    }
    void keep(Books& books, int date, std::map<std::int64_t, StockValue> figures) {
        values = std::move(figures);
        handle = books.db.handle();
        generation = books.db.generation();
        changes = books.db.changes();
        rollbacks = books.db.rollbacks();
        when = when_of(books, date);
    }
    static std::tuple<int, int, int, std::int64_t, std::int64_t> when_of(const Books& books, int date) {
        return {date, books.company.books_from, books.working_date, books.working_branch, books.working_tender};
    }
};

StockMemo& stock_memo() {
    static StockMemo memo;
    return memo;
}

const std::map<std::int64_t, StockValue>& stock_on(Books& books, int date) {
    StockMemo& memo = stock_memo();
    if (!memo.holds(books, date)) memo.keep(books, date, all_stock_values(books, item_stock_from(books, date), date));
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

// Rows taken in the order of Books' lists (by name, as SQLite's NOCASE
// compares them) are mostly in order already: a pass that finds them so
// saves the sort, whose moves of whole rows cost more than the comparisons.
template <class Row>
void sort_by_name(std::vector<Row>& rows) {
    const auto less = [](const Row& a, const Row& b) { return name_less(a, b); };
    if (!std::is_sorted(rows.begin(), rows.end(), less)) std::sort(rows.begin(), rows.end(), less);
}

// Absolute party amounts of the posted vouchers of two base types (party
// entries only), summed by SQLite over whole periods in one pass. Each amount
// is summed in two 32-bit halves (and the negatives counted, as -(a+1) keeps
// the lowest amount in range), so no sum can overflow. SQLite sums by voucher
// type and date, the order of the type-and-date index, so it walks only the
// vouchers of the two bases and needs no sort; the entries are found by their
// voucher (the party is matched on the row), which reads them in the order
// they lie. Here the sums are gathered by (date <= upto) + 2 * group.
struct BaseSums {
    __int128 first = 0;   // of the first base
    __int128 second = 0;  // of the second base
};

enum class SumGroup {
    kNone,         // group 0
    kMonth,        // group yyyymm of the voucher's date
    kExpenseBill,  // group 1 for purchases saved as expense or asset bills, else 0
};

std::map<std::int64_t, BaseSums> party_sums(Books& books, SumGroup group, const std::string& first,
                                            const std::string& second, int from, int to, int upto) {
    const bool bills = group == SumGroup::kExpenseBill;
    db::Statement st(books.db,
                     "SELECT v.vtype IN (SELECT id FROM vtypes WHERE base=?1), v.date, " +
                         std::string(bills ? "EXISTS (SELECT 1 FROM meta m WHERE m.k='qexp.'||v.id AND m.v<>'')"
                                           : "0") +
                         ", " + db::abs_sum_columns("e.amount") +
                         " FROM vouchers v JOIN entries e ON e.voucher=v.id WHERE "
                         "v.vtype IN (SELECT id FROM vtypes WHERE base IN (?1,?2)) AND +e.ledger=v.party AND v.date "
                         "BETWEEN ?3 AND ?4 AND " +
                         books.posting_filter("v") + " GROUP BY v.vtype, v.date" + (bills ? ", 3" : ""));
    st.bind_text(first).bind_text(second).bind_int(from).bind_int(to);
    std::map<std::int64_t, BaseSums> out;
    while (st.step()) {
        const int date = sqlite3_column_int(st, 1);
        const std::int64_t g = group == SumGroup::kMonth ? date / 100 : sqlite3_column_int(st, 2);
        const __int128 sum = db::abs_sum(st, 3);
        BaseSums& s = out[(date <= upto) + 2 * g];
        (sqlite3_column_int(st, 0) ? s.first : s.second) += sum;
    }
    return out;
}

const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

namespace {

// The party row of ledger l, when it is a party's.
void add_party_row(const Ledger& l, const Balances& bal, PartyTest& parties, std::vector<PartyRow>& rows) {
    if (!parties.lists(l)) return;
    PartyRow& r = rows.emplace_back();
    r.id = l.id;
    r.name = l.name;
    r.phone = l.phone;
    r.email = l.email;
    r.gstin = l.gstin;
    r.state = l.state;
    r.address = l.address;
    r.balance = bal.of(l);
}

std::vector<PartyRow> party_rows(Books& books, const Balances& bal) {
    std::vector<PartyRow> rows;
    // Room for every ledger: the rows are built in place, never moved.
    rows.reserve(books.ledgers.size());
    PartyTest parties(books);
    for (const Ledger& l : books.ledgers) add_party_row(l, bal, parties, rows);
    sort_by_name(rows);
    return rows;
}

}  // namespace

struct PartyListWalk::State {
    Books& books;
    int date;
    bool edges;
    std::unique_ptr<MovedTotalsWalk> moved;
    std::unique_ptr<Balances> bal;
    std::unique_ptr<PartyTest> parties;
    std::size_t at = 0;
    std::vector<PartyRow> rows;

    State(Books& b, int d, bool e) : books(b), date(d), edges(e) {}
};

PartyListWalk::PartyListWalk(Books& books, int date, bool edges)
    : s_(std::make_unique<State>(books, date, edges)) {}

PartyListWalk::~PartyListWalk() = default;

bool PartyListWalk::step(std::size_t limit) {
    State& s = *s_;
    if (!s.bal) {
        // The balances' sums a part of the ledgers a step (or all at once
        // from the stored edges), then the rows.
        if (s.edges) {
            s.bal = std::make_unique<Balances>(s.books, s.date, false);
        } else {
            if (!s.moved) s.moved = std::make_unique<MovedTotalsWalk>(s.books, summed_upto(s.books, s.date));
            if (s.moved->step()) return true;
            s.bal = std::make_unique<Balances>(s.books, s.moved->take());
            s.moved.reset();
        }
        s.parties = std::make_unique<PartyTest>(s.books);
        s.rows.reserve(s.books.ledgers.size());
        return true;
    }
    const std::size_t n = s.books.ledgers.size();
    for (std::size_t end = s.at + std::min(std::max<std::size_t>(limit, 1), n - s.at); s.at < end; ++s.at)
        add_party_row(s.books.ledgers[s.at], *s.bal, *s.parties, s.rows);
    if (s.at < n) return true;
    sort_by_name(s.rows);
    return false;
}

std::size_t PartyListWalk::ledgers_read() const { return s_->at; }

std::size_t& party_balance_step_ledgers() {
    // About 30 ms of the month summary on the million-voucher company.
    static std::size_t ledgers = 2000;
    return ledgers;
}

std::vector<PartyRow> PartyListWalk::take() { return std::move(s_->rows); }

int age_bucket(int date, int item) {
    const int age = days_from_date(date) - days_from_date(item);
    return age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3;
}

AgeingWalk::AgeingWalk(Books& books, int date, std::vector<std::int64_t> ledgers)
    : books_(books), date_(date), ledgers_(std::move(ledgers)) {}

AgeingWalk::~AgeingWalk() = default;

int& ageing_step_days() {
    static int days = 1;
    return days;
}

bool AgeingWalk::step() {
    if (!started_) {
        // Each ledger's balance as open_items sums it: its own opening (not
        // the working place's share) and every counted voucher up to the date.
        started_ = true;
        const std::unordered_map<std::int64_t, LedgerTotals> totals =
            books_.moved_ledger_totals(books_.company.books_from, summed_upto(books_, date_));
        for (const std::int64_t id : ledgers_) {
            const Ledger* l = books_.ledger_by_id(id);
            if (!l || l->billwise) continue;
            __int128 balance = l->opening;
            if (const auto it = totals.find(id); it != totals.end())
                balance += static_cast<__int128>(it->second.opening) - books_.ledger_opening(*l) +
                           it->second.debit - it->second.credit;
            if (balance > 0) left_.emplace(id, balance);
        }
        upto_ = date_;
        return !left_.empty();
    }
    // The next days back, at most to the first day counted past 90 days.
    const int oldest = add_days(date_, -90);
    const int from = std::max(oldest, add_days(upto_, -(std::max(ageing_step_days(), 1) - 1)));
    struct Item {
        std::int64_t ledger;
        int date;
        __int128 amount;
    };
    std::vector<Item> items;
    {
        db::Statement st(books_.db,
                         "SELECT e.ledger, v.date, SUM(e.amount) FROM vouchers v JOIN entries e ON e.voucher=v.id "
                         "WHERE v.date BETWEEN ? AND ? AND " +
                             books_.posting_filter("v") + " GROUP BY v.id, e.ledger");
        st.bind_int(from).bind_int(upto_);
        while (st.step()) {
            const std::int64_t sum = sqlite3_column_int64(st, 2);
            if (sum <= 0) continue;
            const std::int64_t ledger = sqlite3_column_int64(st, 0);
            if (left_.count(ledger)) items.push_back({ledger, sqlite3_column_int(st, 1), sum});
        }
    }
    // Newest first; the order within a day does not move an amount to another bucket.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.date > b.date; });
    for (const Item& it : items) {
        const auto at = left_.find(it.ledger);
        if (at == left_.end()) continue;
        const __int128 take = std::min(at->second, it.amount);
        buckets_[age_bucket(date_, it.date)] += take;
        if ((at->second -= take) == 0) left_.erase(at);
    }
    upto_ = add_days(from, -1);
    if (!left_.empty() && from > oldest) return true;
    // What is left is covered by older items (the opening among them).
    for (const auto& [ledger, amount] : left_) buckets_[3] += amount;
    left_.clear();
    return false;
}

bool item_stock_remembered(Books& books, int date) { return stock_memo().holds(books, date); }

int item_stock_from(const Books& books, int date) {
    return std::max(books.company.books_from, date / 100 * 100 + 1);
}

void remember_item_stock(Books& books, int date, std::map<std::int64_t, StockValue> figures) {
    stock_memo().keep(books, date, std::move(figures));
}

std::vector<PartyRow> party_list(Books& books, int date) { return party_rows(books, Balances(books, date, true)); }

std::vector<PartyRow> party_rows_of(Books& books, int date, const std::vector<std::int64_t>& ledgers) {
    MovedTotalsWalk walk(books, summed_upto(books, date), &ledgers);
    while (walk.step()) {
    }
    const Balances bal(books, walk.take());
    PartyTest parties(books);
    std::vector<PartyRow> rows;
    for (const std::int64_t id : ledgers)
        if (const Ledger* l = books.ledger_by_id(id)) add_party_row(*l, bal, parties, rows);
    sort_by_name(rows);
    return rows;
}

PartyTest::PartyTest(const Books& books)
    : debtors_(std::make_unique<UnderGroup>(books, "Sundry Debtors")),
      creditors_(std::make_unique<UnderGroup>(books, "Sundry Creditors")) {}

PartyTest::~PartyTest() = default;

bool PartyTest::lists(const Ledger& l) {
    return l.name != "Walk-in Customer" && (debtors_->has(l) || creditors_->has(l));
}

namespace {

// The ledgers noted on one connection since its mark. Past kMaxNoted the
// noting stops: the kept list is then built afresh anyway.
struct TouchLog {
    sqlite3* handle = nullptr;     // the connection noting, or none
    std::uint64_t generation = 0;  // db::Database::generation() of it
    bool too_many = false;
    std::unordered_set<std::int64_t> ledgers;
};
constexpr std::size_t kMaxNoted = 4096;

TouchLog& touch_log() {
    static TouchLog log;
    return log;
}

// kp_ledger_touched(id): notes a ledger whose balance may have moved.
void ledger_touched(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TouchLog& log = *static_cast<TouchLog*>(sqlite3_user_data(ctx));
    if (!log.too_many && sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        log.ledgers.insert(sqlite3_value_int64(argv[0]));
        if (log.ledgers.size() > kMaxNoted) {
            log.too_many = true;
            log.ledgers.clear();
        }
    }
    sqlite3_result_null(ctx);
}

// What moves a balance: an entry's ledger, amount or voucher, and a voucher's
// date, posting flags and place (posting_filter), or its deletion.
constexpr const char* kTouchTriggers =
    "CREATE TEMP TRIGGER IF NOT EXISTS kp_bal_entry_made AFTER INSERT ON main.entries "
    "BEGIN SELECT kp_ledger_touched(NEW.ledger); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS kp_bal_entry_gone AFTER DELETE ON main.entries "
    "BEGIN SELECT kp_ledger_touched(OLD.ledger); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS kp_bal_entry_changed AFTER UPDATE OF ledger, amount, voucher ON main.entries "
    "BEGIN SELECT kp_ledger_touched(OLD.ledger), kp_ledger_touched(NEW.ledger); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS kp_bal_voucher_changed AFTER UPDATE OF id, date, posting, optional, "
    "postdated, cancelled, branch, tender ON main.vouchers "
    "BEGIN SELECT kp_ledger_touched(ledger) FROM main.entries WHERE voucher IN (OLD.id, NEW.id); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS kp_bal_voucher_gone AFTER DELETE ON main.vouchers "
    "BEGIN SELECT kp_ledger_touched(ledger) FROM main.entries WHERE voucher=OLD.id; END;";

}  // namespace

bool mark_ledger_touches(Books& books) {
    TouchLog& log = touch_log();
    log.handle = nullptr;
    log.ledgers.clear();
    log.too_many = false;
    if (!books.db.is_open()) return false;
    // The function first, so the triggers never stand without it; made again
    // on every mark, as a connection can come at the address of a closed one.
    if (sqlite3_create_function_v2(books.db.handle(), "kp_ledger_touched", 1, SQLITE_UTF8, &log, ledger_touched,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    try {
        // Made again when the savepoint that made them was rolled back;
        // standing, they are left as they are.
        db::exec_sql(books.db, kTouchTriggers);
    } catch (const std::exception&) {
        return false;  // a file without the tables: nothing to note
    }
    log.handle = books.db.handle();
    log.generation = books.db.generation();
    return true;
}

std::optional<std::vector<std::int64_t>> take_ledger_touches(Books& books) {
    TouchLog& log = touch_log();
    if (log.handle == nullptr || log.handle != books.db.handle() || log.generation != books.db.generation() ||
        log.too_many)
        return std::nullopt;
    // Triggers rolled back with a savepoint, or another connection at the
    // same address, note nothing.
    if (db::query_int(books.db, "SELECT COUNT(*) FROM temp.sqlite_master WHERE type='trigger' AND name IN "
                                "('kp_bal_entry_made','kp_bal_entry_gone','kp_bal_entry_changed',"
                                "'kp_bal_voucher_changed','kp_bal_voucher_gone')") != 5)
        return std::nullopt;
    std::vector<std::int64_t> out(log.ledgers.begin(), log.ledgers.end());
    log.ledgers.clear();
    return out;
}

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
    WideSum sum;
    for (const auto& [key, s] : party_sums(books, SumGroup::kNone, base, base, from, to, to)) sum.add(s.first);
    return sum.value();
}

namespace {

// The party balances, cash, bank and stock of month_figures.
void month_balances(Books& books, int date, MonthFigures& f) {
    const Balances bal(books, date, false);
    WideSum receivables, payables;
    // The balances of the party list's ledgers; sums, so in ledger order
    // rather than the list's.
    PartyTest parties(books);
    for (const Ledger& l : books.ledgers) {
        if (!parties.lists(l)) continue;
        const std::int64_t balance = bal.of(l);
        if (balance > 0)
            receivables.add(balance);
        else
            payables.add(-static_cast<__int128>(balance));
    }
    f.receivables = receivables.value();
    f.payables = payables.value();
    {
        WideSum cash, bank;
        UnderGroup in_cash(books, "Cash-in-Hand"), in_bank(books, "Bank Accounts");
        for (const Ledger& l : books.ledgers) {
            if (in_cash.has(l))
                cash.add(bal.of(l));
            else if (in_bank.has(l))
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
}

// Purchases less debit notes, less the purchases saved as expense or asset
// bills (group 1), dated from..to, added to sum.
void add_purchases(Books& books, int from, int to, __int128& sum) {
    for (const auto& [key, s] : party_sums(books, SumGroup::kExpenseBill, "Purchase", "Debit Note", from, to, to))
        if (key / 2 == 0) sum += s.first - s.second;
        else sum -= s.second;
}

// The query of add_expenses for the books' posting rules and place.
std::string expenses_sql(Books& books) {
    return "SELECT e.ledger, SUM(e.amount>>32), SUM(e.amount&4294967295) FROM entries e "
           "JOIN vouchers v ON v.id=e.voucher WHERE v.date BETWEEN ? AND ? AND " +
           books.posting_filter("v") + " AND e.amount>0 GROUP BY e.ledger";
}

// Debits to the expense heads dated from..to, summed per ledger by SQLite (in
// two 32-bit halves) and then over the heads under Indirect Expenses that are
// no duty ledgers, added to sum; sql is expenses_sql of the books.
void add_expenses(Books& books, const std::string& sql, int from, int to, __int128& sum) {
    db::Statement st(books.db, sql);
    st.bind_int(from).bind_int(to);
    while (st.step()) {
        const std::int64_t ledger = sqlite3_column_int64(st, 0);
        const Ledger* l = books.ledger_by_id(ledger);
        if (l && l->duty_head.empty() && books.ledger_is_under(ledger, "Indirect Expenses"))
            sum += (static_cast<__int128>(sqlite3_column_int64(st, 1)) << 32) + sqlite3_column_int64(st, 2);
    }
}

// The purchases from the month's start to the date.
void month_purchases(Books& books, int date, MonthFigures& f) {
    __int128 purchases = 0;
    add_purchases(books, date / 100 * 100 + 1, date, purchases);
    f.purchases = held(purchases);
}

// The expenses from the month's start to the date.
void month_expenses(Books& books, int date, MonthFigures& f) {
    __int128 expenses = 0;
    add_expenses(books, expenses_sql(books), date / 100 * 100 + 1, date, expenses);
    f.expenses = held(expenses);
}

// The month k months after yyyymm (before it for k below 0), as yyyymm.
int months_on(int yyyymm, int k) {
    const int index = yyyymm / 100 * 12 + yyyymm % 100 - 1 + k;
    return index / 12 * 100 + index % 12 + 1;
}

// The first of the six months ending with the date's month, as yyyymm.
int first_of_six(int date) { return months_on(date / 100, -5); }

// Adds the net sales of [from, to] (months yyyymm in full; the date's month
// also up to the date) to f: the month's line, and f.sales for the date's.
// A whole month before the date's, ended by the working date, is read from
// the stored party amounts of the month.
void add_net_sales(Books& books, int date, int from, int to, MonthFigures& f) {
    if (from / 100 == to / 100 && from % 100 == 1 && to == month_end(from) && from / 100 < date / 100) {
        __int128 sales = 0, notes = 0;
        if (party_month_sums(books, from / 100, "Sales", "Credit Note", sales, notes)) {
            f.months.emplace_back(kMonthNames[from / 100 % 100 - 1], held(sales - notes));
            return;
        }
    }
    const std::map<std::int64_t, BaseSums> net =
        party_sums(books, SumGroup::kMonth, "Sales", "Credit Note", from, to, date);
    auto net_of = [&](int yyyymm, bool upto_date_only) {
        __int128 sum = 0;
        for (const int upto : {1, 0}) {
            if (upto == 0 && upto_date_only) continue;
            if (const auto it = net.find(static_cast<std::int64_t>(yyyymm) * 2 + upto); it != net.end())
                sum += it->second.first - it->second.second;
        }
        return held(sum);
    };
    for (int m = from / 100; m <= to / 100; m = months_on(m, 1)) {
        if (m == date / 100) f.sales = net_of(m, true);
        f.months.emplace_back(kMonthNames[m % 100 - 1], net_of(m, false));
    }
}

}  // namespace

MonthFigures month_figures(Books& books, int date) {
    MonthFigures f;
    month_balances(books, date, f);
    month_purchases(books, date, f);
    month_expenses(books, date, f);
    // Net sales (sales less credit notes) of the six months ending with the
    // date's month, in one pass; the date's month also gives the sales from
    // its start to the date.
    add_net_sales(books, date, first_of_six(date) * 100 + 1, month_end(date), f);
    return f;
}

void month_figures_part(Books& books, int date, int part, MonthFigures& f) {
    if (part == 0) {
        f = MonthFigures();
        month_balances(books, date, f);
        return;
    }
    if (part == 1) return month_purchases(books, date, f);
    if (part == 2) return month_expenses(books, date, f);
    if (part < 0 || part >= kMonthFigureParts) return;
    const int m = months_on(first_of_six(date), part - kFirstSalesPart);
    add_net_sales(books, date, m * 100 + 1, month_end(m * 100 + 1), f);
}

MonthPartWalk::MonthPartWalk(Books& books, int date, int part) : books_(books), date_(date), part_(part) {
    if (part_ >= kFirstSalesPart) {
        const int m = months_on(first_of_six(date), part_ - kFirstSalesPart);
        day_ = m * 100 + 1;
        to_ = month_end(day_);
    } else {
        day_ = date / 100 * 100 + 1;
        to_ = date;
    }
    if (part_ == 2) sql_ = expenses_sql(books);
    if (part_ < 1 || part_ >= kMonthFigureParts) day_ = to_ + 1;
}

bool MonthPartWalk::step() {
    if (day_ > to_) return false;
    if (part_ == 1) {
        add_purchases(books_, day_, day_, sum_);
    } else if (part_ == 2) {
        add_expenses(books_, sql_, day_, day_, sum_);
    } else {
        // A whole month before the date's is read from its stored party
        // amounts when it can be, as add_net_sales reads it.
        __int128 sales = 0, notes = 0;
        if (days_ == 0 && day_ / 100 < date_ / 100 &&
            party_month_sums(books_, day_ / 100, "Sales", "Credit Note", sales, notes)) {
            sum_ = upto_ = sales - notes;
            day_ = to_ + 1;
            return false;
        }
        for (const auto& [key, s] : party_sums(books_, SumGroup::kNone, "Sales", "Credit Note", day_, day_, date_)) {
            sum_ += s.first - s.second;
            if (key % 2 == 1) upto_ += s.first - s.second;
        }
    }
    day_ = add_days(day_, 1);
    ++days_;
    return day_ <= to_;
}

void MonthPartWalk::put(MonthFigures& f) const {
    if (part_ == 1) {
        f.purchases = held(sum_);
    } else if (part_ == 2) {
        f.expenses = held(sum_);
    } else if (part_ >= kFirstSalesPart && part_ < kMonthFigureParts) {
        const int m = months_on(first_of_six(date_), part_ - kFirstSalesPart);
        if (m == date_ / 100) f.sales = held(upto_);
        f.months.emplace_back(kMonthNames[m % 100 - 1], held(sum_));
    }
}

}  // namespace quick
