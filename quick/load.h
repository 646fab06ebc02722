#pragma once
// Reading a saved quick document back, telling how it (or a payment) was
// paid, the payments made later against its bill, and deleting it with its
// payment vouchers.
#include <cstdint>
#include <string>
#include <vector>

#include "quick/records.h"

class Books;

namespace quick {

// The document of the voucher: header, item lines (serial pieces joined back
// into one line), payment lines and the extras kept in meta. Throws "Voucher
// not found".
Doc load_doc(Books& b, std::int64_t voucher);

// Short lines of how the voucher was paid: for a document "Paid with it: ..."
// and "Paid later: ..."; for a payment what it was set against.
std::vector<std::string> payment_history(Books& b, std::int64_t voucher);

// The payments made after the document against its bill, by voucher id.
std::vector<LaterPay> later_payments(Books& b, std::int64_t voucher);

// Deletes the document and its payment vouchers in one savepoint. Needs the
// document's right ("sales" or "purchase") and "delete_vouchers".
void delete_doc(Books& b, std::int64_t voucher);

// The kind of document a voucher type name stands for: "Purchase" 1,
// "Credit Note" 2, "Debit Note" 3, anything else a sale (0).
Kind kind_of_type(const std::string& type_name);

}  // namespace quick
