// The GST returns of a period over the step threshold: the report screen
// works their figures out behind the progress screen and then shows the
// table a direct build gives; what was worked out opens at once until the
// books change; Esc stops the run, remembers nothing, and a later opening
// is still right; a period under the threshold opens at once.
#include <gtest/gtest.h>

#include <utility>

#include "app/app.h"
#include "app/joins.h"
#include "app/progress_screen.h"
#include "gst/steps.h"
#include "reports/screen.h"
#include "tests/gst/gstr1_fixture.h"
#include "tests/support/app_harness.h"
#include "tests/support/step_screens.h"

namespace {

class GstStepScreens : public gt::Gstr1Company {
public:
    testsupport::AppHarness h;
    std::int64_t old_vouchers = 0;
    std::size_t old_slice = 0;
    std::size_t old_fix_rows = gst::gst_fix_step_rows(), old_fix_slice = gst::gst_fix_slice_rows();

    App& app() { return h.app(); }

    void SetUp() override {
        gt::Gstr1Company::SetUp();
        book_month();
        app().classic_mode = true;  // the keyboard mode's report screens
        app().load_company(path);
        app().today = 20260930;
        app().period_from = kFrom;
        app().period_to = kTo;
        // Every period counts as long; one voucher a step.
        old_vouchers = std::exchange(gst::gst_step_vouchers(), 1);
        old_slice = std::exchange(gst::gst_slice_vouchers(), 1);
        gst::forget_gst_figures();
    }
    void TearDown() override {
        gst::gst_step_vouchers() = old_vouchers;
        gst::gst_slice_vouchers() = old_slice;
        gst::gst_fix_step_rows() = old_fix_rows;
        gst::gst_fix_slice_rows() = old_fix_slice;
        gst::forget_gst_figures();
        gt::Gstr1Company::TearDown();
    }

    void open(const std::string& key, const std::string& sub = {}) {
        ReportOpen o;
        o.key = key;
        o.sub = sub;
        o.from = kFrom;
        o.to = kTo;
        stepscreens::open_report(h, o);
    }
    bool run_out() { return stepscreens::run_out(h); }
    // The screen's table holds the direct build's cells and its problem summary.
    void expect_direct_gst_table(const reports::ReportScreen& s) {
        gst::forget_gst_figures();
        const reports::RTable direct = reports::run_report(app().books, s.query);
        EXPECT_EQ(direct.problems, s.table.problems);
        EXPECT_EQ(direct.problem_count, s.table.problem_count);
        stepscreens::expect_direct_cells(direct, s);
    }
};

TEST_F(GstStepScreens, ReturnsGoThroughTheProgressScreen) {
    struct Case {
        const char* name;
        std::string key, sub;
        bool steps;
    };
    const Case cases[] = {
        {"GSTR-1 summary", "gstr1", "", true},
        {"GSTR-1 B2B table", "gstr1sec", "b2b", true},
        {"GSTR-1 HSN table", "gstr1sec", "hsnb2c", true},
        {"GSTR-3B", "gstr3b", "", true},
        {"day book", "daybook", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gst::forget_gst_figures();
        const std::size_t depth = h.depth();
        open(c.key, c.sub);
        EXPECT_EQ(h.top<ProgressScreen>() != nullptr, c.steps) << h.status();
        ASSERT_TRUE(run_out());
        reports::ReportScreen* s = h.top<reports::ReportScreen>();
        ASSERT_NE(s, nullptr) << h.status();
        if (c.key == "gstr3b") {
            EXPECT_NE(gst::remembered_gstr3b(app().books, kFrom, kTo), nullptr);
            EXPECT_NE(gst::remembered_problems(app().books, kFrom, kTo), nullptr);
        } else if (c.steps) {
            EXPECT_NE(gst::remembered_gstr1(app().books, kFrom, kTo), nullptr);
        }
        expect_direct_gst_table(*s);
        ASSERT_TRUE(h.escape_to(depth));
    }
}

TEST_F(GstStepScreens, ShortPeriodOpensAtOnce) {
    gst::gst_step_vouchers() = 1000;
    open("gstr1");
    EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
    ASSERT_NE(h.top<reports::ReportScreen>(), nullptr);
    EXPECT_EQ(gst::remembered_gstr1(app().books, kFrom, kTo), nullptr);
    expect_direct_gst_table(*h.top<reports::ReportScreen>());
}

TEST_F(GstStepScreens, WorkedOutFiguresOpenAtOnceUntilTheBooksChange) {
    open("gstr1");
    ASSERT_TRUE(run_out());
    h.press(plat::VK_ESCAPE);
    open("gstr1sec", "b2b");  // the same data
    EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
    h.press(plat::VK_ESCAPE);

    Books& books = app().books;
    Voucher v;
    v.vtype = books.vtype_by_name("Sales")->id;
    v.date = 20260929;
    v.party = local;
    v.entries = {e(local, 118000), e(sales, -100000, {line(widget, 1, 100000)}), e(cgst, -9000), e(sgst, -9000)};
    books.save_voucher(v);
    open("gstr1");
    EXPECT_NE(h.top<ProgressScreen>(), nullptr);
    ASSERT_TRUE(run_out());
    ASSERT_NE(h.top<reports::ReportScreen>(), nullptr);
    expect_direct_gst_table(*h.top<reports::ReportScreen>());
}

TEST_F(GstStepScreens, EscapeStopsTheRunAndALaterOpeningIsRight) {
    const std::size_t depth = h.depth();
    open("gstr3b");
    ASSERT_NE(h.top<ProgressScreen>(), nullptr);
    reports::ReportScreen* s = stepscreens::stop_run(h);
    ASSERT_NE(s, nullptr) << h.status();
    EXPECT_EQ(s->error_text, "Stopped - the GST figures were not worked out");
    EXPECT_EQ(gst::remembered_gstr3b(app().books, kFrom, kTo), nullptr);
    EXPECT_EQ(gst::remembered_problems(app().books, kFrom, kTo), nullptr);
    ASSERT_TRUE(h.escape_to(depth));

    open("gstr3b");
    EXPECT_NE(h.top<ProgressScreen>(), nullptr);
    ASSERT_TRUE(run_out());
    ASSERT_NE(h.top<reports::ReportScreen>(), nullptr);
    expect_direct_gst_table(*h.top<reports::ReportScreen>());
}

// A correction list of many problems has its lines made behind the progress
// screen too, a problem a step here: first after the checks, then again from
// the problems remembered (the lines made are handed over once); a list
// stopped half way, or short, is still the whole build.
TEST_F(GstStepScreens, ALongCorrectionListHasItsLinesMadeInSteps) {
    gst::gst_fix_step_rows() = 1;
    gst::gst_fix_slice_rows() = 1;
    const std::size_t depth = h.depth();
    // A run left alone to its end, its steps that made lines counted.
    const auto run_counting = [&](int& listing) {
        listing = 0;
        ProgressScreen* counted = nullptr;
        for (int k = 0; k < 2000 && h.top<ProgressScreen>(); ++k) {
            ProgressScreen* ps = h.top<ProgressScreen>();
            if (ps != counted) {
                counted = ps;
                ps->step = [&listing, inner = std::move(ps->step)](StepState& st) {
                    const bool more = inner(st);
                    if (st.text.rfind("Corrections listed", 0) == 0) ++listing;
                    return more;
                };
            }
            h.advance(20);
        }
        return h.top<ProgressScreen>() == nullptr;
    };
    int listing = 0;
    open("gstfix");
    ASSERT_NE(h.top<ProgressScreen>(), nullptr);
    ASSERT_TRUE(run_counting(listing));
    const std::vector<gst::GstProblem>* problems = gst::remembered_problems(app().books, kFrom, kTo);
    ASSERT_NE(problems, nullptr);
    ASSERT_GE(problems->size(), 2u) << "the company has problems to list";
    // A problem a step.
    EXPECT_EQ(listing, static_cast<int>(problems->size()));
    ASSERT_NE(h.top<reports::ReportScreen>(), nullptr);
    ASSERT_TRUE(h.escape_to(depth));

    // The problems remembered: only the lines are made, in steps again.
    open("gstfix");
    ASSERT_NE(h.top<ProgressScreen>(), nullptr);
    ASSERT_TRUE(run_counting(listing));
    EXPECT_EQ(listing, static_cast<int>(problems->size()));
    ASSERT_NE(h.top<reports::ReportScreen>(), nullptr);
    expect_direct_gst_table(*h.top<reports::ReportScreen>());
    ASSERT_TRUE(h.escape_to(depth));

    // Stopped half way: a later opening is whole.
    open("gstfix");
    reports::ReportScreen* s = stepscreens::stop_run(h);
    ASSERT_NE(s, nullptr) << h.status();
    EXPECT_EQ(s->error_text, "Stopped - the GST figures were not worked out");
    ASSERT_TRUE(h.escape_to(depth));
    open("gstfix");
    ASSERT_TRUE(run_out());
    ASSERT_NE(h.top<reports::ReportScreen>(), nullptr);
    expect_direct_gst_table(*h.top<reports::ReportScreen>());
    ASSERT_TRUE(h.escape_to(depth));

    // A short list is made at once from the problems remembered.
    gst::gst_fix_step_rows() = 100000;
    open("gstfix");
    ASSERT_TRUE(run_counting(listing));
    EXPECT_EQ(listing, 0);
    ASSERT_TRUE(h.escape_to(depth));
    open("gstfix");
    EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
    ASSERT_NE(h.top<reports::ReportScreen>(), nullptr);
    expect_direct_gst_table(*h.top<reports::ReportScreen>());
}

}  // namespace
