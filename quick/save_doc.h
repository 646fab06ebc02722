#pragma once
// Saving a quick document: in one savepoint it numbers the document by its
// series, saves its voucher, makes its payment vouchers afresh (the finance
// company's share of a finance sale first) and writes its extras to meta.
#include <cstdint>

#include "quick/records.h"

class Books;

namespace quick {

// Saves the sale invoice, purchase bill or return and returns its voucher id;
// the record gets that id, and its number when it was empty (even when a
// later check fails). Needs the right "sales" (sales and sale returns) or
// "purchase" (purchases and purchase returns). A failure after the savepoint
// began leaves the books as they were.
std::int64_t save_doc(Books& b, Doc& doc);

// The right a document of the kind needs to be saved or deleted: "sales" for
// sales and sale returns, "purchase" for purchases and purchase returns.
const char* doc_right(Kind kind);

}  // namespace quick
