// Menus: hot keys picked from labels, arrows wrapping past headings, typed
// search, Esc and Ctrl+Q, clicks in the page and home layouts, breadcrumb
// titles, and the rows of the menus behind the home menu.
#include "tests/ui/classic/menus/menus_fixture.h"

#include "app/painter.h"

namespace menus_test {
namespace {

class MenuTest : public MenusTest {
protected:
    std::vector<std::string> ran;

    MenuRows named(std::initializer_list<const char*> labels) {
        MenuRows out;
        for (const char* l : labels) {
            std::string s = l;
            // The label is captured by value because the row outlives this loop; running the row
            // adds that label to `ran`.
            out.push_back({s, [this, s] { ran.push_back(s); }});
        }
        return out;
    }
    MenuScreen& push(std::unique_ptr<MenuScreen> m) {
        MenuScreen& ref = *m;
        h.app().push(std::move(m));
        // Painting fills `hits`, which the click tests read straight after the push.
        h.repaint();
        return ref;
    }
};

TEST_F(MenuTest, HotKeysComeFromTheFirstFreeLetter) {
    struct Case {
        const char* name;
        MenuRows rows;
        const char* keys;
    };
    // Each row takes the first letter of its label that no earlier row holds, ignoring case.
    // "Payment Register" finds P gone and takes "a"; "ab" finds both letters gone and gets none,
    // shown as '.'. Digits and signs are passed over.
    const Case cases[] = {
        {"registers", named({"Sales Register", "Purchase Register", "Payment Register"}), "SPa"},
        {"headings and a gap", named({"#Books", "Cash/Bank Book(s)", "Ledger", "#", "Group Summary"}), "CLG"},
        {"all letters taken", named({"Ab", "Ba", "ab"}), "AB."},
        {"digits and signs only", named({"1-2 %", "Day Book"}), ".D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        push(classic::make_menu("M", c.rows, true));
        EXPECT_EQ(hotkeys(), c.keys);
        h.app().pop();
    }
    // A gap heading takes no hot key and the selection starts on the first row.
    auto m = classic::make_menu("M", named({"#Books", "Cash/Bank Book(s)", "#", "Group Summary"}), false);
    EXPECT_EQ(m->current, 1);
    EXPECT_TRUE(m->items[2].heading);
    EXPECT_EQ(m->items[2].label, "");
}

struct KeyCase {
    const char* name;
    const char* keys;
    const char* ran;       // rows run, joined by "|"
    const char* selected;  // label of the selected row afterwards ("" when closed)
};

TEST_F(MenuTest, KeysOfAPlainMenu) {
    // The heading is item 0, so selection starts on item 1. Three Downs go 1, 2, 3 and back to 1,
    // and one Up goes from 1 past the heading to 3. The "x" matches no hot key, so the selection
    // stays where two Downs left it.
    const KeyCase cases[] = {
        {"hot key runs its row", "a", "Payment Register", "Payment Register"},
        {"hot key in upper case", "A", "Payment Register", "Payment Register"},
        {"first letter selects without running", "{DOWN}{DOWN}x", "", "Payment Register"},
        {"down wraps past the last row", "{DOWN}{DOWN}{DOWN}", "", "Sales Register"},
        {"up wraps and skips the heading", "{UP}", "", "Payment Register"},
        {"enter runs the selection", "{DOWN}{ENTER}", "Purchase Register", "Purchase Register"},
        {"esc closes", "{ESC}", "", ""},
        {"ctrl+q closes", "^q", "", ""},
        {"accented letters are ignored", "\xc3\xa9", "", "Sales Register"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        MenuScreen& m = push(classic::make_menu("Registers", named({"#Registers", "Sales Register",
                                                                     "Purchase Register", "Payment Register"}),
                                                true));
        h.script(c.keys);
        std::string joined;
        for (const std::string& r : ran) joined += (joined.empty() ? "" : "|") + r;
        EXPECT_EQ(joined, c.ran);
        // An empty `selected` means the menu must have closed; then only its address is compared
        // and its items are not read.
        if (*c.selected) {
            ASSERT_EQ(h.app().top_screen(), &m);
            EXPECT_EQ(m.items[m.current].label, c.selected);
            h.app().pop();
        } else {
            EXPECT_NE(h.app().top_screen(), &m);
        }
        h.app().destroy_retired();
    }
}

TEST_F(MenuTest, TypedSearchNarrowsAPickList) {
    // Item 0 of a pick list is the search line, a heading whose label is the typed text, so rows()
    // shows it as "#" plus that text.
    MenuScreen& m = push(classic::pick_list("Banks", named({"Cash", "Bank of India", "Indian Bank", "Caf\xc3\xa9"})));
    EXPECT_EQ(rows(), (std::vector<std::string>{"#", "Cash", "Bank of India", "Indian Bank", "Caf\xc3\xa9"}));
    h.type("ind");
    // Matching ignores case and looks anywhere in the label, so "ind" finds "Bank of India" as
    // well as "Indian Bank".
    EXPECT_EQ(rows(), (std::vector<std::string>{"#ind", "Bank of India", "Indian Bank"}));
    EXPECT_EQ(m.current, 1);
    EXPECT_TRUE(h.drawn_text_contains("ind|"));
    h.type("x");
    EXPECT_EQ(rows(), (std::vector<std::string>{"#indx"}));
    // With no match left only the search line remains, and Enter must not run it.
    h.press(plat::VK_RETURN);
    EXPECT_TRUE(ran.empty());
    h.press(plat::VK_BACK);
    EXPECT_EQ(rows().size(), 3u);
    h.script("{DOWN}{ENTER}");
    EXPECT_EQ(ran, (std::vector<std::string>{"Indian Bank"}));
    // Backspace takes a whole accented letter.
    m.search.clear();
    // The search text was changed directly, so the rows have to be rebuilt from it by hand.
    m.refilter();
    h.type("caf\xc3\xa9");
    // The last letter is two bytes in UTF-8; removing just one would leave a broken character in
    // the search text.
    h.press(plat::VK_BACK);
    EXPECT_EQ(m.search, "caf");
    EXPECT_EQ(rows(), (std::vector<std::string>{"#caf", "Caf\xc3\xa9"}));
}

TEST_F(MenuTest, AnEmptyPickListOnlyCloses) {
    MenuScreen& m = push(classic::pick_list("Nothing", {}));
    // There is no selectable row here, so the search for the next one must still come to an end.
    h.script("{ENTER}{DOWN}");
    EXPECT_EQ(h.app().top_screen(), &m);
    h.press(plat::VK_ESCAPE);
    EXPECT_NE(h.app().top_screen(), &m);
}

TEST_F(MenuTest, ClicksInThePageLayout) {
    MenuScreen& m = push(classic::make_menu("Registers", named({"Sales Register", "Purchase Register"}), true));
    ASSERT_EQ(m.hits.size(), 2u);
    const RowRect r = m.hits[1];
    // One pixel left of the rows or above the first is a miss: click returns false and nothing is
    // run.
    EXPECT_FALSE(m.click(r.left - 1, r.top + 5));
    EXPECT_FALSE(m.click(r.left + 5, m.hits[0].top - 1));
    EXPECT_TRUE(m.click(r.left + 5, r.top + 5));
    EXPECT_EQ(ran, (std::vector<std::string>{"Purchase Register"}));
    EXPECT_EQ(m.current, 1);
}

TEST_F(MenuTest, LongMenusScrollAndKeepPinnedRows) {
    MenuRows many;
    for (int i = 0; i < 30; ++i) many.push_back({"Row " + std::to_string(i), {}});
    MenuScreen& m = push(classic::pick_list("Many", many));
    // In 600 pixels 11 rows of 40 fit: the search line and ten rows.
    plat::Canvas canvas(800, 600);
    Painter p(canvas, 1.0);
    m.paint(p, plat::Rect{0, 0, 800, 600});
    EXPECT_EQ(m.hits.size(), 10u);
    for (int i = 0; i < 10; ++i) h.press(plat::VK_DOWN);  // to "Row 10"
    m.paint(p, plat::Rect{0, 0, 800, 600});
    // Ten Downs from item 1 reach item 11. The search line stays pinned, so the ten rows below it
    // show items 2 to 11, and `top` is 2.
    EXPECT_EQ(m.top, 2);
    EXPECT_EQ(m.hits.back().index, 11);
}

TEST_F(MenuTest, SubmenusOfTheHomeMenuAreBreadcrumbsAndClickable) {
    open_company();
    h.type("d");
    EXPECT_EQ(h.top_title(), "Home  >  Display More Reports");
    h.type("a");
    EXPECT_EQ(h.top_title(), "Home  >  Display More Reports  >  Account Books");
    MenuScreen* m = menu();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->hits.empty());
    // The home layout leaves `hits` empty, so click positions are worked out from the panel's
    // corner. The final 5 lands inside the first row under "#Registers", as rows are 78 / 3 = 26
    // pixels high.
    ASSERT_GE(m->panel_x, 0);
    // "Sales Register": "#Books" (34), three rows (78), "#Registers" (34).
    const int y = m->panel_y + 36 + 34 + 78 + 34 + 5;
    EXPECT_FALSE(m->click(m->panel_x - 1, y));
    EXPECT_TRUE(m->click(m->panel_x + 30, y));
    EXPECT_EQ(registers, (std::vector<std::string>{"Sales"}));
    EXPECT_EQ(h.top_title(), "Sales Register");
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top_title(), "Home  >  Display More Reports  >  Account Books");
    // A pop-up keeps its own title.
    h.app().push(classic::make_menu("Pop", named({"One"}), true));
    EXPECT_EQ(h.top_title(), "Pop");
}

TEST_F(MenuTest, DisplayMoreReportsRows) {
    open_company();
    h.type("d");
    EXPECT_EQ(hotkeys(), "TDASIeCGxL");
    h.app().pop();
    // The inventory feature is held both as a stored value and on the open company, so both are
    // changed to keep them in step.
    set_meta("f_inventory", "0");
    h.app().books.company.f_inventory = false;
    auto m = classic::display_more_reports(h.app());
    EXPECT_EQ(m->items.size(), 12u);
    EXPECT_EQ(m->items.back().label, "List of Accounts");
    // With inventory on, "e" belongs to the inventory statements and this row falls back to "x";
    // without them it gets its E.
    EXPECT_EQ(m->items[10].hotkey, 'E');
}

TEST_F(MenuTest, SubmenuRowsAndKeys) {
    open_company();
    h.type("d");
    struct Case {
        const char* name;
        const char* key;
        const char* keys;
        std::size_t rows;
    };
    set_meta("f_costcentre", "0");
    set_meta("f_payroll", "0");
    // `rows` counts headings too, `keys` only selectable rows: account books has 12 keys and 14
    // rows, hence two headings.
    const Case cases[] = {
        {"account books", "a", "CLGSPJaRoeDV", 14},
        {"statements of accounts without cost centres and payroll", "s", "RPLSIBaTyuGon", 18},
        {"inventory books", "i", "StGoP", 7},
        {"statements of inventory", "e", "SPauL", 8},
        {"cash and funds flow", "c", "CFa", 5},
        {"list of accounts", "l", "CLis", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.type(c.key);
        EXPECT_EQ(hotkeys(), c.keys);
        EXPECT_EQ(rows().size(), c.rows);
        h.press(plat::VK_ESCAPE);
    }
    set_meta("f_costcentre", "1");
    set_meta("f_payroll", "1");
    h.type("s");
    // The menu is built anew on opening, so the two features add their rows, C and h, and the
    // other keys stay as they were.
    EXPECT_EQ(hotkeys(), "RPLSIBCaTyuGonh");
    h.type("y");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].key, "salreg");
}

TEST_F(MenuTest, GstReportsFollowTheRegistrationOfThePeriod) {
    open_company();
    h.type("d");
    h.type("g");
    // Regular for the whole period.
    EXPECT_EQ(rows(), (std::vector<std::string>{"#Regular", "GSTR-1", "GSTR-3B",
                                                "Correction Needed (entries to fix before filing)", "#Setup",
                                                "GST Rate Setup (items and ledgers)"}));
    EXPECT_EQ(hotkeys(), "13CT");
    h.type("3");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].key, "gstr3b");
    h.app().pop();
    h.press(plat::VK_ESCAPE);
    // Regular, then composition from October.
    set_meta("gst_reg_hist", "0|Regular;20261001|Composition");
    h.app().books.company.gst_reg_hist = "0|Regular;20261001|Composition";
    h.type("g");
    EXPECT_EQ(hotkeys(), "138oT");
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->notes.size(), 1u);
    EXPECT_TRUE(h.drawn_text_contains("Registration changed inside this period"));
}

TEST_F(MenuTest, MasterMenusFollowTheFeatures) {
    open_company();
    for (const char* f : {"f_costcentre", "f_godowns", "f_payroll"}) set_meta(f, "1");
    h.type("c");
    EXPECT_EQ(hotkeys(), "GLVCBStoUdEPr.kI");
    h.type("o");
    // Id 0 asks for a new item, not an existing one.
    EXPECT_EQ(forms, (std::vector<std::string>{"item 0"}));
    h.app().pop();
    h.press(plat::VK_ESCAPE);
    set_meta("f_costcentre", "0");
    set_meta("f_payroll", "0");
    set_meta("f_inventory", "0");
    h.app().books.company.f_inventory = false;
    h.type("c");
    EXPECT_EQ(rows(), (std::vector<std::string>{"#Accounting Masters", "Group", "Ledger", "Voucher Type", "Budget",
                                                "#Multiple Masters", "Groups", "Ledgers"}));
    // "Groups" and "Ledgers" find G and L taken by the single masters and move on to "r" and "e".
    EXPECT_EQ(hotkeys(), "GLVBre");
    h.press(plat::VK_ESCAPE);
    h.type("a");
    h.type("l");
    EXPECT_EQ(h.top_title(), "Select Ledger");
    EXPECT_NE(h.top<PickOne>(), nullptr);
}

TEST_F(MenuTest, StatutoryAndGroupPopUpsCloseBeforeOpening) {
    open_company();
    h.type("x");
    EXPECT_EQ(hotkeys(), "SIm");
    h.type("i");
    // The stack holds just the home menu and the report, which shows the pop-up was removed and
    // Esc will lead straight home.
    EXPECT_EQ(h.titles(), (std::vector<std::string>{"Home", "Report itcreg"}));
    h.press(plat::VK_ESCAPE);
    h.type("u");
    h.type("profit");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.titles(), (std::vector<std::string>{"Home", "Report grppl"}));
    h.app().pop();
    h.type("x");
    h.type("m");
    // The GSTR-2B import asks for its file in the in-app picker.
    const std::vector<std::string> titles = h.titles();
    ASSERT_EQ(titles.size(), 2u);
    // rfind from position 0 tests for a prefix, leaving the rest of the title open.
    EXPECT_EQ(titles[1].rfind("GSTR-2B JSON from the GST portal  -  ", 0), 0u) << titles[1];
}

}  // namespace
}  // namespace menus_test
