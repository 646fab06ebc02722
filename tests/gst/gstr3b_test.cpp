// GSTR-3B on a company with a year of sales, notes and purchases: every table
// of the return to the paisa against figures worked by hand, the report's
// rows, the Regular dates only, and the debit note and place-of-supply rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gst/gstr3b.h"
#include "reports/report.h"
#include "tests/gst/gstr3b_company.h"

namespace {

using Gstr3b = gt::Gstr3bCompany;

struct Expected {
    const char* name;
    std::int64_t taxable, igst, cgst, sgst, cess;
};

void expect_totals(const gst::GstTotals& t, const Expected& x) {
    SCOPED_TRACE(x.name);
    EXPECT_EQ(t.taxable, x.taxable);
    EXPECT_EQ(t.igst, x.igst);
    EXPECT_EQ(t.cgst, x.cgst);
    EXPECT_EQ(t.sgst, x.sgst);
    EXPECT_EQ(t.cess, x.cess);
}

TEST_F(Gstr3b, EveryTableToThePaisa) {
    const gst::Gstr3bFigures f = gst::gstr3b_figures(b, 20260401, 20270331);
    EXPECT_EQ(f.from, 20260401);
    EXPECT_EQ(f.to, 20270331);
    // 3.1(a): sales 4,33,00 less credit notes 3,200 plus the debit note on
    // Delhi Mart 1,000, without the nil-rated 5,300 (rice 1,000 + 500 +
    // 4,000 - 200 on the credit note).
    expect_totals(f.out_taxable, {"3.1(a)", 3800000, 450000, 117000, 117000, 20000});
    EXPECT_EQ(f.out_nil, 530000);
    // 3.1(d): the reverse-charge purchase of 5,000 less its return of 1,000,
    // the tax worked out at 18 % within the state.
    expect_totals(f.in_rcm, {"3.1(d)", 400000, 0, 36000, 36000, 0});
    expect_totals(f.out_rcm, {"outward reverse charge", 1000000, 180000, 0, 0, 0});
    expect_totals(f.itc_rcm, {"4A(3)", 0, 0, 36000, 36000, 0});
    // 4A(5): 5,400 IGST and 300 cess from Delhi, 720 + 720 within the state,
    // less the 360 IGST of the goods returned to Delhi.
    expect_totals(f.itc_other, {"4A(5)", 0, 504000, 72000, 72000, 30000});
    expect_totals(gst::gstr3b_payable(f), {"payable", 0, -54000, 45000, 45000, -10000});
    // 3.2: Orissa (3,000 + 540) and Odisha (2,000 + 360, less the credit
    // note 1,000 + 180) are one state.
    ASSERT_EQ(f.inter_unreg.size(), 1u);
    EXPECT_EQ(f.inter_unreg.begin()->first, "Odisha");
    EXPECT_EQ(f.inter_unreg.begin()->second.first, 400000);
    EXPECT_EQ(f.inter_unreg.begin()->second.second, 72000);
    // 5: the composition supplier's 2,500 across the border, the rice 1,000
    // bought within the state.
    EXPECT_EQ(f.in_exempt_inter, 250000);
    EXPECT_EQ(f.in_exempt_intra, 100000);
}

TEST_F(Gstr3b, DebitNotesFollowTheirLedgers) {
    // A debit note on a buyer (sales ledger) is an outward supply; one to a
    // supplier (purchase ledger) lowers the credit. Alone in their month:
    save("Debit Note", 20260610, delhi,
         {e(delhi, 236000), e(sales, -200000, {line(widget, 2, 200000)}), e(igst, -36000)});
    save("Debit Note", 20260611, wholesale,
         {e(wholesale, 118000), e(purchase, -100000, {line(widget, 1, 100000)}), e(igst, -18000)});
    const gst::Gstr3bFigures f = gst::gstr3b_figures(b, 20260601, 20260630);
    expect_totals(f.out_taxable, {"3.1(a)", 200000, 36000, 0, 0, 0});
    expect_totals(f.itc_other, {"4A(5)", 0, -18000, 0, 0, 0});
    expect_totals(gst::gstr3b_payable(f), {"payable", 0, 54000, 0, 0, 0});
}

TEST_F(Gstr3b, OnlyRegularDatesCount) {
    // The first quarter of 2027 is under Composition: nothing of it is here.
    const gst::Gstr3bFigures f = gst::gstr3b_figures(b, 20270101, 20270331);
    expect_totals(f.out_taxable, {"3.1(a)", 0, 0, 0, 0, 0});
    EXPECT_EQ(f.out_nil, 0);
    EXPECT_TRUE(f.inter_unreg.empty());
    const gst::Gstr3bFigures year = gst::gstr3b_figures(b, 20260401, 20270331);
    const gst::Gstr3bFigures regular = gst::gstr3b_figures(b, 20260401, 20261231);
    expect_totals(year.out_taxable, {"year", regular.out_taxable.taxable, regular.out_taxable.igst,
                                     regular.out_taxable.cgst, regular.out_taxable.sgst, regular.out_taxable.cess});
}

TEST_F(Gstr3b, AVoucherEnteredAfterLaterOnesKeepsItsOwnLines) {
    // Read in date order, the new sale comes first though its id is the
    // highest: its lines must stay its own and the others' theirs.
    save("Sales", 20260401, delhi,
         {e(delhi, 118000), e(sales, -100000, {line(gadget, 1, 100000)}), e(igst, -18000)});
    const gst::Gstr3bFigures f = gst::gstr3b_figures(b, 20260401, 20270331);
    expect_totals(f.out_taxable, {"3.1(a)", 3900000, 468000, 117000, 117000, 20000});
    EXPECT_EQ(f.out_nil, 530000);
    expect_totals(f.itc_other, {"4A(5)", 0, 504000, 72000, 72000, 30000});
}

TEST_F(Gstr3b, TheWorkingBranchLimitsTheVouchers) {
    b.working_branch = -1;  // the head office: every voucher here
    EXPECT_EQ(gst::gstr3b_figures(b, 20260401, 20270331).out_taxable.taxable, 3800000);
    b.working_branch = 5;   // a branch without vouchers
    const gst::Gstr3bFigures f = gst::gstr3b_figures(b, 20260401, 20270331);
    EXPECT_EQ(f.out_taxable.taxable, 0);
    EXPECT_EQ(f.itc_other.igst, 0);
    b.working_branch = 0;
}

TEST_F(Gstr3b, ReportRows) {
    reports::RQuery q;
    q.key = "gstr3b";
    q.from = 20260401;
    q.to = 20270331;
    const reports::RTable t = gst::gstr3b_report(b, q);
    EXPECT_EQ(t.title, "GSTR-3B");
    EXPECT_EQ(t.subtitle, b.company.name + "  1-Apr-26 to 31-Mar-27");
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_EQ(t.notes[0],
              "Regular dates in this period: 1-Apr-26 to 31-Dec-26   (the other dates, 1-Jan-27 to 31-Mar-27, are in "
              "the Composition return)");
    EXPECT_GE(t.problem_count, 0);
    ASSERT_EQ(t.sections.size(), 1u);
    const reports::RSection& s = t.sections[0];
    EXPECT_EQ(s.headers, (std::vector<std::string>{"Particulars", "Taxable Value", "IGST", "CGST", "SGST", "Cess"}));
    EXPECT_EQ(s.widths, (std::vector<int>{5, 2, 2, 2, 2, 1}));
    EXPECT_EQ(s.align, "lrrrrr");
    const std::vector<std::vector<std::string>> rows = {
        {"3.1(a) Outward taxable supplies (other than zero rated, nil rated and exempted)", "38,000.00", "4,500.00",
         "1,170.00", "1,170.00", "200.00"},
        {"3.1(c) Other outward supplies (nil rated, exempted)", "5,300.00", "", "", "", ""},
        {"3.1(d) Inward supplies liable to reverse charge", "4,000.00", "", "360.00", "360.00", ""},
        {"    Outward supplies on reverse charge (tax paid by the buyers - GSTR-1 4B, not payable here)", "10,000.00",
         "1,800.00", "", "", ""},
        {"    3.2 Inter-state to unregistered: Odisha", "4,000.00", "720.00", "", "", ""},
        {"4A(3) ITC: inward supplies liable to reverse charge", "", "", "360.00", "360.00", ""},
        {"4A(5) ITC: all other ITC (net of debit notes)", "", "5,040.00", "720.00", "720.00", "300.00"},
        {"5 Inward from composition suppliers / exempt / nil  (inter-state | intra-state)", "2,500.00 | 1,000.00", "",
         "", "", ""},
        // Never below nil: the larger IGST and cess credits go forward.
        {"Tax payable  (3.1(a) + 3.1(d))  -  ITC (4A(3) + 4A(5))", "", "", "450.00", "450.00", ""},
        {"ITC carried forward to the next period", "", "540.00", "", "", "100.00"},
    };
    ASSERT_EQ(s.rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i][0]);
        EXPECT_EQ(s.rows[i].cells, rows[i]);
        const bool indented = rows[i][0].rfind("    ", 0) == 0;
        EXPECT_EQ(s.rows[i].level, indented ? 1 : 0);
        EXPECT_EQ(s.rows[i].bold, !indented);
        EXPECT_EQ(s.rows[i].link, i == 0 ? "gstr1:0" : "");
    }
}

TEST_F(Gstr3b, CompositionPeriodIsEmpty) {
    reports::RQuery q;
    q.from = 20270101;
    q.to = 20270331;
    const reports::RTable t = gst::gstr3b_report(b, q);
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_EQ(t.notes[0], "The company was not Regular in this period - see CMP-08 (Composition)");
    const reports::RSection& s = t.sections.at(0);
    ASSERT_EQ(s.rows.size(), 7u);  // no reverse-charge sale, no 3.2 state
    for (const reports::RRow& r : s.rows) {
        SCOPED_TRACE(r.cells[0]);
        for (std::size_t c = 1; c < r.cells.size(); ++c)
            EXPECT_TRUE(r.cells[c].empty()) << r.cells[c];  // not even table 5's " | "
    }
}

}  // namespace
