// Voucher validation: the first rule a voucher breaks, as the user reads it.
#include <sqlite3.h>

#include <cstdint>

#include "books/books.h"
#include "foundation/util.h"

namespace {

// Sums of amounts are taken wider than paise, so that amounts near the
// limit of a 64-bit count cannot wrap round into a sum that looks balanced.
using Sum = __int128;

// A sum as written in a message; beyond the range of paise it is shown at
// the limit.
std::string paise_text(Sum sum) {
    // The cast at the end keeps only 64 bits, so a larger sum is cut to the limit first; otherwise
    // a huge difference could be shown as a small one or with the wrong sign.
    if (sum > INT64_MAX) return format_paise(INT64_MAX);
    if (sum < -INT64_MAX) return format_paise(-INT64_MAX);
    return format_paise(static_cast<std::int64_t>(sum));
}

// Entries carry signed amounts, one side positive and the other negative, so a balanced voucher
// adds up to exactly 0: 50000 and -50000 balance, 50000 and -49999 leave 1.
Sum entries_sum(const Voucher& v) {
    Sum sum = 0;
    for (const Entry& e : v.entries) sum += e.amount;
    return sum;
}

std::string totals_mismatch(Sum sum) {
    return "Debit and Credit totals do not match (difference " + paise_text(sum) + ")";
}

// Negating in the wide type also works for the lowest 64-bit amount, which has no positive
// counterpart in 64 bits.
Sum abs_sum(Sum x) { return x < 0 ? -x : x; }

}  // namespace

// Returns the message of the first broken rule, or an empty string when the voucher may be stored;
// save_voucher throws whatever text comes back. It runs there after the number, place and godowns
// are filled in, so it judges the values that will be written.
std::string Books::check_voucher(const Voucher& v) {
    const VoucherType* t = vtype_by_id(v.vtype);
    if (!t) return "Select a voucher type";
    if (!valid_date(v.date)) return "Invalid voucher date";
    const std::string& base = t->base;
    const bool inventory = is_inventory_base(base);

    // An import is held only to what the rows cannot do without: items that exist, or ledgers that
    // exist and entries that balance. The period, numbering, batch and allocation rules further
    // down are not applied to it.
    if (importing) {
        if (inventory) {
            for (const InvLine& l : v.inv)
                if (!item_by_id(l.item)) return "Stock item not found";
            return {};
        }
        for (const Entry& e : v.entries)
            if (!ledger_by_id(e.ledger)) return "Ledger not found";
        if (const Sum sum = entries_sum(v); sum != 0) return totals_mismatch(sum);
        return {};
    }

    if (v.date < company.books_from)
        return "Date is before books beginning (" + date_text(company.books_from) + ")";
    if (v.ref_date != 0 && v.ref_date > v.date) return "Reference date cannot be after voucher date";

    const std::string number = trim(v.number);
    // save_voucher has already numbered new vouchers of the automatic kinds by now, so an empty
    // number is refused only under Manual numbering.
    if (t->numbering == "Manual" && t->prevent_dup && number.empty()) return "Voucher number is required";
    if (t->prevent_dup && !number.empty()) {
        // The voucher's own id is left out, so an altered voucher that keeps its number does not
        // clash with itself. Cancelled vouchers are not filtered out and still occupy their
        // numbers.
        db::Statement st(db, "SELECT COUNT(*) FROM vouchers WHERE vtype=? AND number=? AND id<>?");
        st.bind_int(v.vtype).bind_text(v.number).bind_int(v.id);
        if (st.step() && sqlite3_column_int64(st, 0) > 0)
            return "Duplicate voucher number '" + v.number + "' for " + t->name;
    }

    if (inventory) {
        if (v.inv.empty()) return "Enter at least one stock item";
        const bool journal = base == "Stock Journal" || base == "Manufacturing Journal";
        const bool order = base == "Sales Order" || base == "Purchase Order";
        for (const InvLine& l : v.inv) {
            const StockItem* item = item_by_id(l.item);
            if (!item) return "Stock item not found";
            if (l.godown != 0 && !godown_by_id(l.godown)) return "Godown not found";
            if (l.qty < 0) {
                if (base == "Physical Stock") return "Counted quantity cannot be negative";
                return "Quantity cannot be negative for " + item->name;
            }
            if (journal && l.role == 0) return "Stock journal lines must be source or destination";
            // Orders may leave the batch open, while other inventory vouchers must name it for an
            // item kept in batches.
            if (item->batches && !order && trim(l.batch).empty()) return "Batch is required for " + item->name;
        }
        if (journal) {
            // A Stock Journal passes with one side alone, but a Manufacturing Journal needs at
            // least one line of role 1 and one of role 2.
            bool source = false, destination = false;
            for (const InvLine& l : v.inv) {
                source = source || l.role == 1;
                destination = destination || l.role == 2;
            }
            if (!source && !destination) return "Enter source or destination items";
            if (base == "Manufacturing Journal" && !(source && destination))
                return "Manufacturing needs both components (source) and product (destination)";
        }
        if (base_has_items(base) && v.party == 0) return "Party A/c name is required";
        return {};
    }

    if (v.entries.size() < 2) return "A voucher needs at least two ledger entries";
    for (const Entry& e : v.entries) {
        const Ledger* led = ledger_by_id(e.ledger);
        if (!led) return "Ledger not found";
        if (!e.inv.empty()) {
            // Item lines are compared with the entry by size, not by sign: lines of 60000 and
            // 40000 fit an entry of 100000 or of -100000.
            Sum lines = 0;
            for (const InvLine& l : e.inv) {
                const StockItem* item = item_by_id(l.item);
                if (!item) return "Stock item not found";
                if (l.qty < 0) return "Quantity cannot be negative";
                if (item->batches && trim(l.batch).empty()) return "Batch is required for " + item->name;
                lines += l.amount;
            }
            if (abs_sum(e.amount) != abs_sum(lines)) return "Item total does not match ledger amount for " + led->name;
        }
        // A bill-wise ledger without allocations is accepted here, because save_voucher then
        // writes one bill for the whole amount.
        if (led->billwise && !e.bills.empty()) {
            // Here the sign counts as well: an entry of -100000 needs allocations adding up to
            // -100000.
            Sum sum = 0;
            for (const BillAlloc& b : e.bills) sum += b.amount;
            if (sum != e.amount)
                return "Bill-wise allocation of " + led->name + " (" + paise_text(sum) + ") must equal " +
                       format_paise(e.amount);
            for (const BillAlloc& b : e.bills)
                if (b.kind != "On Account" && trim(b.name).empty()) return "Bill name is required for " + led->name;
        }
        if (!e.cc.empty()) {
            Sum sum = 0;
            for (const CcAlloc& c : e.cc) {
                if (!cost_centre_by_id(c.cc)) return "Cost centre not found";
                sum += c.amount;
            }
            if (sum != e.amount) return "Cost centre allocation of " + led->name + " must equal the ledger amount";
        }
    }
    // Checked after the entries, so that a fault within one entry is reported before the overall
    // difference.
    if (const Sum sum = entries_sum(v); sum != 0) return totals_mismatch(sum);
    if (base == "Contra") {
        for (const Entry& e : v.entries)
            if (!ledger_is_under(e.ledger, "Cash-in-Hand") && !ledger_is_under(e.ledger, "Bank Accounts") &&
                !ledger_is_under(e.ledger, "Bank OD A/c"))
                return "Contra can only use Cash/Bank ledgers (" + ledger_name(e.ledger) + " is not)";
    }
    return {};
}
