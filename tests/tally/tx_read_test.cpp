// Reading Tally XML: the text decoder, references, the element tree, object
// names, the value readers, and the refusal of hostile input.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tally/xml_read.h"

namespace {

// Takes the Tally XML reader one layer at a time: raw bytes to UTF-8 text, references to
// characters, text to an element tree, and element text to numbers, dates and flags. No company is
// needed, as each function is given a string and its result or its exception is checked.
// bytes_of() builds the inputs that a string literal cannot hold easily, such as those with zero
// bytes. Most tests walk a table of cases and name the current one in the trace, so that a failure
// tells which input caused it.
std::string bytes_of(std::initializer_list<int> b) {
    std::string s;
    for (const int c : b) s += static_cast<char>(c);
    return s;
}

TEST(TallyRead, DecodesUtf16WithOrWithoutMarkAndUtf8WithMark) {
    // Without a mark, the zero second byte gives UTF-16 away. The pair D83D DE00 joins into one
    // character, U+1F600, which takes four bytes in UTF-8. Of the control characters only tab,
    // line feed and carriage return stay, and a last byte without its partner is dropped.
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"utf16 mark", bytes_of({0xFF, 0xFE, 0x3C, 0, 0x41, 0, 0x3E, 0}), "<A>"},
        {"utf16 no mark", bytes_of({0x3C, 0, 0x41, 0, 0x3E, 0}), "<A>"},
        {"utf8 mark", bytes_of({0xEF, 0xBB, 0xBF, 0x3C, 0x41, 0x3E}), "<A>"},
        {"pair", bytes_of({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), bytes_of({0xF0, 0x9F, 0x98, 0x80})},
        {"utf16 control", bytes_of({0xFF, 0xFE, 0x41, 0, 0x04, 0, 0x09, 0, 0x42, 0}), "A\tB"},
        {"odd last byte", bytes_of({0xFF, 0xFE, 0x41, 0, 0x42}), "A"},
        {"8-bit controls", bytes_of({'a', 1, 8, 9, 10, 11, 12, 13, 14, 0x1F, 'b'}), "a\t\n\rb"},
        {"utf8 kept", "गणेश & Co", "गणेश & Co"},
        // Not UTF-8: read as Windows-1252, so no invalid UTF-8 reaches the books.
        {"cp1252", bytes_of({'C', 'a', 'f', 0xE9, ' ', 0x80, ' ', 0x93, 'x', 0x94}), "Café € “x”"},
        {"one byte", "x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tally::decode_tally_text(c.in), c.out);
    }
}

TEST(TallyRead, LoneSurrogatesAreRefusedWithTheirOffset) {
    // Offsets count bytes from the start of the input, mark included. The cases are a high
    // surrogate at the very end, one followed by a plain letter, and a low surrogate with no high
    // one before it.
    for (const auto& [in, offset] :
         {std::pair{bytes_of({0xFF, 0xFE, 0x41, 0, 0x3D, 0xD8}), 4}, std::pair{bytes_of({0xFF, 0xFE, 0x3D, 0xD8, 0x41, 0}), 2},
          std::pair{bytes_of({0x41, 0, 0x42, 0, 0x00, 0xDE}), 4}}) {
        SCOPED_TRACE(offset);
        try {
            tally::decode_tally_text(in);
            ADD_FAILURE() << "not refused";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "This file is not valid UTF-16 text: a lone surrogate at byte " + std::to_string(offset));
        }
    }
}

TEST(TallyRead, ReferencesAreDecodedInOnePass) {
    // "&amp;lt;" must stop at "&lt;": a second pass would turn text that someone typed into
    // markup. Unknown names and a bare ampersand stay as written, a reference without a number
    // disappears, and a number above 10FFFF becomes the replacement character U+FFFD.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"&#4; Any", " Any"},       {"&amp;lt;", "&lt;"},   {"&#x41;&#65;", "AA"},  {"&nbsp;", "&nbsp;"},
                 {"AT&T", "AT&T"},           {"&abcdefghij;", "&abcdefghij;"},               {"&#;", ""},
                 {"&quot;&apos;&gt;", "\"'>"}, {"&#x1F600;", "\xF0\x9F\x98\x80"}, {"&#x110000;", "\xEF\xBF\xBD"},
                 {"plain", "plain"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(tally::decode_entities(c.in), c.out);
    }
}

TEST(TallyRead, ElementTreeKeepsTextAttributesAndChildren) {
    auto root = tally::parse_tally_xml("<?xml version=\"1.0\"?><!-- c -->x<A><B>1</B><C/>2</A>");
    // The declaration, the comment and the loose "x" before the element add no node to the root.
    ASSERT_EQ(root->nodes.size(), 1u);
    const tally::XNode& a = *root->nodes[0];
    EXPECT_EQ(a.tag, "A");
    // An element's text is only its own: the "1" belongs to B.
    EXPECT_EQ(a.text, "2");
    ASSERT_EQ(a.nodes.size(), 2u);
    EXPECT_EQ(a.nodes[0]->text, "1");
    EXPECT_EQ(a.nodes[1]->tag, "C");
    EXPECT_TRUE(a.nodes[1]->nodes.empty());

    auto attrs = tally::parse_tally_xml("<E x=\"1\" x=\"2\" y='3'>t</E>");
    const tally::XNode& e = *attrs->nodes[0];
    // When an attribute is repeated, the last value wins.
    EXPECT_EQ(e.attrs.at("x"), "2");
    EXPECT_EQ(e.attrs.count("y"), 0u);  // single quotes end the attribute list

    // Any closing tag closes the innermost element.
    auto closing = tally::parse_tally_xml("<A><B>in</C>after</A>");
    // </C> ends B here, so the text after it belongs to A again.
    EXPECT_EQ(closing->nodes[0]->text, "after");
    EXPECT_EQ(closing->nodes[0]->nodes[0]->text, "in");
    // Nothing but a declaration, a comment and text: no elements.
    EXPECT_TRUE(tally::parse_tally_xml("<?xml?><!-- x -->hello")->nodes.empty());
    // Unclosed and cut-off input gives a partial tree.
    EXPECT_EQ(tally::parse_tally_xml("<A><B>x")->nodes[0]->nodes[0]->text, "x");
    // A tag cut off before its ">" adds no element, so A stays without children.
    EXPECT_EQ(tally::parse_tally_xml("<A><B")->nodes[0]->nodes.size(), 0u);
}

TEST(TallyRead, ObjectNames) {
    // The order in which a name is looked for: the NAME attribute, then the first NAME in
    // NAME.LIST (a later one is an alias), then a NAME child, and last an empty string. An empty
    // attribute counts as absent, and surrounding blanks and line ends are trimmed.
    const struct {
        const char* xml;
        const char* name;
    } cases[] = {{"<LEDGER NAME=\" Cash \"><NAME>Other</NAME></LEDGER>", "Cash"},
                 {"<LEDGER NAME=\"\"><NAME.LIST><NAME> Cash\n</NAME><NAME>Alias</NAME></NAME.LIST></LEDGER>", "Cash"},
                 {"<LEDGER><NAME>Petty</NAME></LEDGER>", "Petty"},
                 {"<LEDGER></LEDGER>", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(tally::parse_tally_xml(c.xml)->nodes[0]->name(), c.name);
    }
}

TEST(TallyRead, ValueReaders) {
    // All commas are dropped, so the Indian grouping reads the same as any other.
    EXPECT_EQ(tally::read_tally_number("1,00,000.00"), 100000);
    EXPECT_EQ(tally::read_tally_number(" 10 Nos"), 10);
    // The minus sign counts even inside brackets.
    EXPECT_EQ(tally::read_tally_number("(-)5"), -5);
    EXPECT_EQ(tally::read_tally_number("250.00/Nos"), 250);
    // Leading letters are skipped and "Dr" has no effect on the sign.
    EXPECT_EQ(tally::read_tally_number("Dr 50"), 50);
    EXPECT_EQ(tally::read_tally_number("abc"), 0);
    // -0.125 is -12.5 paise, and the half is rounded away from zero to -13.
    EXPECT_EQ(tally::read_tally_paise("-0.125"), -13);
    EXPECT_EQ(tally::read_tally_paise(""), 0);
    // The reader keeps Tally's sign; turning it round to suit the books happens later, in the
    // import.
    EXPECT_EQ(tally::read_tally_paise("-1180.00"), -118000);
    EXPECT_EQ(tally::read_tally_qty(" 2.500 Kg"), 2.5);
    EXPECT_EQ(tally::read_tally_rate("12.5/Nos"), 12.5);
    EXPECT_EQ(tally::read_tally_date("20260401"), 20260401);
    // The text has the right shape, but February has no 30th day; 0 stands for no valid date.
    EXPECT_EQ(tally::read_tally_date(" 20260230 "), 0);
    EXPECT_EQ(tally::read_tally_date("1-Apr-2025"), 0);
    EXPECT_EQ(tally::read_tally_date(""), 0);
    EXPECT_TRUE(tally::read_tally_yes(" YES "));
    EXPECT_FALSE(tally::read_tally_yes("No"));
    // "Any" and "Not Applicable" are Tally's way of saying that nothing was chosen, so both read
    // as empty.
    EXPECT_EQ(tally::read_tally_optional(" Any"), "");
    EXPECT_EQ(tally::read_tally_optional("NOT APPLICABLE"), "");
    EXPECT_EQ(tally::read_tally_optional(" Rajasthan "), "Rajasthan");
}

TEST(TallyRead, HostileXmlIsRefusedWithAClearMessage) {
    // 300 open tags go past the limit of 256 levels, while the 200 below stay within it.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<A>";
    std::string ok_depth;
    for (int i = 0; i < 200; ++i) ok_depth += "<A>";
    // None of these tags is closed, which is allowed, so only the depth could make this throw.
    EXPECT_NO_THROW(tally::parse_tally_xml(ok_depth));
    // The two declaration cases, one before the root element and one inside it, must give the same
    // message.
    const struct {
        const char* name;
        std::string xml;
        const char* message;
    } cases[] = {
        {"deep", deep, "This XML nests deeper than 256 levels: it is not imported"},
        {"doctype", "<!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>",
         "This XML declares a document type or entities, which Tally never writes: it is not imported"},
        {"entity inside", "<ENVELOPE><!ENTITY a \"b\"></ENVELOPE>",
         "This XML declares a document type or entities, which Tally never writes: it is not imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            tally::parse_tally_xml(c.xml);
            ADD_FAILURE() << "not refused";
        } catch (const std::runtime_error& e) {
            // The whole message is compared, since it is what tells the user why the file was not
            // imported.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(TallyRead, FilesAreReadWholeAndMissingOnesNamed) {
    try {
        // The directory does not exist either, so opening must fail, and the error has to repeat
        // the path.
        tally::read_tally_file("/nonexistent/x.xml");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot open /nonexistent/x.xml");
    }
}

}  // namespace
