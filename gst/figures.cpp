// The GST view of sales, purchase and note vouchers: one ordered pass over
// the vouchers, entries and item lines of each date range and base type,
// every master looked up through the books' id indexes.
#include "gst/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "gst/period_vouchers.h"
#include "gst/states.h"

namespace gst {

bool is_tax_head(const std::string& head) {
    return head == "IGST" || head == "CGST" || head == "SGST" || head == "SGST/UTGST" || head == "Cess";
}

namespace {

// +1 when the goods or services of the voucher are debited (a purchase), -1
// when they are credited (a sale): the first entry with item lines decides,
// else the first entry on a ledger that is neither the party, a tax ledger
// nor the round-off ledger; +1 when there is neither.
int direction(const Books& books, const Voucher& v) {
    for (const Entry& e : v.entries)
        if (!e.inv.empty()) return e.amount < 0 ? -1 : 1;
    for (const Entry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (l && e.ledger != v.party && l->duty_head.empty() && !l->roundoff) return e.amount < 0 ? -1 : 1;
    }
    return 1;
}

// The voucher's cess shared over its lines by the cess their rates lay on
// them under the voucher's cess ledger (see share_cess).
void share_voucher_cess(const Books& books, const Voucher& v, GstVoucher& g) {
    const Ledger* cess_ledger = nullptr;
    for (const Entry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (l && l->duty_head == "Cess") {
            cess_ledger = l;
            break;
        }
    }
    std::vector<CessClaim> claims;
    claims.reserve(g.lines.size());
    for (const GstVoucherLine& line : g.lines) {
        CessRates rates;
        if (line.item != 0)
            rates = cess_rates(books.item_by_id(line.item), cess_ledger);
        else if (line.rate > 0)
            rates = cess_rates(nullptr, cess_ledger);
        claims.push_back(cess_claim(rates, line.taxable, line.qty, line.rate));
    }
    g.cess_by_value = cess_without_carrier(g.cess, claims);
    const std::vector<std::int64_t> shares = share_cess(g.cess, claims);
    for (std::size_t i = 0; i < g.lines.size(); ++i) g.lines[i].cess = shares[i];
}

}  // namespace

GstVoucher gst_voucher(const Books& books, const Voucher& v, const std::string& base, GstMemo* memo) {
    GstVoucher g;
    g.id = v.id;
    g.date = v.date;
    g.number = v.number;
    g.is_note = base == "Credit Note" || base == "Debit Note";
    g.rcm = v.rcm;
    if (v.rcm) {
        const GstSplit split = books.gst_split(v);
        g.rcm_igst = std::llabs(split.igst);
        g.rcm_cgst = std::llabs(split.cgst);
        g.rcm_sgst = std::llabs(split.sgst);
    }
    const VoucherType* type = books.vtype_by_id(v.vtype);
    g.vtype = type ? type->name : base;

    const Ledger* party = books.ledger_by_id(v.party);
    if (party) {
        g.party = party->name;
        g.gstin = books.party_gstin(*party, v.date);
        g.reg_type = books.party_reg_type(*party, v.date);
    }

    // Place of supply: the consignee's state when one is given, else the party's.
    const std::string& company_state = books.company.state;
    if (!trim(v.ship_state).empty()) {
        g.inter = !same_state(v.ship_state, company_state);
        g.pos = v.ship_state;
    } else {
        if (!party) {
            g.inter = false;
        } else if (!memo) {
            g.inter = party_interstate(books, party->id);
        } else {
            auto it = memo->interstate.find(party->id);
            if (it == memo->interstate.end()) it = memo->interstate.emplace(party->id, party_interstate(books, party->id)).first;
            g.inter = it->second;
        }
        g.pos = party && !trim(party->state).empty() ? party->state : company_state;
    }

    // The books split reverse-charge tax by their plain state comparison; the
    // return follows the place of supply worked out above (trimmed states,
    // their other spellings), so the tax goes under the heads it names.
    if (v.rcm && g.inter != (g.rcm_cgst + g.rcm_sgst == 0 && g.rcm_igst != 0)) {
        const std::int64_t total = g.rcm_igst + g.rcm_cgst + g.rcm_sgst;
        g.rcm_igst = g.inter ? total : 0;
        g.rcm_cgst = g.inter ? 0 : total / 2;
        g.rcm_sgst = g.inter ? 0 : total - total / 2;
    }

    g.eco_gstin = trim(v.eco);
    for (const Entry& e : v.entries) {
        if (!g.eco_gstin.empty()) break;
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (l) g.eco_gstin = trim(l->eco_gstin);
    }

    const int d = direction(books, v);

    // Item lines, each with the item's rate and HSN/SAC on the date.
    double goods = 0;
    for (const Entry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        for (const InvLine& line : e.inv) {
            GstVoucherLine out;
            out.taxable = static_cast<double>(line.amount) / 100;
            if (static_cast<double>(d) * static_cast<double>(e.amount) < 0) out.taxable = -out.taxable;
            if (const StockItem* item = books.item_by_id(line.item)) {
                if (memo && item->gst_hist.empty()) {
                    auto it = memo->items.find(item->id);
                    if (it == memo->items.end())
                        it = memo->items
                                 .emplace(item->id, std::make_pair(books.item_gst_rate(*item, v.date),
                                                                   books.item_hsn(*item, v.date)))
                                 .first;
                    out.rate = it->second.first;
                    out.hsn = it->second.second;
                } else {
                    out.rate = books.item_gst_rate(*item, v.date);
                    out.hsn = books.item_hsn(*item, v.date);
                }
                if (out.rate == 0) out.rate = l ? books.ledger_gst_rate(*l, v.date) : 0;
            } else {
                out.rate = l ? books.ledger_gst_rate(*l, v.date) : 0;
            }
            out.qty = line.qty;
            out.item = line.item;
            goods += out.taxable;
            g.lines.push_back(std::move(out));
        }
    }

    // Ledger entries: the party, the tax heads, and the sales or purchase
    // ledgers that are lines of their own or charges spread over the goods.
    double charges = 0;
    for (const Entry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (!l) continue;
        const std::int64_t amount = std::llabs(e.amount);
        if (e.ledger == v.party) {
            g.value += amount;
        } else if (is_tax_head(l->duty_head)) {
            const std::string& head = l->duty_head;
            (head == "IGST" ? g.igst : head == "CGST" ? g.cgst : head == "Cess" ? g.cess : g.sgst) += amount;
        } else if (l->roundoff || !e.inv.empty()) {
            continue;
        } else if (!l->gst_applicable && !books.ledger_is_under(l->id, "Sales Accounts") &&
                   !books.ledger_is_under(l->id, "Purchase Accounts")) {
            continue;
        } else {
            const double rate = books.ledger_gst_rate(*l, v.date);
            const double t = static_cast<double>(d) * static_cast<double>(e.amount) / 100;
            if (rate > 0 || goods == 0) {
                GstVoucherLine out;
                out.hsn = books.ledger_hsn(*l, v.date);
                out.rate = rate;
                out.taxable = t;
                g.lines.push_back(std::move(out));
            } else {
                charges += t;
            }
        }
    }

    // Freight, packing or discount without a rate of its own raise or lower
    // the goods in proportion.
    if (charges != 0 && goods != 0)
        for (GstVoucherLine& line : g.lines)
            if (line.item != 0) line.taxable += line.taxable * charges / goods;

    double sum = 0;
    for (const GstVoucherLine& line : g.lines) sum += line.taxable;
    g.taxable = to_paise(std::fabs(sum));
    if (g.cess != 0) share_voucher_cess(books, v, g);
    return g;
}

bool party_interstate(const Books& books, std::int64_t party_ledger_id) {
    const Ledger* party = books.ledger_by_id(party_ledger_id);
    if (!party) return false;
    if (!trim(party->state).empty()) return !same_state(party->state, books.company.state);
    const std::string& own = books.company.gstin;
    if (party->gstin.size() < 2 || own.size() < 2) return false;
    return party->gstin.compare(0, 2, own, 0, 2) != 0;
}

bool debit_note_outward(const Books& books, const Voucher& v) {
    const bool has_goods = std::any_of(v.entries.begin(), v.entries.end(), [](const Entry& e) { return !e.inv.empty(); });
    for (const Entry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (!l || e.ledger == v.party || !l->duty_head.empty() || l->roundoff) continue;
        if (has_goods && e.inv.empty()) continue;
        if (books.ledger_is_under(l->id, "Sales Accounts")) return true;
    }
    return false;
}

std::vector<GstVoucher> gst_figures(Books& books, int from, int to, const std::vector<std::string>& bases,
                                    const std::string& reg_type, std::string* ranges) {
    std::vector<GstVoucher> out;
    GstMemo memo;
    for (const auto& [first, last] : books.reg_type_periods(from, to, reg_type)) {
        for (const std::string& base : bases) {
            PeriodVouchers vouchers(books, first, last, base);
            for (Voucher v; vouchers.next(v);) out.push_back(gst_voucher(books, v, base, &memo));
        }
        if (ranges) {
            if (!ranges->empty()) *ranges += ", ";
            *ranges += date_text(first) + " to " + date_text(last);
        }
    }
    return out;
}

void add_gst_voucher(const GstVoucher& g, int sign, GstTotals& totals, int rcm_kind) {
    if (g.rcm != (rcm_kind == 1)) return;
    totals.taxable += sign * g.taxable;
    if (rcm_kind == 1) {
        totals.igst += sign * g.rcm_igst;
        totals.cgst += sign * g.rcm_cgst;
        totals.sgst += sign * g.rcm_sgst;
    } else {
        totals.igst += sign * g.igst;
        totals.cgst += sign * g.cgst;
        totals.sgst += sign * g.sgst;
        totals.cess += sign * g.cess;
    }
}

void add_gst_lines(const std::vector<GstVoucher>& vouchers, int sign, GstTotals& totals, int rcm_kind) {
    for (const GstVoucher& g : vouchers) add_gst_voucher(g, sign, totals, rcm_kind);
}

bool gst_doc_less(const std::string& party_a, int date_a, const std::string& number_a,
                  const std::string& party_b, int date_b, const std::string& number_b) {
    const std::string a = lower(party_a), b = lower(party_b);
    if (a != b) return a < b;
    if (date_a != date_b) return date_a < date_b;
    return number_a < number_b;
}

}  // namespace gst
