#pragma once
// Payments in and out and expenses paid at once: one Receipt, Payment or
// Journal voucher with the party's bill-wise allocations and its extras in
// "qmoney." + id; the load that reads one back (also a receipt or payment made
// in the classic mode); and the preparing of a bill a payment settles.
#include <cstdint>
#include <string>

#include "quick/records.h"

class Books;
struct Voucher;

namespace quick {

// Saves the payment (a new voucher, or the stored one altered; a change of
// voucher type deletes it and saves a new one) and returns its id; the record
// gets the saved id and number. Needs the right "payments" ("expenses" for an
// expense). All or nothing: inside a document's or an expense bill's save it
// joins that save's savepoint, otherwise it opens one of its own.
std::int64_t save_money(Books& b, Money& m);

// save_money for a payment that another operation makes (a document's
// payment lines, an expense bill paid at once): asks for `right` instead
// (empty: nothing more to ask, the caller asked for its own).
std::int64_t save_money_as(Books& b, Money& m, const std::string& right);

// The payment of the voucher: a quick payment from its "qmoney." record, any
// other voucher read from its entries. Throws "Voucher not found".
Money load_money(Books& b, std::int64_t voucher);

// The bill name an "Agst Ref" of the party must carry for the bill: "#v" + id
// gives the voucher a "New Ref" of its own first (its type's prefix and
// number); "Opening Balance" gives the ledger an opening bill when it has
// none; any other name is returned as it is.
std::string bill_ref(Books& b, std::int64_t party, const std::string& bill);

// Deletes a payment voucher the quick layer made and clears its "qmoney."
// record, since SQLite may give the id to the next voucher saved.
void drop_payment(Books& b, std::int64_t payment);

// Sets the voucher's branch and tender from a record's: for a saved record
// (id not 0) a negative one, meaning "as stored", is read from its voucher.
void record_place(Books& b, std::int64_t id, std::int64_t branch, std::int64_t tender, Voucher& v);

}  // namespace quick
