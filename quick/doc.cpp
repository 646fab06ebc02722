// The document voucher builder and the document's figures. The GST itself is
// the books' work: the builder adds one entry per duty ledger and asks
// Books::tax_amount how much falls on it.
#include "quick/doc.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "books/books.h"
#include "foundation/util.h"
#include "quick/conventions.h"
#include "quick/heads.h"
#include "quick/labels.h"

namespace quick {

namespace {

// Put on a stock line as its description when the row is marked free, or has both a rate and a
// value of 0.
constexpr const char* kFreeText = "Free / gift";

// Sign of the document's item entry: a sale and a purchase return credit the
// item ledger. Like every kind mapping it tests 1, then 2, then 0.
int kind_sign(Kind kind) {
    // A positive amount is a debit and a negative one a credit. The party entry later takes the
    // opposite sign, so a sale credits the items here and debits the party.
    if (kind == kPurchase) return 1;
    if (kind == kSaleReturn) return 1;
    if (kind == kSale) return -1;
    return -1;
}

bool sale_side(Kind kind) { return kind == kSaleReturn || kind == kSale; }

// Adds the duty entries of CGST, SGST, IGST and cess to the voucher, each
// with what the books work out for it (an entry that comes to 0 is dropped),
// and keeps the duties in the totals.
void add_duties(Books& b, const PostingLedgers& pl, Voucher& v, int s, Totals& t) {
    // Cleared first because doc_voucher runs this a second time once a bill discount is known; the
    // second run must replace the first figures, not mix with them.
    t.cgst = t.sgst = t.igst = t.cess = 0;
    const std::pair<std::int64_t, std::int64_t*> duties[] = {
        {pl.cgst, &t.cgst}, {pl.sgst, &t.sgst}, {pl.igst, &t.igst}, {pl.cess, &t.cess}};
    for (const auto& [ledger, field] : duties) {
        // A ledger id of 0 means no such duty ledger was found; that duty gets no entry and stays
        // 0 in the totals.
        if (ledger == 0) continue;
        Entry e;
        e.ledger = ledger;
        // The entry goes in with amount 0 before the books are asked, so tax_amount sees a voucher
        // that already holds this ledger and the duties added before it.
        v.entries.push_back(e);
        const std::int64_t amount = b.tax_amount(v, ledger);
        if (amount == 0) {
            v.entries.pop_back();
            continue;
        }
        check_paise(amount, "The GST of the bill");
        // The entry is signed but the total is not: a CGST of 900 paise on a sale gives an entry
        // of -900 and t.cgst = 900.
        v.entries.back().amount = s * amount;
        *field = amount;
    }
}

std::int64_t duty_sum(const Totals& t) { return t.cgst + t.sgst + t.igst + t.cess; }

// What a document line brings to the line figures.
struct LineBasis {
    // Points into the books' own item; nothing is owned here, and the basis lives no longer than
    // one doc_voucher call.
    const StockItem* item = nullptr;
    double qty = 0;
    double rate = 0;  // GST percent, as the books take it for the line
};

// Each line's own tax: its value after its share of the bill discount times
// its own rate, per duty head (half each for CGST and SGST), rounded; the
// paise by which the lines miss the head's total go to the largest taxed
// line, so the lines add up to the voucher's duties. The cess is shared by
// the books' one rule (share_cess).
void own_line_taxes(Books& b, const PostingLedgers& pl, const std::vector<LineBasis>& basis, std::int64_t item_value,
                    Totals& t) {
    const std::size_t n = basis.size();
    t.line_taxes.assign(n, 0);
    t.line_cess.assign(n, 0);
    // A bill of free items only leaves with zeros for each line, before anything is divided by
    // item_value.
    if (n == 0 || item_value == 0) return;
    // The net is in rupees while the line amounts and item_value are in paise, so each taxable[i]
    // comes out in rupees.
    const long double net = static_cast<long double>(item_value - t.discount_on_taxable) / 100;
    std::vector<long double> taxable(n);
    std::size_t largest = 0;
    bool largest_taxed = false;
    for (std::size_t i = 0; i < n; ++i) {
        taxable[i] = static_cast<long double>(t.line_amounts[i]) * net / static_cast<long double>(item_value);
        const bool taxed = basis[i].rate > 0;
        // A taxed line beats an untaxed one whatever their size; between two of the same sort the
        // larger wins, and on a tie the earlier line stays.
        if ((taxed && !largest_taxed) || (taxed == largest_taxed && taxable[i] > taxable[largest])) {
            largest = i;
            largest_taxed = taxed;
        }
    }
    for (const auto& [total, part] : {std::pair{t.cgst, 0.5L}, std::pair{t.sgst, 0.5L}, std::pair{t.igst, 1.0L}}) {
        if (total == 0) continue;
        std::int64_t given = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Rupees times percent is already paise, so there is no division by 100: 100 rupees at
            // 18% with part 0.5 gives 900 paise of CGST.
            const std::int64_t share = std::llround(taxable[i] * basis[i].rate * part);
            t.line_taxes[i] += share;
            given += share;
        }
        // The rest can have either sign. Three lines of 10.10 rupees at 5% give 25.25 paise of
        // CGST each, rounded to 25; if the voucher's CGST is 76, the missing paisa goes to the
        // largest line.
        t.line_taxes[largest] += total - given;
    }
    const Ledger* cess_ledger = b.ledger_by_id(pl.cess);
    std::vector<CessClaim> claims;
    claims.reserve(n);
    // One claim per line in line order, so that entry i of the shared cess belongs to line i.
    // Afterwards line_taxes includes the cess, and line_cess shows it on its own.
    for (std::size_t i = 0; i < n; ++i)
        claims.push_back(cess_claim(cess_rates(basis[i].item, cess_ledger), taxable[i], basis[i].qty, basis[i].rate));
    t.line_cess = share_cess(t.cess, claims);
    for (std::size_t i = 0; i < n; ++i) t.line_taxes[i] += t.line_cess[i];
}

}  // namespace

Voucher doc_voucher(Books& b, const Doc& doc, Totals& t, bool saving) {
    const PostingLedgers pl = posting_ledgers(b);
    const int s = kind_sign(doc.kind);
    Voucher v;
    v.id = doc.id;
    v.vtype = vtype_id(b, doc.kind);
    v.date = doc.date;
    v.number = doc.number;
    v.ref_no = doc.reference;
    v.narration = doc.narration;
    v.branch = doc.branch;
    v.tender = doc.tender;
    // A document without a party is booked against the Cash ledger.
    v.party = doc.party != 0 ? doc.party : ledger_id(b, "Cash");
    v.ship_state = trim(doc.place_of_supply);
    const std::int64_t item_ledger = sale_side(doc.kind) ? pl.sales : pl.purchase;
    require(item_ledger != 0, "Sales / Purchase ledger is missing");
    // The caller's totals are emptied before the loop, since the line amounts are appended and
    // must start from none.
    t = Totals{};

    const Godown* main = b.godown_by_name("Main Location");
    const std::int64_t godown = main ? main->id : 0;
    std::int64_t item_value = 0;
    std::vector<InvLine> lines;
    std::vector<LineBasis> basis;
    const Ledger* items_ledger = b.ledger_by_id(item_ledger);
    for (const Line& l : doc.lines) {
        // Skipped rows leave no line amount either, so the line figures count kept rows only;
        // doc_totals spreads them back over the document's rows.
        if (l.item == 0) continue;
        const StockItem* item = b.item_by_id(l.item);
        require(item != nullptr, "Item not found");
        const std::string name = item->name;
        const std::string qty_message = "Quantity of " + name + " must be more than 0";
        require(check_finite(l.quantity, qty_message) > 0, qty_message);
        std::int64_t value = 0;
        if (!l.free) {
            check_finite(l.rate, "The rate of " + name + " is not a number");
            check_finite(l.discount_pct, "The discount on " + name + " is not a number");
            check_finite(l.discount_amount, "The discount on " + name + " is not a number");
            // The percentage comes off first, then the fixed amount: 3 pieces at 100 rupees less
            // 10% less 20 rupees make 250 rupees, kept as 25000 paise.
            const double rupees = l.quantity * l.rate * (1 - l.discount_pct / 100) - l.discount_amount;
            value = paise_of_rupees(rupees, "The value of " + name);
        }
        require(value >= 0, "The discount on " + name + " is more than its value");
        item_value = add_paise(item_value, value, "The bill total");
        t.line_amounts.push_back(value);
        double rate = b.item_gst_rate(*item, doc.date);
        // The sales or purchase ledger's rate stands in when the item gives 0. This rate feeds
        // only the line figures; the voucher's duties come from tax_amount.
        if (rate == 0 && items_ledger) rate = b.ledger_gst_rate(*items_ledger, doc.date);
        basis.push_back({item, l.quantity, rate});

        InvLine inv;
        inv.item = l.item;
        inv.godown = godown;
        inv.rate = l.free ? 0 : l.rate;
        inv.disc = l.free ? 0 : l.discount_pct;
        inv.expiry = l.expiry;
        if (l.free || (value == 0 && l.rate == 0)) inv.descr = kFreeText;
        const std::vector<std::string> serials = split_serials(l.batch);
        // Two or more serial numbers split the row into stock lines of one piece each, while the
        // row keeps a single line amount and basis. A lone serial or batch stays on one line with
        // the full quantity.
        if (serials.size() >= 2) {
            const auto n = static_cast<std::int64_t>(serials.size());
            require(std::fabs(l.quantity - static_cast<double>(n)) <= 1e-9,
                    name + ": " + std::to_string(n) + " serial numbers for a quantity of " + format_qty(l.quantity));
            std::int64_t left = value;
            for (std::size_t i = 0; i < serials.size(); ++i) {
                InvLine one = inv;
                one.batch = serials[i];
                one.qty = 1;
                // The last piece takes what is left, so the pieces add up to the row: 10000 paise
                // over 3 serials become 3333, 3333 and 3334.
                one.amount = i + 1 < serials.size() ? prorate(value, 1, n, "The value of " + name) : left;
                left -= one.amount;
                lines.push_back(std::move(one));
            }
        } else {
            inv.batch = trim(l.batch);
            inv.qty = l.quantity;
            inv.amount = value;
            lines.push_back(std::move(inv));
        }
    }
    require(!lines.empty(), "Add at least one item");

    // The party must stay entry 0 and the items entry 1: the code below reaches both by index. The
    // party's amount is filled in last, when the total is known.
    Entry party_entry;
    party_entry.ledger = v.party;
    v.entries.push_back(party_entry);
    Entry items;
    items.ledger = item_ledger;
    items.amount = s * item_value;
    items.inv = std::move(lines);
    v.entries.push_back(std::move(items));

    const std::string place = trim(doc.place_of_supply);
    // A place of supply typed on the document decides over the party's own state; letter case is
    // ignored.
    if (!place.empty())
        t.inter_state = lower(place) != lower(b.company.state);
    else
        t.inter_state = doc.party != 0 && b.is_interstate(doc.party);

    // The first round of duties runs on a copy, because the discount is measured against the bill
    // with GST, and v must still be free of duty entries if a discount entry has to go in before
    // them.
    Voucher with_duties = v;
    add_duties(b, pl, with_duties, s, t);
    t.gross = add_paise(item_value, duty_sum(t), "The bill total");

    if (doc.bill_discount <= 0) {
        v = std::move(with_duties);
    } else {
        check_paise(doc.bill_discount, "The bill discount");
        // This also keeps the divisor below from being 0, since a discount above 0 needs a gross
        // larger still.
        require(doc.bill_discount < t.gross, "The bill discount is more than the bill");
        // The discount is taken as including GST, so only its taxable part is posted. For items of
        // 1000 rupees at 18% the gross is 1180; a discount of 118 lowers the taxable value by 100,
        // the GST becomes 162 and the total 1062, which is 1180 less 118.
        t.discount_on_taxable = prorate(doc.bill_discount, item_value, t.gross, "The bill discount");
        const bool allowed = sale_side(doc.kind);
        const std::int64_t discount =
            saving ? discount_ledger(b, allowed) : ledger_id(b, allowed ? "Discount Allowed" : "Discount Received");
        if (discount != 0) {
            Entry e;
            e.ledger = discount;
            e.amount = -s * t.discount_on_taxable;
            v.entries.push_back(e);
            // Worked out again with the discount entry in place; the duties in the totals from the
            // first round are overwritten.
            add_duties(b, pl, v, s, t);
        } else {
            // No discount ledger to carry the discount: the duties are worked
            // out on a copy whose item lines are lowered by it.
            Voucher scratch = v;
            // The duties land in scratch and in the totals, not in v, so this path serves the
            // figures shown while typing, not a voucher to be saved.
            const std::int64_t net = item_value - t.discount_on_taxable;
            for (InvLine& l : scratch.entries[1].inv)
                l.amount = prorate(l.amount, net, item_value, "The bill discount");
            scratch.entries[1].amount = s * net;
            add_duties(b, pl, scratch, s, t);
        }
    }

    t.taxable = item_value - t.discount_on_taxable;
    const std::int64_t before = add_paise(t.taxable, duty_sum(t), "The bill total");
    const std::int64_t rounded = nearest_rupee(before);
    t.round_off = rounded - before;
    // Without a round-off ledger the total keeps its paise. With one, 1062.40 becomes 1062.00 and
    // round_off is -40; on a sale that is posted as +40, which balances the party's 1062.00
    // against credits of 1062.40.
    if (t.round_off != 0 && pl.round_off != 0) {
        Entry e;
        e.ledger = pl.round_off;
        e.amount = s * t.round_off;
        v.entries.push_back(e);
        t.total = rounded;
    } else {
        t.round_off = 0;
        t.total = before;
    }
    check_paise(t.total, "The bill total");
    v.entries[0].amount = -s * t.total;
    const Ledger* party = b.ledger_by_id(v.party);
    if (party && party->billwise) {
        BillAlloc a;
        a.kind = "New Ref";
        a.name = doc_bill_name(doc);
        a.amount = v.entries[0].amount;
        v.entries[0].bills.push_back(a);
    }

    // Must come after the last add_duties and after discount_on_taxable is set, as it splits those
    // final figures over the lines.
    own_line_taxes(b, pl, basis, item_value, t);

    std::int64_t paid = 0;
    for (const PayLine& p : doc.payments) paid = add_paise(paid, check_paise(p.amount, "A payment"), "The payments");
    t.paid = paid;
    t.pending = t.total - t.paid;
    return v;
}

Totals doc_totals(Books& b, const Doc& doc) {
    // Works on a copy without the unfinished rows, since doc_voucher would throw on a quantity of
    // 0.
    Doc copy = doc;
    copy.lines.clear();
    for (const Line& l : doc.lines)
        if (l.item != 0 && l.quantity > 0) copy.lines.push_back(l);
    Totals t;
    // With no usable row the builder would ask for an item, so only the payments are counted: 500
    // rupees paid shows as -500 pending.
    if (copy.lines.empty()) {
        std::int64_t paid = 0;
        for (const PayLine& p : doc.payments)
            paid = add_paise(paid, check_paise(p.amount, "A payment"), "The payments");
        t.paid = paid;
        t.pending = -paid;
        return t;
    }
    doc_voucher(b, copy, t, false);
    if (doc.finance) {
        check_paise(doc.down_payment, "The down payment");
        // The financed part counts as paid, so "Finance" rows are left out to avoid counting it
        // twice. On a total of 30000 with 5000 down and a cash row of 5000, 25000 + 5000 leaves
        // nothing pending.
        std::int64_t paid = std::max<std::int64_t>(t.total - doc.down_payment, 0);
        for (const PayLine& p : doc.payments)
            if (p.mode != "Finance") paid = add_paise(paid, p.amount, "The payments");
        t.paid = paid;
        t.pending = t.total - t.paid;
    }
    // The line figures belong to the document's own rows, 0 for the skipped ones.
    std::vector<std::int64_t> amounts, taxes, cess;
    std::size_t next = 0;
    for (const Line& l : doc.lines) {
        // Must be the same test as the one that filled the copy, or next would point at another
        // row's figures. For rows A, empty, B the figures become A, 0, B.
        const bool kept = l.item != 0 && l.quantity > 0;
        amounts.push_back(kept ? t.line_amounts[next] : 0);
        taxes.push_back(kept ? t.line_taxes[next] : 0);
        cess.push_back(kept ? t.line_cess[next] : 0);
        if (kept) ++next;
    }
    t.line_amounts = std::move(amounts);
    t.line_taxes = std::move(taxes);
    t.line_cess = std::move(cess);
    return t;
}

std::int64_t finance_amount(Books& b, const Doc& doc) {
    // Checked here as well because doc_totals looks at the down payment only when the document is
    // marked as financed.
    check_paise(doc.down_payment, "The down payment");
    const std::int64_t left = doc_totals(b, doc).total - doc.down_payment;
    return left < 0 ? 0 : left;
}

}  // namespace quick
