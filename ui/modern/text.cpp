// The Modern number text and voucher kind names.
#include "ui/modern/text.h"

#include <cstdio>

#include "app/app.h"
#include "quick/labels.h"
#include "quick/records.h"
#include "ui/modern/helpers.h"
#include "ui/modern/hooks.h"

namespace mui {

std::string num_text(double value) {
    char buffer[64];
    format_into(buffer, sizeof buffer, "%.2f", value);
    std::string s = buffer;
    if (s == "-0.00") s = "0.00";
    if (s.size() > 3 && s.compare(s.size() - 3, 3, ".00") == 0) s.resize(s.size() - 3);
    return s;
}

std::string modern_kind_name(App& app, const quick::Txn& row) {
    Books& books = app.books;
    int slip = 0;
    if (is_salary_voucher(books, row.id, slip)) return slip == 1 ? "Salary Slip" : "Salary Paid";
    bool asset = false;
    if (quick::is_expense_bill(books, row.id, &asset)) return asset ? "Asset Purchase" : "Expense";
    const std::string& base = row.base;
    if (base == "Sales") return "Sale";
    if (base == "Purchase") return "Purchase";
    if (base == "Credit Note") return "Sale Return";
    if (base == "Debit Note") return "Purchase Return";
    if (base == "Receipt") return "Payment-In";
    if (base == "Payment") {
        const Ledger* l = books.ledger_by_name(row.party);
        return !l || books.is_party(l->id) ? "Payment-Out" : "Expense";
    }
    if (base == "Contra") return "Transfer";
    return row.vtype;
}

}  // namespace mui
