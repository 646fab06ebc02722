// FormEditor: accepting, changing and deleting with their questions, field
// checks, extra keys, display-only forms and the placement of fields.
#include <stdexcept>

#include "app/theme.h"

#include "tests/ui/classic/toolkit_fixture.h"

namespace toolkit_test {
namespace {

class FormTest : public ToolkitTest {};

struct AcceptCase {
    const char* name;
    const char* prompt;
    const char* keys;
    bool asks;
};

TEST_F(FormTest, AcceptAsksOnlyWhenItShould) {
    const AcceptCase cases[] = {
        {"enter past the last field asks", "Accept?", "a{ENTER}", true},
        {"ctrl+a does not ask", "Accept?", "a^a", false},
        {"own question", "Save this ledger?", "a{ENTER}", true},
        {"empty prompt never asks", "", "a{ENTER}", false},
        {"empty prompt with ctrl+a", "", "^a", false},
    };
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The chimes add up across the cases of this loop, and the check at the end of each
        // expects exactly one.
        h.clear_sounds();
        int saved = 0;
        FormEditor& form = open_form({FormField("x", "X")});
        form.prompt = c.prompt;
        // The action closes the form itself, as a real save would. Counting the calls shows that
        // nothing is saved while the question is still open, and that one answer saves once.
        form.on_accept = [&](FormEditor& f) {
            ++saved;
            f.app->pop();
        };
        h.script(c.keys);
        if (c.asks) {
            ASSERT_NE(question(), nullptr);
            EXPECT_EQ(question()->question, c.prompt);
            EXPECT_EQ(saved, 0);
            h.type("y");
        }
        EXPECT_EQ(saved, 1);
        EXPECT_FALSE(on_stack(form));
        EXPECT_EQ(h.chimes(), 1);  // the chime after a save
    }
}

TEST_F(FormTest, AnsweringNoLeavesTheFormAsItWas) {
    FormEditor& form = open_form({FormField("x", "X")});
    // Does nothing, but has to be there: a form without on_accept closes when Enter passes the
    // last field, and no question would come up.
    form.on_accept = [](FormEditor&) {};
    h.script("a{ENTER}n");  // "Accept?" answered No
    EXPECT_TRUE(on_top(form));
    // The field was committed before the question was asked, so No stops the save but does not
    // take back the stored value.
    EXPECT_EQ(form.values["x"], "a");
}

TEST_F(FormTest, WithoutOnAcceptCtrlAClosesTheForm) {
    FormEditor& form = open_form({FormField("x", "X")});
    h.ctrl('A');
    EXPECT_FALSE(on_stack(form));
    EXPECT_EQ(h.chimes(), 0);
}

TEST_F(FormTest, FailedSaveShowsItsMessageAndKeepsTheValues) {
    FormEditor& form = open_form({FormField("name", "Name")});
    // The text of the exception becomes the form's error, and the form stays on the stack. Ctrl+A
    // goes straight to the save here, with no question between.
    form.on_accept = [](FormEditor&) { throw std::runtime_error("Name cannot be blank"); };
    h.ctrl('A');
    EXPECT_TRUE(on_top(form));
    EXPECT_EQ(form.error, "Name cannot be blank");
    EXPECT_TRUE(h.drawn_text_contains("Name cannot be blank"));
    // The form is still usable after the failure: Om is typed and Ctrl+A commits it before trying
    // to save. That save throws again, so the value is stored and still no chime sounds.
    h.script("Om^a");
    EXPECT_EQ(form.values["name"], "Om");
    EXPECT_EQ(h.chimes(), 0);
}

TEST_F(FormTest, ChangeCallbackRunsAfterEveryStoredValue) {
    std::vector<std::string> changes;
    auto owned = std::make_unique<FormEditor>();
    // Built by hand because show_if and on_change need the form before it is opened. The reference
    // stays valid when the pointer is moved into the app, since the form itself does not move.
    FormEditor& form = *owned;
    form.title_text = "Item";
    FormField gst("gst", "GST applicable", classic::kYesNo);
    FormField rate("rate", "Rate", classic::kNumber);
    rate.show_if = [&form] { return form.is_yes("gst"); };
    form.fields = {gst, rate, FormField("note", "Note")};
    form.values = {{"gst", "Yes"}, {"rate", "18"}};
    form.on_change = [&](FormEditor& f, const std::string& key) {
        changes.push_back(key);
        // Writes to a field that has no cell at this point, as GST is off by then. The value is
        // kept all the same, and writing it directly does not call on_change again: the list ends
        // with gst and note alone.
        if (key == "note") f.values["rate"] = "5";
    };
    h.app().push(std::move(owned));
    h.repaint();
    ASSERT_EQ(form.cells.size(), 3u);
    const int note_y = form.cells[2].y;
    // One letter is enough in this yes/no field: it stores the answer and moves on without Enter.
    // Since show_if now says no, the next field is the note and not the rate.
    h.type("n");  // GST off: the rate disappears at once, the note moves up
    EXPECT_EQ(changes, (std::vector<std::string>{"gst"}));
    ASSERT_EQ(form.cells.size(), 2u);
    EXPECT_EQ(form.cur_key, "note");
    EXPECT_EQ(form.cells[1].y, note_y - 24);
    EXPECT_EQ(form.values["rate"], "18");  // the hidden value stays
    h.script("hi{ENTER}");  // past the last field: without on_accept the form closes
    EXPECT_EQ(changes, (std::vector<std::string>{"gst", "note"}));
    EXPECT_EQ(form.values["rate"], "5");
    EXPECT_FALSE(on_stack(form));
}

TEST_F(FormTest, CheckRefusesAValue) {
    FormField pin("pin", "PIN", classic::kText);
    // An empty string means the value is good; other text is the message to show. The check runs
    // before storing, so a refused value leaves the old one in place.
    pin.check = [](const std::string& v) { return v.size() == 6 ? std::string() : "PIN should have 6 digits"; };
    FormEditor& form = open_form({pin, FormField("next", "Next")}, {{"pin", "302001"}});
    h.script("123{ENTER}");
    EXPECT_EQ(form.error, "PIN should have 6 digits");
    EXPECT_EQ(form.values["pin"], "302001");
    EXPECT_EQ(form.cur_key, "pin");
    // The refused 123 is still in the field with the caret behind it, so these digits are added to
    // it and make 123456, which has the six characters the check wants.
    h.script("456{ENTER}");
    EXPECT_EQ(form.values["pin"], "123456");
    EXPECT_EQ(form.cur_key, "next");
}

TEST_F(FormTest, ChangeCallbackFailureShowsButKeepsTheValue) {
    FormEditor& form = open_form({FormField("a", "A"), FormField("b", "B")});
    // Unlike a field check, this runs after the value is stored, so the exception cannot refuse
    // it. It does stop the move to the next field: the focus stays on a with the message shown.
    form.on_change = [](FormEditor&, const std::string&) { throw std::runtime_error("Too late"); };
    h.script("v{ENTER}");
    EXPECT_EQ(form.error, "Too late");
    EXPECT_EQ(form.values["a"], "v");
    EXPECT_EQ(form.cur_key, "a");
}

TEST_F(FormTest, SomeKeysAreAlwaysUpperCase) {
    FormField code("code", "Code");
    code.upper = true;
    // The first three fields set nothing and are upper case because of their keys, code because of
    // its flag. The name has neither and keeps om as typed.
    FormEditor& form = open_form({FormField("gstin", "GSTIN"), FormField("pan", "PAN"), FormField("ifsc", "IFSC"),
                                  code, FormField("name", "Name")});
    h.script("08abcde1234f1z5{ENTER}abcde1234f{ENTER}sbin0001{ENTER}ab{ENTER}om{ENTER}");
    EXPECT_EQ(form.values["gstin"], "08ABCDE1234F1Z5");
    EXPECT_EQ(form.values["pan"], "ABCDE1234F");
    EXPECT_EQ(form.values["ifsc"], "SBIN0001");
    EXPECT_EQ(form.values["code"], "AB");
    EXPECT_EQ(form.values["name"], "om");
}

TEST_F(FormTest, DeleteAsksAndReports) {
    struct DeleteCase {
        const char* name;
        bool fails;
        const char* answer;
        int deletes;
        bool closed;
        const char* status;
    };
    const DeleteCase cases[] = {
        {"yes deletes", false, "y", 1, true, "Deleted"},
        {"no keeps", false, "n", 0, false, ""},
        {"failure keeps the form", true, "y", 1, false, "Ledger has vouchers"},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the wait, the case that answers no would still find Deleted from the case before
        // it, where it expects an empty status.
        h.advance(7000);  // let an earlier status message expire
        int deletes = 0;
        FormEditor& form = open_form({FormField("x", "X")});
        // The outcome is copied under its own name while the counter is shared by reference. The
        // count goes up before the throw, so a failed delete also counts as one call.
        form.on_delete = [&, fails = c.fails] {
            ++deletes;
            if (fails) throw std::runtime_error("Ledger has vouchers");
        };
        h.alt('D');
        ASSERT_NE(question(), nullptr);
        EXPECT_EQ(question()->question, "Delete?");
        h.type(c.answer);
        EXPECT_EQ(deletes, c.deletes);
        EXPECT_EQ(on_stack(form), !c.closed);
        // A failed delete reports on the app's status line, marked as an error, and not in
        // form.error as a failed save does.
        EXPECT_EQ(h.status(), c.status);
        if (c.fails) {
            EXPECT_TRUE(h.status_error());
        }
        if (on_stack(form)) h.ctrl('Q');
    }
}

TEST_F(FormTest, AltDWithoutDeleteIsNotTaken) {
    FormEditor& form = open_form({FormField("x", "X")});
    // Asked directly, the form reports the key as not taken. Sending it through the app afterwards
    // shows that no question comes up by that way either.
    EXPECT_FALSE(form.key(key('D', false, true)));
    h.alt('D');
    EXPECT_EQ(question(), nullptr);
    std::vector<KeyButton> b = form.bottom_keys();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].key, "Q");
    EXPECT_EQ(b[1].caption, "Accept");
    // The key list follows on_delete at the time of the call, so the Delete button appears without
    // a rebuild.
    form.on_delete = [] {};
    EXPECT_EQ(form.bottom_keys().size(), 3u);
    EXPECT_EQ(form.bottom_keys()[2].caption, "Delete");
}

TEST_F(FormTest, ExtraKeysCommitFirst) {
    int runs = 0;
    FormEditor& form = open_form({FormField("n", "Number", classic::kNumber), FormField("m", "M")});
    FormKey fk;
    fk.key = "F2";
    fk.caption = "Date";
    fk.vk = plat::VK_F2;
    fk.action = [&] { ++runs; };
    form.keys.push_back(fk);
    ASSERT_EQ(form.side_keys().size(), 1u);
    EXPECT_EQ(form.side_keys()[0].caption, "Date");

    // The action commits the edited text first. As abc is not a number the commit fails, its
    // message is shown and the action is held back.
    h.script("abc{F2}");  // an invalid edited text: the action does not run
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(form.error, "Not a number: abc");
    // Delete empties the whole field in one key, so the commit sees 9 and not abc9. Then the
    // action runs.
    h.script("{DEL}9{F2}");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(form.values["n"], "9");
    EXPECT_EQ(form.cur_key, "n");  // committing for an extra key does not move on
    h.script("{F2}");  // untouched: no commit needed
    EXPECT_EQ(runs, 2);
}

TEST_F(FormTest, DisplayOnlyForm) {
    FormEditor& form = open_form({FormField("a", "A"), FormField("r", "R", classic::kReadOnly), FormField("b", "B")},
                                 {{"a", "one"}, {"b", "two"}});
    // Set after the form is open and in force from the next call on: the side keys go and a single
    // Esc button is left at the bottom.
    form.display_only = true;
    form.on_accept = nullptr;
    EXPECT_TRUE(form.side_keys().empty());
    ASSERT_EQ(form.bottom_keys().size(), 1u);
    EXPECT_EQ(form.bottom_keys()[0].key, "Esc");

    h.script("zz{DEL}^c");  // typing, Delete and copy are all ignored
    EXPECT_EQ(to_utf8(form.edit), "one");
    // Enter commits nothing here and just moves. It passes over the read-only r, so the focus goes
    // from a straight to b, and Up comes back the same way.
    h.script("{ENTER}");
    EXPECT_EQ(form.cur_key, "b");
    h.script("{UP}");
    EXPECT_EQ(form.cur_key, "a");
    h.script("{DOWN}{TAB}");  // past the last field: closes
    EXPECT_FALSE(on_stack(form));
    EXPECT_EQ(form.values["a"], "one");

    // Ctrl+A is among the ways out because a display-only form has nothing to accept. A new form
    // is opened for each key, as the one before is closed.
    for (const char* leave : {"{ESC}", "^q", "^a"}) {
        SCOPED_TRACE(leave);
        FormEditor& f = open_form({FormField("a", "A")});
        f.display_only = true;
        h.script(leave);
        EXPECT_FALSE(on_stack(f));
    }
}

TEST_F(FormTest, PopupPlacement) {
    // The harness leaves the screens an area of App::view_width x view_height.
    FormField wide("wide", "Wide");
    // More than the card can hold, so the width is cut to what is left: 640 less 226 from label to
    // value, less 24 and 34 at the sides, gives 356.
    wide.width = 400;
    FormField right("r", "Right", classic::kText, 1);
    FormField headed("h", "Headed");
    headed.heading = "Bank details";
    FormEditor& form = open_form({wide, headed, right, FormField("full", "Full", classic::kText, 2)}, {}, true);
    h.repaint();
    const int W = h.app().view_width;
    // The 640 px card is centred and the fields start 16 px in, but not left of 40. A view 1000
    // wide gives 180 + 16 = 196; one 640 wide gives 16, and the 40 takes over.
    const int x0 = std::max(40, (W - 640) / 2 + 16);
    EXPECT_EQ(form.origin_x(), x0);
    ASSERT_EQ(form.cells.size(), 4u);
    const Cell& c0 = form.cells[0];
    EXPECT_EQ(c0.label_x, x0 + 24);
    EXPECT_EQ(c0.x, x0 + 250);
    EXPECT_EQ(c0.width, 640 - 226 - 24 - 34);  // 356
    const Cell& c1 = form.cells[1];
    EXPECT_EQ(c1.y, c0.y + 24 + 30);  // a heading adds 30 px
    // The second column keeps its own running height, so this field starts level with the first
    // row although two fields come before it in the list. At x0 + 760 it is past the card's 640
    // px, which is why the smallest width applies.
    const Cell& c2 = form.cells[2];
    EXPECT_EQ(c2.label_x, x0 + 560);
    EXPECT_EQ(c2.x, x0 + 760);
    EXPECT_EQ(c2.y, c0.y);
    EXPECT_EQ(c2.width, 60);  // never narrower than 60
    const Cell& c3 = form.cells[3];
    EXPECT_EQ(c3.y, c0.y + 24 + 54);  // full width under the taller column
    // The left column is 24 + 54 = 78 high against 24 for the right one. The full-width row adds
    // 24, and 60 goes to the rest of the card.
    EXPECT_EQ(form.content_height(), 78 + 24 + 60);
    // The card stands 40 px above the middle, but not above the top edge. With a height of 162, a
    // view of 700 gives 269 - 40 = 229, and the first field is at 265.
    const int top = std::max(0, (h.app().view_height - form.content_height()) / 2 - 40);
    EXPECT_EQ(c0.y, top + 36);
    EXPECT_TRUE(h.drawn_text_contains("Test Form"));
    EXPECT_TRUE(h.drawn_text_contains("Bank details"));
}

TEST_F(FormTest, PopupTitleScrollsWithTheFieldsButTheCardStays) {
    FormEditor& form = open_form({FormField("a", "A"), FormField("b", "B")}, {}, true);
    auto title_y = [&]() -> int {
        for (const auto& t : h.drawn_text_items())
            if (t.text == "Test Form") return t.rect.y1;
        return -1;
    };
    auto card = [&]() -> plat::Rect {
        for (const auto& t : h.platform().frame().trace())
            if (t.kind == plat::TraceItem::RoundRect && t.color == theme_card) return t.rect;
        return {};
    };
    auto label_y = [&]() -> int {
        for (const auto& t : h.drawn_text_items())
            if (t.text == "A") return t.rect.y1;
        return -1;
    };
    h.repaint();
    const int title0 = title_y(), label0 = label_y();
    const plat::Rect card0 = card();
    // Set directly, with a repaint and no rebuild, so what moves is the drawing and not the
    // layout.
    form.scroll = 40;
    h.repaint();
    EXPECT_EQ(label_y() - label0, title_y() - title0);  // the title moves with the fields
    // The equal shifts checked above would also hold if nothing had moved at all. This line makes
    // sure that the title really went up.
    EXPECT_LT(title_y(), title0);
    EXPECT_EQ(card(), card0);
}

TEST_F(FormTest, PopupWidthZeroIsDrawnAs640) {
    // Card 640 + 16 wide, title 600 wide, notes 640 - 48 wide; a set width
    // gives a card of width + 16, a title of width - 40 and notes of width - 48.
    struct WidthCase {
        int popup_width;
        int card, title, note;
    };
    // The last case departs from the width less 40: 900 would give a title of 860, but it stops at
    // 700. The notes have no such stop here and reach 900 - 48 = 852.
    const WidthCase cases[] = {{0, 656, 600, 592}, {500, 516, 460, 452}, {900, 916, 700, 852}};
    h.app().retire_all();  // no company list card under the form: only its own card is measured
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.popup_width);
        FormEditor& form = open_form({FormField("a", "A")}, {}, true);
        form.popup_width = c.popup_width;
        form.notes = {"A note."};
        form.show_notes = true;
        // The width is changed after the form was opened, so the cells have to be laid out again
        // before the frame is measured.
        form.rebuild();
        h.repaint();
        int card = -1, title = -1, note = -1;
        for (const auto& t : h.platform().frame().trace()) {
            if (t.kind == plat::TraceItem::RoundRect && t.color == theme_card) card = std::max(card, t.rect.width());
            if (t.kind == plat::TraceItem::Text && t.text == "Test Form") title = t.rect.width();
            if (t.kind == plat::TraceItem::Text && t.text == "A note.") note = t.rect.width();
        }
        EXPECT_EQ(card, c.card);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(note, c.note);
        h.ctrl('Q');
    }
}

TEST_F(FormTest, FullPageFullWidthFieldsStandAtTheFoot) {
    FormEditor& form = open_form({FormField("a", "A"), FormField("n1", "Narration", classic::kText, 2),
                                  FormField("n2", "More", classic::kText, 2)});
    h.repaint();
    const int H = h.app().view_height;
    ASSERT_EQ(form.cells.size(), 3u);
    EXPECT_EQ(form.cells[0].y, 50);
    EXPECT_EQ(form.cells[0].label_x, 24);
    EXPECT_EQ(form.cells[0].x, 250);
    // The two rows of 24 px are stacked up from the foot, with 28 px left free under the last: the
    // first starts 76 px above the bottom and the second 52.
    EXPECT_EQ(form.cells[1].y, H - 48 - 28);
    EXPECT_EQ(form.cells[2].y, H - 24 - 28);
    // Columns reaching further down push them 20 px under the taller column.
    for (int i = 0; i < 40; ++i) form.fields.insert(form.fields.begin(), FormField('f' + std::to_string(i), "F"));
    form.rebuild();
    int bottom = 0;
    form.rows(&bottom);
    const int col_bottom = 50 + 41 * 24;
    EXPECT_EQ(form.cells[form.find_cell("n1")].y, col_bottom + 20);
    EXPECT_EQ(bottom, col_bottom + 20 + 48);
}

TEST_F(FormTest, NotesAreDrawnWhenAskedOrInWarningStyle) {
    FormEditor& form = open_form({FormField("a", "A")}, {}, true);
    form.notes = {"These settings apply to this screen."};
    h.repaint();
    EXPECT_FALSE(h.drawn_text_contains("These settings apply"));
    // Measured while the notes are present but not shown, so it proves they take no room until
    // then. Showing the single line adds 44 px to the height.
    const int plain = form.content_height();
    form.show_notes = true;
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("These settings apply"));
    EXPECT_EQ(form.content_height(), plain + 20 + 24);
    form.show_notes = false;
    // The warning style is enough on its own: show_notes has just been switched off, so the text
    // can be drawn for no other reason.
    form.warning = true;
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("These settings apply"));
}

}  // namespace
}  // namespace toolkit_test
