// Loads of a large company read behind the progress screen instead of inside
// a paint (the thresholds lowered so that the test company counts as large):
// the viewer's day book, Branches & Tenders with its places' closing stock,
// and Fixed Assets. Each ends with what the load in one piece gives; a
// stopped load says so, is not started again by the next paint, and starts
// again on its key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/progress_screen.h"
#include "platform/keys.h"
#include "reports/lists_flows.h"
#include "reports/report.h"
#include "reports/statement_steps.h"
#include "reports/stock_reports.h"
#include "tests/support/step_screens.h"
#include "tests/ui/modern/mcash_fixture.h"
#include "tests/ui/modern/mviewer_fixture.h"
#include "ui/modern/asset_book.h"
#include "ui/modern/assets.h"
#include "ui/modern/dims.h"
#include "ui/modern/helpers.h"

namespace mspeedA_test {
namespace {

// The rows of a table as the viewer shows and follows them.
std::string speed_rows_dump(const reports::RTable& t) {
    std::string out = t.title + "|" + t.subtitle + "|" + t.key + "\n";
    for (const reports::RSection& s : t.sections) {
        for (const std::string& h : s.headers) out += h + ";";
        out += "\n";
        for (const reports::RRow& r : s.rows) {
            out += std::to_string(r.level) + (r.italic ? "I " : "- ") + r.link + ":";
            for (const std::string& c : r.cells) out += " [" + c + "]";
            out += "\n";
        }
        for (const std::string& c : s.total.cells) out += " {" + c + "}";
        out += "\n";
    }
    return out;
}

class SpeedViewer : public mviewer_test::ViewerApp {
protected:
    std::int64_t day_book_limit = 0, statement_lines = 0;

    void SetUp() override {
        ViewerApp::SetUp();
        day_book_limit = mui::day_book_step_vouchers();
        statement_lines = reports::statement_step_lines();
        for (int d = 1; d <= 28; d += 3) {
            voucher("Sales", 20260500 + d, party, sales, 100000 + d, party, "Sold " + std::to_string(d));
            voucher("Payment", 20260500 + d, rent, cash, 5000 + d);
        }
        voucher("Payment", 20260531, rent, cash, 777);
        stock_journal(20260503, 2);
        stock_journal(20270105, 1);
    }
    void TearDown() override {
        mui::day_book_step_vouchers() = day_book_limit;
        reports::statement_step_lines() = statement_lines;
        ViewerApp::TearDown();
    }
    reports::RQuery day_book_query() {
        reports::RQuery q;
        q.key = "daybook";
        q.from = 20260501;
        q.to = 20260531;
        return q;
    }
    mui::MReport* push_day_book() {
        return push_report(day_book_query());
    }
};

// The steps count the period's vouchers ten days a step first (not in the
// click that opens the viewer, nor a busy month in one step), then read
// them, build the table, and fold its rows for the search a part a step
// (not all in the frame that shows it).
TEST_F(SpeedViewer, ALongDayBookIsReadInStepsAndGivesTheReportsRows) {
    const std::string whole = speed_rows_dump(reports::run_report(books(), day_book_query()));
    const std::int64_t vouchers = reports::day_book_voucher_count(books(), day_book_query());
    mui::day_book_step_vouchers() = 1;
    const std::size_t fold_rows = std::exchange(mui::viewer_fold_rows(), 5);
    mui::MReport* r = push_day_book();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(h.top<ProgressScreen>(), nullptr) << "the reading goes over the viewer, not into its paint";
    EXPECT_TRUE(r->table.sections.empty());
    EXPECT_EQ(r->title(), "Day Book");
    std::vector<std::string> said;  // what each step left on the progress screen
    ProgressScreen* ps = h.top<ProgressScreen>();
    ps->step = [inner = ps->step, &said](StepState& st) {
        const bool more = inner(st);
        said.push_back(st.text);
        return more;
    };
    ASSERT_TRUE(stepscreens::run_out(h));
    mui::viewer_fold_rows() = fold_rows;
    ASSERT_FALSE(said.empty());
    // 1-10, 11-20, 21-30 and 31 May, each the count so far.
    std::vector<std::string> counts;
    std::int64_t so_far = 0;
    for (const auto& [from, to] : {std::pair{20260501, 20260510}, std::pair{20260511, 20260520},
                                   std::pair{20260521, 20260530}, std::pair{20260531, 20260531}}) {
        reports::RQuery days = day_book_query();
        days.from = from;
        days.to = to;
        so_far += reports::day_book_voucher_count(books(), days);
        counts.push_back("Vouchers counted: " + std::to_string(so_far));
    }
    EXPECT_EQ(so_far, vouchers);
    ASSERT_GE(said.size(), counts.size());
    EXPECT_EQ(std::vector<std::string>(said.begin(), said.begin() + 4), counts);
    // Once counted, the reading starts with a step that makes room for them.
    const auto first_read = std::find_if(said.begin(), said.end(), [](const std::string& text) {
        return text.rfind("Vouchers read: ", 0) == 0;
    });
    ASSERT_NE(first_read, said.end());
    EXPECT_EQ(*first_read, "Vouchers read: 0");
    std::size_t folds = 0;
    for (const std::string& text : said) folds += text.rfind("Rows laid out: ", 0) == 0;
    h.repaint();
    ASSERT_EQ(h.top<mui::MReport>(), r);
    EXPECT_EQ(r->kit.error, "");
    EXPECT_EQ(speed_rows_dump(r->table), whole);
    // Five rows a step.
    EXPECT_EQ(folds, (r->table.sections[0].rows.size() + 4) / 5);
    EXPECT_EQ(said.back(), "Rows laid out: " + std::to_string(r->table.sections[0].rows.size()));
    EXPECT_EQ(r->visible_rows(0).size(), r->table.sections[0].rows.size() + 1);  // and the total
    // A search works on the rows read in steps.
    r->kit.focus_key("q");
    h.type("asha");
    h.repaint();
    EXPECT_EQ(r->visible_rows(0).size(), 11u);  // the ten sales and the total
}

// A list of more masters than the viewer builds in the click (the list of
// ledgers, the chart of accounts, the item list, the stock summary) is
// built in a step behind the progress screen and its rows folded in the
// next steps; it shows the rows of a build in one piece, and the search
// finds in them. A shorter list is built at once.
TEST_F(SpeedViewer, ALongListOfMastersIsBuiltBehindTheProgressScreen) {
    struct Case {
        const char* key;
        std::size_t limit;  // rows the viewer builds in the click
        bool steps;
        const char *search, *found;  // typed into the search, and a row it finds
    } cases[] = {{"ledgers", 3, true, "asha", "Asha Stores"},
                 {"coa", 3, true, "asha", "Asha Stores"},
                 {"items", 0, true, "steel", "Steel Rod"},
                 {"stock", 0, true, "steel", "Steel Rod"},
                 {"ledgers", 100000, false, "asha", "Asha Stores"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.steps ? ", long" : ", short"));
        reports::RQuery q;
        q.key = c.key;
        q.from = 20260401;
        q.to = 20270331;
        const std::string whole = speed_rows_dump(reports::run_report(books(), q));
        const std::size_t limit = std::exchange(reports::master_list_step_rows(), c.limit);
        const std::size_t fold_rows = std::exchange(mui::viewer_fold_rows(), 4);
        const std::size_t depth = h.app().screens.size();
        mui::MReport* r = push_report(q);
        ASSERT_NE(r, nullptr);
        std::vector<std::string> said;
        if (c.steps) {
            ProgressScreen* ps = h.top<ProgressScreen>();
            ASSERT_NE(ps, nullptr) << "the list is built behind the progress screen, not in the click";
            EXPECT_TRUE(r->table.sections.empty());
            ps->step = [inner = ps->step, &said](StepState& st) {
                const bool more = inner(st);
                said.push_back(st.text);
                return more;
            };
            ASSERT_TRUE(stepscreens::run_out(h));
            h.repaint();
        } else {
            EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
        }
        reports::master_list_step_rows() = limit;
        mui::viewer_fold_rows() = fold_rows;
        ASSERT_EQ(h.top<mui::MReport>(), r);
        EXPECT_EQ(r->kit.error, "");
        EXPECT_EQ(speed_rows_dump(r->table), whole);
        if (c.steps) {
            ASSERT_FALSE(said.empty());
            const std::size_t rows = r->table.sections[0].rows.size();
            ASSERT_GT(rows, 0u);
            EXPECT_EQ(said.back(), "Rows laid out: " + std::to_string(rows));
            // The step that builds the list lays out none; four rows a step after it.
            std::size_t folds = 0;
            for (const std::string& text : said)
                folds += text.rfind("Rows laid out: ", 0) == 0 && text != "Rows laid out: 0";
            EXPECT_EQ(said.front(), "Rows laid out: 0");
            EXPECT_EQ(folds, (rows + 3) / 4);
        }
        r->kit.focus_key("q");
        h.type(c.search);
        h.repaint();
        bool found = false;
        for (const mui::VisibleRow& v : r->visible_rows(0))
            found = found || (v.kind == 1 && v.row->cells[0].find(c.found) != std::string::npos);
        EXPECT_TRUE(found) << "the search finds " << c.found;
        ASSERT_TRUE(h.escape_to(depth));
    }
}

// A long report that leaves the screen is freed a part at a time on the
// timer once its last frame is shown, not in the key that closes it nor at
// once; a key in between frees no more than its own part.
TEST_F(SpeedViewer, ALongReportLeftIsFreedAPartATimeOnTheTimer) {
    mui::MReport* r = push_day_book();
    ASSERT_NE(r, nullptr);
    stepscreens::run_out(h);
    ASSERT_EQ(h.top<mui::MReport>(), r);
    ASSERT_FALSE(r->table.sections.empty());
    r->table.sections[0].rows.assign(reports::kSpareRowsMost * 3, reports::RRow({"a long row of a long report"}));
    App& app = h.app();
    app.pop();
    app.destroy_retired();
    ASSERT_EQ(app.free_parts.size(), 1u);
    h.press(plat::VK_DOWN);  // input meanwhile: the rows are still there
    EXPECT_EQ(app.free_parts.size(), 1u);
    int ticks = 0;
    while (!app.free_parts.empty() && ticks < 1000) {
        h.advance(1);
        ++ticks;
    }
    EXPECT_TRUE(app.free_parts.empty());
    EXPECT_GT(ticks, 1);
}

TEST_F(SpeedViewer, AShortDayBookIsBuiltAtOnce) {
    mui::MReport* r = push_day_book();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
    EXPECT_EQ(speed_rows_dump(r->table), speed_rows_dump(reports::run_report(books(), day_book_query())));
}

TEST_F(SpeedViewer, AStoppedDayBookSaysSoUntilAltF5) {
    mui::day_book_step_vouchers() = 1;
    mui::MReport* r = push_day_book();
    ASSERT_NE(h.top<ProgressScreen>(), nullptr);
    h.press(plat::VK_ESCAPE);
    h.type("y");
    h.pump();
    EXPECT_EQ(h.find<ProgressScreen>(), nullptr);
    ASSERT_EQ(h.top<mui::MReport>(), r);
    EXPECT_EQ(r->kit.error, "Stopped - the day book was not read");
    for (int i = 0; i < 3; ++i) h.repaint();
    EXPECT_EQ(h.find<ProgressScreen>(), nullptr);
    h.press(plat::VK_F5, false, true);
    EXPECT_NE(h.top<ProgressScreen>(), nullptr) << "Alt+F5 reads it again";
    ASSERT_TRUE(stepscreens::run_out(h));
    h.repaint();
    EXPECT_EQ(r->kit.error, "");
    EXPECT_EQ(speed_rows_dump(r->table), speed_rows_dump(reports::run_report(books(), day_book_query())));
}

// The rows of Branches & Tenders as the list shows them.
std::string dim_rows_text(const std::vector<reports::DimFigures>& rows) {
    std::string out;
    for (const reports::DimFigures& f : rows)
        out += f.name + " " + std::to_string(f.stock) + " " + std::to_string(f.nett_profit) + " " +
               std::to_string(f.difference) + "\n";
    return out;
}

struct DimStepCase {
    const char* name;
    bool branch_godowns;  // Pune and Nagpur have a godown each, Pune the goods of the first stock journal
};

const DimStepCase kDimStepCases[] = {{"godowns at the branches", true}, {"every godown the head office's", false}};

// The list's closing stock worked out in steps, place after place (the total
// and a head office that holds every godown sharing one walk), gives the
// rows worked out at once.
TEST_F(SpeedViewer, BranchesAndTendersWorkOutTheirPlacesStockInSteps) {
    Dim pune, nagpur;
    pune.name = "Pune";
    nagpur.name = "Nagpur";
    const std::int64_t p = books().save_dim(pune), n = books().save_dim(nagpur);
    bool moved = false;
    for (const DimStepCase& c : kDimStepCases) {
        SCOPED_TRACE(c.name);
        if (c.branch_godowns && !moved) {
            exec_sql(books().db, "INSERT INTO godowns(name,branch) VALUES('Pune Store'," + std::to_string(p) +
                                     "),('Nagpur Store'," + std::to_string(n) + ")");
            exec_sql(books().db, "UPDATE inv SET godown=(SELECT id FROM godowns WHERE name='Pune Store') WHERE "
                                 "id=(SELECT MIN(id) FROM inv WHERE role=2)");
            moved = true;
        } else if (!c.branch_godowns) {
            // Every line in the first godown; the first stock journal now
            // only makes its goods.
            exec_sql(books().db, "UPDATE inv SET godown=(SELECT MIN(id) FROM godowns)");
            exec_sql(books().db, "DELETE FROM godowns WHERE branch<>0");
            exec_sql(books().db, "UPDATE inv SET qty=0 WHERE id=(SELECT MIN(id) FROM inv WHERE role=1)");
        }
        books().load_masters();
        reports::forget_figures();
        reports::forget_stock_values();
        reports::statement_step_lines() = 1;
        h.app().push(mui::make_dim_list(h.app()));
        h.repaint();
        auto* list = h.find<mui::DimList>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(h.top<ProgressScreen>(), nullptr) << "the closing stock is worked out behind the progress screen";
        EXPECT_TRUE(list->rows.empty());
        ASSERT_TRUE(stepscreens::run_out(h));
        h.repaint();
        ASSERT_EQ(h.top<mui::DimList>(), list);
        const std::string shown = dim_rows_text(list->rows);
        // Opened again, everything is remembered: no steps.
        h.app().push(mui::make_dim_list(h.app()));
        h.repaint();
        EXPECT_EQ(h.find<ProgressScreen>(), nullptr);
        // The same rows worked out afresh in one piece.
        int from = 0, to = 0;
        mui::period_dates(h.app(), "This Financial Year", from, to);
        reports::forget_figures();
        reports::forget_stock_values();
        reports::statement_step_lines() = statement_lines;
        const std::string want = dim_rows_text(reports::dim_summary(books(), "Branch", from, to));
        EXPECT_EQ(shown, want);
        if (c.branch_godowns) {
            EXPECT_NE(want.find("Pune 2500 "), std::string::npos) << want;
        } else {
            EXPECT_NE(want.find("Head Office (no branch) 2500 "), std::string::npos) << want;
            EXPECT_NE(want.find("Total 2500 "), std::string::npos) << want;
        }
        h.app().retire_all();
        h.app().destroy_retired();
    }
}

class SpeedAssets : public mcash_test::McashApp {
protected:
    std::int64_t limit = 0;
    void SetUp() override {
        McashApp::SetUp();
        limit = mui::assets_step_vouchers();
        const std::int64_t tools = make_party("Tools Co");
        for (int i = 0; i < 230; ++i)
            asset_bill("Machine " + std::to_string(i % 7), i % 2 ? tools : 0, 100000 + i, 20260401 + i % 28, 10);
        h.app().period_to = 20270331;
    }
    void TearDown() override { mui::assets_step_vouchers() = limit; }

    static std::string shown(const mui::Assets& s) {
        std::string out = std::to_string(s.total_value) + " " + std::to_string(s.total_added) + " " +
                          std::to_string(s.total_book) + "\n";
        for (const quick::AssetRow& r : s.rows) out += r.name + " " + std::to_string(r.closing) + "\n";
        for (const quick::Txn& t : s.purchases) out += t.number + " " + t.party + " " + std::to_string(t.amount) + "\n";
        return out;
    }
};

TEST_F(SpeedAssets, FixedAssetsAreReadInStepsAsAtOnce) {
    mui::Assets& at_once = show<mui::Assets>("assets");
    const std::string want = shown(at_once);
    EXPECT_EQ(at_once.purchases.size(), 230u);
    h.press(plat::VK_ESCAPE);
    h.pump();
    mui::assets_step_vouchers() = 1;
    h.app().show_section("assets");
    h.repaint();
    auto* s = h.find<mui::Assets>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(h.top<ProgressScreen>(), nullptr) << "the reading runs behind the progress screen";
    EXPECT_TRUE(h.drawn_text_contains("Reading...") || s->purchases.empty());
    ASSERT_TRUE(stepscreens::run_out(h));
    h.repaint();
    EXPECT_EQ(shown(*s), want);
    EXPECT_FALSE(s->stopped());
}

TEST_F(SpeedAssets, AStoppedReadingSaysSoUntilCtrlR) {
    mui::assets_step_vouchers() = 1;
    h.app().show_section("assets");
    h.repaint();
    auto* s = h.find<mui::Assets>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(h.top<ProgressScreen>(), nullptr);
    h.press(plat::VK_ESCAPE);
    h.type("y");
    h.pump();
    ASSERT_EQ(h.top<mui::Assets>(), s);
    h.repaint();
    EXPECT_TRUE(s->stopped());
    EXPECT_TRUE(s->purchases.empty());
    EXPECT_EQ(count_drawn("Stopped - not read (Ctrl+R reads again)"), 2);
    EXPECT_EQ(count_drawn("Nothing bought in this period"), 0) << "an unread list is not an empty one";
    EXPECT_EQ(h.find<ProgressScreen>(), nullptr);
    h.press('R', true);
    h.repaint();
    ASSERT_TRUE(stepscreens::run_out(h));
    h.repaint();
    EXPECT_FALSE(s->stopped());
    EXPECT_EQ(s->purchases.size(), 230u);
}

}  // namespace
}  // namespace mspeedA_test
