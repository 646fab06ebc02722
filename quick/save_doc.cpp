// Saving a quick document whole: its voucher, its payment vouchers made afresh
// and its extras in meta, all in one savepoint.
#include "quick/save_doc.h"

#include <string>
#include <vector>

#include "books/books.h"
#include "foundation/util.h"
#include "quick/bills.h"
#include "quick/conventions.h"
#include "quick/doc.h"
#include "quick/heads.h"
#include "quick/labels.h"
#include "quick/meta.h"
#include "quick/money.h"
#include "quick/numbering.h"

namespace quick {

namespace {

// Gives save_doc the direction of the document's payments: any kind other than a purchase or a
// sale return counts as money in.
bool money_comes_in(Kind kind) {
    if (kind == kPurchase) return false;
    if (kind == kSaleReturn) return false;
    return true;  // a sale, or a purchase return
}

// Ids 12 and 15 give "12,15"; no ids give an empty string.
std::string join_ids(const std::vector<std::int64_t>& ids) {
    std::string out;
    for (const std::int64_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

// The account a payment line goes through when it names none.
std::int64_t mode_account(Books& b, const PayLine& p, std::int64_t cash) {
    if (p.account != 0) return p.account;
    if (p.mode == "Cash") return cash;
    // A finance line arrives with the finance company as its account and has returned above. A
    // mode that is neither cash nor a bank mode ends at 0, which save_doc refuses.
    if (is_bank_mode(p.mode)) return default_bank(b);
    return 0;
}

}  // namespace

// A return asks for the right of the side it reverses, so a sale return needs "sales" and a
// purchase return "purchase".
const char* doc_right(Kind kind) {
    if (kind == kPurchase) return "purchase";
    if (kind == kSaleReturn) return "sales";
    if (kind == kSale) return "sales";
    return "purchase";
}

// Works on a cleaned copy: builds and saves the voucher from it, replaces the payment vouchers,
// then writes the extras under the voucher's id. A failed check throws before the commit at the
// end.
std::int64_t save_doc(Books& b, Doc& doc) {
    require(doc.date != 0, "Enter the date");
    if (trim(doc.number).empty()) doc.number = next_doc_number(b, doc.kind, doc.series);
    check_right(b, doc_right(doc.kind));  // before the finance figures can make standard ledgers

    // The copy takes the walk-in ledger and the filtered rows, while doc.party stays 0 and still
    // marks a walk-in bill further down.
    Doc copy = doc;
    copy.lines.clear();
    for (const Line& l : doc.lines)
        if (l.item != 0) copy.lines.push_back(l);
    copy.payments.clear();
    for (const PayLine& p : doc.payments) {
        require(p.amount >= 0, "A payment cannot be negative");
        check_paise(p.amount, "A payment");
        // A financed sale drops any "Finance" line it came with, because the amount is worked out
        // afresh below and would otherwise count twice.
        if (p.amount > 0 && !(doc.finance && p.mode == "Finance")) copy.payments.push_back(p);
    }
    if (doc.finance) {
        require(doc.kind == kSale, "A finance sale is a sale");
        require(doc.finance_company != 0, "Choose the finance company");
        check_paise(doc.emi_amount, "The EMI amount");
        check_paise(doc.file_charge, "The file charge");
        const std::int64_t finance = finance_amount(b, doc);
        require(finance > 0, "The down payment is the whole bill - no finance left");
        copy.payments.insert(copy.payments.begin(), PayLine{"Finance", doc.finance_company, trim(doc.loan_number),
                                                            finance});
    }

    Savepoint sp(b);
    if (doc.party == 0) copy.party = walk_in_customer(b);
    Totals t;
    Voucher v = doc_voucher(b, copy, t, true);
    // A walk-in bill must come out exactly even: 90000 paise paid on a total of 100000 leaves
    // 10000 pending and is refused. A named party may leave a positive rest open.
    if (doc.party == 0)
        require(t.pending == 0, "A walk-in bill is paid in full: the payments come to " + format_paise(t.paid) + " of " +
                                    format_paise(t.total) + " (or choose the party and leave the rest pending)");
    require(t.pending >= 0,
            "The payments (" + format_paise(t.paid) + ") are more than the bill (" + format_paise(t.total) + ")");
    const std::int64_t cash = ledger_id(b, "Cash");
    const std::int64_t id = b.save_voucher(v);

    // Payments are deleted and made again, not altered, so saving a document twice does not settle
    // its bill twice.
    for (const std::int64_t old : doc_payments(b, id)) drop_payment(b, old);
    std::int64_t branch = v.branch, tender = v.tender;
    // Read back from the saved voucher, so that the payments carry the same branch and tender as
    // the document.
    voucher_place(b, id, branch, tender);
    std::vector<std::int64_t> payment_ids;
    for (const PayLine& p : copy.payments) {
        Money m;
        m.direction = money_comes_in(doc.kind) ? "in" : "out";
        m.party = copy.party;
        m.amount = p.amount;
        m.account = mode_account(b, p, cash);
        m.date = doc.date;
        const std::string note = trim(p.note);
        m.narration = std::string("Against ") + kind_name(doc.kind) + " No. " + doc.number + " - " + p.mode +
                      (note.empty() ? "" : " " + note);
        m.bill = doc_bill_name(copy);
        m.branch = branch;
        m.tender = tender;
        require(m.account != 0, p.mode + ": choose " + (p.mode == "Finance" ? "the finance company" : "the account"));
        // Such a payment would post both its sides to one ledger, for example when the customer is
        // also the finance company.
        require(m.account != copy.party, "A bill cannot be paid by its own party");
        const std::int64_t pid = save_money_as(b, m, "");  // under the document's own right
        // The Money record's own mode is left empty, so mode and note are kept here under the
        // payment's id; cash without a note gives "Cash|".
        b.set_meta(meta_key("qpl.", pid), p.mode + "|" + note);
        payment_ids.push_back(pid);
    }

    b.set_meta(pay_key(id), join_ids(payment_ids));
    // A walk-in bill with 5000 paise of bill discount is kept as "1|5000".
    b.set_meta(meta_key("qdoc.", id), std::string(doc.party == 0 ? "1" : "0") + "|" + std::to_string(doc.bill_discount));
    b.set_meta(meta_key("qref.", id), trim(doc.referred_by));
    // An empty value replaces the salesman of an earlier save.
    b.set_meta(meta_key("qsm.", id), doc.salesman != 0 ? std::to_string(doc.salesman) : std::string());
    const std::string series = trim(doc.series);
    b.set_meta(meta_key("qser.", id), series);
    // A series not yet listed for the kind is added to its comma-separated list. Blank and
    // "default" are left out, since they mean the voucher type's own numbering.
    if (!series.empty() && lower(series) != "default") {
        bool known = false;
        for (const std::string& s : series_list(b, doc.kind)) known = known || s == series;
        if (!known) {
            const std::string key = "qseries." + series_key(doc.kind);
            const std::string list = b.get_meta(key, "");
            b.set_meta(key, list + (list.empty() ? "" : ",") + series);
        }
    }
    // Stays empty for a sale that is not financed, which overwrites the details of an earlier
    // financed save.
    std::string finance;
    if (doc.finance)
        finance = std::to_string(doc.finance_company) + "|" + std::to_string(doc.down_payment) + "|" +
                  std::to_string(doc.emi_months) + "|" + std::to_string(doc.emi_amount) + "|" +
                  std::to_string(doc.file_charge) + "|" + trim(doc.loan_number);
    b.set_meta(meta_key("qfs.", id), finance);
    sp.commit();
    doc.id = id;  // only once saved: a failed save leaves the record as it came
    return id;
}

}  // namespace quick
