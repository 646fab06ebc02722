// The final accounts of a company over the step threshold: the closing stock
// is walked behind the progress screen and the report then shows the table a
// direct build gives; reports that read no stock open at once; stopping the
// walk remembers nothing and a later opening is still right.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "app/app.h"
#include "app/painter.h"
#include "app/progress_screen.h"
#include "platform/canvas.h"
#include "reports/lists_flows.h"
#include "reports/screen.h"
#include "reports/statement_steps.h"
#include "tests/reports/steps/walk_company.h"
#include "tests/support/app_harness.h"
#include "tests/support/paint_statements.h"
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
        ASSERT_TRUE(h.escape_to(depth));
    }
}

// A list of more ledgers than the screen builds in a key (the chart of
// accounts, the list of ledgers after its totals) is built and laid out in a
// step behind the progress screen; it then shows the table of a direct
// build, its serial numbers and all. A shorter list is built at once.
TEST_F(StatementSteps, ALongListOfLedgersIsLaidOutBehindTheProgressScreen) {
    struct Case {
        const char* key;
        std::size_t limit;  // rows the screen builds in the key
        bool steps;
    } cases[] = {{"coa", 3, true}, {"ledgers", 3, true}, {"coa", 100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.steps ? ", long" : ", short"));
        forget_figures();
        const std::size_t limit = std::exchange(master_list_step_rows(), c.limit);
        const std::size_t depth = h.depth();
        open(c.key);
        ReportScreen* s = h.find<ReportScreen>();
        ASSERT_NE(s, nullptr);
        if (c.steps) {
            ASSERT_NE(h.top<ProgressScreen>(), nullptr) << "the list is laid out behind the progress screen";
            ASSERT_TRUE(run_out());
        } else {
            EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
        }
        master_list_step_rows() = limit;
        ASSERT_EQ(h.top<ReportScreen>(), s) << h.status();
        EXPECT_TRUE(s->table.notes.empty() || s->table.notes[0] != "Laying out the rows...");
        ASSERT_FALSE(s->table.sections.empty());
        EXPECT_EQ(s->table.sections[0].headers[0], "Sr");
        EXPECT_EQ(s->row_ids.size(), s->table.sections.size());
        expect_direct_table(*s);
        ASSERT_TRUE(h.escape_to(depth));
    }
}

// The list laid out behind the progress screen also lays out the texts of
// its first page there, in a step of their own: the frame that first shows
// the table (on a list of thousands of ledgers, a whole page of new texts)
// finds them in the text cache.
TEST_F(StatementSteps, ALongListsFirstPageIsLaidOutBeforeTheFrameThatShowsIt) {
    plat::Canvas scratch(1, 1);
    Painter measure(scratch, app().scale);
    // Other texts first push every earlier one out of the cache.
    for (std::size_t i = 0; i <= plat::text_cache_stats().max_entries; ++i) measure.text_width("filler " + std::to_string(i), 0);
    const std::size_t limit = std::exchange(master_list_step_rows(), 3);
    open("coa");
    ASSERT_NE(h.top<ProgressScreen>(), nullptr);
    // The run's slices, with no paint between them.
    int slices = 0;
    while (h.top<ProgressScreen>() && slices < 100) {
        app().progress_tick();
        ++slices;
    }
    master_list_step_rows() = limit;
    ReportScreen* s = h.top<ReportScreen>();
    ASSERT_NE(s, nullptr) << h.status();
    const RSection& list = s->table.sections.at(0);
    ASSERT_GT(list.rows.size(), 12u);
    const std::size_t made = plat::text_cache_stats().made;
    for (std::size_t r = 0; r < 12; ++r) {
        const RRow& row = list.rows[r];
        // The report screen's fonts: regular 0, semibold 1, italic 5.
        const int font = row.bold || row.band ? 1 : row.italic ? 5 : 0;
        for (const std::string& cell : row.cells) measure.text_width(cell, font);
    }
    for (const std::string& heading : list.headers) measure.text_width(heading, 3);
    EXPECT_EQ(plat::text_cache_stats().made, made) << "texts of the first rows laid out only when first drawn";
    // The frame then shows them.
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains(list.rows[1].cells.at(1))) << list.rows[1].cells.at(1);
}

// The branch-wise and tender-wise summaries work out their places' figures
// behind the progress screen, not in the key that opens them, give the rows
// of a build from nothing, and then open at once.
TEST_F(StatementSteps, PlaceSummariesWorkOutTheirRowsFirst) {
    Books& b = app().books;
    Dim north;
    north.dkind = "Branch";
    north.name = "North";
    north.id = b.save_dim(north);
    Dim site;
    site.dkind = "Tender";
    site.name = "Site 4";
    site.branch = north.id;
    site.id = b.save_dim(site);
    Ledger interest;
    interest.name = "Interest Received";
    interest.grp = b.group_id_by_name("Indirect Incomes");
    interest.id = b.save_ledger(interest);
    Voucher v;
    v.vtype = b.vtype_by_name("Receipt")->id;
    v.date = 20270710;
    v.branch = north.id;
    v.tender = site.id;
    Entry cash, income;
    cash.ledger = b.ledger_by_name("Cash")->id;
    cash.amount = 135000;
    income.ledger = interest.id;
    income.amount = -135000;
    v.entries = {cash, income};
    b.save_voucher(v);
    for (const char* kind : {"Branch", "Tender"}) {
        SCOPED_TRACE(kind);
        forget_figures();
        const std::size_t depth = h.depth();
        ReportOpen o;
        o.key = "dimsum";
        o.sub = kind;
        stepscreens::open_report(h, o);
        EXPECT_NE(h.top<ProgressScreen>(), nullptr) << h.status();
        ASSERT_TRUE(run_out());
        ReportScreen* s = h.top<ReportScreen>();
        ASSERT_NE(s, nullptr) << h.status();
        ASSERT_FALSE(s->table.sections.empty());
        ASSERT_FALSE(s->table.sections[0].rows.empty());
        const std::vector<std::string>& first = s->table.sections[0].rows[0].cells;
        EXPECT_NE(std::find(first.begin(), first.end(), "1,350.00"), first.end())
            << "the interest booked to North's Site 4";
        expect_direct_table(*s);
        ASSERT_TRUE(h.escape_to(depth));
        stepscreens::open_report(h, o);
        EXPECT_EQ(h.top<ProgressScreen>(), nullptr) << "opened again with the books as they were";
        ASSERT_TRUE(h.escape_to(depth));
    }
}

// The list of ledgers (closing balances from the books' beginning) and the
// cash and bank summary (the period's totals) of a large company work their
// ledger totals out behind the progress screen first, not in the key that
// opens them; then, remembered, they open at once.
TEST_F(StatementSteps, LedgerListAndCashBankWorkOutTheirTotalsFirst) {
    Books& b = app().books;
    for (const char* key : {"ledgers", "cashbank"}) {
        SCOPED_TRACE(key);
        forget_figures();
        const std::size_t depth = h.depth();
        open(key);
        ProgressScreen* ps = h.top<ProgressScreen>();
        ASSERT_NE(ps, nullptr) << h.status();
        EXPECT_EQ(ps->heading, "Working out the ledger totals");
        ASSERT_TRUE(run_out());
        ReportScreen* s = h.top<ReportScreen>();
        ASSERT_NE(s, nullptr) << h.status();
        for (const auto& [from, to] : statement_totals_periods(b, s->query))
            EXPECT_TRUE(totals_remembered(b, from, to)) << from << " " << to;
        EXPECT_FALSE(statement_totals_periods(b, s->query).empty());
        ASSERT_TRUE(h.escape_to(depth));
        open(key);
        EXPECT_EQ(h.top<ProgressScreen>(), nullptr) << "remembered: built at once";
        s = h.top<ReportScreen>();
        ASSERT_NE(s, nullptr);
        expect_direct_table(*s);
        ASSERT_TRUE(h.escape_to(depth));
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
        EXPECT_EQ(s->builds, 1) << "the work after the push starts the run";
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
        ASSERT_TRUE(h.escape_to(depth));
    }
}

// No paint of the report screen reads the books: the first opening of a
// large company's report (its first build, and the run of steps it starts),
// a change of its dates, Alt+F5, the detailed switch and the way back from
// a drill-down all build the report after the key, before the paint. The
// figures are those of a build from nothing; the cursor and the scroll stay.
TEST_F(StatementSteps, NoPaintReadsTheBooksAndTheCursorStays) {
    Books& b = app().books;
    // More expense ledgers than the screen shows, paid in both halves of the year.
    const std::int64_t cash = b.ledger_by_name("Cash")->id;
    for (int i = 1; i <= 60; ++i) {
        Ledger l;
        l.name = "Expense " + std::to_string(100 + i);
        l.grp = b.group_id_by_name("Indirect Expenses");
        const std::int64_t id = b.save_ledger(l);
        for (const int date : {20270601 + (i % 6) * 100, 20280210}) {
            if (date == 20280210 && i % 3 != 0) continue;
            Voucher v;
            v.vtype = b.vtype_by_name("Payment")->id;
            v.date = date;
            Entry d, c;
            d.ledger = id;
            d.amount = 10000 + 37 * i;
            c.ledger = cash;
            c.amount = -d.amount;
            v.entries = {d, c};
            b.save_voucher(v);
        }
    }
    const std::int64_t expenses = b.group_id_by_name("Indirect Expenses");
    enum Change { kOpen, kDates, kRefresh, kDetailed, kDrillAndBack };
    struct Case {
        const char* name;
        const char* key;
        Change change;
        int to;  // the period's end after the change
    } cases[] = {
        {"balance sheet, first opening", "bs", kOpen, 20280331},
        {"balance sheet, its end moved", "bs", kDates, 20271231},
        {"balance sheet, Alt+F5", "bs", kRefresh, 20280331},
        {"group, first opening", "group", kOpen, 20280331},
        {"group, its end moved", "group", kDates, 20271231},
        {"group, Alt+F5", "group", kRefresh, 20280331},
        {"group, Alt+F1 detailed", "group", kDetailed, 20280331},
        {"group, a ledger drilled into and back", "group", kDrillAndBack, 20280331},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget_figures();
        const std::size_t depth = h.depth();
        const bool group = std::string(c.key) == "group";
        ReportScreen* s = nullptr;
        {
            testsupport::PaintStatements painted(app());
            open(c.key, group ? expenses : 0);
            if (!group) {
                EXPECT_NE(h.top<ProgressScreen>(), nullptr) << "the figures are worked out in steps";
            }
            ASSERT_TRUE(run_out());
            h.repaint();
            s = h.top<ReportScreen>();
            ASSERT_NE(s, nullptr) << h.status();
            ASSERT_FALSE(s->table.sections.empty());
            if (group) {
                // A line far enough down that the screen has scrolled.
                for (int i = 0; i < 50; ++i) h.press(plat::VK_DOWN);
                h.repaint();
                EXPECT_GT(s->section_scroll[0], 0) << "the lines scrolled";
            }
            const std::vector<int> cursor = s->section_cursor, scroll = s->section_scroll;
            const int flat = s->flat_cursor, builds = s->builds;
            const RTable before = s->table;

            switch (c.change) {
            case kOpen: break;
            case kDates:
                h.press(plat::VK_F2, false, true);
                h.type("1-4-27");
                h.press(plat::VK_RETURN);
                h.type("31-12-27");
                h.press(plat::VK_RETURN);
                break;
            case kRefresh: h.press(plat::VK_F5, false, true); break;
            case kDetailed: h.press(plat::VK_F1, false, true); break;
            case kDrillAndBack: {
                h.press(plat::VK_RETURN);
                ASSERT_TRUE(run_out());
                h.repaint();
                auto* drilled = h.top<ReportScreen>();
                ASSERT_NE(drilled, nullptr);
                ASSERT_NE(drilled, s) << "a line of the group opens its ledger";
                EXPECT_FALSE(drilled->table.sections.empty());
                h.press(plat::VK_ESCAPE);
                break;
            }
            }
            ASSERT_TRUE(run_out());
            h.repaint();
            h.repaint();
            ASSERT_EQ(h.top<ReportScreen>(), s) << h.status();
            EXPECT_TRUE(painted.sql.empty()) << painted.sql.size() << " statements in paints, the first: "
                                             << (painted.sql.empty() ? "" : painted.sql.front());
            EXPECT_EQ(s->query.to, c.to);
            EXPECT_EQ(s->query.detailed, c.change == kDetailed);
            if (c.change != kOpen) {
                EXPECT_GT(s->builds, builds) << "the change built the report again";
            }
            // The place in the lines is kept.
            EXPECT_EQ(s->section_cursor, cursor);
            EXPECT_EQ(s->section_scroll, scroll);
            EXPECT_EQ(s->flat_cursor, flat);
            if (c.change == kOpen || c.change == kRefresh || c.change == kDrillAndBack) {
                ASSERT_EQ(before.sections.size(), s->table.sections.size());
                for (std::size_t i = 0; i < before.sections.size(); ++i) {
                    ASSERT_EQ(before.sections[i].rows.size(), s->table.sections[i].rows.size());
                    for (std::size_t r = 0; r < before.sections[i].rows.size(); ++r)
                        EXPECT_EQ(before.sections[i].rows[r].cells, s->table.sections[i].rows[r].cells);
                    EXPECT_EQ(before.sections[i].total.cells, s->table.sections[i].total.cells);
                }
            }
        }
        expect_direct_table(*s);
        ASSERT_TRUE(h.escape_to(depth));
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
    ASSERT_TRUE(h.escape_to(depth));

    open("bs");
    EXPECT_NE(h.top<ProgressScreen>(), nullptr);
    ASSERT_TRUE(run_out());
    ASSERT_NE(h.top<ReportScreen>(), nullptr);
    expect_direct_table(*h.top<ReportScreen>());
}

}  // namespace
