// The Modern report viewer's rows on a report of a known shape: levels and
// their keys and buttons, the search (head, total and tail rows kept), the
// GST banner, selection, paging and the wheel in one and in two sections,
// and what each kind of link opens.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/keys.h"
#include "tests/ui/modern/mviewer_fixture.h"
#include "ui/modern/party_form.h"

namespace mviewer_test {
namespace {

// A report of one section ("two" in sub: a second section of many rows;
// "long": sixty more rows in the first): a head row, rows of indent levels 0
// to 2, a total and a tail row.
reports::RTable shaped_report(const reports::RQuery& q) {
    // The tests count on these positions: one head row, six ordinary rows, the total and the tail
    // make nine entries, numbered 0 to 8 from Opening Balance to Closing Balance. A row added or
    // moved here shifts the numbers the paging and scrolling tests expect.
    reports::RTable t;
    t.title = "Shaped Report";
    t.subtitle = "Shaped Traders";
    reports::RSection s({"Particulars", "Amount"}, {3, 1}, "lr");
    s.caption = "Accounts";
    s.head.emplace_back(std::vector<std::string>{"Opening Balance", "10.00"});
    s.rows.emplace_back(std::vector<std::string>{"Sundry Debtors", "300.00"}, 0, true, "group:5");
    // The link carries the query's id, which open_shaped sets to the fixture's party, so this row
    // points at a ledger that exists in the books. The group links use fixed numbers, which the
    // tests only compare.
    s.rows.emplace_back(std::vector<std::string>{"Asha Stores", "200.00"}, 1, false, "ledger:" + std::to_string(q.id));
    s.rows.emplace_back(std::vector<std::string>{"Old Bill ASHA-7", "200.00"}, 2);
    s.rows.emplace_back(std::vector<std::string>{"Ravi Traders", "100.00"}, 1);
    s.rows.emplace_back(std::vector<std::string>{"Cash-in-Hand", "50.00"}, 0, false, "group:6");
    // This row makes the viewer cope with an empty cell list: it is listed with an empty first
    // cell while nothing is searched for, and drops out as soon as a search has text.
    s.rows.emplace_back(std::vector<std::string>{}, 0);  // a row without cells
    s.set_total({"Total", "350.00"});
    s.tail.emplace_back(std::vector<std::string>{"Closing Balance", "360.00"});
    t.sections.push_back(s);
    // The words in sub are looked for separately, so "long two" gives both extensions. The first
    // section was copied into the table just above, so later additions must go to t.sections[0]
    // and not to s.
    if (q.sub.find("two") != std::string::npos) {
        reports::RSection more({"Month", "Sales"}, {1, 1}, "lr");
        for (int i = 1; i <= 60; ++i)
            more.rows.emplace_back(std::vector<std::string>{"Row " + std::to_string(i), "1.00"});
        t.sections.push_back(more);
    }
    // Here the whole sub must be "empty". The sections built above are replaced by a single one
    // with no head, rows, total or tail.
    if (q.sub == "empty") t.sections.assign(1, reports::RSection({"Particulars"}, {1}, "l"));
    // With these sixty rows the first section has 66 ordinary rows and 69 entries in all. Line n
    // stands at entry n + 6, since Opening Balance and the six rows above come before it.
    if (q.sub.find("long") != std::string::npos)
        for (int i = 1; i <= 60; ++i)
            t.sections[0].rows.emplace_back(std::vector<std::string>{"Line " + std::to_string(i), "1.00"}, 0, false,
                                            "voucher:" + std::to_string(i));
    return t;
}

// Opens the real viewer on the made-up report, so the tests know each row beforehand while the
// keys, clicks and painting go through the same app as for any other report.
class ViewerRows : public ViewerApp {
protected:
    void SetUp() override {
        ViewerApp::SetUp();
        // The builder is registered under a key of its own and never reads the books it is given;
        // what it returns depends on the query alone, so running it again gives the same rows.
        reports::add_report_builder("mviewer_shape",
                                    [](Books&, const reports::RQuery& q) { return shaped_report(q); });
    }
    // The app holds the pushed screen and the pointer returned is only borrowed: it must not be
    // used after that screen is popped. The repaint comes first because the tests look up drawn
    // text and click on it.
    mui::MReport* open_shaped(const std::string& sub = "", bool detailed = false) {
        reports::RQuery q;
        q.key = "mviewer_shape";
        q.sub = sub;
        q.id = party;
        q.from = 20260401;
        q.to = 20270331;
        q.detailed = detailed;
        h.app().push(mui::make_mreport(h.app(), q));
        h.repaint();
        return h.top<mui::MReport>();
    }
    // Replaces the whole search: the old text is emptied directly in the field, then the new text
    // goes in key by key, as a user would type it.
    void search(mui::MReport& r, const std::string& text) {
        r.kit.focus_key("q");
        Field* f = r.kit.find("q");
        f->text.clear();
        h.type(text);
        h.repaint();
    }
    using Field = mui::Field;
};

TEST_F(ViewerRows, LevelsHideDeeperRowsInTheDetailedModeOnly) {
    mui::MReport* r = open_shaped("", true);
    ASSERT_NE(r, nullptr);
    // The deepest indent in the table, here that of Old Bill ASHA-7. A level n shows the rows
    // whose indent is below n, so level 2 hides indent 2 and level 1 leaves only indent 0.
    EXPECT_EQ(r->max_level(), 2);
    const std::vector<std::string> all = {"Opening Balance", "Sundry Debtors", "Asha Stores", "Old Bill ASHA-7",
                                          "Ravi Traders",    "Cash-in-Hand",   "",            "Total",
                                          "Closing Balance"};
    EXPECT_EQ(first_cells(*r), all);

    struct Case {
        const char* name;
        std::string typed;  // "+" or "-"
        int level;
        std::vector<std::string> rows;  // ordinary rows only
    };
    const Case cases[] = {
        {"fewer from All goes to the deepest level", "-", 2,
         {"Sundry Debtors", "Asha Stores", "Ravi Traders", "Cash-in-Hand", ""}},
        {"fewer again", "-", 1, {"Sundry Debtors", "Cash-in-Hand", ""}},
        {"never below 1", "-", 1, {"Sundry Debtors", "Cash-in-Hand", ""}},
        {"more", "+", 2, {"Sundry Debtors", "Asha Stores", "Ravi Traders", "Cash-in-Hand", ""}},
        {"more from the deepest goes to All", "+", 99,
         {"Sundry Debtors", "Asha Stores", "Old Bill ASHA-7", "Ravi Traders", "Cash-in-Hand", ""}},
        {"more from All stays", "+", 99,
         {"Sundry Debtors", "Asha Stores", "Old Bill ASHA-7", "Ravi Traders", "Cash-in-Hand", ""}},
    };
    // The cases depend on their order, as each key starts from the level the case before left: 99,
    // then 2, 1, 1, 2, 99 and 99.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.type(c.typed);
        EXPECT_EQ(r->level, c.level);
        // Head, total and tail rows have no part in the levels, so they frame the expected rows at
        // every level.
        std::vector<std::string> want = {"Opening Balance"};
        want.insert(want.end(), c.rows.begin(), c.rows.end());
        want.push_back("Total");
        want.push_back("Closing Balance");
        EXPECT_EQ(first_cells(*r), want);
    }

    // The level buttons: "1", "2", "All"; a click picks the level.
    h.repaint();
    ASSERT_TRUE(click_text("1"));
    EXPECT_EQ(r->level, 1);
    ASSERT_TRUE(click_text("All"));
    EXPECT_EQ(r->level, 99);
    EXPECT_EQ(r->runs, 1) << "levels filter the rows already loaded";

    // The condensed mode: no level buttons, '+' and '-' are not taken.
    ASSERT_TRUE(click_text("Condensed"));
    EXPECT_FALSE(r->query.detailed);
    // The key is handed straight to the viewer, because the return value is what matters: false
    // means that the key was not taken.
    EXPECT_FALSE(r->on_key([] {
        Key k;
        k.ch = u'-';
        return k;
    }()));
    EXPECT_EQ(r->level, 99);
    h.repaint();
    EXPECT_TRUE(drawn("All").empty());
    // All nine entries are back, with the rows of indent 1 and 2 among them, since the level
    // counts only in the detailed mode.
    EXPECT_EQ(first_cells(*r).size(), all.size());
}

TEST_F(ViewerRows, SearchFiltersTheLoadedRowsKeepingHeadTotalAndTail) {
    mui::MReport* r = open_shaped();
    ASSERT_NE(r, nullptr);
    struct Case {
        const char* name;
        std::string search;
        std::vector<std::string> rows;  // ordinary rows that pass
    };
    // The text is matched inside one cell at a time: "100.0" finds 100.00 but not 200.00 or
    // 300.00, and "asha stores 200" fails because the name and the amount are in different cells.
    const Case cases[] = {
        {"any case, any part of a cell", "asha", {"Asha Stores", "Old Bill ASHA-7"}},
        {"the second cell too", "100.0", {"Ravi Traders"}},
        {"blanks around are cut", "  CASH ", {"Cash-in-Hand"}},
        {"only blanks filter nothing", "   ",
         {"Sundry Debtors", "Asha Stores", "Old Bill ASHA-7", "Ravi Traders", "Cash-in-Hand", ""}},
        {"no cell holds both words", "asha stores 200", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        search(*r, c.search);
        std::vector<std::string> want = {"Opening Balance"};
        want.insert(want.end(), c.rows.begin(), c.rows.end());
        want.push_back("Total");
        want.push_back("Closing Balance");
        EXPECT_EQ(first_cells(*r), want);
        // No case selects an entry or scrolls, so these hold only if searching by itself does
        // neither.
        EXPECT_EQ(r->selected, -1);
        EXPECT_EQ(r->top_row, 0);
    }
    EXPECT_EQ(r->runs, 1) << "the search never runs the report again";

    // A section with no entries at all says so.
    h.app().pop();
    // The viewer before was popped, so r is no longer valid and the new screen gets its own
    // pointer.
    mui::MReport* empty = open_shaped("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(h.drawn_text_contains("Nothing in this period"));
    EXPECT_FALSE(h.drawn_text_contains("Nothing to show"));
}

TEST_F(ViewerRows, SearchTypedOnTakenBackOrChangedShowsWhatAFreshSearchShows) {
    // The rows a search kept are looked at again as it is typed on, and
    // shown again as it is taken back: every step must show the rows the
    // table itself gives for the text, the level and the mode. A report of
    // many rows looks for them a part to a tick, keeping the rows found last
    // on the screen meanwhile; keys typed while it looks start it again.
    struct Mode {
        const char* name;
        std::size_t step_rows, part_rows;
    };
    // Both settings are reached through references and outlive the test, so the values found here
    // are kept to be put back at the end.
    const std::size_t step_rows = mui::viewer_search_step_rows(), part_rows = mui::viewer_search_part_rows();
    for (const Mode mode : {Mode{"at once", step_rows, part_rows}, Mode{"a part to a tick", 2, 1}}) {
        SCOPED_TRACE(mode.name);
        const bool ticks = mode.step_rows == 2;
        // Must be set before the viewer opens and searches. The second pass uses 2 and 1, far
        // below the 126 ordinary rows of this report, so that its searches are spread over many
        // ticks.
        mui::viewer_search_step_rows() = mode.step_rows;
        mui::viewer_search_part_rows() = mode.part_rows;
        mui::MReport* r = open_shaped("long two", true);
        ASSERT_NE(r, nullptr);
        // Works out the expected rows straight from the loaded table, with none of the viewer's
        // kept results, so that a stale or wrongly narrowed result shows up as a difference.
        const auto fresh = [&](int section) {
            std::string text = r->kit.value("q");
            const auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
            text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which a plain char may hold for bytes outside ASCII.
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const reports::RSection& sec = r->table.sections[static_cast<std::size_t>(section)];
            std::vector<std::string> out;
            for (const reports::RRow& row : sec.head) out.push_back(row.cells[0]);
            for (const reports::RRow& row : sec.rows) {
                // A row is dropped when its indent reaches the level: at level 1 Asha Stores with
                // indent 1 goes and Sundry Debtors with indent 0 stays.
                if (r->query.detailed && row.level >= r->level) continue;
                if (!text.empty()) {
                    std::string joined;
                    // The line break after each cell keeps a match from running over from one cell
                    // into the next.
                    for (const std::string& c : row.cells) joined += c + '\n';
                    for (char& c : joined) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    if (row.cells.empty() || joined.find(text) == std::string::npos) continue;
                }
                out.push_back(row.cells.empty() ? std::string() : row.cells[0]);
            }
            if (sec.has_total) out.push_back(sec.total.cells[0]);
            for (const reports::RRow& row : sec.tail) out.push_back(row.cells[0]);
            return out;
        };
        r->kit.focus_key("q");
        // Each step: keys typed ("<" takes one back), or a level picked.
        const std::vector<std::string> steps{
            // 0 to 11
            "l", "i", "n", "e", " ", "1", "2", "<", "<", "<", "5", "<<<<<",
            // 12 to 22
            "a", "s", "h", "level 1", "<", "level All", "<", "<<", "l", "ine", "=line 10",
            // 23 to 33
            "=old bill", "<<<<", "<<<<", "old", "<<<", "1", "<", "9", "0", "=row 1", "<<<<<",
            // 34 to 36
            "row", "<", "w 2"};
        // The steps that take keys back to a search shown a moment ago: it is
        // shown again at once, without looking.
        const std::set<std::size_t> shown_again{7, 8, 9, 11};
        // The steps whose look is left under way when the next keys come.
        const std::set<std::size_t> left_looking{13, 24, 30};
        int shown = 0, looked = 0;
        std::string typed;  // the search after each step
        // The rows of both sections as last compared, which a search still under way must go on
        // showing.
        std::vector<std::vector<std::string>> before = {first_cells(*r, 0), first_cells(*r, 1)};
        // The steps build on each other, and the sets above name them by index, so a step put in
        // or taken out shifts those indices and the expected list of searches below.
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::string& step = steps[i];
            SCOPED_TRACE("'" + step + "' from the search '" + r->kit.value("q") + "'");
            r->kit.focus_key("q");
            if (step.starts_with("level ")) {
                // The buttons are clicked by their drawn text, so they are painted first;
                // substr(6) cuts off "level " and leaves "1" or "All".
                h.repaint();
                ASSERT_TRUE(click_text(step.substr(6)));
                EXPECT_EQ(r->level, step == "level 1" ? 1 : 99);
            } else if (step[0] == '=') {
                // No key is pressed here, so the viewer has to notice the changed text by itself
                // during the repaint.
                r->kit.find("q")->text = step.substr(1);  // put in whole, as a paste does
                h.repaint();
            } else if (step[0] == '<') {
                // One Backspace for each sign. Step 19 presses it twice on "a", so the second
                // press meets an empty field and must leave it empty.
                for (std::size_t k = 0; k < step.size(); ++k) h.press(plat::VK_BACK);
            } else {
                h.type(step);
            }
            typed += r->kit.value("q") + "|";
            if (!ticks) {
                EXPECT_FALSE(r->searching());
            } else if (shown_again.count(i)) {
                EXPECT_FALSE(r->searching()) << "a search taken back to one kept is shown at once";
            } else if (r->searching()) {
                // A step that finishes without looking is not an error here; it is only not
                // counted, and the check on this count after the loop makes sure that enough steps
                // did look.
                ++looked;
                // Until it is found the rows of the search before stay, and
                // the paint looks no further.
                EXPECT_EQ(first_cells(*r, 0), before[0]);
                EXPECT_EQ(first_cells(*r, 1), before[1]);
                h.repaint();
                // Skipping the rest leaves the rows in "before" untouched. After step 13 ("as") is
                // left, step 14 ("ash") must therefore still show the rows found for "a" in step
                // 12.
                if (left_looking.count(i)) continue;
                // The limit makes a search that never ends fail the test instead of hanging it; at
                // one row to a part, the report's rows need far fewer ticks than 1000.
                for (int tick = 0; tick < 1000 && r->searching(); ++tick) h.advance(1);
                EXPECT_FALSE(r->searching());
            }
            before = {first_cells(*r, 0), first_cells(*r, 1)};
            for (int section = 0; section < 2; ++section) {
                const std::vector<std::string> want = fresh(section);
                EXPECT_EQ(before[static_cast<std::size_t>(section)], want) << "section " << section;
                shown += static_cast<int>(want.size());
            }
        }
        // Proves that the keys edited the text as planned; otherwise the viewer and the expected
        // rows could agree on the wrong searches.
        EXPECT_EQ(typed,
                  "l|li|lin|line|line |line 1|line 12|line 1|line |line|line5||a|as|ash|ash|as|as|a||l|line|"
                  "line 10|old bill|old ||old||1||9|90|row 1||row|ro|row 2|");
        // The fixed entries are three to a step, all in the first section, so 37 steps give at
        // most 111. Passing 222 takes ordinary rows that were really found.
        EXPECT_GT(shown, 37 * 6) << "the steps show rows, not only the heads, totals and tails";
        EXPECT_EQ(r->runs, 1);
        if (ticks) {
            EXPECT_GT(looked, 15) << "the searches over the table's rows were looked for a part to a tick";
        }
        // Closes this viewer so that the next mode starts with a new one, with an empty search and
        // nothing kept from this pass.
        h.app().pop();
        h.repaint();
    }
    // Later tests in the same process would otherwise search with the tiny parts of the second
    // pass.
    mui::viewer_search_step_rows() = step_rows;
    mui::viewer_search_part_rows() = part_rows;
}

TEST_F(ViewerRows, GstBannerShowsTheCountAndTheHelpText) {
    mui::MReport* r = open_shaped();
    ASSERT_NE(r, nullptr);
    struct Case {
        const char* name;
        int count;
        std::string help;
        std::string banner;  // empty: none
    };
    const Case cases[] = {
        {"no count", -1, "", ""},
        {"nothing to correct", 0, "", ""},
        {"three, no help", 3, "", "3 GST correction(s) needed before filing  -  Reports > GST Corrections"},
        {"with help", 2, "HSN missing",
         "2 GST correction(s) needed before filing: HSN missing  -  Reports > GST Corrections"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count and the text are changed in the loaded table, so the repaint alone has to
        // bring the banner up or take it away, without a new run.
        r->table.problem_count = c.count;
        r->table.problems = c.help;
        h.repaint();
        bool banner = false;
        // Looks for the words common to both forms of the banner, so a count of 0 or -1 fails on
        // any banner, whatever the rest of its text.
        for (const auto& t : h.drawn_text_items()) banner |= t.text.find("GST correction(s)") != std::string::npos;
        if (c.banner.empty())
            EXPECT_FALSE(banner);
        else
            EXPECT_TRUE(h.drawn_text_contains(c.banner));
    }
}

TEST_F(ViewerRows, SelectionPagingAndWheelInOneSection) {
    mui::MReport* r = open_shaped("long");
    ASSERT_NE(r, nullptr);
    const int count = static_cast<int>(r->visible_rows(0).size());
    // The head row, the six short rows, the total and the tail are entries too, and the selection
    // can stand on them.
    ASSERT_EQ(count, 9 + 60);
    EXPECT_FALSE(r->on_key(key_of(plat::VK_RETURN))) << "Enter with no selection is not taken";
    h.press(plat::VK_DOWN);
    EXPECT_EQ(r->selected, 0) << "Down from no selection selects the first entry";
    h.press(plat::VK_UP);
    EXPECT_EQ(r->selected, 0);
    h.press(plat::VK_NEXT);
    h.press(plat::VK_NEXT);
    // A page is twelve entries: from 0 to 12, then to 24.
    EXPECT_EQ(r->selected, 24);
    EXPECT_GT(r->top_row, 0) << "one section: the paint follows the selection";
    EXPECT_LE(r->top_row, 24);
    EXPECT_TRUE(h.drawn_text_contains("Line 16")) << "the selected entry (the 16th line) is drawn";
    for (int i = 0; i < 8; ++i) h.press(plat::VK_NEXT);
    // Eight more pages would reach 24 + 96 = 120, so the selection is held at the last entry, 68.
    EXPECT_EQ(r->selected, count - 1);
    h.press(plat::VK_DOWN);
    EXPECT_EQ(r->selected, count - 1) << "Down on the last entry stays";
    EXPECT_GT(r->top_row, 0);
    EXPECT_TRUE(h.drawn_text_contains("scrolled - wheel / PgUp"));
    EXPECT_TRUE(h.drawn_text_contains("Closing Balance"));

    // The wheel moves the selection and the first row, never below 0.
    for (int i = 0; i < 40; ++i) h.wheel(120);
    // One notch moves three entries, so forty notches up ask for 120, more than the 68 there are,
    // and both values must stop at 0. The single notch down then gives 3.
    EXPECT_EQ(r->selected, 0);
    EXPECT_EQ(r->top_row, 0);
    h.wheel(-120);
    EXPECT_EQ(r->selected, 3);

    // F2 goes to the start date.
    h.press(plat::VK_F2);
    // The focused index is negative when no field has the focus; it is checked before the cast,
    // which would turn it into a huge index.
    ASSERT_GE(r->kit.focused, 0);
    EXPECT_EQ(r->kit.fields[static_cast<std::size_t>(r->kit.focused)].key, "from");
}

TEST_F(ViewerRows, TwoSectionsScrollTogetherWithoutSelection) {
    mui::MReport* r = open_shaped("two");
    ASSERT_NE(r, nullptr);
    h.press(plat::VK_NEXT);
    // With two sections Page Down moves the first row shown by the same twelve entries, but
    // selects nothing.
    EXPECT_EQ(r->top_row, 12);
    h.repaint();
    // The second section has no head row, so Row 13 is its entry 12 and the first one drawn, while
    // Row 12 has just scrolled off. The first section has only entries 0 to 8, fewer than the
    // scroll.
    EXPECT_TRUE(h.drawn_text_contains("Row 13"));
    EXPECT_FALSE(h.drawn_text_contains("Row 12"));
    // The first card has fewer entries: it shows its last one.
    EXPECT_TRUE(h.drawn_text_contains("Closing Balance"));
    h.press(plat::VK_PRIOR);
    EXPECT_EQ(r->top_row, 0);
    // A click on a linked row opens it without selecting it.
    r->selected = -1;
    ASSERT_TRUE(click_text("Cash-in-Hand"));
    auto* next = h.top<mui::MReport>();
    ASSERT_NE(next, r);
    // The link "group:6" is taken apart into the report's key and the id it is asked for.
    EXPECT_EQ(next->query.key, "group");
    EXPECT_EQ(next->query.id, 6);
    EXPECT_EQ(r->selected, -1);
}

TEST_F(ViewerRows, EachLinkKindOpensItsOwnThing) {
    mui::MReport* r = open_shaped();
    ASSERT_NE(r, nullptr);
    // Both vouchers are really entered, because the two links look alike and only the kind of
    // voucher behind the id decides what opens.
    const std::int64_t journal_stock = stock_journal(20260601, 1);
    const std::int64_t sale = voucher("Sales", 20260602, party, sales, 5000, party);
    struct Case {
        const char* name;
        std::string link;
        std::string opened;   // what the opener hooks were asked, or ""
        std::string top;      // "viewer:<key>", "voucher view", "party form", "same"
        std::string message;  // status message, or ""
        // Only the day book case sets this, as its link brings its own date. The ledger's months
        // must take over the start date of the viewer they were opened from.
        int from = 20260401;  // a new viewer's start date
    };
    const Case cases[] = {
        {"empty", "", "", "same", ""},
        {"a sale", "voucher:" + std::to_string(sale), "doc 0 " + std::to_string(sale), "same", ""},
        {"a stock journal", "voucher:" + std::to_string(journal_stock), "", "voucher view", ""},
        {"a party's details", "lalter:" + std::to_string(party), "", "party form", ""},
        {"a ledger that is no party", "lalter:" + std::to_string(sales), "", "same",
         "Ledger details: Tally mode (Ctrl+Alt+T) > Alter"},
        {"a group's details", "galter:5", "", "same", ""},
        {"a voucher type's details", "valter", "", "same", ""},
        {"a ledger: its months", "ledger:" + std::to_string(party), "", "viewer:lmonth", ""},
        {"a day book of a date", "daybook:0:20260601:20260601:", "", "viewer:daybook", "", 20260601},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record of the hooks and the status text are emptied before each case, so that
        // nothing left by the case before can pass for a result of this one.
        opened.clear();
        h.app().status_text.clear();
        // The link is passed in directly, so it need not belong to a row of the table.
        r->open_row(c.link);
        h.repaint();
        EXPECT_EQ(opened.empty() ? std::string() : opened[0], c.opened);
        Screen* top = h.app().top_screen();
        if (c.top == "same") {
            EXPECT_EQ(top, r);
        } else if (c.top == "voucher view") {
            EXPECT_NE(dynamic_cast<mui::MVoucher*>(top), nullptr);
        } else if (c.top == "party form") {
            auto* form = dynamic_cast<mui::PartyForm*>(top);
            ASSERT_NE(form, nullptr);
        } else {
            auto* next = dynamic_cast<mui::MReport*>(top);
            ASSERT_NE(next, nullptr);
            // The key is that of the report opened, which can differ from the word in the link:
            // "ledger:" leads to lmonth.
            EXPECT_EQ("viewer:" + next->query.key, c.top);
            EXPECT_EQ(next->query.from, c.from);
        }
        if (!c.message.empty()) {
            EXPECT_EQ(h.status(), c.message);
        }
        while (h.app().top_screen() != r) h.app().pop();
    }
}

}  // namespace
}  // namespace mviewer_test
