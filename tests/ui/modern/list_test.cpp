// The list pop-up of the field kit: the order of the filtered choices, the
// source asked once per opening (typing, scrolling and drawing ask nothing),
// the keys and clicks of an open list, End of List and the create row, and
// the panel and dropdown geometry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "platform/canvas.h"
#include "platform/keys.h"
#include "tests/support/app_harness.h"
#include "ui/modern/kit.h"

namespace mlist_list_test {
namespace {

// The four choices of the examples: Cash, Canara Bank (hint), Local
// Cartage, Petty Cash (keys), with ids 1 to 4.
std::vector<mui::Option> ledger_choices() {
    // The members are label, hint, id and keys. Hint and keys are searched as well as the label,
    // so "cashbox" can find Petty Cash.
    return {{"Cash", "", 1, ""},
            {"Canara Bank", "12,500.00 Dr", 2, ""},
            {"Local Cartage", "", 3, ""},
            {"Petty Cash", "", 4, "cashbox"}};
}

// Keeps the order, so comparing two results also checks how the choices are ranked.
std::vector<std::string> labels_of(const std::vector<mui::Option>& options) {
    std::vector<std::string> out;
    for (const mui::Option& o : options) out.push_back(o.label);
    return out;
}

// A kit on a harness App with a work area of 1100 by 690, a first text field
// and a list field "ledger" whose source counts how often it is asked.
class ModernList : public ::testing::Test {
protected:
    // Declared before the kit, which keeps a pointer to its app, so that it is destroyed after the
    // kit.
    testsupport::AppHarness h;
    mui::Kit kit;
    int asked = 0;
    // What the next request will return. The list works on the choices it got at its opening, so a
    // change made here shows only after the list is opened again.
    std::vector<mui::Option> source = ledger_choices();
    // The texts handed to the create action, in order.
    std::vector<std::string> created;
    // The ids handed to the open action, in order.
    std::vector<std::int64_t> opened;
    int changes = 0;

    void SetUp() override {
        h.app().content_w = 1100;
        h.app().content_h = 690;
        // With 0 the side panel takes its right edge from content_w; a positive value replaces
        // that edge.
        h.app().clip_w = 0;
        kit.app = &h.app();
        mui::Field first;
        first.key = "first";
        first.shown = true;
        // The order of these calls fixes the indexes the tests use: 0 for "first", 1 for "ledger"
        // and 2 for "after", where a pick moves the focus.
        kit.fields.push_back(first);
        mui::Field f;
        f.key = "ledger";
        f.label = "Ledger";
        f.kind = mui::FK_LIST;
        f.shown = true;
        // Left, top, right and bottom: a box 360 wide and 34 high, from which the dropdown takes
        // its place and width.
        f.box[0] = 40;
        f.box[1] = 100;
        f.box[2] = 400;
        f.box[3] = 134;
        // Captures the fixture, so a copy of the field in another kit still reads the same choices
        // and raises the same counter.
        f.options = [this] {
            ++asked;
            return source;
        };
        f.on_change = [this](mui::Field&) { ++changes; };
        kit.fields.push_back(f);
        mui::Field after;
        after.key = "after";
        after.shown = true;
        kit.fields.push_back(after);
    }
    mui::Field& ledger() { return kit.fields[1]; }
    // Setting a create action adds the "+ Create" row on top, which moves End of List and the
    // choices down by one index.
    void with_create() {
        ledger().create_label = "Ledger";
        ledger().create = [this](const std::string& t) { created.push_back(t); };
    }
    void type(const std::u16string& text) {
        for (char16_t c : text) kit.field_key(Key{0, c});
    }
    // Returns whether the kit used the key; false means that the key is left for the screen.
    bool press(int vk, bool ctrl = false, bool alt = false, bool shift = false) {
        return kit.field_key(key_of(vk, ctrl, alt, shift));
    }
    // One paint of the open list, traced.
    std::vector<plat::TraceItem> paint_list() {
        // Drawing also works out list_box, list_head, row_h and the scroll position, so a test
        // must paint before it clicks in the list or reads these. The canvas is local and the
        // trace is returned by value.
        plat::Canvas canvas(1400, 900);
        canvas.set_trace(true);
        Painter p(canvas, 1.0);
        kit.draw_list(p);
        return canvas.trace();
    }
    static std::vector<std::string> texts_of(const std::vector<plat::TraceItem>& trace) {
        std::vector<std::string> out;
        for (const plat::TraceItem& t : trace)
            if (t.kind == plat::TraceItem::Text) out.push_back(t.text);
        return out;
    }
};

// A filter and the labels it must find, in the order the list shows them.
struct MatchCase {
    const char* name;
    const char* filter;
    std::vector<std::string> labels;
};

TEST_F(ModernList, MatchesOrderLabelStartWordStartThenAnywhere) {
    // Matches are grouped by rank and keep the source's order within a rank. For "ca", Cash and
    // Canara Bank begin with it, and so do the keys of Petty Cash. Local Cartage has it only at
    // the start of its second word, so it comes last although the source gives it before Petty
    // Cash.
    const MatchCase cases[] = {
        {"label start, then word start, then inside a word", "ca",
         {"Cash", "Canara Bank", "Petty Cash", "Local Cartage"}},
        {"blanks and case do not count", "  CA\t", {"Cash", "Canara Bank", "Petty Cash", "Local Cartage"}},
        {"found by its keys", "box", {"Petty Cash"}},
        {"keys' beginning is a label start", "cashb", {"Petty Cash"}},
        {"found by its hint", "dr", {"Canara Bank"}},
        {"word start", "bank", {"Canara Bank"}},
        {"empty filter: all in the source's order", "", {"Cash", "Canara Bank", "Local Cartage", "Petty Cash"}},
        {"nothing", "zz", {}},
    };
    // Opens the list, which makes the single request that the count at the end expects.
    kit.focus(1);
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set directly instead of typed, so matches() is tested without the handling of keys.
        kit.filter = c.filter;
        EXPECT_EQ(labels_of(kit.matches()), c.labels);
    }
    EXPECT_EQ(asked, 1) << "matching filters the choices kept at the opening";
}

// Keys typed into an open list: '<' is Backspace. After every key the list
// must show what the same filter finds in a freshly opened list, however the
// filter got there (grown, shortened, grown again, a blank, another case).
struct FilterPathCase {
    const char* name;
    // Ends at the zero character, where the loop over the keys stops.
    const char16_t* keys;
};

TEST_F(ModernList, FilterGrownOrShortenedMatchesAFreshFilter) {
    // The shortened filters matter most: "cas" cut to "c" must bring back choices that "cas" had
    // ruled out, so narrowing the previous matches is right only while the filter grows.
    const FilterPathCase cases[] = {
        {"grown, shortened, grown another way", u"cas<<r"},
        {"shortened to nothing, then another first key", u"pet<<<l"},
        {"hint match, then a label match", u"d<c"},
        {"a keys match grown from a label match", u"cashb"},
        {"a blank inside then after the filter", u"ca <r t"},
        {"other case while growing", u"CA<<cA"},
        {"grown past every match and back", u"canz<<r"},
    };
    // What a fresh list of the same choices finds for the filter.
    const auto fresh = [this](const std::string& filter) {
        // A second kit with copies of the fields gets its filter in one go, so its result cannot
        // depend on earlier filters. Its opening asks the source too, which is why this test does
        // not look at the counter.
        mui::Kit other;
        other.app = &h.app();
        for (const mui::Field& f : kit.fields) other.fields.push_back(f);
        other.focus(1);
        other.filter = filter;
        return labels_of(other.matches());
    };
    for (const FilterPathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the field and returns, so each case begins with a new opening and an empty
        // filter.
        kit.focus(0);
        kit.focus(1);
        for (const char16_t* k = c.keys; *k; ++k) {
            if (*k == u'<')
                press(plat::VK_BACK);
            else
                kit.field_key(Key{0, *k});
            SCOPED_TRACE("filter \"" + kit.filter + "\"");
            ASSERT_TRUE(kit.list_open);
            // choices is what the open list shows after this key; matches() in the other kit is
            // the full search it must agree with, order included.
            EXPECT_EQ(labels_of(kit.choices), fresh(kit.filter));
        }
    }
    // A new opening forgets the narrowed matches of the last one.
    kit.focus(0);
    kit.focus(1);
    type(u"car");
    press(plat::VK_ESCAPE);
    // The first "car" left Local Cartage alone. The new source has no such entry, so a list still
    // using the old matches could not find Cardamom Stock.
    source = {{"Cardamom Stock", "", 7, ""}, {"Cash", "", 1, ""}};
    type(u"car");
    EXPECT_EQ(labels_of(kit.choices), std::vector<std::string>{"Cardamom Stock"});
}

// The source is a query on the company; the list asks it once per opening,
// never while the user types, deletes, pastes, moves, scrolls or the list is
// drawn.
TEST_F(ModernList, SourceIsAskedOncePerOpening) {
    kit.focus(1);
    EXPECT_EQ(asked, 1);
    // The filter goes from "can" to "ca" and, with the pasted "n", back to "can", which leaves
    // Canara Bank as the one match.
    type(u"can");
    press(plat::VK_BACK);
    h.platform().set_clipboard_text("n");
    press('V', true);
    press(plat::VK_DOWN);
    press(plat::VK_UP);
    press(plat::VK_NEXT);
    press(plat::VK_PRIOR);
    // Each round moves the pointer down by one row of 26 and pushes the scroll position past the
    // end of a one-row list, so drawing has to cope with both without a new request.
    for (int frame = 0; frame < 5; ++frame) {
        kit.mouse_x = 900;
        kit.mouse_y = 100 + 26 * frame;
        kit.list_scroll += 3;
        paint_list();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(labels_of(kit.choices), std::vector<std::string>{"Canara Bank"});

    press(plat::VK_ESCAPE);
    EXPECT_FALSE(kit.list_open);
    // Typing into a closed list opens it, and that counts as a new opening.
    type(u"p");
    EXPECT_EQ(asked, 2) << "a new opening asks again";
    kit.commit();
    EXPECT_EQ(asked, 2) << "the commit compares with the kept choices";
}

TEST_F(ModernList, OpeningHighlightsTheValueEndOfListOrTheFirstChoice) {
    // Rows are counted from the top of the list. Without a create action End of List is row 0, and
    // Local Cartage, third in the source, is row 1 + 2 = 3.
    ledger().text = "Local Cartage";
    kit.focus(1);
    EXPECT_EQ(kit.top_rows(), 1);
    EXPECT_EQ(kit.highlight, 1 + 2) << "the current value";

    kit.focus(0);
    // The value has to be empty for end_first to decide, since a current value would be
    // highlighted.
    ledger().text.clear();
    ledger().end_first = true;
    kit.focus(1);
    EXPECT_EQ(kit.highlight, 0) << "End of List first";

    kit.focus(0);
    ledger().end_first = false;
    with_create();
    kit.focus(1);
    EXPECT_EQ(kit.top_rows(), 2);
    EXPECT_EQ(kit.highlight, 2) << "the first choice";
    type(u"zz");
    EXPECT_EQ(kit.highlight, 0) << "a typed character with no choices: the top row";
    // Two Backspaces empty the filter again, so leaving the field does not commit "zz".
    press(plat::VK_BACK);
    press(plat::VK_BACK);
    source.clear();
    kit.focus(0);
    kit.focus(1);
    // With a create action the rows are 0 for create and 1 for End of List. An opening with
    // nothing to choose rests on End of List, while typed text without a match goes to row 0,
    // ready to create.
    EXPECT_EQ(kit.highlight, 1) << "no choices at all: End of List";
}

// The text is typed first, then the keys are sent. highlight is a row number that counts the
// create row and End of List.
struct KeyCase {
    const char* name;
    std::u16string typed;
    std::vector<Key> keys;
    int highlight;
    bool open;
};

TEST_F(ModernList, KeysMoveTheHighlightAndWrap) {
    with_create();  // rows: + Create, End of List, four choices
    // Rows run from 0 to 5 and the highlight starts at 2. Three times Up gives 1, 0 and then 5;
    // four times Down gives 3, 4, 5 and then 0. The page keys stop at the ends instead of
    // wrapping. Down on a closed list opens it without moving, so the highlight is 2.
    const KeyCase cases[] = {
        {"Down from the first choice", u"", {key_of(plat::VK_DOWN)}, 3, true},
        {"Up from the create row wraps to the last choice", u"",
         {key_of(plat::VK_UP), key_of(plat::VK_UP), key_of(plat::VK_UP)}, 5, true},
        {"Down from the last row wraps to the create row", u"",
         {key_of(plat::VK_DOWN), key_of(plat::VK_DOWN), key_of(plat::VK_DOWN), key_of(plat::VK_DOWN)}, 0, true},
        {"Page Down stops at the last row", u"", {key_of(plat::VK_NEXT)}, 5, true},
        {"Page Up stops at the first row", u"", {key_of(plat::VK_PRIOR)}, 0, true},
        {"Esc closes the list", u"ca", {key_of(plat::VK_ESCAPE)}, 2, false},
        {"Down reopens a closed list", u"", {key_of(plat::VK_ESCAPE), key_of(plat::VK_DOWN)}, 2, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        kit.focus(0);
        kit.focus(1);
        type(c.typed);
        for (const Key& k : c.keys) EXPECT_TRUE(kit.field_key(k));
        EXPECT_EQ(kit.highlight, c.highlight);
        EXPECT_EQ(kit.list_open, c.open);
    }
    kit.focus(0);
    kit.focus(1);
    // The first Esc closes the list and is used up by that, so the second one finds it closed.
    press(plat::VK_ESCAPE);
    EXPECT_FALSE(press(plat::VK_ESCAPE)) << "Esc on a closed list goes to the screen";
    EXPECT_FALSE(press(plat::VK_UP)) << "Up on a closed list goes to the screen";
    EXPECT_FALSE(press(plat::VK_DOWN, false, true)) << "Alt+Down is not the list's";
}

TEST_F(ModernList, EnterAndTabTakeTheHighlightedRow) {
    with_create();
    kit.focus(1);
    // The match, not a top row, is highlighted once something is found, so Enter takes Local
    // Cartage.
    type(u"loc");
    press(plat::VK_RETURN);
    EXPECT_EQ(ledger().text, "Local Cartage");
    EXPECT_EQ(ledger().id, 3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(kit.focused, 2) << "a pick moves on";
    EXPECT_TRUE(kit.filter.empty());

    kit.focus(1);
    // Nothing matches, so the highlight goes to the create row. The action gets the filter without
    // its outer blanks.
    type(u" Sharma ");
    EXPECT_EQ(kit.highlight, 0);
    press(plat::VK_RETURN);
    EXPECT_EQ(created, std::vector<std::string>{"Sharma"}) << "Enter on the create row creates from the filter";
    EXPECT_FALSE(kit.list_open);

    kit.focus(0);
    kit.focus(1);
    // Tab is for moving on, so on the create row it leaves without creating. The strict list finds
    // no choice for the text and keeps the earlier pick.
    type(u"Sharma");
    press(plat::VK_TAB);
    EXPECT_EQ(created.size(), 1u) << "Tab on the create row does not create";
    EXPECT_EQ(kit.focused, 2);
    EXPECT_EQ(ledger().text, "Local Cartage") << "a strict list keeps its value";

    kit.focus(1);
    type(u"pet");
    press(plat::VK_TAB, false, false, true);
    EXPECT_EQ(ledger().text, "Petty Cash") << "Shift makes no difference on an open list";

    kit.focus(1);
    type(u"x");
    // Alt+C creates from the filter whichever row is highlighted.
    EXPECT_TRUE(press('C', false, true));
    EXPECT_EQ(created.back(), "x") << "Alt+C";
    // Without the action the create row is gone and Alt+C is no longer the kit's key.
    ledger().create = nullptr;
    kit.focus(0);
    kit.focus(1);
    EXPECT_FALSE(press('C', false, true)) << "Alt+C without a create action goes to the screen";
}

TEST_F(ModernList, EndOfListTakesTheTypedTextOnlyByKey) {
    ledger().kind = mui::FK_LIST_NEW;
    ledger().text = "Cash";
    ledger().id = 1;
    kit.focus(1);
    // This field has no create action, so row 0 is End of List. Enter there takes the typed text
    // as a new value, with id 0 because no record stands behind it.
    type(u"Sharma Traders");
    ASSERT_EQ(kit.highlight, 0) << "no choice: End of List";
    press(plat::VK_RETURN);
    EXPECT_EQ(ledger().text, "Sharma Traders");
    EXPECT_EQ(ledger().id, 0);
    EXPECT_EQ(kit.focused, 2);

    ledger().text = "Cash";
    ledger().id = 1;
    kit.focus(1);
    type(u"Sharma Traders");
    plat::Canvas canvas(1400, 900);
    Painter p(canvas, 1.0);
    kit.draw_list(p);  // places the list
    // End of List is the first row below the header; 5 pixels further down is well inside it.
    const int end_row_y = kit.list_box[1] + kit.list_head + 5;
    EXPECT_TRUE(kit.click(kit.list_box[0] + 20, end_row_y));
    EXPECT_EQ(ledger().text, "Cash") << "a click on End of List leaves the old value";
    EXPECT_EQ(ledger().id, 1);
    EXPECT_EQ(kit.focused, 2);
}

TEST_F(ModernList, StrictListKeepsItsValueOrTakesTheFirstMatch) {
    ledger().text = "Cash";
    ledger().id = 1;
    kit.focus(1);
    // The filter finds nothing, and a strict list cannot take free text, so the old value stays
    // while the focus still moves on.
    type(u"nowhere");
    press(plat::VK_TAB);
    EXPECT_EQ(ledger().text, "Cash");
    EXPECT_EQ(kit.focused, 2);
    kit.focus(1);
    // "arta" occurs only inside "Cartage", so a match in the middle of a word is enough for Tab to
    // take it.
    type(u"arta");
    press(plat::VK_TAB);
    EXPECT_EQ(ledger().text, "Local Cartage");
    EXPECT_EQ(ledger().id, 3);
}

TEST_F(ModernList, CtrlEnterOpensTheHighlightedRecordOrTheValue) {
    ledger().open = [this](std::int64_t id) { opened.push_back(id); };
    ledger().text = "Cash";
    ledger().id = 1;
    kit.focus(1);
    // Petty Cash is highlighted, so its id 4 is opened. The value of the field does not change:
    // with the list closed, the second Ctrl+Enter opens id 1.
    type(u"petty");
    EXPECT_TRUE(press(plat::VK_RETURN, true));
    EXPECT_FALSE(kit.list_open);
    EXPECT_TRUE(kit.filter.empty());
    EXPECT_TRUE(press(plat::VK_RETURN, true)) << "closed: the field's own id";
    EXPECT_EQ(opened, (std::vector<std::int64_t>{4, 1}));
    ledger().id = 0;
    EXPECT_FALSE(press(plat::VK_RETURN, true)) << "no id goes on to the screen";
    EXPECT_FALSE(press(plat::VK_RETURN, true, true));
}

TEST_F(ModernList, BackspaceDeletesWholeCharactersThenGoesBackOrClears) {
    ledger().kind = mui::FK_LIST_NEW;
    ledger().text = "Cash";
    kit.focus(1);
    // The last character has three bytes in UTF-8, and a single Backspace must remove them
    // together to leave "ca".
    type(u"ca\u20b9");
    press(plat::VK_BACK);
    EXPECT_EQ(kit.filter, "ca");
    EXPECT_EQ(labels_of(kit.choices).size(), 4u) << "the list follows the shorter filter";
    // These two remove "a" and "c". The field keeps the focus until a further Backspace finds the
    // filter empty.
    press(plat::VK_BACK);
    press(plat::VK_BACK);
    EXPECT_EQ(kit.focused, 1);
    press(plat::VK_BACK);
    EXPECT_EQ(kit.focused, 0) << "a fresh field goes back";
    EXPECT_EQ(kit.fields[1].text, "Cash");

    kit.focus(1);
    // With fresh off and no filter, Backspace no longer means "go back" and works on the value
    // itself.
    kit.fresh = false;  // as after a click on the focused field
    // Counted from here because earlier steps may have run the change action too.
    const int before = changes;
    press(plat::VK_BACK);
    EXPECT_EQ(kit.focused, 1);
    EXPECT_EQ(ledger().text, "") << "a new-value list loses its text";
    EXPECT_EQ(ledger().id, 0);
    EXPECT_EQ(changes, before + 1) << "the screen hears of it";
    EXPECT_TRUE(kit.list_open);
}

TEST_F(ModernList, PasteAndUpperGoToTheFilter) {
    ledger().upper = true;
    kit.focus(1);
    // The tab turns into a blank. Pasted text keeps its case, while the letters typed below are
    // raised to capitals by the upper setting.
    h.platform().set_clipboard_text("pet\tty");
    EXPECT_TRUE(press('V', true));
    EXPECT_EQ(kit.filter, "pet ty");
    EXPECT_EQ(ledger().text, "") << "the field's value waits for a pick";
    kit.filter.clear();
    type(u"ca");
    EXPECT_EQ(kit.filter, "CA");
}

TEST_F(ModernList, PickWithRelayoutWaitsForTheNextPaint) {
    ledger().relayout = true;
    kit.focus(1);
    type(u"cash");
    // The pick stores its value at once but only sets relayout_now, since the screen may place its
    // fields differently for the new value. Without the relayout setting the same Enter would move
    // to field 2.
    press(plat::VK_RETURN);
    EXPECT_EQ(ledger().text, "Cash");
    EXPECT_TRUE(kit.relayout_now);
    EXPECT_EQ(kit.focused, 1) << "the focus moves after the new layout";
}

// One page width with the limits for the panel. Equal limits ask for an exact width; a range is
// used where the width depends on how the font measures the text.
struct PanelCase {
    const char* name;
    int work_w;
    bool long_entry;  // a choice far longer than the others
    int least, most;  // the panel's width lies between
};

// The side panel stands at the page's right edge, as wide as its widest
// choice needs (280 at least) and never wider than the page less a margin.
TEST_F(ModernList, PanelWidthFollowsItsChoicesWithinThePage) {
    // The margin is 24: a page of 1300 allows 1276 and one of 500 allows 476. Short choices get
    // the minimum of 280.
    const PanelCase cases[] = {
        {"short choices, narrow page", 800, false, 280, 280},
        {"short choices, wide page", 1300, false, 280, 280},
        {"a long choice, wide page", 1300, true, 420, 1276},
        {"a long choice, narrow page", 500, true, 476, 476},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Added before the list is opened, as the open list would not see it.
        if (c.long_entry) {
            mui::Option o;
            o.label = "Shree Venkateshwara Hardware and Sanitary Emporium, Main Road, Gandhinagar";
            o.hint = "98,76,543.21 Dr";
            source.push_back(o);
        }
        // Drops the focus first, so that focus(1) is a real opening and asks the source again.
        kit.focus(-1);
        kit.focus(1);
        h.app().content_w = c.work_w;
        h.app().clip_w = 0;
        paint_list();
        EXPECT_EQ(kit.list_box[2], c.work_w);
        EXPECT_GE(kit.list_box[2] - kit.list_box[0], c.least);
        EXPECT_LE(kit.list_box[2] - kit.list_box[0], c.most);
        EXPECT_EQ(kit.list_box[1], 52);
        // The panel starts at 52 and is as high as the content, 690.
        EXPECT_EQ(kit.list_box[3], 52 + 690);
        // Takes the long choice out again, so the next case starts with the four short ones.
        if (c.long_entry) source.pop_back();
    }
    h.app().content_w = 1300;
    h.app().clip_w = 1000;
    paint_list();
    EXPECT_EQ(kit.list_box[2], 1000) << "the content's right edge when set";
}

TEST_F(ModernList, PanelShowsTitleCreateRowEndOfListAndHints) {
    with_create();
    kit.focus(1);
    type(u"ca");
    const auto texts = texts_of(paint_list());
    // In drawing order: title, filter, the two top rows, then the choices by rank, each label
    // followed by its hint if it has one.
    const std::vector<std::string> want = {"List of Ledger", "\"ca\"", "+ Create  \"ca\"   (Alt+C)",
                                           "End of List",    "Cash",  "Canara Bank",
                                           "12,500.00 Dr",   "Petty Cash", "Local Cartage"};
    EXPECT_EQ(texts, want);
    // Adds to the filter, which is now "cazz" and matches nothing.
    type(u"zz");
    const auto none = texts_of(paint_list());
    EXPECT_EQ(none.back(), "(no match)");
    // A title of its own replaces the one built from the field's label.
    ledger().list_title = "Ledgers";
    EXPECT_EQ(texts_of(paint_list()).front(), "Ledgers");
}

TEST_F(ModernList, ClicksInThePanelPickRowsAndOutsideClose) {
    kit.focus(1);
    paint_list();
    const int L = kit.list_box[0], T = kit.list_box[1];
    // The header belongs to the list, so the click is used up and reaches nothing below it.
    EXPECT_TRUE(kit.click(L + 20, T + 10));
    EXPECT_TRUE(kit.list_open) << "the header does nothing";
    // The header is 34 high and the rows 26, so 34 + 52 + 3 falls in the third row.
    EXPECT_TRUE(kit.click(L + 20, T + 34 + 26 * 2 + 3));  // End of List, Cash, Canara Bank
    EXPECT_EQ(ledger().text, "Canara Bank");
    EXPECT_EQ(ledger().id, 2);
    EXPECT_EQ(kit.focused, 2);

    kit.focus(1);
    type(u"local cartage");
    paint_list();
    // false lets the click go on to whatever lies there, though the list has closed.
    EXPECT_FALSE(kit.click(10, 600));
    EXPECT_FALSE(kit.list_open) << "a click elsewhere closes the list";
    EXPECT_EQ(kit.filter, "local cartage") << "and keeps the filter for the commit";
    // Leaving the field commits the filter that was kept, which finds the choice despite its lower
    // case.
    kit.focus(2);
    EXPECT_EQ(ledger().text, "Local Cartage");
}

TEST_F(ModernList, DropdownOpensUpwardsNearTheBottomAndScrolls) {
    source.clear();
    for (int i = 1; i <= 20; ++i) source.push_back({"Item " + std::to_string(i), "", i, ""});
    // Selects the dropdown, which hangs on the field's box and has no title or End of List row.
    ledger().panel = false;
    ledger().box[1] = 600;
    ledger().box[3] = 634;
    kit.focus(1);
    auto trace = paint_list();
    EXPECT_EQ(kit.list_head, 4);
    EXPECT_EQ(kit.row_h, 30);
    // Eight rows of 30 plus 4 pixels above and below give 248. Below the box the list would reach
    // from 638 to 886, past the content's end, so it opens upwards and ends 4 above the box.
    EXPECT_EQ(kit.list_box[3] - kit.list_box[1], 30 * 8 + 8);
    EXPECT_EQ(kit.list_box[3], 600 - 4) << "opens upwards";
    EXPECT_EQ(kit.list_box[2] - kit.list_box[0], 360) << "as wide as the box";
    EXPECT_EQ(texts_of(trace).size(), 8u);
    // Nine steps take the highlight from row 0 to row 9. With eight rows in view the list scrolls
    // to 9 - 7 = 2 and shows Item 3 to Item 10.
    for (int i = 0; i < 9; ++i) press(plat::VK_DOWN);
    trace = paint_list();
    EXPECT_EQ(kit.list_scroll, 2);
    EXPECT_EQ(texts_of(trace).back(), "Item 10");
    // Hits the eighth visible row; with the scroll of 2 added that is row 9, Item 10.
    EXPECT_TRUE(kit.click(kit.list_box[0] + 10, kit.list_box[1] + 4 + 30 * 7 + 2));
    EXPECT_EQ(ledger().text, "Item 10");

    ledger().box[1] = 100;
    ledger().box[3] = 134;
    // The box is now 100 wide, from 40 to 140, so the minimum of 300 applies.
    ledger().box[2] = 140;  // a narrow box: the list is at least 300 wide
    kit.focus(1);
    type(u"zz");
    trace = paint_list();
    // There is room below this time, so the list starts 4 under the box's bottom edge at 134.
    EXPECT_EQ(kit.list_box[1], 138) << "opens downwards";
    EXPECT_EQ(kit.list_box[2] - kit.list_box[0], 300);
    EXPECT_EQ(texts_of(trace), std::vector<std::string>{"No match"});
}

}  // namespace
}  // namespace mlist_list_test
