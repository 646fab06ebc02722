#pragma once
// What is still open on a party's account and whether documents are paid:
// a party's open bills (advances kept apart), the bills a payment can settle,
// what is due on one document, the payments a document made, and the
// transaction list of a period with a paid state for every invoice. Read only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quick/records.h"

class Books;

namespace quick {

// The party's open items on the date: bills (and amounts without a bill of
// their own, named "#v" + voucher id) set off first in, first out, oldest
// first, then the amounts on account, then the advances ("Adv-...") as they
// stand. An id with no ledger gives an empty list.
std::vector<Bill> open_bills(Books& b, std::int64_t party, int date);

// The open bills a payment can be set against: named, not advances, owed by
// the party when money comes in, owed to it when money goes out.
std::vector<Bill> bills_to_settle(Books& b, std::int64_t party, bool money_in, int date);

// What is still due on the document's bill on the date (paise, not
// negative); 0 for a cash or partyless voucher. Throws "Voucher not found".
std::int64_t doc_pending(Books& b, std::int64_t voucher, int date);

// The vouchers of the period (base empty: every base; party 0: every party),
// newest first, leaving out cancelled, optional and order or stock vouchers
// (quotations stay). Invoices and returns carry what is pending and "Paid",
// "Partial" or "Unpaid".
std::vector<Txn> txn_list(Books& b, int from, int to, const std::string& base, std::int64_t party);

// txn_list read a part at a time, for a period too large to read within a
// frame: each step reads about `limit` vouchers (or works out the paid state
// of about `limit` rows) and says whether more is left; once it has said no,
// take() gives the rows txn_list gives. The books must not change meanwhile.
class TxnListWalk {
public:
    TxnListWalk(Books& b, int from, int to, std::string base, std::int64_t party);
    ~TxnListWalk();
    TxnListWalk(const TxnListWalk&) = delete;
    TxnListWalk& operator=(const TxnListWalk&) = delete;

    bool step(std::size_t limit);
    // The part of the walk under way (listing, the plain parties' open
    // amounts, the paid states): a caller that times its steps by their
    // calls ends a step where the part changes, as a call of the next part
    // may take many times one of the last.
    int part() const;
    // Vouchers of the period read so far.
    std::size_t rows_read() const;
    // The rows the walk has room for: made once, before the first is read.
    std::size_t room() const;
    // The rows, newest first; the walk is spent.
    std::vector<Txn> take();

private:
    friend std::vector<Txn> txn_rows(Books& b, const std::vector<std::int64_t>& ids);
    struct State;
    std::unique_ptr<State> s_;
};

// The rows txn_list of the whole books (from their start, every base and
// party) holds for the vouchers among `ids`, newest first; vouchers that
// list leaves out are left out. Reads only these vouchers and the accounts
// of their parties.
std::vector<Txn> txn_rows(Books& b, const std::vector<std::int64_t>& ids);

// How txn_list finds one party's vouchers: through the entries' ledger index
// (the party's own vouchers only), by a look at every voucher of the period,
// or (kChoose, the default) whichever reads fewer rows. Tests and benchmarks
// set it to compare the two.
enum class PartyFind { kChoose, kIndex, kScan };
PartyFind& txn_party_find();

// How txn_rows reads the other vouchers of the chosen vouchers' parties:
// true (the default) finds them and their dates through the indexes and
// reads whole only those from the earliest chosen date; false joins every
// voucher of the parties. Tests set it to compare the two.
bool& txn_rows_by_index();

// The payment vouchers the document's save made ("qpay." + id) that still exist.
std::vector<std::int64_t> doc_payments(Books& b, std::int64_t voucher);

// A voucher with the id is stored (0 gives false).
bool voucher_exists(Books& b, std::int64_t id);

// The voucher that opened the party's bill of that name (its first "New
// Ref"); 0 when none did (an opening bill).
std::int64_t bill_opened_by(Books& b, std::int64_t party, const std::string& name);

}  // namespace quick
