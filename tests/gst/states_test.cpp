// State keys, the loose reading of state names and the codes of names the
// table lacks exactly: tables of cases over the whole alias list.
#include <gtest/gtest.h>

#include "books/states.h"
#include "gst/states.h"

namespace {

// One row of a table: `expected` is what the function under test must return for `input`, and
// `name` only labels the row in a failure message.
struct Case {
    const char* name;
    std::string input, expected;
};

// The key folds case, drops blanks, punctuation other than & and bytes above 127, and keeps
// digits. "and" turns into & only as a word with text before it: "Andaman AND Nicobar" gives
// "andaman&nicobar", its first "and" untouched, while "and hill" gives "andhill".
TEST(GstStates, StateKey) {
    const Case cases[] = {
        {"and becomes &", "Jammu and Kashmir", "jammu&kashmir"},
        {"& kept", "Jammu & Kashmir", "jammu&kashmir"},
        {"upper case", "JAMMU&KASHMIR", "jammu&kashmir"},
        {"dots dropped", "U.P.", "up"},
        {"table name of 26", "Dadra & Nagar Haveli and Daman & Diu", "dadra&nagarhaveli&daman&diu"},
        {"hyphens, commas, digits", "Daman-Diu, 25", "damandiu25"},
        {"bytes above 127 dropped", "Odisha \xe0\xa4\x93", "odisha"},
        {"AND in capitals", "Andaman AND Nicobar", "andaman&nicobar"},
        {"and at the start is a word", "and hill", "andhill"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        // The trace names the failing row, and since EXPECT_EQ does not end the test, the rows
        // after it still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gst::state_key(c.input), c.expected);
    }
}

// A text may be read as a code, a table name, an alias or the beginning of a name; an empty result
// means no state was recognised. "8" counts as "08", but "25" gives nothing because the table has
// no such row. A beginning needs more than four letters, so "Tamil" is read and "West" is not.
// "Uttar" fits both Uttarakhand (05) and Uttar Pradesh (09), and the lower code wins.
TEST(GstStates, NormalizeState) {
    const Case cases[] = {
        {"one digit code", "8", "Rajasthan"},
        {"two digit code", "08", "Rajasthan"},
        {"code 27", "27", "Maharashtra"},
        {"code without a row", "25", ""},
        {"code with a letter", "1a", ""},
        {"padded code", " 33\t", "Tamil Nadu"},
        {"table name, other case", "tamil NADU", "Tamil Nadu"},
        {"and for &", "Jammu and Kashmir", "Jammu & Kashmir"},
        {"alias orissa", "Orissa", "Odisha"},
        {"alias pondicherry", "Pondicherry", "Puducherry"},
        {"alias j&k", "J&K", "Jammu & Kashmir"},
        {"alias jammukashmir", "Jammu-Kashmir", "Jammu & Kashmir"},
        {"alias new delhi", "New Delhi", "Delhi"},
        {"alias nct of delhi", "NCT of Delhi", "Delhi"},
        {"alias uttaranchal", "Uttaranchal", "Uttarakhand"},
        {"alias up", "U.P.", "Uttar Pradesh"},
        {"alias mp", "M.P.", "Madhya Pradesh"},
        {"alias andaman and nicobar", "Andaman and Nicobar", "Andaman & Nicobar Islands"},
        {"alias daman diu", "Daman Diu", "Dadra & Nagar Haveli and Daman & Diu"},
        {"alias daman and diu", "Daman and Diu", "Dadra & Nagar Haveli and Daman & Diu"},
        {"alias dadra and nagar haveli", "Dadra and Nagar Haveli", "Dadra & Nagar Haveli and Daman & Diu"},
        {"prefix", "Tamil", "Tamil Nadu"},
        {"prefix takes the lower code", "Uttar", "Uttarakhand"},
        {"prefix of four letters", "West", ""},
        {"prefix madhya", "Madhya", "Madhya Pradesh"},
        {"blanks only", "   ", ""},
        {"unknown", "Atlantis", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gst::normalize_state(c.input), c.expected);
    }
}

// Runs over the live table, so a new row is checked without a new case here. It fails if an alias
// or a prefix leads a row's name to another row, or if two rows share a code or a name.
TEST(GstStates, EveryTableNameNormalizesToItselfAndKeepsItsCode) {
    for (const GstState& s : gst_states()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(gst::normalize_state(s.name), s.name);
        EXPECT_EQ(gst::normalize_state(s.code), s.name);
        EXPECT_EQ(gst::state_code(s.name), s.code);
    }
}

// Stricter than normalize_state: aliases and "and" for & are still read, but "Tamil" and "27" give
// an empty code here, though normalize_state turns them into Tamil Nadu and Maharashtra.
TEST(GstStates, CodeOfANameTheTableLacksExactly) {
    const Case cases[] = {
        {"exact", "Tamil Nadu", "33"},
        {"padded with tabs", "\tTamil Nadu\t", "33"},
        {"old name", "Orissa", "21"},
        {"new delhi", "New Delhi", "07"},
        {"j&k", "J&K", "01"},
        {"written with and", "Jammu and Kashmir", "01"},
        {"andaman and nicobar islands", "Andaman and Nicobar Islands", "35"},
        {"daman and diu", "Daman and Diu", "26"},
        {"no prefix rule", "Tamil", ""},
        {"no prefix rule for uttar", "Uttar", ""},
        {"a code is not a name", "27", ""},
        {"unknown", "Atlantis", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gst::state_code(c.input), c.expected);
    }
    // The exact look-up of the books stays exact.
    EXPECT_EQ(gst_state_code("Orissa"), "");
}

// Old and new names of one state match through the aliases. Texts that name no state are compared
// as texts, ignoring case and outer blanks, so "Foreign " equals "foreign".
TEST(GstStates, SameState) {
    struct Pair {
        const char* name;
        const char* a;
        const char* b;
        bool same;
    };
    const Pair cases[] = {
        {"equal", "Rajasthan", "Rajasthan", true},
        {"case and blanks", "Rajasthan ", " rajasthan", true},
        {"old name", "Odisha", "Orissa", true},
        {"new delhi", "Delhi", "New Delhi", true},
        {"other state", "Delhi", "Haryana", false},
        {"prefix is not the state", "Uttar Pradesh", "Uttar", false},
        {"unknown texts compare as texts", "Foreign ", "foreign", true},
        {"unknown against known", "Foreign", "Delhi", false},
    };
    for (const Pair& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gst::same_state(c.a, c.b), c.same);
        // The swapped call holds the comparison to being symmetric, so an alias must be understood
        // on either side.
        EXPECT_EQ(gst::same_state(c.b, c.a), c.same);
    }
}

}  // namespace
