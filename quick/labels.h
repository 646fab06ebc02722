#pragma once
// Small fixed vocabularies and short computations shared by the Modern forms
// and the quick layer: payment modes, job statuses, the GST split of an
// expense bill, typed serial numbers, what kind of quick entry a voucher is
// and the label of the voucher behind a bill.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quick/records.h"

class Books;

namespace quick {

// "Cash", "UPI / Merchant QR", "Bank Transfer", "Cheque", "Card", and with
// finance "Finance" last. Built once, kept for the life of the program.
const std::vector<std::string>& pay_modes(bool with_finance);

// True for "UPI", "UPI / Merchant QR", "Bank Transfer", "Cheque" and "Card"
// (exact, case-sensitive): the modes that go through a bank account.
bool is_bank_mode(std::string_view mode);

// "Open", "In Progress", "Waiting for Parts", "Done", "Delivered", "Cancelled".
const std::vector<std::string>& job_statuses();

// The GST split of an expense bill from its amount, rate, place of supply and
// supplier: inter-state when the trimmed place of supply differs from the
// company's state (ignoring ASCII case), else by the supplier's state, else
// not. IGST = amount x rate / 100, or CGST = SGST = amount x rate / 200, each
// rounded to the paisa with halves away from zero. A rate of 0 or below gives
// no tax. A tax or total beyond kMaxPaise throws "Tax is too large" or
// "Total is too large"; nothing else fails.
ExpenseTax expense_tax(Books& books, const Expense& bill);

// Serial numbers of a typed text: pieces ended by a new line, "," or ";",
// each trimmed, empty ones dropped, in order, duplicates kept.
std::vector<std::string> split_serials(std::string_view text);

// True for a payment in or out or a paid expense saved by the quick layer
// ("qmoney." record; direction = its first piece), and for any Receipt
// ("in") or Payment ("out") voucher. Otherwise false, direction untouched.
// Throws "Voucher not found" when there is no record and no voucher.
bool is_money_entry(Books& books, std::int64_t voucher, std::string* direction = nullptr);

// True when "qexp." + voucher holds a value; asset (when given) receives
// whether it is an asset purchase (the value begins with "1").
bool is_expense_bill(Books& books, std::int64_t voucher, bool* asset = nullptr);

// is_expense_bill for many vouchers at once, a few hundred to a statement:
// the expense bills among `ids`, each with whether it is an asset purchase.
std::unordered_map<std::int64_t, bool> expense_bill_kinds(Books& books, const std::vector<std::int64_t>& ids);

// The label a bill list shows for a bill: "Salary " + month for "sal:yyyymm";
// the name itself for voucher 0 or "Opening Balance"; else the voucher's kind
// ("Sale", "Purchase" or "Expense bill", "Sale Return", "Purchase Return", the
// voucher type's name, or "Bill"), " " and its number, and " (" + the
// supplier's bill number + ")" when it has one. Throws "Voucher not found".
std::string bill_source_name(Books& books, const Bill& bill);

}  // namespace quick
