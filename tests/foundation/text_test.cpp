#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foundation/text.h"

namespace {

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

TEST(Text, CleanPhones) {
    struct Case {
        const char* text;
        const char* result;
    } const cases[] = {
        {"", ""},
        {"98765 43210", "9876543210"},
        {"+91 98765-43210 / 080 2345 6789", "9876543210, 8023456789"},
        {"(080) 23456789", "8023456789"},
        {"9876543210,,;8023456789", "9876543210, 8023456789"},
        {" - ( ) ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_phones(c.text), c.result) << c.text;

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
    };
    for (const auto& b : bad) EXPECT_EQ(text_error([&] { clean_phones(b.text); }), b.message) << b.text;
}

TEST(Text, CheckPhoneAppends) {
    std::string list = "9876543210";
    check_phone(list, "");
    EXPECT_EQ(list, "9876543210");
    check_phone(list, "08023456789");
    EXPECT_EQ(list, "9876543210, 8023456789");
}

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
