#pragma once
// Expense and asset bills: a bought service or cost, or a fixed asset, with GST
// at one rate and the choice to claim input tax credit, saved as one voucher
// (and a payment voucher when a supplier was paid at once), with its extras in
// "qexp." + id.
#include <cstdint>
#include <string>
#include <vector>

#include "quick/records.h"

class Books;

namespace quick {

// Saves the bill and returns its voucher id; the record gets the saved id and
// number. Needs the right "expenses". All or nothing: a failure leaves the
// books as they were, the old payment voucher and bill in place.
std::int64_t save_expense_bill(Books& b, Expense& bill);

// The bill of the voucher. Throws "Voucher not found".
Expense load_expense(Books& b, std::int64_t voucher);

// Deletes the bill with its payment voucher, all or nothing. Needs the rights
// "expenses" and "delete_vouchers".
void delete_expense(Books& b, std::int64_t voucher);

// The expense categories to offer: ledgers under Indirect or Direct Expenses
// that are no tax or round-off ledger, and the usual heads not yet there,
// sorted by byte value.
std::vector<std::string> expense_heads(Books& b);

}  // namespace quick
