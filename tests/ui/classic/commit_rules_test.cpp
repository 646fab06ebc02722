// The value rules of form fields: numbers with left-to-right arithmetic, dates
// completed against the working date, Yes/No answers and pick lists.
#include "ui/classic/commit_rules.h"

#include <gtest/gtest.h>

using namespace classic;

namespace {

// One row of the table. Both outcomes arrive in the same text field of the answer, so ok tells
// whether result is a value to store or a message to show.
struct NumberCase {
    const char* typed;
    bool ok;
    const char* result;  // stored text, or the message
};

// Arithmetic is worked out and rewritten, so "1,000+250" loses its comma, while a plain number is
// stored just as typed, as with "1,250.50". Operators have no precedence: 2+3*4 is (2+3)*4 = 20. A
// minus at the start or after an operator is a sign, as in 5*-2. Hex, "inf" and results too large
// for a double are refused.
TEST(NumberRule, TableOfTypedTexts) {
    const NumberCase cases[] = {
        {"", true, ""},
        {"12*3", true, "36"},
        {"10/4", true, "2.5"},
        {"100+50-20", true, "130"},
        {"2+3*4", true, "20"},  // strictly left to right
        {"5*-2", true, "-10"},
        {"100/0", true, "100"},  // division by zero leaves the value
        {"-5+3", true, "-2"},
        {"1,000+250", true, "1250"},
        {"1/3", true, "0.3333"},
        {"0.5*2", true, "1"},
        {"1,250.50", true, "1,250.50"},  // kept as typed
        {"(-)500", true, "(-)500"},
        {"-42", true, "-42"},
        {"1e3", true, "1e3"},
        {"12 500", true, "12 500"},
        {"12%", false, "Not a number: 12%"},
        {"100-20", false, "Not a number: 100-20"},  // '-' alone does not make an expression
        {"*5", false, "Not a number: *5"},
        {"+5", true, "+5"},  // not worked out, but a signed number
        {"abc", false, "Not a number: abc"},
        {"0x10", false, "Not a number: 0x10"},
        {"inf", false, "Not a number: inf"},
        {"5(-)", false, "Not a number: 5(-)"},
        {"1e999*2", false, "Not a number: 1e999*2"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Normalised n = normalise_number(c.typed);
        EXPECT_EQ(n.ok, c.ok);
        EXPECT_EQ(n.text, c.result);
    }
}

// Results are written without exponent or commas. -0.00001 rounds to zero at the decimals kept,
// and the minus sign must go with it.
TEST(NumberRule, ResultTextDropsTrailingZerosAndNegativeZero) {
    EXPECT_EQ(number_text(36.0), "36");
    EXPECT_EQ(number_text(2.50), "2.5");
    EXPECT_EQ(number_text(-0.0), "0");
    EXPECT_EQ(number_text(-0.00001), "0");
    EXPECT_EQ(number_text(1234567.125), "1234567.125");
}

// One row of the date table; today is the working date as yyyymmdd, or 0 when there is none.
struct DateCase {
    const char* typed;
    int today;
    const char* result;  // stored text; nullptr = refused
};

// Parts are read day first, and a missing month or year comes from the working date: "3" on 15
// January 2026 becomes 3-Jan-26. Years 1901 to 2999 are accepted, and the refused rows 1900 and
// 3000 sit just outside. "1-Ju" is refused because it fits both June and July, 29-Feb-2027 because
// that is no leap year.
TEST(DateRule, CompletionAgainstWorkingDate) {
    const int jan15 = 20260115;
    const DateCase cases[] = {
        {"1-Apr", jan15, "1-Apr-26"},
        {"3", jan15, "3-Jan-26"},
        {"7/4", jan15, "7-Apr-26"},
        {"7.4.27", jan15, "7-Apr-27"},
        {"12 March 2025", jan15, "12-Mar-25"},
        {"12 mar 2025", jan15, "12-Mar-25"},
        {"5-APRIL", jan15, "5-Apr-26"},
        {"9", 0, "9-Apr-26"},  // no working date: 1 April 2026
        {"29-Feb-28", jan15, "29-Feb-28"},
        {"31-12-2099", jan15, "31-Dec-99"},
        {"1-1-2100", jan15, "1-Jan-2100"},
        {"31-Dec-2999", jan15, "31-Dec-2999"},
        // Years outside 2000-2099 keep all four digits, so they read back unchanged.
        {"15-8-1985", jan15, "15-Aug-1985"},
        {"1-Jan-1901", jan15, "1-Jan-1901"},
        {"31-Feb", jan15, nullptr},
        {"1-Ju", jan15, nullptr},
        {"29-Feb-2027", jan15, nullptr},
        {"0", jan15, nullptr},
        {"32", jan15, nullptr},
        {"1-13", jan15, nullptr},
        {"1-1-1900", jan15, nullptr},
        {"1-1-3000", jan15, nullptr},
        {"1-2-3-4", jan15, nullptr},
        {"abc", jan15, nullptr},
        {"--", jan15, nullptr},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Normalised n = normalise_date(c.typed, c.today);
        // A null result stands for refusal, and then the message must quote the text exactly as
        // typed.
        if (c.result) {
            EXPECT_TRUE(n.ok);
            EXPECT_EQ(n.text, c.result);
        } else {
            EXPECT_FALSE(n.ok);
            EXPECT_EQ(n.text, std::string("Invalid date: ") + c.typed);
        }
    }
    // An empty field stays empty; it is not filled in from the working date.
    EXPECT_EQ(normalise_date("", jan15).text, "");
}

// The dates sit on both sides of the 2000 and 2100 boundaries, where the stored year changes
// between two and four digits. 31 December 1999 shown as "99" would come back as 2099.
TEST(DateRule, StoredTextReadsBackAsTheSameDate) {
    // A stored date is shown again in the field and committed again: it must
    // not move to another century on the way.
    for (int d : {19010101, 19851231, 19991231, 20000101, 20260415, 20991231, 21000101, 29991231}) {
        SCOPED_TRACE(d);
        std::string shown = stored_date_text(d);
        EXPECT_EQ(read_date(shown, 20260115), d);
        // Committing the shown text again must not change it, so a field can be visited any number
        // of times.
        EXPECT_EQ(normalise_date(shown, 20260115).text, shown);
    }
}

// Only "y" and "yes", in any case, count as yes. Everything else tried here, even "yess" and an
// empty answer, becomes No and not an error.
TEST(YesNoRule, Answers) {
    for (const char* yes : {"YES", "y", "Y", "yes", "Yes"}) EXPECT_EQ(yes_no(yes), "Yes") << yes;
    for (const char* no : {"n", "ok", "", "No", "yess"}) EXPECT_EQ(yes_no(no), "No") << no;
}

std::vector<Opt> cash_bank() { return make_opts({"Cash", "Bank"}); }

// Builds the entries as the open list would show them for a filter. Selection indexes given to
// resolve_list refer to this result, not to src. The headings and widths are outputs of
// order_entries that these tests do not need.
std::vector<Opt> shown(const std::vector<Opt>& src, const std::string& filter, bool create,
                       bool end_list) {
    std::vector<std::string> heads;
    std::vector<int> widths;
    return order_entries(src, filter, create, end_list, heads, widths);
}

// The last two arguments of resolve_list say whether the field is untouched and whether the user
// moved the selection. Here "ca" was typed and the selection not moved, so the first match, Cash,
// is stored. "zz" leaves nothing to select and is refused.
TEST(ListRule, StrictListStoresOnlyListValues) {
    auto entries = shown(cash_bank(), "ca", false, false);
    ListOutcome o = resolve_list(kList, "ca", entries, first_plain_entry(entries), false, false);
    EXPECT_EQ(o.action, ListOutcome::Store);
    EXPECT_EQ(o.text, "Cash");

    entries = shown(cash_bank(), "zz", false, false);
    o = resolve_list(kList, "zz", entries, first_plain_entry(entries), false, false);
    EXPECT_EQ(o.action, ListOutcome::Refuse);
    EXPECT_EQ(o.text, "'zz' is not in the list. Use Alt+C to create.");
}

// With creation allowed and no match, Create is the only entry left and is selected by itself.
// That alone must not start a new master, or a typing slip would do so; it takes a deliberate move
// onto the entry.
TEST(ListRule, StrictListWithMasterKindOffersCreate) {
    auto entries = shown(cash_bank(), "zz", true, false);
    ASSERT_EQ(entries.size(), 1u);
    int sel = first_plain_entry(entries);
    EXPECT_EQ(sel, 0);
    ListOutcome o = resolve_list(kList, "zz", entries, sel, false, false);
    EXPECT_EQ(o.action, ListOutcome::Refuse);
    EXPECT_EQ(o.text, "'zz' is not in the list. Press Alt+C (or choose Create) to create it.");
    // Same text and selection as before; only the moved flag differs. The outcome carries the
    // typed name.
    o = resolve_list(kList, "zz", entries, sel, false, true);  // moved onto Create
    EXPECT_EQ(o.action, ListOutcome::Create);
    EXPECT_EQ(o.text, "zz");
}

// An entry may store something other than what it shows. With -1, nothing is selected, so the
// typed text is matched against the entries: "composition" finds "Composition" regardless of case
// and stores "comp", and a stored value such as "reg" also finds its entry.
TEST(ListRule, ValueOfAnEntryIsStoredInsteadOfItsText) {
    std::vector<Opt> src = make_opts({"Regular", "Composition"});
    src[0].value = "reg";
    src[1].value = "comp";
    auto entries = shown(src, "", false, false);
    // Typing the text of an entry with nothing selected stores its value.
    ListOutcome o = resolve_list(kList, "composition", entries, -1, false, false);
    EXPECT_EQ(o.action, ListOutcome::Store);
    EXPECT_EQ(o.text, "comp");
    o = resolve_list(kList, "reg", entries, -1, false, false);  // the value itself
    EXPECT_EQ(o.text, "reg");
}

// Text that matches no entry is stored as a new value, but a match wins over what was typed: "1"
// brings up 12 and stores "12", not "1".
TEST(ListRule, ListOrNewValue) {
    std::vector<Opt> src = make_opts({"5", "12"});
    auto e7 = shown(src, "7", false, false);
    EXPECT_EQ(resolve_list(kListOrNew, "7", e7, first_plain_entry(e7), false, false).text, "7");
    auto e1 = shown(src, "1", false, false);
    EXPECT_EQ(resolve_list(kListOrNew, "1", e1, first_plain_entry(e1), false, false).text, "12");
    // Emptied by the user: the selection is not used.
    auto all = shown(src, "", false, false);
    // Index 0 is passed although the field is empty, to show that the emptied text wins over the
    // selection.
    EXPECT_EQ(resolve_list(kListOrNew, "", all, 0, false, false).text, "");
    // Untouched: the selected entry.
    EXPECT_EQ(resolve_list(kListOrNew, "12", all, 1, true, false).text, "12");
    // Untouched with a stored value that is no entry: the value stays, unless
    // the user moved the selection onto an entry.
    EXPECT_EQ(resolve_list(kListOrNew, "7", all, 0, true, false).text, "7");
    // Only the last argument differs from the check above: having moved, the user chose entry 0,
    // so its "5" replaces the stored "7".
    EXPECT_EQ(resolve_list(kListOrNew, "7", all, 0, true, true).text, "5");
}

// One row of the table below; text is the stored value or the refusal message, depending on
// action.
struct EmptiedCase {
    const char* name;
    std::vector<Opt> entries;
    ListOutcome::Action action;
    const char* text;
};

// In a strict list an emptied field falls to the selected entry, unlike in a list that takes new
// values. An ordinary entry gives its text, while the end-of-list entry and a heading store an
// empty value. Create is refused, since the user did not move onto it.
TEST(ListRule, EmptiedStrictListTakesTheFirstEntry) {
    Opt heading;
    heading.text = "Group";
    heading.heading = true;
    std::vector<Opt> cash = make_opts({"Cash"});
    const EmptiedCase cases[] = {
        {"ordinary", cash, ListOutcome::Store, "Cash"},
        {"end of list", {end_list_entry(), cash[0]}, ListOutcome::Store, ""},
        {"heading", {heading, cash[0]}, ListOutcome::Store, ""},
        {"create", {create_entry(), cash[0]}, ListOutcome::Refuse,
         "'' is not in the list. Press Alt+C (or choose Create) to create it."},
    };
    for (const EmptiedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Selection 0 with both flags false stands for a user who cleared the text and left the
        // selection where it was.
        ListOutcome o = resolve_list(kList, "", c.entries, 0, false, false);
        EXPECT_EQ(o.action, c.action);
        EXPECT_EQ(o.text, c.text);
    }
}

}  // namespace
