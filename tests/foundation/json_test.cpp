/*
 * Pins down how JSON values are written, read, looked up, copied and moved, first with tables of
 * exact texts and then with larger bodies of data. Small helpers build values by hand and turn a
 * parse failure into a string, so that good and bad inputs alike can be table rows. The later
 * tests chain both directions: what the writer prints is parsed again, either here or by a python3
 * script, and compared with the start. Tests that depend on the conformance files or on python3
 * skip themselves when these are absent.
 */
#include "foundation/json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// json_write appends to the string it is given, so starting from a fresh one yields the text of
// this value alone.
std::string write(const Json& v) {
    std::string out;
    json_write(out, v);
    return out;
}

// Sets the text without going through the reader, which allows texts that parsing would not yield,
// such as the empty one that is expected to print as 0.
Json number(std::string text) {
    Json v;
    v.type = Json::Number;
    v.text = std::move(text);
    return v;
}

// The text is the raw bytes of the string, without quotes or escapes; the writer adds those.
Json string_value(std::string text) {
    Json v;
    v.type = Json::String;
    v.text = std::move(text);
    return v;
}

// The message of the error json_parse throws, or "ok".
std::string parse_error(std::string_view text) {
    // Only std::runtime_error becomes text. Another kind of exception passes through and fails the
    // calling test.
    try {
        json_parse(text);
        return "ok";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

}  // namespace

// ---- writer ------------------------------------------------------------------

TEST(JsonWrite, StringEscapes) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"a\tb\"c\x01", R"("a\tb\"c\u0001")"},
        {"Gr\xC3\xBC\xC3\x9F \xE2\x82\xB9 \xE0\xA4\xA8", "\"Gr\xC3\xBC\xC3\x9F \xE2\x82\xB9 \xE0\xA4\xA8\""},
        {"\\/", R"("\\/")"},
        {"\n\r", R"("\n\r")"},
        {"\b\f\x1f", R"("\u0008\u000c\u001f")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"\x7f\xff", "\"\x7f\xff\""},
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        // The x already in the buffer must survive, which shows that the writer appends and does
        // not clear.
        std::string out = "x";
        json_write_string(out, c.text);
        EXPECT_EQ(out, "x" + c.expected) << c.expected;
    }
}

TEST(JsonWrite, Values) {
    Json obj;
    obj.type = Json::Object;
    Json arr;
    arr.type = Json::Array;
    obj.members.emplace_back("a", Json());
    obj.members.emplace_back("b", arr);
    Json t;
    t.type = Json::Bool;
    t.flag = true;
    Json f;
    // The flag is left alone here, so the expected false also relies on its default.
    f.type = Json::Bool;
    Json nested;
    nested.type = Json::Array;
    // obj and arr go in as copies, so obj must already have its members by this point.
    nested.items = {number("1"), string_value("x"), t, f, Json(), obj, arr};
    Json empty_obj;
    empty_obj.type = Json::Object;
    Json odd;
    // Type 9 is expected to print as null, which keeps the surrounding output readable as JSON.
    odd.type = 9;

    struct Case {
        Json value;
        std::string expected;
    } cases[] = {
        {Json(), "null"},
        {number(""), "0"},
        {number("12.50"), "12.50"},
        {number("-00012345678901234567890123456789"), "-00012345678901234567890123456789"},
        {obj, R"({"a":null,"b":[]})"},
        {empty_obj, "{}"},
        {arr, "[]"},
        {nested, R"([1,"x",true,false,null,{"a":null,"b":[]},[]])"},
        {odd, "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(write(c.value), c.expected);
    // Two braces, two quoted keys of 3, two colons, one comma, null and [] add up to 2+6+2+1+4+2 =
    // 17, so no white space is emitted.
    EXPECT_EQ(write(obj).size(), 17u);
}

// ---- reader ------------------------------------------------------------------

TEST(JsonRead, Failures) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"[1,2,]", "unexpected character"},
        {R"({"a":1,})", "expected string"},
        {R"({"a" 1})", "expected :"},
        {R"({"a")", "expected :"},
        {"[1 2]", "expected , or ]"},
        {"[1", "expected , or ]"},
        {R"({"a":1 "b":2})", "expected , or }"},
        {R"({"a":1)", "expected , or }"},
        {"", "unexpected end"},
        {" \t\r\n", "unexpected end"},
        {"[", "unexpected end"},
        {R"({"a":)", "unexpected end"},
        {R"("abc)", "unterminated string"},
        {R"(["abc\"])", "unterminated string"},
        {"1 2", "trailing data"},
        {"truex", "trailing data"},
        {"[] x", "trailing data"},
        {R"("\x")", "bad escape"},
        {"\"\\", "bad escape"},
        {R"("\u12")", "bad escape"},
        {R"("\u12G4")", "bad hex"},
        {R"("\ud83d\uZZZZ")", "bad hex"},
        {"tru", "unexpected character"},
        {"nul", "unexpected character"},
        {"[x]", "unexpected character"},
        {"\f1", "unexpected character"},  // only four bytes count as white space
        {"\xEF\xBB\xBF{}", "unexpected character"},
        {"{1:2}", "expected string"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), "JSON: " + c.message) << c.text;
}

TEST(JsonRead, Values) {
    // Blanks, tabs and line ends stand on both sides of the tokens, including before the first and
    // after the last, and must all be skipped.
    Json v = json_parse(" [ 1 , \"two\" ,\ttrue,false ,null,{ } ,[ ] ]\r\n");
    ASSERT_EQ(v.type, Json::Array);
    ASSERT_EQ(v.items.size(), 7u);
    EXPECT_EQ(v.items[0].type, Json::Number);
    EXPECT_EQ(v.items[0].text, "1");
    EXPECT_EQ(v.items[1].type, Json::String);
    EXPECT_EQ(v.items[1].text, "two");
    EXPECT_EQ(v.items[2].type, Json::Bool);
    EXPECT_TRUE(v.items[2].flag);
    EXPECT_EQ(v.items[3].type, Json::Bool);
    EXPECT_FALSE(v.items[3].flag);
    EXPECT_EQ(v.items[4].type, Json::Null);
    EXPECT_EQ(v.items[5].type, Json::Object);
    EXPECT_EQ(v.items[6].type, Json::Array);

    Json o = json_parse(R"({"a":{"b":[1,{"c":"d"}]},"a":2,"":3})");
    // Both members named "a" are kept, in source order, and the empty key is a key like the
    // others.
    ASSERT_EQ(o.members.size(), 3u);
    // The lookup of "a" has to find the first of the two, the object; the second is the plain
    // number 2.
    EXPECT_EQ(o.get("a").get("b").items[1].get("c").text, "d");
    EXPECT_EQ(o.get("").text, "3");
}

TEST(JsonRead, NumbersKeepTheirText) {
    // Numbers are taken as the longest run of number bytes, never checked or converted.
    for (std::string text : {"1.0e+3", "0", "-0", "12.50", "123456789012345678901234567890", "1E-7", "-",
                             "1.2.3", "e5", "+1", "--5", ".5", "01"}) {
        Json v = json_parse(text);
        EXPECT_EQ(v.type, Json::Number) << text;
        EXPECT_EQ(v.text, text);
        // The text is stored as read and printed as stored, so even "1.2.3" or a lone "-" comes
        // back unchanged.
        EXPECT_EQ(write(v), text);
    }
    // A comma is not a number byte, so it ends the run and leaves -1e5 as the first element.
    Json a = json_parse("[-1e5,2]");
    EXPECT_EQ(a.items[0].text, "-1e5");
}

TEST(JsonRead, StringEscapes) {
    struct Case {
        std::string text;
        std::string bytes;
    } cases[] = {
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("\u00E9")", "\xC3\xA9"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\udbff\udfff")", "\xF4\x8F\xBF\xBF"},
        {R"("\ud83d")", "\xED\xA0\xBD"},
        {R"("\ud83dx")", "\xED\xA0\xBDx"},
        {R"("\ude00")", "\xED\xB8\x80"},
        {R"("\ude00\ud83d")", "\xED\xB8\x80\xED\xA0\xBD"},
        // A high surrogate followed by an escape that is not a low surrogate stays alone,
        // and the following escape keeps its own meaning.
        {R"("\ud800\u0041")", "\xED\xA0\x80" "A"},
        {R"("\ud800\ud800")", "\xED\xA0\x80\xED\xA0\x80"},
        {R"("\ud800\n")", "\xED\xA0\x80\n"},
        {R"("\u0000")", std::string("\0", 1)},
        {R"("\u007f\u0080\u07ff\u0800\uffff")", "\x7f\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {R"("\"\/\\\b\f\n\r\t")", "\"/\\\b\f\n\r\t"},
        {"\"a\tb\x01\xff\"", "a\tb\x01\xff"},  // raw control and high bytes are copied
    };
    for (const auto& c : cases) {
        Json v = json_parse(c.text);
        EXPECT_EQ(v.type, Json::String);
        EXPECT_EQ(v.text, c.bytes) << c.text;
    }
}

TEST(JsonRead, ReaderPositions) {
    std::string text = " \"ab\" , 12";
    // The reader points into text, as the comparisons with text.data() below show, so text must
    // stay alive and unchanged while r is in use.
    JsonReader r(text);
    EXPECT_THROW(r.string(), std::runtime_error);  // string() does not skip white space
    EXPECT_EQ(r.skip_ws(), text.data() + 1);
    EXPECT_EQ(r.string(), "ab");
    // The opening quote is at offset 1 and the closing one at 4, so offset 5 is just past the
    // string.
    EXPECT_EQ(r.pos, text.data() + 5);
    EXPECT_EQ(*r.skip_ws(), ',');
    // The comma has to be stepped over by hand, since value() reads one value and no separator. It
    // does skip the blank before 12 itself.
    ++r.pos;
    Json n = r.value();
    EXPECT_EQ(n.text, "12");
    // The number runs up to the end of the input, so the reader must stop exactly there.
    EXPECT_EQ(r.pos, r.end);

    // The byte after a word is not examined.
    JsonReader w("nullx");
    EXPECT_EQ(w.value().type, Json::Null);
    EXPECT_EQ(*w.pos, 'x');
}

TEST(JsonRead, NestingIsBounded) {
    // The inputs are sized from the reader's own constant, so these checks follow it when the
    // limit changes.
    const int limit = JsonReader::max_depth;
    // arrays(2) is "[[]]": n brackets open at once and nothing is inside the innermost.
    auto arrays = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
    // objects(2) is {"k":{"k":0}}. The 0 in the middle must not count as a level, or
    // objects(limit) would be refused.
    auto objects = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "{\"k\":";
        s += "0";
        s += std::string(n, '}');
        return s;
    };
    EXPECT_EQ(parse_error(arrays(limit)), "ok");
    EXPECT_EQ(parse_error(objects(limit)), "ok");
    EXPECT_EQ(parse_error(arrays(limit + 1)), "JSON: nesting too deep");
    EXPECT_EQ(parse_error(objects(limit + 1)), "JSON: nesting too deep");
    // The error has to come at the first level past the limit, long before the end of input, where
    // the missing brackets would give another message.
    EXPECT_EQ(parse_error(std::string(1000000, '[')), "JSON: nesting too deep");
    EXPECT_EQ(parse_error(std::string(300000, '[') + "1"), "JSON: nesting too deep");

    // Depth counts only what is open: many closed arrays side by side are fine, and a
    // reader that failed once counts afresh.
    std::string wide = "[";
    // This opens 20,001 brackets in all but no more than 11 at a time: the outer one and ten
    // inside.
    for (int i = 0; i < 2000; ++i) wide += arrays(10) + ",";
    wide += "0]";
    EXPECT_EQ(parse_error(wide), "ok");
    // A named string, because r keeps pointing into it over several statements; a temporary would
    // be gone by the time value() runs.
    const std::string too_deep = arrays(limit + 1);
    JsonReader r(too_deep);
    EXPECT_THROW(r.value(), std::runtime_error);
    // The count must be taken back while the exception unwinds through the open levels, or a
    // second use of r would start part of the way to the limit.
    EXPECT_EQ(r.depth, 0);

    // A value at the limit copies, writes and reads back.
    Json deep = json_parse(objects(limit));
    Json copy = deep;
    // objects() puts in no white space, so the written text can be compared with the input
    // directly.
    EXPECT_EQ(write(copy), objects(limit));
}

TEST(JsonRead, LargeFlatInputsAreLinear) {
    // Long strings of escapes and long arrays must not take quadratic time.
    std::string escapes = "\"";
    // Each round adds 8 input bytes that decode to 3: C3 A9 for the letter and one newline.
    for (int i = 0; i < 200000; ++i) escapes += "\\u00e9\\n";
    escapes += "\"";
    Json s = json_parse(escapes);
    EXPECT_EQ(s.text.size(), 200000u * 3);
    std::string arr = "[";
    for (int i = 0; i < 300000; ++i) arr += "1,";
    arr += "1]";
    // 300,000 elements come from the loop and one more from the closing "1]".
    EXPECT_EQ(json_parse(arr).items.size(), 300001u);
}

// ---- the value -----------------------------------------------------------------

TEST(JsonValue, GetAndText) {
    Json o = json_parse(R"({"k":1,"k":2,"s":"x"})");
    EXPECT_EQ(o.get("k").text, "1");
    // An absent key and a key whose value is null both show type Null, so the type alone cannot
    // tell them apart.
    EXPECT_EQ(o.get("missing").type, Json::Null);
    // The temporary Json is gone after this statement, but the address compared is not inside it:
    // a failed lookup returns a reference to one object that all values share.
    EXPECT_EQ(&o.get("missing"), &Json().get("other"));  // the shared empty value

    Json arr = json_parse(R"([{"k":1}])");
    // An array is not searched for the key; a lookup on anything but an object gives the same
    // shared empty value.
    EXPECT_EQ(&arr.get("k"), &o.get("missing"));
    Json str = json_parse(R"("k")");
    EXPECT_EQ(&str.get("k"), &o.get("missing"));
    // Keys compare byte for byte, zero bytes included.
    Json z = json_parse(R"({"a\u0000b":1,"a":2})");
    // The explicit length keeps the zero byte. A plain literal would end there and look up "a",
    // giving 2.
    EXPECT_EQ(z.get(std::string("a\0b", 3)).text, "1");
    EXPECT_EQ(z.get("a").text, "2");

    // as_text returns its argument for null, arrays and objects, which have no text of their own.
    // Strings come without quotes and numbers exactly as read.
    struct Case {
        std::string json;
        std::string text;
    } cases[] = {
        {"null", "-"}, {"true", "true"}, {"false", "false"}, {"123.40", "123.40"},
        {"\"s\"", "s"}, {"[1]", "-"},    {"{\"a\":1}", "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(json_parse(c.json).as_text("-"), c.text) << c.json;
    // Without an argument the fallback is the empty string.
    EXPECT_EQ(Json().as_text(), "");
}

TEST(JsonValue, CopyAndMove) {
    // The long string lives on the heap, so a copy that shared its buffer with the original would
    // show up below.
    Json v = json_parse(R"({"a":[1,2,{"b":"long enough text to leave the small buffer"}],"c":"d"})");
    Json copy = v;
    // Changes the original three levels down; the copy must not follow.
    v.members[0].second.items[2].members[0].second.text = "changed";
    EXPECT_EQ(copy.get("a").items[2].get("b").text, "long enough text to leave the small buffer");

    Json moved = std::move(copy);
    // For a moved-from std::string the standard promises only a valid state, but these checks ask
    // for more: text, items and members of the source must all be empty.
    EXPECT_TRUE(copy.text.empty());
    EXPECT_TRUE(copy.items.empty());
    EXPECT_TRUE(copy.members.empty());
    EXPECT_EQ(moved.get("c").text, "d");

    Json s = string_value("long enough text to leave the small buffer");
    Json t;
    // Move assignment must leave its source just as empty as move construction does.
    t = std::move(s);
    EXPECT_TRUE(s.text.empty());
    EXPECT_EQ(t.text, "long enough text to leave the small buffer");

    // Assigning a value's own descendant to it.
    Json tree = json_parse(R"([[1,[2,3]],4])");
    // The source sits inside the items that the assignment replaces. It has to be copied out
    // before the old contents are destroyed, or it would be read after its own destruction.
    tree = tree.items[0];
    EXPECT_EQ(write(tree), "[1,[2,3]]");
    // The same hazard with a move: [2,3] must be taken out of tree before the items holding it go
    // away.
    tree = std::move(tree.items[1]);
    EXPECT_EQ(write(tree), "[2,3]");
    // Going through a reference makes the next line a self-assignment without spelling it as tree
    // = tree.
    const Json& alias = tree;
    tree = alias;
    EXPECT_EQ(write(tree), "[2,3]");
}

// ---- the public conformance files ------------------------------------------------

namespace {

// Number texts outside the JSON grammar that the reader takes verbatim, and raw
// control bytes inside strings, which it copies: the two ways it is more lenient
// than the grammar.
const std::regex json_number(R"(-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?)");

// Walks the whole value and only ever sets the two flags, so one odd element anywhere is enough
// and the caller must start both at false.
void find_leniency(const Json& v, bool& odd_number, bool& control_byte) {
    auto has_control = [](const std::string& s) {
        // The bytes are read as unsigned char because, where char is signed, UTF-8 bytes from 0x80
        // up would be negative and count as below 0x20.
        for (unsigned char c : s)
            if (c < 0x20) return true;
        return false;
    };
    // regex_match has to cover the whole text, so "1.2.3" does not pass merely because it begins
    // with "1.2".
    if (v.type == Json::Number && !std::regex_match(v.text, json_number)) odd_number = true;
    if (v.type == Json::String && has_control(v.text)) control_byte = true;
    for (const auto& i : v.items) find_leniency(i, odd_number, control_byte);
    for (const auto& m : v.members) {
        // Keys are plain strings and not Json values, so the recursion would not examine them.
        if (has_control(m.first)) control_byte = true;
        find_leniency(m.second, odd_number, control_byte);
    }
}

}  // namespace

TEST(JsonConformance, JSONTestSuite) {
    fs::path shared = testsupport::shared_testdata_dir();
    // An empty base stays empty here. Joining it with the folder names would give a relative path,
    // looked up in whatever directory the test runs from.
    fs::path dir = shared.empty() ? fs::path() : shared / "JSONTestSuite" / "test_parsing";
    if (dir.empty() || !fs::is_directory(dir)) GTEST_SKIP() << "JSONTestSuite not present";

    // The invalid files the reader accepts, each for the leniency named:
    // 'n' a number outside the grammar, 'c' a raw control byte in a string.
    const std::map<std::string, char> lenient = {
        {"n_array_just_minus.json", 'n'},
        {"n_number_++.json", 'n'},
        {"n_number_+1.json", 'n'},
        {"n_number_-01.json", 'n'},
        {"n_number_-1.0..json", 'n'},
        {"n_number_-2..json", 'n'},
        {"n_number_.-1.json", 'n'},
        {"n_number_.2e-3.json", 'n'},
        {"n_number_0.1.2.json", 'n'},
        {"n_number_0.3e+.json", 'n'},
        {"n_number_0.3e.json", 'n'},
        {"n_number_0.e1.json", 'n'},
        {"n_number_0_capital_E+.json", 'n'},
        {"n_number_0_capital_E.json", 'n'},
        {"n_number_0e+.json", 'n'},
        {"n_number_0e.json", 'n'},
        {"n_number_1.0e+.json", 'n'},
        {"n_number_1.0e-.json", 'n'},
        {"n_number_1.0e.json", 'n'},
        {"n_number_1eE2.json", 'n'},
        {"n_number_2.e+3.json", 'n'},
        {"n_number_2.e-3.json", 'n'},
        {"n_number_2.e3.json", 'n'},
        {"n_number_9.e+.json", 'n'},
        {"n_number_expression.json", 'n'},
        {"n_number_invalid+-.json", 'n'},
        {"n_number_neg_int_starting_with_zero.json", 'n'},
        {"n_number_neg_real_without_int_part.json", 'n'},
        {"n_number_real_without_fractional_part.json", 'n'},
        {"n_number_starting_with_dot.json", 'n'},
        {"n_number_with_leading_zero.json", 'n'},
        {"n_string_unescaped_ctrl_char.json", 'c'},
        {"n_string_unescaped_newline.json", 'c'},
        {"n_string_unescaped_tab.json", 'c'},
    };

    int seen = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Keeps names with an underscore in second place, such as y_ and n_; the size test comes
        // first so that name[1] exists.
        if (name.size() < 2 || name[1] != '_') continue;
        ++seen;
        const std::string text = testsupport::read_file(entry.path());
        std::string error;
        // Declared outside the try block because the checks below use it when parsing succeeds.
        Json v;
        try {
            v = json_parse(text);
        } catch (const std::runtime_error& e) {
            error = e.what();
            // rfind with position 0 can match only at the start, so this asks whether the message
            // begins with the prefix.
            EXPECT_EQ(error.rfind("JSON: ", 0), 0u) << name << ": " << error;
        }
        if (name[0] == 'y') {
            EXPECT_EQ(error, "") << name;
        } else if (name[0] == 'n' && error.empty()) {
            // A file that should be invalid was read, which is allowed only for the names listed
            // above. Files with another first letter than y or n may be accepted or refused.
            auto it = lenient.find(name);
            if (it == lenient.end()) {
                ADD_FAILURE() << name << " is accepted";
                // Goes on to the next file, leaving out the round trip for this one.
                continue;
            }
            bool odd_number = false, control_byte = false;
            find_leniency(v, odd_number, control_byte);
            // Being on the list is not enough: the value read must really show the kind of
            // leniency the list gives for it.
            EXPECT_TRUE(it->second == 'n' ? odd_number : control_byte) << name;
        }
        if (error.empty()) {
            // Whatever was read writes out and reads back the same.
            std::string once = write(v);
            // The comparison is with the first written text and not with the file, whose white
            // space and escapes may differ from what the writer chooses.
            EXPECT_EQ(write(json_parse(once)), once) << name;
        }
    }
    // Without this, an empty or partly copied folder would pass, since the loop would have little
    // or nothing to check.
    EXPECT_GT(seen, 300);
}

// ---- round trips through python's json module --------------------------------------

namespace {

// The shell returns 0 only if python3 starts and can import json; the output is discarded to keep
// the test log readable.
bool have_python() { return std::system("python3 -c 'import json' >/dev/null 2>&1") == 0; }

std::string script() { return (testsupport::source_dir() / "tests/foundation/json_roundtrip.py").string(); }

int run(const std::string& command) { return std::system(command.c_str()); }

// Empty pieces are dropped, so "a,,b," split at commas gives a and b, and a last piece without a
// separator is kept. That suits JSON documents, which are never empty.
std::vector<std::string> split(const std::string& all, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == sep) {
            if (i > start) parts.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    if (start < all.size()) parts.push_back(all.substr(start));
    return parts;
}

// Random values python's json can hold exactly: valid UTF-8 (lone surrogates as three
// bytes, never a high one directly before a low one), grammatical numbers in range,
// unique keys.
class Generator {
public:
    // All draws come from this one engine, so a seed fixes the sequence and a failing document can
    // be produced again by the same build. Adding or removing a draw changes everything generated
    // after it.
    explicit Generator(unsigned seed) : rng_(seed) {}

    Json value(int depth) {
        // Below depth 6 the choice includes arrays and objects; from there on pick(5) leaves only
        // cases 0 to 4, the scalars, which is what ends the recursion.
        switch (pick(depth < 6 ? 8 : 5)) {
            case 0: {
                Json v;
                // 0 leaves the value null, 1 makes it true and 2 false.
                int k = pick(3);
                if (k > 0) {
                    v.type = Json::Bool;
                    v.flag = k == 1;
                }
                return v;
            }
            case 1:
            case 2:
                return number(number_text());
            case 3:
            case 4:
                return string_value(text());
            case 5:
            case 6: {
                Json a;
                a.type = Json::Array;
                for (int i = pick(6); i > 0; --i) a.items.push_back(value(depth + 1));
                return a;
            }
            default: {
                Json o;
                o.type = Json::Object;
                // i runs down from at most 5, so each key starts with a different digit. That
                // keeps keys unique whatever text() adds; python's dict would merge equal ones.
                for (int i = pick(6); i > 0; --i) o.members.emplace_back(std::to_string(i) + text(), value(depth + 1));
                return o;
            }
        }
    }

    // Starts from a scalar, since value(10) is past the container depth, and wraps it once per
    // round. The caller must keep depth within JsonReader::max_depth, because the result is parsed
    // again.
    Json deep(int depth) {
        Json v = value(10);
        for (int i = 0; i < depth; ++i) {
            Json outer;
            if (pick(2)) {
                outer.type = Json::Array;
                outer.items.push_back(std::move(v));
                // A sibling after the nested value makes a reader carry on correctly once the deep
                // part has closed.
                outer.items.push_back(number(std::to_string(i)));
            } else {
                outer.type = Json::Object;
                outer.members.emplace_back("k\xC3\xA9", std::move(v));
            }
            // Moving in both directions keeps each round cheap; copying would duplicate the whole
            // tree at every level.
            v = std::move(outer);
        }
        return v;
    }

private:
    // Gives 0 to n - 1. n must be positive, as the remainder by zero is undefined.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    std::string digits(int n, bool lead_nonzero) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + ((i == 0 && lead_nonzero) ? 1 + pick(9) : pick(10)));
        return s;
    }

    std::string number_text() {
        std::string s = pick(3) == 0 ? "-" : "";
        // Zero stands alone as an integer part and longer ones start with 1 to 9, because the
        // grammar allows no leading zeros. One in four of the longer ones may reach 30 digits,
        // beyond 64 bits.
        if (pick(4) == 0)
            s += "0";
        else
            s += digits(1 + pick(pick(4) == 0 ? 30 : 6), true);
        if (s == "-0") s = "-1";  // python reads -0 as 0
        if (pick(2)) s += "." + digits(1 + pick(8), false);
        if (pick(3) == 0) {
            s += pick(2) ? "e" : "E";
            int sign = pick(3);
            s += sign == 0 ? "" : sign == 1 ? "+" : "-";
            // The exponent is at most 249. With up to 30 integer digits the value stays below
            // 1e279, within the range of a double, so python does not turn it into infinity.
            s += std::to_string(pick(250));
        }
        return s;
    }

    // Encodes a code point as UTF-8 and lets surrogates through as three bytes. For example 0x20B9
    // gives E2 from its top 4 bits, 82 from the middle 6 and B9 from the last 6.
    void put(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string text() {
        std::string s;
        for (int n = pick(24); n > 0; --n) {
            switch (pick(8)) {
                case 0: put(s, 0x20 + pick(0x5F)); break;
                case 1: put(s, pick(0x20)); break;
                case 2: s += "\"\\/\x7f"[pick(4)]; break;
                // Covers 0x80 to 0xD7FF and stops just short of the surrogates; the next case
                // resumes after them at 0xE000.
                case 3: put(s, 0x80 + pick(0xD800 - 0x80)); break;
                case 4: put(s, 0xE000 + pick(0x2000)); break;
                case 5: put(s, 0x10000 + pick(0x100000)); break;
                case 6: s += "\xE2\x82\xB9 \xE0\xA4\xA8"; break;
                default:
                    put(s, 0xD800 + pick(0x800));  // a lone surrogate
                    // The x keeps a high surrogate from standing directly before a low one.
                    // Python's ASCII output would escape such neighbours as a pair, which reads
                    // back as a single four-byte character.
                    s += 'x';
            }
        }
        return s;
    }

    std::mt19937 rng_;
};

// Same value; numbers that are not plain integers compare by their double value,
// since python writes its floats in its own shortest form.
bool same(const Json& a, const Json& b, std::string& why) {
    // On a mismatch why describes the first difference met, as the comparison stops there.
    if (a.type != b.type) {
        why = "type " + std::to_string(a.type) + " vs " + std::to_string(b.type) + " at " + write(a);
        return false;
    }
    switch (a.type) {
        case Json::Bool:
            return a.flag == b.flag;
        case Json::Number: {
            // Integers compare as text because they can have 30 digits, more than a double can
            // tell apart. With a point or exponent, 1.50 and 1.5 count as equal.
            bool integer = a.text.find_first_of(".eE") == std::string::npos;
            bool ok = integer ? a.text == b.text : std::strtod(a.text.c_str(), nullptr) == std::strtod(b.text.c_str(), nullptr);
            if (!ok) why = "number " + a.text + " vs " + b.text;
            return ok;
        }
        case Json::String:
            if (a.text != b.text) why = "string " + write(a) + " vs " + write(b);
            return a.text == b.text;
        case Json::Array:
            // The comma operator stores the message and then returns false.
            if (a.items.size() != b.items.size()) return why = "array length", false;
            for (size_t i = 0; i < a.items.size(); ++i)
                if (!same(a.items[i], b.items[i], why)) return false;
            return true;
        case Json::Object:
            if (a.members.size() != b.members.size()) return why = "member count", false;
            // Members are compared by position, so python has to preserve their order as well as
            // their contents.
            for (size_t i = 0; i < a.members.size(); ++i) {
                if (a.members[i].first != b.members[i].first) return why = "key " + a.members[i].first, false;
                if (!same(a.members[i].second, b.members[i].second, why)) return false;
            }
            return true;
        default:
            return true;
    }
}

}  // namespace

TEST(JsonPython, OurWriterToPythonAndBack) {
    if (!have_python()) GTEST_SKIP() << "python3 not present";
    testsupport::TempDir tmp;
    Generator gen(20240607);
    std::vector<Json> values;
    // Every fortieth value is a deep one, ten in all, nested from 100 to 460 levels.
    for (int i = 0; i < 400; ++i) values.push_back(i % 40 == 0 ? gen.deep(100 + i) : gen.value(0));
    std::string ours;
    for (const auto& v : values) {
        json_write(ours, v);
        // A newline can separate the documents because the writer escapes those inside strings.
        ours += '\n';
    }
    testsupport::write_file(tmp.path() / "ours.json", ours);
    // An assertion, since the rest reads the file this command writes.
    ASSERT_EQ(run("python3 '" + script() + "' echo '" + tmp.str("ours.json") + "' '" + tmp.str("back.json") + "'"), 0);

    // Python wrote each value twice: ASCII-escaped with indentation, and compact UTF-8.
    auto back = split(testsupport::read_file(tmp.path() / "back.json"), '\0');
    // The loop below indexes values by i / 2, so the count must match first: parts 6 and 7, for
    // instance, both belong to value 3.
    ASSERT_EQ(back.size(), 2 * values.size());
    for (size_t i = 0; i < back.size(); ++i) {
        std::string why;
        Json v = json_parse(back[i]);
        EXPECT_TRUE(same(values[i / 2], v, why)) << "document " << i / 2 << ": " << why;
    }
}

TEST(JsonPython, PythonWriterToOursAndBack) {
    if (!have_python()) GTEST_SKIP() << "python3 not present";
    testsupport::TempDir tmp;
    // The roles are swapped here: the script produces the documents, and this side reads and
    // rewrites them.
    ASSERT_EQ(run("python3 '" + script() + "' gen 7 500 '" + tmp.str("python.json") + "'"), 0);
    std::string ours;
    for (const auto& doc : split(testsupport::read_file(tmp.path() / "python.json"), '\0')) {
        json_write(ours, json_parse(doc));
        ours += '\n';
    }
    testsupport::write_file(tmp.path() / "ours.json", ours);
    // The script does the comparing; only its exit status arrives here, 0 meaning that the check
    // passed.
    EXPECT_EQ(run("python3 '" + script() + "' check '" + tmp.str("python.json") + "' '" + tmp.str("ours.json") + "'"), 0);
}
