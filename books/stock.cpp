// The stock ledger of an item, quantities and batches on a date, and the
// valuation of stock by FIFO, average cost, last purchase or standard cost.
#include "books/stock.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <unordered_map>

#include "books/books.h"
#include "books/seed_data.h"
#include "foundation/util.h"

namespace {

constexpr double kTiny = 0.000000001;

// Sets the working place to "everything" for the life of the guard and puts
// it back afterwards, also when the call fails.
class AllPlaces {
public:
    explicit AllPlaces(Books& b) : books_(b), branch_(b.working_branch), tender_(b.working_tender) {
        books_.working_branch = 0;
        books_.working_tender = 0;
    }
    ~AllPlaces() {
        books_.working_branch = branch_;
        books_.working_tender = tender_;
    }
    AllPlaces(const AllPlaces&) = delete;
    AllPlaces& operator=(const AllPlaces&) = delete;

private:
    Books& books_;
    std::int64_t branch_, tender_;
};

// The financial years of the books, walked from the one that holds the books'
// beginning: last_day() is the year's last day, next() moves a year on.
class FinancialYears {
public:
    FinancialYears(int fy_from, int books_from) : md_(fy_from % 10000) {
        year_ = books_from / 10000;
        if (books_from < year_ * 10000 + md_) --year_;
    }
    // The day before the same month and day one year after the start (month
    // and day carried over arithmetically, so 29 February is safe).
    int last_day() const { return date_from_days(days_from_date((year_ + 1) * 10000 + md_) - 1); }
    void next() { ++year_; }

private:
    int md_;
    int year_;
};

struct Layer {
    double qty;
    double rate;  // rupees per unit
};

// The signed quantity a stored line moves, by the base of its voucher: false
// when the line moves nothing and is left out of the ledger. A Physical
// Stock line is kept with quantity 0 and marked; its quantity is settled
// against the running balance afterwards.
bool line_quantity(std::string_view base, double stored, int role, bool tracked, double& qty, bool& physical) {
    qty = 0;
    physical = false;
    if (base == "Physical Stock") {
        physical = true;
        return true;
    }
    if (base == "Stock Journal" || base == "Manufacturing Journal") {
        qty = role == 1 ? -stored : role == 2 ? stored : 0;
        return true;
    }
    const int dir = stock_direction(base);
    if (dir == 0) return false;
    // An invoice line that follows a delivery or receipt note moved its goods
    // with the note.
    if (tracked && (base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note"))
        return false;
    qty = dir * stored;
    return true;
}

// One walk over an item's ledger in order: FIFO layers, the average pool
// re-based at every financial year end, the last purchase rate and the
// period's totals.
class Valuation {
public:
    Valuation(const CompanyInfo& company, int from, bool by_place)
        : from_(from), keep_places_(by_place), fy_(company.fy_from, company.books_from) {
        year_end_ = fy_.last_day();
    }

    void feed(int d, double q, std::int64_t a, bool physical, bool purchase_return, std::int64_t godown,
              const std::string& batch) {
        while (year_end_ < d) close_year();
        q_run_ += q;
        double n = 0;
        if (q > 0) {
            if (!physical) {
                pool_qty_ += q;
                pool_value_ += a;
                const double r = (static_cast<double>(a) / 100) / q;
                layers_.push_back({q, r});
                if (a != 0) last_rate_ = r;
            }
        } else {
            n = -q;
            if (purchase_return) {
                pool_qty_ -= n;
                pool_value_ -= a;
            }
            double remain = n;
            while (remain > kTiny && !layers_.empty()) {
                Layer& l = purchase_return ? layers_.back() : layers_.front();
                const double take = std::min(l.qty, remain);
                l.qty -= take;
                remain -= take;
                if (l.qty <= kTiny) {
                    if (purchase_return)
                        layers_.pop_back();
                    else
                        layers_.pop_front();
                }
            }
        }
        if (d < from_) {
            out_.opening_qty += q;
        } else if (q > 0) {
            out_.inward_qty += q;
            out_.inward_value += a;
        } else {
            out_.outward_qty += n;
            out_.outward_value += a;
        }
        if (keep_places_) out_.by_place[{godown, batch}] += q;
    }

    // The period's figures with the closing value by the item's method (an
    // item not found is valued at the average). The opening value is left to
    // the caller.
    StockValue finish(const StockItem* item, int to) {
        out_.closing_qty = out_.opening_qty + out_.inward_qty - out_.outward_qty;
        const std::string& method = item ? item->valuation : kAverage;
        if (method == "FIFO") {
            double sum_q = 0, sum_v = 0;
            for (const Layer& l : layers_) {
                sum_q += l.qty;
                sum_v += l.qty * l.rate;
            }
            double rate = 0;
            if (!layers_.empty() && sum_q > 0)
                rate = sum_v / sum_q;
            else if (pool_qty_ != 0)
                rate = (static_cast<double>(pool_value_) / 100) / pool_qty_;
            out_.closing_value = to_paise(rate * out_.closing_qty);
            if (out_.closing_qty > 0) out_.closing_value = layers_.empty() ? 0 : to_paise(sum_v);
        } else if (method == "Last Purchase Cost") {
            out_.closing_value = to_paise(last_rate_ * out_.closing_qty);
        } else if (method == "Std. Cost") {
            out_.closing_value = to_paise(item->std_rate * out_.closing_qty);
        } else {
            while (year_end_ < to) close_year();
            const double rate = pool_qty_ > 0 ? (static_cast<double>(pool_value_) / 100) / pool_qty_ : avg_rate_;
            out_.closing_value = to_paise(rate * out_.closing_qty);
        }
        return std::move(out_);
    }

private:
    inline static const std::string kAverage = "Avg. Cost";

    void close_year() {
        if (pool_qty_ > 0) avg_rate_ = (static_cast<double>(pool_value_) / 100) / pool_qty_;
        if (q_run_ > 0) {
            pool_value_ = to_paise(q_run_ * avg_rate_);
            pool_qty_ = q_run_;
        } else {
            pool_qty_ = 0;
            pool_value_ = 0;
        }
        fy_.next();
        year_end_ = fy_.last_day();
    }

    int from_;
    bool keep_places_;
    FinancialYears fy_;
    int year_end_;
    StockValue out_;
    double q_run_ = 0;            // running quantity
    std::deque<Layer> layers_;    // oldest first
    double pool_qty_ = 0;         // average pool
    std::int64_t pool_value_ = 0;
    double last_rate_ = 0;
    double avg_rate_ = 0;
};

}  // namespace

const std::vector<UqcChoice>& uqc_choices() {
    static const std::vector<UqcChoice> list = [] {
        std::vector<UqcChoice> codes;
        for (const SeedUnit& u : seed_units()) codes.emplace_back(u.uqc, u.formal);
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        std::vector<UqcChoice> out;
        out.reserve(codes.size() + 1);
        out.emplace_back("Not Applicable", "");
        for (auto& c : codes)
            if (c.first != "Not Applicable") out.push_back(std::move(c));
        return out;
    }();
    return list;
}

std::vector<StockMove> Books::stock_moves(std::int64_t item_id, int to) {
    std::vector<StockMove> moves;
    for (const ItemOpening& o : item_openings(item_id)) {
        if (!godown_in_place(o.godown)) continue;
        StockMove m;
        m.type_name = "Opening";
        m.base = "Opening";
        m.item = item_id;
        m.godown = o.godown;
        m.batch = o.batch;
        m.qty = o.qty;
        m.amount = o.amount;
        moves.push_back(std::move(m));
    }
    db::Statement st(db,
                     "SELECT v.date,v.id,t.base,COALESCE(v.number,''),v.party,i.godown,COALESCE(i.batch,''),i.qty,"
                     "i.amount,i.role,COALESCE(i.tracking_no,''),t.name FROM inv i JOIN vouchers v ON v.id=i.voucher "
                     "JOIN vtypes t ON t.id=v.vtype WHERE i.item=? AND v.date<=? AND v.optional=0 AND v.cancelled=0 "
                     "ORDER BY v.date, v.id, i.seq");
    st.bind_int(item_id).bind_int(to);
    bool any_physical = false;
    while (st.step()) {
        const auto* b = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        const std::string_view base = b ? std::string_view(b, static_cast<std::size_t>(sqlite3_column_bytes(st, 2)))
                                        : std::string_view{};
        const double stored = sqlite3_column_double(st, 7);
        double qty = 0;
        bool physical = false;
        if (!line_quantity(base, stored, sqlite3_column_int(st, 9), sqlite3_column_bytes(st, 10) > 0, qty, physical))
            continue;
        const std::int64_t godown = sqlite3_column_int64(st, 5);
        if (!godown_in_place(godown)) continue;
        StockMove m;
        m.date = sqlite3_column_int(st, 0);
        m.voucher = sqlite3_column_int64(st, 1);
        m.type_name = db::column_text(st, 11);
        m.number = db::column_text(st, 3);
        m.party = sqlite3_column_int64(st, 4);
        m.item = item_id;
        m.godown = godown;
        m.batch = db::column_text(st, 6);
        m.qty = qty;
        m.amount = sqlite3_column_int64(st, 8);
        m.physical = physical;
        m.line_qty = stored;
        m.base = std::string(base);
        any_physical = any_physical || physical;
        moves.push_back(std::move(m));
    }
    // A physical count replaces the balance of its godown and batch.
    if (any_physical) {
        std::map<std::pair<std::int64_t, std::string>, double> running;
        for (StockMove& m : moves) {
            double& r = running[{m.godown, m.batch}];
            if (m.physical) {
                m.qty = m.line_qty - r;
                m.amount = 0;
            }
            r += m.qty;
        }
    }
    return moves;
}

double Books::stock_qty(std::int64_t item_id, std::int64_t godown_id, const std::string& batch, int date) {
    std::optional<AllPlaces> all;
    if (godown_id != 0) all.emplace(*this);
    double sum = 0;
    for (const StockMove& m : stock_moves(item_id, date)) {
        if (godown_id != 0 && m.godown != godown_id) continue;
        if (!batch.empty() && m.batch != batch) continue;
        sum += m.qty;
    }
    return sum;
}

std::map<std::string, double> Books::batch_balances(std::int64_t item_id, std::int64_t godown_id, int date) {
    std::optional<AllPlaces> all;
    if (godown_id != 0) all.emplace(*this);
    std::map<std::string, double> out;
    for (const StockMove& m : stock_moves(item_id, date)) {
        if (godown_id != 0 && m.godown != godown_id) continue;
        out[m.batch] += m.qty;
    }
    return out;
}

StockValue Books::stock_value(std::int64_t item_id, int from, int to) {
    Valuation pass(company, from, true);
    for (const StockMove& m : stock_moves(item_id, to))
        pass.feed(m.date, m.qty, m.amount, m.physical, m.base == "Debit Note", m.godown, m.batch);
    StockValue out = pass.finish(item_by_id(item_id), to);
    if (company.books_from < from) {
        out.opening_value = stock_value(item_id, company.books_from, add_days(from, -1)).closing_value;
    } else {
        for (const ItemOpening& o : item_openings(item_id))
            if (godown_in_place(o.godown)) out.opening_value += o.amount;
    }
    return out;
}

// The same figure as adding up stock_value(item, books_from, date) over the
// items, read in one pass: the lines of every item come in ledger order from
// one query, each item keeping its own valuation state. Items with physical
// counts need the running balances of their godowns and batches, and go
// through stock_value one by one.
std::int64_t Books::closing_stock(int date) { return closing_stocks({date})[0]; }

// One walk for several dates (in any order): when the walk passes a date,
// each item's state is copied and valued on that date.
std::vector<std::int64_t> Books::closing_stocks(std::vector<int> dates) {
    ClosingStockWalk walk(*this, std::move(dates));
    while (walk.step(1 << 20)) {
    }
    return walk.values();
}

struct ClosingStockWalk::State {
    Books& books;
    std::vector<int> dates;
    std::vector<std::int64_t> result;
    std::vector<std::size_t> order;  // indexes of `dates`, earliest first
    std::size_t next = 0;            // the next date of `order` to value
    std::unordered_map<std::int64_t, std::size_t> at;
    std::vector<Valuation> passes;
    std::vector<char> counted;       // items with physical counts
    std::optional<db::Statement> lines;
    std::int64_t rows = 0;
    bool over = false;
    const std::string no_batch;

    State(Books& b, std::vector<int> d) : books(b), dates(std::move(d)), result(dates.size(), 0) {}

    std::int64_t value_of(std::size_t i, int date, bool copy) {
        if (counted[i]) return books.stock_value(books.items[i].id, books.company.books_from, date).closing_value;
        if (copy) return Valuation(passes[i]).finish(&books.items[i], date).closing_value;
        return passes[i].finish(&books.items[i], date).closing_value;
    }

    void value_on(std::size_t k, bool copy) {
        std::int64_t total = 0;
        for (std::size_t i = 0; i < books.items.size(); ++i) total += value_of(i, dates[k], copy);
        result[k] = total;
    }
};

ClosingStockWalk::ClosingStockWalk(Books& books, std::vector<int> dates)
    : s_(std::make_unique<State>(books, std::move(dates))) {
    State& s = *s_;
    if (s.dates.empty()) {
        s.over = true;
        return;
    }
    s.order.resize(s.dates.size());
    for (std::size_t k = 0; k < s.order.size(); ++k) s.order[k] = k;
    std::sort(s.order.begin(), s.order.end(), [&](std::size_t x, std::size_t y) { return s.dates[x] < s.dates[y]; });
    const int date = s.dates[s.order.back()];
    s.at.reserve(books.items.size());
    s.passes.reserve(books.items.size());
    for (std::size_t i = 0; i < books.items.size(); ++i) {
        s.at.emplace(books.items[i].id, i);
        s.passes.emplace_back(books.company, books.company.books_from, false);
    }
    s.counted.assign(books.items.size(), 0);
    {
        // From the voucher types inwards: the physical counts are found by
        // type and date instead of passing over every voucher of the period.
        db::Statement st(books.db,
                         "SELECT DISTINCT i.item FROM vtypes t CROSS JOIN vouchers v ON v.vtype=t.id CROSS JOIN inv i "
                         "ON i.voucher=v.id WHERE t.base='Physical Stock' AND v.date<=? AND v.optional=0 AND "
                         "v.cancelled=0");
        st.bind_int(date);
        while (st.step())
            if (auto it = s.at.find(sqlite3_column_int64(st, 0)); it != s.at.end()) s.counted[it->second] = 1;
    }
    {
        db::Statement st(books.db, "SELECT item, godown, qty, amount FROM item_openings ORDER BY item, id");
        while (st.step()) {
            auto it = s.at.find(sqlite3_column_int64(st, 0));
            if (it == s.at.end() || s.counted[it->second]) continue;
            const std::int64_t godown = sqlite3_column_int64(st, 1);
            if (!books.godown_in_place(godown)) continue;
            s.passes[it->second].feed(0, sqlite3_column_double(st, 2), sqlite3_column_int64(st, 3), false, false,
                                      godown, s.no_batch);
        }
    }
    s.lines.emplace(books.db,
                    "SELECT i.item, v.date, t.base, i.godown, i.qty, i.amount, i.role, COALESCE(i.tracking_no,'') "
                    "FROM vouchers v JOIN inv i ON i.voucher=v.id JOIN vtypes t ON t.id=v.vtype WHERE v.date<=? "
                    "AND v.optional=0 AND v.cancelled=0 ORDER BY v.date, v.id, i.seq");
    s.lines->bind_int(date);
}

ClosingStockWalk::~ClosingStockWalk() = default;

bool ClosingStockWalk::done() const { return s_->over; }

std::int64_t ClosingStockWalk::rows_read() const { return s_->rows; }

const std::vector<std::int64_t>& ClosingStockWalk::values() const { return s_->result; }

bool ClosingStockWalk::step(std::size_t rows) {
    State& s = *s_;
    if (s.over) return false;
    Books& books = s.books;
    db::Statement& st = *s.lines;
    for (std::size_t n = std::max<std::size_t>(rows, 1); n > 0; --n) {
        if (!st.step()) {
            while (s.next + 1 < s.order.size()) s.value_on(s.order[s.next++], true);
            s.value_on(s.order.back(), false);
            s.lines.reset();
            s.over = true;
            return false;
        }
        ++s.rows;
        const int row_date = sqlite3_column_int(st, 1);
        while (s.next + 1 < s.order.size() && s.dates[s.order[s.next]] < row_date)
            s.value_on(s.order[s.next++], true);
        auto it = s.at.find(sqlite3_column_int64(st, 0));
        if (it == s.at.end() || s.counted[it->second]) continue;
        const auto* b = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        const std::string_view base =
            b ? std::string_view(b, static_cast<std::size_t>(sqlite3_column_bytes(st, 2))) : std::string_view{};
        double qty = 0;
        bool physical = false;
        if (!line_quantity(base, sqlite3_column_double(st, 4), sqlite3_column_int(st, 6),
                           sqlite3_column_bytes(st, 7) > 0, qty, physical))
            continue;
        const std::int64_t godown = sqlite3_column_int64(st, 3);
        if (!books.godown_in_place(godown)) continue;
        s.passes[it->second].feed(row_date, qty, sqlite3_column_int64(st, 5), false, base == "Debit Note", godown,
                                  s.no_batch);
    }
    return true;
}
