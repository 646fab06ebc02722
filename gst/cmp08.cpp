// CMP-08 from the GST view of the Composition dates' sales and credit notes:
// quarters of the financial year, each clipped to the period, with turnover,
// tax at the composition rate split into CGST and SGST, and their totals.
#include "gst/cmp08.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "gst/checks.h"
#include "gst/figures.h"
#include "reports/report.h"

namespace gst {

namespace {

constexpr int kMaxQuarters = 8;

// The first day of the month that lies months after the month of date.
int month_start_after(int date, int months) {
    const int index = (date / 10000) * 12 + (date / 100 % 100 - 1) + months;
    return (index / 12) * 10000 + (index % 12 + 1) * 100 + 1;
}

// The start of the quarter that holds from: the financial year's start
// (month and day) in from's year, or a year earlier when that is later.
int first_quarter_start(int from, int fy_from) {
    int anchor = (from / 10000) * 10000 + fy_from % 10000;
    if (anchor > from) anchor -= 10000;
    if (!valid_date(anchor)) anchor = month_end(month_start_after(anchor / 100 * 100 + 1, 0));
    return anchor;
}

std::vector<std::string> amount_row(const std::string& label, std::int64_t invoices, std::int64_t turnover,
                                    std::int64_t tax) {
    const std::int64_t cgst = tax / 2;
    return {label,
            std::to_string(invoices),
            format_paise(turnover, true),
            format_paise(cgst, true),
            format_paise(tax - cgst, true),
            format_paise(tax, true)};
}

}  // namespace

reports::RTable cmp08_report(Books& books, const reports::RQuery& query) {
    const CompanyInfo& company = books.company;
    const double rate = company.gst_comp_rate;
    reports::RTable t;
    t.title = "CMP-08 (Composition)";
    t.subtitle = company.name + "  GSTIN " + company.gstin + "   " + date_text(query.from) + " to " +
                 date_text(query.to) + "   Rate " + format_qty(rate) + "%";
    reports::RSection s({"Quarter / Particulars", "Invoices", "Turnover (net of credit notes)", "CGST", "SGST",
                         "Total Tax"},
                        {5, 1, 3, 2, 2, 2}, "lrrrrr");

    std::int64_t invoices = 0, turnover = 0, tax = 0;
    const int anchor = first_quarter_start(query.from, company.fy_from);
    int last_start = 0, last_end = 0;
    for (int k = 0;; ++k) {
        const int start = k == 0 ? anchor : month_start_after(anchor, 3 * k);
        if (start > query.to) break;
        if (k == kMaxQuarters) {
            t.notes.push_back("Only eight quarters are shown, the last from " + date_text(last_start) + " to " +
                              date_text(last_end) + ": ask for the later dates as a period of their own");
            break;
        }
        const int end = month_end(month_start_after(start, 2));
        last_start = start;
        last_end = end;
        if (end < query.from) continue;
        const int from = std::max(query.from, start), to = std::min(query.to, end);

        std::string ranges;
        const std::vector<GstVoucher> sales = gst_figures(books, from, to, {"Sales"}, "Composition", &ranges);
        const std::vector<GstVoucher> credits = gst_figures(books, from, to, {"Credit Note"}, "Composition");

        std::int64_t q_turnover = 0;
        for (const GstVoucher& g : sales) q_turnover += g.value;
        for (const GstVoucher& g : credits) q_turnover -= g.value;
        const auto q_invoices = static_cast<std::int64_t>(sales.size() + credits.size());
        const std::int64_t q_tax = to_paise(static_cast<double>(q_turnover) / 100 * rate / 100);

        std::string label = "Quarter " + date_text(start) + " to " + date_text(end);
        if (!ranges.empty() && ranges != date_text(from) + " to " + date_text(to)) label += "  (" + ranges + ")";
        s.rows.emplace_back(amount_row(label, q_invoices, q_turnover, q_tax), 0, true,
                            "daybook:0:" + std::to_string(from) + ":" + std::to_string(to) + ":Sales");
        invoices += q_invoices;
        turnover += q_turnover;
        tax += q_tax;
    }
    s.set_total(amount_row("Total", invoices, turnover, tax));
    t.sections.push_back(std::move(s));
    add_regime_note(books, query, t, "Composition");
    return t;
}

}  // namespace gst
