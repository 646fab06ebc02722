// The reads behind the parties and items screen: a party's amount in each
// voucher with its running balances, the quick payments among its rows, and
// the newest vouchers of an item with their list rows.
#include "ui/modern/master_data.h"

#include <sqlite3.h>

#include <algorithm>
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
    // The rows' "qmoney." keys are looked up a few hundred to a statement.
    constexpr std::size_t kKeysPerStatement = 400;
    std::unordered_map<std::int64_t, quick::Txn*> by_id;
    for (quick::Txn& t : rows) by_id.emplace(t.id, &t);
    for (std::size_t at = 0; at < rows.size(); at += kKeysPerStatement) {
        const std::size_t n = std::min(kKeysPerStatement, rows.size() - at);
        std::string sql = "SELECT k, v FROM meta WHERE v<>'' AND k IN (";
        for (std::size_t i = 0; i < n; ++i) sql += i == 0 ? "?" : ",?";
        db::Statement st(books.db, sql + ")");
        for (std::size_t i = 0; i < n; ++i) st.bind_text("qmoney." + std::to_string(rows[at + i].id));
        while (st.step()) {
            // The record's first piece is its direction, as quick::is_money_entry reads it.
            const auto it = by_id.find(std::atoll(db::column_text(st, 0).c_str() + 7));
            if (it == by_id.end()) continue;
            const std::string record = db::column_text(st, 1);
            it->second->base = record.substr(0, record.find('|')) == "in" ? "Receipt" : "Payment";
        }
    }
}

std::vector<quick::Txn> item_txns(Books& books, std::int64_t item, int limit) {
    const std::vector<ItemVoucher> vouchers = newest_item_vouchers(books, item, limit);
    // The rows of just these vouchers, as the list of the whole books shows them.
    std::vector<std::int64_t> ids;
    ids.reserve(vouchers.size());
    for (const ItemVoucher& v : vouchers) ids.push_back(v.id);
    std::unordered_map<std::int64_t, quick::Txn> rows;
    for (quick::Txn& t : quick::txn_rows(books, ids)) rows.emplace(t.id, std::move(t));
    std::vector<quick::Txn> out;
    for (const ItemVoucher& v : vouchers)
        if (const auto it = rows.find(v.id); it != rows.end()) out.push_back(it->second);
    return out;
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
