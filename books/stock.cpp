// The stock ledger of an item, quantities and batches on a date, and the
// valuation of stock by FIFO, average cost, last purchase or standard cost.
#include "books/stock.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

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
        if (base == "Physical Stock") {
            physical = true;
        } else if (base == "Stock Journal" || base == "Manufacturing Journal") {
            const int role = sqlite3_column_int(st, 9);
            qty = role == 1 ? -stored : role == 2 ? stored : 0;
        } else {
            const int dir = stock_direction(base);
            if (dir == 0) continue;
            // An invoice line that follows a delivery or receipt note moved
            // its goods with the note.
            if ((base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note") &&
                sqlite3_column_bytes(st, 10) > 0)
                continue;
            qty = dir * stored;
        }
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
    StockValue out;
    const std::vector<StockMove> moves = stock_moves(item_id, to);

    double q_run = 0;          // running quantity
    std::deque<Layer> layers;  // oldest first
    double pool_qty = 0;       // average pool
    std::int64_t pool_value = 0;
    double last_rate = 0;
    double avg_rate = 0;
    FinancialYears fy(company.fy_from, company.books_from);
    int year_end = fy.last_day();

    auto close_year = [&] {
        if (pool_qty > 0) avg_rate = (static_cast<double>(pool_value) / 100) / pool_qty;
        if (q_run > 0) {
            pool_value = to_paise(q_run * avg_rate);
            pool_qty = q_run;
        } else {
            pool_qty = 0;
            pool_value = 0;
        }
        fy.next();
        year_end = fy.last_day();
    };

    for (const StockMove& m : moves) {
        const int d = m.date;
        const double q = m.qty;
        const std::int64_t a = m.amount;
        while (year_end < d) close_year();
        q_run += q;
        double n = 0;
        if (q > 0) {
            if (!m.physical) {
                pool_qty += q;
                pool_value += a;
                const double r = (static_cast<double>(a) / 100) / q;
                layers.push_back({q, r});
                if (a != 0) last_rate = r;
            }
        } else {
            n = -q;
            const bool purchase_return = m.base == "Debit Note";
            if (purchase_return) {
                pool_qty -= n;
                pool_value -= a;
            }
            double remain = n;
            while (remain > kTiny && !layers.empty()) {
                Layer& l = purchase_return ? layers.back() : layers.front();
                const double take = std::min(l.qty, remain);
                l.qty -= take;
                remain -= take;
                if (l.qty <= kTiny) {
                    if (purchase_return)
                        layers.pop_back();
                    else
                        layers.pop_front();
                }
            }
        }
        if (d < from) {
            out.opening_qty += q;
        } else if (q > 0) {
            out.inward_qty += q;
            out.inward_value += a;
        } else {
            out.outward_qty += n;
            out.outward_value += a;
        }
        out.by_place[{m.godown, m.batch}] += q;
    }

    out.closing_qty = out.opening_qty + out.inward_qty - out.outward_qty;
    const StockItem* item = item_by_id(item_id);
    const std::string method = item ? item->valuation : std::string("Avg. Cost");
    if (method == "FIFO") {
        double sum_q = 0, sum_v = 0;
        for (const Layer& l : layers) {
            sum_q += l.qty;
            sum_v += l.qty * l.rate;
        }
        double rate = 0;
        if (!layers.empty() && sum_q > 0)
            rate = sum_v / sum_q;
        else if (pool_qty != 0)
            rate = (static_cast<double>(pool_value) / 100) / pool_qty;
        out.closing_value = to_paise(rate * out.closing_qty);
        if (out.closing_qty > 0) out.closing_value = layers.empty() ? 0 : to_paise(sum_v);
    } else if (method == "Last Purchase Cost") {
        out.closing_value = to_paise(last_rate * out.closing_qty);
    } else if (method == "Std. Cost") {
        out.closing_value = to_paise(item->std_rate * out.closing_qty);
    } else {
        while (year_end < to) close_year();
        const double rate = pool_qty > 0 ? (static_cast<double>(pool_value) / 100) / pool_qty : avg_rate;
        out.closing_value = to_paise(rate * out.closing_qty);
    }

    if (company.books_from < from) {
        out.opening_value = stock_value(item_id, company.books_from, add_days(from, -1)).closing_value;
    } else {
        for (const ItemOpening& o : item_openings(item_id))
            if (godown_in_place(o.godown)) out.opening_value += o.amount;
    }
    return out;
}

std::int64_t Books::closing_stock(int date) {
    std::int64_t total = 0;
    std::vector<std::int64_t> ids;
    ids.reserve(items.size());
    for (const StockItem& it : items) ids.push_back(it.id);
    for (std::int64_t id : ids) total += stock_value(id, company.books_from, date).closing_value;
    return total;
}
