// The field kit: commits of dates, numbers and list choices, typing and
// Backspace (whole UTF-8 characters), masked fields, focus moves, clicks,
// and fields that stay put while a change action adds more.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "platform/canvas.h"
#include "platform/keys.h"
#include "tests/support/app_harness.h"
#include "ui/modern/kit.h"

namespace mkit_kit_test {
namespace {

// Only the character is set and the rest of the key keeps its defaults, so field_key gets plain
// typed text, unlike the command keys that key_of builds.
Key typed(char16_t ch) {
    Key k;
    k.ch = ch;
    return k;
}

// One text put into a field and committed. Where an error is expected, text equals typed: a
// refused commit must leave the input in place for the user to correct.
struct CommitCase {
    const char* typed;
    const char* text;   // after the commit
    const char* error;  // the toast, or ""
};

// A kit on a harness App with the working date 14 August 2025, its fields
// shown as a paint would leave them.
class ModernKit : public ::testing::Test {
protected:
    // Declared before the kit because kit.app points into it. Members are destroyed in reverse
    // order, so the app outlives the kit.
    testsupport::AppHarness h;
    mui::Kit kit;

    void SetUp() override {
        h.app().today = 20250814;
        kit.app = &h.app();
    }
    // Appends a field and returns a reference to the stored one. Tests keep that reference while
    // they add more fields, so it relies on the field container not moving its elements when it
    // grows.
    mui::Field& add(std::string key, mui::FK kind = mui::FK_TEXT, std::string text = {}) {
        mui::Field f;
        f.key = std::move(key);
        f.kind = kind;
        f.text = std::move(text);
        f.shown = true;
        return kit.fields.push_back(std::move(f));
    }
    // Sends one UTF-16 unit per key, so a character beyond U+FFFF reaches the kit as two calls,
    // one for each surrogate.
    void type(const std::u16string& text) {
        for (char16_t c : text) kit.field_key(typed(c));
    }
    void press(int vk, bool shift = false) { kit.field_key(key_of(vk, false, false, shift)); }
    // Commits each case's text in the first field.
    template <std::size_t N>
    void expect_commits(const CommitCase (&cases)[N]) {
        // The text is written straight into the field, past the filter that typing goes through,
        // so even letters in a number field reach commit(). The error is compared in each round,
        // "" included: a good commit must also clear the error left by the round before.
        for (const CommitCase& c : cases) {
            SCOPED_TRACE(c.typed);
            kit.fields[0].text = c.typed;
            kit.focused = 0;
            kit.commit();
            EXPECT_EQ(kit.fields[0].text, c.text);
            EXPECT_EQ(kit.error, c.error);
        }
    }
};

TEST_F(ModernKit, DatesReadFromTheWorkingDateAndBadOnesStayAsTyped) {
    // Missing parts come from the working date: "5" takes August 2025 and "5/4" takes the year
    // 2025. The refused texts cover a day the month lacks (29 February exists in 2024 but not in
    // 2025), a month cut to two letters, a month 13, a day 0, a year out of range and a fourth
    // part.
    const CommitCase cases[] = {
        {"5", "5-Aug-25", ""},
        {"5/4", "5-Apr-25", ""},
        {"5 apr 2026", "5-Apr-26", ""},
        {"5-April-99", "5-Apr-99", ""},
        {"05.4.2024", "5-Apr-24", ""},
        {"29-2-24", "29-Feb-24", ""},
        {"31-2", "31-2", "Invalid date: 31-2"},
        {"29-2-25", "29-2-25", "Invalid date: 29-2-25"},
        {"5-Ap", "5-Ap", "Invalid date: 5-Ap"},
        {"5-13", "5-13", "Invalid date: 5-13"},
        {"0-4", "0-4", "Invalid date: 0-4"},
        {"5-4-1900", "5-4-1900", "Invalid date: 5-4-1900"},
        {"1-2-3-4", "1-2-3-4", "Invalid date: 1-2-3-4"},
        {"", "", ""},
    };
    mui::Field& d = add("d", mui::FK_DATE);
    int changes = 0;
    d.on_change = [&](mui::Field&) { ++changes; };
    expect_commits(cases);
    // Fourteen commits run: six good dates, seven bad ones and the empty text, which counts as no
    // change.
    EXPECT_EQ(changes, 13);  // every commit of a text, the invalid ones too
}

TEST_F(ModernKit, NumbersAreCalculatedAndMustStayFiniteAndWithinAmounts) {
    // A percentage applies to the result so far: 1,200*3 is 3600, 18% of that is 648, and the sum
    // is 4248. Results keep at most four decimals and lose trailing zeros. The amount limit is
    // inclusive: 10000000000000 passes, and one more in size, here with a minus sign, is refused.
    const CommitCase cases[] = {
        {"1,200*3+18%", "4248", ""},
        {"12.50", "12.5", ""},
        {"100", "100", ""},
        {"1/3", "0.3333", ""},
        {"10000000000000", "10000000000000", ""},
        {"abc", "abc", "Not a number: abc"},
        {"1e30", "1e30", "Not a number: 1e30"},
        {"1/0", "1/0", "Not a number: 1/0"},
        {"99999999*99999999", "99999999*99999999", "Not a number: 99999999*99999999"},
        {"-10000000000001", "-10000000000001", "Not a number: -10000000000001"},
    };
    add("n", mui::FK_NUMBER);
    expect_commits(cases);
}

TEST_F(ModernKit, TypingReplacesAFreshTextAndNumberFieldsTakeOnlyCalculation) {
    mui::Field& n = add("n", mui::FK_NUMBER, "1500");
    add("t");
    // Gaining the focus marks the text as fresh, so the first typed character replaces "1500"
    // instead of extending it.
    kit.focus(0);
    type(u"7");
    EXPECT_EQ(n.text, "7");
    // The letters are dropped one by one and the 5 between them is kept, which turns "7" into
    // "75".
    type(u"x5a");
    EXPECT_EQ(n.text, "75");
    // Leaving and returning makes "75" fresh again. Without the click below, the next character
    // would replace it.
    kit.focus(1);
    kit.focus(0);
    // The box holds left, top, right and bottom. No paint has placed this field, so the test gives
    // it an area for the click at 5,5 to hit.
    n.box[0] = n.box[1] = 0;
    n.box[2] = n.box[3] = 10;
    EXPECT_TRUE(kit.click(5, 5));  // a click on the focused field: typing appends
    type(u"0");
    EXPECT_EQ(n.text, "750");

    h.platform().set_clipboard_text("abc\t1");
    n.text.clear();
    // This is Ctrl+V. The tab in the clipboard text becomes a blank, and since the letters pass
    // too, it is the commit that has to refuse the result.
    kit.field_key(key_of('V', true));
    EXPECT_EQ(n.text, "abc 1");  // pasted text is not filtered
    kit.commit();
    EXPECT_EQ(kit.error, "Not a number: abc 1");
}

TEST_F(ModernKit, BackspaceRemovesAWholeCharacter) {
    mui::Field& t = add("t");
    kit.focus(0);
    // In UTF-8 these characters take 1, 3, 2 and 4 bytes. Backspace must therefore remove 4, 2, 3
    // and 1 bytes in turn; taking single bytes would leave broken text behind. The two surrogate
    // halves must first be joined into one character.
    type(u"a\u20b9\u00e9\U0001F600");  // the last one arrives as a surrogate pair
    ASSERT_EQ(t.text, "a\u20b9\u00e9\U0001F600");
    const char* after[] = {"a\u20b9\u00e9", "a\u20b9", "a", ""};
    for (const char* want : after) {
        press(plat::VK_BACK);
        EXPECT_EQ(t.text, want);
    }
}

TEST_F(ModernKit, BackspaceInAFreshFieldGoesBackOrEmptiesTheFirst) {
    mui::Field& a = add("a", mui::FK_TEXT, "one");
    mui::Field& b = add("b", mui::FK_TEXT, "two");
    // The focus makes "two" fresh, so Backspace means "go back" and deletes nothing. The first
    // field is fresh as well when the focus arrives, but has no field before it, so the second
    // Backspace empties it.
    kit.focus(1);
    press(plat::VK_BACK);
    EXPECT_EQ(kit.focused, 0);
    EXPECT_EQ(a.text, "one");
    EXPECT_EQ(b.text, "two");
    press(plat::VK_BACK);
    EXPECT_EQ(kit.focused, 0);
    EXPECT_EQ(a.text, "");
}

TEST_F(ModernKit, MaskedFieldShowsOneBulletPerCharacter) {
    mui::Field& p = add("p");
    p.masked = true;
    // Four characters in ten bytes: counting bytes would show ten bullets. Masking changes what
    // shown_text returns, while the field's own text stays readable to the code.
    p.text = "p\u00e4\u20b9\U0001F600";
    EXPECT_EQ(mui::shown_text(p), "\u2022\u2022\u2022\u2022");
    p.masked = false;
    EXPECT_EQ(mui::shown_text(p), p.text);
}

// A change action that adds a table row (as the document form does from its
// item field) must not leave the kit or the action with a dead field.
TEST_F(ModernKit, FieldHeldByAChangeActionSurvivesFieldsItAdds) {
    // This reference and the pointer from find() are both taken before the kit grows, and are
    // compared with the field's address afterwards.
    mui::Field& item = add("item");
    add("notes");
    mui::Field* found = kit.find("item");
    item.on_change = [&](mui::Field& self) {
        // The action can run again for the next typed letters. By then the kit holds 66 fields, so
        // it returns at once and the 64 rows are added a single time.
        if (kit.fields.size() > 2) return;
        for (int i = 0; i < 64; ++i) {
            mui::Field row;
            row.key = "qty" + std::to_string(i);
            row.shown = true;
            // Each row goes in at index 1 and pushes the earlier ones down, so "item" stays at 0
            // and "notes" stays last.
            kit.insert_field(1, std::move(row));  // before "notes"
        }
        // If growing moved the fields, this would write through a dead reference.
        self.label = "grown";  // written after the kit grew
    };
    kit.focus(0);
    // The rows are inserted while typing is still under way, so "Pen" comes out whole only if the
    // later letters still reach the same field.
    type(u"Pen");
    EXPECT_EQ(kit.fields.size(), 66u);
    EXPECT_EQ(&kit.fields[0], &item);
    EXPECT_EQ(found, &item);
    EXPECT_EQ(item.label, "grown");
    EXPECT_EQ(item.text, "Pen");
    EXPECT_EQ(kit.focused, 0);
    EXPECT_EQ(kit.fields.back().key, "notes");
}

TEST_F(ModernKit, FocusMovesSkipGroupsAndPassTheEnd) {
    mui::Field& first = add("first");
    // Enter passes over the two fields that follow: from index 0 it lands on 0 + 1 + 2 = 3.
    first.skip = 2;
    add("s1");
    add("s2");
    add("after");
    kit.focus(0);
    press(plat::VK_RETURN);
    EXPECT_EQ(kit.focused, 3);

    // From here on the reference to the first field is dead and must not be used.
    kit.fields.clear();
    for (const char* row : {"r1", "r2"}) {
        for (const char* col : {"item", "qty", "rate"}) {
            // Indexes 0 to 2 form row "r1" and 3 to 5 row "r2"; the item field is the head of each
            // group.
            mui::Field& f = add(std::string(row) + col);
            f.group = row;
            f.group_head = std::string(col) == "item";
        }
    }
    // The old index belongs to the cleared fields. With -1, focus(3) starts from no field at all.
    kit.focused = -1;
    kit.focus(3);  // the second row's item
    // One step back from index 3 would be 2, the rate of the first row. Moving back into a group
    // goes to its head instead, index 0.
    press(plat::VK_TAB, true);
    EXPECT_EQ(kit.focused, 0) << "lands on the row's item, not its rate";

    int done = 0;
    // Index 5 is the last field. Enter has nowhere to go there: without on_done it does nothing
    // visible, and with it the action runs once while the focus stays.
    kit.focus(5);
    press(plat::VK_RETURN);
    EXPECT_EQ(kit.focused, 5);
    kit.on_done = [&] { ++done; };
    press(plat::VK_RETURN);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(kit.focused, 5);
}

TEST_F(ModernKit, LaterTargetWinsAndCommitsFirst) {
    mui::Field& d = add("d", mui::FK_DATE, "5");
    kit.focus(0);
    std::string hit;
    kit.add_target(0, 0, 100, 40, [&] { hit = "under"; });
    kit.add_target(50, 0, 100, 40, [&] { hit = "over"; });
    // x = 60 lies in both targets, and the one added last gets the click, as the one drawn on top.
    // The click also commits the focused date, so "5" has become "5-Aug-25".
    EXPECT_TRUE(kit.click(60, 10));
    EXPECT_EQ(hit, "over");
    EXPECT_EQ(d.text, "5-Aug-25");
    // x = 10 is left of the second target, which starts at 50, so the first one is reached.
    EXPECT_TRUE(kit.click(10, 10));
    EXPECT_EQ(hit, "under");
    // No target or field is there; false tells the caller that the click was not used.
    EXPECT_FALSE(kit.click(300, 10));
}

TEST_F(ModernKit, ListCommitTakesAChoiceOrANewValueAndAsksTheSourceOnce) {
    int asked = 0;
    // Counts the calls, so the test can tell a new request from the use of choices already held.
    const auto source = [&] {
        ++asked;
        return std::vector<mui::Option>{{"Cash", "", 7, ""}, {"Bank", "", 9, "hdfc"}};
    };
    mui::Field& strict = add("strict", mui::FK_LIST, "Bank");
    strict.id = 9;
    strict.options = source;
    mui::Field& loose = add("loose", mui::FK_LIST_NEW);
    loose.options = source;

    // Gaining the focus opens the list and makes the one request to the source.
    kit.focus(0);
    type(u"cash");
    EXPECT_EQ(asked, 1) << "typing asks nothing";
    // The typed text matches a choice whatever its case, and the field takes both the label and
    // the id of that choice.
    kit.commit();
    EXPECT_EQ(strict.text, "Cash");
    EXPECT_EQ(strict.id, 7);

    // Leaving and coming back opens the list anew, so the next text starts from an empty filter.
    kit.focus(1);
    kit.focus(0);
    type(u"nowhere");
    kit.commit();
    EXPECT_EQ(strict.text, "Cash") << "a strict list keeps its value";

    kit.focus(1);
    // Blanks at both ends are trimmed. A text that is no choice gets id 0, which marks a value
    // without a record.
    type(u" Petty ");
    press(plat::VK_RETURN);
    EXPECT_EQ(loose.text, "Petty");
    EXPECT_EQ(loose.id, 0);
}

// The fills of a traced paint, in drawing order.
std::vector<plat::Rect> fills_of(const plat::Canvas& canvas, std::uint32_t colour) {
    std::vector<plat::Rect> out;
    // Fills are told apart by colour alone, so the tests check how many came back before they look
    // at the first.
    for (const plat::TraceItem& t : canvas.trace())
        if (t.kind == plat::TraceItem::Fill && t.color == colour) out.push_back(t.rect);
    return out;
}

TEST_F(ModernKit, BoxesShowBulletsSelectionAndCaret) {
    plat::Canvas canvas(600, 300);
    canvas.set_trace(true);
    // At scale 1.0 the coordinates passed in are the pixels found in the trace, so the rectangles
    // below can be written as plain sums.
    Painter p(canvas, 1.0);
    mui::Field& pin = add("pin", mui::FK_TEXT, "ab\u00e9\u20b9\U0001F600");
    pin.masked = true;
    // Cleared so that the test can see draw_field set it again.
    pin.shown = false;
    mui::Field& amount = add("amount", mui::FK_NUMBER, "1500");
    amount.align = 'r';

    kit.draw_box(p, "nope", 0, 0, 100, 34);
    EXPECT_TRUE(canvas.trace().empty()) << "a key no field has draws nothing";
    kit.draw_field(p, "pin", 10, 10, 200, 34);
    EXPECT_TRUE(pin.shown);
    bool five = false;
    for (const plat::TraceItem& t : canvas.trace())
        five = five || (t.kind == plat::TraceItem::Text && t.text == "\u2022\u2022\u2022\u2022\u2022");
    EXPECT_TRUE(five) << "one bullet per character";

    // The focus makes the amount fresh, and a fresh text is drawn as selected because the next
    // character will replace it.
    kit.focus(1);
    canvas.clear_trace();
    kit.draw_box(p, "amount", 100, 50, 200, 34);
    // The box is 200 wide with 10 of padding on each side, which leaves 180 for the text, from x =
    // 110 to 290. The selection reaches one pixel past the text at both ends, and runs from 50 + 6
    // to 84 - 6 in height.
    const int tw = 180, width = p.text_width("1500", 0);
    const auto select = fills_of(canvas, theme::text_select);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(select[0], (plat::Rect{100 + 10 + tw - width - 1, 56, 100 + 10 + tw + 1, 78}));
    EXPECT_TRUE(fills_of(canvas, theme::text).empty()) << "no caret over a selected text";

    // After a typed character the text is no longer fresh, so the selection gives way to a caret
    // one pixel wide at x = 290.
    type(u"7");
    canvas.clear_trace();
    kit.draw_box(p, "amount", 100, 50, 200, 34);
    EXPECT_TRUE(fills_of(canvas, theme::text_select).empty());
    const auto caret = fills_of(canvas, theme::text);
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_EQ(caret[0], (plat::Rect{290, 58, 291, 76})) << "right-aligned: the caret at the right end";
}

TEST_F(ModernKit, ButtonsFollowViewModeAndTheArmedCaption) {
    plat::Canvas canvas(600, 300);
    canvas.set_trace(true);
    Painter p(canvas, 1.0);
    int saved = 0, edited = 0;
    kit.view = true;
    kit.on_edit = [&] { ++edited; };
    // In view mode the "Save" button turns into the edit button: it calls on_edit and ignores the
    // action passed here. The other two captions draw nothing clickable.
    kit.button(p, 10, 10, 100, 40, "Save", 0, [&] { ++saved; });
    kit.button(p, 120, 10, 100, 40, "Save & New", 0, [&] { ++saved; });
    kit.button(p, 230, 10, 100, 40, "Save & Print", 0, [&] { ++saved; });
    ASSERT_EQ(kit.targets.size(), 1u) << "view mode shows one button";
    bool edit_caption = false;
    for (const plat::TraceItem& t : canvas.trace()) edit_caption = edit_caption || t.text == "Edit  (E)";
    EXPECT_TRUE(edit_caption);
    EXPECT_TRUE(kit.click(20, 20));
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(saved, 0);

    kit.view = false;
    // Removes the edit button's target from the same place, so the last click can reach only the
    // new one.
    kit.targets.clear();
    // The armed button is found by its caption, so this must equal the text passed to button().
    kit.armed = "Save";
    canvas.clear_trace();
    kit.button(p, 10, 10, 100, 40, "Save", 0, [&] { ++saved; });
    const auto& t = canvas.trace();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0].color, rgb(245, 181, 68)) << "the armed ring";
    // The ring stands 4 pixels outside the button on each side: 10 - 4 = 6, 110 + 4 = 114 and 50 +
    // 4 = 54. It comes first in the trace because the button is painted over it.
    EXPECT_EQ(t[0].rect, (plat::Rect{6, 6, 114, 54}));
    EXPECT_EQ(t[1].color, theme::accent_hot) << "armed counts as hot with the pointer elsewhere";
    kit.click(20, 20);
    EXPECT_EQ(saved, 1);
}

TEST_F(ModernKit, LinkIsUnderlinedUnderThePointer) {
    plat::Canvas canvas(600, 300);
    canvas.set_trace(true);
    Painter p(canvas, 1.0);
    kit.link(p, 10, 10, 200, 24, "Change", [] {}, 'r');
    EXPECT_TRUE(fills_of(canvas, theme::accent_hot).empty());
    // Puts the pointer inside the link's box, which spans 10 to 210 across and 10 to 34 down.
    kit.mouse_x = 50;
    kit.mouse_y = 20;
    canvas.clear_trace();
    kit.link(p, 10, 10, 200, 24, "Change", [] {}, 'r');
    const int tw = p.text_width("Change", 3);
    const auto line = fills_of(canvas, theme::accent_hot);
    ASSERT_EQ(line.size(), 1u);
    // The line is as wide as the text, not the box. With 'r' it ends at the right edge, 10 + 200 =
    // 210, and is one pixel high.
    EXPECT_EQ(line[0], (plat::Rect{210 - tw, 29, 210, 30}));
    // Each paint adds a target and nothing here clears them, so two paints leave two.
    EXPECT_EQ(kit.targets.size(), 2u);
}

}  // namespace
}  // namespace mkit_kit_test
