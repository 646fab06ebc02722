// The final accounts of a company over the step threshold: the closing stock
// is walked behind the progress screen and the report then shows the table a
// direct build gives; reports that read no stock open at once; stopping the
// walk remembers nothing and a later opening is still right.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sqlite3.h>

#include "app/app.h"
#include "app/progress_screen.h"
#include "reports/screen.h"
#include "reports/statement_steps.h"
#include "tests/reports/steps/walk_company.h"
#include "tests/support/app_harness.h"
#include "tests/support/step_screens.h"

using namespace reports;
namespace fs = std::filesystem;

namespace {

class StatementSteps : public ::testing::Test {
public:
    testsupport::AppHarness h;
    std::unique_ptr<wt::WalkCompany> co;
    std::int64_t old_lines = 0;
    std::size_t old_slice = 0;
    std::chrono::milliseconds old_time{};

    App& app() { return h.app(); }

    void SetUp() override {
        const fs::path folder = h.home() / "Data" / "10001";
        fs::create_directories(folder);
        co = std::make_unique<wt::WalkCompany>(app().books, (folder / "books.db").string());
        app().company_open = true;
        app().today = 20280331;
        app().period_from = 20270401;
        app().period_to = 20280331;
        // Every company counts as large; one item line a step.
        old_lines = std::exchange(statement_step_lines(), 1);
        old_slice = std::exchange(statement_slice_lines(), 1);
        old_time = std::exchange(statement_step_time(), std::chrono::milliseconds(0));
        forget_figures();
    }
    void TearDown() override {
        statement_step_lines() = old_lines;
        statement_slice_lines() = old_slice;
        statement_step_time() = old_time;
        forget_figures();
    }

    void open(const std::string& key, std::int64_t id = 0) {
        ReportOpen o;
        o.key = key;
        o.id = id;
        stepscreens::open_report(h, o);
    }
    bool run_out() { return stepscreens::run_out(h); }
    // The screen's table holds the direct build's cells.
    void expect_direct_table(const ReportScreen& s) {
        forget_figures();
        stepscreens::expect_direct_cells(run_report(app().books, s.query), s);
    }
};

TEST_F(StatementSteps, ReportsThatReadStockGoThroughTheProgressScreen) {
    Books& b = app().books;
    struct Case {
        const char* name;
        std::string key;
        std::int64_t id;
        bool steps;
    };
    const Case cases[] = {
        {"balance sheet", "bs", 0, true},
        {"profit and loss", "pl", 0, true},
        {"trial balance", "tb", 0, true},
        {"group holding the stock", "group", b.group_id_by_name("Current Assets"), true},
        {"group without stock", "group", b.group_id_by_name("Capital Account"), false},
        {"day book", "daybook", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget_figures();
        const std::size_t depth = h.depth();
        open(c.key, c.id);
        EXPECT_EQ(h.top<ProgressScreen>() != nullptr, c.steps) << h.status();
        ASSERT_TRUE(run_out());
        ReportScreen* s = h.top<ReportScreen>();
        ASSERT_NE(s, nullptr) << h.status();
        // No note of work left undone; the books' own opening difference,
        // said where it shows, is the only note a statement may carry here.
        for (const std::string& note : s->table.notes)
            EXPECT_EQ(note.rfind("Opening balances differ by ", 0), 0u) << note;
        if (c.steps) {
            EXPECT_TRUE(stock_not_remembered(b, statement_stock_dates(b, s->query)).empty());
        }
        expect_direct_table(*s);
        while (h.depth() > depth) h.press(plat::VK_ESCAPE);
    }
}

// Every statement, counted while tracing is on.
int counted = 0;
int count_statement(unsigned, void*, void*, void*) {
    ++counted;
    return 0;
}

// The run's end builds the report once (the screen coming back to the top
// is what builds it) and the paints after it ask the books nothing.
TEST_F(StatementSteps, TheRunsEndBuildsTheReportOnceAndItsPaintsReadNothing) {
    const char* keys[] = {"bs", "pl", "tb"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        forget_figures();
        const std::size_t depth = h.depth();
        open(key);
        ASSERT_NE(h.top<ProgressScreen>(), nullptr);
        auto& stack = app().screens;
        auto* s = dynamic_cast<ReportScreen*>(stack[stack.size() - 2].get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->builds, 1) << "the first paint starts the run";
        // The run's slices as its timer runs them, with no paint between them.
        for (int k = 0; k < 5000; ++k) {
            auto* ps = h.top<ProgressScreen>();
            if (!ps) break;
            ps->run_slice();
        }
        ASSERT_EQ(h.top<ProgressScreen>(), nullptr) << "the run ends";
        ASSERT_EQ(h.top<ReportScreen>(), s);
        EXPECT_EQ(s->builds, 2) << "built once after the run";

        counted = 0;
        sqlite3_trace_v2(app().books.db.handle(), SQLITE_TRACE_STMT, count_statement, nullptr);
        h.repaint();
        h.repaint();
        sqlite3_trace_v2(app().books.db.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(counted, 0) << "statements run while painting";
        EXPECT_EQ(s->builds, 2);
        expect_direct_table(*s);
        while (h.depth() > depth) h.press(plat::VK_ESCAPE);
    }
}

TEST_F(StatementSteps, RememberedStockOpensAtOnceUntilTheBooksChange) {
    open("bs");
    ASSERT_TRUE(run_out());
    h.press(plat::VK_ESCAPE);
    open("pl");  // the same dates
    EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
    h.press(plat::VK_ESCAPE);
    co->co->buy(20271201, co->fifo, 1, 20000, co->north);
    open("bs");
    EXPECT_NE(h.top<ProgressScreen>(), nullptr);
    ASSERT_TRUE(run_out());
    ASSERT_NE(h.top<ReportScreen>(), nullptr);
    expect_direct_table(*h.top<ReportScreen>());
}

TEST_F(StatementSteps, EscapeStopsTheWalkAndALaterOpeningIsRight) {
    Books& b = app().books;
    const std::size_t depth = h.depth();
    open("bs");
    ASSERT_NE(h.top<ProgressScreen>(), nullptr);
    ReportScreen* s = stepscreens::stop_run(h);
    ASSERT_NE(s, nullptr) << h.status();
    EXPECT_EQ(s->error_text, "Stopped - the closing stock was not worked out");
    EXPECT_FALSE(stock_not_remembered(b, statement_stock_dates(b, s->query)).empty());
    while (h.depth() > depth) h.press(plat::VK_ESCAPE);

    open("bs");
    EXPECT_NE(h.top<ProgressScreen>(), nullptr);
    ASSERT_TRUE(run_out());
    ASSERT_NE(h.top<ReportScreen>(), nullptr);
    expect_direct_table(*h.top<ReportScreen>());
}

}  // namespace
