// CMP-08 on the GST company that turns Composition on 1-Jan-27: quarters of
// the financial year clipped to the period, turnover net of credit notes, the
// composition tax split half central and half state, and the note that says
// where a period longer than eight quarters is cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gst/cmp08.h"
#include "reports/report.h"
#include "tests/gst/gstr3b_company.h"

namespace {

using Cmp08 = gt::Gstr3bCompany;

reports::RTable cmp08(Books& b, int from, int to) {
    reports::RQuery q;
    q.key = "cmp08";
    q.from = from;
    q.to = to;
    return gst::cmp08_report(b, q);
}

std::vector<std::string> labels(const reports::RTable& t) {
    std::vector<std::string> out;
    for (const reports::RRow& r : t.sections.at(0).rows) out.push_back(r.cells[0]);
    return out;
}

TEST_F(Cmp08, QuartersOfTheYear) {
    const reports::RTable t = cmp08(b, 20260401, 20270331);
    EXPECT_EQ(t.title, "CMP-08 (Composition)");
    EXPECT_EQ(t.subtitle, b.company.name + "  GSTIN " + gt::kOwnGstin + "   1-Apr-26 to 31-Mar-27   Rate 1%");
    const reports::RSection& s = t.sections.at(0);
    EXPECT_EQ(s.headers, (std::vector<std::string>{"Quarter / Particulars", "Invoices",
                                                   "Turnover (net of credit notes)", "CGST", "SGST", "Total Tax"}));
    EXPECT_EQ(s.widths, (std::vector<int>{5, 1, 3, 2, 2, 2}));
    EXPECT_EQ(s.align, "lrrrrr");
    // The Regular quarters keep their rows with nothing in them; the last has
    // the sale of 7,000 less the credit note of 1,000: tax 60.00 at 1 %.
    const std::vector<std::vector<std::string>> rows = {
        {"Quarter 1-Apr-26 to 30-Jun-26", "0", "", "", "", ""},
        {"Quarter 1-Jul-26 to 30-Sep-26", "0", "", "", "", ""},
        {"Quarter 1-Oct-26 to 31-Dec-26", "0", "", "", "", ""},
        {"Quarter 1-Jan-27 to 31-Mar-27", "2", "6,000.00", "30.00", "30.00", "60.00"},
    };
    const std::vector<std::string> links = {"daybook:0:20260401:20260630:Sales", "daybook:0:20260701:20260930:Sales",
                                            "daybook:0:20261001:20261231:Sales", "daybook:0:20270101:20270331:Sales"};
    ASSERT_EQ(s.rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i][0]);
        EXPECT_EQ(s.rows[i].cells, rows[i]);
        EXPECT_EQ(s.rows[i].link, links[i]);
        EXPECT_TRUE(s.rows[i].bold);
    }
    ASSERT_TRUE(s.has_total);
    EXPECT_EQ(s.total.cells, (std::vector<std::string>{"Total", "2", "6,000.00", "30.00", "30.00", "60.00"}));
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_EQ(t.notes[0],
              "Composition dates in this period: 1-Jan-27 to 31-Mar-27   (the other dates, 1-Apr-26 to 31-Dec-26, are "
              "in the Regular return)");
}

// Composition for the whole period: no note of other dates, whatever the quarters.
TEST_F(Cmp08, WholePeriodUnderCompositionHasNoNote) {
    CompanyInfo info = b.company;
    info.gst_reg_hist = "0|Composition";
    b.save_company(info);
    EXPECT_TRUE(cmp08(b, 20260401, 20260930).notes.empty());
    EXPECT_TRUE(cmp08(b, 20260401, 20270331).notes.empty());
}

TEST_F(Cmp08, ClippedQuartersKeepTheirLabels) {
    CompanyInfo info = b.company;
    info.gst_reg_hist = "0|Regular;20270115|Composition";
    b.save_company(info);
    // 15 May to 20 August: two quarters, the first counted from 15 May.
    reports::RTable t = cmp08(b, 20260515, 20260820);
    EXPECT_EQ(labels(t), (std::vector<std::string>{"Quarter 1-Apr-26 to 30-Jun-26", "Quarter 1-Jul-26 to 30-Sep-26"}));
    EXPECT_EQ(t.sections[0].rows[0].link, "daybook:0:20260515:20260630:Sales");
    EXPECT_EQ(t.sections[0].rows[1].link, "daybook:0:20260701:20260820:Sales");
    // The scheme starts mid-quarter: its dates follow the label. The sale of
    // 10-Jan-27 is a Regular one now; only the credit note is left.
    t = cmp08(b, 20270101, 20270331);
    ASSERT_EQ(t.sections[0].rows.size(), 1u);
    EXPECT_EQ(t.sections[0].rows[0].cells,
              (std::vector<std::string>{"Quarter 1-Jan-27 to 31-Mar-27  (15-Jan-27 to 31-Mar-27)", "1",
                                        "(-)1,000.00", "(-)5.00", "(-)5.00", "(-)10.00"}));
}

TEST_F(Cmp08, OddTaxPutsTheExtraPaisaInSgst) {
    save("Sales", 20270301, local, {e(local, 1010000), e(sales, -1010000, {line(widget, 1, 1010000)})});
    // 7,000 - 1,000 + 10,100 = 16,100.00 at 0.5 % is 80.50: 40.25 each.
    CompanyInfo info = b.company;
    info.gst_comp_rate = 0.5;
    b.save_company(info);
    reports::RTable t = cmp08(b, 20270101, 20270331);
    EXPECT_EQ(t.subtitle.substr(t.subtitle.size() - 9), "Rate 0.5%");
    EXPECT_EQ(t.sections[0].rows[0].cells,
              (std::vector<std::string>{"Quarter 1-Jan-27 to 31-Mar-27", "3", "16,100.00", "40.25", "40.25",
                                        "80.50"}));
    save("Sales", 20270302, local, {e(local, 200), e(sales, -200, {line(widget, 1, 200)})});
    t = cmp08(b, 20270101, 20270331);
    // Turnover 16,102.00 at 0.5 % is 80.51: CGST 40.25, SGST 40.26.
    EXPECT_EQ(t.sections[0].rows[0].cells,
              (std::vector<std::string>{"Quarter 1-Jan-27 to 31-Mar-27", "4", "16,102.00", "40.25", "40.26",
                                        "80.51"}));
}

TEST_F(Cmp08, EightQuartersAtMostAndANoteWhereTheyStop) {
    struct Case {
        const char* name;
        int from, to;
        std::size_t rows;
        std::string first, note;
    };
    const std::string cut = "Only eight quarters are shown, the last from ";
    const std::string rest = ": ask for the later dates as a period of their own";
    const std::vector<Case> cases = {
        {"two years", 20260401, 20280331, 8, "Quarter 1-Apr-26 to 30-Jun-26", ""},
        {"three years", 20260401, 20290331, 8, "Quarter 1-Apr-26 to 30-Jun-26",
         cut + "1-Jan-28 to 31-Mar-28" + rest},
        // From 1 March the three quarters before it count towards the eight.
        {"from March", 20260301, 20290331, 5, "Quarter 1-Jan-26 to 31-Mar-26", cut + "1-Jan-27 to 31-Mar-27" + rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const reports::RTable t = cmp08(b, c.from, c.to);
        const std::vector<std::string> l = labels(t);
        ASSERT_EQ(l.size(), c.rows);
        EXPECT_EQ(l.front(), c.first);
        std::string note;
        for (const std::string& n : t.notes)
            if (n.rfind("Only eight", 0) == 0) note = n;
        EXPECT_EQ(note, c.note);
    }
}

}  // namespace
