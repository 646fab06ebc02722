// How much a field holds: the caps by kind and key, typing and pasting past
// them (characters counted as code points, never a character split), the
// message, and stored values longer than the cap.
#include "ui/classic/commit_rules.h"

#include "tests/ui/classic/toolkit_fixture.h"

namespace toolkit_test {
namespace {

class CapsTest : public ToolkitTest {};

std::string times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct CapRuleCase {
    const char* name;
    int kind;
    const char* key;
    int cap;
};

TEST(CapRules, ByKindAndKey) {
    const CapRuleCase cases[] = {
        {"a name", classic::kText, "name", classic::kNameChars},
        {"a text field of any other key", classic::kText, "mailing", classic::kNameChars},
        {"an address", classic::kText, "address", classic::kLongTextChars},
        {"a narration", classic::kText, "narr", classic::kLongTextChars},
        {"a voucher line's description", classic::kText, "i3:descr", classic::kLongTextChars},
        {"a grid column of a folder", classic::kText, "2:dir", classic::kLongTextChars},
        {"only the part after the last colon counts", classic::kText, "address:x", classic::kNameChars},
        {"a list names a master", classic::kList, "under", classic::kNameChars},
        {"a list or new value", classic::kListOrNew, "address", classic::kNameChars},
        {"a number", classic::kNumber, "rate", classic::kNumberChars},
        {"an amount", classic::kAmount, "amt", classic::kNumberChars},
        {"a date", classic::kDate, "from", classic::kDateChars},
        {"yes or no", classic::kYesNo, "common", 3},
        {"read-only takes nothing", classic::kReadOnly, "dir", 0},
    };
    for (const CapRuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classic::field_cap(c.kind, c.key), c.cap);
    }
    EXPECT_EQ(classic::cap_message(200), "This field holds at most 200 characters");
}

struct CapCase {
    const char* name;
    FormField field;
    std::string before;  // typed first
    std::string clip;    // then pasted (when not empty)
    std::string typed;   // then typed
    std::string edit;    // the edit text afterwards
    bool message;        // the cap message is on the message line
};

FormField field(const char* key, int kind, int max_chars = 0) {
    FormField f(key, key, kind);
    f.max_chars = max_chars;
    return f;
}

TEST_F(CapsTest, TypingAndPastingPastTheCapTakeWhatFits) {
    const std::string a199 = std::string(199, 'a');
    const std::string rupee = "\xE2\x82\xB9";           // 3 bytes, 1 character
    const std::string smile = "\xF0\x9F\x98\x80";       // 4 bytes, 2 UTF-16 units, 1 character
    const std::string ka = "\xE0\xA4\x95\xE0\xA5\x80";  // Devanagari KA + vowel sign II: 2 characters
    const CapCase cases[] = {
        {"typing stops at the name cap", field("name", 0), std::string(205, 'a'), "", "",
         std::string(200, 'a'), true},
        {"typing up to the cap says nothing", field("name", 0), std::string(200, 'a'), "", "",
         std::string(200, 'a'), false},
        {"ten pastes of a thousand characters", field("name", 0), "", times(times("Ganesh Co ", 100), 10), "",
         times("Ganesh Co ", 20), true},
        {"an address takes a thousand", field("address", 0), "", times("Ganesh Co ", 120), "",
         times("Ganesh Co ", 100), true},
        {"a number field", field("rate", classic::kNumber), std::string(70, '9'), "", "",
         std::string(60, '9'), true},
        {"a date field", field("from", classic::kDate), "", std::string(40, '1'), "", std::string(30, '1'),
         true},
        {"the form's own cap", field("code", 0, 10), "ABCDEFGH", "IJKLMN", "", "ABCDEFGHIJ", true},
        {"characters are counted, not bytes", field("code", 0, 4), "", times(rupee, 5), "", times(rupee, 4),
         true},
        {"a pasted pair is not split at the cap", field("code", 0, 3), "ab", smile + smile, "", "ab" + smile,
         true},
        {"a typed pair fits in the last place", field("name", 0), a199, "", smile, a199 + smile, false},
        {"a typed pair past the cap leaves no half", field("name", 0), a199 + "b", "", smile, a199 + "b",
         true},
        {"a combining sign is a character of its own", field("code", 0, 3), "xy", ka, "", "xy\xE0\xA4\x95",
         true},
        {"typing after a refused paste is refused too", field("code", 0, 2), "", "abc", "d", "ab", true},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor& form = open_form({c.field, FormField("next", "Next")});
        h.type(c.before);
        if (!c.clip.empty()) {
            h.platform().set_clipboard_text(c.clip);
            h.ctrl('V');
        }
        h.type(c.typed);
        EXPECT_EQ(to_utf8(form.edit), c.edit);
        const int cap =
            c.field.max_chars > 0 ? c.field.max_chars : classic::field_cap(c.field.kind, c.field.key);
        EXPECT_EQ(form.error, c.message ? classic::cap_message(cap) : std::string());
        if (c.message) {
            EXPECT_TRUE(h.drawn_text_contains(classic::cap_message(cap)));
        }
        h.ctrl('Q');
    }
}

TEST_F(CapsTest, PastingInTheMiddleTakesWhatFitsThere) {
    FormField f = field("code", 0, 8);
    FormEditor& form = open_form({f});
    h.script("abcd{LEFT}{LEFT}");
    h.platform().set_clipboard_text("123456");
    h.ctrl('V');
    EXPECT_EQ(to_utf8(form.edit), "ab1234cd");
    h.type("Z");  // full: the caret stays after the pasted part
    h.script("{ENTER}");
    EXPECT_EQ(form.values["code"], "ab1234cd");
}

TEST_F(CapsTest, TheCappedNameIsWhatIsStored) {
    FormEditor& form = open_form({FormField("name", "Name", classic::kText), FormField("next", "Next")});
    h.platform().set_clipboard_text(times("Ganesh Co ", 100));
    for (int i = 0; i < 10; ++i) h.ctrl('V');
    h.type("more");
    h.script("{ENTER}");
    // 200 characters end in a blank, which the text field trims.
    EXPECT_EQ(form.values["name"], times("Ganesh Co ", 20).substr(0, 199));
    EXPECT_EQ(form.cur_key, "next");
    EXPECT_EQ(form.error, "");  // the commit cleared the message
}

TEST_F(CapsTest, StoredValueLongerThanTheCapIsKept) {
    // A value from an older file is never cut: it loads, shows and commits
    // whole; only adding to it is refused, and deleting works.
    const std::string stored = std::string(300, 'q');
    FormEditor& form = open_form({FormField("name", "Name"), FormField("next", "Next")}, {{"name", stored}});
    EXPECT_EQ(to_utf8(form.edit), stored);
    h.script("{ENTER}");
    EXPECT_EQ(form.values["name"], stored);
    h.script("{UP}{END}z");
    EXPECT_EQ(to_utf8(form.edit), stored);
    EXPECT_EQ(form.error, classic::cap_message(classic::kNameChars));
    h.script("{BS}{ENTER}");
    EXPECT_EQ(form.values["name"], std::string(299, 'q'));
    h.script("{UP}x");  // typing over the untouched value starts afresh
    EXPECT_EQ(to_utf8(form.edit), "x");
}

}  // namespace
}  // namespace toolkit_test
