// The returns of the GST audit company's year against the same figures worked
// out again by plain SQL over the company file with /usr/bin/python3's
// sqlite3: every GSTR-1 table total (documents, B2C, nil and exempt, HSN,
// documents issued, e-commerce, the summary's liability), every GSTR-3B
// figure (3.1(a), (c), (d), 3.2 by state, 4A(3), 4A(5), 5 and the tax
// payable) and the CMP-08 total, to the paisa; and the rules the fixture
// shows apart from the sums (the B2C large boundary, the rate change, notes
// and debit notes, the registration-type split).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "books/states.h"
#include "foundation/numbers.h"
#include "gst/cmp08.h"
#include "gst/gstr1.h"
#include "gst/gstr1_report.h"
#include "gst/gstr3b.h"
#include "reports/report.h"
#include "tests/gst/full_year_company.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

using GstOutsideSql = gt::FullYearCompany;
using GstAuditYear = gt::FullYearCompany;

// "name taxable igst cgst sgst cess" of any record with those members, in paise.
template <class Sums>
std::string audit_sums_line(const std::string& name, const Sums& s) {
    return name + " " + std::to_string(to_paise(s.taxable)) + " " + std::to_string(to_paise(s.igst)) + " " +
           std::to_string(to_paise(s.cgst)) + " " + std::to_string(to_paise(s.sgst)) + " " +
           std::to_string(to_paise(s.cess)) + "\n";
}

std::string audit_paise_line(const std::string& name, const gst::GstTotals& t) {
    return name + " " + std::to_string(t.taxable) + " " + std::to_string(t.igst) + " " +
           std::to_string(t.cgst) + " " + std::to_string(t.sgst) + " " + std::to_string(t.cess) + "\n";
}

gst::GstSums audit_doc_sums(const std::vector<gst::GstDoc>& docs) {
    gst::GstSums s;
    for (const gst::GstDoc& d : docs)
        for (const gst::GstRateLine& l : d.lines) s.add(l);
    return s;
}

// The paise of a report's amount cell: "1,23,456.78", "(-)5.00" or empty.
std::int64_t audit_cell_paise(const std::string& cell) {
    std::string digits;
    for (char c : cell)
        if (c >= '0' && c <= '9') digits += c;
    const std::int64_t v = digits.empty() ? 0 : std::stoll(digits);
    return cell.rfind("(-)", 0) == 0 ? -v : v;
}

// Our figures in the lines of full_return_sql.py.
std::string audit_our_lines(Books& b, int from, int to) {
    const gst::Gstr1Data d = gst::gstr1_invoices(b, from, to);
    std::string out =
        audit_sums_line("b2b", audit_doc_sums(d.b2b)) + audit_sums_line("b2cl", audit_doc_sums(d.b2cl)) +
        audit_sums_line("cdnr", audit_doc_sums(d.cdnr)) + audit_sums_line("cdnur", audit_doc_sums(d.cdnur));
    gst::GstSums b2cs;
    for (const gst::B2csRow& r : d.b2cs) b2cs.add(r);
    out += audit_sums_line("b2cs", b2cs);
    out += "zero";
    for (const auto* kind : {&d.nil, &d.exempt})
        for (double x : *kind) out += " " + std::to_string(to_paise(x));
    out += "\n";
    for (const auto& [name, rows] : {std::pair{"hsnb2b", &d.hsnb2b}, std::pair{"hsnb2c", &d.hsnb2c}}) {
        gst::GstSums s;
        double qty = 0;
        for (const gst::HsnRow& r : *rows) {
            s.add(r);
            qty += r.qty;
        }
        char q[64];
        std::snprintf(q, sizeof q, "%.3f", qty);
        const std::string sums = audit_sums_line("", s);
        out += std::string(name) + " " + std::to_string(rows->size()) + sums.substr(0, sums.size() - 1) +
               " " + q + "\n";
    }
    for (const gst::EcoRow& r : d.eco) out += audit_sums_line("eco " + r.gstin, r);
    for (const gst::DocSeries& s : d.docs)
        out += "docs " + s.nature + "|" + std::to_string(s.total) + "|" + std::to_string(s.cancelled) + "\n";
    reports::RQuery q;
    q.key = "gstr1";
    q.from = from;
    q.to = to;
    const reports::RTable report = gst::gstr1_report(b, q);
    const std::vector<std::string>& total = report.sections.at(0).total.cells;
    out += "liability";
    for (std::size_t i = 2; i < 7; ++i) out += " " + std::to_string(audit_cell_paise(total.at(i)));
    out += "\n";

    const gst::Gstr3bFigures f = gst::gstr3b_figures(b, from, to);
    out += audit_paise_line("out_taxable", f.out_taxable) + audit_paise_line("out_rcm", f.out_rcm) +
           audit_paise_line("in_rcm", f.in_rcm) + audit_paise_line("itc_rcm", f.itc_rcm) +
           audit_paise_line("itc_other", f.itc_other);
    out += "out_nil " + std::to_string(f.out_nil) + "\n";
    out += "in_exempt " + std::to_string(f.in_exempt_inter) + " " + std::to_string(f.in_exempt_intra) + "\n";
    std::vector<std::string> states;
    for (const auto& [state, amounts] : f.inter_unreg)
        states.push_back("inter_unreg " + gst_state_code(state) + " " + std::to_string(amounts.first) + " " +
                         std::to_string(amounts.second) + "\n");
    std::sort(states.begin(), states.end());
    for (const std::string& s : states) out += s;
    out += audit_paise_line("payable", gst::gstr3b_payable(f));

    const reports::RRow cmp08 = gst::cmp08_report(b, q).sections.at(0).total;
    out += "cmp08";
    for (std::size_t i = 2; i < 6; ++i) out += " " + std::to_string(audit_cell_paise(cmp08.cells.at(i)));
    return out + "\n";
}

TEST_F(GstOutsideSql, EveryReturnFigureEqualsPlainSqlToThePaisa) {
    if (!testsupport::have_program("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
    const std::string script = (testsupport::source_dir() / "tests/gst/full_return_sql.py").string();
    struct Period {
        const char* name;
        int from, to;
        const char* zero_as;
    };
    const Period periods[] = {
        {"the year, split between Regular and Composition", kYearFrom, kYearTo, "exempt"},
        {"September 2025 across the rate change, zero-rated as nil", 20250901, 20250930, "nil"},
        {"the notes' month", 20251001, 20251031, "exempt"},
        {"Composition only", 20260101, 20260331, "exempt"},
    };
    for (const Period& p : periods) {
        SCOPED_TRACE(p.name);
        b.set_meta("gst_zero_as", p.zero_as);
        const testsupport::CommandRun run =
            testsupport::run_command("/usr/bin/python3 '" + script + "' '" + path + "' " +
                                     std::to_string(p.from) + " " + std::to_string(p.to));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, audit_our_lines(b, p.from, p.to));
    }
}

// The figures of the year as worked by hand, so the SQL above is known to
// see every kind of supply the fixture holds.
TEST_F(GstAuditYear, EveryKindOfSupplyLandsWhereTheReturnsWantIt) {
    const gst::Gstr1Data d = gst::gstr1_invoices(b, kYearFrom, kYearTo);
    auto has = [](const std::vector<gst::GstDoc>& docs, std::int64_t id) {
        return std::any_of(docs.begin(), docs.end(), [id](const gst::GstDoc& x) { return x.id == id; });
    };
    // B2C large is above 1,00,000.00: 1,00,000.28 and 1,00,000.01 are large,
    // exactly 1,00,000.00 is not.
    EXPECT_TRUE(has(d.b2cl, ids.large_inter));
    EXPECT_TRUE(has(d.b2cl, ids.just_above_lakh));
    EXPECT_FALSE(has(d.b2cl, ids.exactly_lakh));
    EXPECT_EQ(d.b2cl.size(), 2u);
    // Notes: the "Debit Adjustment" credit note is a credit note; the
    // outward debit note is in 9B, the inward ones in no table.
    ASSERT_TRUE(has(d.cdnr, ids.named_debit));
    ASSERT_TRUE(has(d.cdnr, ids.dn_out));
    EXPECT_FALSE(has(d.cdnr, ids.dn_in) || has(d.cdnr, ids.dn_in_rcm) || has(d.cdnur, ids.dn_in));
    for (const gst::GstDoc& doc : d.cdnr) EXPECT_EQ(doc.note_type, doc.id == ids.dn_out ? "D" : "C");
    // B2C (Others): places keyed by code, written as the books write them.
    std::vector<std::string> places;
    for (const gst::B2csRow& r : d.b2cs) places.push_back(r.supply + " " + r.pos + " " + format_qty(r.rate));
    EXPECT_EQ(places, (std::vector<std::string>{"INTER 01-J&K 18", "INTER 07- New Delhi  18",
                                                "INTER 21-Odisha 18", "INTER 24-Gujarat 18",
                                                "INTRA 08-Rajasthan 18", "INTRA 08-Rajasthan 28"}));
    // 40 %, 3 % and 0.25 % pass unchanged; 12 % and 5 % of HSN 6109 stay apart.
    std::vector<std::string> rates;
    for (const gst::HsnRow& r : d.hsnb2b)
        rates.push_back(r.hsn + "@" + (r.rate == 0 ? "0" : format_qty(r.rate)));
    EXPECT_EQ(rates, (std::vector<std::string>{"2106@28", "5205@0", "6109@5", "6109@12", "7102@0.25",
                                               "7113@3", "8471@18", "8473@18", "8703@40", "998314@18"}));
    // Documents issued: Regular dates only, the cancelled sale counted.
    ASSERT_EQ(d.docs.size(), 4u);
    EXPECT_EQ(d.docs[0].total, 20);
    EXPECT_EQ(d.docs[0].cancelled, 1);

    const gst::Gstr3bFigures f = gst::gstr3b_figures(b, kYearFrom, kYearTo);
    // 3.2: "Orissa" and "Odisha" one entry, "J&K" and " New Delhi " by their codes.
    std::vector<std::string> states;
    for (const auto& [state, amounts] : f.inter_unreg) states.push_back(state);
    EXPECT_EQ(states, (std::vector<std::string>{"Delhi", "Gujarat", "Jammu & Kashmir", "Odisha"}));
    EXPECT_EQ(f.inter_unreg.at("Odisha"), (std::pair<std::int64_t, std::int64_t>{8000000, 1440000}));
    // Reverse charge both ways, the composition supplier in table 5.
    EXPECT_EQ(f.out_rcm.taxable, 500000);
    EXPECT_EQ(f.in_rcm.taxable, 400000);
    EXPECT_EQ(f.itc_rcm.cgst, 36000);
    EXPECT_EQ(f.in_exempt_inter, 250000);
    EXPECT_EQ(f.in_exempt_intra, 100000);
}

// Table 12 as the portal cross-checks it, over the whole year: B2B = 4A/4B +
// registered 8 - credit notes + debit notes of registered 9B; B2C = 5 + 7 +
// unregistered 8 -+ unregistered 9B.
TEST_F(GstAuditYear, HsnTablesAgreeWithTheDocumentTables) {
    for (const char* zero_as : {"exempt", "nil"}) {
        SCOPED_TRACE(zero_as);
        b.set_meta("gst_zero_as", zero_as);
        const gst::Gstr1Data d = gst::gstr1_invoices(b, kYearFrom, kYearTo);
        auto docs = [](const std::vector<gst::GstDoc>& list, bool notes) {
            gst::GstSums s;
            for (const gst::GstDoc& doc : list)
                for (const gst::GstRateLine& l : doc.lines)
                    if (l.rate > 0) s.add(l, notes && doc.note_type == "C" ? -1 : 1);
            return s;
        };
        auto hsn = [](const std::vector<gst::HsnRow>& rows) {
            gst::GstSums s;
            for (const gst::HsnRow& r : rows) s.add(r);
            return s;
        };
        gst::GstSums b2b = docs(d.b2b, false), b2c = docs(d.b2cl, false);
        const gst::GstSums cdnr = docs(d.cdnr, true), cdnur = docs(d.cdnur, true);
        b2b.add(cdnr);
        b2c.add(cdnur);
        for (const gst::B2csRow& r : d.b2cs) b2c.add(r);
        b2b.taxable += d.nil[0] + d.nil[1] + d.exempt[0] + d.exempt[1];
        b2c.taxable += d.nil[2] + d.nil[3] + d.exempt[2] + d.exempt[3];
        EXPECT_EQ(audit_sums_line("B2B", hsn(d.hsnb2b)), audit_sums_line("B2B", b2b));
        EXPECT_EQ(audit_sums_line("B2C", hsn(d.hsnb2c)), audit_sums_line("B2C", b2c));
    }
}

}  // namespace
