/*
 * Sorts voucher base names into groups through fixed tables and direct comparisons, with no state
 * that changes. The groups overlap: "Delivery Note" carries items and belongs to inventory, yet
 * does not post. A new base name must therefore be added to each group it belongs to as well as to
 * the full list.
 */
#include "books/vbase.h"

#include <algorithm>
#include <array>

namespace {

// The array size must equal the number of names: a spare slot would hold an empty text, and an
// empty base would then be found.
constexpr std::array<std::string_view, 9> kPosting = {
    "Contra", "Payment", "Receipt", "Journal", "Sales", "Purchase", "Credit Note", "Debit Note", "Payroll"};

constexpr std::array<std::string_view, 11> kHasItems = {
    "Sales",         "Purchase",     "Credit Note",   "Debit Note",     "Sales Order", "Purchase Order",
    "Delivery Note", "Receipt Note", "Rejections In", "Rejections Out", "Quotation"};

constexpr std::array<std::string_view, 10> kInventory = {
    "Sales Order",    "Purchase Order", "Delivery Note",         "Receipt Note",   "Rejections In",
    "Rejections Out", "Stock Journal",  "Manufacturing Journal", "Physical Stock", "Quotation"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& list, std::string_view base) {
    return std::find(list.begin(), list.end(), base) != list.end();
}

}  // namespace

const std::vector<std::string>& voucher_base_types() {
    static const std::vector<std::string> types = {
        "Contra",         "Payment",        "Receipt",           "Journal",       "Sales",
        "Purchase",       "Credit Note",    "Debit Note",        "Memorandum",    "Reversing Journal",
        "Sales Order",    "Purchase Order", "Delivery Note",     "Receipt Note",  "Rejections In",
        "Rejections Out", "Stock Journal",  "Manufacturing Journal", "Physical Stock", "Payroll",
        "Quotation"};
    return types;
}

bool is_posting_base(std::string_view base) { return among(kPosting, base); }

bool base_has_items(std::string_view base) { return among(kHasItems, base); }

bool is_inventory_base(std::string_view base) { return among(kInventory, base); }

bool is_order_base(std::string_view base) { return base == "Sales Order" || base == "Purchase Order"; }

// A Credit Note brings goods in and a Debit Note sends them out, the reverse of Sales and
// Purchase. Stock Journal gives 0, as its lines carry their own source or destination role.
int stock_direction(std::string_view base) {
    if (base == "Sales" || base == "Debit Note" || base == "Delivery Note" || base == "Rejections Out") return -1;
    if (base == "Purchase" || base == "Credit Note" || base == "Receipt Note" || base == "Rejections In") return 1;
    return 0;
}
