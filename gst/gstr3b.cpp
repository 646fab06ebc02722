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
#include "gst/period_vouchers.h"
#include "gst/states.h"
#include "gst/steps.h"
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

// Adds sign x the outward figures of a sale, credit note or debit note
// raised on a buyer that lie outside the totals of add_gst_lines: the
// nil-rated value and the inter-state supplies to unregistered persons.
void add_outward(Gstr3bFigures& f, const GstVoucher& g, int sign) {
    const std::int64_t nil = nil_value(g);
    if (!g.rcm) f.out_nil += sign * nil;
    if (g.inter && g.gstin.empty()) {
        auto& entry = f.inter_unreg[place_name(g.pos)];
        entry.first += sign * (g.taxable - nil);
        entry.second += sign * g.igst;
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

struct Gstr3bWalk::State {
    Books& books;
    Gstr3bFigures f;
    BasesWalk vouchers;
    GstMemo memo;
    Voucher v;

    State(Books& b, int from, int to)
        : books(b), vouchers(b, b.reg_type_periods(from, to, "Regular"), {"Sales", "Credit Note", "Purchase", "Debit Note"}) {
        f.from = from;
        f.to = to;
    }

    // Adds one voucher of the base type; the sums are whole numbers of
    // paise, so the order of the vouchers does not matter.
    void add(const Voucher& v, const std::string& base) {
        const GstVoucher g = gst_voucher(books, v, base, &memo);
        const bool outward = base == "Sales" || base == "Credit Note" ||
                             (base == "Debit Note" && debit_note_outward(books, v));
        if (outward) {
            const int sign = base == "Credit Note" ? -1 : +1;
            add_gst_voucher(g, sign, f.out_taxable, 0);
            add_gst_voucher(g, sign, f.out_rcm, 1);
            add_outward(f, g, sign);
            return;
        }
        const int sign = base == "Purchase" ? +1 : -1;
        add_gst_voucher(g, sign, f.in_rcm, 1);
        add_gst_voucher(g, sign, f.itc_other, 0);
        if (base == "Purchase") {
            const std::int64_t amount = g.reg_type == "Composition" ? g.taxable : nil_value(g);
            (g.inter ? f.in_exempt_inter : f.in_exempt_intra) += amount;
        }
    }
};

Gstr3bWalk::Gstr3bWalk(Books& books, int from, int to) : s_(std::make_unique<State>(books, from, to)) {}

Gstr3bWalk::~Gstr3bWalk() = default;

void Gstr3bWalk::add(const Voucher& v, const std::string& base) {
    if (s_->vouchers.covers(v.date, base)) s_->add(v, base);
}

void Gstr3bWalk::finish() {
    Gstr3bFigures& f = s_->f;
    f.itc_rcm = tax_only(f.in_rcm);
    f.itc_other.taxable = 0;
    f.out_taxable.taxable -= f.out_nil;
}

bool Gstr3bWalk::step(std::size_t vouchers) {
    State& s = *s_;
    for (std::size_t n = 0; n < vouchers; ++n) {
        if (!s.vouchers.next(s.v)) {
            finish();
            return false;
        }
        s.add(s.v, s.vouchers.base());
    }
    return true;
}

std::int64_t Gstr3bWalk::read() const { return s_->vouchers.read(); }

const Gstr3bFigures& Gstr3bWalk::figures() const { return s_->f; }

Gstr3bFigures gstr3b_figures(Books& books, int from, int to) {
    if (const Gstr3bFigures* kept = remembered_gstr3b(books, from, to)) return *kept;
    Gstr3bWalk walk(books, from, to);
    while (walk.step(1000)) {
    }
    return walk.figures();
}

GstTotals gstr3b_payable(const Gstr3bFigures& f) {
    GstTotals p;
    p.igst = f.out_taxable.igst + f.in_rcm.igst - f.itc_rcm.igst - f.itc_other.igst;
    p.cgst = f.out_taxable.cgst + f.in_rcm.cgst - f.itc_rcm.cgst - f.itc_other.cgst;
    p.sgst = f.out_taxable.sgst + f.in_rcm.sgst - f.itc_rcm.sgst - f.itc_other.sgst;
    p.cess = f.out_taxable.cess + f.in_rcm.cess - f.itc_rcm.cess - f.itc_other.cess;
    return p;
}

Gstr3bSetOff gstr3b_set_off(const Gstr3bFigures& f) {
    const GstTotals net = gstr3b_payable(f);
    Gstr3bSetOff out;
    auto split = [](std::int64_t v, std::int64_t& payable, std::int64_t& carried) {
        payable = v > 0 ? v : 0;
        carried = v < 0 ? -v : 0;
    };
    split(net.igst, out.payable.igst, out.carried.igst);
    split(net.cgst, out.payable.cgst, out.carried.cgst);
    split(net.sgst, out.payable.sgst, out.carried.sgst);
    split(net.cess, out.payable.cess, out.carried.cess);
    return out;
}

reports::RTable gstr3b_report(Books& books, const reports::RQuery& query) {
    using reports::RRow;
    reports::RTable t;
    t.title = "GSTR-3B";
    t.subtitle = books.company.name + "  " + date_text(query.from) + " to " + date_text(query.to);
    add_regime_note(books, query, t, "Regular");

    // The figures and the checks from one pass over the period.
    const GstReportData data(books, query.from, query.to, false, true, true);
    const Gstr3bFigures& f = *data.gstr3b;
    reports::RSection s({"Particulars", "Taxable Value", "IGST", "CGST", "SGST", "Cess"}, {5, 2, 2, 2, 2, 1},
                        "lrrrrr");
    gst_problem_summary(*data.problems, t);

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
    // Blank when there is nothing on either side (a lone "|" reads as a text cursor).
    if (f.in_exempt_inter != 0 || f.in_exempt_intra != 0)
        table5[1] = format_paise(f.in_exempt_inter, false) + " | " + format_paise(f.in_exempt_intra, false);
    s.rows.emplace_back(std::move(table5), 0, true);
    const Gstr3bSetOff set_off = gstr3b_set_off(f);
    s.rows.emplace_back(amount_cells("Tax payable  (3.1(a) + 3.1(d))  -  ITC (4A(3) + 4A(5))", 0, set_off.payable), 0,
                        true);
    if (set_off.carried.igst != 0 || set_off.carried.cgst != 0 || set_off.carried.sgst != 0 ||
        set_off.carried.cess != 0)
        s.rows.emplace_back(amount_cells("ITC carried forward to the next period", 0, set_off.carried), 0, true);
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace gst
