// The fill that entering a company runs: the stock edges, the ledger edges
// to the working date and the home's months of party amounts.
#include "books/entry_fill.h"

#include <algorithm>

#include "books/books.h"
#include "books/ledger_edges.h"
#include "books/ledger_month.h"
#include "books/party_month.h"
#include "books/stock_edge_fill.h"
#include "foundation/dates.h"

namespace {

// The working date, or 0 when there is none to store sums for.
int fill_date(const Books& b) {
    if (!valid_date(b.working_date)) return 0;
    return std::max(b.working_date, b.company.books_from);
}

// The last whole month the balances on the date sum from the ledgers' month
// summary (a date past the last voucher's month asks the sums of that
// month's end), as yyyymm.
int summed_month(Books& b, int date) {
    const int last = static_cast<int>(db::query_int(b.db, "SELECT COALESCE(MAX(date),0) FROM vouchers"));
    const int to = last > 0 ? std::min(date, std::max(month_end(last), last)) : date;
    return to == month_end(to) ? to / 100 : add_days(to / 100 * 100 + 1, -1) / 100;
}

// The five whole months before the date's month, oldest first, as yyyymm.
std::vector<int> home_months(int date) {
    std::vector<int> out;
    int first = date / 100 * 100 + 1;
    for (int k = 0; k < 5; ++k) {
        first = add_days(first, -1) / 100 * 100 + 1;
        out.insert(out.begin(), first / 100);
    }
    return out;
}

bool big_books(Books& b, std::int64_t vouchers) {
    return db::query_int(b.db, "SELECT COALESCE(MAX(id),0) FROM vouchers", 0, false) >= vouchers;
}

// The ledger edge of the end of the month before ym is stored.
bool edge_before_stored(Books& b, int ym) {
    return db::query_int(b.db, "SELECT COUNT(*) FROM ledger_edge_sums WHERE date=?", add_days(ym * 100 + 1, -1),
                         true) > 0;
}

}  // namespace

int balances_edge_month(Books& books, int date) { return summed_month(books, date); }

std::int64_t ledger_edge_steps(Books& books, int hi) {
    const std::size_t edges = hi != 0 ? ledger_edges_missing(books, hi) : 0;
    // At most every month from the books' beginning and its last part,
    // should each edge start from nothing (its parts start again after a
    // write through the connection, so the steps are bounded, not counted on).
    const int months = std::max(ledger_edge_part_months(), 1);
    const int span = hi != 0 ? months_between(books.company.books_from / 100, hi) : 0;
    return static_cast<std::int64_t>(edges) * (span / months + 2);
}

std::int64_t& entry_fill_vouchers() {
    static std::int64_t vouchers = kEntryFillVouchers;
    return vouchers;
}

bool entry_fill_wanted(Books& b, bool party_months, std::int64_t vouchers) {
    if (!b.db.is_open() || b.read_only) return false;
    if (stock_edge_fill_wanted(b)) return true;
    const int date = fill_date(b);
    if (date == 0 || !big_books(b, vouchers)) return false;
    const int hi = summed_month(b, date);
    const std::size_t edges = ledger_edges_missing(b, hi);
    // With the edge of the month before hi's stored, every end before it is
    // stored too (they are stored together, and a change deletes the edges
    // from its month on): the one missing is hi's own, built from that edge
    // and one month of the summary.
    if (edges > 1 || (edges == 1 && !edge_before_stored(b, hi))) return true;
    std::size_t months = 0;
    if (party_months)
        for (int ym : home_months(date))
            if (party_month_missing(b, ym)) ++months;
    return months > 1;
}

EntryFill::EntryFill(Books& books, bool party_months, std::int64_t vouchers) : books_(books) {
    if (stock_edge_fill_wanted(books_)) stock_ = std::make_unique<StockEdgeFill>(books_);
    const int date = fill_date(books_);
    if (date == 0 || !big_books(books_, vouchers)) return;
    hi_ = summed_month(books_, date);
    if (party_months) months_ = home_months(date);
}

EntryFill::~EntryFill() = default;

bool EntryFill::step(std::size_t rows) {
    if (over_) return false;
    if (stock_) {
        if (stock_->step(rows)) return true;
        stock_.reset();
        return true;
    }
    if (!sums_started_) {
        sums_started_ = true;
        if (hi_ != 0) edges_ = ledger_edges_missing(books_, hi_);
        // Each edge in parts of a few months.
        edge_steps_left_ = ledger_edge_steps(books_, hi_);
        months_.erase(std::remove_if(months_.begin(), months_.end(),
                                     [&](int ym) { return !party_month_missing(books_, ym); }),
                      months_.end());
        months_total_ = months_.size();
    }
    // A part of an edge a step, each edge stored with its last part.
    if (edges_done_ < edges_) {
        if (edge_steps_left_-- > 0 && store_next_ledger_edge(books_, hi_, ledger_edge_part_months())) {
            edges_done_ = edges_ - std::min(edges_, ledger_edges_missing(books_, hi_));
            return true;
        }
        edges_done_ = edges_;
    }
    // A part of a month a step, each month stored with its last part; a
    // month gives up (its reader stores it) after as many steps as the books
    // hold parts of vouchers, should its parts start again after writes.
    if (!months_.empty()) {
        if (month_steps_ == 0) month_steps_ = party_month_part_steps(books_);
        if (--month_steps_ > 0 && store_party_month_part(books_, months_.front(), party_month_part_vouchers()))
            return true;
        month_steps_ = 0;
        months_.erase(months_.begin());
        return true;
    }
    over_ = true;
    return false;
}

std::string EntryFill::text() const {
    if (stock_) return stock_->rows_read() == 0 ? "Dropping the month ends of earlier years" : "Reading the item lines";
    if (edges_done_ < edges_ || !sums_started_) return "Storing the ledgers' month ends";
    return "Storing the months' sales";
}

std::int64_t EntryFill::done() const {
    if (stock_) return stock_->rows_read();
    return static_cast<std::int64_t>(edges_done_ + months_total_ - months_.size());
}

std::int64_t EntryFill::total() const {
    if (stock_) return std::max<std::int64_t>({stock_->rows_total(), stock_->rows_read(), 1});
    return std::max<std::int64_t>(static_cast<std::int64_t>(edges_ + months_total_), 1);
}
