// Typing and committing every kind of field, through the App's key dispatch.
#include "tests/ui/classic/toolkit_fixture.h"

namespace toolkit_test {
namespace {

using classic::CellKind;

// One row of the table: the form opens with start stored in field f, the keys are typed, then the
// stored value, the message and the focus are checked. A refused row expects the start value back
// and moved false, because a refused commit leaves the old value alone.
struct CommitCase {
    const char* name;
    int kind;
    const char* start;   // stored value when the form opens
    const char* keys;    // key script typed into the field
    const char* stored;  // value afterwards
    const char* error;   // message line afterwards ("" = none)
    bool moved;          // the focus went on to the next field
    // The initializer lets a row stop after moved. Naming a master adds a Create entry to the list
    // and changes the wording of the refusal.
    const char* master = "";
};

class CommitTest : public ToolkitTest {};

// Each row opens a new form, so no row sees text or values of the one before. Sums run left to
// right without precedence: 2+3*4 is (2+3)*4 = 20. A minus counts as a sign after an operator, so
// 5*-2 gives -10, but as an operator it is refused, as in 100-20. Dividing by zero leaves the
// amount at 100 and gives no message.
TEST_F(CommitTest, EveryKindOfField) {
    const CommitCase cases[] = {
        {"text trimmed", classic::kText, "", "  hello  {ENTER}", "hello", "", true},
        {"text replaces the old value", classic::kText, "old", "new{TAB}", "new", "", true},
        {"number left to right", classic::kNumber, "", "2+3*4{ENTER}", "20", "", true},
        {"number product", classic::kNumber, "", "12*3{ENTER}", "36", "", true},
        {"number sign after operator", classic::kNumber, "", "5*-2{ENTER}", "-10", "", true},
        {"number kept as typed", classic::kNumber, "", "1,250.50{ENTER}", "1,250.50", "", true},
        {"number refused", classic::kNumber, "7", "12{%}{ENTER}", "7", "Not a number: 12%", false},
        {"minus alone is no expression", classic::kNumber, "", "100-20{ENTER}", "", "Not a number: 100-20", false},
        {"amount divide by zero", classic::kAmount, "", "100/0{ENTER}", "100", "", true},
        {"amount negative", classic::kAmount, "", "(-)500{ENTER}", "(-)500", "", true},
        {"amount not a number", classic::kAmount, "", "*5{ENTER}", "", "Not a number: *5", false},
        {"date completed", classic::kDate, "", "1-Apr{ENTER}", "1-Apr-26", "", true},
        {"date day only", classic::kDate, "", "3{ENTER}", "3-Jan-26", "", true},
        {"date full year outside 20xx", classic::kDate, "", "15-8-1985{ENTER}", "15-Aug-1985", "", true},
        {"date refused", classic::kDate, "", "31-Feb{ENTER}", "", "Invalid date: 31-Feb", false},
        {"date leap day refused", classic::kDate, "", "29-Feb-2027{ENTER}", "", "Invalid date: 29-Feb-2027", false},
        {"yes by letter", classic::kYesNo, "No", "y", "Yes", "", true},
        {"no by letter", classic::kYesNo, "Yes", "N", "No", "", true},
        {"other letters ignored", classic::kYesNo, "Yes", "x", "Yes", "", false},
        {"yes/no enter keeps", classic::kYesNo, "Yes", "{ENTER}", "Yes", "", true},
        {"strict list prefix", classic::kList, "", "ca{ENTER}", "Cash", "", true},
        {"strict list contains", classic::kList, "", "ank{ENTER}", "Bank", "", true},
        {"strict list refused", classic::kList, "", "zz{ENTER}", "", "'zz' is not in the list. Use Alt+C to create.", false},
        {"strict list untouched keeps value", classic::kList, "Bank", "{ENTER}", "Bank", "", true},
        {"strict list with Create", classic::kList, "", "zz{ENTER}", "",
         "'zz' is not in the list. Press Alt+C (or choose Create) to create it.", false, "ledger"},
        {"list or new: new value", classic::kListOrNew, "", "zz{ENTER}", "zz", "", true},
        {"list or new: picked", classic::kListOrNew, "", "ba{ENTER}", "Bank", "", true},
        {"list or new: emptied", classic::kListOrNew, "Cash", "{DEL}{ENTER}", "", "", true},
        {"list or new: untouched new value stays", classic::kListOrNew, "Card", "{ENTER}", "Card", "", true},
        {"list or new: untouched empty takes the first", classic::kListOrNew, "", "{ENTER}", "Cash", "", true},
        {"list or new: moved onto an entry", classic::kListOrNew, "Card", "{DOWN}{ENTER}", "Bank", "", true},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Incomplete dates are filled in from this working date, 15 January 2026: 3 becomes
        // 3-Jan-26 and 1-Apr becomes 1-Apr-26.
        h.app().today = 20260115;
        FormField f("f", "Field", c.kind);
        f.master = c.master;
        // The rows depend on this order: an untouched empty list-or-new field takes the first
        // entry, Cash, and one Down from the top reaches Bank. Typing ca finds Cash by its start,
        // ank finds Bank from inside the word.
        if (c.kind == classic::kList || c.kind == classic::kListOrNew) f.list = [] { return opts({"Cash", "Bank"}); };
        // The second field gives the focus somewhere to go. Without it, Enter would run past the
        // last field and ask whether to accept.
        FormEditor& form = open_form({f, FormField("next", "Next")}, {{"f", c.start}});
        form.prompt.clear();
        h.script(c.keys);
        EXPECT_EQ(form.values["f"], c.stored);
        EXPECT_EQ(form.error, c.error);
        EXPECT_EQ(form.cur_key, c.moved ? "next" : "f");
        // Ctrl+Q closes without the question that Esc asks after a change, so changed and
        // unchanged rows end in the same way.
        h.ctrl('Q');
        // Asserted rather than expected: if the form stayed open, the next row would start on top
        // of it.
        ASSERT_FALSE(on_stack(form));
    }
}

// 7 fits neither 5 nor 12, so it is stored as typed. 1 is the start of 12, so Enter takes the
// entry 12 and not the typed 1.
TEST_F(CommitTest, ListOrNewTakesTheEntryOnlyWhenItFitsTheTypedText) {
    FormField f("f", "Rate", classic::kListOrNew);
    f.list = [] { return opts({"5", "12"}); };
    FormEditor& form = open_form({f, FormField("next", "Next")});
    h.script("7{ENTER}");
    EXPECT_EQ(form.values["f"], "7");
    h.script("{UP}1{ENTER}");
    EXPECT_EQ(form.values["f"], "12");
}

TEST_F(CommitTest, ListWithValuesKeepsTheStoredValueOnEnter) {
    // Entries that store a key rather than their text (a role: text "Data
    // Entry", value "data_entry"). Enter on the untouched field keeps the
    // stored key instead of taking the first entry of the list.
    FormField role("role", "Role in this company", classic::kList);
    // Texts and values are paired by index, so the two lists must keep the same order and length.
    role.list = [] {
        std::vector<Opt> v = opts({"Administrator", "Accountant", "Data Entry", "Viewer (reports only)"});
        const char* keys[] = {"admin", "accountant", "data_entry", "viewer"};
        for (size_t i = 0; i < v.size(); ++i) v[i].value = keys[i];
        return v;
    };
    FormEditor& form = open_form({role, FormField("next", "Next")}, {{"role", "data_entry"}});
    // The preselection goes by the value, not the text: data_entry belongs to the third entry,
    // index 2.
    EXPECT_EQ(form.sel, 2);
    h.script("{ENTER}");
    EXPECT_EQ(form.values["role"], "data_entry");
    // Storing the same key again does not count as a change.
    EXPECT_FALSE(form.dirty);
    h.script("{UP}acc{ENTER}");  // typing the text stores the value
    EXPECT_EQ(form.values["role"], "accountant");
}

TEST_F(CommitTest, StoredDateReadsBackUnchanged) {
    // The stored form of a date goes through the field again when the user
    // passes over it: it must stay the same date (1985 must not become 2085).
    h.app().today = 20260115;
    FormEditor& form = open_form({FormField("d", "Date", classic::kDate), FormField("next", "Next")});
    h.script("15-8-1985{ENTER}");
    // The year keeps its four digits because a stored 85 would be read as 2085 on the next pass.
    ASSERT_EQ(form.values["d"], "15-Aug-1985");
    h.script("{UP}{ENTER}");  // back to the date, then Enter on the untouched value
    EXPECT_EQ(form.values["d"], "15-Aug-1985");
    h.script("{UP}1-1-85{ENTER}");  // a two-digit year is this century
    EXPECT_EQ(form.values["d"], "1-Jan-85");
    h.script("{UP}{ENTER}");
    EXPECT_EQ(form.values["d"], "1-Jan-85");
}

// With a working date of 0, the missing month and year come from April 2026, so 9 becomes
// 9-Apr-26.
TEST_F(CommitTest, WorkingDateZeroCompletesToFirstOfApril2026) {
    h.app().today = 0;
    FormEditor& form = open_form({FormField("d", "Date", classic::kDate), FormField("next", "Next")});
    h.script("9{ENTER}");
    EXPECT_EQ(form.values["d"], "9-Apr-26");
}

// The read-only field sits between the other two so that both directions have to step over it:
// Enter goes from a to b, Up from b to a.
TEST_F(CommitTest, ReadOnlyFieldsAreSkippedAndNeverStored) {
    FormEditor& form = open_form({FormField("a", "A"), FormField("r", "Shown", classic::kReadOnly),
                                  FormField("b", "B")},
                                 {{"r", "fixed"}});
    EXPECT_EQ(form.cur_key, "a");
    h.script("x{ENTER}");
    EXPECT_EQ(form.cur_key, "b");
    h.script("{UP}");
    EXPECT_EQ(form.cur_key, "a");
    EXPECT_EQ(form.values["r"], "fixed");
}

TEST_F(CommitTest, RefusedValueKeepsTextAndFocusUntilNextCommit) {
    FormEditor& form = open_form({FormField("n", "Amount", classic::kAmount), FormField("next", "Next")});
    h.script("12x{ENTER}");
    EXPECT_EQ(form.error, "Not a number: 12x");
    EXPECT_EQ(form.cur_key, "n");
    EXPECT_EQ(to_utf8(form.edit), "12x");
    EXPECT_TRUE(h.drawn_text_contains("Not a number: 12x"));
    // Backspace edits the refused text, 12x to 12, instead of going back a field. The commit that
    // then succeeds clears the message.
    h.script("{BS}{ENTER}");
    EXPECT_EQ(form.error, "");
    EXPECT_EQ(form.values["n"], "12");
}

// The flag follows a change of the stored value, not the act of committing: same over same leaves
// it false, other over same sets it.
TEST_F(CommitTest, DirtyOnlyWhenAStoredValueChanged) {
    FormEditor& form = open_form({FormField("a", "A"), FormField("b", "B")}, {{"a", "same"}});
    h.script("{ENTER}");  // untouched value committed again
    EXPECT_FALSE(form.dirty);
    h.script("{UP}other{ENTER}");
    EXPECT_TRUE(form.dirty);
}

}  // namespace
}  // namespace toolkit_test
