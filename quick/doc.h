#pragma once
// A quick document as a voucher of the books: the builder that turns a sale,
// purchase or return into its voucher (party, items, bill discount, GST
// duties, round off) and works out its figures, for the save and for the
// totals the document form shows while the user types.
#include <cstdint>

#include "books/voucher.h"
#include "quick/records.h"

class Books;

namespace quick {

// The document's voucher (not saved) with its totals filled in. With saving
// set a missing discount ledger is made; otherwise nothing is made beyond the
// standard ledgers. Throws the builder's messages ("Sales / Purchase ledger is
// missing", "Item not found", "Quantity of X must be more than 0", "Add at
// least one item", "The bill discount is more than the bill" and the others).
Voucher doc_voucher(Books& b, const Doc& doc, Totals& totals, bool saving);

// The figures of the document while it is edited: empty rows and rows without
// quantity are skipped, and a finance sale counts the finance amount as paid.
// Saves nothing.
Totals doc_totals(Books& b, const Doc& doc);

// What the finance company pays: the bill total less the down payment, not
// below 0.
std::int64_t finance_amount(Books& b, const Doc& doc);

}  // namespace quick
