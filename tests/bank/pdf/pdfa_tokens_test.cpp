// The PDF tokenizer: numbers, references, strings, names, arrays, dictionaries and keywords read
// from small buffers, the bounds on nesting and on runs of skipped bytes, and the accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/pdf/doc.h"
#include "bank/pdf/obj.h"

namespace {

// A token as a short text: 12 for a number, R12/0, (bytes) with non-printing bytes as \xx hex,
// /name, K:word, B:1, null, [a b], <<k v>>.
std::string pdfa_show(const pdf::Obj* o) {
    // A null pointer means that there is no object, which is different from an object of kind
    // Null, shown as "null".
    if (!o) return "<none>";
    switch (o->kind) {
        case pdf::Null: return "null";
        case pdf::Bool: return o->num ? "B:1" : "B:0";
        // std::to_string writes six decimals, so -0.5 arrives as "-0.500000" and is cut to "-0.5",
        // while 12 becomes "12." and then loses the point. The point also stops the trimming, so
        // the zeros of 100 survive.
        case pdf::Number: {
            std::string s = std::to_string(o->num);
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.') s.pop_back();
            return s;
        }
        case pdf::String:
        case pdf::Name: {
            std::string s = o->kind == pdf::Name ? "/" : "(";
            // The unsigned type matters for bytes from 128 up: a negative char would be
            // sign-extended and print as ffffffe9 instead of e9. A backslash is printable and is
            // shown as it is, not doubled.
            for (unsigned char c : o->str) {
                if (c >= 32 && c < 127) {
                    s += static_cast<char>(c);
                } else {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\%02x", c);
                    s += buf;
                }
            }
            return o->kind == pdf::Name ? s : s + ")";
        }
        case pdf::Array: {
            std::string s = "[";
            // A length of 1 means that only the bracket has been written, so the first element
            // gets no space before it. The dictionary case does the same with 2 for "<<".
            for (const auto& it : o->items) s += (s.size() > 1 ? " " : "") + pdfa_show(it.get());
            return s + "]";
        }
        case pdf::Dict: {
            std::string s = "<<";
            for (const auto& [k, v] : o->entries) s += (s.size() > 2 ? " /" : "/") + k + " " + pdfa_show(v.get());
            return s + ">>";
        }
        // The reference is shown by its two numbers and not followed, so no document is needed
        // here.
        case pdf::Ref: return "R" + std::to_string(o->ref_num) + "/" + std::to_string(o->ref_gen);
        case pdf::Keyword: return "K:" + o->str;
    }
    return "?";
}

// Every token of a buffer, shown and joined by " | ".
std::string pdfa_all_tokens(const std::string& data) {
    // The loop ends at the first null pointer from next_token, which marks the end of the data.
    pdf::Lexer lx(data);
    std::string out;
    while (pdf::ObjPtr t = pdf::next_token(lx)) out += (out.empty() ? "" : " | ") + pdfa_show(t.get());
    return out;
}

struct TokenCase {
    const char* name;
    // A std::string rather than a const char*, so that an input can hold a nul byte; that case
    // passes its length of 3 explicitly.
    std::string input;
    const char* expected;
};

TEST(PdfTokens, ReadsEveryKindOfToken) {
    // Some results worked out: \1011 takes the digits 101, octal for 65 or "A", and leaves the
    // last 1 as text; \777 is 511, and 511 - 256 = 255 or ff; <414> is filled up with a 0 to 41
    // 40, "A@". In <</A>> /B the key A is still waiting for its value, so the >> is skipped as
    // stray, /B becomes the value and the dictionary ends with the data.
    const std::vector<TokenCase> cases = {
        {"reference", "12 0 R", "R12/0"},
        {"object header is not a reference", "12 0 obj", "12 | 0 | K:obj"},
        {"signed first number breaks the reference", "-12 0 R", "-12 | 0 | K:R"},
        {"decimal first number breaks the reference", "12. 0 R", "12 | 0 | K:R"},
        {"R followed by a letter", "12 0 RG", "12 | 0 | K:RG"},
        {"R at the very end", "7 1 R", "R7/1"},
        {"R before a delimiter", "7 1 R/x", "R7/1 | /x"},
        {"numbers", "-.5 5. +3 .5 0017", "-0.5 | 5 | 3 | 0.5 | 17"},
        {"not numbers", "1e5 --1 1.2.3 12a . - +", "K:1e5 | K:--1 | K:1.2.3 | K:12a | K:. | K:- | K:+"},
        {"literal words", "true false null", "B:1 | B:0 | null"},
        {"nested parentheses kept", "(a(b)c)", "(a(b)c)"},
        {"escaped closing parenthesis", "(a\\)b)", "(a)b)"},
        {"escapes", "(\\n\\r\\t\\b\\f\\\\\\(\\q)", "(\\0a\\0d\\09\\08\\0c\\(q)"},
        {"octal takes three digits", "(\\1011)", "(A1)"},
        {"octal modulo 256", "(\\777)", "(\\ff)"},
        {"short octal", "(\\7x)", "(\\07x)"},
        {"line continuation", "(a\\\r\nb\\\rc\\\nd)", "(abcd)"},
        {"line ends kept", "(a\r\nb)", "(a\\0d\\0ab)"},
        {"backslash at the end", "(ab\\", "(ab\\)"},
        {"unterminated string", "(abc", "(abc)"},
        {"percent inside a string", "(50%) 1", "(50%) | 1"},
        {"hex with spaces", "<41 42\n43>", "(ABC)"},
        {"hex odd digit", "<414>", "(A@)"},
        {"hex ignores junk", "<4x1>", "(A)"},
        {"hex unterminated", "<4142", "(AB)"},
        {"name with escape", "/A#42", "/AB"},
        {"name with bad escape", "/A#4", "/A#4"},
        {"name of # alone", "/#", "/#"},
        {"empty name", "/ 1", "/ | 1"},
        {"name of high bytes", "/\xe9t\xe9", "/\\e9t\\e9"},
        {"array nested", "[1 [2 3] /x]", "[1 [2 3] /x]"},
        {"array with keywords", "[1 0 R obj]", "[R1/0 K:obj]"},
        {"unterminated array", "[1 2", "[1 2]"},
        {"dictionary repeated key", "<</A 1 /A 2>>", "<</A 2>>"},
        {"number in key place dropped", "<<1 /A 2>>", "<</A 2>>"},
        {"key before the closing brackets at the end", "<</A>>", "<<>>"},
        {"key before the closing brackets runs on", "<</A>> /B", "<</A /B>>"},
        {"stray delimiters", ") ] { }", "K:) | K:] | K:{ | K:}"},
        {"stray closing angle vanishes", ">> 5", "5"},
        {"comments are invisible", "1 % two\r3 %end", "1 | 3"},
        {"empty", "", ""},
        {"only space and comments", " \t\n% x\n\f", ""},
        {"nul is white space", std::string("1\0" "2", 3), "1 | 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pdfa_all_tokens(c.input), c.expected);
    }
}

TEST(PdfTokens, ObjectHeaderLeavesTheIndexBeforeTheGeneration) {
    const std::string data = "12 0 obj";
    pdf::Lexer lx(data);
    pdf::ObjPtr t = pdf::next_token(lx);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, pdf::Number);
    // Telling a reference from a number means looking ahead past "0" to the next word. As that
    // word is obj and not R, the position must return to just behind "12", or the generation would
    // be lost as a token.
    EXPECT_EQ(lx.pos, 2u);
}

TEST(PdfTokens, DeepNestingEndsAsIfTheDataEnded) {
    // 256 levels are read whole; one more ends every open construct at that point.
    const std::vector<std::pair<std::string, int>> cases = {{"[", 256}, {"<</a ", 256}};
    for (const auto& [open, levels] : cases) {
        SCOPED_TRACE(open);
        const std::string close = open == "[" ? "]" : ">>";
        std::string fits, too_deep;
        for (int i = 0; i < levels; ++i) fits += open;
        fits += "1";
        for (int i = 0; i < levels; ++i) fits += close;
        // The 7 after the last closing bracket shows whether reading goes on normally behind the
        // nested value.
        fits += " 7";
        const std::string read = pdfa_all_tokens(fits);
        EXPECT_NE(read.find("1"), std::string::npos);
        EXPECT_EQ(read.substr(read.size() - 4), " | 7");
        // One level more than fits, 257 in all, with the same contents and the same 7 at the end.
        for (int i = 0; i < levels + 1; ++i) too_deep += open;
        too_deep += "1";
        for (int i = 0; i < levels + 1; ++i) too_deep += close;
        too_deep += " 7";
        pdf::Lexer lx(too_deep);
        // The first token is still returned, cut off at the bound. The next call finds nothing,
        // although the 1, the closing brackets and the 7 have not been consumed as tokens.
        ASSERT_TRUE(pdf::next_token(lx));
        EXPECT_FALSE(pdf::next_token(lx)) << "the rest of the data is not read";
    }
    // A million opening brackets neither recurse without bound nor take long.
    const std::string hostile(1'000'000, '[');
    EXPECT_EQ(pdfa_all_tokens(hostile).substr(0, 2), "[[");
}

TEST(PdfTokens, LongRunsOfSkippedBytesAreSkippedWithoutRecursion) {
    // Stray > bytes and bytes that start no token are skipped one by one in a loop.
    EXPECT_EQ(pdfa_all_tokens(std::string(2'000'000, '>') + "9"), "9");
    // With nothing behind the run, the skipping must stop at the end of the data and report no
    // token.
    EXPECT_EQ(pdfa_all_tokens(std::string(2'000'000, '>')), "");
}

TEST(PdfTokens, AccessorsGiveDefaultsForWrongKinds) {
    // This document holds the marker and no objects, so the reference 99 0 R below has nothing to
    // resolve to.
    pdf::Doc doc(std::string("%PDF-1.4\n"));
    const std::string data = "<</N 5 /S (str) /Nm /Name /B true /A [1 (x)] /R 99 0 R>>";
    pdf::Lexer lx(data);
    pdf::ObjPtr d = pdf::next_token(lx);
    ASSERT_TRUE(d);
    EXPECT_EQ(pdf::dict_number(doc, d.get(), "N", -1), 5);
    // A boolean keeps its value in num as well, as pdfa_show relies on, so the kind has to be
    // checked: true must give the default -1 and not 1.
    EXPECT_EQ(pdf::dict_number(doc, d.get(), "B", -1), -1);
    EXPECT_EQ(pdf::dict_number(doc, d.get(), "S", -1), -1);
    EXPECT_EQ(pdf::dict_number(doc, d.get(), "Missing", -1), -1);
    EXPECT_EQ(pdf::dict_text(doc, d.get(), "S"), "str");
    // Strings and names are both accepted as text, and a name comes without its slash.
    EXPECT_EQ(pdf::dict_text(doc, d.get(), "Nm"), "Name");
    EXPECT_EQ(pdf::dict_text(doc, d.get(), "N"), "");
    EXPECT_EQ(pdf::dict_get(doc, d.get(), "R"), nullptr) << "a reference to a missing object";
    // The array is passed where a dictionary is expected, and the lookup gives null just as it
    // does for a null pointer.
    EXPECT_EQ(pdf::dict_get(doc, d->find("A"), "N"), nullptr) << "not a dictionary";
    EXPECT_EQ(pdf::dict_get(doc, nullptr, "N"), nullptr);
    // Unlike dict_get, which gave null for the same key above, find returns the entry unresolved.
    ASSERT_EQ(d->find("R")->kind, pdf::Ref) << "find keeps a reference";
    const auto& items = d->find("A")->items;
    EXPECT_EQ(pdf::num_at(items, 0), 1);
    // Index 1 holds a string and index 2 lies past the two elements; both read as 0, so a caller
    // cannot tell them from a real 0.
    EXPECT_EQ(pdf::num_at(items, 1), 0);
    EXPECT_EQ(pdf::num_at(items, 2), 0);
}

}  // namespace
