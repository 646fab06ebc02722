// The branch and tender list: its two modes with their columns, figures and
// second column, the narrow layout without Expenses, the empty company, the
// keys, the link row's guards, the place reports, "Work here" (also refused
// to a login locked to a place) and loading once per change, never per frame.
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/painter.h"
#include "app/theme.h"
#include "platform/canvas.h"
#include "reports/screen.h"
#include "tests/ui/modern/dims_fixture.h"
#include "ui/classic/form_editor.h"
#include "ui/modern/look.h"
#include "ui/modern/mreport.h"

namespace mdims_test {
namespace {

using mui::DimForm;
using mui::DimList;
using mui::DimOpenForm;

// Jaipur: income 1,000.00 in cash, two godowns of its own and a tender's
// site; Ajmer: rent 300.00 paid in cash, one godown; Kota: no godown.
// Tenders: "Road NH8" of the head office without a status, "Canal Works"
// run by Jaipur and on hold.
class DimsListTest : public DimsApp {
protected:
    // Ids of the places, filled by SetUp and compared in the tests with what the list hands on; 0
    // stands for no place, so a test that ran without them would not match a real row.
    std::int64_t jaipur = 0, ajmer = 0, kota = 0, road = 0, canal = 0;

    // Builds the whole company before any list is opened. Amounts are in paise: 100000 is the
    // 1,000.00 that the tests expect for Jaipur, and the -30000 booked against the rent is 300.00
    // going out of cash.
    void SetUp() override {
        DimsApp::SetUp();
        jaipur = make_branch("Jaipur");
        ajmer = make_branch("Ajmer");
        kota = make_branch("Kota");
        // A second godown for Jaipur, beside the one that came with the branch. The list must then
        // say "2 godowns": the site of Canal Works is not counted, although Jaipur runs that
        // tender.
        Godown extra;
        extra.name = "Jaipur Back Store";
        extra.branch = jaipur;
        books().save_godown(extra);
        // Takes away the godown that Kota got when it was made, so that one row covers the count
        // of zero ("0 godowns").
        books().delete_master("godown", books().place_godown(kota, 0));
        road = make_tender("Road NH8");
        canal = make_tender("Canal Works", jaipur, "On hold");
        const std::int64_t sales = make_ledger("Counter Sales", "Sales Accounts");
        const std::int64_t rent = make_ledger("Shop Rent", "Indirect Expenses");
        receipt(sales, 100000, jaipur);
        receipt(rent, -30000, ajmer);
        // Comes after the last entry and before the first list, so that no figures worked out
        // earlier can stand in for the ones just booked.
        reports::forget_figures();
    }
    // Picks a choice of the list field by typing its label.
    void choose(const std::string& key, const std::string& label) {
        DimList* list = h.top<DimList>();
        // A failed ASSERT leaves only this helper, not the test that called it; the checks after
        // the call still run. The list must be the top screen, so whatever a test opened over it
        // has to be popped first.
        ASSERT_NE(list, nullptr);
        list->kit.focus_key(key);
        enter(label);
    }
};

TEST_F(DimsListTest, EachModeShowsItsColumnsRowsAndSecondColumn) {
    // Each case gives texts that must be drawn and texts that must not. The absent ones are mainly
    // headings and rows of the other mode, plus Expenses, which has no room at this width.
    struct Case {
        const char* name;
        const char* show;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"branches",
         "Branches",
         {"Branch", "Godowns", "Income", "Net Profit", "Cash & Bank", "Stock", "Jaipur", "Ajmer", "Kota",
          "Head Office (no branch)", "Total", "2 godowns", "1 godown", "0 godowns"},
         {"Tender / site", "Road NH8", "Expenses"}},
        {"tenders",
         "Tenders / sites",
         {"Tender / site", "Run by / status", "Road NH8", "Canal Works", "Not in a tender", "Total",
          "Head Office  \u00b7  Running", "Jaipur  \u00b7  On hold"},
         {"Godowns", "Kota", "Expenses"}},
    };
    show_list();
    // Both cases run on the same open list, so the second one also proves that changing the mode
    // leaves nothing of the first behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose("show", c.show);
        h.repaint();
        for (const std::string& s : c.present) EXPECT_GE(count_drawn(s), 1) << s;
        for (const std::string& s : c.absent) EXPECT_EQ(count_drawn(s), 0) << s;
    }
}

TEST_F(DimsListTest, RowFiguresFollowTheEntriesWithProfitColoured) {
    show_list();
    // Narrow: name, godowns, income, net profit, cash & bank, stock, buttons.
    const auto j = row_of("Jaipur");
    // Ten texts: name, godowns, four figures (indexes 2 to 5) and four buttons (6 to 9). The count
    // is asserted first because every index below depends on it.
    ASSERT_EQ(j.size(), 10u);
    EXPECT_EQ(j[6].text, "P&L");
    EXPECT_EQ(j[7].text, "Bal. Sheet");
    EXPECT_EQ(j[8].text, "Work here");
    EXPECT_EQ(j[9].text, "Edit");
    EXPECT_EQ(j[2].text, "\u20b9 1,000.00");
    // Jaipur has income and no expense, so income, net profit and cash all come to 100000 paise,
    // shown as 1,000.00.
    EXPECT_EQ(j[3].text, "\u20b9 1,000.00");
    EXPECT_EQ(j[3].color, mui::good_colour());
    EXPECT_EQ(j[4].text, "\u20b9 1,000.00");
    const auto a = row_of("Ajmer");
    ASSERT_GE(a.size(), 7u);
    EXPECT_EQ(a[2].text, "\u20b9 0.00");
    // Ajmer has only the rent: 0.00 income less 300.00 gives a loss, written with a leading minus
    // and in the other colour. Cash falls by the same amount.
    EXPECT_EQ(a[3].text, "- \u20b9 300.00");
    EXPECT_EQ(a[3].color, mui::bad_colour());
    EXPECT_EQ(a[4].text, "- \u20b9 300.00");
    const auto t = row_of("Total");
    // Without the second column the figures move one place left: name, income, net profit, cash,
    // stock and two buttons. Index 2 is therefore the net profit here, 1,000.00 - 300.00 = 700.00,
    // while in a branch row it is the income.
    ASSERT_EQ(t.size(), 7u);  // no second column, no Work here, no Edit
    EXPECT_EQ(t[2].text, "\u20b9 700.00");  // income less rent: the whole business
    // The rows with their buttons: Work here on every row but the total,
    // Edit only on the branches themselves.
    EXPECT_EQ(count_drawn("P&L"), 5);
    EXPECT_EQ(count_drawn("Work here"), 4);
    EXPECT_EQ(count_drawn("Edit"), 3);
}

TEST_F(DimsListTest, PeriodChangesTheFigures) {
    show_list();
    choose("period", "This Month");  // June: the May entries fall outside
    h.repaint();
    const auto j = row_of("Jaipur");
    ASSERT_GE(j.size(), 3u);
    EXPECT_EQ(j[2].text, "\u20b9 0.00");
    choose("period", "All");
    h.repaint();
    // The figure coming back shows that the zero was due to the period and not to a lost entry.
    EXPECT_EQ(row_of("Jaipur")[2].text, "\u20b9 1,000.00");
}

TEST_F(DimsListTest, AllAsksUpToTheEndOfTheAppPeriodNotAnOpenEnd) {
    show_list();
    choose("period", "All");
    h.repaint();
    ASSERT_TRUE(click_text("P&L"));
    auto* report = h.top<mui::MReport>();  // the Modern mode opens its own viewer
    ASSERT_NE(report, nullptr);
    // Dates are whole numbers in the form yyyymmdd, so "All" asks for 1 April 2026 to 31 March
    // 2027. An open end would arrive here as some other number.
    EXPECT_EQ(report->query.from, 20260401);
    EXPECT_EQ(report->query.to, 20270331);
}

TEST_F(DimsListTest, PlaceReportsCarryTheRowAsTheirFilter) {
    struct Case {
        const char* name;
        const char* show;
        const char* row;
        const char* button;
        const char* key;
        // In the query 0 means no filter on that kind of place and -1 means entries that belong to
        // none of them; a positive number is the id of one place. Head Office is thus branch -1,
        // while the total has 0 for both.
        std::int64_t branch, tender;  // -2: the row's own id
    };
    const Case cases[] = {
        {"head office P&L", "Branches", "Head Office (no branch)", "P&L", "pl", -1, 0},
        {"total balance sheet", "Branches", "Total", "Bal. Sheet", "bs", 0, 0},
        {"a branch", "Branches", "Jaipur", "P&L", "pl", -2, 0},
        {"a tender", "Tenders / sites", "Canal Works", "Bal. Sheet", "bs", 0, -2},
        {"outside tenders", "Tenders / sites", "Not in a tender", "P&L", "pl", 0, -1},
    };
    show_list();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose("show", c.show);
        h.repaint();
        ASSERT_TRUE(click_in_row(c.row, c.button));
        auto* report = h.top<mui::MReport>();  // the Modern mode opens its own viewer
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->query.key, c.key);
        // Only the Jaipur row gets the branch id; every other row gets that of Canal Works. A new
        // case with -2 for another place needs its id added here, or it is compared with the wrong
        // one.
        const std::int64_t own = std::string(c.row) == "Jaipur" ? jaipur : canal;
        EXPECT_EQ(report->query.branch, c.branch == -2 ? own : c.branch);
        EXPECT_EQ(report->query.tender, c.tender == -2 ? own : c.tender);
        EXPECT_EQ(report->query.from, 20260401);
        EXPECT_EQ(report->query.to, 20270331);
        // The viewer has to go before the next case, because choose() and the row clicks work on
        // the list.
        h.app().pop();
        h.repaint();
    }
}

TEST_F(DimsListTest, KeysOpenTheFormOfTheShownKind) {
    struct Case {
        const char* name;
        const char* show;
        // key_of takes the key, then Ctrl, then Alt: ('N', false, true) is Alt+N and ('N', true,
        // true) is Ctrl+Alt+N. The last two cases hold one modifier too many and must open
        // nothing.
        Key key;
        const char* title;  // "" : nothing opens
    };
    const Case cases[] = {
        {"Alt+N on branches", "Branches", key_of('N', false, true), "New Branch"},
        {"Insert on branches", "Branches", key_of(plat::VK_INSERT), "New Branch"},
        {"Alt+N on tenders", "Tenders / sites", key_of('N', false, true), "New Tender / Site"},
        {"Insert on tenders", "Tenders / sites", key_of(plat::VK_INSERT), "New Tender / Site"},
        {"Ctrl+Alt+N", "Branches", key_of('N', true, true), ""},
        {"Alt+Insert", "Branches", key_of(plat::VK_INSERT, false, true), ""},
    };
    show_list();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose("show", c.show);
        // choose() leaves the "show" field focused. With no field focused the key is tested as a
        // key of the list itself and not as input to that field.
        h.top<DimList>()->kit.focus(-1);
        h.key(c.key);
        auto* form = h.top<DimForm>();
        if (*c.title) {
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->title(), c.title);
            h.app().pop();
        } else {
            EXPECT_EQ(form, nullptr);
        }
        h.repaint();
    }
}

TEST_F(DimsListTest, NewTenderButtonTakesTheWorkingBranch) {
    show_list();
    // Set after the list is already open, so the form must read the working branch when it is
    // opened and not when the list was built.
    books().working_branch = jaipur;
    ASSERT_TRUE(click_text("+ New Tender"));
    auto* form = h.top<DimForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->kit.value("branch"), "Jaipur");
    EXPECT_EQ(form->kit.value("start"), "1-Jun-26");
    EXPECT_EQ(form->kit.value("status"), "Running");
    // Amounts not yet given are blank, not "0".
    EXPECT_EQ(form->kit.value("value"), "");
    EXPECT_EQ(form->kit.value("deposit"), "");
}

TEST_F(DimsListTest, WorkHereStoresThePlaceAndNamesIt) {
    struct Case {
        const char* name;
        const char* show;
        const char* row;
        const char* meta;
        const char* message;
    };
    // The cases hold bare char pointers into branch_meta and tender_meta, so these strings must be
    // named variables that live as long as the table. A temporary would leave the pointers
    // dangling.
    const std::string j = std::to_string(jaipur), c = std::to_string(canal);
    const std::string branch_meta = j + "|0", tender_meta = "0|" + c;
    const Case cases[] = {
        {"a branch", "Branches", "Jaipur", branch_meta.c_str(), "Working in Branch: Jaipur"},
        {"head office", "Branches", "Head Office (no branch)", "-1|0", "Working in Branch: Head Office"},
        {"a tender of a branch", "Tenders / sites", "Canal Works", tender_meta.c_str(), "Working in Tender: Canal Works"},
        {"outside tenders", "Tenders / sites", "Not in a tender", "0|-1", "Working in Tender: No tender"},
    };
    show_list();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        books().working_branch = 5;  // stale values the action must replace
        books().working_tender = 5;
        choose("show", k.show);
        h.repaint();
        ASSERT_TRUE(click_in_row(k.row, "Work here"));
        // The place is stored as "branch|tender" with the same 0 and -1 as in the report filter.
        // For a branch with id 7 that is "7|0"; for the row outside all tenders it is "0|-1".
        // Choosing one kind resets the other to 0.
        EXPECT_EQ(books().get_meta("cfg.mbview"), k.meta);
        EXPECT_EQ(h.status(), k.message);
        EXPECT_FALSE(h.status_error());
    }
}

TEST_F(DimsListTest, WorkHereAndThePlaceChooserRefuseALockedLogin) {
    show_list();
    // A known stored value and a known working place, so that the checks below notice a refusal
    // that comes only after something was written.
    books().set_meta("cfg.mbview", "0|0");
    books().working_branch = ajmer;
    books().working_tender = 0;
    h.app().scope_locked = true;
    ASSERT_TRUE(click_in_row("Jaipur", "Work here"));
    EXPECT_EQ(h.status(), "Your login works in Branch: Ajmer only");
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(books().working_branch, ajmer);
    EXPECT_EQ(books().get_meta("cfg.mbview"), "0|0");

    const std::size_t depth = h.depth();
    // The chooser must give the same message as the button did. Without clearing it, the old text
    // would satisfy the check even if the link did nothing.
    h.app().status_text.clear();
    ASSERT_TRUE(click_text("Work in... (Ctrl+B)"));
    EXPECT_EQ(h.status(), "Your login works in Branch: Ajmer only");
    EXPECT_EQ(h.depth(), depth);
    EXPECT_EQ(books().working_branch, ajmer);
}

TEST_F(DimsListTest, LoadsOncePerChangeAndNoStatementRunsWhilePaintingHoveringOrScrolling) {
    for (int i = 0; i < 200; ++i) make_branch("Branch " + std::to_string(1000 + i));
    reports::forget_figures();
    DimList& list = show_list();
    // 200 branches made here, 3 from SetUp, the Head Office row and the total make 205.
    ASSERT_EQ(list.rows.size(), 205u);
    // The screen painted alone (the window frame and the side bar read
    // their switches themselves).
    plat::Canvas canvas(1100, 748);
    const plat::Rect rc{0, 52, 1100, 748};
    const auto paint = [&] {
        Painter p(canvas, 1.0);
        list.paint(p, rc);
    };
    int statements = 0;
    // SQLite calls the function for each statement that starts to run on this connection and
    // passes &statements back as the second argument. The checks up to the end are EXPECTs, which
    // do not leave the test, so the trace is taken off again before the counter goes out of scope.
    sqlite3_trace_v2(
        books().db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* n, void*, void*) {
            ++*static_cast<int*>(n);
            return 0;
        },
        &statements);
    for (int i = 0; i < 5; ++i) paint();
    // The pointer moves down over the rows in steps of 20 pixels with a paint after each, as
    // hovering is a likely place for a load per frame to creep in.
    for (int y = 240; y < 600; y += 20) {
        list.hover(500, y);
        paint();
    }
    for (int i = 0; i < 4; ++i) {
        list.wheel(-120);
        paint();
    }
    EXPECT_EQ(statements, 0);
    // Proves that the wheel really moved the list; otherwise the count of zero would say nothing
    // about scrolling.
    EXPECT_GT(list.scroll, 0);
    // A branch made behind the list's back shows after the reload key only.
    make_branch("Aaa New Branch");
    reports::forget_figures();
    // Back to the top, where the new name is looked for. The counter is reset because making the
    // branch ran statements of its own.
    list.scroll = 0;
    statements = 0;
    paint();
    EXPECT_EQ(statements, 0);
    h.repaint();
    EXPECT_FALSE(h.drawn_text_contains("Aaa New Branch"));
    h.press(plat::VK_F5, false, true);
    EXPECT_TRUE(h.drawn_text_contains("Aaa New Branch"));
    sqlite3_trace_v2(books().db.handle(), 0, nullptr, nullptr);
}

TEST_F(DimsListTest, LinkRowGuardsAndOpeners) {
    show_list();
    ASSERT_TRUE(click_text("Openings by branch"));
    auto* open = h.top<DimOpenForm>();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->kind, "Branch");
    // One id for each of the three branches; Head Office is not among them, as it keeps whatever
    // is not shared out.
    EXPECT_EQ(open->dim_ids.size(), 3u);
    h.app().pop();
    ASSERT_TRUE(click_text("Openings by tender"));
    ASSERT_NE(h.top<DimOpenForm>(), nullptr);
    EXPECT_EQ(h.top<DimOpenForm>()->kind, "Tender");
    h.app().pop();
    ASSERT_TRUE(click_text("Tender partners & deposits"));
    EXPECT_EQ(h.top_title(), "Tenders: partners and deposits");
}

class DimsEmptyListTest : public DimsApp {};

TEST_F(DimsEmptyListTest, NoPlacesShowTheTwoRowsTheNoteAndTheGuards) {
    show_list();
    EXPECT_EQ(count_drawn("Head Office (no branch)"), 1);
    EXPECT_EQ(count_drawn("Total"), 1);
    // Head Office and Total. The note further down also contains "P&L" and is not counted, so
    // count_drawn looks at whole texts and not at parts of them.
    EXPECT_EQ(count_drawn("P&L"), 2);
    EXPECT_EQ(count_drawn("Bal. Sheet"), 2);
    EXPECT_EQ(count_drawn("Work here"), 1);
    EXPECT_EQ(count_drawn("Edit"), 0);
    EXPECT_EQ(count_drawn("No branches yet - + New Branch (each gets its own godown, P&L and balance sheet)"), 1);

    // At 1280 pixels the link row wraps: every link stays inside the window.
    for (const char* link : {"Money transfer", "Goods transfer", "Tender partners & deposits", "Tender register",
                             "+ Godown", "Openings by branch", "Openings by tender", "Work in... (Ctrl+B)"}) {
        SCOPED_TRACE(link);
        const auto items = drawn(link);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_LE(items[0].rect.x2, 1280);
    }
    EXPECT_LT(drawn("Work in... (Ctrl+B)")[0].rect.y1, drawn("Branch")[0].rect.y1);  // above the table

    struct Case {
        const char* link;
        const char* message;
    };
    const Case cases[] = {
        {"Money transfer", "Make a branch or tender first"},
        {"Openings by branch", "Make a branch first"},
        {"Openings by tender", "Make a tender first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::size_t depth = h.depth();
        ASSERT_TRUE(click_text(c.link));
        EXPECT_EQ(h.status(), c.message);
        // These guards are plain hints, unlike the refusal of a locked login, which is flagged as
        // an error. The unchanged depth shows that no form was opened.
        EXPECT_FALSE(h.status_error());
        EXPECT_EQ(h.depth(), depth);
    }
}

TEST_F(DimsEmptyListTest, GodownLinkOpensTheGodownFormAndNamesTheSavedGodown) {
    show_list();
    ASSERT_TRUE(click_text("+ Godown"));
    ASSERT_NE(h.top<FormEditor>(), nullptr);
    // Typed without choosing a field first, so the form must open with the focus on the name.
    // Ctrl+A then saves and closes it, which leaves the list on top.
    h.type("Station Road Store");
    h.ctrl('A');
    EXPECT_EQ(h.status(), "Godown Station Road Store saved");
    EXPECT_NE(books().godown_by_name("Station Road Store"), nullptr);
    EXPECT_NE(h.top<DimList>(), nullptr);
}

// A window wide enough that the Expenses column stays.
class DimsWideListTest : public DimsApp {
protected:
    // Static because it is called in the constructor's initializer list, before the base class
    // exists; a member function that used the object could not be called there.
    static testsupport::HarnessOptions wide() {
        testsupport::HarnessOptions o;
        o.width = 1800;
        return o;
    }
    DimsWideListTest() : DimsApp(wide()) {}
};

TEST_F(DimsWideListTest, ExpensesKeepTheirColumnAndTheProfitColourMovesRight) {
    const std::int64_t pune = make_branch("Pune");
    const std::int64_t rent = make_ledger("Shop Rent", "Indirect Expenses");
    receipt(rent, -30000, pune);
    reports::forget_figures();
    show_list();
    EXPECT_EQ(count_drawn("Expenses"), 1);
    // With Expenses present the order is name, godowns, income, expenses, net profit. The loss
    // colour therefore belongs to index 4, where the narrow list has it at 3; colouring by a fixed
    // position would mark the expenses instead.
    const auto row = row_of("Pune");
    ASSERT_GE(row.size(), 7u);
    EXPECT_EQ(row[3].text, "\u20b9 300.00");  // expenses, in the main text colour
    EXPECT_EQ(row[3].color, theme::text);
    EXPECT_EQ(row[4].text, "- \u20b9 300.00");
    EXPECT_EQ(row[4].color, mui::bad_colour());
}

}  // namespace
}  // namespace mdims_test
