// A saved quick document read back from its voucher, its payment vouchers and
// its meta extras; the payment history lines; later payments against its
// bill; and the delete that takes its payment vouchers with it.
#include "quick/load.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "books/books.h"
#include "foundation/util.h"
#include "quick/bills.h"
#include "quick/conventions.h"
#include "quick/labels.h"
#include "quick/masters.h"
#include "quick/meta.h"
#include "quick/money.h"
#include "quick/save_doc.h"

namespace quick {

namespace {

// Entries are signed by side of the account, so each amount shown to the user passes through here
// to lose its sign.
std::int64_t size_of(std::int64_t amount) { return amount < 0 ? -amount : amount; }

// The amount of the voucher's last entry on the ledger; 0 when it has none.
std::int64_t last_entry_amount(const Voucher& v, std::int64_t ledger) {
    // There is no break in the loop: a ledger entered twice gives the later amount, not the sum.
    std::int64_t amount = 0;
    for (const Entry& e : v.entries)
        if (e.ledger == ledger) amount = e.amount;
    return amount;
}

// Without a bar, find gives npos and substr returns the whole text, so a plain mode with nothing
// after it reads back unchanged.
std::string before_bar(const std::string& text) { return text.substr(0, text.find('|')); }

// The document line of one inventory line; the flat discount is what the
// stored value lacks against quantity x rate less the percentage.
Line line_of(const InvLine& inv) {
    Line l;
    l.item = inv.item;
    l.quantity = inv.qty;
    l.rate = inv.rate;
    l.discount_pct = inv.disc;
    l.batch = inv.batch;
    l.expiry = inv.expiry;
    // The free mark is kept only as this exact description text; any other wording loads as a
    // priced line.
    l.free = inv.descr == "Free / gift";
    if (!l.free) {
        // Quantity x rate is in rupees while inv.amount is in paise, hence the division by 100.
        // For 3 at 100.00 less 10% the value should be 270.00; a stored 25000 is 250.00, so flat
        // is 20.00.
        const double flat = inv.qty * inv.rate * (1 - inv.disc / 100) - static_cast<double>(inv.amount) / 100;
        // A gap of 0.004 or less is taken as rounding residue and a negative one as no discount.
        // Anything larger is rounded to whole paise, so 19.9999 becomes 20.00.
        if (flat > 0.004) l.discount_amount = std::round(flat * 100) / 100;
    }
    return l;
}

// A serial-number piece that continues the line before it.
bool continues(Books& b, const Line& prev, const Line& l) {
    // The batch test comes first, so lines without a batch cost no meta read. Rate and percentage
    // are doubles and are compared with a tolerance; item, expiry and the free mark must match
    // exactly. The flat discount is not compared, because load_doc adds it up over the pieces.
    return !l.batch.empty() && has_serials(b, l.item) && prev.item == l.item &&
           std::fabs(prev.rate - l.rate) <= 1e-9 && std::fabs(prev.discount_pct - l.discount_pct) <= 1e-9 &&
           !prev.batch.empty() && prev.expiry == l.expiry && prev.free == l.free;
}

}  // namespace

// "Sales" is not tested by name: it reaches the last line together with the empty name that
// load_doc and delete_doc pass when they find no type.
Kind kind_of_type(const std::string& type_name) {
    if (type_name == "Purchase") return kPurchase;
    if (type_name == "Credit Note") return kSaleReturn;
    if (type_name == "Debit Note") return kPurchaseReturn;
    return kSale;
}

// The header and the meta extras come first, because they decide how the party and the payments
// are read: either the voucher itself holds the money and gives one payment line, or the linked
// payment vouchers are loaded one by one.
Doc load_doc(Books& b, std::int64_t voucher) {
    const Voucher v = b.load_voucher(voucher);
    Doc d;
    d.id = v.id;
    d.date = v.date;
    d.number = v.number;
    d.reference = v.ref_no;
    d.narration = v.narration;
    d.place_of_supply = v.ship_state;
    d.branch = v.branch;
    d.tender = v.tender;
    const VoucherType* type = b.vtype_by_id(v.vtype);
    d.kind = kind_of_type(type ? type->name : std::string());

    const std::string qdoc = b.get_meta(meta_key("qdoc.", v.id), "");
    // The bill discount is what follows the first bar, or the whole value when there is no bar:
    // "1|250" gives 250.
    if (!qdoc.empty()) {
        const std::size_t bar = qdoc.find('|');
        d.bill_discount = parse_int64(bar == std::string::npos ? qdoc : qdoc.substr(bar + 1));
    }
    d.referred_by = b.get_meta(meta_key("qref.", v.id), "");
    d.salesman = parse_int64(b.get_meta(meta_key("qsm.", v.id), "0"));
    d.series = b.get_meta(meta_key("qser.", v.id), "");
    const std::string qfs = b.get_meta(meta_key("qfs.", v.id), "");
    if (!qfs.empty()) {
        // A value that is not empty is enough to mark the document as financed, even when some of
        // its pieces are absent.
        d.finance = true;
        // Six pieces at most: the loan number is all that follows the fifth "|".
        std::vector<std::string> p;
        std::size_t start = 0;
        // The loop stops after five pieces, so a loan number may itself hold a bar:
        // "7|5000|12|1500|100|A|B" leaves "A|B" as the sixth piece.
        while (p.size() < 5) {
            const std::size_t bar = qfs.find('|', start);
            if (bar == std::string::npos) break;
            p.push_back(qfs.substr(start, bar - start));
            start = bar + 1;
        }
        // The rest is pushed even when no bar was found, so p[0] exists below and only the later
        // pieces need a size check.
        p.push_back(qfs.substr(start));
        d.finance_company = parse_int64(p[0]);
        if (p.size() > 1) d.down_payment = parse_int64(p[1]);
        if (p.size() > 2) d.emi_months = parse_int(p[2]);
        if (p.size() > 3) d.emi_amount = parse_int64(p[3]);
        if (p.size() > 4) d.file_charge = parse_int64(p[4]);
        if (p.size() > 5) d.loan_number = p[5];
    }
    const std::string qpm = b.get_meta(meta_key("qpm.", v.id), "");

    bool paid_at_sale = false;
    const std::int64_t cash = ledger_id(b, "Cash");
    // The test for 0 matters: without it a voucher with no party would match a missing Cash ledger
    // and load as paid in cash.
    if (cash != 0 && v.party == cash) {
        paid_at_sale = true;
    } else if (const bool paid_marked = qpm.size() > 2 && qpm.compare(qpm.size() - 2, 2, "|1") == 0;
               paid_marked || qdoc.rfind("1|", 0) == 0) {
        // Here the voucher's party is not shown as the document's party. It is a payment account
        // only when the qpm value ends in "|1"; with just the "1|" start of qdoc, the payments
        // still come from the linked vouchers below.
        paid_at_sale = paid_marked;
    } else {
        // Only this branch fills d.party; in the two above it keeps its default.
        d.party = v.party;
    }

    for (const Entry& e : v.entries)
        for (const InvLine& inv : e.inv) {
            Line l = line_of(inv);
            // Only the line just before is looked at, so pieces of one serial item separated by
            // another item stay separate lines.
            if (!d.lines.empty() && continues(b, d.lines.back(), l)) {
                // Two pieces of quantity 1 with batches "A1" and "A2" become one line of quantity
                // 2 with batch "A1, A2". The joined batch is not empty, so a third piece can join
                // as well.
                Line& prev = d.lines.back();
                prev.quantity += l.quantity;
                prev.batch += ", " + l.batch;
                prev.discount_amount += l.discount_amount;
            } else {
                d.lines.push_back(std::move(l));
            }
        }

    // The money sits on the voucher's own party entry, so the single payment line is built from
    // that entry and the function returns without asking for payment vouchers.
    if (paid_at_sale) {
        d.payments.push_back(
            {qpm.empty() ? std::string("Cash") : before_bar(qpm), v.party, "", size_of(last_entry_amount(v, v.party))});
        return d;
    }
    for (const std::int64_t pid : doc_payments(b, v.id)) {
        const Money m = load_money(b, pid);
        std::string mode, note;
        // The mode is taken from the nearest source: the payment's own qpl record, then the
        // document's qpm record, then the group of the account. The qpm mode and note are given to
        // each payment that has no record of its own.
        const std::string qpl = b.get_meta(meta_key("qpl.", pid), "");
        if (!qpl.empty()) {
            const std::size_t bar = qpl.find('|');
            mode = qpl.substr(0, bar);
            if (bar != std::string::npos) note = qpl.substr(bar + 1);
        } else if (!qpm.empty()) {
            const std::vector<std::string> p = split_bar(qpm);
            mode = p[0];
            if (p.size() > 1) note = p[1];
        } else {
            mode = b.ledger_is_under(m.account, "Cash-in-Hand") ? "Cash" : "Bank Transfer";
        }
        // The finance company's share is already told by the finance fields and would otherwise
        // show again as a payment line. All three conditions must hold, so money from the same
        // ledger under another mode is still listed.
        if (d.finance && mode == "Finance" && m.account == d.finance_company) continue;
        d.payments.push_back({mode, m.account, note, m.amount});
    }
    return d;
}

std::vector<std::string> payment_history(Books& b, std::int64_t voucher) {
    const Voucher v = b.load_voucher(voucher);
    const VoucherType* type = b.vtype_by_id(v.vtype);
    const std::string name = type ? type->name : std::string();
    std::vector<std::string> out;
    // The type names are compared directly rather than through kind_of_type, which would take a
    // Receipt or Journal for a sale. All other types go on to the bill allocations below.
    if (name == "Sales" || name == "Purchase" || name == "Credit Note" || name == "Debit Note") {
        for (const std::int64_t pid : doc_payments(b, v.id)) {
            const Voucher p = b.load_voucher(pid);
            // The figure is the entry on the document's party, not the money account. For a
            // payment written by save_money it includes the discount: 900 received with 100
            // allowed shows as 1000.
            out.push_back("Paid with it: " + paid_by(b, pid) + " " + format_paise(size_of(last_entry_amount(p, v.party))) +
                          " (No. " + p.number + ")");
        }
        for (const LaterPay& l : later_payments(b, v.id))
            out.push_back("Paid later: " + date_text(l.date) + "  " + l.paid_by + " " + format_paise(l.amount) +
                          " (No. " + l.number + ")");
        return out;
    }
    // Every entry is searched, not just the party's. A "New Ref" allocation opens a bill instead
    // of settling one and gives no line.
    for (const Entry& e : v.entries)
        for (const BillAlloc& a : e.bills) {
            const std::string amount = format_paise(size_of(a.amount));
            if (a.kind == "Agst Ref") {
                const std::int64_t opened = bill_opened_by(b, e.ledger, a.name);
                // When no voucher is known to have opened the bill, its stored name is shown as it
                // is.
                const std::string label = opened != 0 ? bill_source_name(b, Bill{a.name, opened, 0, 0}) : a.name;
                out.push_back("Against " + label + ": " + amount);
            } else if (a.kind == "Advance") {
                out.push_back("Advance: " + amount);
            } else if (a.kind == "On Account") {
                out.push_back("On account: " + amount);
            }
        }
    return out;
}

std::vector<LaterPay> later_payments(Books& b, std::int64_t voucher) {
    const Voucher v = b.load_voucher(voucher);
    std::string bill;
    // A separate flag is kept so that a document without a "New Ref" is told apart from one whose
    // bill name is empty. If the party's entry holds several, the last one counts.
    bool found = false;
    for (const Entry& e : v.entries)
        if (e.ledger == v.party)
            for (const BillAlloc& a : e.bills)
                if (a.kind == "New Ref") {
                    bill = a.name;
                    found = true;
                }
    if (!found) return {};
    // Payments saved together with the document settle the same bill, so their ids are needed to
    // leave them out below.
    const std::vector<std::int64_t> own = doc_payments(b, v.id);
    struct Row {
        std::int64_t voucher;
        std::int64_t amount;
    };
    // The rows are collected first, so the statement is closed before the loop loads other
    // vouchers.
    std::vector<Row> rows;
    {
        // Grouping gives one row for each voucher: two allocations of 300 and 200 against this
        // bill come back as 500. The document itself is left out.
        db::Statement st(b.db, "SELECT voucher, SUM(amount) FROM bills WHERE ledger=? AND name=? AND kind='Agst Ref' "
                               "AND voucher<>? GROUP BY voucher ORDER BY voucher");
        st.bind_int(v.party).bind_text(bill).bind_int(v.id);
        while (st.step()) rows.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)});
    }
    std::vector<LaterPay> out;
    for (const Row& r : rows) {
        // A bill row whose voucher is gone is skipped, because loading it would throw and lose the
        // whole list.
        if (std::find(own.begin(), own.end(), r.voucher) != own.end() || !voucher_exists(b, r.voucher)) continue;
        const Voucher p = b.load_voucher(r.voucher);
        out.push_back({p.id, p.date, p.number, paid_by(b, p.id), size_of(r.amount)});
    }
    return out;
}

void delete_doc(Books& b, std::int64_t voucher) {
    std::string type;
    {
        // Only the type name is read, which is enough to choose the right. An id with no voucher
        // leaves it empty and is checked as a sale.
        db::Statement st(b.db, "SELECT t.name FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=?");
        st.bind_int(voucher);
        if (st.step()) type = db::column_text(st, 0);
    }
    // The right is checked before the savepoint opens, so a refusal comes before any write.
    check_right(b, doc_right(kind_of_type(type)));
    Savepoint sp(b);
    // The payment list is taken while the document and its payment record still exist; both go
    // afterwards, within the same savepoint.
    for (const std::int64_t pid : doc_payments(b, voucher)) drop_payment(b, pid);
    b.delete_voucher(voucher);
    b.set_meta(pay_key(voucher), "");
    sp.commit();
}

}  // namespace quick
