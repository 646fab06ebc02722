// The reading behind the Cash & Bank section: the money accounts with their
// balances and one account's entries with the running balance, named as the
// Modern lists name vouchers. Nothing here writes to the books.
#include "ui/modern/cash_book.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include "app/app.h"
#include "app/jobs.h"
#include "books/books.h"
#include "quick/labels.h"
#include "quick/masters.h"
#include "quick/meta.h"
#include "quick/records.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

constexpr int kReadSlice = 20000;  // entries read by one step
constexpr int kNameSlice = 4000;   // entries named by one step

// An exact sum held within the 64-bit range, symmetric so that its size can
// always be shown.
std::int64_t held_paise(__int128 v) {
    constexpr __int128 hi = std::numeric_limits<std::int64_t>::max();
    constexpr __int128 lo = -hi;
    return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

}  // namespace

bool unused_default_bank(Books& books, std::int64_t ledger) {
    const Ledger* l = books.ledger_by_id(ledger);
    if (!l || l->name != "Bank Account" || l->opening != 0) return false;
    if (db::query_int(books.db, "SELECT EXISTS(SELECT 1 FROM entries WHERE ledger=?)", ledger, true) != 0)
        return false;
    const quick::Bank bank = quick::load_bank(books, ledger);
    return bank.account_no.empty() && bank.ifsc.empty() && !bank.upi && bank.upi_id.empty() && bank.qr_name.empty();
}

std::vector<CashAccount> cash_accounts(Books& books) {
    std::vector<CashAccount> out;
    for (const std::int64_t id : quick::money_accounts(books)) {
        if (unused_default_bank(books, id)) continue;
        const LedgerTotals t = books.ledger_totals(id, books.company.books_from, 99991231);
        CashAccount a;
        a.ledger = id;
        a.balance = held_paise(static_cast<__int128>(t.opening) + t.debit - t.credit);
        a.kind = books.ledger_is_under(id, "Cash-in-Hand") ? kCashAccount
                 : quick::is_staff_account(books, id)      ? kStaffAccount
                                                           : kBankAccount;
        out.push_back(a);
    }
    std::stable_sort(out.begin(), out.end(), [](const CashAccount& a, const CashAccount& b) { return a.kind < b.kind; });
    return out;
}

std::int64_t cash_entry_count(Books& books, std::int64_t ledger) {
    return db::query_int(books.db, "SELECT COUNT(*) FROM entries WHERE ledger=?", ledger, true);
}

std::int64_t& cash_rows_step_limit() {
    static std::int64_t limit = 20000;
    return limit;
}

CashRowsWork::CashRowsWork(App& app, std::int64_t ledger) : app_(app), ledger_(ledger) {
    const Ledger* l = app.books.ledger_by_id(ledger);
    running_ = l ? app.books.ledger_opening(*l) : 0;
}

// The next slice of entries in date order, after the last one read: the
// voucher's date, type and number, the amount and the running balance.
void CashRowsWork::read_slice() {
    Books& books = app_.books;
    db::Statement st(books.db,
                     "SELECT v.id, v.date, t.name, COALESCE(v.number,''), e.amount, t.base, e.id "
                     "FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype "
                     "WHERE e.ledger=? AND " +
                         books.posting_filter("v") +
                         " AND (v.date>? OR (v.date=? AND (v.id>? OR (v.id=? AND e.id>?)))) "
                         "ORDER BY v.date, v.id, e.id LIMIT ?");
    st.bind_int(ledger_)
        .bind_int(last_date_)
        .bind_int(last_date_)
        .bind_int(last_voucher_)
        .bind_int(last_voucher_)
        .bind_int(last_entry_)
        .bind_int(kReadSlice);
    int n = 0;
    while (st.step()) {
        CashRow r;
        r.voucher = sqlite3_column_int64(st, 0);
        r.date = sqlite3_column_int(st, 1);
        r.type = db::column_text(st, 2);
        r.number = db::column_text(st, 3);
        r.amount = sqlite3_column_int64(st, 4);
        running_ += r.amount;
        r.balance = held_paise(running_);
        bases_.push_back(db::column_text(st, 5));
        last_date_ = r.date;
        last_voucher_ = r.voucher;
        last_entry_ = sqlite3_column_int64(st, 6);
        rows_.push_back(std::move(r));
        ++n;
    }
    if (n < kReadSlice) read_done_ = true;
}

// Names the next slice of rows: the first other ledger of the voucher, and
// the type as the Modern lists call it (a quick payment by its direction).
void CashRowsWork::name_slice() {
    Books& books = app_.books;
    const std::size_t end = std::min(rows_.size(), named_ + kNameSlice);
    for (; named_ < end; ++named_) {
        CashRow& r = rows_[named_];
        db::Statement st(books.db, "SELECT ledger FROM entries WHERE voucher=? AND ledger<>? ORDER BY seq LIMIT 1");
        st.bind_int(r.voucher).bind_int(ledger_);
        if (st.step()) r.party = books.ledger_name(sqlite3_column_int64(st, 0));
        std::string direction;
        if (quick::is_money_entry(books, r.voucher, &direction)) {
            r.type = direction == "in" ? "Payment-In" : direction == "out" ? "Payment-Out" : "Expense";
        } else {
            quick::Txn t;
            t.base = bases_[named_];
            t.vtype = r.type;
            t.party = r.party;
            r.type = modern_kind_name(app_, t);
        }
    }
}

bool CashRowsWork::step(StepState& state) {
    if (done_) return false;
    if (!read_done_) {
        read_slice();
        state.text = "Reading the entries";
    } else if (named_ < rows_.size()) {
        name_slice();
        state.text = "Naming the entries";
    }
    state.total = static_cast<int>(std::min<std::size_t>(rows_.size() * 2, std::numeric_limits<int>::max()));
    state.done = static_cast<int>(std::min<std::size_t>(rows_.size() + named_, std::numeric_limits<int>::max()));
    if (read_done_ && named_ >= rows_.size()) {
        std::reverse(rows_.begin(), rows_.end());
        bases_.clear();
        done_ = true;
        return false;
    }
    return true;
}

void CashRowsWork::run_all() {
    StepState st;
    while (step(st)) {
    }
}

}  // namespace mui
