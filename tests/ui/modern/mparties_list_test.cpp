// The parties and items sections' list card: the search (case, phone, GSTIN,
// HSN), the selection with the keys and the wheel, the empty texts, and that
// frames which only repaint, hover, search or scroll the table run no
// statement (the search keys are kept lower-cased, the party read once per
// selection).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/ui/modern/mparties_fixture.h"

namespace mparties_test {
namespace {

using PartiesList = PartiesCompany;

// The names of the rows the list shows, in order.
std::vector<std::string> shown_names(mui::Master& m) {
    std::vector<std::string> out;
    // matching_rows gives positions in the full list, not records, so each one is looked up in
    // item_rows or parties, whichever the section shows.
    for (const int i : m.matching_rows())
        out.push_back(m.items ? m.item_rows[static_cast<std::size_t>(i)].name
                              : m.parties[static_cast<std::size_t>(i)].name);
    return out;
}

// An empty expected list also means that the text "No match" must be drawn; with any expected name
// it must not be.
struct SearchCase {
    const char* name;
    const char* section;
    const char* typed;
    std::vector<std::string> expected;
};

TEST_F(PartiesList, SearchFindsByNamePhoneGstinAndHsnIgnoringCase) {
    const SearchCase cases[] = {
        {"empty: every party", "parties", "", {"Asha Traders", "Bharat Supplies", "Chetan Stores"}},
        {"upper case name", "parties", "ASHA", {"Asha Traders"}},
        {"part of a phone", "parties", "20 123", {"Asha Traders"}},
        {"part of a GSTIN, lower case", "parties", "aabcb", {"Bharat Supplies"}},
        {"blanks around", "parties", "  stores\t", {"Chetan Stores"}},
        {"e-mail is not searched", "parties", "example.com", {}},
        {"item by HSN", "items", "7318", {"Bolt"}},
        {"item by name", "items", "WID", {"Widget"}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the section again has to start with an empty search. If "ASHA" were kept, the
        // next case would search for "ASHA20 123" and find nothing.
        mui::Master* m = show(c.section);
        ASSERT_TRUE(m);
        h.type(c.typed);
        h.repaint();
        EXPECT_EQ(shown_names(*m), c.expected);
        EXPECT_EQ(drawn("No match"), c.expected.empty());
    }
}

TEST_F(PartiesList, NoMatchKeepsTheCardAndClearingKeepsTheSelection) {
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    h.press(plat::VK_DOWN);
    ASSERT_EQ(m->selected, bharat);
    h.type("zzz");
    h.repaint();
    EXPECT_TRUE(drawn("No match"));
    EXPECT_EQ(m->selected, bharat);
    // No row matches "zzz", so this name can only come from the card, not from the list.
    EXPECT_TRUE(drawn("Bharat Supplies")) << "the card of the chosen party stays";
    // One Backspace for each letter of "zzz", which leaves the search empty and brings all three
    // parties back.
    for (int i = 0; i < 3; ++i) h.press(plat::VK_BACK);
    h.repaint();
    EXPECT_EQ(m->selected, bharat);
    EXPECT_EQ(shown_names(*m).size(), 3u);
}

TEST_F(PartiesList, KeysMoveTheSelectionWithinTheMatches) {
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->selected, asha) << "the first row is chosen on opening";
    h.press(plat::VK_UP);
    EXPECT_EQ(m->selected, asha) << "Up on the first row stays";
    h.press(plat::VK_DOWN);
    h.press(plat::VK_DOWN);
    // Two presses already reach the third and last party; this one checks that the selection does
    // not run past the end or wrap round.
    h.press(plat::VK_DOWN);
    EXPECT_EQ(m->selected, chetan) << "Down on the last row stays";
    // Chetan has no vouchers, so 5 is out of range from the start and Page Down has to bring it
    // back to 0 rather than add to it.
    m->txn_top = 5;
    h.press(plat::VK_NEXT);
    EXPECT_EQ(m->txn_top, 0) << "held within the table's range when drawn";
    h.press(plat::VK_UP);
    EXPECT_EQ(m->selected, bharat);
    EXPECT_EQ(m->txn_top, 0);
}

TEST_F(PartiesList, EnterOpensThePartyFormAndItsSaveReloadsTheList) {
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    h.press(plat::VK_RETURN);
    auto* form = h.top<mui::MScreen>();
    // The list screen would pass the MScreen lookup too, so the comparison with m is what shows
    // that another screen lies on top.
    ASSERT_TRUE(form && form != m) << "the party form is open";
    form->kit.focus_key("name");
    // The check below looks for exactly this text, so typing into the focused field has to replace
    // the old name, not add to it.
    h.type("Asha Traders Pune");
    h.ctrl('S');
    ASSERT_EQ(h.top<mui::Master>(), m) << h.status();
    h.repaint();
    EXPECT_TRUE(drawn("Asha Traders Pune")) << "the list was read again";
    EXPECT_EQ(m->selected, asha);
}

using EmptyMasters = modern_test::ModernApp;

// Runs on a company without the fixture's parties and items, where a selection of 0 stands for no
// record chosen.
TEST_F(EmptyMasters, EmptyListsSayWhatIsMissing) {
    open_company();
    h.app().show_section("parties");
    h.repaint();
    auto* m = h.top<mui::Master>();
    ASSERT_TRUE(m);
    EXPECT_TRUE(h.drawn_text_contains("No parties yet"));
    EXPECT_EQ(m->selected, 0);
    h.app().show_section("items");
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("No items yet"));
}

TEST_F(PartiesList, TheWheelOverTheListChoosesTheFirstRowShown) {
    // With the fixture's three this makes 33 parties, more than the list shows at once, so the
    // wheel has rows to scroll.
    for (int i = 0; i < 30; ++i) party("Party " + std::to_string(100 + i), "", "", "", "", 0);
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    // The wheel acts on what lies under the pointer, so the pointer is first put 150 to the right
    // of the content's left edge, over the list.
    h.move(h.app().sidebar_w + h.app().content_x + 150, 400);
    // One notch down scrolls three rows: first_row goes from 0 to 3, and the selection moves to
    // the fourth match, now at the top.
    h.wheel(-120);
    EXPECT_EQ(m->first_row, 3);
    EXPECT_EQ(m->selected, m->parties[static_cast<std::size_t>(m->matching_rows()[3])].id);
    h.wheel(120);
    EXPECT_EQ(m->first_row, 0);
    EXPECT_EQ(m->selected, asha);
}

// Frames that only repaint, hover, type a search that keeps the selection,
// scroll the transactions table or turn the wheel over it run no statement;
// choosing another party reads it once.
TEST_F(PartiesList, FramesRunNoStatementOnceThePartyIsRead) {
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    h.repaint();
    const int x0 = h.app().sidebar_w + h.app().content_x;
    {
        // A connection holds one trace callback, and the destructor removes it. The block
        // therefore ends this count before the second counter is set up below.
        ScreenStatements count(h.app().books.db.handle());
        for (int i = 0; i < 10; ++i) {
            h.move(x0 + 40 + i * 80, 200 + i * 30);
            h.repaint();
        }
        EXPECT_EQ(count.count(), 0) << "hover: " << count.list();
        // Asha Traders still matches, so the selection stays and nothing has to be read for the
        // card.
        h.type("asha tr");
        EXPECT_EQ(count.count(), 0) << "typed: " << count.list();
        h.press(plat::VK_NEXT);
        h.press(plat::VK_PRIOR);
        h.move(x0 + 700, 500);
        h.wheel(-120);
        h.repaint();
        EXPECT_EQ(count.count(), 0) << count.list();
    }
    // Takes back the seven characters of "asha tr" while nothing is counted. With the search left
    // in, Asha would be the only row and Down could not reach Bharat.
    for (int i = 0; i < 7; ++i) h.press(plat::VK_BACK);
    h.repaint();
    ScreenStatements count(h.app().books.db.handle());
    h.press(plat::VK_DOWN);
    h.repaint();
    const int first = count.count();
    EXPECT_GT(first, 0) << "the new party and its transactions are read";
    h.repaint();
    h.repaint();
    EXPECT_EQ(count.count(), first) << "and only once";
}

// Looking through parties and items writes nothing of the company's data;
// the only writes are the stock walk's month-end memo (stock_edges), which
// the books keep for themselves.
TEST_F(PartiesList, ViewingWritesNothing) {
    sqlite3* db = h.app().books.db.handle();
    // Counting starts before the section is opened, so the statements run by opening it are
    // checked as well.
    ScreenStatements seen(db);
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    for (const std::int64_t id : {asha, bharat, chetan}) {
        choose(*m, id);
    }
    m = show("items");
    ASSERT_TRUE(m);
    for (const std::int64_t id : {widget, fitting, bolt}) {
        choose(*m, id);
    }
    h.press(plat::VK_F5, false, true);
    h.repaint();
    for (const std::string& sql : seen.statements()) {
        // The first word, up to a blank or bracket, tells the kind of statement: "INSERT INTO
        // stock_edges" gives "INSERT", while a SELECT is passed over.
        const std::string head = sql.substr(0, sql.find_first_of(" ("));
        const bool write = head == "INSERT" || head == "UPDATE" || head == "DELETE" || head == "REPLACE";
        if (write) {
            EXPECT_NE(sql.find("stock_edges"), std::string::npos) << sql;
        }
    }
}

}  // namespace
}  // namespace mparties_test
