// The generated sales voucher: its entries, the fitting of its total, the
// books' own check, and the record of a planned sale.
#include <cmath>

#include "autoentry/sales_plan.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"

namespace autoentry {

// Turns priced lines into a voucher that sums to zero and, once the books accept it, into a
// planned sale. The builder works out tax from the lines and sets the party's amount last;
// make_sale builds once to learn the total, then again if that total has to move. Code here finds
// entries by index, so the party must stay first and sales second, with tax and round-off after
// them. Stock and the planned list change only after the check has passed.
Voucher build_sale_voucher(const SalesRequest& request, const Books& books, int date, std::int64_t party,
                           const std::vector<InvLine>& lines, bool interstate, std::int64_t round_off) {
    Voucher v;
    v.vtype = request.vtype;
    v.date = date;
    v.party = party;
    v.narration = "Sale (generated)";
    Entry party_entry;
    party_entry.ledger = party;
    Entry sales;
    sales.ledger = request.sales;
    sales.inv = lines;
    for (const InvLine& l : lines) sales.amount -= l.amount;
    party_entry.amount = -sales.amount;
    v.entries.push_back(std::move(party_entry));
    v.entries.push_back(std::move(sales));
    // The tax of each duty ledger is worked out on the voucher as it stands
    // with the party and the sales entry.
    const Voucher base = v;
    const std::vector<std::int64_t> duties =
        interstate ? std::vector<std::int64_t>{request.igst} : std::vector<std::int64_t>{request.cgst, request.sgst};
    for (const std::int64_t duty : duties) {
        if (duty == 0) continue;
        const std::int64_t tax = books.tax_amount(base, duty);
        if (tax == 0) continue;
        Entry e;
        e.ledger = duty;
        e.amount = -tax;
        v.entries.push_back(std::move(e));
    }
    if (round_off != 0 && request.round_ledger != 0) {
        Entry e;
        e.ledger = request.round_ledger;
        e.amount = -round_off;
        v.entries.push_back(std::move(e));
    }
    std::int64_t later = 0;
    for (std::size_t i = 1; i < v.entries.size(); ++i) later += v.entries[i].amount;
    // The party carries the opposite of all other entries: sales of -10000 and tax of -1800 give
    // 11800.
    v.entries[0].amount = -later;
    return v;
}

bool SalesPlanner::make_sale(int date, std::int64_t party, std::vector<InvLine> lines, std::int64_t target,
                             double cost, std::int64_t receipt) {
    const bool interstate = books.ledger_by_id(party) != nullptr && books.is_interstate(party);
    Voucher v = build_sale_voucher(request, books, date, party, lines, interstate, 0);
    const std::int64_t total = v.entries[0].amount;
    const bool receipts = request.basis == "receipts";
    if (!request.round || request.round_ledger == 0) {
        if (receipts && total != target && !lines.empty()) {
            InvLine& last = lines.back();
            // The last line takes the gap to the receipt, so its rate must be worked out again:
            // 10050 paise over 3 units is 33.50 rupees.
            last.amount += target - total;
            if (last.qty > 0) last.rate = std::round(static_cast<double>(last.amount) / last.qty) / 100.0;
            v = build_sale_voucher(request, books, date, party, lines, interstate, 0);
        }
    } else {
        // Halves round away from zero: 12350 paise becomes 12400, 12349 becomes 12300. A receipt's
        // target is kept as it is, and the round-off entry carries the whole gap.
        const std::int64_t wanted =
            receipts ? target : (total >= 0 ? (total + 50) / 100 : -((-total + 50) / 100)) * 100;
        if (wanted != total) v = build_sale_voucher(request, books, date, party, lines, interstate, wanted - total);
    }
    // Returning before the stock loop leaves the quantities free for later slots.
    if (const std::string problem = books.check_voucher(v); !problem.empty()) {
        messages += date_text(date) + ": " + problem + "\n";
        return false;
    }
    for (const InvLine& l : lines) {
        StockState& s = stock[l.item];
        s.qty -= l.qty;
        s.batches[l.batch] -= l.qty;
    }
    PlannedSale sale;
    for (const InvLine& l : lines) sale.taxable += l.amount;
    // Tax entries are negative, hence the subtraction; the round-off is not tax and is left out.
    for (std::size_t i = 2; i < v.entries.size(); ++i)
        if (v.entries[i].ledger != request.round_ledger || request.round_ledger == 0) sale.tax -= v.entries[i].amount;
    sale.total = v.entries[0].amount;
    sale.cost = to_paise(cost);
    sale.lines = static_cast<int>(lines.size());
    sale.receipt = receipt;
    sale.voucher = std::move(v);
    planned.push_back(std::move(sale));
    return true;
}

}  // namespace autoentry
