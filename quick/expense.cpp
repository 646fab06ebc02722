// Expense and asset bills: the save (bill voucher, payment voucher when a
// supplier was paid at once, "qexp." record) in one savepoint, the load, the
// delete and the categories offered.
#include "quick/expense.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "books/books.h"
#include "foundation/util.h"
#include "quick/bills.h"
#include "quick/conventions.h"
#include "quick/heads.h"
#include "quick/labels.h"
#include "quick/meta.h"
#include "quick/money.h"
#include "quick/numbering.h"

namespace quick {

namespace {

// The payment voucher id a bill's "qexp." record names; 0 when none.
std::int64_t bill_payment(Books& b, std::int64_t voucher) {
    // The payment id is the fourth field of the record that save_bill writes; a missing or shorter
    // record counts as no payment.
    const std::vector<std::string> p = split_bar(b.get_meta(meta_key("qexp.", voucher), ""));
    return p.size() >= 4 ? parse_int64(p[3]) : 0;
}

Entry entry_of(std::int64_t ledger, std::int64_t amount) {
    Entry e;
    e.ledger = ledger;
    e.amount = amount;
    return e;
}

std::int64_t save_bill(Books& b, Expense& e) {
    require(e.amount > 0, "Enter the amount");
    check_paise(e.amount, "The amount");
    require(e.date != 0, "Enter the date");
    require(e.gst_rate >= 0 && e.gst_rate <= 100, "GST rate is not right");
    require(std::isfinite(e.dep_rate), "The depreciation rate is not a number");
    check_right(b, "expenses");

    // Everything from here to the commit stands or falls together, including heads made on the way
    // and the old payment dropped below.
    Savepoint sp(b);
    b.ensure_tax_ledgers();
    const std::int64_t head = e.asset ? asset_head(b, e.head, e.dep_rate) : expense_head(b, e.head);
    // At a rate of 0 there is nothing to claim, so the bill is handled as unclaimed even with the
    // choice ticked.
    const bool claimed = e.claim_itc && e.gst_rate > 0;
    // Claiming marks an existing expense head as GST applicable; a later unclaimed bill does not
    // take the mark away.
    if (!e.asset && claimed) {
        const Ledger* found = b.ledger_by_id(head);
        if (found && !found->gst_applicable) {
            Ledger copy = *found;
            copy.gst_applicable = true;
            b.save_ledger(copy);
        }
    }
    // Cash is assumed only when neither supplier nor account is given. A supplier without an
    // account leaves this 0, which means the bill is on credit.
    const std::int64_t account = e.supplier == 0 && e.paid_from == 0 ? ledger_id(b, "Cash") : e.paid_from;
    require(e.supplier != 0 || account != 0, "Choose the supplier or where it was paid from");
    const ExpenseTax tax = expense_tax(b, e);
    const PostingLedgers pl = posting_ledgers(b);
    if (claimed)
        require(tax.inter_state ? pl.igst != 0 : pl.cgst != 0 && pl.sgst != 0,
                "GST ledgers (CGST / SGST / IGST) are missing - Settings > GST");
    // The old payment goes first, and a new one is made at the end if the bill still needs it, so
    // an edit never leaves two payments for one bill.
    if (e.id != 0)
        if (const std::int64_t old = bill_payment(b, e.id); old != 0) drop_payment(b, old);

    Voucher v;
    v.id = e.id;
    v.date = e.date;
    v.narration = e.narration;
    v.ref_no = trim(e.bill_number);
    v.ship_state = trim(e.place_of_supply);
    record_place(b, e.id, e.branch, e.tender, v);
    // A claimed bill is a Purchase. An unclaimed one is a Journal when a supplier or a staff
    // account is credited, and a Payment when it was paid straight from another account.
    const char* type_name = claimed                                          ? "Purchase"
                            : e.supplier != 0 || is_staff_account(b, account) ? "Journal"
                                                                              : "Payment";
    if (e.id != 0) {
        db::Statement st(b.db, "SELECT t.name FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=?");
        st.bind_int(e.id);
        const std::string stored = st.step() ? db::column_text(st, 0) : std::string();
        st.run();  // done with the row before the voucher is deleted
        // A changed type means a new voucher: ticking the claim on a cash bill turns a Payment
        // into a Purchase. The old voucher and its record go, and the cleared number makes the
        // bill take the next one of the new type, so callers must use the returned id.
        if (stored != type_name) {
            b.delete_voucher(e.id);
            b.set_meta(meta_key("qexp.", e.id), "");
            v.id = e.id = 0;
            e.number.clear();
        }
    }
    const VoucherType* type = b.vtype_by_name(type_name);
    require(type != nullptr, std::string("Voucher type ") + type_name + " is missing");
    v.vtype = type->id;
    v.number = trim(e.number).empty() ? b.next_voucher_number(type->id) : e.number;

    const std::int64_t first = e.supplier != 0 ? e.supplier : account;
    // Needs the final number. The bill's allocation and the payment below both use this name,
    // which ties the payment to the bill.
    const std::string bill_name = std::string(e.asset ? "Asset-" : "Exp-") + v.number;
    Entry top = entry_of(first, -tax.total);
    const Ledger* first_ledger = b.ledger_by_id(first);
    if (first_ledger && first_ledger->billwise) {
        BillAlloc a;
        a.kind = "New Ref";
        a.name = bill_name;
        a.amount = -tax.total;
        top.bills.push_back(a);
    }
    // A supplier's bill names the supplier first, as a purchase does; a bill
    // paid at once names the expense first and the cash or bank account
    // last, as a payment typed on the keyboard does, so that the day book
    // and the registers say what the money went on.
    if (e.supplier != 0) v.entries.push_back(std::move(top));
    // Unclaimed GST is part of the cost: with 1000 taxable and 1180 in total, a claimed bill
    // debits the head 1000 and the GST ledgers 180, an unclaimed one debits the head 1180.
    v.entries.push_back(entry_of(head, claimed ? tax.taxable : tax.total));
    if (claimed) {
        if (tax.igst != 0) v.entries.push_back(entry_of(pl.igst, tax.igst));
        if (tax.cgst != 0) v.entries.push_back(entry_of(pl.cgst, tax.cgst));
        if (tax.sgst != 0) v.entries.push_back(entry_of(pl.sgst, tax.sgst));
    }
    if (e.supplier == 0) v.entries.push_back(std::move(top));
    b.save_voucher(v);
    e.id = v.id;
    e.number = v.number;

    std::int64_t payment = 0;
    // A separate payment is needed only when a supplier was credited and an account is named;
    // without a supplier the bill's own voucher already credits the account.
    if (e.supplier != 0 && account != 0) {
        Money m;
        m.direction = "out";
        m.party = e.supplier;
        m.amount = tax.total;
        m.account = account;
        m.date = e.date;
        const std::string bill_no = trim(e.bill_number);
        m.narration = std::string(e.asset ? "Asset " : "Expense ") + v.number +
                      (bill_no.empty() ? std::string() : " (bill " + bill_no + ")");
        const Ledger* supplier = b.ledger_by_id(e.supplier);
        if (supplier && supplier->billwise) m.bill = bill_name;
        voucher_place(b, v.id, m.branch, m.tender);
        payment = save_money_as(b, m, "");  // under the bill's own right
    }
    char record[200];
    // bill_payment and load_expense read these fields by position, so the order must stay and a
    // new field belongs at the end. The supplier is kept because the voucher's credit alone does
    // not tell a supplier from an account.
    std::snprintf(record, sizeof record, "%d|%g|%d|%lld|%lld|%lld", e.asset ? 1 : 0, e.gst_rate, e.claim_itc ? 1 : 0,
                  static_cast<long long>(payment), static_cast<long long>(e.amount),
                  static_cast<long long>(e.supplier));
    b.set_meta(meta_key("qexp.", v.id), record);
    sp.commit();
    return v.id;
}

}  // namespace

std::int64_t save_expense_bill(Books& b, Expense& bill) {
    // save_bill may clear the id and number before a later step fails, so the caller's record is
    // copied up front.
    const Expense before = bill;
    try {
        return save_bill(b, bill);
    } catch (...) {
        bill = before;  // nothing was saved: the record still names what is stored
        throw;
    }
}

Expense load_expense(Books& b, std::int64_t voucher) {
    Expense e;
    e.id = voucher;
    const Voucher v = b.load_voucher(voucher);
    e.branch = v.branch;
    e.tender = v.tender;
    const std::vector<std::string> p = split_bar(b.get_meta(meta_key("qexp.", voucher), ""));
    e.asset = p[0] == "1";
    std::int64_t payment = 0;
    // Each field is read only if present, so a shorter record still loads, with the rest at their
    // defaults.
    if (p.size() >= 2) e.gst_rate = parse_double(p[1]);
    if (p.size() >= 3) e.claim_itc = p[2] == "1";
    if (p.size() >= 4) payment = parse_int64(p[3]);
    if (p.size() >= 5) e.amount = parse_int64(p[4]);
    if (p.size() >= 6) e.supplier = parse_int64(p[5]);
    e.date = v.date;
    e.number = v.number;
    e.narration = v.narration;
    e.bill_number = v.ref_no;
    e.place_of_supply = v.ship_state;
    // The head is the first debit and the supplier or the account paid from
    // the credit, whichever comes first (older bills stored the credit first).
    const auto debit = std::find_if(v.entries.begin(), v.entries.end(), [](const Entry& x) { return x.amount > 0; });
    const auto credit = std::find_if(v.entries.begin(), v.entries.end(), [](const Entry& x) { return x.amount < 0; });
    if (v.entries.size() >= 2 && debit != v.entries.end()) {
        e.head = b.ledger_name(debit->ledger);
        if (const Ledger* head = b.ledger_by_id(debit->ledger)) e.dep_rate = head->dep_rate;
    }
    // With a supplier the credit is the supplier's own, so the account can come only from the
    // payment voucher.
    if (e.supplier == 0 && credit != v.entries.end()) e.paid_from = credit->ledger;
    // A payment voucher deleted elsewhere leaves the bill on credit.
    if (payment != 0 && voucher_exists(b, payment)) e.paid_from = load_money(b, payment).account;
    return e;
}

void delete_expense(Books& b, std::int64_t voucher) {
    check_right(b, "expenses");
    Savepoint sp(b);
    // The payment id must be read before the record is cleared at the end, as it is looked up
    // there.
    if (const std::int64_t payment = bill_payment(b, voucher); payment != 0) drop_payment(b, payment);
    b.delete_voucher(voucher);
    b.set_meta(meta_key("qexp.", voucher), "");
    sp.commit();
}

std::vector<std::string> expense_heads(Books& b) {
    std::vector<std::string> names;
    for (const Ledger& l : b.ledgers)
        if ((b.ledger_is_under(l.id, "Indirect Expenses") || b.ledger_is_under(l.id, "Direct Expenses")) &&
            l.duty_head.empty() && !l.roundoff)
            names.push_back(l.name);
    for (const char* usual : {"Rent", "Electricity", "Salary", "Transport", "Telephone & Internet", "Office Expenses",
                              "Repairs & Maintenance", "Petrol"}) {
        const std::string key = lower(usual);
        // Compared without regard to case, so a ledger named "rent" keeps its spelling and "Rent"
        // is not offered beside it.
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return lower(n) == key; }))
            names.push_back(usual);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quick
