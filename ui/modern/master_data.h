#pragma once
// What the parties and items screen reads beyond the quick layer's lists: a
// party's net amount in each voucher with the running balance after it, the
// quick payments among its transactions, and the newest vouchers that carry
// an item. Read only; no drawing.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "quick/records.h"

class Books;

namespace mui {

// A party's net amount in one voucher and its running balance after it,
// debit positive, in paise. The balance is the opening plus every amount up
// to the voucher, kept wide so that no sum of 64-bit amounts can wrap.
struct TxnBalance {
    std::int64_t amount = 0;
    __int128 balance = 0;
};

// The party's net amount in every posted voucher that touches it (voucher id
// -> paise, debit positive; held at the 64-bit bounds).
std::map<std::int64_t, std::int64_t> ledger_voucher_amounts(Books& books, std::int64_t ledger);

// The running balances of the ledger over its transactions as
// quick::txn_list lists them (newest first): from the ledger's opening (0
// for an unknown ledger), walked from the oldest row; a voucher without a
// posted amount gets amount 0 and keeps the balance.
std::map<std::int64_t, TxnBalance> running_balances(Books& books, std::int64_t ledger,
                                                    const std::vector<quick::Txn>& rows);

// Rows made by the quick payment form: "Receipt" for money in, "Payment"
// for money out, as their base type name.
void name_quick_payments(Books& books, std::vector<quick::Txn>& rows);
// The same for the `count` rows from `first`.
void name_quick_payments(Books& books, quick::Txn* first, std::size_t count);

// What the party card shows of a party's transactions, read a part at a
// time so that no frame holds the whole read of a party with thousands of
// vouchers: quick::txn_list of the whole books (from their beginning to
// 99991231), the running balances of running_balances and the quick
// payments named, exactly as reading them at once gives them. Each step
// reads about `page` rows (one page of the list, of the party's amounts, or
// of the quick payments' keys) and says whether more is left. A write to
// the books between two steps starts the read again.
class PartyTxnsWalk {
public:
    PartyTxnsWalk(Books& books, std::int64_t ledger);
    ~PartyTxnsWalk();
    PartyTxnsWalk(const PartyTxnsWalk&) = delete;
    PartyTxnsWalk& operator=(const PartyTxnsWalk&) = delete;

    bool step(std::size_t page);
    std::int64_t ledger() const;
    // Once step has said no: the rows, newest first, and their balances.
    std::vector<quick::Txn>& rows();
    std::map<std::int64_t, TxnBalance>& balances();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The rows quick::txn_list of the whole books (from their beginning to
// 99991231, every kind and party) holds for the `limit` newest vouchers with
// an inventory line of the item, newest date first, higher id first within a
// date. Vouchers that list leaves out are left out here too.
std::vector<quick::Txn> item_txns(Books& books, std::int64_t item, int limit);

// item_txns read a part at a time: the first step finds the item's newest
// vouchers, each later one reads the list rows of up to `vouchers` of them
// (each reads its party's account for its paid state); once step has said
// no, rows() holds what item_txns gives. A write to the books between two
// steps starts the read again.
class ItemTxnsWalk {
public:
    ItemTxnsWalk(Books& books, std::int64_t item, int limit);
    ~ItemTxnsWalk();
    ItemTxnsWalk(const ItemTxnsWalk&) = delete;
    ItemTxnsWalk& operator=(const ItemTxnsWalk&) = delete;

    bool step(std::size_t vouchers);
    std::int64_t item() const;
    std::vector<quick::Txn>& rows();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Whether the item lines of the books are many enough that working out the
// stock of every item takes longer than a frame may.
bool many_item_lines(Books& books);

// Whether the ledgers (more than party_list_step_ledgers()) or the entries
// (more than ten times as many) are many enough that reading the parties
// list takes longer than a frame may; it is then read in steps behind the
// progress screen.
bool many_ledgers(Books& books);
std::size_t& party_list_step_ledgers();

}  // namespace mui
