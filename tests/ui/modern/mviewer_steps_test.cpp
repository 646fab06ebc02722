// The viewer on a company counted as large (the step thresholds lowered to
// one item line): the balance sheet's closing stock is worked out behind the
// progress screen, over the viewer, before the report is built; a stopped
// run says so and is not started again by the next paint, only by Alt+F5;
// the ledger totals too are worked out in the steps, so the paint after them
// reads nothing from the books.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/progress_screen.h"
#include "platform/keys.h"
#include "reports/statement_steps.h"
#include "reports/stock_reports.h"
#include "tests/support/step_screens.h"
#include "tests/ui/modern/mviewer_fixture.h"

namespace mviewer_test {
namespace {

class ViewerSteps : public ViewerApp {
protected:
    std::int64_t statement_lines = 0, stock_lines = 0;

    void SetUp() override {
        ViewerApp::SetUp();
        statement_lines = reports::statement_step_lines();
        stock_lines = reports::stock_step_lines();
        reports::statement_step_lines() = 1;
        reports::stock_step_lines() = 1;
        voucher("Sales", 20260502, party, sales, 1180000, party);
        stock_journal(20260503, 2);
        stock_journal(20270105, 1);
        reports::forget_figures();
        reports::forget_stock_values();
    }
    void TearDown() override {
        reports::statement_step_lines() = statement_lines;
        reports::stock_step_lines() = stock_lines;
        ViewerApp::TearDown();
    }
    // The viewer of the balance sheet made and pushed; the App's work before
    // the first paint starts the run.
    mui::MReport* push_balance_sheet(int from = 20260401, int to = 20270331) {
        reports::RQuery q;
        q.key = "bs";
        q.from = from;
        q.to = to;
        return push_report(q);
    }
};

TEST_F(ViewerSteps, BalanceSheetWaitsForTheClosingStockWorkedOutInSteps) {
    mui::MReport* r = push_balance_sheet();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(h.top<ProgressScreen>(), nullptr) << "the run goes over the viewer";
    const auto& stack = h.app().screens;
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[stack.size() - 2].get(), r);
    EXPECT_EQ(r->title(), "Balance Sheet");
    EXPECT_TRUE(r->table.sections.empty());

    ASSERT_TRUE(stepscreens::run_out(h));
    h.repaint();
    EXPECT_EQ(h.top<mui::MReport>(), r);
    EXPECT_EQ(r->kit.error, "");
    reports::RQuery q = r->query;
    const reports::RTable direct = reports::run_report(books(), q);
    ASSERT_EQ(r->table.sections.size(), direct.sections.size());
    for (std::size_t s = 0; s < direct.sections.size(); ++s) {
        SCOPED_TRACE(s);
        ASSERT_EQ(r->table.sections[s].rows.size(), direct.sections[s].rows.size());
        for (std::size_t i = 0; i < direct.sections[s].rows.size(); ++i)
            EXPECT_EQ(r->table.sections[s].rows[i].cells, direct.sections[s].rows[i].cells);
        EXPECT_EQ(r->table.sections[s].total.cells, direct.sections[s].total.cells);
    }
    // The figures are remembered: the next run needs no steps.
    h.press(plat::VK_F5, false, true);
    EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
    EXPECT_EQ(h.top<mui::MReport>(), r);
}

// The statements run while tracing is on.
std::vector<std::string>* traced = nullptr;
int trace_statement(unsigned, void*, void* stmt, void*) {
    if (traced) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        traced->push_back(sql ? sql : "");
        sqlite3_free(sql);
    }
    return 0;
}

TEST_F(ViewerSteps, AfterTheStepsTheFirstPaintOnlyLaysTheTableOut) {
    struct Case {
        const char* name;
        int from, to;
        bool stock_remembered;  // only the ledger totals are left to the steps
    } cases[] = {
        {"first year, nothing remembered", 20260401, 20270331, false},
        {"second year, nothing remembered", 20270401, 20280331, false},
        {"second year, the stock already remembered", 20270401, 20280331, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports::forget_figures();
        reports::forget_stock_values();
        if (c.stock_remembered) {
            reports::RQuery q;
            q.key = "bs";
            q.from = c.from;
            q.to = c.to;
            reports::prefetch_stock(books(), reports::statement_stock_dates(books(), q));
        }
        const std::size_t depth = h.app().screens.size();
        mui::MReport* r = push_balance_sheet(c.from, c.to);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(h.top<ProgressScreen>(), nullptr);
        ASSERT_TRUE(stepscreens::run_out(h));

        std::vector<std::string> statements;
        traced = &statements;
        sqlite3_trace_v2(books().db.handle(), SQLITE_TRACE_STMT, trace_statement, nullptr);
        h.repaint();
        sqlite3_trace_v2(books().db.handle(), 0, nullptr, nullptr);
        traced = nullptr;
        ASSERT_EQ(h.top<mui::MReport>(), r);
        ASSERT_FALSE(r->table.sections.empty());
        for (const std::string& sql : statements) {
            EXPECT_EQ(sql.find("entries"), std::string::npos) << sql;
            EXPECT_EQ(sql.find("ledger_month"), std::string::npos) << sql;
            EXPECT_EQ(sql.find(" inv"), std::string::npos) << sql;
        }

        // The table is the one a build from nothing gives.
        reports::forget_figures();
        reports::forget_stock_values();
        const reports::RTable direct = reports::run_report(books(), r->query);
        ASSERT_EQ(r->table.sections.size(), direct.sections.size());
        for (std::size_t s = 0; s < direct.sections.size(); ++s) {
            SCOPED_TRACE(s);
            ASSERT_EQ(r->table.sections[s].rows.size(), direct.sections[s].rows.size());
            for (std::size_t i = 0; i < direct.sections[s].rows.size(); ++i)
                EXPECT_EQ(r->table.sections[s].rows[i].cells, direct.sections[s].rows[i].cells);
            EXPECT_EQ(r->table.sections[s].total.cells, direct.sections[s].total.cells);
        }
        ASSERT_TRUE(h.escape_to(depth));
    }
}

// Every statement, counted while tracing is on.
int counted = 0;
int count_statement(unsigned, void*, void*, void*) {
    ++counted;
    return 0;
}

// The last step of the run builds the report (and reads the difference in
// opening balances its link needs): the paint after the run asks the books
// nothing at all, and shows what a build from nothing shows.
TEST_F(ViewerSteps, AfterTheStepsAPaintRunsNoStatement) {
    // Openings that do not balance: the balance sheet and trial balance show
    // the difference and the link that puts it to capital.
    Ledger l = *books().ledger_by_id(bank);
    l.opening = 250000;
    books().save_ledger(l);
    struct Case {
        const char* name;
        const char* key;
        int from, to;
    } cases[] = {
        {"balance sheet, first year", "bs", 20260401, 20270331},
        {"balance sheet, second year", "bs", 20270401, 20280331},
        {"profit and loss", "pl", 20260401, 20270331},
        {"trial balance", "tb", 20260401, 20270331},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports::forget_figures();
        reports::forget_stock_values();
        const std::size_t depth = h.app().screens.size();
        reports::RQuery q;
        q.key = c.key;
        q.from = c.from;
        q.to = c.to;
        mui::MReport* r = push_report(q);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(h.top<ProgressScreen>(), nullptr) << "the figures are worked out in steps";
        // The run's slices as its timer runs them, with no paint between
        // them: the paint after the run is the first to see its end.
        for (int k = 0; k < 2000; ++k) {
            auto* ps = h.top<ProgressScreen>();
            if (!ps) break;
            ps->run_slice();
        }
        ASSERT_EQ(h.top<ProgressScreen>(), nullptr) << "the run ends";

        counted = 0;
        sqlite3_trace_v2(books().db.handle(), SQLITE_TRACE_STMT, count_statement, nullptr);
        h.repaint();
        h.repaint();
        sqlite3_trace_v2(books().db.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(counted, 0) << "statements run while painting";
        ASSERT_EQ(h.top<mui::MReport>(), r);
        EXPECT_EQ(r->kit.error, "");
        EXPECT_EQ(r->runs, 1);

        // What a viewer built at once (the figures remembered now) shows.
        mui::MReport direct(h.app(), r->query);
        direct.load();
        EXPECT_EQ(r->title(), direct.title());
        ASSERT_EQ(r->table.sections.size(), direct.table.sections.size());
        ASSERT_FALSE(r->table.sections.empty());
        for (std::size_t s = 0; s < direct.table.sections.size(); ++s) {
            SCOPED_TRACE(s);
            ASSERT_EQ(r->table.sections[s].rows.size(), direct.table.sections[s].rows.size());
            for (std::size_t i = 0; i < direct.table.sections[s].rows.size(); ++i)
                EXPECT_EQ(r->table.sections[s].rows[i].cells, direct.table.sections[s].rows[i].cells);
            EXPECT_EQ(r->table.sections[s].total.cells, direct.table.sections[s].total.cells);
            EXPECT_EQ(r->visible_rows(static_cast<int>(s)).size(),
                      direct.visible_rows(static_cast<int>(s)).size());
        }
        EXPECT_EQ(r->table.notes, direct.table.notes);
        EXPECT_EQ(r->opening_gap(), direct.opening_gap());
        if (std::string(c.key) != "pl") {
            EXPECT_NE(r->opening_gap(), 0) << "the openings' difference is shown";
        }
        ASSERT_TRUE(h.escape_to(depth));
    }
}

TEST_F(ViewerSteps, StoppedRunIsNotStartedAgainByAPaint) {
    mui::MReport* r = push_balance_sheet();
    ASSERT_NE(r, nullptr);
    h.advance(1);
    ASSERT_NE(h.top<ProgressScreen>(), nullptr);
    h.press(plat::VK_ESCAPE);
    h.type("y");
    h.pump();
    EXPECT_EQ(h.find<ProgressScreen>(), nullptr);
    ASSERT_EQ(h.top<mui::MReport>(), r);
    EXPECT_EQ(r->kit.error, "Stopped - the closing stock was not worked out");
    for (int i = 0; i < 3; ++i) h.repaint();
    EXPECT_EQ(h.find<ProgressScreen>(), nullptr);
    EXPECT_TRUE(r->table.sections.empty());
    h.press(plat::VK_F5, false, true);
    EXPECT_NE(h.top<ProgressScreen>(), nullptr) << "Alt+F5 starts it again";
    ASSERT_TRUE(stepscreens::run_out(h));
    h.repaint();
    EXPECT_FALSE(r->table.sections.empty());
}

// The branch-wise and tender-wise summaries of a large company work out
// their places' figures behind the progress screen, not in the click that
// opens them; the rows are those of a build from nothing, and are then
// remembered until the books change.
TEST_F(ViewerSteps, PlaceSummariesAreWorkedOutBehindTheProgressScreen) {
    Dim north;
    north.dkind = "Branch";
    north.name = "North";
    north.id = books().save_dim(north);
    Dim site;
    site.dkind = "Tender";
    site.name = "Site 4";
    site.branch = north.id;
    site.id = books().save_dim(site);
    Voucher v;
    v.vtype = books().vtype_by_name("Sales")->id;
    v.date = 20260610;
    v.branch = north.id;
    v.tender = site.id;
    Entry d, c;
    d.ledger = party;
    d.amount = 472000;
    c.ledger = sales;
    c.amount = -472000;
    v.entries = {d, c};
    books().save_voucher(v);
    for (const char* kind : {"Branch", "Tender"}) {
        SCOPED_TRACE(kind);
        reports::forget_figures();
        reports::forget_stock_values();
        const std::size_t depth = h.app().screens.size();
        reports::RQuery q;
        q.key = "dimsum";
        q.sub = kind;
        q.from = 20260401;
        q.to = 20270331;
        mui::MReport* r = push_report(q);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(h.top<ProgressScreen>(), nullptr) << "the places' figures are worked out in steps";
        ASSERT_TRUE(stepscreens::run_out(h));
        h.repaint();
        ASSERT_EQ(h.top<mui::MReport>(), r);
        EXPECT_EQ(r->kit.error, "");

        // Remembered: opened again, the rows come at once.
        h.press(plat::VK_F5, false, true);
        EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
        EXPECT_EQ(h.top<mui::MReport>(), r);

        reports::forget_figures();
        reports::forget_stock_values();
        const reports::RTable direct = reports::run_report(books(), q);
        ASSERT_EQ(r->table.sections.size(), 1u);
        ASSERT_EQ(direct.sections.size(), 1u);
        const reports::RSection &shown = r->table.sections[0], &built = direct.sections[0];
        ASSERT_EQ(shown.rows.size(), built.rows.size());
        ASSERT_GE(shown.rows.size(), 2u) << "North or Site 4, and the head office";
        for (std::size_t i = 0; i < built.rows.size(); ++i)
            EXPECT_EQ(shown.rows[i].cells, built.rows[i].cells);
        EXPECT_EQ(shown.total.cells, built.total.cells);
        EXPECT_EQ(shown.rows[0].cells[1], "4,720.00") << "the sale booked to North's Site 4";
        ASSERT_TRUE(h.escape_to(depth));
    }
}

}  // namespace
}  // namespace mviewer_test
