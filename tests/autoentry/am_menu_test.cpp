// The Auto Entry menu reached through Go To, the tools screen by key, and the
// depreciation posting form: its default year, its checks, the posting and a
// second posting that replaces the first (read back with sqlite3).
#include <string>
#include <vector>

#include "autoentry/menu.h"
#include "tests/autoentry/am_fixture.h"
#include "tests/support/run_command.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/goto.h"

namespace amtest {
namespace {

// Walks the Auto Entry menu, the tools screens and the depreciation form by keyboard, then checks
// what was posted in the company file itself. The rows here are the whole menu in order, with #
// before a heading as menu_rows() writes it. The period set by set_dates() decides both the year
// the form proposes and the journal dates it accepts, so a test sets it before opening the form.
// Ctrl+A then checks and posts. Reports and vouchers opened on the way land in the fixture's
// recorders, while journals() reads the saved entries through a separate sqlite3 process.
const std::vector<std::string> kAutoEntryRows = {
    "#Depreciation on Fixed Assets",
    "Depreciation Schedule (preview)",
    "Post depreciation entry for the year",
    "#Sales",
    "Generate Sales (from stock, cost + profit %)",
    "Profit Setting (profit % for Generate Sales)",
    "Item Setting (quantity in one invoice, decimals)",
    "Generated vouchers",
};

class AmMenu : public AmScreens {
protected:
    // Opens a new form on top of whatever is showing. The pointer is good until that form is
    // popped or closes itself after an accept.
    FormEditor* open_form() {
        autoentry::open_depreciation_form(h.app());
        h.repaint();
        return h.top<FormEditor>();
    }

    // The automatic journals and their depreciation as sqlite3 sees the file.
    std::string journals() {
        const testsupport::CommandRun run =
            testsupport::run_command("sqlite3 '" + db_path +
                                     "' \"SELECT v.date, v.narration LIKE '%Plant 15%', sum(CASE WHEN "
                                     "e.amount > 0 THEN e.amount END), "
                                     "sum(e.amount) FROM vouchers v JOIN vtypes t ON t.id = v.vtype JOIN "
                                     "entries e ON e.voucher = v.id "
                                     "WHERE t.name = 'Journal' GROUP BY v.id ORDER BY v.id\"");
        EXPECT_EQ(run.status, 0) << run.output;
        return run.output;
    }
};

TEST_F(AmMenu, GoToListsAutoEntryUnderToolsAndOpensTheMenu) {
    h.alt('G');
    auto* go = h.top<GoTo>();
    ASSERT_NE(go, nullptr);
    const std::vector<Opt> opts = go->options();
    // If the entry is missing, the search stops at the end of the list and the first assertion
    // fails. The second one makes it legal to look at the row before it.
    std::size_t at = 0;
    while (at < opts.size() && opts[at].text != "Auto Entry") ++at;
    ASSERT_LT(at, opts.size());
    ASSERT_GT(at, 0u);
    EXPECT_TRUE(opts[at - 1].heading);
    EXPECT_EQ(opts[at - 1].text, "Tools");
    h.type("Auto Entry");
    h.press(plat::VK_RETURN);
    ASSERT_NE(h.top<MenuScreen>(), nullptr);
    EXPECT_EQ(h.top<MenuScreen>()->title_text, "Auto Entry");
    EXPECT_EQ(menu_rows(), kAutoEntryRows);
    EXPECT_FALSE(h.top<MenuScreen>()->popup);
}

TEST_F(AmMenu, ToolsScreenByKey) {
    struct Case {
        const char* key;
        const char* title;
        const char* report;  // the report asked for, or none
    };
    const Case cases[] = {
        {"auto", "Auto Entry", ""},
        {"profit", "Profit Setting", ""},
        {"anything", "Profit Setting", ""},
        {"history", "Report history", "history"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The recorder gathers reports for the whole test, so it is emptied before each case.
        reports.clear();
        // The screen is made but not pushed, which is enough to read its title.
        auto s = autoentry::tools_screen(h.app(), c.key);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->title(), c.title);
        if (*c.report) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].key, c.report);
            EXPECT_EQ(reports[0].from, 20260401);
            EXPECT_EQ(reports[0].to, 20270331);
        }
    }
}

TEST_F(AmMenu, ScheduleRowOpensTheDepreciationReportOverThePeriod) {
    h.app().push(autoentry::tools_auto(h.app()));
    // The period changes after the menu was built, so the report must take its dates when the row
    // is chosen. It also starts on 1 May, which tells the period apart from the financial year.
    set_dates(20260401, 20260501, 20260930);
    choose("Depreciation Schedule (preview)");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].key, "dep");
    EXPECT_EQ(reports[0].from, 20260501);
    EXPECT_EQ(reports[0].to, 20260930);
    EXPECT_EQ(h.top_title(), "Report dep");
}

TEST_F(AmMenu, DefaultYearIsTheFinancialYearHoldingThePeriodsEnd) {
    struct Case {
        const char* name;
        int period_to, fy_from, from, to;
    };
    // The year starts on the latest return of the financial year's first day that is not after the
    // period's end. For 15-Jan-27 and a 1 April start that is 1-Apr-26, while 31-Mar-26 goes back
    // to 1-Apr-25, before the given start. It ends on the day before the next start, so a March
    // year ending in 2028 closes on 29 February.
    const Case cases[] = {
        {"period ends on the year's last day", 20270331, 20260401, 20260401, 20270331},
        {"period ends in January", 20270115, 20260401, 20260401, 20270331},
        {"period ends on the year's first day", 20260401, 20260401, 20260401, 20270331},
        {"period ends before April", 20260331, 20260401, 20250401, 20260331},
        {"calendar year", 20261231, 20260101, 20260101, 20261231},
        {"year ending in a leap February", 20280115, 20270301, 20270301, 20280229},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [from, to] = autoentry::depreciation_year(c.period_to, c.fy_from);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
}

TEST_F(AmMenu, FormOpensWithTheYearAndItsFields) {
    // The period ends in mid-January, yet the form must propose the end of the financial year for
    // both the year and the journal.
    set_dates(20260401, 20260401, 20270115);
    FormEditor* f = open_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Auto Entry: Depreciation");
    EXPECT_TRUE(f->popup);
    EXPECT_EQ(f->popup_width, 720);
    EXPECT_EQ(f->values["from"], "1-Apr-26");
    EXPECT_EQ(f->values["to"], "31-Mar-27");
    EXPECT_EQ(f->values["date"], "31-Mar-27");
    ASSERT_EQ(f->fields.size(), 3u);
    EXPECT_EQ(f->fields[2].label, "Date of the journal");
    EXPECT_EQ(f->fields[2].kind, classic::kDate);
    EXPECT_TRUE(h.drawn_text_contains("Posting again replaces it."));
}

TEST_F(AmMenu, BadDatesKeepTheFormOpenAndPostNothing) {
    // With the period ending on 15-Jan-27, the proposed journal date of 31-Mar-27 is itself
    // refused. The cases about the year use 15-Jan-27, the last day allowed, so the journal date
    // is not what fails there.
    set_dates(20260401, 20260401, 20270115);
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* date;
        const char* error;
    };
    const Case cases[] = {
        {"default date after the period", "1-Apr-26", "31-Mar-27", "31-Mar-27",
         "The journal date must be inside the current period (Alt+F2)"},
        {"year to before year from", "1-Apr-26", "31-Mar-26", "15-Jan-27", "Enter valid dates"},
        {"no journal date", "1-Apr-26", "31-Mar-27", "", "Enter valid dates"},
        {"not a date", "1-Apr-26", "31-Feb-27", "15-Jan-27", "Enter valid dates"},
        {"journal date before the period", "1-Apr-26", "31-Mar-27", "31-Mar-26",
         "The journal date must be inside the current period (Alt+F2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = open_form();
        ASSERT_NE(f, nullptr);
        f->values = {{"from", c.from}, {"to", c.to}, {"date", c.date}};
        f->rebuild();
        h.ctrl('A');
        // A refusal must keep the same form open with its message, so the user can correct the
        // dates.
        EXPECT_EQ(h.top<FormEditor>(), f);
        EXPECT_EQ(f->error, c.error);
        h.app().pop();
    }
    // Checked once after the loop: a journal posted by an earlier case would still be in the file.
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(journals(), "");
}

TEST_F(AmMenu, PostingOpensTheJournalAndASecondPostingReplacesIt) {
    h.app().push(autoentry::tools_auto(h.app()));
    choose("Post depreciation entry for the year");
    ASSERT_NE(h.top<FormEditor>(), nullptr);
    // The fixture's period runs to 31-Mar-27, so the proposed journal date is inside it and the
    // form can be accepted unchanged.
    h.ctrl('A');
    EXPECT_EQ(h.status(), "Depreciation journal saved");
    EXPECT_FALSE(h.status_error());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(h.top_title(), "Voucher " + std::to_string(opened[0]));
    // 15 % of 1,00,000.00 on the year's last day, balanced.
    EXPECT_EQ(journals(), "20270331|1|1500000|0\n");

    h.app().pop();  // the journal
    ASSERT_NE(h.top<MenuScreen>(), nullptr);
    EXPECT_EQ(h.top<MenuScreen>()->title_text, "Auto Entry");
    choose("Post depreciation entry for the year");
    FormEditor* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr);
    // A date typed with a month number is accepted too. Moving the journal to another day shows
    // that the earlier one is found by more than its date.
    f->values["date"] = "28-2-27";
    f->rebuild();
    h.ctrl('A');
    ASSERT_EQ(opened.size(), 2u);
    // A single line is left, with the new date. The amount is still 15 % of 1,00,000.00. Had the
    // first posting reduced the base to 85,000.00, the figure would be 1275000.
    EXPECT_EQ(journals(), "20270228|1|1500000|0\n");
}

TEST_F(AmMenu, NothingToPostClosesTheFormWithAnError) {
    // Works on a copy of the ledger, so the change counts once it is saved and the masters are
    // loaded again.
    Ledger l = *books().ledger_by_id(plant);
    l.dep_on = false;
    books().save_ledger(l);
    books().load_masters();
    FormEditor* f = open_form();
    ASSERT_NE(f, nullptr);
    h.ctrl('A');
    // Unlike bad dates, having nothing to post closes the form, so the message has to appear on
    // the status line.
    EXPECT_EQ(h.find<FormEditor>(), nullptr);
    EXPECT_EQ(h.status(), "Nothing to post: no asset has depreciation for this year");
    EXPECT_TRUE(h.status_error());
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace amtest
