// The viewer never reads the books in a paint: the first opening of a large
// company's report, a change of its dates, Alt+F5, the detailed switch and
// the way back from a drill-down all run the report after the key (behind
// the progress screen when its figures must be worked out), before the paint
// that shows it. The figures are those of a build from nothing, and the
// chosen row and the scroll stay where they were.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/progress_screen.h"
#include "platform/keys.h"
#include "reports/statement_steps.h"
#include "reports/stock_reports.h"
#include "tests/support/paint_statements.h"
#include "tests/support/step_screens.h"
#include "tests/ui/modern/mviewer_fixture.h"

namespace mviewer_test {
namespace {

class ViewerPaint : public ViewerApp {
protected:
    std::int64_t statement_lines = 0, stock_lines = 0;
    std::int64_t expenses = 0;  // the group Indirect Expenses

    void SetUp() override {
        ViewerApp::SetUp();
        // Every company counts as large: its statements go through the steps.
        statement_lines = std::exchange(reports::statement_step_lines(), 1);
        stock_lines = std::exchange(reports::stock_step_lines(), 1);
        voucher("Sales", 20260502, party, sales, 1180000, party);
        stock_journal(20260503, 2);
        stock_journal(20270105, 1);
        // More expense ledgers than a card shows, paid in both halves of the year.
        for (int i = 1; i <= 36; ++i) {
            const std::int64_t l = ledger("Expense " + std::to_string(100 + i), "Indirect Expenses");
            voucher("Payment", 20260601 + (i % 6) * 100, l, cash, 10000 + 37 * i);
            if (i % 3 == 0) voucher("Payment", 20270210, l, bank, 5000 + 11 * i);
        }
        expenses = books().group_id_by_name("Indirect Expenses");
    }
    void TearDown() override {
        reports::statement_step_lines() = statement_lines;
        reports::stock_step_lines() = stock_lines;
        reports::forget_figures();
        reports::forget_stock_values();
        ViewerApp::TearDown();
    }
    void enter_in(mui::MReport& r, const std::string& key, const std::string& text) {
        r.kit.focus_key(key);
        h.type(text);
        h.press(plat::VK_RETURN);
    }
    static void expect_same_cells(const reports::RTable& want, const reports::RTable& got) {
        ASSERT_EQ(want.sections.size(), got.sections.size());
        ASSERT_FALSE(want.sections.empty());
        for (std::size_t s = 0; s < want.sections.size(); ++s) {
            SCOPED_TRACE(s);
            ASSERT_EQ(want.sections[s].rows.size(), got.sections[s].rows.size());
            for (std::size_t i = 0; i < want.sections[s].rows.size(); ++i)
                EXPECT_EQ(want.sections[s].rows[i].cells, got.sections[s].rows[i].cells) << "row " << i;
            EXPECT_EQ(want.sections[s].total.cells, got.sections[s].total.cells);
        }
    }
};

TEST_F(ViewerPaint, NoPaintReadsTheBooksAndTheChosenRowStays) {
    enum Change { kOpen, kDates, kRefresh, kDetailed, kDrillAndBack };
    struct Case {
        const char* name;
        const char* key;
        Change change;
        int to;  // the period's end after the change
    } cases[] = {
        {"balance sheet, first opening", "bs", kOpen, 20270331},
        {"balance sheet, its end moved", "bs", kDates, 20261231},
        {"balance sheet, Alt+F5", "bs", kRefresh, 20270331},
        {"group, first opening", "group", kOpen, 20270331},
        {"group, its end moved", "group", kDates, 20261231},
        {"group, Alt+F5", "group", kRefresh, 20270331},
        {"group, Alt+F1 detailed", "group", kDetailed, 20270331},
        {"group, a ledger drilled into and back", "group", kDrillAndBack, 20270331},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports::forget_figures();
        reports::forget_stock_values();
        const std::size_t depth = h.app().screens.size();
        const bool group = std::string(c.key) == "group";
        mui::MReport* r = nullptr;
        {
            testsupport::PaintStatements painted(h.app());
            reports::RQuery q;
            q.key = c.key;
            q.id = group ? expenses : 0;
            q.from = 20260401;
            q.to = 20270331;
            auto made = mui::make_mreport(h.app(), q);
            r = dynamic_cast<mui::MReport*>(made.get());
            ASSERT_NE(r, nullptr);
            h.app().push(std::move(made));
            h.repaint();
            if (!group) {
                EXPECT_NE(h.top<ProgressScreen>(), nullptr) << "the figures are worked out in steps";
            }
            ASSERT_TRUE(stepscreens::run_out(h));
            h.repaint();
            ASSERT_EQ(h.top<mui::MReport>(), r);
            ASSERT_FALSE(r->table.sections.empty());
            if (group) {
                // A row far enough down that the card has scrolled.
                for (int i = 0; i < 24; ++i) h.press(plat::VK_DOWN);
                h.repaint();
                EXPECT_GT(r->top_row, 0) << "the card scrolled";
            }
            const int selected = r->selected, top_row = r->top_row, runs = r->runs;
            const reports::RTable before = r->table;

            switch (c.change) {
            case kOpen: break;
            case kDates: enter_in(*r, "to", "31-12-26"); break;
            case kRefresh: h.press(plat::VK_F5, false, true); break;
            case kDetailed: h.press(plat::VK_F1, false, true); break;
            case kDrillAndBack: {
                ASSERT_GE(selected, 0);
                h.press(plat::VK_RETURN);
                ASSERT_TRUE(stepscreens::run_out(h));
                h.repaint();
                auto* drilled = h.top<mui::MReport>();
                ASSERT_NE(drilled, nullptr);
                ASSERT_NE(drilled, r) << "a row of the group opens its ledger";
                EXPECT_FALSE(drilled->table.sections.empty());
                h.press(plat::VK_ESCAPE);
                break;
            }
            }
            ASSERT_TRUE(stepscreens::run_out(h));
            h.repaint();
            h.repaint();
            ASSERT_EQ(h.top<mui::MReport>(), r);
            EXPECT_TRUE(painted.sql.empty()) << painted.sql.size() << " statements in paints, the first: "
                                             << (painted.sql.empty() ? "" : painted.sql.front());
            EXPECT_EQ(r->query.to, c.to);
            EXPECT_EQ(r->query.detailed, c.change == kDetailed);
            if (c.change != kOpen) {
                EXPECT_GT(r->runs, runs) << "the change ran the report again";
            }
            EXPECT_EQ(r->kit.error, "");
            // The place in the list is kept.
            EXPECT_EQ(r->selected, selected);
            EXPECT_EQ(r->top_row, top_row);
            if (c.change == kOpen || c.change == kRefresh || c.change == kDrillAndBack)
                expect_same_cells(before, r->table);
        }
        // What a build from nothing shows.
        reports::forget_figures();
        reports::forget_stock_values();
        expect_same_cells(reports::run_report(books(), r->query), r->table);
        ASSERT_TRUE(h.escape_to(depth));
    }
}

}  // namespace
}  // namespace mviewer_test
