// The share message of a quick document: the header in bold, the items, the
// totals, the finance details, what is paid and pending, and the closing.
#include "ui/modern/share_text.h"

#include <algorithm>

#include "app/app.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "quick/bills.h"
#include "quick/conventions.h"
#include "quick/doc.h"
#include "quick/load.h"
#include "ui/modern/helpers.h"
#include "ui/modern/look.h"

namespace mui {

// Builds the chat message as one string from the loaded document, its computed totals and the
// party's ledger. The document is loaded first because the totals, the item lines and the party
// blocks draw on it. Amounts stay integer paise until M formats them. The finance block needs the
// finance flag, and the address line and pending block need a party other than 0.
std::string doc_share_text(App& app, std::int64_t voucher_id) {
    Books& b = app.books;
    const quick::Doc doc = quick::load_doc(b, voucher_id);
    const quick::Totals t = quick::doc_totals(b, doc);
    const auto M = [](std::int64_t paise) { return money_text(paise); };

    std::string s = "*" + b.company.name + "*\n" + quick::kind_name(doc.kind) + " No. " + doc.number + " dated " +
                    date_text(doc.date) + "\n";
    if (doc.party != 0) s += "To: " + b.ledger_name(doc.party) + "\n";
    s += "\n";
    for (const quick::Line& l : doc.lines) {
        // An item id that finds nothing leaves the name and unit blank, and the quantity and rate
        // are still written.
        const StockItem* item = b.item_by_id(l.item);
        const Unit* unit = item ? b.unit_by_id(item->unit) : nullptr;
        s += "- " + (item ? item->name : std::string()) + "  " + qty_text(l.quantity) + " " +
             (unit ? unit->symbol : std::string()) + " x " + format_paise(to_paise(l.rate)) + "\n";
    }
    // Four 64-bit taxes could overflow while being added, so the sum is held in 128 bits.
    const __int128 gst = static_cast<__int128>(t.cgst) + t.sgst + t.igst + t.cess;
    s += "\nTaxable: " + M(t.taxable) + "\nGST: " + M(static_cast<std::int64_t>(gst)) + "\n*Total: " + M(t.total) +
         "*\n";
    if (doc.finance) {
        s += "\nFinance: " + b.ledger_name(doc.finance_company);
        if (!doc.loan_number.empty()) s += " (" + doc.loan_number + ")";
        // The financed part is the total less the down payment, floored at 0: 5000000 less 1000000
        // paise gives 4000000.
        s += "\nDown payment: " + M(doc.down_payment) +
             "\nFinance amount: " + M(std::max<std::int64_t>(t.total - doc.down_payment, 0));
        if (doc.emi_months != 0) s += "\nEMI: " + std::to_string(doc.emi_months) + " x " + M(doc.emi_amount);
        s += "\n";
    }
    if (doc.party != 0) {
        // The paid figure is derived from what is pending: a total of 100000 paise with 40000
        // pending reads as 60000 received.
        const std::int64_t pending = quick::doc_pending(b, voucher_id, 99991231);
        s += std::string(doc.kind == quick::kSale ? "Received: " : "Paid: ") + M(t.total - pending) +
             "\nPending on this invoice: " + M(pending) + "\n";
        const LedgerTotals lt = b.ledger_totals(doc.party, b.company.books_from, 99991231);
        // Debits count as positive: 50000 debit against 70000 credit gives -20000, shown as 20000
        // without its sign, and marked as an advance for a sale.
        const std::int64_t balance = lt.opening + lt.debit - lt.credit;
        s += "Total pending (all bills): " + M(balance < 0 ? -balance : balance) +
             (balance < 0 && doc.kind == quick::kSale ? " (advance with us)" : "") + "\n";
    }
    s += "\nThank you!";
    if (!b.company.phone.empty()) s += "\n" + b.company.name + " - " + b.company.phone;
    return s;
}

}  // namespace mui
