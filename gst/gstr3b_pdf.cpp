// FORM GSTR-3B on paper: each numbered table is a grid of wrapped cells with
// a header row and a column-number row, its columns at least as wide as
// their widest words so that no figure is ever cut; the figures come ready
// from gstr3b_figures, and only the sums of 4(C) and the split of table 6
// are worked out here.
#include "gst/gstr3b_pdf.h"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "gst/gstr1.h"
#include "print/files/export_files.h"
#include "print/layouts/text.h"
#include "print/page/output.h"
#include "reports/report.h"

namespace gst {

namespace {

using Cells = std::vector<std::string>;

constexpr double kSide = 40;         // left and right margin
constexpr double kTopAfterBreak = 50;
constexpr double kBottom = 40;       // no table row or text reaches nearer the bottom edge
constexpr double kNewTableRoom = 120;
constexpr double kCellSize = 7.6;
constexpr double kLeastCellSize = 6;  // a table too wide for the page draws no smaller
constexpr double kCellInset = 4;      // a cell's text stands this far inside each rule

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

std::string money(std::int64_t paise) { return format_paise(paise, true); }

// The form's drawing state: the running y, the margins and, while a table
// is drawn, its column edges.
class FormDraw {
public:
    explicit FormDraw(prt::Page& page) : p_(page), right_(page.width - kSide), cw_(page.width - 2 * kSide) {}

    double y = 46;

    double content_width() const { return cw_; }

    void new_page() {
        p_.end_page();
        p_.begin_page();
        y = kTopAfterBreak;
    }

    // One numbered table. A body row that would run past the bottom margin
    // starts a new page, where the header and column-number rows come again.
    void table(const std::string& title, const Cells& headers, const std::vector<double>& widths,
               const std::vector<Cells>& rows) {
        if (y > p_.height - kNewTableRoom) new_page();
        for (const std::string& line : prt::wrap_text(p_, title, cw_, true, 8.8)) {
            p_.text(kSide, y, line, true, 8.8);
            y += 11;
        }
        y -= 3;
        set_edges(headers, widths, rows);
        Cells numbers;
        for (std::size_t i = 1; i <= headers.size(); ++i) numbers.push_back(std::to_string(i));

        double top = head(headers, numbers);
        for (const Cells& r : rows) {
            const Wrapped w = wrap(r, false, 13);
            if (y + w.height > p_.height - kBottom) {
                rules(top);
                new_page();
                top = head(headers, numbers);
            }
            row(w, false);
        }
        rules(top);
        y += 14;
    }

private:
    prt::Page& p_;
    double right_, cw_;
    std::vector<double> edges_;
    double size_ = kCellSize;   // the table's text size
    bool break_words_ = false;  // words too wide for their columns go on over lines

    // The widest word of each column (header words bold) at the size, with
    // the cell's insets: an amount, a code or a GSTIN is one word.
    std::vector<double> word_widths(const Cells& headers, const std::vector<Cells>& rows, double size) {
        std::vector<double> need(headers.size(), 0);
        auto take = [&](const Cells& cells, bool bold) {
            for (std::size_t i = 0; i < cells.size() && i < need.size(); ++i)
                need[i] = std::max(need[i], prt::widest_word(p_, cells[i], bold, size) + 2 * kCellInset);
        };
        take(headers, true);
        for (const Cells& r : rows) take(r, false);
        return need;
    }

    // The column edges: the table's shares of the width, each column widened
    // to its widest word at the expense of the columns with room to spare; a
    // table whose words do not fit draws smaller, and at the least size its
    // columns share the width by their words.
    void set_edges(const Cells& headers, const std::vector<double>& shares, const std::vector<Cells>& rows) {
        size_ = kCellSize;
        std::vector<double> need = word_widths(headers, rows, size_);
        auto total = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
        while (total(need) > cw_ && size_ > kLeastCellSize) {
            size_ = std::max(kLeastCellSize, size_ - 0.2);
            need = word_widths(headers, rows, size_);
        }
        break_words_ = total(need) > cw_;
        std::vector<double> w(shares.size(), 0);
        const double sum = total(shares);
        for (std::size_t i = 0; i < w.size(); ++i) w[i] = cw_ * shares[i] / sum;
        if (break_words_) {
            const double all = total(need);
            for (std::size_t i = 0; i < w.size() && i < need.size(); ++i)
                w[i] = all > 0 ? cw_ * need[i] / all : 0;
        } else {
            double short_of = 0, spare = 0;
            for (std::size_t i = 0; i < w.size() && i < need.size(); ++i) {
                if (w[i] < need[i])
                    short_of += need[i] - w[i];
                else
                    spare += w[i] - need[i];
            }
            if (short_of > 0 && spare > 0)
                for (std::size_t i = 0; i < w.size() && i < need.size(); ++i)
                    w[i] = w[i] < need[i] ? need[i] : w[i] - (w[i] - need[i]) * short_of / spare;
        }
        edges_.assign(1, kSide);
        for (double x : w) edges_.push_back(edges_.back() + x);
        edges_.back() = right_;
    }

    struct Wrapped {
        std::vector<std::vector<std::string>> lines;  // per drawn column
        double height = 0;
    };

    Wrapped wrap(const Cells& cells, bool bold, double min_height) {
        Wrapped w;
        w.height = min_height;
        const std::size_t n = std::min(edges_.size() - 1, cells.size());
        for (std::size_t i = 0; i < n; ++i) {
            // Wrapped at blanks to the room between the insets; the columns
            // are as wide as their widest words, so no word is cut.
            const double width = edges_[i + 1] - edges_[i] - 2 * kCellInset;
            w.lines.push_back(break_words_ ? prt::column_lines(p_, cells[i], width, bold, size_)
                                           : prt::wrap_text(p_, cells[i], width, bold, size_));
            w.height = std::max(w.height, 4 + 9 * double(w.lines.back().size()));
        }
        return w;
    }

    void row(const Wrapped& w, bool bold) {
        for (std::size_t i = 0; i < w.lines.size(); ++i) {
            const double left = edges_[i] + kCellInset, width = edges_[i + 1] - edges_[i] - 2 * kCellInset;
            for (std::size_t k = 0; k < w.lines[i].size(); ++k) {
                const std::string& t = w.lines[i][k];
                const double x = i == 0 ? left : left + width - p_.text_width(t, bold, size_);
                p_.text(x, y + 10 + 9 * double(k), t, bold, size_);
            }
        }
        y += w.height;
        p_.line(kSide, y, right_, y, 0.4);
    }

    // The rule over the table, its header row and its column-number row;
    // returns the table's top on this page.
    double head(const Cells& headers, const Cells& numbers) {
        const double top = y;
        p_.line(kSide, top, right_, top, 0.5);
        row(wrap(headers, true, 14), true);
        row(wrap(numbers, false, 12), false);
        return top;
    }

    void rules(double top) {
        for (double x : edges_) p_.line(x, top, x, y, 0.4);
    }
};

Cells tax_cells(const std::string& label, const GstTotals& t, bool with_cess = true) {
    return {label, money(t.igst), money(t.cgst), money(t.sgst), with_cess ? money(t.cess) : std::string()};
}

}  // namespace

void draw_gstr3b(prt::Page& page, Books& books, const Gstr3bFigures& f) {
    page.set_paper(books, false);
    page.begin_page();
    FormDraw d(page);
    const double L = kSide, R = page.width - kSide, CW = d.content_width();
    const CompanyInfo& c = books.company;

    prt::text_in_box(page, L, 46, CW, "FORM GSTR-3B", true, 12, prt::kAlignCentre);
    prt::text_in_box(page, L, 58, CW, "[See rule 61(5)]", false, 8, prt::kAlignCentre);
    const int month = f.to / 100 % 100;
    prt::text_in_box(page, R - 160, 74, 70, "Year", false, 8.6, prt::kAlignLeft);
    prt::text_in_box(page, R - 90, 74, 90, std::to_string(f.to / 10000), true, 8.6, prt::kAlignLeft);
    prt::text_in_box(page, R - 160, 86, 70, "Month", false, 8.6, prt::kAlignLeft);
    prt::text_in_box(page, R - 90, 86, 90, month >= 1 && month <= 12 ? kMonths[month - 1] : "", true, 8.6,
                     prt::kAlignLeft);
    page.text(40, 104, "1.   GSTIN", false, 8.6);
    page.text(180, 104, c.gstin, true, 8.6);
    page.text(40, 117, "2.   Legal name of the registered person", false, 8.6);
    // A long legal name goes on over lines rather than past the page's edge.
    double name_y = 117;
    for (const std::string& line :
         prt::wrap_text(page, c.mailing.empty() ? c.name : c.mailing, R - 240, true, 8.6)) {
        page.text(240, name_y, line, true, 8.6);
        name_y += 11;
    }
    d.y = std::max(137.0, name_y + 9);

    const std::string none;
    d.table("3.1 Details of Outward Supplies and inward supplies liable to reverse charge",
            {"Nature of Supplies", "Total Taxable Value", "Integrated Tax", "Central Tax", "State/UT Tax", "Cess"},
            {4, 1.6, 1.6, 1.6, 1.6, 1.2},
            {{"(a) Outward taxable supplies (other than zero rated, nil rated and exempted)",
              money(f.out_taxable.taxable), money(f.out_taxable.igst), money(f.out_taxable.cgst),
              money(f.out_taxable.sgst), money(f.out_taxable.cess)},
             {"(b) Outward taxable supplies (zero rated)", none, none, none, none, none},
             {"(c) Other Outward supplies (Nil rated, exempted)", money(f.out_nil), none, none, none, none},
             {"(d) Inward supplies (liable to reverse charge)", money(f.in_rcm.taxable), money(f.in_rcm.igst),
              money(f.in_rcm.cgst), money(f.in_rcm.sgst), money(f.in_rcm.cess)},
             {"(e) Non-GST outward supplies", none, none, none, none, none}});

    std::vector<Cells> places;
    for (const auto& [state, amounts] : f.inter_unreg)
        places.push_back({"Supplies made to Unregistered Persons", place_of_supply(state), money(amounts.first),
                          money(amounts.second)});
    if (places.empty()) places.push_back({"Supplies made to Unregistered Persons", none, none, none});
    places.push_back({"Supplies made to Composition Taxable Persons", none, none, none});
    places.push_back({"Supplies made to UIN holders", none, none, none});
    d.table("3.2 Of the supplies shown in 3.1 (a) above, details of inter-State supplies made to unregistered "
            "persons, composition taxable persons and UIN holders",
            {"", "Place of Supply (State/UT)", "Total Taxable Value", "Amount of Integrated Tax"}, {3, 2, 2, 2},
            places);

    GstTotals net;
    net.igst = f.itc_rcm.igst + f.itc_other.igst;
    net.cgst = f.itc_rcm.cgst + f.itc_other.cgst;
    net.sgst = f.itc_rcm.sgst + f.itc_other.sgst;
    net.cess = f.itc_rcm.cess + f.itc_other.cess;
    const GstTotals zero;
    d.table("4. Eligible ITC", {"Details", "Integrated Tax", "Central Tax", "State/UT Tax", "Cess"},
            {4, 1.6, 1.6, 1.6, 1.2},
            {tax_cells("(A) ITC Available (whether in full or part)", zero),
             tax_cells("   (1) Import of goods", zero), tax_cells("   (2) Import of services", zero),
             tax_cells("   (3) Inward supplies liable to reverse charge (other than 1 & 2 above)", f.itc_rcm),
             tax_cells("   (4) Inward supplies from ISD", zero), tax_cells("   (5) All other ITC", f.itc_other),
             tax_cells("(B) ITC Reversed", zero), tax_cells("   (1) As per rules 42 & 43 of CGST Rules", zero),
             tax_cells("   (2) Others", zero), tax_cells("(C) Net ITC Available (A) - (B)", net),
             tax_cells("(D) Ineligible ITC", zero), tax_cells("   (1) As per section 17(5)", zero),
             tax_cells("   (2) Others", zero)});

    d.table("5. Values of exempt, nil-rated and non-GST inward supplies",
            {"Nature of supplies", "Inter-State Supplies", "Intra-State Supplies"}, {4, 2, 2},
            {{"From a supplier under composition scheme, Exempt and Nil rated supply", money(f.in_exempt_inter),
              money(f.in_exempt_intra)},
             {"Non GST Supply", none, none}});

    d.table("5.1 Interest & late fee payable", {"Description", "Integrated Tax", "Central Tax", "State/UT Tax", "Cess"},
            {4, 1.6, 1.6, 1.6, 1.2}, {tax_cells("Interest", zero), tax_cells("Late Fees", zero)});

    // Each head is set off against its own credit only. A head with nothing
    // payable uses no credit, and a negative credit (more returns to
    // suppliers than purchases) is no credit.
    const std::array<const char*, 4> heads = {"Integrated Tax", "Central Tax", "State/UT Tax", "Cess"};
    const std::array<std::int64_t, 4> payable = {f.out_taxable.igst + f.in_rcm.igst, f.out_taxable.cgst + f.in_rcm.cgst,
                                                 f.out_taxable.sgst + f.in_rcm.sgst, f.out_taxable.cess + f.in_rcm.cess};
    const std::array<std::int64_t, 4> credit = {net.igst, net.cgst, net.sgst, net.cess};
    std::vector<Cells> payment;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const std::int64_t used = std::max<std::int64_t>(0, std::min(payable[i], credit[i]));
        payment.push_back({heads[i], money(payable[i]), money(used),
                           money(std::max<std::int64_t>(0, payable[i] - used))});
    }
    d.table("6. Payment of tax",
            {"Description", "Tax Payable", "Paid through ITC (IGST / CGST / SGST / Cess)", "Tax paid in cash"},
            {2.4, 1.6, 3, 1.6}, payment);

    d.table("7. TDS/TCS Credit", {"Details", "Integrated Tax", "Central Tax", "State/UT Tax"}, {4, 2, 2, 2},
            {tax_cells("TDS", zero, false), tax_cells("TCS", zero, false)});

    // The verification and the instructions stay together above the footer.
    const std::vector<std::string> affirm = prt::wrap_text(
        page,
        "I hereby solemnly affirm and declare that the information given herein above is true and correct to the "
        "best of my knowledge and belief and nothing has been concealed there from.",
        CW, false, 7.8);
    std::vector<std::vector<std::string>> instructions;
    double block = 12 + 10 * double(affirm.size()) + 6 + 11;
    for (const char* text :
         {"1) Value of Taxable Supplies = Value of invoices + value of Debit Notes - value of credit notes + value of "
          "advances received for which invoices have not been issued in the same month - value of advances adjusted "
          "against invoices",
          "2) Details of advances as well as adjustment of same against invoices to be adjusted and not shown "
          "separately",
          "3) Amendment in any details to be adjusted and not shown separately."}) {
        instructions.push_back(prt::wrap_text(page, text, CW, false, 7.6));
        block += 9.6 * double(instructions.back().size());
    }
    if (d.y > page.height - kNewTableRoom || d.y + block > page.height - kBottom) d.new_page();
    page.text(40, d.y, "Verification (by Authorised signatory)", true, 8.6);
    d.y += 12;
    for (const std::string& line : affirm) {
        page.text(40, d.y, line, false, 7.8);
        d.y += 10;
    }
    d.y += 6;
    page.text(40, d.y, "Instructions:", true, 8);
    d.y += 11;
    for (const auto& lines : instructions)
        for (const std::string& line : lines) {
            page.text(40, d.y, line, false, 7.6);
            d.y += 9.6;
        }
    prt::text_in_box(page, L, page.height - 28, CW,
                     "Made by Kesto ERP from the books of " + c.name + "  (" + date_text(f.from) + " to " +
                         date_text(f.to) + ")",
                     false, 7, prt::kAlignCentre, true);
    page.end_page();
}

prt::Document gstr3b_page(Books& books, Gstr3bFigures figures) {
    Books* b = &books;
    auto f = std::make_shared<const Gstr3bFigures>(std::move(figures));
    return [b, f](prt::Page& page) { draw_gstr3b(page, *b, *f); };
}

std::vector<std::string> write_gstr3b_pdf(Books& books, const reports::RQuery& query, const std::string& path) {
    const reports::PlaceKeeper place(books, query);
    std::vector<std::string> notes;
    const std::string bytes =
        prt::make_pdf(gstr3b_page(books, gstr3b_figures(books, query.from, query.to)), &notes);
    prt::write_file(path, bytes);
    return notes;
}

std::string gstr3b_pdf_file(Books& books, const reports::RTable& table, std::vector<std::string>* notes) {
    return prt::make_pdf(gstr3b_page(books, gstr3b_figures(books, table.from, table.to)), notes);
}

}  // namespace gst
