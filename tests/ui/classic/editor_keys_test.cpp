// The keyboard of classic forms: editing, moving, lists, leaving, copy and
// paste, the calculator and masters from list fields.
#include <algorithm>

#include "app/calculator.h"
#include "tests/ui/classic/toolkit_fixture.h"

namespace toolkit_test {
namespace {

class KeysTest : public ToolkitTest {};

// One row of the editing table. The expected text belongs to whichever field is current
// afterwards, so a row that ends on field a expects abc, the stored value of a.
struct EditCase {
    const char* name;
    const char* keys;
    const char* edit;    // edit text afterwards
    const char* current; // current field afterwards
};

// An untouched field is handled as a whole: the first character replaces the value, Delete empties
// it and Backspace goes back a field. Home or End turns it into text with an insertion point, and
// later keys edit in place: {END}{LEFT}Q puts Q before the z and gives xyQz.
TEST_F(KeysTest, EditingKeys) {
    // Field a holds "abc", b holds "xyz"; the keys start on field b.
    const EditCase cases[] = {
        {"typing replaces the old value", "Q", "Q", "b"},
        {"home then type inserts at the start", "{HOME}Q", "Qxyz", "b"},
        {"end then type appends", "{END}Q", "xyzQ", "b"},
        {"left moves the insertion point", "{END}{LEFT}Q", "xyQz", "b"},
        {"left stops at the start", "{END}{LEFT}{LEFT}{LEFT}{LEFT}Q", "Qxyz", "b"},
        {"right back to the end", "{HOME}{RIGHT}{RIGHT}{RIGHT}Q", "xyzQ", "b"},
        {"backspace in the text", "{END}{BS}", "xy", "b"},
        {"backspace at the insertion point", "{HOME}{RIGHT}{BS}Q", "Qyz", "b"},
        {"backspace on an untouched field goes back", "{BS}", "abc", "a"},
        {"backspace on an emptied field goes back", "{DEL}{BS}", "abc", "a"},
        {"delete on an untouched field empties it", "{DEL}", "", "b"},
        {"delete at the end empties the field", "{END}{DEL}", "", "b"},
        {"delete at the insertion point", "{HOME}{DEL}", "yz", "b"},
        {"left and right do nothing on an untouched field", "{LEFT}Q", "Q", "b"},
        {"esc undoes a typed change", "QQ{ESC}", "xyz", "b"},
        {"up drops a typed change", "QQ{UP}", "abc", "a"},
        {"shift tab goes back", "+{TAB}", "abc", "a"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor& form = open_form({FormField("a", "A"), FormField("b", "B"), FormField("c", "C")},
                                     {{"a", "abc"}, {"b", "xyz"}});
        // Arriving on b by a move gives it the untouched state that the rows start from.
        h.script("{ENTER}");  // a -> b
        ASSERT_EQ(form.cur_key, "b");
        h.script(c.keys);
        EXPECT_EQ(to_utf8(form.edit), c.edit);
        EXPECT_EQ(form.cur_key, c.current);
        // This holds for the Esc row too, since Esc first undoes typed text and leaves the form
        // open.
        EXPECT_TRUE(on_top(form));
        // Rows that leave b with typed text matter most here: Up drops the text, whereas Down or
        // Tab would commit it.
        EXPECT_EQ(form.values["b"], "xyz");  // nothing was committed
        h.ctrl('Q');
    }
}

TEST_F(KeysTest, WindowKeysTabAndShiftTab) {
    // Through the window's own key rules: Tab arrives without a character.
    FormEditor& form = open_form({FormField("a", "A"), FormField("b", "B"), FormField("c", "C")});
    // Letters go in through window_char and Tab through window_key alone, so moving on must not
    // depend on a character that follows the key.
    for (char16_t ch : std::u16string(u"Om")) h.window_char(ch);
    h.window_key(plat::VK_TAB);
    EXPECT_EQ(form.values["a"], "Om");
    EXPECT_EQ(form.cur_key, "b");
    h.window_key(plat::VK_TAB);
    EXPECT_EQ(form.cur_key, "c");
    // Of the three flags after the key code, the first is Ctrl and the last is Shift.
    h.window_key(plat::VK_TAB, false, false, true);  // Shift+Tab goes back
    EXPECT_EQ(form.cur_key, "b");
    h.window_key(plat::VK_TAB, true, false, true);  // Ctrl+Shift+Tab too
    EXPECT_EQ(form.cur_key, "a");
}

// On a field without a list, Down commits and then moves. abc is refused, so the focus stays on n.
// Delete then empties the text, 4*4 is stored as 16 and the focus goes on to m.
TEST_F(KeysTest, DownCommitsFirstAndStaysWhenRefused) {
    FormEditor& form = open_form({FormField("n", "N", classic::kNumber), FormField("m", "M")});
    h.script("abc{DOWN}");
    EXPECT_EQ(form.cur_key, "n");
    EXPECT_EQ(form.error, "Not a number: abc");
    h.script("{DEL}4*4{DOWN}");
    EXPECT_EQ(form.cur_key, "m");
    EXPECT_EQ(form.values["n"], "16");
}

TEST_F(KeysTest, TabCommitsAndMovesOn) {
    FormEditor& form = open_form({FormField("a", "A"), FormField("b", "B")});
    h.script("one{TAB}");
    EXPECT_EQ(form.values["a"], "one");
    EXPECT_EQ(form.cur_key, "b");
}

// Accepting takes three stages: Enter on the last field commits it, the question opens, and Yes
// calls on_accept. The callback closes the form here with pop.
TEST_F(KeysTest, EnterPastTheLastFieldAccepts) {
    int saved = 0;
    FormEditor& form = open_form({FormField("a", "A"), FormField("b", "B")});
    form.on_accept = [&](FormEditor& f) {
        ++saved;
        h.app().pop();
        EXPECT_EQ(f.values["b"], "two");
    };
    // The second Enter stores two before the question appears, which is why the callback can
    // already expect it in values.
    h.script("one{ENTER}two{ENTER}");
    // The test must stop here if no question opened, because the next check reads through the
    // pointer.
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->question, "Accept?");
    h.script("{ENTER}");  // Yes
    // The count also shows that one Yes does not accept twice.
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(on_stack(form));
}

// The expected sel is an index into the entries as currently filtered, with headings counted:
// Group A is 0, Cash 1, Bank 2, Group B 3 and Sales 4.
struct ListCase {
    const char* name;
    std::vector<Opt> entries;
    const char* keys;
    int sel;
};

// Builds a group title, which takes up an index in the list but is passed over by the selection.
Opt heading(const char* t) {
    Opt o;
    o.text = t;
    o.heading = true;
    return o;
}

// Movement stops at both ends and rests on entries, not headings. From Bank at 2, Down passes the
// heading at 3 and lands on Sales at 4. From Cash at 1, Up finds nothing but a heading above and
// stays. Page Down moves by ten, so three presses give 10, 20 and then 24, the last of 25 entries.
TEST_F(KeysTest, ListMovement) {
    std::vector<Opt> five = opts({"One", "Two", "Three", "Four", "Five"});
    std::vector<Opt> headed = {heading("Group A"), opts({"Cash"})[0], opts({"Bank"})[0], heading("Group B"),
                               opts({"Sales"})[0]};
    std::vector<Opt> twenty_five;
    // The comma keeps both steps in the loop body without braces: append an entry, then give it
    // its own text.
    for (int i = 0; i < 25; ++i) twenty_five.push_back(opts({"x"})[0]), twenty_five.back().text = "Item " + std::to_string(i);
    const ListCase cases[] = {
        {"down", five, "{DOWN}", 1},
        {"pgdn to the last", five, "{PGDN}", 4},
        {"down stops at the last", five, "{PGDN}{DOWN}", 4},
        {"up stops at the first", five, "{DOWN}{UP}{UP}", 0},
        {"pgup to the first", five, "{DOWN}{DOWN}{PGUP}", 0},
        {"starts on the first entry, not a heading", headed, "", 1},
        {"up onto a heading at the top stays", headed, "{UP}", 1},
        {"down skips a heading", headed, "{DOWN}{DOWN}", 4},
        {"up skips a heading", headed, "{DOWN}{DOWN}{UP}", 2},
        {"pgdn by ten", twenty_five, "{PGDN}", 10},
        {"pgdn twice", twenty_five, "{PGDN}{PGDN}{PGDN}", 24},
        {"typing filters and selects the first match", five, "t", 0},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        FormField f("f", "Pick", classic::kList);
        std::vector<Opt> entries = c.entries;
        // The lambda holds its own copy of the entries, so the field can supply its list without
        // referring back to the table.
        f.list = [entries] { return entries; };
        FormEditor& form = open_form({f, FormField("next", "Next")});
        h.script(c.keys);
        // After typing t the list holds Two and Three, so index 0 now means Two and no longer One.
        EXPECT_EQ(form.sel, c.sel);
        EXPECT_EQ(form.cur_key, "f");
        h.ctrl('Q');
    }
}

TEST_F(KeysTest, TypingOrdersTheListPane) {
    FormField f("f", "Item", classic::kList);
    f.master = "item";
    f.list = [] {
        std::vector<Opt> v = opts({"Pineapple", "Apple", "Grapes", "Apricot"});
        v[2].search = "green apple variety";
        return v;
    };
    FormEditor& form = open_form({f});
    h.script("ap");
    // Drawn from the top: Create, then prefix matches in list order, then
    // the entries that only contain the text (also through `search`).
    std::vector<std::pair<int, std::string>> rows;
    // Each matching text is kept with its vertical position and sorted by it, so the check covers
    // the order on the screen, not the order of the paint calls. Comparing whole texts leaves out
    // prompts and other drawing.
    for (const auto& t : h.drawn_text_items())
        for (const char* name : {"Create  (Alt+C)", "Pineapple", "Apple", "Grapes", "Apricot"})
            if (t.text == name) rows.emplace_back(t.rect.y1, t.text);
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r.second);
    EXPECT_EQ(order, (std::vector<std::string>{"Create  (Alt+C)", "Apple", "Apricot", "Pineapple", "Grapes"}));
    EXPECT_EQ(form.sel, 1);  // the first entry after Create
    // This continues the text already typed, ap plus ple. The result is the start of Apple but
    // lies only inside Pineapple, so Enter takes Apple.
    h.script("ple{ENTER}");
    EXPECT_EQ(form.values["f"], "Apple");
}

TEST_F(KeysTest, PickingWithDownAndEnter) {
    FormField f("f", "Pick", classic::kList);
    f.list = [] { return opts({"Cash", "Bank", "Card"}); };
    FormEditor& form = open_form({f, FormField("next", "Next")});
    // Nothing is typed, so Enter takes the selected entry: two Downs lead from Cash over Bank to
    // Card.
    h.script("{DOWN}{DOWN}{ENTER}");
    EXPECT_EQ(form.values["f"], "Card");
    // Without a list pane Up and Down move between fields.
    h.script("{UP}");
    EXPECT_EQ(form.cur_key, "f");
    EXPECT_EQ(form.sel, 2);  // the stored value is preselected
    EXPECT_TRUE(h.drawn_text_contains("List"));
}

TEST_F(KeysTest, EndOfListIsPreselectedForAnEmptyValue) {
    // An editor with a single cell. The cell's text and store functions read and write v1 through
    // the captured this, so they can be used only while the grid exists.
    struct Grid : Editor {
        std::string v1, v2;
        void layout(std::vector<Cell>& out) override {
            Cell a;
            a.key = "item";
            a.kind = classic::kList;
            // Puts End of List in front of Pen and Ink, at index 0, where the empty v1 finds it
            // preselected.
            a.end_list = true;
            a.list = [] { return opts({"Pen", "Ink"}); };
            a.text = [this] { return v1; };
            a.store = [this](const std::string& s) { v1 = s; };
            out.push_back(a);
        }
        void accept() override {}
        std::string title() override { return "grid"; }
    };
    auto g = std::make_unique<Grid>();
    // Taken before the pointer is moved: ownership goes to the App, but the object stays at its
    // address, so the reference remains usable until the pop.
    Grid& grid = *g;
    h.app().push(std::move(g));
    h.repaint();
    EXPECT_EQ(grid.sel, 0);
    std::vector<Opt> shown = grid.list_entries();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, "End of List");
    EXPECT_TRUE(h.drawn_text_contains("End of List"));
    h.app().pop();
}

// Esc works in stages. It first undoes text typed in the current field; with nothing to undo, it
// leaves an unchanged form at once and asks before leaving a changed one.
TEST_F(KeysTest, EscLeavesAtOnceWithoutChangesAndAsksAfterThem) {
    FormEditor& clean = open_form({FormField("a", "A")});
    h.script("{ESC}");
    EXPECT_FALSE(on_stack(clean));
    EXPECT_EQ(question(), nullptr);

    FormEditor& form = open_form({FormField("a", "A"), FormField("b", "B")});
    h.script("x{ENTER}y{ESC}");  // a stored; b typed, then undone
    EXPECT_TRUE(on_top(form));
    EXPECT_EQ(to_utf8(form.edit), "");
    // The text of b is back to empty, but the x stored in a remains a change, so this second Esc
    // asks.
    h.script("{ESC}");
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->question, "Quit without saving?");
    h.type("n");  // No keeps the form
    EXPECT_TRUE(on_top(form));
    h.script("{ESC}{ESC}");  // asked again; Esc on the question goes back too
    EXPECT_TRUE(on_top(form));
    h.script("{ESC}y");  // only Yes leaves
    EXPECT_FALSE(on_stack(form));
}

TEST_F(KeysTest, CtrlQClosesWithoutAsking) {
    FormEditor& form = open_form({FormField("a", "A"), FormField("b", "B")});
    h.script("x{ENTER}");
    // Makes sure there is a change to lose; on an unchanged form, the absence of a question would
    // prove nothing.
    ASSERT_TRUE(form.dirty);
    h.ctrl('Q');
    EXPECT_FALSE(on_stack(form));
    EXPECT_EQ(question(), nullptr);
}

TEST_F(KeysTest, CtrlACommitsTheFieldAndAcceptsWithoutQuestion) {
    int saved = 0;
    FormEditor& form = open_form({FormField("a", "A"), FormField("b", "B")});
    form.on_accept = [&](FormEditor& f) {
        ++saved;
        // The flag tells the callback that Ctrl+A led here. It holds for the length of the accept
        // and is false again afterwards, as the last check shows.
        EXPECT_TRUE(f.ctrl_accept);
        EXPECT_EQ(f.values["a"], "typed");
        h.app().pop();
    };
    // No Enter follows the text, so it reaches values only because Ctrl+A commits the current
    // field before accepting.
    h.script("typed^a");
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(question(), nullptr);
    EXPECT_FALSE(on_stack(form));
    EXPECT_FALSE(form.ctrl_accept);
}

// Accepting depends on the commit: when the value is refused, on_accept is not called, and the
// form stays open with the same message that Enter would give.
TEST_F(KeysTest, CtrlAStopsOnARefusedValue) {
    int saved = 0;
    FormEditor& form = open_form({FormField("n", "N", classic::kNumber)});
    form.on_accept = [&](FormEditor&) { ++saved; };
    h.script("abc^a");
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(form.error, "Not a number: abc");
    EXPECT_TRUE(on_top(form));
}

TEST_F(KeysTest, CopyAndPaste) {
    FormField list("l", "Ledger", classic::kList);
    list.list = [] { return opts({"Cash", "Bank"}); };
    FormEditor& form = open_form({list, FormField("t", "Text"), FormField("u", "More")}, {{"t", "hello"}});
    // The selected entry of an untouched list field.
    h.ctrl('C');
    EXPECT_EQ(h.clipboard(), "Cash");
    EXPECT_EQ(h.status(), "Copied: Cash");
    // In this helper the second argument is Ctrl and the fourth is Shift, which the last paste
    // uses.
    h.key(key(plat::VK_INSERT, true));  // Ctrl+Insert copies too
    EXPECT_EQ(h.clipboard(), "Cash");

    h.script("{ENTER}");  // to t
    h.ctrl('C');
    EXPECT_EQ(h.clipboard(), "hello");

    struct PasteCase {
        const char* name;
        const char* clip;
        const char* keys;  // before the paste
        const char* edit;
    };
    // The result depends on the state before the paste. An untouched field is replaced, while
    // {HOME}{RIGHT} puts the insertion point after the h and gives hXYello. Only the first line is
    // taken; text that begins with a line break has an empty first line, so hello stays.
    const PasteCase cases[] = {
        {"replaces an untouched value", "world", "", "world"},
        {"first line of CR-LF text", "one\r\ntwo", "", "one"},
        {"first line of LF text", "one\ntwo\n", "", "one"},
        {"first line of CR text", "one\rtwo", "", "one"},
        {"inserted at the insertion point", "XY", "{HOME}{RIGHT}", "hXYello"},
        {"nothing to paste leaves the text", "\r\nrest", "", "hello"},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Up drops what the previous row pasted without storing it, and Enter returns to t, so
        // each row starts again from the stored hello.
        h.script("{UP}{ENTER}");  // back to t, untouched
        ASSERT_EQ(form.cur_key, "t");
        // A precondition of the rows: in a field already being edited, the paste would be inserted
        // instead of replacing the value.
        ASSERT_TRUE(form.fresh);
        h.platform().set_clipboard_text(c.clip);
        h.script(c.keys);
        h.ctrl('V');
        EXPECT_EQ(to_utf8(form.edit), c.edit);
    }
    h.platform().set_clipboard_text("abc");
    h.script("{UP}{ENTER}");
    h.key(key(plat::VK_INSERT, false, false, true));  // Shift+Insert pastes
    EXPECT_EQ(to_utf8(form.edit), "abc");
}

// Masking covers the screen, the status line, the clipboard and the record of the last action,
// while the value itself is stored as plain text like that of other fields.
TEST_F(KeysTest, HiddenFieldsAreNeverCopiedButTakePastes) {
    FormField pw("pw", "Password");
    pw.masked = true;
    FormEditor& form = open_form({pw, FormField("next", "Next")});
    h.type("s3cret");
    EXPECT_TRUE(form.is_masked_input());
    // What was typed never reaches the crash log's last action.
    EXPECT_EQ(App::last_action().find("ch=116"), std::string::npos);
    EXPECT_NE(App::last_action().find("[masked]"), std::string::npos);

    // A marker text: it would be overwritten if Ctrl+C copied anything.
    h.platform().set_clipboard_text("before");
    h.ctrl('C');
    EXPECT_EQ(h.clipboard(), "before");
    EXPECT_EQ(h.status().find("s3cret"), std::string::npos);
    EXPECT_FALSE(h.drawn_text_contains("s3cret"));
    // The literal repeats one three-byte UTF-8 character six times, once for each character of
    // s3cret.
    EXPECT_TRUE(h.drawn_text_contains("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"));

    h.platform().set_clipboard_text("pasted");
    // After typing, the insertion point is at the end, where Delete empties the whole field.
    // Without this, the paste would be added to the typed text.
    h.script("{DEL}");
    h.ctrl('V');
    h.script("{ENTER}");
    EXPECT_EQ(form.values["pw"], "pasted");
    EXPECT_FALSE(form.is_masked_input());  // on the next field now
    h.script("{UP}");
    h.ctrl('C');  // the stored value is not copied either
    EXPECT_EQ(h.clipboard(), "pasted");  // unchanged from the paste above
    // The clipboard and the stored value were both "pasted", so the check above could not tell a
    // copy from no copy. A different marker can.
    h.platform().set_clipboard_text("x");
    h.ctrl('C');
    EXPECT_EQ(h.clipboard(), "x");
}

TEST_F(KeysTest, AltCOpensTheCalculatorOnANumberField) {
    FormEditor& form = open_form({FormField("amt", "Amount", classic::kAmount), FormField("next", "Next")});
    h.script("12");
    h.alt('C');
    ASSERT_TRUE(h.app().calc_open);
    // The calculator remembers the form and the field key, which is how its result finds the way
    // back to the field it was opened from.
    EXPECT_EQ(h.app().calc.target, &form);
    EXPECT_EQ(h.app().calc.target_key, "amt");
    EXPECT_EQ(to_utf8(h.app().calc.input), "12");
    // The two Backspaces remove the 12 carried over from the field. 6*7 then gives 42, which is
    // stored in amt and moves the focus on as a normal commit does.
    h.script("{BS}{BS}6*7{ENTER}");  // the calculator's own keys; Enter hands the result over
    EXPECT_FALSE(h.app().calc_open);
    EXPECT_EQ(form.values["amt"], "42");
    EXPECT_EQ(form.cur_key, "next");
}

TEST_F(KeysTest, AltCOnATextFieldIsNotTaken) {
    FormEditor& form = open_form({FormField("t", "Text")});
    h.alt('C');
    EXPECT_FALSE(h.app().calc_open);
    EXPECT_TRUE(on_top(form));
}

// A master form stand-in: saving calls the done callback with a name.
struct FakeMasterForm : Screen {
    std::string kind, name;
    std::function<void(const std::string&)> done;
    std::string title() override { return "Create " + kind; }
    void paint(Painter&, const plat::Rect&) override {}
    bool key(const Key& k) override {
        if (k.vk == plat::VK_RETURN) {
            // The pop comes first, so the form that asked for the master is on top again when done
            // hands it the name.
            app->pop();
            // The added ending makes the returned name differ from the typed one, so the tests can
            // tell which of the two was stored. An unset done is allowed and skipped.
            if (done) done(name + " Ltd");
            return true;
        }
        return false;
    }
};

// Replaces the two global hooks through which fields reach their masters, so the tests can see
// what was asked for without real master forms.
class MasterTest : public KeysTest {
protected:
    std::vector<std::pair<std::string, std::string>> opened;  // (kind, name) by Ctrl+Enter
    // Does not own the form, which belongs to the App once it is shown. Null means that none has
    // been made yet.
    FakeMasterForm* last_form = nullptr;

    void SetUp() override {
        classic::master_hooks().make_form = [this](App&, const std::string& kind, std::int64_t id,
                                                  std::function<void(const std::string&)> done,
                                                  const std::string& name) -> std::unique_ptr<Screen> {
            // An id of 0 stands for a new master, the one case in which these tests build a form.
            EXPECT_EQ(id, 0);
            auto f = std::make_unique<FakeMasterForm>();
            f->kind = kind;
            f->name = name;
            f->done = std::move(done);
            // Must be taken before the return, which hands the ownership of f to the caller.
            last_form = f.get();
            return f;
        };
        classic::master_hooks().open_by_name = [this](App&, const std::string& kind, const std::string& name) {
            opened.emplace_back(kind, name);
        };
    }

    // The field has a master, so Create comes first in its list, followed by Cash, Bank and then
    // the extra entries.
    FormEditor& party_form(std::vector<Opt> extra = {}) {
        FormField f("party", "Party", classic::kList);
        f.master = "ledger";
        f.list = [extra] {
            std::vector<Opt> v = opts({"Cash", "Bank"});
            v.insert(v.end(), extra.begin(), extra.end());
            return v;
        };
        return open_form({f, FormField("next", "Next")});
    }
};

TEST_F(MasterTest, CreateEntryOpensTheMasterFormOnlyWhenMovedOnto) {
    FormEditor& form = party_form();
    h.script("zz");
    ASSERT_EQ(form.list_entries().size(), 1u);  // only Create
    EXPECT_EQ(form.list_entries()[0].text, "Create");
    EXPECT_TRUE(h.drawn_text_contains("Create  (Alt+C)"));
    // Create is the one entry left because nothing matches zz. Enter refuses the text instead of
    // opening a form, so a typing slip does not start a new master.
    h.script("{ENTER}");
    EXPECT_EQ(last_form, nullptr);
    // Down counts as choosing Create, so the same Enter now opens the form, with the typed zz as
    // its name.
    h.script("{DOWN}{ENTER}");
    ASSERT_NE(last_form, nullptr);
    EXPECT_EQ(last_form->kind, "ledger");
    EXPECT_EQ(last_form->name, "zz");
    EXPECT_TRUE(on_stack(form));
    // The field stores the name that done receives, zz Ltd, although its list has no such entry,
    // and then moves on as after a commit.
    h.script("{ENTER}");  // the master form saves "zz Ltd"
    EXPECT_EQ(form.values["party"], "zz Ltd");
    EXPECT_TRUE(form.dirty);
    EXPECT_EQ(form.cur_key, "next");
}

TEST_F(MasterTest, AltCCreatesFromWhatWasTyped) {
    FormEditor& form = party_form();
    h.script("New Co");
    // Goes straight to the master form; unlike Enter, Alt+C does not need Create to be chosen
    // first.
    h.alt('C');
    ASSERT_NE(last_form, nullptr);
    EXPECT_EQ(last_form->name, "New Co");
    h.script("{ENTER}");
    EXPECT_EQ(form.values["party"], "New Co Ltd");
    EXPECT_EQ(form.cur_key, "next");
}

TEST_F(MasterTest, CtrlEnterOpensTheSelectedOrStoredMaster) {
    FormEditor& form = party_form();
    // The selection starts on Cash and not on Create, so one Down reaches Bank. Ctrl+Enter opens
    // that entry without Enter having stored it first.
    h.script("{DOWN}^{ENTER}");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::pair<std::string, std::string>("ledger", "Bank")));
    EXPECT_TRUE(on_top(form));
    // Nothing opens for a blank name, but the key is still taken.
    FormEditor& other = open_form({FormField("x", "X")});
    h.script("^{ENTER}");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(on_top(other));
}

TEST_F(MasterTest, BackspaceKeepsTheBestMatchSelected) {
    // After Backspace the typed text still finds Cash: Enter takes it instead
    // of refusing with the Create entry at the top of the list.
    FormEditor& form = party_form();
    // Removing the s leaves ca, still the start of Cash. The selection has to be on Cash and not
    // on Create above it, because Enter refuses typed text when Create was not moved onto.
    h.script("cas{BS}{ENTER}");
    EXPECT_EQ(form.error, "");
    EXPECT_EQ(form.values["party"], "Cash");
}

}  // namespace
}  // namespace toolkit_test
