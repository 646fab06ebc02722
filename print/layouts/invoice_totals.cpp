// The second half of the invoice layout: the totals row at the foot of the
// item table, amount in words, reverse charge, remarks, finance details, the
// HSN/SAC tax summary, composition note, bank details, signature, declaration,
// the page frame and footer; then the copies of an invoice and the documents
// through which saved vouchers print.
#include <algorithm>
#include <cmath>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "print/layouts/company_blocks.h"
#include "print/layouts/invoice.h"
#include "print/layouts/invoice_run.h"
#include "print/layouts/text.h"
#include "print/layouts/voucher_layout.h"
#include "print/settings/print_settings.h"

namespace prt {

// Builds four lists side by side, rows, both weight lists and the cess claims, with one entry for
// each code kept, so that index i means the same code in all of them. The shares come back in that
// order and are written into the rows by index; a code skipped in one list must be skipped in all.
std::vector<HsnRow> hsn_summary_rows(const std::map<std::string, HsnTotal>& totals,
                                     std::int64_t first_total, std::int64_t second_total,
                                     std::int64_t cess_total) {
    std::vector<HsnRow> rows;
    std::vector<long double> by_tax, by_value;
    std::vector<CessClaim> claims;
    bool any_tax = false;
    for (const auto& [code, t] : totals) {
        // A code whose lines cancel out to a taxable value of 0 gets no row, and its cess weight
        // leaves the sharing with it. draw_closing counts rows by the same test when it reserves
        // height.
        if (t.taxable == 0) continue;
        rows.push_back({code.empty() ? "-" : code, t.taxable, t.rate});
        by_tax.push_back(static_cast<long double>(t.taxable) * t.rate);
        by_value.push_back(static_cast<long double>(t.taxable));
        // The taxable value goes from paise to rupees here because the cess weight beside it is in
        // rupees; the two would otherwise differ by a factor of 100.
        claims.push_back({t.cess, static_cast<long double>(t.taxable) / 100, t.rate > 0});
        any_tax = any_tax || by_tax.back() > 0;
    }
    // For example, 100.00 at 18% and 200.00 at 5% weigh 180000 and 100000, so an IGST total of
    // 2800 paise splits into 1800 and 1000. By value alone the second code would wrongly get twice
    // the share of the first.
    const std::vector<long double>& weights = any_tax ? by_tax : by_value;
    const std::vector<std::int64_t> first = largest_remainder_shares(first_total, weights);
    const std::vector<std::int64_t> second = largest_remainder_shares(second_total, weights);
    const std::vector<std::int64_t> cess = share_cess(cess_total, claims);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].first = first[i];
        rows[i].second = second[i];
        rows[i].cess = cess[i];
    }
    return rows;
}

}  // namespace prt

namespace prt::inv {

namespace {

// Swaps the first 14 characters of amount_in_words' text for "INR ". The count is tied to how that
// text opens, so the two must change together; a text shorter than 14 characters would make substr
// throw.
std::string words(std::int64_t paise) { return "INR " + amount_in_words(paise).substr(14); }

// The finance record of a finance sale: "|"-separated fields, the sixth the
// whole rest of the text.
struct Finance {
    // The financier is a ledger id, looked up by name when the block is drawn; the down payment,
    // instalment and charge are in paise.
    std::int64_t financier = 0, down = 0, emi_amount = 0, charge = 0;
    // Number of instalments; with 0 the block prints no EMI entry.
    int emis = 0;
    std::string loan;
};

// Cuts the record at its first five bars and reads the pieces by position.
// "12|500000|10|45000|0|AB/7" gives financier 12, 5,000.00 down, 10 instalments of 450.00, no
// charge and the loan number "AB/7".
Finance read_finance(const std::string& record) {
    std::vector<std::string> f;
    size_t start = 0;
    // Stopping at five pieces leaves later bars inside the loan text, so a loan number may itself
    // contain "|".
    while (f.size() < 5) {
        size_t bar = record.find('|', start);
        if (bar == std::string::npos) break;
        f.push_back(record.substr(start, bar - start));
        start = bar + 1;
    }
    f.push_back(record.substr(std::min(start, record.size())));
    // A record with fewer bars is padded with empty fields, so the fixed indexes below always
    // exist.
    f.resize(6);
    Finance out;
    out.financier = parse_int64(f[0]);
    out.down = parse_int64(f[1]);
    out.emis = parse_int(f[2]);
    out.emi_amount = parse_int64(f[3]);
    out.charge = parse_int64(f[4]);
    out.loan = trim(f[5]);
    return out;
}

// draw_closing asks this once and uses the answer both for the height it reserves and for drawing,
// so the two cannot disagree. A voucher without any tax head, or one under composition, gets no
// summary.
bool summary_drawn(InvoiceRun& r) {
    return print_setting_on(*r.books, "hsn_summary") && !r.tax_by_head.empty() && !r.composition;
}

// The height of the totals row: a line more for each further unit of the
// quantity total.
double totals_height(const std::vector<std::string>& quantities) {
    // No unit or one unit gives 16 points, three units 16 + 2 x 10.4 = 36.8. The max keeps the
    // unsigned count from wrapping around when the list is empty.
    return 16 + kRowHeight * double(std::max<size_t>(quantities.size(), 1) - 1);
}

// Here bottom is where the item rows end and this row begins. The column rules are drawn through
// to the row's own end, and r.y is left there for the next block to start from.
void totals_row(InvoiceRun& r, double bottom, std::int64_t grand,
                const std::vector<std::string>& quantities) {
    Page& p = *r.page;
    const double end = bottom + totals_height(quantities);
    column_rules(r, end);
    p.line(kLeft, bottom, r.right, bottom, 0.5);
    const double y = bottom + 11;
    column_text(p, r.bounds, r.aligns, r.col_descr, y, "Total", false, 8.4, false, kAlignRight);
    // The first quantity shares the baseline of "Total" and the amount; further units go below it
    // at the row step that totals_height allows for.
    for (size_t i = 0; i < quantities.size(); ++i)
        item_cell(r, r.col_qty, y + kRowHeight * double(i), quantities[i], true, 8.2);
    item_cell(r, r.col_amount, y, "\u20B9 " + format_paise(grand, true), true, 10);
    p.line(kLeft, end, r.right, end, 0.5);
    r.y = end;
}

// Ends a page the closing blocks filled (its outer rules down to the foot
// rule and the "continued" note) and goes on at the frame's top of the next.
void closing_page_break(InvoiceRun& r) {
    Page& p = *r.page;
    const double foot = r.h - kBreakMargin;
    // A page left early needs its side and foot rules now, since turn_page ends it and nothing can
    // be added afterwards; the page the blocks finally end on gets its frame from draw_closing.
    p.line(kLeft, r.box_top, kLeft, foot, 0.6);
    p.line(r.right, r.box_top, r.right, foot, 0.6);
    p.line(kLeft, foot, r.right, foot, 0.6);
    turn_page(r);
    p.line(kLeft, kFrameTop, r.right, kFrameTop, 0.5);
    // From here on the side rules start at the frame's top, not at the item table's top as on the
    // page with the totals row.
    r.box_top = kFrameTop;
    r.y = kFrameTop;
}

// A block of need points that would pass the page's foot goes to the next page.
void room_for(InvoiceRun& r, double need) {
    // On a page 842 points high the limit is 792: with r.y at 780 a block of 16 would reach 796
    // and moves on, while one ending at exactly 792 stays. Callers must pass the full height
    // before drawing anything and read r.y only afterwards, because it may have changed.
    if (r.y + need > r.h - kBreakMargin) closing_page_break(r);
}

void words_block(InvoiceRun& r, std::int64_t grand) {
    Page& p = *r.page;
    const bool w = print_setting_on(*r.books, "words"), eoe = print_setting_on(*r.books, "eoe");
    // With both settings off the block takes no height and draws no rule.
    if (!w && !eoe) return;
    // Words too long for the line (narrow paper, a large amount) go on over more lines.
    const std::vector<std::string> lines =
        w ? column_lines(p, words(grand), r.right - 4 - 34, true, 8.8) : std::vector<std::string>{};
    // One line of words, or the E. & O.E note alone, takes 26 points; three lines take 48.
    const double height = 26 + 11 * double(std::max<size_t>(lines.size(), 1) - 1);
    room_for(r, height);
    if (w) p.text(34, r.y + 9, "Amount Chargeable (in words)", false, 7.2);
    if (eoe) text_in_box(p, r.right - 80, r.y + 9, 76, "E. & O.E", false, 7.2, kAlignRight, true);
    for (size_t i = 0; i < lines.size(); ++i) p.text(34, r.y + 21 + 11 * double(i), lines[i], true, 8.8);
    r.y += height;
    p.line(kLeft, r.y, r.right, r.y, 0.5);
}

// The cess a reverse charge invoice leaves to the recipient, worked out by
// the books like the other heads (0 when the company keeps no cess ledger).
std::int64_t reverse_charge_cess(Books& b, const Voucher& v) {
    Voucher copy = v;
    // With the flag cleared on a copy, tax_amount works out the cess as for an ordinary invoice,
    // and the voucher being printed stays untouched.
    copy.rcm = false;
    // The first ledger with the Cess duty head decides; later ones are not asked.
    for (const Ledger& l : b.ledgers)
        if (l.duty_head == "Cess") return b.tax_amount(copy, l.id);
    return 0;
}

void reverse_charge(InvoiceRun& r) {
    Page& p = *r.page;
    room_for(r, 16);
    const GstSplit s = r.books->gst_split(*r.v);
    // The IGST form is used only when that amount is not 0, so a split with no tax at all prints
    // zero CGST and SGST. Amounts are shown without their sign.
    std::string tax = s.igst == 0 ? "CGST " + format_paise(std::abs(s.cgst), true) + ",  SGST " +
                                        format_paise(std::abs(s.sgst), true)
                                  : "IGST " + format_paise(std::abs(s.igst), true);
    if (const std::int64_t cess = reverse_charge_cess(*r.books, *r.v); cess != 0)
        tax += ",  Cess " + format_paise(std::abs(cess), true);
    p.text(34, r.y + 11, "Whether tax is payable on reverse charge basis :  Yes", true, 7.8);
    text_in_box(p, kLeft + r.W / 2, r.y + 11, r.W / 2 - 4, "Tax on reverse charge:  " + tax, false, 7.6,
                kAlignRight);
    r.y += 16;
    p.line(kLeft, r.y, r.right, r.y, 0.5);
}

void finance_block(InvoiceRun& r, const std::string& record, std::int64_t grand) {
    Page& p = *r.page;
    const Finance f = read_finance(record);
    // A down payment above the invoice value leaves 0 financed instead of a negative amount.
    const std::int64_t financed = std::max<std::int64_t>(grand - f.down, 0);
    std::vector<std::pair<std::string, std::string>> items = {
        {"Financed by", r.books->ledger_name(f.financier)},
        {"Invoice Value", format_paise(grand, true)},
        {"Down Payment", format_paise(f.down, true)},
        {"Finance Amount", format_paise(financed, true)},
    };
    // Also guards the division below against zero instalments.
    if (f.emis > 0) {
        std::int64_t emi = f.emi_amount;
        // Without a stored instalment, the financed amount is divided evenly and rounded up to a
        // whole rupee. For 10,000.00 over 3 instalments, (1000000 + 299) / 300 is 3334, so
        // 3,334.00 each. 100LL keeps the sum in 64 bits.
        if (emi == 0) emi = ((financed + 100LL * f.emis - 1) / (100LL * f.emis)) * 100;
        items.push_back({"EMI", std::to_string(f.emis) + " x " + format_paise(emi, true)});
    }
    if (f.charge != 0) items.push_back({"File / Processing Charge", format_paise(f.charge, true)});
    // The entries stand three to a line and a started line counts whole: four to six entries make
    // two lines, 26 + 24 = 50 points.
    const double height = 26 + 12 * double((items.size() + 2) / 3);
    room_for(r, height);
    p.text(34, r.y + 11, "Finance Details", true, 8.2);
    if (!f.loan.empty())
        text_in_box(p, kLeft + r.W / 2, r.y + 11, r.W / 2 - 4, "Loan / DO No. : " + f.loan, true, 7.8,
                    kAlignRight);
    const double cw = r.W / 3;
    for (size_t k = 0; k < items.size(); ++k) {
        // Entries fill from left to right, then down: the fifth (k = 4) lands in the second column
        // of the second line.
        const double x = 34 + double(k % 3) * cw, y = r.y + 24 + 12 * double(k / 3);
        p.text(x, y, items[k].first + " :", false, 7.6);
        text_in_box(p, x + 92, y, cw - 98, items[k].second, true, 8, kAlignLeft, true);
    }
    r.y += height;
    p.line(kLeft, r.y, r.right, r.y, 0.5);
}

// The columns of the HSN/SAC summary: the IGST form or the CGST form, either
// with a cess column before the total when the invoice carries cess.
struct SummaryForm {
    bool igst = false;
    bool cess = false;
    std::vector<double> b;  // column boundaries, from the left edge to the right

    int groups() const { return igst ? 1 : 2; }              // head groups of a rate and an amount
    // Columns 0 and 1 hold the code and the taxable value, then each head group takes two, so cess
    // is column 4 in the IGST form and 6 in the CGST form.
    int cess_column() const { return 2 + 2 * groups(); }     // when cess
    // There is one boundary more than there are columns, so the last column's index is the size
    // less 2: 6 boundaries in the IGST form without cess give column 4.
    int total_column() const { return int(b.size()) - 2; }  // the total tax amount
};

// The form follows from which heads are present in tax_by_head, even with an amount of 0. Each
// list of parts must hold exactly the inner boundaries its form needs, since the column indexes
// above are worked out from that count.
SummaryForm summary_form(const InvoiceRun& r) {
    SummaryForm f;
    f.igst = r.tax_by_head.count("IGST") > 0;
    f.cess = r.tax_by_head.count("Cess") > 0;
    std::vector<double> at;  // boundaries as parts of W
    if (f.igst)
        at = f.cess ? std::vector<double>{0.30, 0.46, 0.55, 0.70, 0.84}
                    : std::vector<double>{0.40, 0.56, 0.66, 0.82};
    else
        at = f.cess ? std::vector<double>{0.24, 0.38, 0.45, 0.56, 0.63, 0.74, 0.86}
                    : std::vector<double>{0.34, 0.48, 0.55, 0.66, 0.73, 0.85};
    f.b.push_back(kLeft);
    for (double part : at) f.b.push_back(kLeft + part * r.W);
    f.b.push_back(r.right);
    return f;
}

// Draws the heading in the 23 points below y0; tax_summary adds the same 23 to reach its first
// row, so both must change together.
void summary_heading(Page& p, const SummaryForm& f, double y0) {
    const std::vector<double>& b = f.b;
    // Centres a text between two boundaries, so a head's title can span its rate and amount
    // columns.
    auto over = [&](int from, int to, double y, const std::string& t) {
        text_in_box(p, b[size_t(from)], y, b[size_t(to)] - b[size_t(from)], t, false, 7.6, kAlignCentre);
    };
    const int total = f.total_column();
    over(0, 1, y0 + 13, "HSN/SAC");
    over(1, 2, y0 + 9, "Taxable");
    over(1, 2, y0 + 18, "Value");
    over(2, 4, y0 + 9, f.igst ? "IGST" : "CGST");
    if (!f.igst) over(4, 6, y0 + 9, "SGST/UTGST");
    if (f.cess) {
        over(f.cess_column(), f.cess_column() + 1, y0 + 9, "Cess");
        over(f.cess_column(), f.cess_column() + 1, y0 + 18, "Amount");
    }
    over(total, total + 1, y0 + 9, "Total");
    over(total, total + 1, y0 + 18, "Tax Amount");
    for (int g = 0; g < f.groups(); ++g) {
        cell_text(p, b, 2 + 2 * g, y0 + 20, "Rate", false, kAlignCentre);
        cell_text(p, b, 3 + 2 * g, y0 + 20, "Amount", false, kAlignCentre);
    }
    // This rule runs only under the head titles, from the first rate column to the end of the last
    // amount column.
    p.line(b[2], y0 + 12, b[size_t(2 + 2 * f.groups())], y0 + 12, 0.4);
    p.line(b.front(), y0 + 23, b.back(), y0 + 23, 0.4);
}

// The inner column rules of one page's part of the summary; the rule between
// a group's rate and amount starts under the group's title.
void summary_rules(Page& p, const SummaryForm& f, double y0, double end) {
    for (int i = 1; i + 1 < int(f.b.size()); ++i) {
        // Boundary 3 parts the first group's rate from its amount and boundary 5 the second
        // group's. In the IGST form there is no second group, so a boundary 5 there separates
        // whole columns and keeps its full height.
        const bool inside_group = i == 3 || (!f.igst && i == 5);
        p.line(f.b[size_t(i)], inside_group ? y0 + 12 : y0, f.b[size_t(i)], end, 0.4);
    }
}

// Takes the column totals from the duty heads, has hsn_summary_rows share them over the codes,
// then draws the rows while keeping y as the current baseline and y0 as the top of this page's
// part. Only at the end does r.y take over again, for the words line and the blocks after it.
void tax_summary(InvoiceRun& r) {
    Page& p = *r.page;
    const SummaryForm f = summary_form(r);
    const std::vector<double>& b = f.b;
    // cell_text, except that on narrow paper an amount too wide for its column is drawn smaller.
    auto cell = [&](int index, double y, const std::string& text, bool bold, char align) {
        fitted_column_text(p, b, {}, index, y, text, bold, 7.6, 3, min_fit_size(r, 7.6), false, align);
    };
    auto head = [&](const char* name) {
        // Looks the head up with find because indexing the map would add the missing head to the
        // run's state.
        const auto it = r.tax_by_head.find(name);
        return it == r.tax_by_head.end() ? std::int64_t(0) : it->second;
    };
    std::int64_t total_tax = 0;
    for (const auto& [name, amount] : r.tax_by_head) total_tax += amount;
    const std::int64_t cess_total = head("Cess");
    // In the IGST form every head other than cess goes into the single column, so the row totals
    // still add up to total_tax.
    const std::int64_t first_total = f.igst ? total_tax - cess_total : head("CGST");
    // The second head may be stored under either name; an absent one counts as 0.
    const std::int64_t second_total = f.igst ? 0 : head("SGST/UTGST") + head("SGST");
    const std::vector<HsnRow> rows = hsn_summary_rows(r.hsn, first_total, second_total, cess_total);

    // The headings, a row and the total row stay together; a longer summary
    // runs on over pages below its headings repeated.
    room_for(r, 23 + 10.5 + 18);
    double y0 = r.y;
    summary_heading(p, f, y0);
    double y = y0 + 23;
    // Finishes the part on this page with its column rules and a closing line, then repeats the
    // headings on the next. It resets y0 as well as y, because the column rules of the next part
    // must start at the new heading.
    auto run_on = [&] {
        summary_rules(p, f, y0, y + 3);
        y += 4;
        p.line(kLeft, y, r.right, y, 0.4);
        r.y = y;
        closing_page_break(r);
        y0 = r.y;
        summary_heading(p, f, y0);
        y = y0 + 23;
    };
    const double foot = r.h - kBreakMargin;
    std::int64_t taxable = 0;
    for (const HsnRow& row : rows) {
        // Asks for the row's 10.5 points and 4 more for the line that would close the page's part
        // below it.
        if (y + 10.5 + 4 > foot) run_on();
        y += 10.5;
        cell(0, y, row.code, false, kAlignLeft);
        cell(1, y, format_paise(row.taxable, true), false, kAlignRight);
        if (f.igst) {
            cell(2, y, format_qty(row.rate) + "%", false, kAlignRight);
            cell(3, y, format_paise(row.first, true), false, kAlignRight);
        } else {
            // The row holds the whole GST rate, so each of the two heads shows half: 18 prints as
            // 9% twice.
            const std::string half = format_qty(row.rate * 0.5) + "%";
            cell(2, y, half, false, kAlignRight);
            cell(3, y, format_paise(row.first, true), false, kAlignRight);
            cell(4, y, half, false, kAlignRight);
            cell(5, y, format_paise(row.second, true), false, kAlignRight);
        }
        if (f.cess) cell(f.cess_column(), y, format_paise(row.cess, true), false, kAlignRight);
        cell(f.total_column(), y, format_paise(row.tax(), true), false, kAlignRight);
        taxable += row.taxable;
    }
    // When the total row no longer fits, it goes to the next page under repeated headings, even
    // with no code rows above it there.
    if (y + 4 + 10 + 4 > foot) run_on();
    y += 4;
    p.line(kLeft, y, r.right, y, 0.4);
    y += 10;
    cell(0, y, "Total", true, kAlignRight);
    cell(1, y, format_paise(taxable, true), true, kAlignRight);
    // The rate columns stay empty in the total row, as codes may have different rates. The amounts
    // are the heads' own totals, which the rows were shared out from.
    cell(3, y, format_paise(first_total, true), true, kAlignRight);
    if (!f.igst) cell(5, y, format_paise(second_total, true), true, kAlignRight);
    if (f.cess) cell(f.cess_column(), y, format_paise(cess_total, true), true, kAlignRight);
    cell(f.total_column(), y, format_paise(total_tax, true), true, kAlignRight);
    summary_rules(p, f, y0, y + 3);
    y += 4;
    p.line(kLeft, y, r.right, y, 0.5);
    r.y = y;
    if (print_setting_on(*r.books, "tax_words")) {
        const std::string label = "Tax Amount (in words) :  ";
        // The words start right after the label and wrapped lines keep that indent, so the label's
        // width is taken off the space for wrapping.
        const double x = 34 + p.text_width(label, false, 7.6);
        const std::vector<std::string> lines = column_lines(p, words(total_tax), r.right - 4 - x, true, 8.4);
        const double height = 18 + kRowHeight * double(lines.size() - 1);
        room_for(r, height);
        p.text(34, r.y + 12, label, false, 7.6);
        for (size_t i = 0; i < lines.size(); ++i) p.text(x, r.y + 12 + kRowHeight * double(i), lines[i], true, 8.4);
        r.y += height;
    }
}

// The blocks placed from the page's foot: bank details, signature and
// declaration, with what decides whether each is drawn.
struct Foot {
    bool bank = false;
    bool sign = false;
    std::vector<std::string> declaration;  // empty: none drawn

    // The lowest point the blocks above may reach: the bank's last row stays
    // above the frame's foot, nothing runs into the signature box or the
    // declaration's heading.
    double top(double h) const {
        double top = h - 40;
        if (bank) top = std::min(top, h - 40 - 2 - (10 + 10 + 3 * 9.6));  // heading 10 below, rows 9.6 apart
        if (sign) top = std::min(top, h - 86);
        if (!declaration.empty()) top = std::min(top, h - 74 - 10 * double(declaration.size()) - 4);
        return top;
    }
};

// Decides once what stands at the foot, so that the space check in draw_closing and the drawing
// work from the same answer.
Foot foot_blocks(InvoiceRun& r) {
    Books& b = *r.books;
    Foot f;
    // The bank block needs a bank name or an account number; a holder or branch alone does not
    // bring it up.
    f.bank = print_setting_on(b, "bank_show") &&
             !(get_print_setting(b, "bank_name").empty() && get_print_setting(b, "bank_acno").empty());
    f.sign = print_setting_on(b, "sign_show");
    const bool sales = r.type->base == "Sales";
    for (int i = 1; i <= 4; ++i) {
        // Only a sales invoice has standard wording, for its first two lines; a line left empty is
        // skipped, so the ones after it close up.
        std::string def;
        if (sales && i == 1)
            def = "We declare that this invoice shows the actual price of the goods described";
        if (sales && i == 2) def = "and that all particulars are true and correct.";
        std::string line = print_setting_or(b, "decl" + std::to_string(i), def);
        if (!line.empty()) f.declaration.push_back(line);
    }
    // Clearing the list also stops the declaration from claiming height in Foot::top.
    if (!print_setting_on(b, "decl_show")) f.declaration.clear();
    return f;
}

void bank_block(InvoiceRun& r) {
    Page& p = *r.page;
    Books& b = *r.books;
    const std::pair<std::string, std::string> rows[] = {
        {"A/c Holder's Name", print_setting_or(b, "bank_holder", company_print_name(b))},
        {"Bank Name", get_print_setting(b, "bank_name")},
        {"A/c No.", get_print_setting(b, "bank_acno")},
        {"Branch & IFS Code", get_print_setting(b, "bank_branch")},
    };
    const double x = kLeft + r.W / 2;
    // The heading normally sits 140 above the page's foot and is pushed down when the blocks above
    // come closer. With r.y at the limit of 751.2 on an 842 page it starts at 761.2 and the last
    // row stands at 800, just above the frame's foot at 802.
    double yb = std::max(r.h - 140, r.y + 10);
    p.text(x, yb, "Company's Bank Details", false, 7.6);
    yb += 10;
    for (const auto& [label, value] : rows) {
        p.text(x, yb, label, false, 7.6);
        text_in_box(p, x + 78, yb, r.right - x - 82, ": " + value, true, 7.6, kAlignLeft);
        yb += 9.6;
    }
}

void signature_block(InvoiceRun& r) {
    Page& p = *r.page;
    Books& b = *r.books;
    // The box fills the right half from 86 to 40 points above the page's foot; Foot::top keeps the
    // blocks above clear of the same 86.
    const double s = r.h - 86, x = kLeft + r.W / 2;
    p.line(x, s, r.right, s, 0.5);
    p.line(x, s, x, r.h - 40, 0.5);
    text_in_box(p, x, s + 10, r.W / 2 - 4, "for " + company_print_name(b), true, 8.2, kAlignRight);
    text_in_box(p, x, r.h - 44, r.W / 2 - 4, get_print_setting(b, "sign"), false, 7.6, kAlignRight);
}

void declaration(InvoiceRun& r, const std::vector<std::string>& lines) {
    Page& p = *r.page;
    // The heading moves up 10 points for each configured line, so the text is anchored to the
    // page's foot: with two lines it stands 94 above it.
    const double d = r.h - 74 - 10 * double(lines.size());
    p.text(34, d, "Declaration", false, 7.4);
    double y = d + 10.6;
    for (const std::string& line : lines)
        for (const std::string& part : wrap_text(p, line, 0.48 * r.W, false, 7.6)) {
            p.text(34, y, part, false, 7.6);
            y += 9.6;
        }
}

}  // namespace

// Estimates the height of the closing blocks, settles which page they start on, then draws them
// from the top down, each moving r.y to its own end, and last the blocks measured from the page's
// foot. It expects r.y and r.table_top as draw_rows left them.
void draw_closing(InvoiceRun& r) {
    Page& p = *r.page;
    Books& b = *r.books;
    const Voucher& v = *r.v;
    const std::int64_t grand = invoice_grand_total(v);
    const bool summary = summary_drawn(r);
    // Finance and referrer details are kept under the voucher's id, so a voucher with id 0 has
    // none.
    const std::string finance = v.id ? b.get_meta("qfs." + std::to_string(v.id), "") : std::string();
    const std::string referrer = v.id ? b.get_meta("qref." + std::to_string(v.id), "") : std::string();

    double reserve = 130;
    if (summary) {
        int n = 0;
        for (const auto& [code, t] : r.hsn) n += t.taxable != 0;
        // With three codes the reserve is 4 x 11.5 + 180 = 226, which puts the totals row at 576
        // on a page 842 high.
        reserve = (n + 1) * 11.5 + 180;
    }
    const std::vector<std::string> quantities = quantity_totals(r);
    // The basic reserve already holds a totals row of one line, hence only the height above 16 is
    // added.
    reserve += totals_height(quantities) - 16;
    if (!finance.empty()) reserve += 46;
    if (!referrer.empty()) reserve += 16;
    const double bottom = r.h - 40 - reserve;
    if (bottom < r.y) {
        // The blocks go below the headings of a new page when they fit there;
        // more than a page of them follow the last row and run on over pages.
        const bool fit_a_page = bottom >= kContinuedTop + 34;
        // As bottom is measured from the page's foot, the test holds for the new page too: 80
        // points are the continued title and the table heading. Blocks too tall for that stay
        // here, unless not even the totals row fits below the last item.
        if (fit_a_page || r.y + 4 + totals_height(quantities) > r.h - kBreakMargin)
            invoice_page_break(r, 0, true);
    }
    // Must follow the possible break, so that it is the table's top on the page where the totals
    // row stands.
    r.box_top = r.table_top;

    // A short invoice gets its totals row at bottom, with the column rules running through the
    // empty space; otherwise the row follows the last item by 4 points.
    totals_row(r, std::max(bottom, r.y + 4), grand, quantities);
    words_block(r, grand);
    if (v.rcm) reverse_charge(r);
    if (print_setting_on(b, "narr") && !trim(v.narration).empty()) {
        room_for(r, 16);
        p.text(34, r.y + 11, "Remarks :", false, 7.4);
        text_in_box(p, 80, r.y + 11, r.W - 56, v.narration, false, 8, kAlignLeft, true);
        r.y += 16;
        p.line(kLeft, r.y, r.right, r.y, 0.5);
    }
    if (v.id && r.type->base == "Sales") {
        if (!finance.empty()) finance_block(r, finance, grand);
        if (const std::string who = trim(referrer); !who.empty()) {
            room_for(r, 16);
            p.text(34, r.y + 11, "Referred by :", false, 7.4);
            text_in_box(p, 92, r.y + 11, r.W - 66, who, true, 8, kAlignLeft, true);
            r.y += 16;
            p.line(kLeft, r.y, r.right, r.y, 0.5);
        }
    }
    if (summary) tax_summary(r);
    if (r.composition && r.type->base == "Sales") {
        room_for(r, 18);
        p.text(34, r.y + 12, "Composition taxable person, not eligible to collect tax on supplies", false, 7.6);
        r.y += 18;
    }
    const Foot foot = foot_blocks(r);
    // Foot blocks stand at fixed places and cannot move down, so when the blocks above reach too
    // far, the whole foot goes to a page of its own.
    if (r.y > foot.top(r.h)) closing_page_break(r);
    if (foot.bank) bank_block(r);
    if (foot.sign) signature_block(r);
    if (!foot.declaration.empty()) declaration(r, foot.declaration);
    // The height of h - 82 from a top of 42 ends the frame 40 above the page's foot, the line the
    // bank and signature blocks are measured from.
    page_frame(p, kFrameTop, r.W, r.h - 82);
    if (print_setting_on(b, "footer_show"))
        text_in_box(p, kLeft, r.h - 28, r.W, get_print_setting(b, "footer"), false, 7.4, kAlignCentre);
}

}  // namespace prt::inv

namespace prt {

void print_copies(Page& page, Books& books, const Voucher& v) {
    const VoucherType* type = books.vtype_by_id(v.vtype);
    page.set_paper(books, false);
    // A voucher whose type is not found also takes this way, and draw_voucher is then handed a
    // null type.
    if (!type || !base_has_items(type->base)) {
        page.begin_page();
        draw_voucher(page, books, v, type);
        page.end_page();
        return;
    }
    const VoucherType t = *type;  // a look-up during drawing must not move it
    const int asked = parse_int(get_print_setting(books, "copies"));
    // Limits the setting to one to three copies: 5 gives 3, while 0 or a negative number gives 1.
    const int copies = asked >= 3 ? 3 : asked == 2 ? 2 : 1;
    const bool labels = print_setting_on(books, "copy_label");
    for (int i = 1; i <= copies; ++i) {
        page.begin_page();
        // Each copy is a complete run with its own pages, and its label comes from the setting
        // numbered like the copy, "copy1" to "copy3".
        draw_invoice(page, books, v, t, labels ? get_print_setting(books, "copy" + std::to_string(i)) : "");
        page.end_page();
    }
}

void print_voucher_by_id(Page& page, Books& books, std::int64_t id) {
    const Voucher v = books.load_voucher(id);
    print_copies(page, books, v);
}

Document vouchers_document(Books& books, std::vector<std::int64_t> ids) {
    // The document owns its list of ids but only refers to books, which must outlive it. Vouchers
    // are loaded while it runs, so changes saved in between are printed.
    return [&books, ids = std::move(ids)](Page& page) {
        for (std::int64_t id : ids) print_voucher_by_id(page, books, id);
    };
}

}  // namespace prt
