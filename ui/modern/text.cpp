// The Modern number text and voucher kind names.
#include "ui/modern/text.h"

#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "app/app.h"
#include "books/books.h"
#include "quick/labels.h"
#include "quick/records.h"
#include "ui/modern/helpers.h"
#include "ui/modern/hooks.h"

namespace mui {

// Turns numbers and saved vouchers into the short texts that forms and lists show. Naming a
// voucher tries three tests in a fixed order: salary, then expense bill, then the voucher's base
// type. The single-row and the many-row functions share the same small helpers, so both must keep
// that order to give a row the same name. A tiny negative number such as -0.001 formats as "-0.00"
// and loses its sign before the zero decimals are cut.
std::string num_text(double value) {
    char buffer[64];
    format_into(buffer, sizeof buffer, "%.2f", value);
    std::string s = buffer;
    if (s == "-0.00") s = "0.00";
    if (s.size() > 3 && s.compare(s.size() - 3, 3, ".00") == 0) s.resize(s.size() - 3);
    return s;
}

namespace {

// The name of a row that is neither a payroll voucher nor an expense bill.
std::string kind_by_base(Books& books, const quick::Txn& row) {
    const std::string& base = row.base;
    if (base == "Sales") return "Sale";
    if (base == "Purchase") return "Purchase";
    if (base == "Credit Note") return "Sale Return";
    if (base == "Debit Note") return "Purchase Return";
    if (base == "Receipt") return "Payment-In";
    if (base == "Payment") {
        // A payment whose party name finds no ledger counts as Payment-Out; Expense needs a ledger
        // that exists and is not a party.
        const Ledger* l = books.ledger_by_name(row.party);
        return !l || books.is_party(l->id) ? "Payment-Out" : "Expense";
    }
    if (base == "Contra") return "Transfer";
    // A base type without a Modern name falls back to the voucher's own type name.
    return row.vtype;
}

std::string expense_kind(bool asset) { return asset ? "Asset Purchase" : "Expense"; }

std::string salary_kind(int slip) { return slip == 1 ? "Salary Slip" : "Salary Paid"; }

}  // namespace

std::string modern_kind_name(App& app, const quick::Txn& row) {
    Books& books = app.books;
    int slip = 0;
    // Salary and expense tests come before the base type, which would otherwise give such a
    // voucher a general name.
    if (is_salary_voucher(books, row.id, slip)) return salary_kind(slip);
    bool asset = false;
    if (quick::is_expense_bill(books, row.id, &asset)) return expense_kind(asset);
    return kind_by_base(books, row);
}

std::vector<std::string> modern_kind_names(App& app, const std::vector<quick::Txn>& rows) {
    Books& books = app.books;
    std::vector<std::int64_t> ids;
    ids.reserve(rows.size());
    for (const quick::Txn& row : rows) ids.push_back(row.id);
    // An id found in this map is an expense bill, and its value tells whether it is an asset
    // purchase. An id that is absent goes on to its base type.
    const std::unordered_map<std::int64_t, bool> expenses = quick::expense_bill_kinds(books, ids);
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const quick::Txn& row : rows) {
        int slip = 0;
        if (is_salary_voucher(books, row.id, slip)) names.push_back(salary_kind(slip));
        else if (const auto it = expenses.find(row.id); it != expenses.end()) names.push_back(expense_kind(it->second));
        else names.push_back(kind_by_base(books, row));
    }
    return names;
}

}  // namespace mui
