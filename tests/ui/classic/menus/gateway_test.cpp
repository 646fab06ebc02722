// The classic home menu: fixed hot keys, arrow keys wrapping past headings,
// rows blanked without inventory, Esc / Quit, F2 and Alt+F2, clicks, and the
// company panel.
#include "tests/ui/classic/menus/menus_fixture.h"

#include <cstdlib>

#include "app/shell_ops.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "ui/classic/form_editor.h"

namespace menus_test {
namespace {

// Drives the home menu by keys, button and clicks. What a row opens is seen in the title of the
// top screen and in the fixture's lists: reports holds the key, id and period of each report
// opened, and vouchers the voucher types. A test that opens several things has to clear these
// lists in between.
class GatewayTest : public MenusTest {};

TEST_F(GatewayTest, EnteringACompanyShowsTheHomeMenuWithCreateSelected) {
    open_company();
    ASSERT_NE(h.top<Gateway>(), nullptr);
    EXPECT_EQ(h.top_title(), "Home");
    // Headings are items too, so the first one is the MASTERS heading and "Create" is the first
    // row that can be chosen.
    EXPECT_EQ(home()->items.size(), 23u);
    EXPECT_EQ(home()->items[home()->current].label, "Create");
    EXPECT_TRUE(h.drawn_text_contains("Display More Reports"));
    EXPECT_TRUE(h.drawn_text_contains("Wednesday, 1-Apr-26"));
    EXPECT_TRUE(h.drawn_text_contains("No Vouchers Entered"));
}

struct HotKeyCase {
    const char* name;
    const char* keys;
    const char* top;     // title of the top screen afterwards
    const char* report;  // key of the report opened ("" none)
};

TEST_F(GatewayTest, HotKeysOpenTheirRows) {
    open_company();
    const HotKeyCase cases[] = {
        {"b opens the balance sheet", "b", "Report bs", "bs"},
        {"B in upper case too", "B", "Report bs", "bs"},
        {"h chart of accounts", "h", "Report coa", "coa"},
        {"k day book", "k", "Report daybook", "daybook"},
        {"p profit and loss", "p", "Report pl", "pl"},
        {"s stock summary", "s", "Report stock", "stock"},
        {"r ratio analysis", "r", "Report ratio", "ratio"},
        {"w branch-wise summary", "w", "Report dimsum Branch", "dimsum"},
        {"c master creation", "c", "Home  >  Master Creation", ""},
        {"a master alteration", "a", "Home  >  Master Alteration", ""},
        {"alt+c master creation", "%c", "Home  >  Master Creation", ""},
        {"d display more reports", "d", "Home  >  Display More Reports", ""},
        {"x statutory pop-up", "x", "Statutory and ITC", ""},
        {"u group reports list", "u", "Group Reports", ""},
        {"v a sales voucher", "v", "Voucher Sales", ""},
        {"t a stock journal", "t", "Voucher Stock Journal", ""},
        {"q asks to quit", "q", "Confirm", ""},
        {"z does nothing", "z", "Home", ""},
    };
    for (const HotKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the size check below counts the reports of this key alone.
        reports.clear();
        // In a script, % before a letter stands for Alt.
        h.script(c.keys);
        // Every question has the title "Confirm", so the text is checked as well to be sure it is
        // the one about quitting.
        if (std::string(c.top) == "Confirm") {
            ASSERT_NE(question(), nullptr);
            EXPECT_EQ(question()->question, "Quit Kesto ERP?");
        } else {
            EXPECT_EQ(h.top_title(), c.top);
        }
        if (*c.report) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].key, c.report);
            // The report gets the period of the app, here the whole year of the books.
            EXPECT_EQ(reports[0].from, 20260401);
            EXPECT_EQ(reports[0].to, 20270331);
        } else {
            EXPECT_TRUE(reports.empty());
        }
        // Back to the home menu, or the next key would go to the screen just opened.
        h.app().pop_to_home();
        h.app().destroy_retired();
        ASSERT_EQ(h.top_title(), "Home");
    }
    // The question of the "q" case was closed unanswered, and that must not quit.
    EXPECT_FALSE(h.quit_posted());
}

TEST_F(GatewayTest, ArrowsWrapAndSkipHeadings) {
    open_company();
    auto label = [&] { return home()->items[home()->current].label; };
    h.press(plat::VK_UP);
    // Up from the first row wraps to the last one.
    EXPECT_EQ(label(), "Quit");
    h.press(plat::VK_DOWN);
    EXPECT_EQ(label(), "Create");
    h.script("{DOWN}{DOWN}{DOWN}");  // past the TRANSACTIONS heading
    // Two more rows under MASTERS, then this one: the heading takes no key press of its own.
    EXPECT_EQ(label(), "Accounting Vouchers");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.top_title(), "Voucher Sales");
}

TEST_F(GatewayTest, WithoutInventoryTheTwoRowsAreGapsThatNothingReaches) {
    open_company(false);
    Gateway* g = home();
    ASSERT_NE(g, nullptr);
    // Adds up the heights of all items, blanked ones included. The rows have to make 632 - 50 =
    // 582, so a change in the height of a row or gap shows up here.
    int height = 50;
    for (const MenuItem& m : g->items) height += home_row_height(m);
    EXPECT_EQ(height, 632);
    EXPECT_FALSE(h.drawn_text_contains("Inventory Vouchers"));
    // Their hot keys open nothing.
    h.script("ts");
    EXPECT_EQ(h.top_title(), "Home");
    EXPECT_TRUE(vouchers.empty());
    EXPECT_TRUE(reports.empty());
    // Down from "Accounting Vouchers" lands on "Day Book".
    h.script("{DOWN}{DOWN}{DOWN}{DOWN}");
    // The fourth Down passes over the gap; with inventory on it would stop at "Inventory
    // Vouchers".
    EXPECT_EQ(g->items[g->current].label, "Day Book");
    // Switching inventory on again shows the rows at the next refresh.
    set_meta("f_inventory", "1");
    // Both the stored setting and the flag in memory are switched, so the two agree when the menu
    // is built again.
    h.app().books.company.f_inventory = true;
    g->refresh();
    // The row comes back in its old place, after two headings and four rows.
    EXPECT_EQ(g->items[6].label, "Inventory Vouchers");
    // Building the menu again keeps the selected row.
    EXPECT_EQ(g->items[g->current].label, "Day Book");
}

TEST_F(GatewayTest, EscAndTheQuitButtonAskBeforeQuitting) {
    open_company();
    h.press(plat::VK_ESCAPE);
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->question, "Quit Kesto ERP?");
    // No closes the question and leaves the menu as it was.
    h.type("n");
    EXPECT_EQ(h.top_title(), "Home");
    EXPECT_FALSE(h.quit_posted());
    ASSERT_TRUE(h.click_button("Q"));
    ASSERT_NE(question(), nullptr);
    h.type("y");
    EXPECT_TRUE(h.quit_posted());
}

TEST_F(GatewayTest, ClickRunsTheRowAtThatHeightEvenRightOfTheCard) {
    open_company();
    Gateway* g = home();
    // "Balance Sheet": after MASTERS (34), three rows (78), TRANSACTIONS (34),
    // three rows (78) and REPORTS (34).
    const int y = g->panel_y + 36 + 34 + 78 + 34 + 78 + 34 + 5;
    // Left of the panel the click is not taken, while any distance to the right still counts as
    // the row.
    EXPECT_FALSE(g->click(g->panel_x - 1, y));
    EXPECT_TRUE(g->click(g->panel_x + 2000, y));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].key, "bs");
    h.app().pop();
    // 5 below the start of the rows is still within the 34 of the heading, which takes no click.
    EXPECT_FALSE(g->click(g->panel_x + 40, g->panel_y + 36 + 5));  // the MASTERS heading
}

TEST_F(GatewayTest, F2ChangesTheWorkingDateAndStretchesThePeriod) {
    open_company();
    // The period ends on 30-Sep-26, so the date typed below falls outside it.
    set_dates(20260401, 20260401, 20260930);
    h.press(plat::VK_F2);
    auto* form = h.top<FormEditor>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "Change Current Date");
    EXPECT_EQ(form->values["x"], "1-Apr-26");
    h.script("15-10-26{ENTER}");
    EXPECT_EQ(h.top_title(), "Home");
    // The new date has to reach the books, the app and the stored setting together; if one were
    // missed, screens would disagree or the date would be lost on reopening.
    EXPECT_EQ(h.app().books.working_date, 20261015);
    EXPECT_EQ(h.app().today, 20261015);
    // The end moves out just far enough to take in the new date, and the start stays.
    EXPECT_EQ(h.app().period_to, 20261015);
    EXPECT_EQ(h.app().period_from, 20260401);
    EXPECT_EQ(h.app().books.get_meta("today"), "20261015");
    EXPECT_TRUE(h.drawn_text_contains("Thursday, 15-Oct-26"));
}

TEST_F(GatewayTest, ReopenedCompanyShowsItsOwnWorkingDateWhereTheBooksBeginLater) {
    // Books that begin after the computer's date keep the working date they
    // were left on (20 March of the year after); the panel shows that date,
    // the one the forms use, not the computer's.
    const int year = std::atoi(local_time_text("%Y").c_str()) + 5;
    CompanyInfo info;
    info.name = "Later Books Traders";
    // Dates are numbers of the form yyyymmdd, so 1 April is the year times 10000 plus 401.
    info.fy_from = year * 10000 + 401;
    info.books_from = info.fy_from;
    const std::string path = new_company(h.app().data_path, info, 0);
    // With 2031 as the year this is 20320320, which still lies in the financial year that began on
    // 20310401.
    const int working = (year + 1) * 10000 + 320;
    {
        // These books live in a block of their own, so they are gone before the app opens the same
        // file.
        Books b;
        b.open_company(path);
        b.set_meta("today", std::to_string(working));
    }
    App& a = h.app();
    // Set before loading, because loading the company is what puts up the home menu.
    a.classic_mode = true;
    a.load_company(path);
    ASSERT_TRUE(a.company_open) << h.status();
    ASSERT_NE(h.top<Gateway>(), nullptr);
    EXPECT_EQ(a.books.working_date, working);
    EXPECT_EQ(a.today, working);
    h.repaint();
    // The expected text is worked out, since the date depends on the year of the run.
    EXPECT_TRUE(h.drawn_text_contains(classic::weekday_name(working) + ", " + date_text(working)))
        << classic::weekday_name(working) << ", " << date_text(working);
}

TEST_F(GatewayTest, AltF2OpensTheChangePeriodForm) {
    open_company();
    // The last argument is the Alt key; F2 without it opens the form for the current date.
    h.press(plat::VK_F2, false, true);
    auto* form = h.top<FormEditor>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "Change Period");
    h.script("1-5-26{ENTER}30-6-26{ENTER}");
    EXPECT_EQ(h.top_title(), "Home");
    EXPECT_EQ(h.app().period_from, 20260501);
    EXPECT_EQ(h.app().period_to, 20260630);
    h.type("b");
    ASSERT_EQ(reports.size(), 1u);
    // The next report opened uses the new period without further steps.
    EXPECT_EQ(reports[0].from, 20260501);
    EXPECT_EQ(reports[0].to, 20260630);
}

TEST_F(GatewayTest, LastEntryDateFollowsTheBooksWithoutReadingThemPerPaint) {
    open_company();
    EXPECT_TRUE(h.drawn_text_contains("No Vouchers Entered"));
    db::Database& d = h.app().books.db;
    // Written by plain SQL, past the saving code of the books, so the date shown has to notice a
    // change that no screen reported.
    exec_sql(d.handle(), "INSERT INTO vouchers(vtype,number,date) VALUES((SELECT id FROM vtypes WHERE name='Sales'),'1',20260720)");
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("20-Jul-26"));
    EXPECT_EQ(classic::last_entry_date(h.app()), 20260720);
    {
        // A rolled-back change is seen too.
        db::Transaction tx(d);
        exec_sql(d.handle(), "DELETE FROM vouchers");
        // Inside the transaction there are no vouchers left, which gives 0.
        EXPECT_EQ(classic::last_entry_date(h.app()), 0);
    }
    // Leaving the block without a commit rolled the deletion back, so a date remembered from
    // inside it would be wrong here.
    EXPECT_EQ(classic::last_entry_date(h.app()), 20260720);
}

TEST_F(GatewayTest, HomeMenuNeedsAnEnteredCompany) {
    // No company: the home menu is refused, and the hot keys of a home menu
    // left over from a closed company open nothing.
    EXPECT_THROW(classic::make_gateway(h.app()), std::runtime_error);
    open_company();
    Gateway* g = home();
    // Only the flag is cleared; the menu itself is still there and can still be sent keys.
    h.app().company_open = false;
    g->key(Key{0, u'b'});
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(h.status(), "No company is open");
    g->key(Key{0, u'c'});
    // The submenu for masters is refused in the same way as a report.
    EXPECT_EQ(h.top_title(), "Home");
}

TEST_F(GatewayTest, WeekdayNames) {
    EXPECT_EQ(classic::weekday_name(20260401), "Wednesday");
    EXPECT_EQ(classic::weekday_name(19700101), "Thursday");
    // The day before 1-Jan-70 gives a negative day count if days are counted from there, where a
    // plain remainder would go wrong.
    EXPECT_EQ(classic::weekday_name(19691231), "Wednesday");
    // A leap day in a century year: 2000 is divisible by 400 and so has one.
    EXPECT_EQ(classic::weekday_name(20000229), "Tuesday");
}

}  // namespace
}  // namespace menus_test
