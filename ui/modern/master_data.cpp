// The reads behind the parties and items screen: a party's amount in each
// voucher with its running balances, the quick payments among its rows, and
// the newest vouchers of an item with their list rows.
#include "ui/modern/master_data.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <utility>
#include <string>
#include <unordered_map>

#include "books/books.h"
#include "foundation/db.h"
#include "quick/bills.h"
#include "quick/labels.h"

namespace mui {

namespace {

// What the connection has written (rows, savepoints rolled back, the file
// opened): a read kept between ticks holds only while this stays the same.
// Rows written to the stored caches beside the books change no figure and
// are not counted.
std::array<std::int64_t, 3> write_stamp(const Books& b) {
    return {static_cast<std::int64_t>(b.db.generation()), b.db.changes(), static_cast<std::int64_t>(b.db.rollbacks())};
}

constexpr int kLastDate = 99991231;

std::int64_t held_at_64(__int128 v) {
    constexpr __int128 hi = std::numeric_limits<std::int64_t>::max();
    constexpr __int128 lo = std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

// One voucher with an inventory line of the item.
struct ItemVoucher {
    std::int64_t id = 0;
    int date = 0;
};

std::vector<ItemVoucher> newest_item_vouchers(Books& books, std::int64_t item, int limit) {
    db::Statement st(books.db,
                     "SELECT DISTINCT v.id, v.date FROM inv i JOIN vouchers v ON v.id=i.voucher "
                     "WHERE i.item=? ORDER BY v.date DESC, v.id DESC LIMIT ?");
    st.bind_int(item).bind_int(limit);
    std::vector<ItemVoucher> out;
    while (st.step())
        out.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1)});
    return out;
}

}  // namespace

std::map<std::int64_t, std::int64_t> ledger_voucher_amounts(Books& books, std::int64_t ledger) {
    // The amounts are added here rather than by SUM, which stops with an
    // error where 64 bits overflow.
    db::Statement st(books.db, "SELECT e.voucher, e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE "
                               "e.ledger=? AND " + books.posting_filter("v"));
    st.bind_int(ledger);
    std::unordered_map<std::int64_t, __int128> sums;
    while (st.step()) sums[sqlite3_column_int64(st, 0)] += sqlite3_column_int64(st, 1);
    std::map<std::int64_t, std::int64_t> out;
    for (const auto& [voucher, sum] : sums) out.emplace(voucher, held_at_64(sum));
    return out;
}

std::map<std::int64_t, TxnBalance> running_balances(Books& books, std::int64_t ledger,
                                                    const std::vector<quick::Txn>& rows) {
    const std::map<std::int64_t, std::int64_t> amounts = ledger_voucher_amounts(books, ledger);
    const Ledger* l = books.ledger_by_id(ledger);
    __int128 balance = l ? books.ledger_opening(*l) : 0;
    std::map<std::int64_t, TxnBalance> out;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        TxnBalance tb;
        if (const auto a = amounts.find(it->id); a != amounts.end()) {
            tb.amount = a->second;
            balance += a->second;
        }
        tb.balance = balance;
        out[it->id] = tb;
    }
    return out;
}

void name_quick_payments(Books& books, std::vector<quick::Txn>& rows) {
    name_quick_payments(books, rows.data(), rows.size());
}

void name_quick_payments(Books& books, quick::Txn* first, std::size_t count) {
    // The rows' "qmoney." keys are looked up a few hundred to a statement.
    constexpr std::size_t kKeysPerStatement = 400;
    std::unordered_map<std::int64_t, quick::Txn*> by_id;
    for (std::size_t i = 0; i < count; ++i) by_id.emplace(first[i].id, first + i);
    for (std::size_t at = 0; at < count; at += kKeysPerStatement) {
        const std::size_t n = std::min(kKeysPerStatement, count - at);
        std::string sql = "SELECT k, v FROM meta WHERE v<>'' AND k IN (";
        for (std::size_t i = 0; i < n; ++i) sql += i == 0 ? "?" : ",?";
        db::Statement st(books.db, sql + ")");
        for (std::size_t i = 0; i < n; ++i) st.bind_text("qmoney." + std::to_string(first[at + i].id));
        while (st.step()) {
            // The record's first piece is its direction, as quick::is_money_entry reads it.
            const auto it = by_id.find(std::atoll(db::column_text(st, 0).c_str() + 7));
            if (it == by_id.end()) continue;
            const std::string record = db::column_text(st, 1);
            it->second->base = record.substr(0, record.find('|')) == "in" ? "Receipt" : "Payment";
        }
    }
}

// ---- the party card's rows in steps ------------------------------------------------

struct PartyTxnsWalk::State {
    Books& books;
    std::int64_t ledger;
    std::array<std::int64_t, 3> changes{};  // the connection's writes when the read (re)started
    int stage = 0;             // 0 the list, 1 the amounts, 2 the balances, 3 the quick payments, 4 done
    std::unique_ptr<quick::TxnListWalk> list;
    std::vector<quick::Txn> rows;
    std::size_t at = 0;  // rows done in the stage under way
    std::unordered_map<std::int64_t, __int128> sums;  // the party's amount in each voucher of the rows
    __int128 balance = 0;
    std::map<std::int64_t, TxnBalance> balances;

    State(Books& b, std::int64_t l) : books(b), ledger(l) { start(); }

    void start() {
        changes = write_stamp(books);
        stage = 0;
        list = std::make_unique<quick::TxnListWalk>(books, books.company.books_from, kLastDate, "", ledger);
        rows.clear();
        at = 0;
        sums.clear();
        balances.clear();
        const Ledger* l = books.ledger_by_id(ledger);
        balance = l ? books.ledger_opening(*l) : 0;
    }

    // The party's amounts in the next `page` rows' vouchers (added here
    // rather than by SUM, which stops with an error where 64 bits overflow).
    void amounts(std::size_t page) {
        const std::size_t n = std::min(page, rows.size() - at);
        std::string sql = "SELECT e.voucher, e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE "
                          "e.ledger=? AND e.voucher IN (";
        for (std::size_t i = 0; i < n; ++i) sql += i == 0 ? "?" : ",?";
        db::Statement st(books.db, sql + ") AND " + books.posting_filter("v"));
        st.bind_int(ledger);
        for (std::size_t i = 0; i < n; ++i) st.bind_int(rows[at + i].id);
        while (st.step()) sums[sqlite3_column_int64(st, 0)] += sqlite3_column_int64(st, 1);
        at += n;
    }

    // The running balances of the next `page` rows from the oldest, as
    // running_balances walks them.
    void walk_balances(std::size_t page) {
        for (std::size_t done = 0; at < rows.size() && done < page; ++at, ++done) {
            const quick::Txn& t = rows[rows.size() - 1 - at];
            TxnBalance tb;
            if (const auto a = sums.find(t.id); a != sums.end()) {
                tb.amount = held_at_64(a->second);
                balance += tb.amount;
            }
            tb.balance = balance;
            balances[t.id] = tb;
        }
    }

    bool step(std::size_t page) {
        if (stage != 4 && write_stamp(books) != changes) start();
        switch (stage) {
        case 0:
            if (!list->step(page)) {
                rows = list->take();
                list.reset();
                stage = 1;
            }
            return true;
        case 1:
            if (at < rows.size()) amounts(page);
            if (at >= rows.size()) at = 0, stage = 2;
            return true;
        case 2:
            walk_balances(page);
            if (at >= rows.size()) at = 0, stage = 3;
            return true;
        case 3: {
            const std::size_t n = std::min(page, rows.size() - at);
            name_quick_payments(books, rows.data() + at, n);
            at += n;
            if (at < rows.size()) return true;
            sums.clear();
            stage = 4;
            return false;
        }
        default: return false;
        }
    }
};

PartyTxnsWalk::PartyTxnsWalk(Books& books, std::int64_t ledger) : s_(std::make_unique<State>(books, ledger)) {}
PartyTxnsWalk::~PartyTxnsWalk() = default;
bool PartyTxnsWalk::step(std::size_t page) { return s_->step(std::max<std::size_t>(page, 1)); }
std::int64_t PartyTxnsWalk::ledger() const { return s_->ledger; }
std::vector<quick::Txn>& PartyTxnsWalk::rows() { return s_->rows; }
std::map<std::int64_t, TxnBalance>& PartyTxnsWalk::balances() { return s_->balances; }

struct ItemTxnsWalk::State {
    Books& books;
    std::int64_t item;
    int limit;
    bool found = false;
    std::vector<ItemVoucher> vouchers;  // the newest first
    std::size_t at = 0;                 // vouchers whose rows are read
    std::unordered_map<std::int64_t, quick::Txn> read;
    std::vector<quick::Txn> out;

    std::array<std::int64_t, 3> changes{};  // the connection's writes when the read (re)started

    State(Books& b, std::int64_t i, int l) : books(b), item(i), limit(l) {}

    bool step(std::size_t n) {
        if (found && write_stamp(books) != changes) {
            found = false;
            at = 0;
            read.clear();
        }
        if (!found) {
            changes = write_stamp(books);
            vouchers = newest_item_vouchers(books, item, limit);
            found = true;
            return true;
        }
        // The rows of just these vouchers, as the list of the whole books shows them.
        const std::size_t end = std::min(vouchers.size(), at + n);
        std::vector<std::int64_t> ids;
        ids.reserve(end - at);
        for (; at < end; ++at) ids.push_back(vouchers[at].id);
        for (quick::Txn& t : quick::txn_rows(books, ids)) read.emplace(t.id, std::move(t));
        if (at < vouchers.size()) return true;
        out.clear();
        for (const ItemVoucher& v : vouchers)
            if (const auto it = read.find(v.id); it != read.end()) out.push_back(std::move(it->second));
        read.clear();
        return false;
    }
};

ItemTxnsWalk::ItemTxnsWalk(Books& books, std::int64_t item, int limit)
    : s_(std::make_unique<State>(books, item, limit)) {}
ItemTxnsWalk::~ItemTxnsWalk() = default;
bool ItemTxnsWalk::step(std::size_t vouchers) { return s_->step(std::max<std::size_t>(vouchers, 1)); }
std::int64_t ItemTxnsWalk::item() const { return s_->item; }
std::vector<quick::Txn>& ItemTxnsWalk::rows() { return s_->out; }

std::vector<quick::Txn> item_txns(Books& books, std::int64_t item, int limit) {
    ItemTxnsWalk walk(books, item, limit);
    while (walk.step(static_cast<std::size_t>(std::max(limit, 1)))) {
    }
    return std::move(walk.rows());
}

bool many_item_lines(Books& books) {
    return db::query_int(books.db, "SELECT COALESCE(MAX(rowid),0) FROM inv") > 100000;
}

std::size_t& party_list_step_ledgers() {
    static std::size_t limit = 20000;
    return limit;
}

bool many_ledgers(Books& books) {
    // Many entries make the balances' sums long too, whatever the ledgers.
    return books.ledgers.size() > party_list_step_ledgers() ||
           static_cast<std::size_t>(std::max<std::int64_t>(
               0, db::query_int(books.db, "SELECT COALESCE(MAX(rowid),0) FROM entries"))) > 10 * party_list_step_ledgers();
}

}  // namespace mui
