/*
 * Pins down the text helpers: trimming, lower case, UTF-8 cut points, name keys, case-blind
 * matching, and the cleaning of phone and e-mail lists. The tests are mainly tables of input and
 * exact expected output, looped over with the input or a case name attached to failures. For the
 * phone and e-mail cleaners a second table holds refused input, with the error text caught and
 * compared word for word, so changing a message means changing its row here.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foundation/text.h"

namespace {

// Returns the message of a std::runtime_error thrown by f. Other exception types pass through and
// fail the test, and input that was wrongly accepted shows up as "(no error)" in the comparison.
template <class F>
std::string text_error(F&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Text, TrimAndLower) {
    EXPECT_EQ(trim(" \t\r\nabc d\n "), "abc d");
    EXPECT_EQ(trim(" \t\r\n"), "");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim("\vx\v"), "\vx\v");  // only the four white-space bytes
    EXPECT_EQ(lower("AbC-\xC3\x89Z"), "abc-\xC3\x89z");
}

// The boundary is the cut position moved back to the start of a character. In "a" + rupee + "b"
// the rupee sign fills bytes 1 to 3, so a cut at 2 moves to 1 while a cut at 4 stays. A UTF-8
// character has at most four bytes, so three steps back are enough; in the stray-byte row they end
// at index 2, still a continuation byte, and the cut remains at 5.
TEST(Text, Utf8BoundaryNeverSplitsACharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t at;
        std::size_t boundary;
    };
    const std::string rupee = "\xE2\x82\xB9";
    const Case cases[] = {
        {"plain text cuts anywhere", "abcdef", 3, 3},
        {"at the end", "abc", 3, 3},
        {"past the end", "abc", 99, 3},
        {"inside a three-byte character", "a" + rupee + "b", 2, 1},
        {"after it", "a" + rupee + "b", 4, 4},
        {"inside a four-byte character", "\xF0\x9F\x98\x80x", 3, 0},
        {"stray continuation bytes go no further than three back", "a\x80\x80\x80\x80\x80", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8_boundary(c.text, c.at), c.boundary);
    }
}

// The key keeps ASCII letters (lowered), digits and the bytes of non-ASCII characters, so spelling
// variants in case, spacing and punctuation share one key. Text with none of these gives an empty
// key.
TEST(Text, NameKey) {
    struct Case {
        const char* text;
        const char* key;
    } const cases[] = {
        {"M/s. Om Traders & Co.", "msomtradersco"},
        {"   ABC-Traders 2", "abctraders2"},
        {"\xE0\xA4\x93\xE0\xA4\xAE \xE0\xA4\x9F\xE0\xA5\x8D", "\xE0\xA4\x93\xE0\xA4\xAE\xE0\xA4\x9F\xE0\xA5\x8D"},
        {"\t\r\n\x01", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(name_key(c.text), c.key) << c.text;
}

// An empty search text matches everything, even empty text. "IN H" is found at position 5 of "Cash
// in Hand", so it is contained but does not start it.
TEST(Text, NoCaseMatching) {
    struct Case {
        const char* text;
        const char* search;
        bool contains, starts;
    } const cases[] = {
        {"", "", true, true},
        {"abc", "", true, true},
        {"", "a", false, false},
        {"Cash in Hand", "IN H", true, false},
        {"Cash in Hand", "cASH", true, true},
        {"Cash", "Cash in Hand", false, false},
        {"\xC3\x89TAT", "\xC3\xA9t", false, false},  // no folding beyond ASCII
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contains_nocase(c.text, c.search), c.contains) << c.text << "/" << c.search;
        EXPECT_EQ(starts_with_nocase(c.text, c.search), c.starts) << c.text << "/" << c.search;
    }
}

// Spaces, hyphens and brackets vanish inside a number, while comma, semicolon and slash divide
// numbers, which are joined again with ", ". Eleven digits pass with a leading 0.
TEST(Text, CleanPhones) {
    struct Case {
        const char* name;
        const char* text;
        const char* result;
    } const cases[] = {
        {"empty", "", ""},
        {"mobile", "98765 43210", "9876543210"},
        {"landline with its STD code", "020-24456789", "02024456789"},
        {"STD code in brackets", "(020) 2445 6789", "02024456789"},
        {"mobile with +91", "+91 98765 43210", "+919876543210"},
        {"mobile with 91 and no +", "91 98765 43210", "919876543210"},
        {"international", "+44 20 7946 0958", "+442079460958"},
        {"two numbers", "+91 98765-43210 / 080 2345 6789", "+919876543210, 08023456789"},
        {"a + after the first digit is dropped", "98765+43210", "9876543210"},
        {"ten digits with a trunk 0", "022-2345678", "0222345678"},
        {"separators in a row add nothing", "9876543210,,;8023456789", "9876543210, 8023456789"},
        {"no digits", " - ( ) ", ""},
        {"a + alone", "+", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clean_phones(c.text), c.result) << c.text;
    }

    // The number in the message is the cleaned one. In "919876543210 1" the space does not divide,
    // so the digits run together into one thirteen-digit number. A number starting with +91 is
    // refused with nine digits after it, and in a list the message names only the bad entry.
    struct Bad {
        const char* text;
        const char* message;
    } const bad[] = {
        {"98765a43210", "Phone / mobile can have only digits"},
        {"98765.43210", "Phone / mobile can have only digits"},
        {"12345", "Phone / mobile should have 10 digits (12345)"},
        {"0919876543210", "Phone / mobile should have 10 digits (0919876543210)"},
        {"9876543210, 12", "Phone / mobile should have 10 digits (12)"},
        {"919876543210 1", "Phone / mobile should have 10 digits (9198765432101)"},
        {"+91 98765 4321", "Phone / mobile should have 10 digits (+91987654321)"},
        {"+44 1234", "Phone / mobile should have 10 digits (+441234)"},
        {"+44 1234 5678 9012 34", "Phone / mobile should have 10 digits (+4412345678901234)"},
        {"12345678901", "Phone / mobile should have 10 digits (12345678901)"},
    };
    for (const auto& b : bad) EXPECT_EQ(text_error([&] { clean_phones(b.text); }), b.message) << b.text;
}

// The first argument is changed in place: an empty number leaves the list alone, another is added
// after ", ".
TEST(Text, CheckPhoneAppends) {
    std::string list = "9876543210";
    check_phone(list, "");
    EXPECT_EQ(list, "9876543210");
    check_phone(list, "08023456789");
    EXPECT_EQ(list, "9876543210, 08023456789");
}

// Entries are divided at commas and semicolons, trimmed and lowered, and empty ones are dropped.
TEST(Text, CleanEmails) {
    struct Case {
        const char* text;
        const char* result;
    } const cases[] = {
        {"", ""},
        {" Ravi@Example.COM ; accounts@OM.co.in ", "ravi@example.com, accounts@om.co.in"},
        {"a@b.c,,;x@y.in", "a@b.c, x@y.in"},
        {"a@.b.com", "a@.b.com"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_emails(c.text), c.result) << c.text;

    // shown is the entry as the message quotes it, already trimmed and lowered: " X@Y " is
    // reported as "x@y". "a@.com" is refused although "a@.b.com" above passes, because its domain
    // has no dot after the first character.
    struct Bad {
        const char* text;
        const char* shown;
    } const bad[] = {
        {"a@.com", "a@.com"},       {"a@b.com.", "a@b.com."}, {"@b.com", "@b.com"},
        {"a b@c.com", "a b@c.com"}, {"a@b@c.com", "a@b@c.com"}, {"ab.com", "ab.com"},
        {" X@Y ", "x@y"},           {"ok@b.in; Bad@B.", "bad@b."},
    };
    for (const auto& b : bad)
        EXPECT_EQ(text_error([&] { clean_emails(b.text); }),
                  std::string("E-mail should be like name@example.com (") + b.shown + ")")
            << b.text;
}

}  // namespace
