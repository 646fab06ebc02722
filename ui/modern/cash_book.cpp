// The reading behind the Cash & Bank section: the money accounts with their
// balances and one account's entries with the running balance, named as the
// Modern lists name vouchers. Nothing here writes to the books.
#include "ui/modern/cash_book.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <numeric>

#include "app/app.h"
#include "app/jobs.h"
#include "books/books.h"
#include "quick/masters.h"
#include "quick/meta.h"
#include "quick/records.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

constexpr int kReadSlice = 2000;   // entries read by one call of a step
constexpr int kNameSlice = 25000;  // entries named by one step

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
        // Up to the last date a voucher can carry, so that entries of every
        // date count (and the whole months come from the monthly summary).
        const LedgerTotals t = books.ledger_totals(id, books.company.books_from, 29991231);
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

CashRowsWork::CashRowsWork(App& app, std::int64_t ledger, std::int64_t entries) : app_(app), ledger_(ledger) {
    const Ledger* l = app.books.ledger_by_id(ledger);
    opening_ = l ? app.books.ledger_opening(*l) : 0;
    if (entries > 0) {
        rows_.reserve(static_cast<std::size_t>(entries));
        pending_.reserve(static_cast<std::size_t>(entries));
    }
}

// The directions of every quick payment, read once: a row whose voucher has
// one is named by it, as quick::is_money_entry names it, without a look-up
// for each row.
void CashRowsWork::read_directions() {
    db::Statement st(app_.books.db, "SELECT CAST(substr(k,8) AS INTEGER), v FROM meta WHERE k>='qmoney.' AND "
                                    "k<'qmoney/' AND v<>''");
    while (st.step()) {
        const std::string record = db::column_text(st, 1);
        directions_[sqlite3_column_int64(st, 0)] = record.substr(0, record.find('|'));
    }
}

// The next slice of the ledger's entries in the order of its index (voucher,
// entry), each with the voucher's date, type and number and the first other
// ledger of the voucher.
void CashRowsWork::read_slice() {
    Books& books = app_.books;
    db::Statement st(books.db,
                     "SELECT e.voucher, v.date, t.name, COALESCE(v.number,''), e.amount, t.base, e.id, "
                     "(SELECT x.ledger FROM entries x WHERE x.voucher=e.voucher AND x.ledger<>?1 ORDER BY x.seq "
                     "LIMIT 1) FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype "
                     "WHERE e.ledger=?1 AND (e.voucher, e.id)>(?2, ?3) AND " +
                         books.posting_filter("v") + " ORDER BY e.voucher, e.id LIMIT ?4");
    st.bind_int(ledger_).bind_int(last_voucher_).bind_int(last_entry_).bind_int(kReadSlice);
    int n = 0;
    while (st.step()) {
        CashRow r;
        r.voucher = sqlite3_column_int64(st, 0);
        r.date = sqlite3_column_int(st, 1);
        r.type = db::column_text(st, 2);
        r.number = db::column_text(st, 3);
        r.amount = sqlite3_column_int64(st, 4);
        Pending p;
        p.base = db::column_text(st, 5);
        p.entry = sqlite3_column_int64(st, 6);
        p.other = sqlite3_column_int64(st, 7);
        last_voucher_ = r.voucher;
        last_entry_ = p.entry;
        rows_.push_back(std::move(r));
        pending_.push_back(std::move(p));
        ++n;
    }
    if (n < kReadSlice) stage_ = kSortRows;
}

// Date order and the running balance from the ledger's opening.
void CashRowsWork::sort_rows() {
    const auto row_before = [this](std::size_t a, std::size_t b) {
        if (rows_[a].date != rows_[b].date) return rows_[a].date < rows_[b].date;
        if (rows_[a].voucher != rows_[b].voucher) return rows_[a].voucher < rows_[b].voucher;
        return pending_[a].entry < pending_[b].entry;
    };
    // Vouchers are mostly entered in date order: then the rows already are,
    // and nothing more is made for them.
    bool sorted = true;
    for (std::size_t i = 1; i < rows_.size() && sorted; ++i) sorted = !row_before(i, i - 1);
    if (!sorted) {
        // Otherwise they are put in that order where they lie, one cycle of
        // the order at a time, so that a long account's rows are never
        // copied whole.
        std::vector<std::size_t> at(rows_.size());
        std::iota(at.begin(), at.end(), std::size_t{0});
        std::sort(at.begin(), at.end(), row_before);
        for (std::size_t i = 0; i < at.size(); ++i) {
            if (at[i] == i) continue;
            CashRow row = std::move(rows_[i]);
            Pending pend = std::move(pending_[i]);
            std::size_t j = i;
            while (at[j] != i) {
                const std::size_t from = at[j];
                rows_[j] = std::move(rows_[from]);
                pending_[j] = std::move(pending_[from]);
                at[j] = j;
                j = from;
            }
            rows_[j] = std::move(row);
            pending_[j] = std::move(pend);
            at[j] = j;
        }
    }
    __int128 running = opening_;
    for (CashRow& r : rows_) {
        running += r.amount;
        r.balance = held_paise(running);
    }
}

// The party and the type of the next slice of rows.
void CashRowsWork::name_slice() {
    Books& books = app_.books;
    static const std::string kIn = "in", kOut = "out";
    const std::size_t end = std::min(rows_.size(), named_ + kNameSlice);
    for (; named_ < end; ++named_) {
        CashRow& r = rows_[named_];
        const Pending& p = pending_[named_];
        if (p.other != 0) r.party = books.ledger_name(p.other);
        const auto money = directions_.find(r.voucher);
        const std::string* direction = money != directions_.end() ? &money->second : nullptr;
        if (!direction && p.base == "Receipt") direction = &kIn;
        if (!direction && p.base == "Payment") direction = &kOut;
        if (direction) {
            r.type = *direction == "in" ? "Payment-In" : *direction == "out" ? "Payment-Out" : "Expense";
            continue;
        }
        // Other vouchers are named by their base type, type name and party
        // alone: worked out once for each of those.
        std::string key = p.base + '\x1f' + r.type + '\x1f' + r.party;
        auto it = kinds_.find(key);
        if (it == kinds_.end()) {
            quick::Txn t;
            t.base = p.base;
            t.vtype = r.type;
            t.party = r.party;
            it = kinds_.emplace(std::move(key), modern_kind_name(app_, t)).first;
        }
        r.type = it->second;
    }
}

bool CashRowsWork::step(StepState& state) {
    switch (stage_) {
        case kReadDirections:
            read_directions();
            state.text = "Reading the quick payments";
            stage_ = kReadRows;
            break;
        case kReadRows:
            StepClock(kStepTime).run([this] {
                read_slice();
                return stage_ == kReadRows;
            });
            state.text = "Reading the entries";
            break;
        case kSortRows:
            sort_rows();
            state.text = "Putting the entries in date order";
            stage_ = kNameRows;
            break;
        case kNameRows:
            name_slice();
            state.text = "Naming the entries";
            if (named_ >= rows_.size()) {
                std::reverse(rows_.begin(), rows_.end());
                pending_.clear();
                pending_.shrink_to_fit();
                directions_.clear();
                kinds_.clear();
                stage_ = kDone;
            }
            break;
        default:
            return false;
    }
    // Reading counts once, naming once more.
    const std::size_t n = rows_.size();
    const std::size_t done = stage_ <= kReadRows ? n : n + (stage_ == kDone ? n : named_);
    const std::size_t total = stage_ <= kReadRows ? n + kReadSlice : 2 * n;
    constexpr std::size_t most = static_cast<std::size_t>(std::numeric_limits<int>::max());
    state.done = static_cast<int>(std::min(done, most));
    state.total = static_cast<int>(std::min(total, most));
    return stage_ != kDone;
}

void CashRowsWork::run_all() {
    StepState st;
    while (step(st)) {
    }
}

}  // namespace mui
