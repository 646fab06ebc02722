// GSTR-3B figures from the GST view of the Regular dates' sales, credit
// notes, purchases and debit notes, and the report of them: one section of
// the return's tables with the summary of the period's GST problems.
#include "gst/gstr3b.h"

#include <cmath>
#include <vector>

#include "books/books.h"
#include "books/states.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "gst/checks.h"
#include "gst/states.h"
#include "reports/report.h"

namespace gst {

namespace {

// The nil-rated and exempt value of a voucher: its lines at rate 0, in paise.
std::int64_t nil_value(const GstVoucher& g) {
    double sum = 0;
    for (const GstVoucherLine& line : g.lines)
        if (line.rate == 0) sum += std::fabs(line.taxable);
    return to_paise(sum);
}

// The 3.2 entry name of a place of supply: the table's name of its state
// code, so "Orissa" and "Odisha" meet; the trimmed text when it has no code.
std::string place_name(const std::string& pos) {
    const std::string code = state_code(pos);
    return code.empty() ? trim(pos) : gstin_state_name(code);
}

// Adds sign x the outward figures of sales, credit notes or debit notes
// raised on buyers that lie outside the totals of add_gst_lines: the
// nil-rated value and the inter-state supplies to unregistered persons.
void add_outward(Gstr3bFigures& f, const std::vector<GstVoucher>& vouchers, int sign) {
    for (const GstVoucher& g : vouchers) {
        const std::int64_t nil = nil_value(g);
        if (!g.rcm) f.out_nil += sign * nil;
        if (g.inter && g.gstin.empty()) {
            auto& entry = f.inter_unreg[place_name(g.pos)];
            entry.first += sign * (g.taxable - nil);
            entry.second += sign * g.igst;
        }
    }
}

GstTotals tax_only(const GstTotals& t) {
    GstTotals out = t;
    out.taxable = 0;
    return out;
}

std::vector<std::string> amount_cells(const std::string& label, std::int64_t taxable, const GstTotals& t,
                                      bool cess = true) {
    return {label,
            format_paise(taxable, true),
            format_paise(t.igst, true),
            format_paise(t.cgst, true),
            format_paise(t.sgst, true),
            cess ? format_paise(t.cess, true) : std::string()};
}

}  // namespace

Gstr3bFigures gstr3b_figures(Books& books, int from, int to) {
    Gstr3bFigures f;
    f.from = from;
    f.to = to;
    const std::vector<GstVoucher> sales = gst_figures(books, from, to, {"Sales"}, "Regular");
    const std::vector<GstVoucher> credits = gst_figures(books, from, to, {"Credit Note"}, "Regular");
    const std::vector<GstVoucher> purchases = gst_figures(books, from, to, {"Purchase"}, "Regular");
    std::vector<GstVoucher> debits_out, debits_in;
    for (GstVoucher& g : gst_figures(books, from, to, {"Debit Note"}, "Regular"))
        (debit_note_outward(books, books.load_voucher(g.id)) ? debits_out : debits_in).push_back(std::move(g));

    for (int kind : {0, 1}) {
        GstTotals& out = kind == 0 ? f.out_taxable : f.out_rcm;
        add_gst_lines(sales, +1, out, kind);
        add_gst_lines(debits_out, +1, out, kind);
        add_gst_lines(credits, -1, out, kind);
    }
    add_gst_lines(purchases, +1, f.in_rcm, 1);
    add_gst_lines(debits_in, -1, f.in_rcm, 1);
    f.itc_rcm = tax_only(f.in_rcm);
    add_gst_lines(purchases, +1, f.itc_other, 0);
    add_gst_lines(debits_in, -1, f.itc_other, 0);
    f.itc_other.taxable = 0;

    add_outward(f, sales, +1);
    add_outward(f, debits_out, +1);
    add_outward(f, credits, -1);
    f.out_taxable.taxable -= f.out_nil;

    for (const GstVoucher& g : purchases) {
        const std::int64_t amount = g.reg_type == "Composition" ? g.taxable : nil_value(g);
        (g.inter ? f.in_exempt_inter : f.in_exempt_intra) += amount;
    }
    return f;
}

GstTotals gstr3b_payable(const Gstr3bFigures& f) {
    GstTotals p;
    p.igst = f.out_taxable.igst + f.in_rcm.igst - f.itc_rcm.igst - f.itc_other.igst;
    p.cgst = f.out_taxable.cgst + f.in_rcm.cgst - f.itc_rcm.cgst - f.itc_other.cgst;
    p.sgst = f.out_taxable.sgst + f.in_rcm.sgst - f.itc_rcm.sgst - f.itc_other.sgst;
    p.cess = f.out_taxable.cess + f.in_rcm.cess - f.itc_rcm.cess - f.itc_other.cess;
    return p;
}

reports::RTable gstr3b_report(Books& books, const reports::RQuery& query) {
    using reports::RRow;
    reports::RTable t;
    t.title = "GSTR-3B";
    t.subtitle = books.company.name + "  " + date_text(query.from) + " to " + date_text(query.to);
    std::string ranges;
    gst_figures(books, query.from, query.to, {}, "Regular", &ranges);
    add_regime_note(query, t, "Regular", ranges);

    const Gstr3bFigures f = gstr3b_figures(books, query.from, query.to);
    reports::RSection s({"Particulars", "Taxable Value", "IGST", "CGST", "SGST", "Cess"}, {5, 2, 2, 2, 2, 1},
                        "lrrrrr");
    gst_problems(books, query.from, query.to, t);

    const GstTotals none;
    s.rows.emplace_back(amount_cells("3.1(a) Outward taxable supplies (other than zero rated, nil rated and exempted)",
                                     f.out_taxable.taxable, f.out_taxable),
                        0, true, "gstr1:0");
    s.rows.emplace_back(amount_cells("3.1(c) Other outward supplies (nil rated, exempted)", f.out_nil, none), 0, true);
    s.rows.emplace_back(amount_cells("3.1(d) Inward supplies liable to reverse charge", f.in_rcm.taxable, f.in_rcm),
                        0, true);
    if (f.out_rcm.taxable != 0)
        s.rows.emplace_back(amount_cells("    Outward supplies on reverse charge (tax paid by the buyers - GSTR-1 4B, "
                                         "not payable here)",
                                         f.out_rcm.taxable, f.out_rcm, false),
                            1, false);
    for (const auto& [state, amounts] : f.inter_unreg) {
        GstTotals igst;
        igst.igst = amounts.second;
        s.rows.emplace_back(amount_cells("    3.2 Inter-state to unregistered: " + state, amounts.first, igst), 1,
                            false);
    }
    s.rows.emplace_back(amount_cells("4A(3) ITC: inward supplies liable to reverse charge", 0, f.itc_rcm), 0, true);
    s.rows.emplace_back(amount_cells("4A(5) ITC: all other ITC (net of debit notes)", 0, f.itc_other), 0, true);
    std::vector<std::string> table5 =
        amount_cells("5 Inward from composition suppliers / exempt / nil  (inter-state | intra-state)", 0, none);
    table5[1] = format_paise(f.in_exempt_inter, true) + " | " + format_paise(f.in_exempt_intra, true);
    s.rows.emplace_back(std::move(table5), 0, true);
    s.rows.emplace_back(
        amount_cells("Tax payable  (3.1(a) + 3.1(d))  -  ITC (4A(3) + 4A(5))", 0, gstr3b_payable(f)), 0, true);
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace gst
