// The GSTR-1 tables document: the summary (B2B line first) and the nine
// tables as their reports show them, under their titles without "GSTR-1: ",
// without notes or the e-commerce table, all from the one GSTR-1 data given;
// the pages turn for wide tables and no text is cut.
#include <gtest/gtest.h>

#include "gst/gstr1.h"
#include "gst/gstr1_pdf.h"
#include "gst/install.h"
#include "reports/report.h"
#include "tests/gst/gstr1_fixture.h"
#include "tests/gst/pdf/drawn_page.h"

namespace {

using Gstr1Doc = gt::Gstr1Company;

reports::RTable report_of(Books& b, int from, int to, const std::string& key, const std::string& sub = {}) {
    reports::RQuery q;
    q.key = key;
    q.sub = sub;
    q.from = from;
    q.to = to;
    return reports::run_report(b, q);
}

std::vector<std::vector<std::string>> cells_of(const reports::RSection& s) {
    std::vector<std::vector<std::string>> out;
    for (const reports::RRow& r : s.rows) out.push_back(r.cells);
    out.push_back(s.has_total ? s.total.cells : std::vector<std::string>{"(no total)"});
    return out;
}

// The tables after the summary, with the caption each is printed under.
const std::pair<const char*, const char*> kPrinted[] = {
    {"b2b", "B2B Invoices (4A, 4B, 6B, 6C)"},
    {"b2cl", "B2C (Large) Invoices (5)"},
    {"b2cs", "B2C (Others) (7)"},
    {"cdnr", "Credit / Debit Notes - Registered (9B)"},
    {"cdnur", "Credit / Debit Notes - Unregistered (9B)"},
    {"exemp", "Nil rated, exempted and non-GST supplies (8)"},
    {"hsnb2b", "HSN-wise summary - B2B (12)"},
    {"hsnb2c", "HSN-wise summary - B2C (12)"},
    {"docs", "Documents issued (13)"},
};

}  // namespace

// A month with supplies in every table, and a month under Composition (no
// supplies; its report carries the registration note): both print the
// summary and the nine tables exactly as their reports hold them.
TEST_F(Gstr1Doc, SummaryThenNineTablesAsTheirReports) {
    gst::install();
    book_month();
    CompanyInfo info = b.company;
    info.gst_reg_hist = "0|Regular;20261001|Composition";
    b.save_company(info);
    struct Case {
        const char* name;
        int from, to;
    } cases[] = {{"month with supplies", kFrom, kTo}, {"month under Composition", 20261001, 20261031}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const reports::RTable summary = report_of(b, c.from, c.to, "gstr1");
        const reports::RTable t = gst::gstr1_tables(b, c.from, c.to);
        EXPECT_EQ(t.title, "GSTR-1");
        EXPECT_EQ(t.subtitle, summary.subtitle);
        EXPECT_EQ(t.from, c.from);
        EXPECT_EQ(t.to, c.to);
        EXPECT_TRUE(t.notes.empty());
        ASSERT_EQ(t.sections.size(), 10u);
        // The summary keeps its B2B line.
        EXPECT_EQ(cells_of(t.sections[0]), cells_of(summary.sections.at(0)));
        ASSERT_FALSE(t.sections[0].rows.empty());
        EXPECT_EQ(t.sections[0].rows[0].cells.at(0), "4A, 4B, 6B, 6C - B2B, SEZ, DE Invoices");
        for (std::size_t i = 0; i < std::size(kPrinted); ++i) {
            SCOPED_TRACE(kPrinted[i].first);
            const reports::RTable part = report_of(b, c.from, c.to, "gstr1sec", kPrinted[i].first);
            const reports::RSection& s = t.sections[i + 1];
            EXPECT_EQ(s.caption, kPrinted[i].second);
            EXPECT_EQ("GSTR-1: " + s.caption, part.title);
            EXPECT_EQ(s.headers, part.sections.at(0).headers);
            EXPECT_EQ(cells_of(s), cells_of(part.sections.at(0)));
        }
    }
    EXPECT_EQ(report_of(b, 20261001, 20261031, "gstr1").notes.size(), 1u);
}

// Every table of the document comes from the data handed in, built once for
// the document: a company without vouchers shows the given invoice in the
// summary, in B2B, in the HSN summary and in the documents issued.
TEST_F(Gstr1Doc, EveryTableFromTheOneDataGiven) {
    gst::Gstr1Data d;
    d.from = kFrom;
    d.to = kTo;
    gst::GstDoc inv;
    inv.id = 999;
    inv.gstin = gt::kDelhiGstin;
    inv.party = "Given Party";
    inv.number = "GIVEN-1";
    inv.pos = "07-Delhi";
    inv.date = 20260915;
    inv.value = 1180;
    inv.inter = 1;
    inv.lines.push_back({18, 1000, 180, 0, 0, 0});
    d.b2b.push_back(inv);
    gst::HsnRow h;
    h.hsn = "8471";
    h.uqc = "NOS";
    h.qty = 2;
    h.rate = 18;
    h.taxable = 1000;
    h.igst = 180;
    h.value = 1180;
    d.hsnb2b.push_back(h);
    d.docs.push_back({"Invoices for outward supply", "GIVEN-1", "GIVEN-1", 1, 0});

    reports::RQuery q;
    q.from = kFrom;
    q.to = kTo;
    const reports::RTable t = gst::gstr1_tables(b, q, d);
    ASSERT_EQ(t.sections.size(), 10u);
    const std::vector<std::string>& b2b_line = t.sections[0].rows.at(0).cells;
    EXPECT_EQ(b2b_line.at(1), "1");
    EXPECT_EQ(b2b_line.at(2), "1,000.00");
    EXPECT_EQ(t.sections[0].total.cells.at(3), "180.00");
    EXPECT_EQ(t.sections[1].rows.at(0).cells.at(2), "GIVEN-1");
    EXPECT_EQ(t.sections[7].rows.at(0).cells.at(0), "8471");
    EXPECT_EQ(t.sections[9].rows.at(0).cells.at(1), "GIVEN-1");
    // What the books hold (nothing) is not read again for any table.
    EXPECT_TRUE(gst::gstr1_invoices(b, kFrom, kTo).b2b.empty());
}

// The document turns its pages to landscape only when a table's words do not
// fit upright, and no text of it is cut: a month of supplies is landscape,
// a month with nothing in any table stays upright; a page size fixed by the
// output is kept, the tables drawn smaller or wrapped instead.
TEST_F(Gstr1Doc, PagesTurnOnlyForWideTablesAndNoTextIsCut) {
    gst::install();
    book_month();
    struct Case {
        const char* name;
        int from, to;
        bool fixed;      // the output fixed an upright A4 page
        bool landscape;  // expected
    } cases[] = {{"month with supplies", kFrom, kTo, false, true},
                 {"month without supplies", 20261001, 20261031, false, false},
                 {"month with supplies on a fixed page", kFrom, kTo, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gpdf::DrawnPage page;
        page.size_fixed = c.fixed;
        gst::print_gstr1_tables(page, b, c.from, c.to);
        ASSERT_GT(page.pages_begun, 0);
        EXPECT_EQ(page.width > page.height, c.landscape);
        for (const std::string& t : page.texts()) EXPECT_EQ(t.find(".."), std::string::npos) << t;
        // Every GSTIN of the B2B table is drawn whole.
        if (c.from != kFrom) continue;
        for (const char* gstin : {gt::kDelhiGstin, mt::kGstinRajasthan}) {
            EXPECT_NE(page.find(gstin), nullptr) << gstin;
        }
    }
}
