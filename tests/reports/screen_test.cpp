// The classic report screen driven by keys on the fixture company: drilling
// down and back, the period keys, copying, selected and hidden lines kept by
// what the row is across rebuilds, deleting the vouchers of selected lines,
// the view_reports right, and golden images at 1280 x 800.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "app/joins.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/util.h"
#include "reports/screen.h"
#include "tests/reports/fixture.h"
#include "tests/support/app_harness.h"
#include "tests/ui/classic/png_image.h"

using namespace reports;
namespace fs = std::filesystem;

namespace {

// Each test gets its own harness and its own fixture company. The tests press keys on the running
// app and then read what the screen holds (query, table, selection, error text) along with the
// harness's status, clipboard, depth and drawn text.
class ReportScreenTest : public ::testing::Test {
public:
    testsupport::AppHarness h;
    rt::Fixture fx;

    App& app() { return h.app(); }

    // The folder has to exist before the fixture makes its database there. The fixture works on
    // the books directly, so the app's own state (open company, today, period) is set by hand: the
    // financial year from 1 April 2027 to 31 March 2028, with today on its last day.
    void SetUp() override {
        const fs::path folder = h.home() / "Data" / "10001";
        fs::create_directories(folder);
        fx = rt::build_fixture(app().books, (folder / "books.db").string());
        app().company_open = true;
        app().today = 20280331;
        app().books.working_date = 20280331;
        app().period_from = 20270401;
        app().period_to = 20280331;
    }

    // Zero dates leave the period to the app, so "tb" opened without any starts at 20270401. Gives
    // nullptr when no screen is made, which the rights test relies on. The app owns the pushed
    // screen, so the pointer holds only while that screen is on the stack.
    ReportScreen* open(const std::string& key, int from = 0, int to = 0, std::int64_t id = 0) {
        ReportOpen o;
        o.key = key;
        o.from = from;
        o.to = to;
        o.id = id;
        auto s = classic_report_screen(app(), o);
        if (!s) return nullptr;
        app().push(std::move(s));
        h.repaint();
        return h.top<ReportScreen>();
    }

    // Reads the first section only, so the table must have one. For a voucher line the id starts
    // after the link's first 8 characters, which is why the tests pass c_str() + 8 to atoll.
    static std::vector<std::string> links(ReportScreen* s) {
        std::vector<std::string> out;
        for (const RRow& r : s->table.sections[0].rows) out.push_back(r.link);
        return out;
    }
};

TEST_F(ReportScreenTest, DrillsFromTheTrialBalanceToAVoucherAndBack) {
    ReportScreen* tb = open("tb");
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->title(), "Trial Balance");
    EXPECT_EQ(tb->query.from, 20270401);
    EXPECT_TRUE(h.drawn_text_contains("Grand Total"));
    // Capital Account -> its group summary -> the ledger's months -> a month.
    h.press(plat::VK_RETURN);
    ReportScreen* group = h.top<ReportScreen>();
    ASSERT_NE(group, tb);
    EXPECT_EQ(group->query.key, "group");
    h.press(plat::VK_RETURN);
    ReportScreen* months = h.top<ReportScreen>();
    EXPECT_EQ(months->query.key, "lmonth");
    EXPECT_EQ(months->query.id, fx.capital);
    h.press(plat::VK_ESCAPE);
    h.press(plat::VK_ESCAPE);
    // Comparing pointers shows that Escape uncovers the very screen that was left, not a new one
    // of the same report.
    EXPECT_EQ(h.top<ReportScreen>(), tb);
    // Bank ledger vouchers: Enter on a voucher line opens the voucher.
    ReportScreen* lv = open("ledger", 20270401, 20270430, fx.bank);
    ASSERT_NE(lv, nullptr);
    ASSERT_FALSE(lv->table.sections[0].rows.empty());
    const std::size_t depth = h.depth();
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.depth(), depth + 1) << h.status();
    // The voucher's screen is not a ReportScreen, so the typed lookup gives nullptr although the
    // stack is one deeper.
    EXPECT_EQ(h.top<ReportScreen>(), nullptr);
}

TEST_F(ReportScreenTest, PeriodKeysMoveByThePeriodsLength) {
    // A period of whole months moves by that many months, and a week by its seven days: 5-11 March
    // becomes 12-18 March. A part quarter, 1 April to 15 June, touches three months and so moves
    // on to the full quarter July to September.
    struct Case {
        const char* name;
        int from, to, key;
        int want_from, want_to;
    } cases[] = {
        {"quarter forward", 20260401, 20260630, plat::VK_NEXT, 20260701, 20260930},
        {"week forward", 20260305, 20260311, plat::VK_NEXT, 20260312, 20260318},
        {"part quarter forward", 20260401, 20260615, plat::VK_NEXT, 20260701, 20260930},
        {"month back over the year", 20260101, 20260131, plat::VK_PRIOR, 20251201, 20251231},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportScreen* s = open("daybook", c.from, c.to);
        h.press(c.key);
        EXPECT_EQ(s->query.from, c.want_from);
        EXPECT_EQ(s->query.to, c.want_to);
        // Closes this case's day book, so the next case starts from the same stack.
        h.press(plat::VK_ESCAPE);
    }
}

TEST_F(ReportScreenTest, CopyGivesTabSeparatedLinesWithCrLf) {
    ReportScreen* s = open("ledger", 20270401, 20270430, fx.bank);
    h.press(plat::VK_DOWN);
    h.ctrl('C');
    // The cursor starts on row 0 and one Down puts it on row 1. With nothing selected, Ctrl+C
    // takes the cursor's line.
    const RRow& r = s->table.sections[0].rows[1];
    std::string want;
    for (std::size_t i = 0; i < r.cells.size(); ++i) {
        if (i) want += '\t';
        // Blanks around a cell's text are not copied, so the expected line is built from trimmed
        // cells.
        want += trim(r.cells[i]);
    }
    EXPECT_EQ(h.clipboard(), want + "\r\n");
    EXPECT_EQ(h.status(), "1 line(s) copied");
    // Space selects the line and leaves the cursor where it is, so rows 1 and 2 end up selected
    // and the copy takes both.
    h.type(" ");
    h.press(plat::VK_DOWN);
    h.type(" ");
    h.ctrl('C');
    EXPECT_EQ(h.status(), "2 line(s) copied");
    const std::string copied = h.clipboard();
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 2);
}

TEST_F(ReportScreenTest, FilterKeepsTheMatchingLinesAndTheWholePeriodsTotals) {
    ReportScreen* s = open("ledger", 20270401, 20280331, fx.bank);
    // Copied before the filter is set, because the rebuild replaces the table. The filter narrows
    // the rows but must leave this closing total as it was.
    const std::string total = s->table.sections[0].total.cells.back();
    h.ctrl('F');
    h.type("Ravi");
    h.press(plat::VK_RETURN);
    ASSERT_EQ(h.top<ReportScreen>(), s);
    EXPECT_EQ(s->query.filter, "Ravi");
    ASSERT_FALSE(s->table.sections[0].rows.empty());
    for (const RRow& r : s->table.sections[0].rows) EXPECT_NE(r.cells[2].find("Ravi"), std::string::npos);
    EXPECT_EQ(s->table.sections[0].total.cells.back(), total);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("[Filter: Ravi]"));
}

TEST_F(ReportScreenTest, HiddenLinesStayWithTheirVoucherWhenRowsMove) {
    ReportScreen* s = open("daybook", 20270401, 20270430);
    const std::vector<std::string> before = links(s);
    // The rows are indexed below, so a shorter fixture must stop the test here.
    ASSERT_GE(before.size(), 6u);
    h.press(plat::VK_DOWN);
    h.press(plat::VK_DOWN);
    h.ctrl('R');
    const std::vector<std::string> hidden = links(s);
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), before[2]), 0);
    // A voucher above it goes: positions shift, the hidden voucher stays hidden
    // and the voucher that took its place is shown.
    app().books.delete_voucher(std::atoll(before[0].c_str() + 8));
    // The voucher was deleted through the books, not the screen, so Alt+F5 is needed to rebuild
    // the rows.
    h.press(plat::VK_F5, false, true);
    const std::vector<std::string> after = links(s);
    EXPECT_EQ(std::count(after.begin(), after.end(), before[2]), 0);
    // Were hiding kept by position, index 2 would now be before[3]: that voucher would vanish and
    // before[2] would come back.
    EXPECT_EQ(std::count(after.begin(), after.end(), before[3]), 1);
    // Two fewer: one voucher deleted and one hidden.
    EXPECT_EQ(after.size(), before.size() - 2);
    // Printing and export leave it out as well; Ctrl+U brings it back.
    h.ctrl('U');
    EXPECT_EQ(h.status(), "Last hidden line(s) shown again");
    const std::vector<std::string> shown = links(s);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), before[2]), 1);
}

TEST_F(ReportScreenTest, DeleteTakesExactlyTheSelectedVouchersAfterARebuild) {
    ReportScreen* s = open("daybook", 20270401, 20270430);
    const std::vector<std::string> before = links(s);
    // Indexes up to before[5] are used below.
    ASSERT_GE(before.size(), 6u);
    h.press(plat::VK_DOWN);
    h.type(" ");
    h.press(plat::VK_DOWN);
    h.press(plat::VK_DOWN);
    h.type(" ");
    // Down, Space, Down, Down, Space selects rows 1 and 3.
    EXPECT_EQ(s->selected.size(), 2u);
    // Another voucher goes before the user deletes: the rows shift.
    app().books.delete_voucher(std::atoll(before[0].c_str() + 8));
    s->refresh();
    // With row 0 gone, the selected vouchers stand at positions 0 and 2. A selection kept by
    // position would now name before[2] and before[4], and the wrong vouchers would be deleted.
    EXPECT_EQ(s->marked_voucher_ids(),
              (std::vector<std::int64_t>{std::atoll(before[1].c_str() + 8), std::atoll(before[3].c_str() + 8)}));
    h.alt('D');
    h.press(plat::VK_RETURN);  // "Delete 2 vouchers?" Yes
    // The deletion may need the clock to move before the report is on top again, so time is
    // advanced at most 20 times.
    for (int i = 0; i < 20 && h.top<ReportScreen>() != s; ++i) h.advance(100);
    EXPECT_EQ(h.status(), "2 vouchers deleted");
    for (int k : {1, 3}) EXPECT_THROW(app().books.load_voucher(std::atoll(before[k].c_str() + 8)), std::runtime_error);
    // The neighbours must survive, above all 2 and 4, which a selection by position would have
    // taken.
    for (int k : {2, 4, 5}) EXPECT_NO_THROW(app().books.load_voucher(std::atoll(before[k].c_str() + 8)));
    EXPECT_TRUE(s->selected.empty());
    // Nothing selected on a line without a voucher.
    ReportScreen* tb = open("tb");
    (void)tb;
    h.alt('D');
    EXPECT_EQ(h.status(), "No voucher on the selected lines");
}

TEST_F(ReportScreenTest, VoucherTypeChangeDuplicateAndMonthWise) {
    ReportScreen* db = open("daybook", 20270401, 20270430);
    const std::size_t depth = h.depth();
    h.press(plat::VK_F6);
    ASSERT_EQ(h.top<ReportScreen>(), nullptr);  // the pick list
    h.type("Payment");
    h.press(plat::VK_RETURN);
    ReportScreen* pay = h.top<ReportScreen>();
    ASSERT_NE(pay, nullptr);
    EXPECT_NE(pay, db);
    EXPECT_EQ(pay->query.sub, "Payment");
    EXPECT_EQ(pay->title(), "Payment Register");
    // The register takes the day book's place on the stack, so the depth does not grow with each
    // change of type.
    EXPECT_EQ(h.depth(), depth);  // the day book it came from is gone
    // F4: the month-wise register of the type.
    h.press(plat::VK_F4);
    EXPECT_EQ(h.top<ReportScreen>()->query.key, "register");
    EXPECT_EQ(h.depth(), depth);
    h.press(plat::VK_ESCAPE);
    // Alt+2 needs a voucher line; on one it opens a copy of the voucher.
    open("tb");
    h.alt('2');
    EXPECT_EQ(h.status(), "Alt+2 duplicates a voucher: put the cursor on a voucher line");
    open("daybook", 20270401, 20270430);
    const std::size_t before = h.depth();
    h.alt('2');
    EXPECT_EQ(h.depth(), before + 1) << h.status();
}

TEST_F(ReportScreenTest, EveryReportNeedsTheViewReportsRight) {
    ReportScreen* s = open("tb");
    ASSERT_NE(s, nullptr);
    // The report was opened while the right was still held. What follows checks that each key asks
    // for it again, not just the opening.
    app().role = "Data Entry";  // a role whose rights lack view_reports
    app().rights.clear();
    EXPECT_FALSE(app().has_right("view_reports"));
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.top<ReportScreen>(), s);
    EXPECT_EQ(h.status(), kNoReportRight);
    h.ctrl('C');
    EXPECT_EQ(h.clipboard(), "");
    h.alt('E');
    EXPECT_EQ(h.status(), kNoReportRight);
    h.press(plat::VK_F5, false, true);
    EXPECT_EQ(s->error_text, kNoReportRight);
    // The rebuild without the right also empties the table, so figures built earlier do not stay
    // on the screen.
    EXPECT_TRUE(s->table.sections.empty());
    EXPECT_EQ(open("bs"), nullptr);
}

TEST_F(ReportScreenTest, PrintAndExportKeysOpenTheirForms) {
    open("tb");
    for (const auto& [k, title] : {std::pair{'P', "Print: Trial Balance"}, std::pair{'E', "Export: Trial Balance"}}) {
        h.alt(k);
        EXPECT_EQ(h.top_title(), title);
        // Closes the form so the next key reaches the trial balance again.
        h.press(plat::VK_ESCAPE);
    }
}

// The trial balance and the balance sheet drawn at 1280 x 800 against
// committed images (KP_UPDATE_FIXTURES=1 writes new ones).
TEST_F(ReportScreenTest, TrialBalanceAndBalanceSheetLookAsCommitted) {
    // The theme, canvas size and scale are all fixed here, since a change in any of them would
    // change the pixels compared.
    apply_theme("Kesto", false);
    for (const char* key : {"tb", "bs"}) {
        SCOPED_TRACE(key);
        ReportScreen* s = open(key);
        ASSERT_NE(s, nullptr);
        const int W = 1280, H = 800;
        plat::Canvas canvas(W, H);
        {
            Painter p(canvas, 1.0);
            s->paint(p, plat::Rect{0, 0, W, H});
        }
        EXPECT_TRUE(toolkit_test::matches_golden(canvas, std::string("report_") + key));
        h.press(plat::VK_ESCAPE);
    }
}

}  // namespace
