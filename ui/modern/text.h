#pragma once
// Small texts of the Modern forms and lists: a number as a form field shows
// it, and the Modern name of a saved voucher.
#include <string>
#include <vector>

class App;

namespace quick {
struct Txn;
}

namespace mui {

// "%.2f", without a trailing ".00": 5 -> "5", 5.5 -> "5.50", 0 -> "0".
std::string num_text(double value);

// The name a Modern list gives a voucher: "Salary Slip"/"Salary Paid",
// "Asset Purchase"/"Expense", then by its base type ("Sale", "Payment-In",
// "Transfer", ...; a payment to a ledger that is not a party is "Expense").
std::string modern_kind_name(App& app, const quick::Txn& row);

// modern_kind_name of every row, in order, with the expense bills among them
// read together rather than one row at a time.
std::vector<std::string> modern_kind_names(App& app, const std::vector<quick::Txn>& rows);

}  // namespace mui
