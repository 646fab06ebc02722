// The group's business figures read one business per step: each step reads
// exactly the next business, the steps together give the figures read at
// once, and the Business-wise Summary and the Modern group home run them
// behind the progress screen, show the figures remembered afterwards, read
// again once a business changed, and stay stopped when the user stops them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "app/popups.h"
#include "app/progress_screen.h"
#include "app/shell_ops.h"
#include "dims/group_reports.h"
#include "dims/group_steps.h"
#include "platform/keys.h"
#include "reports/screen.h"
#include "tests/dims/dgroups2_books.h"
#include "tests/support/app_harness.h"
#include "ui/modern/group_home.h"

namespace dgroups3_test {
namespace {

constexpr int kStepsFrom = 20260401, kStepsTo = 20270331;

// Cash in, income out: a sale of `amount` paise in the business.
void add_sale(dg2::Biz biz, std::int64_t amount) {
    biz.journal(20260701, biz.b.ledger_by_name("Cash")->id, biz.find("Sales"), amount);
}

std::vector<std::string> figure_texts(const std::vector<bgroup::BusinessFigures>& rows) {
    std::vector<std::string> out;
    for (const bgroup::BusinessFigures& f : rows) {
        std::string line = std::to_string(f.is_business) + "|" + f.path;
        for (const std::string& c : bgroup::figure_cells(f)) line += "|" + c;
        line += "|" + std::to_string(f.gross_profit) + "|" + std::to_string(f.difference);
        out.push_back(line);
    }
    return out;
}

TEST(Dgroups3Steps, EachStepReadsTheNextBusinessOnlyAndAllStepsGiveTheFiguresReadAtOnce) {
    dg2::GroupCase g;
    g.open.history_user = dgfix::kFixtureAccountant;  // Chetan Agencies is read too
    add_sale(dg2::Biz(g.open), 100000);
    add_sale(dg2::Biz(g.folder.bharat), 400000);
    add_sale(dg2::Biz(g.folder.chetan), 900000);
    std::vector<std::string> at_once_errors;
    const auto at_once = bgroup::business_figures(g.folder.folder, g.open, kStepsFrom, kStepsTo, &at_once_errors);
    ASSERT_EQ(at_once.size(), 4u);
    EXPECT_TRUE(at_once_errors.empty());

    {
        bgroup::FiguresWork work(g.folder.folder, g.open, kStepsFrom, kStepsTo);
        int steps = 0;
        while (true) {
            const bool more = work.step();
            ++steps;
            EXPECT_EQ(work.read(), static_cast<std::size_t>(steps));
            if (!more) break;
            EXPECT_EQ(work.rows().size(), static_cast<std::size_t>(steps));
        }
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(figure_texts(work.rows()), figure_texts(at_once));
    }

    // After each step a sale goes into the business just read and into the
    // next one: only the next one's shows, so no step read ahead, and none
    // read its business again.
    bgroup::FiguresWork work(g.folder.folder, g.open, kStepsFrom, kStepsTo);
    const std::vector<std::string> paths = {g.folder.asha, g.folder.bharat, g.folder.chetan};
    for (std::size_t k = 0; work.step(); ++k) {
        ASSERT_LT(k + 1, paths.size());
        add_sale(k == 0 ? dg2::Biz(g.open) : dg2::Biz(paths[k]), 7000);
        add_sale(dg2::Biz(paths[k + 1]), 7000);
    }
    const auto& rows = work.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].income, at_once[0].income);
    EXPECT_EQ(rows[1].income, at_once[1].income + 7000);
    EXPECT_EQ(rows[2].income, at_once[2].income + 7000);
    EXPECT_EQ(rows[3].income, at_once[3].income + 14000);
}

// The whole App over the group folder, with every group large enough for steps.
class Dgroups3Screens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { made_ = new dgfix::MadeOnce(); }
    static void TearDownTestSuite() { delete made_; }
    static inline dgfix::MadeOnce* made_ = nullptr;

    static testsupport::HarnessOptions options(bool classic) {
        testsupport::HarnessOptions o;
        o.settings = classic ? "Mode=Tally\r\nGroups=Yes\r\n" : "Groups=Yes\r\n";
        return o;
    }

    std::int64_t saved_limit_ = bgroup::group_step_vouchers();

    void TearDown() override {
        bgroup::group_step_vouchers() = saved_limit_;
        bgroup::forget_group_figures();
    }
    // Opens the group in the harness's App, the businesses holding a sale each.
    static dgfix::GroupFolder open_group(testsupport::AppHarness& h) {
        dgfix::GroupFolder g = made_->copy_to((h.home() / "group").string());
        add_sale(dg2::Biz(g.asha), 100000);
        add_sale(dg2::Biz(g.bharat), 400000);
        use_data_path(h.app(), g.folder, false);
        bgroup::group_step_vouchers() = 1;
        bgroup::forget_group_figures();
        h.app().open_group("Mehta Group");
        EXPECT_TRUE(h.app().company_open) << h.status();
        return g;
    }
    // Runs the progress screen on top to its end, counting its steps.
    static int run_progress(testsupport::AppHarness& h) {
        auto* progress = h.top<ProgressScreen>();
        if (!progress) return 0;
        int steps = 0;
        StepFn inner = progress->step;
        progress->step = [&steps, inner](StepState& st) {
            ++steps;
            return inner(st);
        };
        for (int i = 0; i < 100 && h.top<ProgressScreen>() == progress; ++i) h.advance(50);
        h.repaint();
        return steps;
    }
    static void stop_progress(testsupport::AppHarness& h) {
        ASSERT_TRUE(h.top<ProgressScreen>());
        h.press(plat::VK_ESCAPE);
        ASSERT_TRUE(h.top<ConfirmBox>());
        h.type("y");
        h.repaint();
    }
};

TEST_F(Dgroups3Screens, TheSummaryIsReadABusinessPerStepThenRememberedUntilABusinessChanges) {
    testsupport::AppHarness h(options(true));
    const dgfix::GroupFolder g = open_group(h);
    App& app = h.app();
    const auto expected = [&] {
        return bgroup::business_summary(g.folder, app.books, app.period_from, app.period_to).sections.at(0);
    };
    const reports::RSection first = expected();

    ReportOpen q;
    q.key = "grpsum";
    q.from = app.period_from;
    q.to = app.period_to;
    app.push(classic_report_screen(app, q));
    h.repaint();
    EXPECT_EQ(h.top_title(), "Reading the businesses of the group");
    EXPECT_EQ(run_progress(h), 3);  // three businesses (Chetan Agencies named, not in the totals)
    auto* screen = h.top<reports::ReportScreen>();
    ASSERT_TRUE(screen);
    // The figures after the name, found in the screen's rows and total row
    // (the screen may put a serial number first).
    const auto shown = [&](const std::string& business) {
        const reports::RSection& s = screen->table.sections.at(0);
        std::vector<const reports::RRow*> rows;
        for (const reports::RRow& r : s.rows) rows.push_back(&r);
        if (s.has_total) rows.push_back(&s.total);
        for (const reports::RRow* r : rows)
            for (std::size_t c = 0; c < r->cells.size(); ++c)
                if (r->cells[c] == business)
                    return std::vector<std::string>(r->cells.begin() + static_cast<std::ptrdiff_t>(c) + 1,
                                                    r->cells.end());
        return std::vector<std::string>{"(none)"};
    };
    std::vector<const reports::RRow*> expected_rows;
    for (const reports::RRow& r : first.rows) expected_rows.push_back(&r);
    ASSERT_TRUE(first.has_total);
    expected_rows.push_back(&first.total);
    for (const reports::RRow* r : expected_rows) {
        SCOPED_TRACE(r->cells[0]);
        EXPECT_EQ(shown(r->cells[0]), std::vector<std::string>(r->cells.begin() + 1, r->cells.end()));
    }
    EXPECT_EQ(shown("Bharat Stores").at(0), "4,000.00");
    EXPECT_EQ(shown("Total (all businesses) - partial").at(0), "5,000.00");

    // Built again with nothing changed: the remembered figures, no steps.
    screen->refresh();
    h.repaint();
    EXPECT_EQ(h.top<reports::ReportScreen>(), screen);

    // A business changed by another connection is read again.
    add_sale(dg2::Biz(g.bharat), 50000);
    screen->refresh();
    h.repaint();
    EXPECT_EQ(run_progress(h), 3);
    ASSERT_EQ(h.top<reports::ReportScreen>(), screen);
    EXPECT_EQ(shown("Bharat Stores").at(0), "4,500.00");

    // Stopped, it says so and does not start again by itself.
    add_sale(dg2::Biz(g.bharat), 50000);
    screen->refresh();
    h.repaint();
    stop_progress(h);
    ASSERT_EQ(h.top<reports::ReportScreen>(), screen);
    EXPECT_EQ(screen->error_text, "Stopped - the group's figures were not worked out");
    h.repaint();
    h.press(plat::VK_DOWN);
    h.repaint();
    EXPECT_EQ(h.top<reports::ReportScreen>(), screen);
}

TEST_F(Dgroups3Screens, TheModernGroupHomeReadsInStepsAndStaysStoppedWhenStopped) {
    testsupport::AppHarness h(options(false));
    const dgfix::GroupFolder g = open_group(h);
    App& app = h.app();
    h.repaint();
    EXPECT_EQ(h.top_title(), "Reading the businesses of the group");
    EXPECT_EQ(run_progress(h), 3);
    auto* home = h.top<mui::GroupHome>();
    ASSERT_TRUE(home);
    std::vector<std::string> errors;
    const auto at_once = bgroup::business_figures(g.folder, app.books, app.period_from, app.period_to, &errors);
    ASSERT_EQ(home->rows.size(), at_once.size());
    for (std::size_t i = 0; i < at_once.size(); ++i) {
        SCOPED_TRACE(at_once[i].name);
        EXPECT_EQ(home->rows[i].income, at_once[i].income);
        EXPECT_EQ(home->rows[i].cash_bank, at_once[i].cash_bank);
        EXPECT_EQ(home->rows[i].folder, at_once[i].path);
    }
    EXPECT_NE(home->rows.back().name.find("Chetan Agencies"), std::string::npos) << home->rows.back().name;

    // Refreshed with nothing changed: shown at once.
    home->refresh();
    h.repaint();
    EXPECT_EQ(h.top<mui::GroupHome>(), home);
    EXPECT_EQ(home->rows.size(), at_once.size());

    // Another period, stopped: no rows, the message, and no new run at the next paints.
    app.period_from = 20260501;
    h.repaint();
    stop_progress(h);
    ASSERT_EQ(h.top<mui::GroupHome>(), home);
    EXPECT_TRUE(home->rows.empty());
    EXPECT_EQ(h.status(), "Stopped - the group's figures were not worked out");
    h.repaint();
    h.repaint();
    EXPECT_EQ(h.top<mui::GroupHome>(), home);
}

}  // namespace
}  // namespace dgroups3_test
