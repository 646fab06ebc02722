// The vouchers of a period read in one ordered pass: three statements over
// vouchers, entries and item lines in date and id order that step together.
#include "gst/period_vouchers.h"

#include <sqlite3.h>

#include <algorithm>

#include "books/books.h"

namespace gst {

namespace {

// The columns of the period's counting vouchers of one base type (and the
// further condition, when one is given), with a joined table, in date and id
// order and then the order given.
std::string period_sql(const Books& books, const std::string& columns, const std::string& join,
                       const std::string& order, const std::string& condition) {
    return "SELECT " + columns + " FROM vouchers v JOIN vtypes t ON t.id=v.vtype" + join +
           " WHERE v.date BETWEEN ? AND ? AND t.base=? AND COALESCE(v.optional,0)=0 AND "
           "COALESCE(v.cancelled,0)=0" +
           (condition.empty() ? std::string() : " AND (" + condition + ")") + books.place_condition("v") +
           " ORDER BY v.date,v.id" + order;
}

}  // namespace

PeriodVouchers::PeriodVouchers(Books& books, int first, int last, const std::string& base,
                               const std::string& condition)
    : head_(books.db, period_sql(books, "v.id,v.date,COALESCE(v.number,''),v.vtype,v.party,COALESCE(v.ship_state,''),"
                                 "COALESCE(v.rcm,0),COALESCE(v.eco,'')",
                          "", "", condition)),
      entries_(books.db, period_sql(books, "e.voucher,e.id,e.ledger,e.amount", " JOIN entries e ON e.voucher=v.id",
                             ",e.seq,e.id", condition)),
      lines_(books.db, period_sql(books, "i.voucher,COALESCE(i.entry,0),i.item,i.qty,i.amount",
                           " JOIN inv i ON i.voucher=v.id", ",i.seq,i.id", condition)) {
    for (db::Statement* st : {&head_, &entries_, &lines_}) st->bind_int(first).bind_int(last).bind_text(base);
    entry_row_ = entries_.step();
    line_row_ = lines_.step();
}

bool PeriodVouchers::next(Voucher& v) {
    if (!head_.step()) return false;
    v = Voucher();
    v.id = sqlite3_column_int64(head_, 0);
    v.date = sqlite3_column_int(head_, 1);
    v.number = db::column_text(head_, 2);
    v.vtype = sqlite3_column_int64(head_, 3);
    v.party = sqlite3_column_int64(head_, 4);
    v.ship_state = db::column_text(head_, 5);
    v.rcm = sqlite3_column_int64(head_, 6) != 0;
    v.eco = db::column_text(head_, 7);
    // The other statements run in the same order, so their rows of this
    // voucher come next.
    for (; entry_row_ && sqlite3_column_int64(entries_, 0) == v.id; entry_row_ = entries_.step()) {
        Entry e;
        e.id = sqlite3_column_int64(entries_, 1);
        e.ledger = sqlite3_column_int64(entries_, 2);
        e.amount = sqlite3_column_int64(entries_, 3);
        v.entries.push_back(std::move(e));
    }
    for (; line_row_ && sqlite3_column_int64(lines_, 0) == v.id; line_row_ = lines_.step()) {
        InvLine l;
        l.item = sqlite3_column_int64(lines_, 2);
        l.qty = sqlite3_column_double(lines_, 3);
        l.amount = sqlite3_column_int64(lines_, 4);
        const std::int64_t entry = sqlite3_column_int64(lines_, 1);
        auto at = std::find_if(v.entries.begin(), v.entries.end(), [&](const Entry& e) { return e.id == entry; });
        (at != v.entries.end() ? at->inv : v.inv).push_back(std::move(l));
    }
    return true;
}

BasesWalk::BasesWalk(Books& books, std::vector<std::pair<int, int>> ranges, std::vector<std::string> bases)
    : books_(books), ranges_(std::move(ranges)), bases_(std::move(bases)) {}

BasesWalk::~BasesWalk() = default;

bool BasesWalk::covers(int date, const std::string& base) const {
    return std::find(bases_.begin(), bases_.end(), base) != bases_.end() &&
           std::any_of(ranges_.begin(), ranges_.end(), [&](const auto& r) { return r.first <= date && date <= r.second; });
}

namespace {

// Whether any voucher of the base type is dated first..last: found by the
// type and date alone, so that a base type the period lacks is passed over
// without going through the period's vouchers.
bool any_of_base(Books& books, int first, int last, const std::string& base) {
    db::Statement st(books.db,
                     "SELECT 1 FROM vouchers WHERE vtype IN (SELECT id FROM vtypes WHERE base=?) AND date BETWEEN ? "
                     "AND ? LIMIT 1");
    st.bind_text(base).bind_int(first).bind_int(last);
    return st.step();
}

}  // namespace

bool BasesWalk::next(Voucher& v) {
    while (base_ < bases_.size()) {
        if (range_ < ranges_.size()) {
            if (!now_) {
                const auto [first, last] = ranges_[range_];
                if (!any_of_base(books_, first, last, bases_[base_])) {
                    ++range_;
                    continue;
                }
                now_ = std::make_unique<PeriodVouchers>(books_, first, last, bases_[base_]);
            }
            if (now_->next(v)) {
                ++read_;
                return true;
            }
            now_.reset();
            ++range_;
            continue;
        }
        range_ = 0;
        ++base_;
    }
    return false;
}

}  // namespace gst
