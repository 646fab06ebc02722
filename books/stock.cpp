// The stock ledger of an item, quantities and batches on a date, and the
// valuation of stock by FIFO, average cost, last purchase or standard cost;
// the walks over every item's lines start from the stored stock edges
// (stock_edges.h) and store those they pass.
#include "books/stock.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "books/books.h"
#include "books/seed_data.h"
#include "books/stock_edges.h"
#include "foundation/util.h"

namespace {

constexpr double kTiny = 0.000000001;

struct Layer {
    double qty;
    double rate;  // rupees per unit
};

// An item's FIFO layers, oldest first, in one block: the oldest is taken by
// moving the start on, the dead room at the front is given back when the
// block would grow otherwise, and a pass whose layers are all used up holds
// none. An empty pass allocates nothing.
class Layers {
public:
    bool empty() const { return head_ == v_.size(); }
    std::size_t size() const { return v_.size() - head_; }
    Layer& front() { return v_[head_]; }
    Layer& back() { return v_.back(); }
    const Layer* begin() const { return v_.data() + head_; }
    const Layer* end() const { return v_.data() + v_.size(); }
    void reserve(std::size_t n) { v_.reserve(n); }

    void push_back(Layer l) {
        if (head_ > 0 && v_.size() == v_.capacity() && 2 * head_ >= v_.size()) {
            v_.erase(v_.begin(), v_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        v_.push_back(l);
    }
    void pop_front() {
        if (++head_ == v_.size()) clear();
    }
    void pop_back() {
        v_.pop_back();
        if (head_ == v_.size()) clear();
    }

private:
    void clear() {
        v_.clear();
        head_ = 0;
    }
    std::vector<Layer> v_;
    std::size_t head_ = 0;  // the oldest layer still held
};

// How the lines of a voucher base move stock, worked out once per base (or
// per voucher type) rather than once per line.
struct LineKind {
    enum Move : std::uint8_t {
        kNothing,   // the line is left out of the ledger
        kDirected,  // in or out by the base's direction
        kJournal,   // out as a consumption, in as a production, by the line's role
        kPhysical,  // a count: settled against the running balance
    };
    Move move = kNothing;
    std::int8_t dir = 0;      // kDirected: +1 in, -1 out
    bool invoice = false;     // a line following a note moved its goods with the note
    bool debit_note = false;  // a purchase return: it leaves from the latest layers
};

LineKind line_kind(std::string_view base) {
    LineKind k;
    if (base == "Physical Stock") {
        k.move = LineKind::kPhysical;
    } else if (base == "Stock Journal" || base == "Manufacturing Journal") {
        k.move = LineKind::kJournal;
    } else if (const int dir = stock_direction(base); dir != 0) {
        k.move = LineKind::kDirected;
        k.dir = static_cast<std::int8_t>(dir);
        k.invoice = base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
    }
    k.debit_note = base == "Debit Note";
    return k;
}

// The signed quantity a stored line moves, by the kind of its voucher's
// base: false when the line moves nothing and is left out of the ledger. A
// Physical Stock line is kept with quantity 0 and marked; its quantity is
// settled against the running balance afterwards. `role` is asked only of a
// journal's line, `tracked` only of an invoice's.
template <class Role, class Tracked>
bool line_quantity(const LineKind& k, double stored, Role role, Tracked tracked, double& qty, bool& physical) {
    qty = 0;
    physical = false;
    switch (k.move) {
        case LineKind::kPhysical:
            physical = true;
            return true;
        case LineKind::kJournal:
            switch (role()) {
                case 1: qty = -stored; break;
                case 2: qty = stored; break;
                default: break;
            }
            return true;
        case LineKind::kDirected:
            if (k.invoice && tracked()) return false;
            qty = k.dir * stored;
            return true;
        case LineKind::kNothing:
            break;
    }
    return false;
}

bool line_quantity(std::string_view base, double stored, int role, bool tracked, double& qty, bool& physical) {
    return line_quantity(
        line_kind(base), stored, [role] { return role; }, [tracked] { return tracked; }, qty, physical);
}

// The average pool carried across financial years: at every year end the
// year's average rate is kept and the pool starts again from the quantity
// held at that rate.
struct Pool {
    FinancialYears fy;
    int year_end;
    double qty = 0;
    std::int64_t value = 0;
    double avg_rate = 0;

    explicit Pool(const CompanyInfo& company) : fy(company.fy_from, company.books_from), year_end(fy.last_day()) {}

    void close_year(double held) {
        if (qty > 0) avg_rate = (static_cast<double>(value) / 100) / qty;
        if (held > 0) {
            value = to_paise(held * avg_rate);
            qty = held;
        } else {
            qty = 0;
            value = 0;
        }
        fy.next();
        year_end = fy.last_day();
    }
};

// Quantities and values of the lines before a period's first day (the
// opening) and within it.
struct PeriodTotals {
    double opening_qty = 0;
    double inward_qty = 0;
    std::int64_t inward_value = 0;
    double outward_qty = 0;
    std::int64_t outward_value = 0;

    void add(int from, int d, double q, std::int64_t a) {
        if (d < from) {
            opening_qty += q;
        } else if (q > 0) {
            inward_qty += q;
            inward_value += a;
        } else {
            outward_qty += -q;
            outward_value += a;
        }
    }
    double closing_qty() const { return opening_qty + inward_qty - outward_qty; }
};

// The bytes of a stored state: numbers as the machine holds them (a double
// read back is the same double), texts by their length.
template <class T>
void put(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

void put_text(std::string& out, const std::string& t) {
    put(out, static_cast<std::uint32_t>(t.size()));
    out += t;
}

// Reads what put wrote; ok() turns false on bytes that run short.
class StateReader {
public:
    StateReader(const unsigned char* p, std::size_t n) : p_(p), n_(p ? n : 0) {}
    template <class T>
    T get() {
        T v{};
        if (n_ - at_ < sizeof(T)) {
            good_ = false;
            return v;
        }
        std::memcpy(&v, p_ + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    std::string text() {
        const std::size_t len = get<std::uint32_t>();
        if (!good_ || n_ - at_ < len) {
            good_ = false;
            return {};
        }
        std::string t(reinterpret_cast<const char*>(p_ + at_), len);
        at_ += len;
        return t;
    }
    void skip_text() {
        const std::size_t len = get<std::uint32_t>();
        if (!good_ || n_ - at_ < len) {
            good_ = false;
            return;
        }
        at_ += len;
    }
    // No read has run short so far.
    bool good() const { return good_; }
    // Every byte read and none missing.
    bool ok() const { return good_ && at_ == n_; }

private:
    const unsigned char* p_;
    std::size_t n_, at_ = 0;
    bool good_ = true;
};

// The layout of a stored state; a state of another layout is not read.
constexpr std::uint8_t kStateLayout = 1;

// One walk over an item's ledger in order: FIFO layers, the average pool
// re-based at every financial year end, the last purchase rate and the
// period's totals. With a second first day (the books' beginning) it keeps
// that period's totals as well, so that the closing value of a day before
// the period can be read on the way.
class Valuation {
public:
    Valuation(const CompanyInfo& company, int from, bool by_place, int base_from = 0, bool with_base = false)
        : from_(from), base_from_(base_from), keep_places_(by_place), keep_base_(with_base), pool_(company) {}

    void feed(int d, double q, std::int64_t a, bool physical, bool purchase_return, std::int64_t godown,
              const std::string& batch) {
        fed_ = true;
        while (pool_.year_end < d) pool_.close_year(q_run_);
        q_run_ += q;
        if (q > 0) {
            if (!physical) {
                pool_.qty += q;
                pool_.value += a;
                const double r = (static_cast<double>(a) / 100) / q;
                layers_.push_back({q, r});
                if (a != 0) last_rate_ = r;
            }
        } else {
            const double n = -q;
            if (purchase_return) {
                pool_.qty -= n;
                pool_.value -= a;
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
        period_.add(from_, d, q, a);
        if (keep_base_) base_.add(base_from_, d, q, a);
        if (keep_places_) places_[{godown, batch}] += q;
    }

    // True once a line has been fed (or a state taken).
    bool fed() const { return fed_; }

    // The state after the lines fed so far, as a stored edge keeps it: every
    // method's figures, and the quantities and values counted from the books'
    // beginning (the period's own when the pass has no second first day: its
    // period then begins with the books). Places are whole only in a pass that
    // keeps them with their batches.
    void save(std::string& out) const {
        const PeriodTotals& t = keep_base_ ? base_ : period_;
        out.clear();
        out.reserve(64 + 16 * layers_.size() + 24 * places_.size());
        put(out, kStateLayout);
        put(out, q_run_);
        put(out, static_cast<std::int32_t>(pool_.fy.year()));
        put(out, pool_.qty);
        put(out, pool_.value);
        put(out, pool_.avg_rate);
        put(out, last_rate_);
        put(out, t.opening_qty);
        put(out, t.inward_qty);
        put(out, t.inward_value);
        put(out, t.outward_qty);
        put(out, t.outward_value);
        put(out, static_cast<std::uint32_t>(places_.size()));
        for (const auto& [key, qty] : places_) {
            put(out, key.first);
            put_text(out, key.second);
            put(out, qty);
        }
        put(out, static_cast<std::uint32_t>(layers_.size()));
        for (const Layer& l : layers_) {
            put(out, l.qty);
            put(out, l.rate);
        }
    }

    // Goes on from a stored state, as if every line up to the edge had been
    // fed: the period, which begins after the edge, opens with the quantity
    // held then. False (and the pass as it was) for bytes that are not a
    // state of this layout.
    bool load(const unsigned char* p, std::size_t n) {
        StateReader r(p, n);
        if (r.get<std::uint8_t>() != kStateLayout) return false;
        const double q_run = r.get<double>();
        Pool pool = pool_;
        pool.fy.set_year(r.get<std::int32_t>());
        pool.year_end = pool.fy.last_day();
        pool.qty = r.get<double>();
        pool.value = r.get<std::int64_t>();
        pool.avg_rate = r.get<double>();
        const double last_rate = r.get<double>();
        PeriodTotals t;
        t.opening_qty = r.get<double>();
        t.inward_qty = r.get<double>();
        t.inward_value = r.get<std::int64_t>();
        t.outward_qty = r.get<double>();
        t.outward_value = r.get<std::int64_t>();
        // A pass that keeps no places never asks for them: they are read past.
        std::map<std::pair<std::int64_t, std::string>, double> places;
        for (std::uint32_t k = r.get<std::uint32_t>(); k > 0 && r.good(); --k) {
            const std::int64_t godown = r.get<std::int64_t>();
            if (!keep_places_) {
                r.skip_text();
                r.get<double>();
                continue;
            }
            std::string batch = r.text();
            // Stored in their order: each goes at the end.
            places.insert_or_assign(places.end(), {godown, std::move(batch)}, r.get<double>());
        }
        Layers layers;
        const std::uint32_t layer_count = r.get<std::uint32_t>();
        // Room for the layers the lines after the edge bring, so that they
        // seldom move the block.
        if (r.good() && layer_count <= n / sizeof(Layer)) layers.reserve(layer_count + layer_count / 4 + 16);
        for (std::uint32_t k = layer_count; k > 0 && r.good(); --k) {
            const double q = r.get<double>();
            layers.push_back({q, r.get<double>()});
        }
        if (!r.ok()) return false;
        q_run_ = q_run;
        pool_ = pool;
        last_rate_ = last_rate;
        if (keep_base_) {
            base_ = t;
            period_ = PeriodTotals{};
            period_.opening_qty = q_run;
        } else {
            period_ = t;
        }
        places_ = std::move(places);
        layers_ = std::move(layers);
        fed_ = true;
        return true;
    }

    // Asks the processor for what feeding a line reads first, so that a walk
    // over thousands of passes need not wait for it: the pass itself, then
    // (once the pass is at hand) the layer a line of quantity `q` takes from
    // or goes after. Changes nothing.
    void prefetch() const {
        const char* p = reinterpret_cast<const char*>(this);
        __builtin_prefetch(p);
        __builtin_prefetch(p + 64);
        __builtin_prefetch(p + 128);
    }
    void prefetch_layer(double q, bool purchase_return) const {
        if (layers_.empty() || q > 0 || purchase_return)
            __builtin_prefetch(layers_.end());
        else
            __builtin_prefetch(layers_.begin());
    }

    // The signed quantity fed so far of one godown and batch (kept only by
    // a walk that keeps places).
    double place_qty(std::int64_t godown, const std::string& batch) {
        return places_[{godown, batch}];
    }

    // The closing value on `to` of the lines fed so far by the item's method
    // (an item not found is valued at the average), counted from the books'
    // beginning. Changes nothing.
    std::int64_t base_closing_value(const StockItem* item, int to) const {
        return value_of(item, to, base_.closing_qty());
    }

    // The closing value on `to` of the lines fed so far, counted from the
    // period's first day. Changes nothing.
    std::int64_t closing_value(const StockItem* item, int to) const {
        return value_of(item, to, period_.closing_qty());
    }

    // The period's figures with the closing value by the item's method. The
    // opening value is left to the caller.
    StockValue finish(const StockItem* item, int to) {
        StockValue out;
        out.opening_qty = period_.opening_qty;
        out.inward_qty = period_.inward_qty;
        out.inward_value = period_.inward_value;
        out.outward_qty = period_.outward_qty;
        out.outward_value = period_.outward_value;
        out.closing_qty = period_.closing_qty();
        out.closing_value = value_of(item, to, out.closing_qty);
        out.by_place = std::move(places_);
        return out;
    }

private:
    inline static const std::string kAverage = "Avg. Cost";

    std::int64_t value_of(const StockItem* item, int to, double closing_qty) const {
        const std::string& method = item ? item->valuation : kAverage;
        if (method == "FIFO") {
            double sum_q = 0, sum_v = 0;
            for (const Layer& l : layers_) {
                sum_q += l.qty;
                sum_v += l.qty * l.rate;
            }
            if (closing_qty > 0) return layers_.empty() ? 0 : to_paise(sum_v);
            double rate = 0;
            if (!layers_.empty() && sum_q > 0)
                rate = sum_v / sum_q;
            else if (pool_.qty != 0)
                rate = (static_cast<double>(pool_.value) / 100) / pool_.qty;
            return to_paise(rate * closing_qty);
        }
        if (method == "Last Purchase Cost") return to_paise(last_rate_ * closing_qty);
        if (method == "Std. Cost") return to_paise(item->std_rate * closing_qty);
        Pool p = pool_;
        while (p.year_end < to) p.close_year(q_run_);
        const double rate = p.qty > 0 ? (static_cast<double>(p.value) / 100) / p.qty : p.avg_rate;
        return to_paise(rate * closing_qty);
    }

    // What a line touches comes first, so that feeding one reads few cache
    // lines of a pass among thousands.
    int from_, base_from_;
    bool keep_places_, keep_base_;
    bool fed_ = false;
    Pool pool_;
    double q_run_ = 0;            // running quantity
    double last_rate_ = 0;
    Layers layers_;               // oldest first
    PeriodTotals period_, base_;
    std::map<std::pair<std::int64_t, std::string>, double> places_;
};

// Positions in the books' item list by item id, for the walks that meet the
// items' lines in any order: a plain table when the ids lie close together
// (as the books number them), else a hash.
class ItemIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    explicit ItemIndex(const std::vector<StockItem>& items) {
        if (items.empty()) return;
        lo_ = hi_ = items[0].id;
        for (const StockItem& it : items) {
            lo_ = std::min(lo_, it.id);
            hi_ = std::max(hi_, it.id);
        }
        if (static_cast<std::uint64_t>(hi_ - lo_) < 4 * items.size() + 1024) {
            dense_.assign(static_cast<std::size_t>(hi_ - lo_) + 1, kNoSlot);
            for (std::size_t i = 0; i < items.size(); ++i)
                dense_[static_cast<std::size_t>(items[i].id - lo_)] = static_cast<std::uint32_t>(i);
        } else {
            hash_.reserve(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) hash_.emplace(items[i].id, i);
        }
    }

    // kNone for an id that is not an item of the books.
    std::size_t find(std::int64_t id) const {
        if (!dense_.empty()) {
            if (id < lo_ || id > hi_) return kNone;
            const std::uint32_t i = dense_[static_cast<std::size_t>(id - lo_)];
            return i == kNoSlot ? kNone : i;
        }
        auto it = hash_.find(id);
        return it == hash_.end() ? kNone : it->second;
    }

private:
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;
    std::int64_t lo_ = 0, hi_ = -1;
    std::vector<std::uint32_t> dense_;
    std::unordered_map<std::int64_t, std::size_t> hash_;
};


// The item lines the walks read, in the order they count: every voucher
// after one date (the edge the walk starts from; 0 for the books' beginning)
// up to another, columns as `StockLine` takes them. The voucher's type comes
// as its id (VtypeKinds gives its kind), the batch and tracking number as
// stored (a missing one reads as empty text).
constexpr const char* kWalkLinesSql =
    "SELECT i.item, v.date, v.vtype, i.godown, i.batch, i.qty, i.amount, i.role, i.tracking_no FROM vouchers v "
    "JOIN inv i ON i.voucher=v.id WHERE v.date>? AND v.date<=? AND v.optional=0 AND v.cancelled=0 ORDER BY "
    "v.date, v.id, i.seq";
// Every item's lines up to a date in ledger order, with the columns of
// Books::stock_moves after the item.
constexpr const char* kMovesSql =
    "SELECT v.date,v.id,t.base,COALESCE(v.number,''),v.party,i.item,i.godown,COALESCE(i.batch,''),i.qty,i.amount,"
    "i.role,COALESCE(i.tracking_no,''),t.name FROM vouchers v JOIN inv i ON i.voucher=v.id JOIN vtypes t ON "
    "t.id=v.vtype WHERE v.date<=? AND v.optional=0 AND v.cancelled=0 ORDER BY v.date, v.id, i.seq";
constexpr const char* kWalkOpeningsSql =
    "SELECT item, godown, COALESCE(batch,''), qty, amount FROM item_openings ORDER BY item, id";

// One item's lines after one date up to another, in the order the walks
// count them, with the columns of kWalkLinesSql.
constexpr const char* kItemLinesSql =
    "SELECT i.item, v.date, v.vtype, i.godown, i.batch, i.qty, i.amount, i.role, i.tracking_no FROM inv i JOIN "
    "vouchers v ON v.id=i.voucher WHERE i.item=? AND i.voucher BETWEEN ? AND ? AND v.date>? AND v.date<=? AND "
    "v.optional=0 AND v.cancelled=0 ORDER BY v.date, v.id, i.seq";
// The lowest and highest id of the vouchers after one date up to another:
// the lines of an item's index in between hold every line of those dates.
constexpr const char* kVoucherIdsSql = "SELECT MIN(id), MAX(id) FROM vouchers WHERE date>? AND date<=?";
constexpr const char* kItemOpeningsSql =
    "SELECT godown, COALESCE(batch,''), qty, amount FROM item_openings WHERE item=? ORDER BY id";

// The stale items of the stored edge dated `date` brought up to date, each
// from its latest earlier edge where it is not stale (or its openings) over
// its own lines; on the way the item's stale rows of the edges between are
// made as well. One patch per edge, the latest that of `date`.
std::vector<StockEdge> fresh_states(Books& books, const StockEdgePlan& plan, int date);

// The state of one item's pass as an edge keeps it, or none when the item
// has not moved.
void save_state(const Valuation& pass, std::int64_t item, StockEdge& into) {
    if (!pass.fed()) {
        into.gone.push_back(item);
        return;
    }
    into.states.emplace_back(item, std::string());
    pass.save(into.states.back().second);
}

// The stored edge a walk starts from and the edges it stores on its way
// (stock_edges.h).
class EdgeWalk {
public:
    // See plan_stock_edges.
    EdgeWalk(Books& books, int need, int to, bool store) : plan_(plan_stock_edges(books, need, to, store)) {}

    // The date after which the walk reads lines: the edge it starts from.
    int start() const { return plan_.start; }
    // The walk passes edges it stores (or stored edges with stale items it
    // brings up to date), so its passes must keep every place with its batch.
    bool storing() const { return !plan_.to_make.empty() || next_patch_ < patches_.size(); }

    // Begins setting each item's pass to the state of the edge the walk
    // starts from; false when it starts from the books' beginning. Its stale
    // items are brought up to date first, and stored so when the walk may.
    bool begin_restore(Books& books) {
        if (plan_.start == 0) return false;
        fresh_ = StockEdge{};
        fresh_ids_.clear();
        if (const auto stale = plan_.stale.find(plan_.start); stale != plan_.stale.end()) {
            fresh_ids_ = stale->second;
            std::sort(fresh_ids_.begin(), fresh_ids_.end());
            std::vector<StockEdge> patches = fresh_states(books, plan_, plan_.start);
            fresh_ = patches.back();
            if (plan_.writable) store_edges(books, patches);
        }
        rows_.emplace(books, plan_, plan_.start);
        good_ = true;
        return true;
    }

    // Restores up to `count` further items; false once the edge is read.
    // When a state cannot be read the walk starts from the books' beginning
    // instead (start() is then 0, and the caller makes its passes again).
    bool restore_some(const ItemIndex& at, std::vector<Valuation>& passes, std::size_t count) {
        const auto load = [&](std::int64_t item, const unsigned char* p, std::size_t n) {
            const std::size_t i = at.find(item);
            if (i != ItemIndex::kNone && !passes[i].load(p, n)) good_ = false;
        };
        const bool more = rows_->read(count, [&](std::int64_t item, const unsigned char* p, std::size_t n) {
            // A stale item's row is left for its state made afresh.
            if (!is_fresh(item)) load(item, p, n);
        });
        if (more && good_) return true;
        rows_.reset();
        if (good_)
            for (const auto& [item, state] : fresh_.states)
                load(item, reinterpret_cast<const unsigned char*>(state.data()), state.size());
        fresh_ = StockEdge{};
        fresh_ids_.clear();
        if (!good_) {
            plan_ = StockEdgePlan{};
            patches_.clear();
        }
        return false;
    }

    // An edge is to be stored (or a stored one brought up to date) before
    // the walk feeds a line dated `date`. The walk then lets go of its lines
    // (reading them again from that date on once reach is done): the log's
    // pages the edges write can be copied into the file only when no
    // statement still reads the file as it was.
    bool due(int date) const {
        return (next_ < plan_.to_make.size() && plan_.to_make[next_] < date) ||
               (next_patch_ < patches_.size() && patches_[next_patch_].first < date);
    }

    // Before the walk feeds a line dated `date`: the state of every pass is
    // stored for each edge still to store that lies before it, and that of
    // the stale items of each stored edge passed. An edge is stored in parts
    // of at most `items` items' states, each written as it is made, so that
    // the walk holds a part of one edge at a time, not the states of every
    // month end of the year, and no one call is long. False when more is to
    // store: the caller calls again, with the same date and the passes as
    // they are, before it feeds the line. `at` finds the books' items by id.
    bool reach(int date, Books& books, const ItemIndex& at, const std::vector<Valuation>& passes,
               std::size_t items = std::numeric_limits<std::size_t>::max()) {
        items = std::max<std::size_t>(items, 1);
        std::size_t left = items;
        while (next_ < plan_.to_make.size() && plan_.to_make[next_] < date) {
            StockEdge e;
            e.date = plan_.to_make[next_];
            e.opens = next_item_ == 0;
            e.states.reserve(std::min(items, passes.size() - next_item_));
            for (; next_item_ < passes.size() && left > 0; ++next_item_) {
                if (!passes[next_item_].fed()) continue;
                e.states.emplace_back(books.items[next_item_].id, std::string());
                passes[next_item_].save(e.states.back().second);
                --left;
            }
            // The marker goes with the last part only, and only when every
            // part before it was written.
            e.closes = next_item_ == passes.size();
            if (parts_good_) parts_good_ = store(books, std::move(e));
            if (next_item_ < passes.size()) return false;
            ++next_;
            next_item_ = 0;
            parts_good_ = true;
            if (left == 0) return !due(date);
        }
        while (next_patch_ < patches_.size() && patches_[next_patch_].first < date) {
            if (left == 0) return false;
            const auto& [edge, stale] = patches_[next_patch_++];
            StockEdge e;
            e.date = edge;
            e.patch = true;
            for (std::int64_t item : stale) {
                const std::size_t i = at.find(item);
                if (i != ItemIndex::kNone)
                    save_state(passes[i], item, e);
                else
                    e.gone.push_back(item);  // no item of the books: its row has no use
            }
            store(books, std::move(e));
            left = left > stale.size() ? left - stale.size() : 0;
        }
        return true;
    }


    // The walk stores no more edges (those passed are stored; an edge stored
    // in part stays unmarked, no edge).
    void stop(Books&) {
        plan_.to_make.clear();
        next_ = next_item_ = 0;
        parts_good_ = true;
        patches_.clear();
        next_patch_ = 0;
    }

    // The latest stored edge on or before `date`; 0 when none.
    int stored_before(int date) const {
        int e = 0;
        for (int d : plan_.stored)
            if (d <= date) e = d;
        return e;
    }

private:
    // Writes one edge (or a part of one), then lets the log's pages go into
    // the file while they are few: a walk that stores a year of month ends
    // would otherwise leave one long copy of all of them to a later write.
    bool store(Books& books, StockEdge e) {
        std::vector<StockEdge> one;
        one.push_back(std::move(e));
        const bool stored = store_edges(books, one);
        if (stored) books.db.checkpoint_idle();
        return stored;
    }

    bool store_edges(Books& books, const std::vector<StockEdge>& edges) {
        return write_stock_edges(books, plan_, edges);
    }

    // The stored edges after the start whose stale items the walk brings up
    // to date as it passes them, earliest first: only a walk whose passes
    // hold the state as an edge keeps it.
    static std::vector<std::pair<int, std::vector<std::int64_t>>> patches_of(const StockEdgePlan& plan) {
        std::vector<std::pair<int, std::vector<std::int64_t>>> out;
        if (!plan.writable) return out;
        for (const auto& [date, items] : plan.stale)
            if (date > plan.start && date <= plan.to) out.emplace_back(date, items);
        return out;
    }

    bool is_fresh(std::int64_t item) const {
        return std::binary_search(fresh_ids_.begin(), fresh_ids_.end(), item);
    }

    StockEdgePlan plan_;
    std::optional<StockEdgeRows> rows_;  // the edge being restored
    bool good_ = true;
    std::size_t next_ = 0;               // the edge of plan_.to_make being stored
    std::size_t next_item_ = 0;          // its next item (by position in the books) to store
    bool parts_good_ = true;             // every part of it so far is written
    std::vector<std::pair<int, std::vector<std::int64_t>>> patches_ = patches_of(plan_);
    std::size_t next_patch_ = 0;
    StockEdge fresh_;                     // the start's stale items made afresh
    std::vector<std::int64_t> fresh_ids_;  // their ids, sorted
};

// The line kind of every voucher type of the books by id, read once for a
// walk: its lines then need no text compared.
class VtypeKinds {
public:
    explicit VtypeKinds(Books& books) {
        std::vector<std::pair<std::int64_t, LineKind>> all;
        db::Statement st(books.db, "SELECT id, base FROM vtypes");
        while (st.step()) {
            const auto* b = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const std::string_view base =
                b ? std::string_view(b, static_cast<std::size_t>(sqlite3_column_bytes(st, 1))) : std::string_view{};
            all.emplace_back(sqlite3_column_int64(st, 0), line_kind(base));
        }
        std::int64_t hi = 0;
        bool dense = true;
        for (const auto& [id, kind] : all) {
            dense = dense && id >= 0 && id < 4 * static_cast<std::int64_t>(all.size()) + 1024;
            hi = std::max(hi, id);
        }
        if (dense) {
            dense_.resize(static_cast<std::size_t>(hi) + 1);
            known_.assign(static_cast<std::size_t>(hi) + 1, 0);
            for (const auto& [id, kind] : all) {
                dense_[static_cast<std::size_t>(id)] = kind;
                known_[static_cast<std::size_t>(id)] = 1;
            }
        } else {
            for (const auto& [id, kind] : all) hash_.emplace(id, kind);
        }
    }

    // Null for an id that is no voucher type of the books (its vouchers' lines
    // are not read).
    const LineKind* find(std::int64_t id) const {
        if (!known_.empty()) {
            if (id < 0 || static_cast<std::uint64_t>(id) >= known_.size() || !known_[static_cast<std::size_t>(id)])
                return nullptr;
            return &dense_[static_cast<std::size_t>(id)];
        }
        const auto it = hash_.find(id);
        return it == hash_.end() ? nullptr : &it->second;
    }

private:
    std::vector<LineKind> dense_;
    std::vector<char> known_;
    std::unordered_map<std::int64_t, LineKind> hash_;
};

// One row of kWalkLinesSql as it moves an item's stock.
struct StockLine {
    double stored = 0;  // the quantity as the line holds it
    double qty = 0;     // the quantity moved in (negative: out)
    std::int64_t amount = 0;
    std::int64_t godown = 0;
    bool physical = false;
    bool debit_note = false;

    // Reads the current row; false when it moves no stock or its godown lies
    // outside the working place.
    bool read(Books& books, const VtypeKinds& kinds, sqlite3_stmt* st) {
        return read_any(kinds, st) && books.godown_in_place(godown);
    }

    // The same for a line of any godown.
    bool read_any(const VtypeKinds& kinds, sqlite3_stmt* st) {
        const LineKind* kind = kinds.find(sqlite3_column_int64(st, 2));
        if (!kind) return false;
        stored = sqlite3_column_double(st, 5);
        const auto role = [st] { return sqlite3_column_int(st, 7); };
        const auto tracked = [st] { return sqlite3_column_bytes(st, 8) > 0; };
        if (!line_quantity(*kind, stored, role, tracked, qty, physical)) return false;
        godown = sqlite3_column_int64(st, 3);
        amount = sqlite3_column_int64(st, 6);
        debit_note = kind->debit_note;
        return true;
    }
};

// Feeds one line to an item's pass. A physical count replaces the balance of
// its godown and batch.
void feed_line(Valuation& pass, int date, StockLine line, const std::string& batch) {
    if (line.physical) {
        line.qty = line.stored - pass.place_qty(line.godown, batch);
        line.amount = 0;
    }
    pass.feed(date, line.qty, line.amount, line.physical, line.debit_note, line.godown, batch);
}

// Item lines read but not yet fed, fed in their order by feed_all: each
// pass is asked for as its line is read, so that it is at hand by the time
// the lines of a few rows later are fed, and each line's layers a few lines
// ahead of its feed. The walks feed what is held before anything else
// touches their passes (a date valued, an edge kept or restored, a step's
// end).
class PendingLines {
public:
    static constexpr std::size_t kRoom = 64;

    bool full() const { return count_ == kRoom; }
    // Feeds what is held unless it is of this date.
    void feed_unless_of(int date) {
        if (count_ > 0 && held_[0].date != date) feed_all();
    }

    void add(Valuation& pass, int date, const StockLine& line, const std::string& batch) {
        pass.prefetch();
        Held& h = held_[count_++];
        h.pass = &pass;
        h.date = date;
        h.line = line;
        h.batch.assign(batch);
    }

    void feed_all() {
        constexpr std::size_t kAhead = 4;
        for (std::size_t k = 0; k < count_; ++k) {
            if (k + kAhead < count_) {
                const Held& a = held_[k + kAhead];
                a.pass->prefetch_layer(a.line.qty, a.line.debit_note);
            }
            Held& h = held_[k];
            feed_line(*h.pass, h.date, h.line, h.batch);
        }
        count_ = 0;
    }

private:
    struct Held {
        Valuation* pass = nullptr;
        int date = 0;
        StockLine line;
        std::string batch;  // kept from line to line: its room is reused
    };
    std::array<Held, kRoom> held_;
    std::size_t count_ = 0;
};

// Marks the items with a physical count dated up to `last`: their godowns
// and batches are kept, since a count replaces the balance of one of them.
std::vector<char> counted_items(Books& books, const ItemIndex& at, int last) {
    std::vector<char> counted(books.items.size(), 0);
    // From the voucher types inwards: the physical counts are found by type
    // and date instead of passing over every voucher of the period.
    db::Statement st(books.db,
                     "SELECT DISTINCT i.item FROM vtypes t CROSS JOIN vouchers v ON v.vtype=t.id CROSS JOIN inv i "
                     "ON i.voucher=v.id WHERE t.base='Physical Stock' AND v.date<=? AND v.optional=0 AND "
                     "v.cancelled=0");
    st.bind_int(last);
    while (st.step())
        if (const std::size_t i = at.find(sqlite3_column_int64(st, 0)); i != ItemIndex::kNone) counted[i] = 1;
    return counted;
}

// A text column of the current row into a kept buffer.
void read_batch(sqlite3_stmt* st, int column, std::string& out) {
    const auto* bt = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    out.assign(bt ? bt : "", static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
}

// The batch of the current row of kWalkLinesSql, into a kept buffer.
void read_batch(sqlite3_stmt* st, std::string& batch) { read_batch(st, 4, batch); }

std::vector<StockEdge> fresh_states(Books& books, const StockEdgePlan& plan, int date) {
    // The patch of each stored edge up to `date`, by position in plan.stored.
    std::vector<StockEdge> patches;
    for (int d : plan.stored) {
        if (d > date) break;
        StockEdge e;
        e.date = d;
        e.patch = true;
        patches.push_back(std::move(e));
    }
    const auto stale_at = [&](int d, std::int64_t item) {
        const auto it = plan.stale.find(d);
        return it != plan.stale.end() && std::binary_search(it->second.begin(), it->second.end(), item);
    };
    db::Statement lines(books.db, kItemLinesSql);
    const VtypeKinds kinds(books);
    std::string state, batch;
    const std::vector<std::int64_t>& items = plan.stale.at(date);
    // The ids of the vouchers each item's lines are read from, by the date
    // after which they are read: with several items one look at the dates
    // saves reading every item's lines of the earlier years.
    std::map<int, std::pair<std::int64_t, std::int64_t>> ids;
    const auto ids_after = [&](int from) {
        if (items.size() < 2) return std::make_pair(std::int64_t{0}, std::numeric_limits<std::int64_t>::max());
        auto it = ids.find(from);
        if (it == ids.end()) {
            db::Statement st(books.db, kVoucherIdsSql);
            st.bind_int(from).bind_int(date);
            st.step();
            it = ids.emplace(from, std::make_pair(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1))).first;
        }
        return it->second;
    };
    for (std::int64_t item : items) {
        // The state as an edge keeps it: counted from the books' beginning,
        // every place with its batch.
        Valuation pass(books.company, books.company.books_from, true);
        int from = 0;
        bool based = false;
        for (std::size_t k = patches.size(); k-- > 0;) {
            const int d = patches[k].date;
            if (d >= date) continue;
            const EdgeItemRow row = read_edge_item(books, plan, d, item, state);
            if (row == EdgeItemRow::stale) continue;
            if (row == EdgeItemRow::state &&
                !pass.load(reinterpret_cast<const unsigned char*>(state.data()), state.size()))
                break;  // not a state this program reads: from the openings
            from = d;
            based = true;
            break;
        }
        if (!based) {
            pass = Valuation(books.company, books.company.books_from, true);
            db::Statement st(books.db, kItemOpeningsSql);
            st.bind_int(item);
            while (st.step()) {
                const std::int64_t godown = sqlite3_column_int64(st, 0);
                if (!books.godown_in_place(godown)) continue;
                pass.feed(0, sqlite3_column_double(st, 2), sqlite3_column_int64(st, 3), false, false, godown,
                          db::column_text(st, 1));
            }
        }
        // The edges between the base and `date` where the item is stale get
        // its state too, as the lines pass them.
        std::size_t next = 0;
        while (next < patches.size() && patches[next].date <= from) ++next;
        const auto save_until = [&](int before) {
            for (; next < patches.size() && patches[next].date < before; ++next)
                if (stale_at(patches[next].date, item)) save_state(pass, item, patches[next]);
        };
        const auto [lo, hi] = ids_after(from);
        lines.bind_int(item).bind_int(lo).bind_int(hi).bind_int(from).bind_int(date);
        while (lines.step()) {
            const int d = sqlite3_column_int(lines, 1);
            save_until(d);
            StockLine line;
            if (!line.read(books, kinds, lines.get())) continue;
            read_batch(lines.get(), batch);
            feed_line(pass, d, line, batch);
        }
        lines.run();
        save_until(INT_MAX);
    }
    return patches;
}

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

void each_stock_move(Books& books, int to, const std::function<void(const StockMove&)>& take) {
    // The items with a physical count up to `to` keep the running balance of
    // each godown and batch, which a count replaces.
    std::unordered_set<std::int64_t> counted;
    {
        db::Statement st(books.db,
                         "SELECT DISTINCT i.item FROM vtypes t CROSS JOIN vouchers v ON v.vtype=t.id CROSS JOIN inv i "
                         "ON i.voucher=v.id WHERE t.base='Physical Stock' AND v.date<=? AND v.optional=0 AND "
                         "v.cancelled=0");
        st.bind_int(to);
        while (st.step()) counted.insert(sqlite3_column_int64(st, 0));
    }
    std::map<std::tuple<std::int64_t, std::int64_t, std::string>, double> running;
    StockMove m;  // reused: its strings keep their room from row to row
    const auto pass = [&] {
        if (counted.count(m.item)) {
            double& r = running[{m.item, m.godown, m.batch}];
            if (m.physical) {
                m.qty = m.line_qty - r;
                m.amount = 0;
            }
            r += m.qty;
        }
        take(m);
    };
    {
        db::Statement st(books.db, kWalkOpeningsSql);
        m.type_name = "Opening";
        m.base = "Opening";
        while (st.step()) {
            m.godown = sqlite3_column_int64(st, 1);
            if (!books.godown_in_place(m.godown)) continue;
            m.item = sqlite3_column_int64(st, 0);
            read_batch(st, 2, m.batch);
            m.qty = sqlite3_column_double(st, 3);
            m.amount = sqlite3_column_int64(st, 4);
            pass();
        }
    }
    db::Statement st(books.db, kMovesSql);
    st.bind_int(to);
    while (st.step()) {
        const auto* b = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        const std::string_view base = b ? std::string_view(b, static_cast<std::size_t>(sqlite3_column_bytes(st, 2)))
                                        : std::string_view{};
        const double stored = sqlite3_column_double(st, 8);
        double qty = 0;
        bool physical = false;
        if (!line_quantity(base, stored, sqlite3_column_int(st, 10), sqlite3_column_bytes(st, 11) > 0, qty, physical))
            continue;
        const std::int64_t godown = sqlite3_column_int64(st, 6);
        if (!books.godown_in_place(godown)) continue;
        m.date = sqlite3_column_int(st, 0);
        m.voucher = sqlite3_column_int64(st, 1);
        read_batch(st, 12, m.type_name);
        read_batch(st, 3, m.number);
        m.party = sqlite3_column_int64(st, 4);
        m.item = sqlite3_column_int64(st, 5);
        m.godown = godown;
        read_batch(st, 7, m.batch);
        m.qty = qty;
        m.amount = sqlite3_column_int64(st, 9);
        m.physical = physical;
        m.line_qty = stored;
        m.base.assign(base);
        pass();
    }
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
// counts also keep the running balances of their godowns and batches, which
// a count replaces.
std::int64_t Books::closing_stock(int date) { return closing_stocks({date})[0]; }

// One walk for several dates (in any order): when the walk passes a date,
// each item is valued on that date from its state so far, which stays as it is.
// The values kept beside stored edges (stock_edges.h) are read as they are;
// the walk values the other dates and keeps those that fall on an edge.
std::vector<std::int64_t> Books::closing_stocks(std::vector<int> dates) {
    std::vector<std::int64_t> out(dates.size(), 0);
    std::vector<int> rest;
    std::vector<std::size_t> at;
    const std::vector<std::optional<std::int64_t>> kept = stored_stock_values(*this, dates);
    for (std::size_t k = 0; k < dates.size(); ++k) {
        if (kept[k]) {
            out[k] = *kept[k];
        } else {
            rest.push_back(dates[k]);
            at.push_back(k);
        }
    }
    if (rest.empty()) return out;
    const std::int64_t changes = db.changes();
    const std::uint64_t rollbacks = db.rollbacks();
    ClosingStockWalk walk(*this, rest);
    while (walk.step(1 << 20)) {
    }
    const std::vector<std::int64_t>& values = walk.values();
    for (std::size_t j = 0; j < at.size(); ++j) out[at[j]] = values[j];
    keep_stock_values(*this, rest, values, changes, rollbacks);
    return out;
}

struct ClosingStockWalk::State {
    Books& books;
    std::vector<int> dates;
    std::vector<std::int64_t> result;
    std::vector<std::size_t> order;  // indexes of `dates`, earliest first
    std::size_t next = 0;            // the next date of `order` to value
    ItemIndex at;
    VtypeKinds kinds;
    std::vector<Valuation> passes;
    std::vector<char> counted;       // items with physical counts: their godowns and batches are kept
    std::optional<EdgeWalk> edges;
    std::optional<db::Statement> lines;
    std::int64_t rows = 0;
    bool setting_up = false;         // the steps are setting the walk up to start before `beginning`
    int beginning = 0;
    bool restoring = false;          // the steps are restoring the edge the walk starts from
    // The steps are storing edges that lie before this date, the lines let
    // go (INT_MAX: those left at the walk's end); 0 while they read lines.
    int storing = 0;
    bool over = false;
    const std::string no_batch;
    std::string batch;
    PendingLines pending;            // lines read, not yet fed

    State(Books& b, std::vector<int> d)
        : books(b), dates(std::move(d)), result(dates.size(), 0), at(b.items), kinds(b) {}

    void value_on(std::size_t k) {
        std::int64_t total = 0;
        for (std::size_t i = 0; i < books.items.size(); ++i) total += passes[i].closing_value(&books.items[i], dates[k]);
        result[k] = total;
    }

    int last_date() const { return dates[order.back()]; }

    void make_passes() {
        passes.clear();
        passes.reserve(books.items.size());
        for (std::size_t i = 0; i < books.items.size(); ++i)
            passes.emplace_back(books.company, books.company.books_from, counted[i] != 0);
    }

    // Sets the walk up to read the lines after the stored edge nearest
    // before `need` (or from the books' beginning) up to the last date, in
    // the next two steps: finding the edges to start from and to store takes
    // one (5-6 ms on a large file read for the first time), making every
    // item's pass the other. The edge is then restored by the steps that
    // follow, a part at a time.
    void begin(int need) {
        setting_up = true;
        beginning = need;
        edges.reset();
    }

    // A step of the setting up.
    void set_up_some() {
        if (!edges) {
            edges.emplace(books, beginning, last_date(), true);
            return;
        }
        setting_up = false;
        // A walk that stores edges keeps every item's places as a stored
        // state holds them.
        if (edges->storing()) counted.assign(books.items.size(), 1);
        make_passes();
        restoring = edges->begin_restore(books);
        if (!restoring) open();
    }

    // Restores a part of the edge; once it is read the walk opens its lines.
    void restore_some() {
        if (edges->restore_some(at, passes, stock_edge_items_per_step())) return;
        restoring = false;
        if (edges->start() == 0) make_passes();  // a state could not be read
        open();
    }

    // Feeds the openings when the walk starts from the books' beginning, and
    // opens the lines after the start.
    void open() {
        if (edges->start() == 0) {
            db::Statement st(books.db, kWalkOpeningsSql);
            while (st.step()) {
                const std::size_t i = at.find(sqlite3_column_int64(st, 0));
                if (i == ItemIndex::kNone) continue;
                const std::int64_t godown = sqlite3_column_int64(st, 1);
                if (!books.godown_in_place(godown)) continue;
                passes[i].feed(0, sqlite3_column_double(st, 3), sqlite3_column_int64(st, 4), false, false, godown,
                               counted[i] ? db::column_text(st, 2) : no_batch);
            }
        }
        read_lines_after(edges->start());
    }

    void read_lines_after(int date) {
        lines.emplace(books.db, kWalkLinesSql);
        lines->bind_int(date).bind_int(last_date());
    }

    // Stores a part of the edges due before `storing`; once they are stored
    // the walk reads its lines again from that date on, or ends.
    void store_some() {
        if (!edges->reach(storing, books, at, passes, stock_edge_items_per_step())) return;
        if (storing == INT_MAX) {
            edges->stop(books);
            over = true;
        } else {
            read_lines_after(storing - 1);  // dates are whole numbers: the lines from `storing` on
        }
        storing = 0;
    }

    // After the dates before a line dated `row_date` are valued: when an
    // edge stored after that line lies before the next date to value, the
    // walk goes on from there instead of reading the lines in between.
    bool jump(int row_date) {
        const int e = edges->stored_before(dates[order[next]]);
        if (e < row_date) return false;
        lines.reset();
        edges->stop(books);
        begin(dates[order[next]]);
        return true;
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
    s.counted = counted_items(books, s.at, s.last_date());
    s.begin(s.dates[s.order.front()]);
}

ClosingStockWalk::~ClosingStockWalk() = default;

bool ClosingStockWalk::done() const { return s_->over; }

std::int64_t ClosingStockWalk::rows_read() const { return s_->rows; }

const std::vector<std::int64_t>& ClosingStockWalk::values() const { return s_->result; }

bool ClosingStockWalk::step(std::size_t rows) {
    State& s = *s_;
    if (s.over) return false;
    // The steps that set the walk up read no line.
    if (s.setting_up) {
        s.set_up_some();
        return true;
    }
    // The step that ends the restoring goes on with the lines.
    if (s.restoring && (s.restore_some(), s.restoring)) return true;
    // A step stores a part of the edges due; the one that stores the last
    // goes on with the lines.
    if (s.storing) {
        s.store_some();
        if (s.storing) return true;
        if (s.over) return false;
    }
    Books& books = s.books;
    for (std::size_t n = std::max<std::size_t>(rows, 1); n > 0; --n) {
        db::Statement& st = *s.lines;
        if (!st.step()) {
            s.pending.feed_all();
            while (s.next < s.order.size()) s.value_on(s.order[s.next++]);
            s.lines.reset();
            s.storing = INT_MAX;
            s.store_some();
            return !s.over;
        }
        const int row_date = sqlite3_column_int(st, 1);
        // What follows on a new date (edges kept, dates valued) sees every
        // line before it fed.
        s.pending.feed_unless_of(row_date);
        if (s.edges->due(row_date)) {
            // The edges are stored by the next steps, with the lines let go;
            // this line is read again after them.
            s.lines.reset();
            s.storing = row_date;
            return true;
        }
        ++s.rows;
        bool valued = false;
        while (s.next + 1 < s.order.size() && s.dates[s.order[s.next]] < row_date) {
            s.value_on(s.order[s.next++]);
            valued = true;
        }
        // A jump sets the walk up again in the steps after.
        if (valued && s.jump(row_date)) return true;
        const std::size_t i = s.at.find(sqlite3_column_int64(st, 0));
        if (i == ItemIndex::kNone) continue;
        StockLine line;
        if (!line.read(books, s.kinds, st.get())) continue;
        if (s.pending.full()) s.pending.feed_all();
        // Items never counted keep one balance: their batches are not read.
        if (!s.counted[i]) {
            s.pending.add(s.passes[i], row_date, line, s.no_batch);
            continue;
        }
        read_batch(st.get(), s.batch);
        s.pending.add(s.passes[i], row_date, line, s.batch);
    }
    s.pending.feed_all();
    return true;
}

// ---- every item's figures of a period in one pass ---------------------------------

struct StockValuesWalk::State {
    Books& books;
    int from, to;
    bool split;            // the period begins after the books: opening values are read on the way
    bool opened = false;   // the opening values have been read
    ItemIndex at;
    VtypeKinds kinds;
    std::vector<Valuation> passes;
    std::vector<std::int64_t> opening_values;
    std::optional<EdgeWalk> edges;
    std::optional<db::Statement> lines;
    std::int64_t rows = 0;
    bool over = false;
    // The figures are worked out and the steps let go of the items' states,
    // a part a step: all of them at once hold the window for 10 to 20 ms.
    bool letting_go = false;
    std::map<std::int64_t, StockValue> result;
    std::string batch;
    bool setting_up = false;  // the steps are setting the walk up
    bool restoring = false;  // the steps are restoring the edge the walk starts from
    // The steps are storing edges that lie before this date, the lines let
    // go (INT_MAX: those left at the walk's end); 0 while they read lines.
    int storing = 0;
    PendingLines pending;    // lines read, not yet fed

    State(Books& b, int f, int t)
        : books(b), from(f), to(t), split(b.company.books_from < f), at(b.items), kinds(b) {}

    void make_passes() {
        passes.clear();
        passes.reserve(books.items.size());
        for (std::size_t i = 0; i < books.items.size(); ++i)
            passes.emplace_back(books.company, from, true, books.company.books_from, split);
    }

    // A step of the setting up: the edges to start from and to store, then
    // every item's pass.
    void set_up_some() {
        if (!edges) {
            // The state as an edge keeps it is counted from the books'
            // beginning: a period that begins before the books has none.
            edges.emplace(books, split ? add_days(from, -1) : 0, to, split || from == books.company.books_from);
            return;
        }
        setting_up = false;
        make_passes();
        opening_values.assign(books.items.size(), 0);
        restoring = edges->begin_restore(books);
        if (!restoring) open();
    }

    // Restores a part of the edge; once it is read the walk opens its lines.
    void restore_some() {
        if (edges->restore_some(at, passes, stock_edge_items_per_step())) return;
        restoring = false;
        if (edges->start() == 0) make_passes();  // a state could not be read
        open();
    }

    // Feeds the openings when the walk starts from the books' beginning, and
    // opens the lines after the start.
    void open() {
        if (edges->start() == 0) {
            db::Statement st(books.db, kWalkOpeningsSql);
            while (st.step()) {
                const std::size_t i = at.find(sqlite3_column_int64(st, 0));
                if (i == ItemIndex::kNone) continue;
                const std::int64_t godown = sqlite3_column_int64(st, 1);
                if (!books.godown_in_place(godown)) continue;
                const std::int64_t amount = sqlite3_column_int64(st, 4);
                passes[i].feed(0, sqlite3_column_double(st, 3), amount, false, false, godown, db::column_text(st, 2));
                if (!split) opening_values[i] += amount;
            }
        }
        read_lines_after(edges->start());
    }

    void read_lines_after(int date) {
        lines.emplace(books.db, kWalkLinesSql);
        lines->bind_int(date).bind_int(to);
    }

    // Stores a part of the edges due before `storing`; once they are stored
    // the walk reads its lines again from that date on, or ends.
    void store_some() {
        if (!edges->reach(storing, books, at, passes, stock_edge_items_per_step())) return;
        if (storing == INT_MAX)
            finish();
        else
            read_lines_after(storing - 1);  // dates are whole numbers: the lines from `storing` on
        storing = 0;
    }

    // Each item's closing value of the day before the period, from the lines
    // read so far (all of them up to that day).
    void read_opening_values() {
        const int day_before = add_days(from, -1);
        for (std::size_t i = 0; i < passes.size(); ++i)
            opening_values[i] = passes[i].base_closing_value(&books.items[i], day_before);
        opened = true;
    }

    // After the last line and the edges stored: the figures. The items'
    // states are let go of by the steps after.
    void finish() {
        edges->stop(books);
        for (std::size_t i = 0; i < passes.size(); ++i) {
            StockValue v = passes[i].finish(&books.items[i], to);
            v.opening_value = opening_values[i];
            result[books.items[i].id] = std::move(v);
        }
        lines.reset();
        letting_go = true;
    }

    // Lets go of a part of the items' states; false once all are gone and
    // the walk is over.
    bool let_go_some() {
        for (std::size_t n = std::max<std::size_t>(stock_edge_items_per_step(), 1); n > 0 && !passes.empty(); --n)
            passes.pop_back();
        if (!passes.empty()) return true;
        std::vector<Valuation>().swap(passes);
        letting_go = false;
        over = true;
        return false;
    }
};

StockValuesWalk::StockValuesWalk(Books& books, int from, int to) : s_(std::make_unique<State>(books, from, to)) {
    State& s = *s_;
    if (to < from) {
        // No line of the period; every item as stock_value has it.
        for (const StockItem& item : books.items) s.result[item.id] = books.stock_value(item.id, from, to);
        s.over = true;
        return;
    }
    // The first two steps set the walk up, as the closing-stock walk's do.
    s.setting_up = true;
}

StockValuesWalk::~StockValuesWalk() = default;

bool StockValuesWalk::done() const { return s_->over; }

std::int64_t StockValuesWalk::rows_read() const { return s_->rows; }

std::map<std::int64_t, StockValue>& StockValuesWalk::values() { return s_->result; }

bool StockValuesWalk::step(std::size_t rows) {
    State& s = *s_;
    if (s.over) return false;
    if (s.letting_go) return s.let_go_some();
    // The steps that set the walk up read no line.
    if (s.setting_up) {
        s.set_up_some();
        return true;
    }
    if (s.restoring && (s.restore_some(), s.restoring)) return true;
    // A step stores a part of the edges due; the one that stores the last
    // goes on with the lines, or works out the figures at the walk's end.
    if (s.storing) {
        s.store_some();
        if (s.storing || s.letting_go) return true;
    }
    Books& books = s.books;
    db::Statement& st = *s.lines;
    for (std::size_t n = std::max<std::size_t>(rows, 1); n > 0; --n) {
        if (!st.step()) {
            s.pending.feed_all();
            if (s.split && !s.opened) s.read_opening_values();
            s.lines.reset();
            s.storing = INT_MAX;
            s.store_some();
            return true;
        }
        const int row_date = sqlite3_column_int(st, 1);
        // What follows on a new date (edges kept, opening values read) sees
        // every line before it fed.
        s.pending.feed_unless_of(row_date);
        if (s.edges->due(row_date)) {
            // The edges are stored by the next steps, with the lines let go;
            // this line is read again after them.
            s.lines.reset();
            s.storing = row_date;
            return true;
        }
        ++s.rows;
        if (s.split && !s.opened && row_date >= s.from) s.read_opening_values();
        const std::size_t i = s.at.find(sqlite3_column_int64(st, 0));
        if (i == ItemIndex::kNone) continue;
        StockLine line;
        if (!line.read(books, s.kinds, st.get())) continue;
        if (s.pending.full()) s.pending.feed_all();
        read_batch(st.get(), s.batch);
        s.pending.add(s.passes[i], row_date, line, s.batch);
    }
    s.pending.feed_all();
    return true;
}

// ---- the closing stock of several working places in one pass --------------------

struct PlacesStockWalk::State {
    Books& books;
    std::vector<PlaceDates> places;
    std::vector<std::vector<std::int64_t>> result;  // by place, then by its dates
    // Every (date, place, index of the date) to value, earliest first.
    struct Due {
        int date;
        std::uint32_t place, k;
    };
    std::vector<Due> due;
    std::size_t next = 0;
    ItemIndex at;
    VtypeKinds kinds;
    std::vector<char> counted;
    // The places whose walk reads each godown's lines, and those reading a
    // godown the books do not know.
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> by_godown;
    std::vector<std::uint32_t> unknown;
    // Each place's pass of every item it has met (an item never met is worth 0).
    std::vector<std::unordered_map<std::size_t, Valuation>> passes;
    std::optional<db::Statement> lines;
    std::int64_t rows = 0;
    bool over = false;
    const std::string no_batch;
    std::string batch;

    State(Books& b, std::vector<PlaceDates> p) : books(b), places(std::move(p)), at(b.items), kinds(b) {}

    const std::vector<std::uint32_t>& places_of(std::int64_t godown) const {
        const auto it = by_godown.find(godown);
        return it == by_godown.end() ? unknown : it->second;
    }

    void feed(std::int64_t godown, std::size_t i, int date, const StockLine& line, const std::string& batch_of) {
        for (std::uint32_t p : places_of(godown)) {
            auto it = passes[p].find(i);
            if (it == passes[p].end())
                it = passes[p].try_emplace(i, books.company, books.company.books_from, counted[i] != 0).first;
            feed_line(it->second, date, line, batch_of);
        }
    }

    void value(const Due& d) {
        std::int64_t total = 0;
        for (const auto& [i, pass] : passes[d.place]) total += pass.closing_value(&books.items[i], d.date);
        result[d.place][d.k] = total;
    }
};

PlacesStockWalk::PlacesStockWalk(Books& books, std::vector<PlaceDates> places)
    : s_(std::make_unique<State>(books, std::move(places))) {
    State& s = *s_;
    const std::int64_t branch = books.working_branch, tender = books.working_tender;
    std::int64_t unknown = 1;
    for (const Godown& g : books.godowns) unknown = std::max(unknown, g.id + 1);
    s.passes.resize(s.places.size());
    s.result.resize(s.places.size());
    for (std::uint32_t p = 0; p < s.places.size(); ++p) {
        const PlaceDates& place = s.places[p];
        s.result[p].assign(place.dates.size(), 0);
        for (std::uint32_t k = 0; k < place.dates.size(); ++k) s.due.push_back({place.dates[k], p, k});
        books.working_branch = place.branch;
        books.working_tender = place.tender;
        for (const Godown& g : books.godowns)
            if (books.godown_in_place(g.id)) s.by_godown[g.id].push_back(p);
        if (books.godown_in_place(unknown)) s.unknown.push_back(p);
    }
    books.working_branch = branch;
    books.working_tender = tender;
    // A godown no place reads still needs its entry, or it would count as unknown.
    for (const Godown& g : books.godowns) s.by_godown.try_emplace(g.id);
    std::stable_sort(s.due.begin(), s.due.end(), [](const State::Due& x, const State::Due& y) { return x.date < y.date; });
    if (s.due.empty()) {
        s.over = true;
        return;
    }
    const int last = s.due.back().date;
    s.counted = counted_items(books, s.at, last);
    db::Statement st(books.db, kWalkOpeningsSql);
    while (st.step()) {
        const std::size_t i = s.at.find(sqlite3_column_int64(st, 0));
        if (i == ItemIndex::kNone) continue;
        StockLine line;
        line.qty = sqlite3_column_double(st, 3);
        line.amount = sqlite3_column_int64(st, 4);
        line.godown = sqlite3_column_int64(st, 1);
        if (s.counted[i]) {
            const std::string b = db::column_text(st, 2);
            s.feed(line.godown, i, 0, line, b);
        } else {
            s.feed(line.godown, i, 0, line, s.no_batch);
        }
    }
    s.lines.emplace(books.db, kWalkLinesSql);
    s.lines->bind_int(0).bind_int(last);
}

PlacesStockWalk::~PlacesStockWalk() = default;

bool PlacesStockWalk::done() const { return s_->over; }

std::int64_t PlacesStockWalk::rows_read() const { return s_->rows; }

const std::vector<std::vector<std::int64_t>>& PlacesStockWalk::values() const { return s_->result; }

bool PlacesStockWalk::step(std::size_t rows) {
    State& s = *s_;
    if (s.over) return false;
    db::Statement& st = *s.lines;
    for (std::size_t n = std::max<std::size_t>(rows, 1); n > 0; --n) {
        if (!st.step()) {
            while (s.next < s.due.size()) s.value(s.due[s.next++]);
            s.lines.reset();
            s.passes.clear();
            s.over = true;
            return false;
        }
        ++s.rows;
        const int row_date = sqlite3_column_int(st, 1);
        while (s.next < s.due.size() && s.due[s.next].date < row_date) s.value(s.due[s.next++]);
        const std::size_t i = s.at.find(sqlite3_column_int64(st, 0));
        if (i == ItemIndex::kNone) continue;
        StockLine line;
        if (!line.read_any(s.kinds, st.get())) continue;
        if (s.places_of(line.godown).empty()) continue;
        if (!s.counted[i]) {
            s.feed(line.godown, i, row_date, line, s.no_batch);
            continue;
        }
        read_batch(st.get(), s.batch);
        s.feed(line.godown, i, row_date, line, s.batch);
    }
    return true;
}

std::map<std::int64_t, StockValue> all_stock_values(Books& books, int from, int to) {
    StockValuesWalk walk(books, from, to);
    while (walk.step(1 << 20)) {
    }
    return std::move(walk.values());
}

std::size_t& stock_edge_items_per_step() {
    // About 30 ms of states on the million-voucher company.
    static std::size_t items = 500;
    return items;
}

std::int64_t item_openings_value(Books& books) {
    db::Statement st(books.db,
                     "SELECT godown, SUM(amount) FROM item_openings WHERE item IN (SELECT id FROM items) GROUP BY "
                     "godown");
    std::int64_t sum = 0;
    while (st.step())
        if (books.godown_in_place(sqlite3_column_int64(st, 0))) sum += sqlite3_column_int64(st, 1);
    return sum;
}

AllPlaces::AllPlaces(Books& b) : books_(b), branch_(b.working_branch), tender_(b.working_tender) {
    books_.working_branch = 0;
    books_.working_tender = 0;
}

AllPlaces::~AllPlaces() {
    books_.working_branch = branch_;
    books_.working_tender = tender_;
}
