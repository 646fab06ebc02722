// GSTR-3B and CMP-08 figures against the same figures worked out again by
// SQL over the company file with /usr/bin/python3's sqlite3: equal to the paisa.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/text.h"
#include "gst/cmp08.h"
#include "gst/gstr3b.h"
#include "reports/report.h"
#include "tests/gst/gstr3b_company.h"
#include "tests/support/run_command.h"

namespace {

using Gstr3bSql = gt::Gstr3bCompany;

// One line in the layout the script prints: the name, then taxable, IGST, CGST, SGST and cess as
// plain paise. The test compares text, so the order, the single spaces and the newline all count.
std::string totals_line(const char* name, const gst::GstTotals& t) {
    return std::string(name) + " " + std::to_string(t.taxable) + " " + std::to_string(t.igst) + " " +
           std::to_string(t.cgst) + " " + std::to_string(t.sgst) + " " + std::to_string(t.cess) + "\n";
}

// The figures in the script's lines.
std::string our_lines(Books& b, int from, int to) {
    const gst::Gstr3bFigures f = gst::gstr3b_figures(b, from, to);
    std::string out = totals_line("out_taxable", f.out_taxable) + totals_line("out_rcm", f.out_rcm) +
                      totals_line("in_rcm", f.in_rcm) + totals_line("itc_other", f.itc_other);
    out += "out_nil " + std::to_string(f.out_nil) + "\n";
    out += "in_exempt " + std::to_string(f.in_exempt_inter) + " " + std::to_string(f.in_exempt_intra) + "\n";
    // The two amounts are the taxable value and the IGST, 400000 and 72000 for Odisha over the
    // full year. States come in the container's own order, which the script's lines have to match.
    for (const auto& [state, amounts] : f.inter_unreg)
        out += "inter_unreg " + lower(state) + " " + std::to_string(amounts.first) + " " +
               std::to_string(amounts.second) + "\n";
    return out;
}

// Turns a report cell back into paise: "4,500.00" gives 450000, a leading "(-)" gives a minus, a
// blank gives 0. It relies on two decimals in the cell, because the point is simply dropped.
std::string paise_text(const std::string& cell) {
    std::string digits;
    for (char c : cell)
        if ((c >= '0' && c <= '9')) digits += c;
    const std::string sign = cell.rfind("(-)", 0) == 0 ? "-" : "";
    return digits.empty() ? "0" : sign + std::to_string(std::stoll(digits));
}

TEST_F(Gstr3bSql, FiguresAgreeWithSqlOverTheCompanyFile) {
    if (!testsupport::have_program("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
    const std::string script = KP_GST_3B_SCRIPT;
    // The full year crosses from Regular to Composition on 1-Jan-27. The short period starts after
    // the May sales, so the credit notes outweigh the debit note and the outward taxable value is
    // negative.
    for (const auto& [from, to] : {std::pair{20260401, 20270331}, std::pair{20260520, 20260531}}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        const testsupport::CommandRun run = testsupport::run_command(
            "/usr/bin/python3 '" + script + "' '" + path + "' " + std::to_string(from) + " " + std::to_string(to));
        ASSERT_EQ(run.status, 0) << run.output;
        reports::RQuery q;
        q.from = from;
        q.to = to;
        const reports::RRow total = gst::cmp08_report(b, q).sections.at(0).total;
        const std::string cmp08 = "cmp08 " + paise_text(total.cells[2]) + " " + paise_text(total.cells[3]) + " " +
                                  paise_text(total.cells[4]) + " " + paise_text(total.cells[5]) + "\n";
        // Compared as one text, so a missing, extra or reordered line fails as well as a wrong
        // figure.
        EXPECT_EQ(run.output, our_lines(b, from, to) + cmp08);
    }
}

}  // namespace
