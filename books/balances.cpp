// Read queries over stored vouchers: ledger totals, bills and open items,
// pending orders and notes, the voucher register, opening rows.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "books/books.h"
#include "books/ledger_month.h"
#include "foundation/util.h"

namespace {

// The first day of the financial year (by the company's year start) that
// holds the date.
int fy_start_of(int fy_from, int date) {
    int s = fy_from % 10000 + date / 10000 * 10000;
    if (date < s) s -= 10000;
    return s;
}

bool is_pl_nature(char nature) { return nature == 'I' || nature == 'E'; }

std::int64_t col64(sqlite3_stmt* st, int i) { return sqlite3_column_int64(st, i); }

// Appends an item first-in first-out: it first settles the oldest items of
// the opposite sign, and what is left of it joins the end of the list.
void set_off(std::deque<OpenItem>& list, OpenItem item) {
    while (item.amount != 0 && !list.empty() && ((list.front().amount > 0) != (item.amount > 0)) &&
           list.front().amount != 0) {
        OpenItem& first = list.front();
        const std::int64_t a = first.amount < 0 ? -first.amount : first.amount;
        const std::int64_t b = item.amount < 0 ? -item.amount : item.amount;
        const std::int64_t c = a < b ? a : b;
        first.amount += first.amount > 0 ? -c : c;
        item.amount += item.amount > 0 ? -c : c;
        if (first.amount == 0) list.pop_front();
    }
    if (item.amount != 0) list.push_back(std::move(item));
}

}  // namespace

// Both totals read whole months from the ledger_month summary and only the
// edge months and the post-dated vouchers from the entries (ledger_month.cpp);
// the figures are those of the plain query over the entries.
LedgerTotals Books::ledger_totals(std::int64_t ledger_id, int from, int to) {
    LedgerTotals out;
    const bool pl = is_pl_nature(ledger_nature(ledger_id));
    const int s = fy_start_of(company.fy_from, from);
    if (const Ledger* led = ledger_by_id(ledger_id)) {
        if (!pl || company.books_from >= s) out.opening = ledger_opening(*led);
    }
    if (ledger_id == 0) return out;
    auto add_net = [&](int a, int b) {
        for (const auto& [id, x] : ledger_range_sums(*this, ledger_id, a, b)) out.opening += x.dr - x.cr;
    };
    if (!pl) add_net(0, add_days(s, -1));
    add_net(s, add_days(from, -1));
    for (const auto& [id, x] : ledger_range_sums(*this, ledger_id, from, to)) {
        out.debit += x.dr;
        out.credit += x.cr;
    }
    return out;
}

std::unordered_map<std::int64_t, LedgerTotals> Books::moved_ledger_totals(int from, int to) {
    std::unordered_map<std::int64_t, LedgerTotals> out;
    const int s = fy_start_of(company.fy_from, from);
    auto is_pl = [&](std::int64_t id) { return ledger_by_id(id) && is_pl_nature(ledger_nature(id)); };
    // A ledger's record begins with its opening, as all_ledger_totals gives it.
    auto record = [&](std::int64_t id) -> LedgerTotals& {
        auto [it, fresh] = out.try_emplace(id);
        if (fresh)
            if (const Ledger* l = ledger_by_id(id); l && (!is_pl(id) || company.books_from >= s))
                it->second.opening = ledger_opening(*l);
        return it->second;
    };
    for (const auto& [id, x] : ledger_range_sums(*this, 0, 0, add_days(s, -1))) {
        LedgerTotals& t = record(id);
        if (!is_pl(id)) t.opening += x.dr - x.cr;
    }
    for (const auto& [id, x] : ledger_range_sums(*this, 0, s, add_days(from, -1))) record(id).opening += x.dr - x.cr;
    for (const auto& [id, x] : ledger_range_sums(*this, 0, from, to)) {
        LedgerTotals& t = record(id);
        t.debit += x.dr;
        t.credit += x.cr;
    }
    return out;
}

// The records moved_ledger_totals gives and the opening-only records of the
// other ledgers, made in one walk over the masters: each ledger's nature is
// looked up once and its sums found by id in tables (LedgerSumTable), with
// no record of every ledger in between.
std::vector<int> ledger_totals_top_months(Books& books, int from, int to) {
    // The ranges all_ledger_totals sums, in its order.
    const int s = fy_start_of(books.company.fy_from, from);
    std::vector<int> out;
    for (const auto& [a, b] : {std::pair{0, add_days(s, -1)}, {s, add_days(from, -1)}, {from, to}})
        if (const int hi = range_sums_top_month(books, a, b); hi != 0) out.push_back(hi);
    return out;
}

namespace {

std::int64_t top_ledger_id(const Books& books) {
    std::int64_t top = 0;
    for (const Ledger& l : books.ledgers) top = std::max(top, l.id);
    return top;
}

}  // namespace

LedgerTotalsWalk::LedgerTotalsWalk(Books& books, int from, int to, HeldBackBalances* held_back)
    : books_(books),
      from_(from),
      to_(to),
      year_(fy_start_of(books.company.fy_from, from)),
      held_back_(held_back),
      before_year_(top_ledger_id(books), books.ledgers.size()),
      in_year_(before_year_),  // empty, of the same room
      period_(before_year_) {}

bool LedgerTotalsWalk::step() {
    switch (stage_++) {
    case 0: add_range_sums(books_, 0, add_days(year_, -1), before_year_); return true;
    case 1: add_range_sums(books_, year_, add_days(from_, -1), in_year_); return true;
    case 2: add_range_sums(books_, from_, to_, period_); return true;
    case 3: make_records(); return false;
    default: return false;
    }
}

void LedgerTotalsWalk::make_records() {
    // How many of each table's ledgers are in the masters.
    std::size_t found[3] = {0, 0, 0};
    for (const Ledger& l : books_.ledgers) {
        const bool pl = is_pl_nature(books_.ledger_nature(l.id));
        LedgerTotals t;
        if (!pl || books_.company.books_from >= year_)
            t.opening = books_.ledger_opening(l);
        else if (held_back_)
            if (const std::int64_t opening = books_.ledger_opening(l); opening != 0) (*held_back_)[l.id] += opening;
        if (const DrCr* x = before_year_.find(l.id)) {
            ++found[0];
            if (!pl)
                t.opening += x->dr - x->cr;
            else if (held_back_)
                (*held_back_)[l.id] += x->dr - x->cr;
        }
        if (const DrCr* x = in_year_.find(l.id)) {
            ++found[1];
            t.opening += x->dr - x->cr;
        }
        if (const DrCr* x = period_.find(l.id)) {
            ++found[2];
            t.debit += x->dr;
            t.credit += x->cr;
        }
        out_.emplace_hint(out_.end(), l.id, t);
    }
    // Entries of ledgers missing from the masters: no opening, every sum
    // before the period in the opening.
    if (found[0] == before_year_.size() && found[1] == in_year_.size() && found[2] == period_.size()) return;
    std::unordered_map<std::int64_t, LedgerTotals> missing;
    before_year_.each([&](std::int64_t id, const DrCr& x) {
        if (!books_.ledger_by_id(id)) missing[id].opening += x.dr - x.cr;
    });
    in_year_.each([&](std::int64_t id, const DrCr& x) {
        if (!books_.ledger_by_id(id)) missing[id].opening += x.dr - x.cr;
    });
    period_.each([&](std::int64_t id, const DrCr& x) {
        if (!books_.ledger_by_id(id)) {
            LedgerTotals& t = missing[id];
            t.debit += x.dr;
            t.credit += x.cr;
        }
    });
    for (const auto& [id, t] : missing) out_.emplace(id, t);
}

std::map<std::int64_t, LedgerTotals> Books::all_ledger_totals(int from, int to, HeldBackBalances* held_back) {
    LedgerTotalsWalk walk(*this, from, to, held_back);
    while (walk.step()) {
    }
    return walk.take();
}

bool Books::vouchers_before(int date) {
    return db::query_int(db, "SELECT EXISTS(SELECT 1 FROM vouchers WHERE date<?)", date, true) != 0;
}

// Bills of one date come in the order they were first recorded (their lowest
// row id), so the same books always give the same list and the same set-off.
std::vector<OpenItem> Books::pending_bills(std::int64_t ledger_id, int date) {
    std::string sql =
        "SELECT b.ledger, COALESCE(b.name,''), MIN(COALESCE(v.date,b.date)), MAX(b.due), SUM(b.amount), "
        "MIN(COALESCE(b.voucher,0)) FROM bills b LEFT JOIN vouchers v ON v.id=b.voucher WHERE (b.voucher IS NULL OR "
        "(v.date<=? AND " +
        posting_filter("v") + "))";
    if (ledger_id != 0) sql += " AND b.ledger=?";
    sql += " GROUP BY b.ledger, CASE WHEN b.kind='On Account' THEN '' ELSE b.name END HAVING SUM(b.amount)<>0 "
           "ORDER BY 3, MIN(b.id)";
    db::Statement st(db, sql);
    st.bind_int(date);
    if (ledger_id != 0) st.bind_int(ledger_id);
    std::vector<OpenItem> out;
    while (st.step()) {
        OpenItem it;
        it.ledger = col64(st, 0);
        it.name = db::column_text(st, 1);
        it.date = sqlite3_column_int(st, 2);
        it.due = sqlite3_column_int(st, 3);
        it.amount = col64(st, 4);
        it.voucher = col64(st, 5);
        out.push_back(std::move(it));
    }
    return out;
}

std::vector<OpenItem> Books::open_items(std::int64_t ledger_id, int date) {
    OpenItemsReader reader(*this, ledger_id, date);
    while (reader.read(0)) {
    }
    return reader.take();
}

OpenItemsReader::OpenItemsReader(Books& books, std::int64_t ledger_id, int date)
    : books_(books), ledger_(ledger_id), date_(date) {
    const Ledger* led = books.ledger_by_id(ledger_id);
    if (!led) {
        done_ = true;
        return;
    }
    found_ = true;
    opening_ = led->opening;
    credit_days_ = led->credit_days;
    billwise_ = led->billwise &&
                db::query_int(books.db, "SELECT EXISTS(SELECT 1 FROM bills WHERE ledger=?)", ledger_id, true) != 0;
    // Every entry of the ledger in the order of its index, with whether its
    // voucher counts: a part reads a fixed number of entries however few of
    // them count. A voucher's entries are summed as they come, also when a
    // part ends among them.
    sql_ = "SELECT e.voucher, e.id, e.amount, v.date, t.name || ' ' || COALESCE(v.number,''), (v.date<=? AND " +
           books.posting_filter("v") +
           ") FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype WHERE e.ledger=? AND "
           "(e.voucher, e.id)>(?, ?) ORDER BY e.voucher, e.id LIMIT ?";
}

bool OpenItemsReader::read(std::size_t entries) {
    if (done_) return false;
    if (billwise_) {
        std::vector<OpenItem> bills = books_.pending_bills(ledger_, date_);
        for (const OpenItem& b : bills)
            if (!b.name.empty()) set_off(list_, b);
        for (const OpenItem& b : bills)
            if (b.name.empty()) set_off(list_, b);
        done_ = true;
        return false;
    }
    db::Statement st(books_.db, sql_);
    st.bind_int(date_).bind_int(ledger_).bind_int(after_voucher_).bind_int(after_entry_);
    st.bind_int(entries == 0 ? -1 : static_cast<std::int64_t>(entries));
    std::size_t got = 0;
    while (st.step()) {
        ++got;
        after_voucher_ = col64(st, 0);
        after_entry_ = col64(st, 1);
        if (sqlite3_column_int(st, 5) == 0) continue;
        if (vouchers_.empty() || vouchers_.back().id != after_voucher_)
            vouchers_.push_back(Voucher{after_voucher_, sqlite3_column_int(st, 3), trim(db::column_text(st, 4)), 0});
        vouchers_.back().sum += col64(st, 2);
    }
    if (entries != 0 && got == entries) return true;
    done_ = true;
    return false;
}

std::vector<OpenItem> OpenItemsReader::take() {
    if (found_ && !billwise_) {
        const int from = books_.company.books_from;
        if (opening_ != 0)
            set_off(list_, OpenItem{ledger_, "Opening Balance", from, add_days(from, credit_days_), opening_, 0});
        std::sort(vouchers_.begin(), vouchers_.end(),
                  [](const Voucher& a, const Voucher& b) { return a.date != b.date ? a.date < b.date : a.id < b.id; });
        for (Voucher& v : vouchers_) {
            if (v.sum == 0) continue;
            set_off(list_, OpenItem{ledger_, std::move(v.name), v.date, add_days(v.date, credit_days_), v.sum, v.id});
        }
        vouchers_.clear();
    }
    std::vector<OpenItem> out(std::make_move_iterator(list_.begin()), std::make_move_iterator(list_.end()));
    list_.clear();
    return out;
}

namespace {

constexpr double kQtyDone = 0.000000001;

// An order or tracking line of the pending queries: number, voucher, date,
// party, item, godown, quantity, rate and due date in columns 0 to 8.
PendingOrder pending_line(db::Statement& st, const std::string& base) {
    PendingOrder p;
    p.number = db::column_text(st, 0);
    p.voucher = col64(st, 1);
    p.date = sqlite3_column_int(st, 2);
    p.party = col64(st, 3);
    p.item = col64(st, 4);
    p.godown = col64(st, 5);
    p.qty = sqlite3_column_double(st, 6);
    p.rate = sqlite3_column_double(st, 7);
    p.due = sqlite3_column_int(st, 8);
    p.base = base;
    return p;
}

// The lines whose quantity is not yet met; done sums what met one line
// (parameters: number, item, date).
std::vector<PendingOrder> still_open(std::vector<PendingOrder> lines, db::Statement& done, int date) {
    std::vector<PendingOrder> out;
    for (PendingOrder& p : lines) {
        done.bind_text(p.number).bind_int(p.item).bind_int(date);
        p.done = done.step() ? sqlite3_column_double(done, 0) : 0;
        done.run();
        if (p.qty - p.done > kQtyDone) out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

std::vector<PendingOrder> Books::pending_orders(const std::string& base, std::int64_t party, int date) {
    std::vector<PendingOrder> lines;
    {
        db::Statement st(db,
                         "SELECT i.order_no, v.id, v.date, v.party, i.item, i.godown, i.qty, i.rate, i.due FROM inv i "
                         "JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype WHERE t.base=? AND "
                         "v.date<=? AND v.cancelled=0 AND v.optional=0 AND (?=0 OR v.party=?) ORDER BY v.date, v.id, "
                         "i.seq");
        st.bind_text(base).bind_int(date).bind_int(party).bind_int(party);
        while (st.step()) {
            lines.push_back(pending_line(st, base));
        }
    }
    db::Statement done(db,
                       "SELECT COALESCE(SUM(i.qty),0) FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON "
                       "t.id=v.vtype WHERE i.order_no=? AND i.item=? AND t.base NOT IN ('Sales Order','Purchase Order') "
                       "AND v.cancelled=0 AND v.optional=0 AND v.date<=? AND NOT (t.base IN ('Sales','Purchase') AND "
                       "COALESCE(i.tracking_no,'')<>'')");
    return still_open(std::move(lines), done, date);
}

std::vector<PendingOrder> Books::pending_tracking(const std::string& base, std::int64_t party, int date) {
    std::vector<PendingOrder> lines;
    {
        db::Statement st(db,
                         "SELECT i.tracking_no, v.id, v.date, v.party, i.item, i.godown, i.qty, i.rate, i.due, "
                         "COALESCE(i.order_no,'') FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON "
                         "t.id=v.vtype WHERE t.base=? AND v.date<=? AND v.cancelled=0 AND v.optional=0 AND (?=0 OR "
                         "v.party=?) ORDER BY v.date, v.id, i.seq");
        st.bind_text(base).bind_int(date).bind_int(party).bind_int(party);
        while (st.step()) {
            PendingOrder p = pending_line(st, base);
            p.order_no = db::column_text(st, 9);
            lines.push_back(std::move(p));
        }
    }
    db::Statement done(db,
                       "SELECT COALESCE(SUM(i.qty),0) FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON "
                       "t.id=v.vtype WHERE i.tracking_no=? AND i.item=? AND t.base IN ('Sales','Purchase','Credit "
                       "Note','Debit Note') AND v.cancelled=0 AND v.optional=0 AND v.date<=?");
    return still_open(std::move(lines), done, date);
}

std::vector<BillAlloc> Books::opening_bills(std::int64_t ledger_id) {
    db::Statement st(db, "SELECT id,kind,name,due,amount FROM bills WHERE ledger=? AND voucher IS NULL ORDER BY id");
    st.bind_int(ledger_id);
    std::vector<BillAlloc> out;
    while (st.step()) {
        BillAlloc b;
        b.id = col64(st, 0);
        b.kind = db::column_text(st, 1);
        b.name = db::column_text(st, 2);
        b.due = sqlite3_column_int(st, 3);
        b.amount = col64(st, 4);
        out.push_back(std::move(b));
    }
    return out;
}

std::vector<ItemOpening> Books::item_openings(std::int64_t item_id) {
    db::Statement st(db,
                     "SELECT id,item,godown,COALESCE(batch,''),qty,rate,amount FROM item_openings WHERE item=? ORDER "
                     "BY id");
    st.bind_int(item_id);
    std::vector<ItemOpening> out;
    while (st.step()) {
        ItemOpening o;
        o.id = col64(st, 0);
        o.item = col64(st, 1);
        o.godown = col64(st, 2);
        o.batch = db::column_text(st, 3);
        o.qty = sqlite3_column_double(st, 4);
        o.rate = sqlite3_column_double(st, 5);
        o.amount = col64(st, 6);
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<VoucherRow> Books::voucher_register(int from, int to, const std::string& base, std::int64_t ledger_id,
                                                std::int64_t vtype_id) {
    std::vector<VoucherRow> out;
    each_voucher_row(from, to, base, ledger_id, vtype_id, [&out](const VoucherRow& r) { out.push_back(r); });
    return out;
}

void Books::each_voucher_row(int from, int to, const std::string& base, std::int64_t ledger_id,
                             std::int64_t vtype_id, const std::function<void(const VoucherRow&)>& each) {
    // The types asked for. A voucher's type name and base come from the
    // masters in memory: the types are few, a join per voucher is not needed.
    std::vector<std::int64_t> of_base;
    if (!base.empty()) {
        for (const VoucherType& t : vtypes)
            if (t.base == base) of_base.push_back(t.id);
        if (of_base.empty()) return;
    }
    bool inventory_asked = base.empty() || is_inventory_base(base);
    if (vtype_id != 0) {
        const VoucherType* t = vtype_by_id(vtype_id);
        inventory_asked = inventory_asked && t && is_inventory_base(t->base);
    }
    // Orders, notes and stock journals are worth their own item lines (those
    // of no entry), summed first so that each row is whole when handed over.
    // From the types inwards (CROSS JOIN fixes the order): the item lines of
    // no entry are found by voucher, never by a pass over all of them.
    std::unordered_map<std::int64_t, std::int64_t> own;
    if (inventory_asked) {
        std::vector<std::string> bases;
        std::string marks;
        for (const std::string& b : voucher_base_types())
            if (is_inventory_base(b)) {
                marks += marks.empty() ? "?" : ",?";
                bases.push_back(b);
            }
        db::Statement lines(db,
                            "SELECT v.id, SUM(i.amount) FROM vtypes t CROSS JOIN vouchers v ON v.vtype=t.id CROSS JOIN "
                            "inv i ON i.voucher=v.id WHERE t.base IN (" +
                                marks + ") AND v.date BETWEEN ? AND ? AND i.entry IS NULL GROUP BY v.id");
        for (const std::string& b : bases) lines.bind_text(b);
        lines.bind_int(from).bind_int(to);
        while (lines.step()) own[col64(lines, 0)] = col64(lines, 1);
    }
    // Two passes. The period's vouchers first, in date order, kept compact;
    // then their entries, read along the entries' index by runs of voucher
    // ids (a voucher id's entries come in entry order), rather than sought
    // voucher by voucher: a month of vouchers is mostly one run of ids, and
    // the few vouchers of other dates inside a run are passed over.
    std::string sql =
        "SELECT v.id,v.date,v.vtype,v.number,v.party,v.optional,v.postdated,v.cancelled FROM vouchers v "
        "WHERE v.date BETWEEN ? AND ?" +
        place_condition("v");
    if (!of_base.empty()) {
        sql += " AND v.vtype IN (?";
        for (std::size_t k = 1; k < of_base.size(); ++k) sql += ",?";
        sql += ")";
    }
    if (vtype_id != 0) sql += " AND v.vtype=?";
    if (ledger_id != 0) sql += " AND (v.party=? OR EXISTS(SELECT 1 FROM entries x WHERE x.voucher=v.id AND x.ledger=?))";
    sql += " ORDER BY v.date, v.id";
    // A voucher as read: its type (one of known type only; the others are
    // left out), number (a span of `numbers`), party, first entry and the sum
    // of its party's entries.
    struct Head {
        std::int64_t id = 0;
        std::int64_t party = 0;
        std::int64_t first_ledger = 0;  // 0 for a voucher without entries
        std::int64_t first_amount = 0;
        std::int64_t party_sum = 0;
        const VoucherType* type = nullptr;
        std::uint32_t number_at = 0, number_size = 0;
        int date = 0;
        bool entry_seen = false;  // its first entry is read
        bool party_seen = false;  // an entry of its party is read
        bool optional = false, postdated = false, cancelled = false;
    };
    std::vector<Head> heads;
    std::string numbers;
    {
        db::Statement st(db, sql);
        st.bind_int(from).bind_int(to);
        for (std::int64_t id : of_base) st.bind_int(id);
        if (vtype_id != 0) st.bind_int(vtype_id);
        if (ledger_id != 0) st.bind_int(ledger_id).bind_int(ledger_id);
        // The types met so far: a period holds a handful of them.
        std::vector<const VoucherType*> types_met;
        auto type_of = [&](std::int64_t id) -> const VoucherType* {
            for (const VoucherType* t : types_met)
                if (t->id == id) return t;
            const VoucherType* t = vtype_by_id(id);
            if (t) types_met.push_back(t);
            return t;
        };
        while (st.step()) {
            const VoucherType* type = type_of(col64(st, 2));
            if (!type) continue;
            Head& h = heads.emplace_back();
            h.id = col64(st, 0);
            h.date = sqlite3_column_int(st, 1);
            h.type = type;
            h.number_at = static_cast<std::uint32_t>(numbers.size());
            if (const unsigned char* number = sqlite3_column_text(st, 3)) {
                const int size = sqlite3_column_bytes(st, 3);
                numbers.append(reinterpret_cast<const char*>(number), static_cast<std::size_t>(size));
                h.number_size = static_cast<std::uint32_t>(size);
            }
            h.party = col64(st, 4);
            h.optional = col64(st, 5) != 0;
            h.postdated = col64(st, 6) != 0;
            h.cancelled = col64(st, 7) != 0;
        }
    }
    if (heads.empty()) return;
    {
        // The vouchers by id, cut into runs wherever the next id lies more
        // than kGap ids on: reading the entries of a few vouchers more costs
        // less than seeking a new run.
        constexpr std::int64_t kGap = 8;
        std::vector<std::uint32_t> by_id(heads.size());
        for (std::uint32_t k = 0; k < by_id.size(); ++k) by_id[k] = k;
        std::sort(by_id.begin(), by_id.end(), [&](std::uint32_t a, std::uint32_t b) { return heads[a].id < heads[b].id; });
        static const std::string kEntries =
            "SELECT voucher, ledger, amount FROM entries WHERE voucher BETWEEN ? AND ? ORDER BY voucher, seq, id";
        for (std::size_t start = 0; start < by_id.size();) {
            std::size_t end = start + 1;  // one past the run
            while (end < by_id.size() && heads[by_id[end]].id - heads[by_id[end - 1]].id <= kGap) ++end;
            db::Statement es(db, kEntries);
            es.bind_int(heads[by_id[start]].id).bind_int(heads[by_id[end - 1]].id);
            std::size_t k = start;
            while (es.step()) {
                const std::int64_t voucher = col64(es, 0);
                while (k < end && heads[by_id[k]].id < voucher) ++k;
                if (k == end) break;
                Head& h = heads[by_id[k]];
                if (h.id != voucher) continue;
                const std::int64_t ledger = col64(es, 1), amount = col64(es, 2);
                if (!h.entry_seen) {
                    h.entry_seen = true;
                    h.first_ledger = ledger;
                    h.first_amount = amount;
                }
                if (h.party != 0 && ledger == h.party) {
                    h.party_sum += amount;
                    h.party_seen = true;
                }
            }
            start = end;
        }
    }
    // Each voucher handed over in date order through one row, reused from
    // one voucher to the next (its texts keep their room).
    VoucherRow r;
    const VoucherType* named_type = nullptr;  // the type whose names the row holds
    bool type_inventory = false;  // the type's vouchers are worth their own item lines
    for (const Head& h : heads) {
        r.id = h.id;
        r.date = h.date;
        if (h.type != named_type) {
            r.type_name = h.type->name;
            r.base = h.type->base;
            named_type = h.type;
            type_inventory = is_inventory_base(h.type->base);
        }
        r.number.assign(numbers, h.number_at, h.number_size);
        r.optional = h.optional;
        r.postdated = h.postdated;
        r.cancelled = h.cancelled;
        r.debit = r.credit = 0;
        r.party_text = ledger_name_ref(h.party != 0 ? h.party : h.first_ledger);
        if (r.cancelled) r.party_text += " (cancelled)";
        if (type_inventory) {
            const auto it = own.find(r.id);
            const std::int64_t total = it == own.end() ? 0 : it->second;
            bool debit = stock_direction(r.base) == 1;
            if (r.base == "Sales Order") debit = false;
            if (r.base == "Purchase Order") debit = true;
            (debit ? r.debit : r.credit) = total;
        } else {
            const std::int64_t amount = h.party != 0 && h.party_seen ? h.party_sum : h.first_amount;
            if (amount < 0)
                r.credit = -amount;
            else
                r.debit = amount;
        }
        each(r);
    }
}

bool Books::has_rows(std::int64_t id, const std::string& sql) {
    db::Statement st(db, sql);
    st.bind_int(id);
    return st.step() && sqlite3_column_int64(st, 0) > 0;
}
