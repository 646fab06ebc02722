// The dues of one month read from the tax entries (statutory_month_dues)
// against the tracker's lines of the same month, worked out from every
// voucher read whole, after each change of a table of them: every kind of
// voucher the return treats on its own, vouchers that must not count, tax on
// the party's own ledger, vouchers moved across months, a registration that
// changes within a month.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/db.h"
#include "gst/steps.h"
#include "gst/tracker.h"
#include "tests/gst/tracker_company.h"

namespace {

class TrackerDues : public gt::TrackerCompany {
protected:
    // Every field of each line of the months, both ways, and read in steps
    // of several sizes, and again after a walk left half way.
    void expect_same(int month, int today) {
        SCOPED_TRACE("month " + std::to_string(month) + " as of " + std::to_string(today));
        gst::forget_gst_figures();
        const std::vector<gst::StatLine> want = gst::statutory_rows(b, month, month, today);
        expect_lines(want, gst::statutory_month_dues(b, month, today));
        for (const std::size_t rows : {1u, 2u, 3u, 7u, 1000u}) {
            SCOPED_TRACE("in steps of " + std::to_string(rows) + " rows");
            int steps = 0;
            {
                // Left after a few steps: nothing of it stays behind.
                gst::MonthDuesWalk left(b, month, today);
                for (int i = 0; i < 3 && left.step(rows); ++i) {
                }
            }
            gst::MonthDuesWalk walk(b, month, today);
            while (walk.step(rows)) ASSERT_LT(++steps, 10000);
            expect_lines(want, walk.take_lines());
        }
    }
    static void expect_lines(const std::vector<gst::StatLine>& want, const std::vector<gst::StatLine>& got) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(want[i].head);
            EXPECT_EQ(got[i].head, want[i].head);
            EXPECT_EQ(got[i].month, want[i].month);
            EXPECT_EQ(got[i].due, want[i].due);
            EXPECT_EQ(got[i].liability, want[i].liability);
            EXPECT_EQ(got[i].output_gst, want[i].output_gst);
            EXPECT_EQ(got[i].itc, want[i].itc);
            EXPECT_EQ(got[i].filed, want[i].filed);
            EXPECT_EQ(got[i].paid, want[i].paid);
            EXPECT_EQ(got[i].amount, want[i].amount);
            EXPECT_EQ(got[i].status, want[i].status);
        }
    }
};

TEST_F(TrackerDues, EachMonthEqualsTheTrackerAfterEveryKindOfVoucher) {
    const auto rcm = [](Voucher& v) { v.rcm = true; };
    const auto optional = [](Voucher& v) { v.optional = true; };
    std::int64_t moved = 0;
    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"as set up (sales, credit notes, debit notes both ways, reverse charge, composition)", [] {}},
        {"a sale in June whose tax goes to two heads and cess",
         [&] {
             moved = save("Sales", 20260612, local,
                          {e(local, 1200000), e(sales, -1000000, {line(widget, 10, 1000000)}), e(cgst, -90000),
                           e(sgst, -90000), e(cess, -20000)});
         }},
        {"an optional sale with tax in June",
         [&] {
             save("Sales", 20260613, delhi, {e(delhi, 118000), e(sales, -100000, {line(widget, 1, 100000)}),
                                              e(igst, -18000)},
                  optional);
         }},
        {"a cancelled purchase with tax in June",
         [&] {
             const std::int64_t id = save("Purchase", 20260614, wholesale,
                                          {e(wholesale, -118000), e(purchase, 100000, {line(widget, 1, 100000)}),
                                           e(igst, 18000)});
             b.cancel_voucher(id);
         }},
        {"a journal and a payment to the tax ledgers in June (no return figure)",
         [&] {
             save("Journal", 20260620, 0, {e(igst, 50000), e(cgst, -50000)});
             save("Payment", 20260621, 0, {e(cgst, 70000), e(b.ledger_by_name("Cash")->id, -70000)});
         }},
        {"a sale in June whose party is a tax ledger (its amount is the invoice value, not tax)",
         [&] { save("Sales", 20260622, igst, {e(igst, 50000), e(sales, -50000)}); }},
        {"a credit note in June with tax on the debit side",
         [&] {
             save("Credit Note", 20260623, local,
                  {e(local, -236000), e(sales, 200000, {line(widget, 2, 200000)}), e(cgst, 18000), e(sgst, 18000)});
         }},
        {"a reverse-charge purchase posting its tax both ways and an inward debit note in June",
         [&] {
             save("Purchase", 20260624, supplier,
                  {e(supplier, -300000), e(purchase, 300000, {line(gadget, 3, 300000)}), e(igst, 54000),
                   e(cgst, -54000)},
                  rcm);
             save("Debit Note", 20260625, wholesale,
                  {e(wholesale, 59000), e(purchase, -50000, {line(gadget, 1, 50000)}), e(igst, -9000)});
         }},
        {"a debit note raised on a buyer in June",
         [&] {
             save("Debit Note", 20260626, delhi,
                  {e(delhi, 59000), e(sales, -50000, {line(widget, 1, 50000)}), e(igst, -9000)});
         }},
        {"the June sale moved to July",
         [&] {
             Voucher v = b.load_voucher(moved);
             v.date = 20260705;
             b.save_voucher(v);
         }},
        {"a reverse-charge sale in July (the buyer pays its tax)",
         [&] { save("Sales", 20260706, delhi, {e(delhi, 590000), e(service, -500000), e(igst, -90000)}, rcm); }},
        {"Composition from the middle of June",
         [&] {
             CompanyInfo info = b.company;
             info.gst_reg_hist = "0|Regular;20260616|Composition";
             b.save_company(info);
         }},
    };
    const int months[] = {202604, 202605, 202606, 202607, 202701};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.make();
        for (const int month : months) expect_same(month, 20260801);
    }
}

TEST_F(TrackerDues, CoverTheWholeCompanyAndKeepTheSelectedPlace) {
    b.working_branch = 99;
    b.working_tender = 7;
    EXPECT_EQ(line_of(gst::statutory_month_dues(b, 202605, 20260601), "GST", 202605).liability, 26000);
    EXPECT_EQ(b.working_branch, 99);
    EXPECT_EQ(b.working_tender, 7);
    // So does every step of a walk.
    gst::MonthDuesWalk walk(b, 202605, 20260601);
    int steps = 0;
    for (bool more = true; more; ++steps) {
        more = walk.step(1);
        EXPECT_EQ(b.working_branch, 99);
        EXPECT_EQ(b.working_tender, 7);
    }
    EXPECT_EQ(line_of(walk.take_lines(), "GST", 202605).liability, 26000);
}

// A step of a small size stays small: a month's tax entries are summed a day
// a step, its debit notes and reverse-charge purchases read a voucher a step,
// and its lines made in a step of their own.
TEST_F(TrackerDues, SmallStepsReadAMonthPieceByPiece) {
    struct Case {
        int month;
        int days;  // of the month
    } cases[] = {{202604, 30}, {202605, 31}, {202606, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        gst::forget_gst_figures();
        gst::MonthDuesWalk walk(b, c.month, 20260801);
        int steps = 1;
        while (walk.step(1)) ++steps;
        // A day a step at least, and the lines after them.
        EXPECT_GT(steps, c.days);
        gst::MonthDuesWalk whole(b, c.month, 20260801);
        EXPECT_TRUE(whole.step(std::numeric_limits<std::size_t>::max())) << "the lines come in a step of their own";
        EXPECT_FALSE(whole.step(1));
        expect_lines(gst::statutory_month_dues(b, c.month, 20260801), whole.take_lines());
    }
}

TEST_F(TrackerDues, MarksAndStatusesAreTheTrackers) {
    gst::set_stat_mark(b, "GST", 202605, marked(20260618, 20260619, 26000, "CIN1"));
    gst::set_stat_mark(b, "TDS", 202604, marked(0, 20260510, 100000));
    for (const int today : {20260515, 20260625, 20270101})
        for (const int month : {202604, 202605, 202606}) expect_same(month, today);
}

}  // namespace
