// The second half of the invoice layout: the totals row at the foot of the
// item table, amount in words, reverse charge, remarks, finance details, the
// HSN/SAC tax summary, composition note, bank details, signature, declaration,
// the page frame and footer; then the copies of an invoice and the documents
// through which saved vouchers print.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "print/layouts/company_blocks.h"
#include "print/layouts/invoice.h"
#include "print/layouts/invoice_run.h"
#include "print/layouts/text.h"
#include "print/layouts/voucher_layout.h"
#include "print/settings/print_settings.h"

namespace prt {

std::vector<std::int64_t> largest_remainder_shares(std::int64_t total,
                                                   const std::vector<long double>& weights) {
    std::vector<std::int64_t> out(weights.size(), 0);
    if (weights.empty() || total == 0) return out;
    long double sum = 0;
    for (long double w : weights) sum += std::max<long double>(w, 0);
    const bool negative = total < 0;
    const std::int64_t t = negative ? -total : total;
    if (sum <= 0) {
        out[0] = total;
        return out;
    }
    std::vector<long double> rest(weights.size(), 0);
    std::int64_t given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const long double exact = static_cast<long double>(t) * std::max<long double>(weights[i], 0) / sum;
        const long double whole = std::floor(exact);
        out[i] = static_cast<std::int64_t>(whole);
        rest[i] = exact - whole;
        given += out[i];
    }
    std::vector<size_t> order(weights.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rest[a] > rest[b]; });
    // Rounding of the exact shares may leave a paisa too many or too few.
    for (size_t k = 0; given < t; k = (k + 1) % order.size(), ++given) ++out[order[k]];
    for (size_t k = order.size(); given > t; ++k) {
        size_t i = order[order.size() - 1 - (k % order.size())];
        if (out[i] > 0) --out[i], --given;
    }
    if (negative)
        for (std::int64_t& s : out) s = -s;
    return out;
}

std::vector<HsnRow> hsn_summary_rows(const std::map<std::string, HsnTotal>& totals,
                                     std::int64_t first_total, std::int64_t second_total) {
    std::vector<HsnRow> rows;
    std::vector<long double> by_tax, by_value;
    bool any_tax = false;
    for (const auto& [code, t] : totals) {
        if (t.taxable == 0) continue;
        rows.push_back({code.empty() ? "-" : code, t.taxable, t.rate});
        by_tax.push_back(static_cast<long double>(t.taxable) * t.rate);
        by_value.push_back(static_cast<long double>(t.taxable));
        any_tax = any_tax || by_tax.back() > 0;
    }
    const std::vector<long double>& weights = any_tax ? by_tax : by_value;
    const std::vector<std::int64_t> first = largest_remainder_shares(first_total, weights);
    const std::vector<std::int64_t> second = largest_remainder_shares(second_total, weights);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].first = first[i];
        rows[i].second = second[i];
    }
    return rows;
}

}  // namespace prt

namespace prt::inv {

namespace {

std::string words(std::int64_t paise) { return "INR " + amount_in_words(paise).substr(14); }

// The finance record of a finance sale: "|"-separated fields, the sixth the
// whole rest of the text.
struct Finance {
    std::int64_t financier = 0, down = 0, emi_amount = 0, charge = 0;
    int emis = 0;
    std::string loan;
};

Finance read_finance(const std::string& record) {
    std::vector<std::string> f;
    size_t start = 0;
    while (f.size() < 5) {
        size_t bar = record.find('|', start);
        if (bar == std::string::npos) break;
        f.push_back(record.substr(start, bar - start));
        start = bar + 1;
    }
    f.push_back(record.substr(std::min(start, record.size())));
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

bool summary_drawn(InvoiceRun& r) {
    return print_setting_on(*r.books, "hsn_summary") && !r.tax_by_head.empty() && !r.composition;
}

void totals_row(InvoiceRun& r, double bottom, std::int64_t grand) {
    Page& p = *r.page;
    column_rules(r, bottom + 16);
    p.line(kLeft, bottom, r.right, bottom, 0.5);
    const double y = bottom + 11;
    column_text(p, r.bounds, r.aligns, r.col_descr, y, "Total", false, 8.4, false, kAlignRight);
    if (r.total_qty != 0) {
        std::string q = format_qty(r.total_qty);
        if (!r.last_unit.empty()) q += " " + r.last_unit;
        column_text(p, r.bounds, r.aligns, r.col_qty, y, q, true, 8.2);
    }
    column_text(p, r.bounds, r.aligns, r.col_amount, y, "\u20B9 " + format_paise(grand, true), true, 10);
    p.line(kLeft, bottom + 16, r.right, bottom + 16, 0.5);
    r.y = bottom + 16;
}

void words_block(InvoiceRun& r, std::int64_t grand) {
    Page& p = *r.page;
    const bool w = print_setting_on(*r.books, "words"), eoe = print_setting_on(*r.books, "eoe");
    if (!w && !eoe) return;
    if (w) p.text(34, r.y + 9, "Amount Chargeable (in words)", false, 7.2);
    if (eoe) text_in_box(p, r.right - 80, r.y + 9, 76, "E. & O.E", false, 7.2, kAlignRight, true);
    if (w) p.text(34, r.y + 21, words(grand), true, 8.8);
    r.y += 26;
    p.line(kLeft, r.y, r.right, r.y, 0.5);
}

void reverse_charge(InvoiceRun& r) {
    Page& p = *r.page;
    const GstSplit s = r.books->gst_split(*r.v);
    const std::string tax = s.igst == 0
                                ? "CGST " + format_paise(std::abs(s.cgst), true) + ",  SGST " +
                                      format_paise(std::abs(s.sgst), true)
                                : "IGST " + format_paise(std::abs(s.igst), true);
    p.text(34, r.y + 11, "Whether tax is payable on reverse charge basis :  Yes", true, 7.8);
    text_in_box(p, kLeft + r.W / 2, r.y + 11, r.W / 2 - 4, "Tax on reverse charge:  " + tax, false, 7.6,
                kAlignRight);
    r.y += 16;
    p.line(kLeft, r.y, r.right, r.y, 0.5);
}

void finance_block(InvoiceRun& r, const std::string& record, std::int64_t grand) {
    Page& p = *r.page;
    const Finance f = read_finance(record);
    const std::int64_t financed = std::max<std::int64_t>(grand - f.down, 0);
    p.text(34, r.y + 11, "Finance Details", true, 8.2);
    if (!f.loan.empty())
        text_in_box(p, kLeft + r.W / 2, r.y + 11, r.W / 2 - 4, "Loan / DO No. : " + f.loan, true, 7.8,
                    kAlignRight);
    std::vector<std::pair<std::string, std::string>> items = {
        {"Financed by", r.books->ledger_name(f.financier)},
        {"Invoice Value", format_paise(grand, true)},
        {"Down Payment", format_paise(f.down, true)},
        {"Finance Amount", format_paise(financed, true)},
    };
    if (f.emis > 0) {
        std::int64_t emi = f.emi_amount;
        if (emi == 0) emi = ((financed + 100LL * f.emis - 1) / (100LL * f.emis)) * 100;
        items.push_back({"EMI", std::to_string(f.emis) + " x " + format_paise(emi, true)});
    }
    if (f.charge != 0) items.push_back({"File / Processing Charge", format_paise(f.charge, true)});
    const double cw = r.W / 3;
    for (size_t k = 0; k < items.size(); ++k) {
        const double x = 34 + double(k % 3) * cw, y = r.y + 24 + 12 * double(k / 3);
        p.text(x, y, items[k].first + " :", false, 7.6);
        text_in_box(p, x + 92, y, cw - 98, items[k].second, true, 8, kAlignLeft, true);
    }
    r.y += 26 + 12 * double((items.size() + 2) / 3);
    p.line(kLeft, r.y, r.right, r.y, 0.5);
}

void tax_summary(InvoiceRun& r) {
    Page& p = *r.page;
    const double W = r.W, y0 = r.y;
    const bool igst = r.tax_by_head.count("IGST") > 0;
    std::vector<double> b;
    if (igst)
        b = {kLeft, kLeft + 0.40 * W, kLeft + 0.56 * W, kLeft + 0.66 * W, kLeft + 0.82 * W, r.right};
    else
        b = {kLeft,           kLeft + 0.34 * W, kLeft + 0.48 * W, kLeft + 0.55 * W,
             kLeft + 0.66 * W, kLeft + 0.73 * W, kLeft + 0.85 * W, r.right};
    const int n = int(b.size()) - 1;
    auto over = [&](int from, int to, double y, const std::string& t) {
        text_in_box(p, b[size_t(from)], y, b[size_t(to)] - b[size_t(from)], t, false, 7.6, kAlignCentre);
    };
    over(0, 1, y0 + 13, "HSN/SAC");
    over(1, 2, y0 + 9, "Taxable");
    over(1, 2, y0 + 18, "Value");
    over(2, 4, y0 + 9, igst ? "IGST" : "CGST");
    if (!igst) over(4, 6, y0 + 9, "SGST/UTGST");
    over(n - 1, n, y0 + 9, "Total");
    over(n - 1, n, y0 + 18, "Tax Amount");
    for (int g = 2; g < n - 1; g += 2) {
        cell_text(p, b, g, y0 + 20, "Rate", false, kAlignCentre);
        cell_text(p, b, g + 1, y0 + 20, "Amount", false, kAlignCentre);
    }
    p.line(b[2], y0 + 12, b[igst ? 4 : 6], y0 + 12, 0.4);
    p.line(kLeft, y0 + 23, r.right, y0 + 23, 0.4);

    std::int64_t total_tax = 0;
    for (const auto& [head, amount] : r.tax_by_head) total_tax += amount;
    const std::int64_t first_total = igst ? total_tax : (r.tax_by_head.count("CGST") ? r.tax_by_head["CGST"] : 0);
    const std::int64_t second_total = total_tax - first_total;
    const std::vector<HsnRow> rows = hsn_summary_rows(r.hsn, first_total, second_total);

    double y = y0 + 23;
    std::int64_t taxable = 0;
    for (const HsnRow& row : rows) {
        y += 10.5;
        cell_text(p, b, 0, y, row.code, false, kAlignLeft);
        cell_text(p, b, 1, y, format_paise(row.taxable, true), false, kAlignRight);
        if (igst) {
            cell_text(p, b, 2, y, format_qty(row.rate) + "%", false, kAlignRight);
            cell_text(p, b, 3, y, format_paise(row.tax(), true), false, kAlignRight);
            cell_text(p, b, 4, y, format_paise(row.tax(), true), false, kAlignRight);
        } else {
            const std::string half = format_qty(row.rate * 0.5) + "%";
            cell_text(p, b, 2, y, half, false, kAlignRight);
            cell_text(p, b, 3, y, format_paise(row.first, true), false, kAlignRight);
            cell_text(p, b, 4, y, half, false, kAlignRight);
            cell_text(p, b, 5, y, format_paise(row.second, true), false, kAlignRight);
            cell_text(p, b, 6, y, format_paise(row.tax(), true), false, kAlignRight);
        }
        taxable += row.taxable;
    }
    y += 4;
    p.line(kLeft, y, r.right, y, 0.4);
    y += 10;
    cell_text(p, b, 0, y, "Total", true, kAlignRight);
    cell_text(p, b, 1, y, format_paise(taxable, true), true, kAlignRight);
    if (igst) {
        cell_text(p, b, 3, y, format_paise(total_tax, true), true, kAlignRight);
        cell_text(p, b, 4, y, format_paise(total_tax, true), true, kAlignRight);
    } else {
        cell_text(p, b, 3, y, format_paise(first_total, true), true, kAlignRight);
        cell_text(p, b, 5, y, format_paise(second_total, true), true, kAlignRight);
        cell_text(p, b, 6, y, format_paise(total_tax, true), true, kAlignRight);
    }
    for (int i = 1; i <= n - 1; ++i) {
        const bool inside_group = i == 3 || (!igst && i == 5);
        p.line(b[size_t(i)], inside_group ? y0 + 12 : y0, b[size_t(i)], y + 3, 0.4);
    }
    y += 4;
    p.line(kLeft, y, r.right, y, 0.5);
    r.y = y;
    if (print_setting_on(*r.books, "tax_words")) {
        const std::string label = "Tax Amount (in words) :  ";
        p.text(34, r.y + 12, label, false, 7.6);
        p.text(34 + p.text_width(label, false, 7.6), r.y + 12, words(total_tax), true, 8.4);
        r.y += 18;
    }
}

void bank_block(InvoiceRun& r) {
    Page& p = *r.page;
    Books& b = *r.books;
    if (!print_setting_on(b, "bank_show")) return;
    const std::string name = get_print_setting(b, "bank_name"), acno = get_print_setting(b, "bank_acno");
    if (name.empty() && acno.empty()) return;
    const std::pair<std::string, std::string> rows[] = {
        {"A/c Holder's Name", print_setting_or(b, "bank_holder", company_print_name(b))},
        {"Bank Name", name},
        {"A/c No.", acno},
        {"Branch & IFS Code", get_print_setting(b, "bank_branch")},
    };
    const double x = kLeft + r.W / 2;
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
    if (!print_setting_on(b, "sign_show")) return;
    const double s = r.h - 86, x = kLeft + r.W / 2;
    p.line(x, s, r.right, s, 0.5);
    p.line(x, s, x, r.h - 40, 0.5);
    text_in_box(p, x, s + 10, r.W / 2 - 4, "for " + company_print_name(b), true, 8.2, kAlignRight);
    text_in_box(p, x, r.h - 44, r.W / 2 - 4, get_print_setting(b, "sign"), false, 7.6, kAlignRight);
}

void declaration(InvoiceRun& r) {
    Page& p = *r.page;
    Books& b = *r.books;
    const bool sales = r.type->base == "Sales";
    std::vector<std::string> lines;
    for (int i = 1; i <= 4; ++i) {
        std::string def;
        if (sales && i == 1) def = "We declare that this invoice shows the actual price of the goods described";
        if (sales && i == 2) def = "and that all particulars are true and correct.";
        std::string line = print_setting_or(b, "decl" + std::to_string(i), def);
        if (!line.empty()) lines.push_back(line);
    }
    if (!print_setting_on(b, "decl_show") || lines.empty()) return;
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

void draw_closing(InvoiceRun& r) {
    Page& p = *r.page;
    Books& b = *r.books;
    const Voucher& v = *r.v;
    const std::int64_t grand = invoice_grand_total(v);
    const bool summary = summary_drawn(r);
    const std::string finance = v.id ? b.get_meta("qfs." + std::to_string(v.id), "") : std::string();
    const std::string referrer = v.id ? b.get_meta("qref." + std::to_string(v.id), "") : std::string();

    auto bottom_now = [&] {
        double reserve = 130;
        if (summary) {
            int n = 0;
            for (const auto& [code, t] : r.hsn) n += t.taxable != 0;
            reserve = (n + 1) * 11.5 + 180;
        }
        if (!finance.empty()) reserve += 46;
        if (!referrer.empty()) reserve += 16;
        return r.h - 40 - reserve;
    };
    double bottom = bottom_now();
    if (bottom < r.y) {
        invoice_page_break(r, 0, true);
        bottom = bottom_now();
    }
    bottom = std::max(bottom, r.y + 4);

    totals_row(r, bottom, grand);
    words_block(r, grand);
    if (v.rcm) reverse_charge(r);
    if (print_setting_on(b, "narr") && !trim(v.narration).empty()) {
        p.text(34, r.y + 11, "Remarks :", false, 7.4);
        text_in_box(p, 80, r.y + 11, r.W - 56, v.narration, false, 8, kAlignLeft, true);
        r.y += 16;
        p.line(kLeft, r.y, r.right, r.y, 0.5);
    }
    if (v.id && r.type->base == "Sales") {
        if (!finance.empty()) finance_block(r, finance, grand);
        if (const std::string who = trim(referrer); !who.empty()) {
            p.text(34, r.y + 11, "Referred by :", false, 7.4);
            text_in_box(p, 92, r.y + 11, r.W - 66, who, true, 8, kAlignLeft, true);
            r.y += 16;
            p.line(kLeft, r.y, r.right, r.y, 0.5);
        }
    }
    if (summary) tax_summary(r);
    if (r.composition && r.type->base == "Sales") {
        p.text(34, r.y + 12, "Composition taxable person, not eligible to collect tax on supplies", false, 7.6);
        r.y += 18;
    }
    bank_block(r);
    signature_block(r);
    declaration(r);
    page_frame(p, 42, r.W, r.h - 82);
    if (print_setting_on(b, "footer_show"))
        text_in_box(p, kLeft, r.h - 28, r.W, get_print_setting(b, "footer"), false, 7.4, kAlignCentre);
}

}  // namespace prt::inv

namespace prt {

void print_copies(Page& page, Books& books, const Voucher& v) {
    const VoucherType* type = books.vtype_by_id(v.vtype);
    page.set_paper(books, false);
    if (!type || !base_has_items(type->base)) {
        page.begin_page();
        draw_voucher(page, books, v, type);
        page.end_page();
        return;
    }
    const VoucherType t = *type;  // a look-up during drawing must not move it
    const int asked = parse_int(get_print_setting(books, "copies"));
    const int copies = asked >= 3 ? 3 : asked == 2 ? 2 : 1;
    const bool labels = print_setting_on(books, "copy_label");
    for (int i = 1; i <= copies; ++i) {
        page.begin_page();
        draw_invoice(page, books, v, t, labels ? get_print_setting(books, "copy" + std::to_string(i)) : "");
        page.end_page();
    }
}

void print_voucher_by_id(Page& page, Books& books, std::int64_t id) {
    const Voucher v = books.load_voucher(id);
    print_copies(page, books, v);
}

Document vouchers_document(Books& books, std::vector<std::int64_t> ids) {
    return [&books, ids = std::move(ids)](Page& page) {
        for (std::int64_t id : ids) print_voucher_by_id(page, books, id);
    };
}

}  // namespace prt
