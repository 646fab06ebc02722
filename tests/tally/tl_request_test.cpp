// The live requests to TallyPrime as the bytes it gets, the reading of its
// company list, and the form's readings of the address and the last date.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/utf16.h"
#include "tally/live_import.h"
#include "tally/live_request.h"

namespace {

// Pins the live Tally exchange from both ends without a network: the exact text of each request,
// and what the readers make of an answer. Request cases are built through the tally functions and
// compared as whole strings, while answers are fed in as literals or through a lambda that stands
// in for the transport. The form helpers are checked the same way, with typed text going in and a
// normalised address, a yyyymmdd number or a yes/no coming out. In the date readers, 0 means no
// usable date. No state passes between tests, so they can run in any order.
struct TlRequestCase {
    const char* name;
    std::u16string request;
    std::string expected;
};

TEST(TlRequests, EnvelopesAreExact) {
    // Ends inside an open TYPE element, so each case supplies the type and the ID before the
    // shared statics text closes the ID.
    const std::string head = "<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>";
    const std::string statics =
        "</ID></HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>";
    // The collection name has to match the ID of the company list request, since that ID asks for
    // the collection defined here. FETCH names the two date fields that the company reader looks
    // for.
    const std::string tdl = "<TDL><TDLMESSAGE><COLLECTION NAME=\"SZBCompanies\"><TYPE>Company</TYPE>"
                            "<FETCH>NAME,STARTINGFROM,BOOKSFROM</FETCH></COLLECTION></TDLMESSAGE></TDL>";
    // Guards the expected text itself: a slip where the two literals join stops the test before
    // any request is compared.
    ASSERT_EQ(tdl.size(), 143u);
    const TlRequestCase cases[] = {
        {"day book of one April", tally::tally_day_book_request("A & B", 20260401, 20260430),
         head + "Data</TYPE><ID>Day Book" + statics +
             "<SVCURRENTCOMPANY>A &amp; B</SVCURRENTCOMPANY><SVFROMDATE>20260401</SVFROMDATE>"
             "<SVTODATE>20260430</SVTODATE></STATICVARIABLES></DESC></BODY></ENVELOPE>"},
        {"all masters", tally::tally_masters_request("A & B"),
         head + "Data</TYPE><ID>List of Accounts" + statics +
             "<SVCURRENTCOMPANY>A &amp; B</SVCURRENTCOMPANY><ACCOUNTTYPE>All Masters</ACCOUNTTYPE>"
             "</STATICVARIABLES></DESC></BODY></ENVELOPE>"},
        {"company list", tally::tally_company_list_request(),
         head + "Collection</TYPE><ID>SZBCompanies" + statics + "</STATICVARIABLES>" + tdl +
             "</DESC></BODY></ENVELOPE>"},
        {"quotes and brackets escaped", tally::tally_masters_request("<\"O'Neil\">"),
         head + "Data</TYPE><ID>List of Accounts" + statics +
             "<SVCURRENTCOMPANY>&lt;&quot;O&apos;Neil&quot;&gt;</SVCURRENTCOMPANY><ACCOUNTTYPE>All Masters"
             "</ACCOUNTTYPE></STATICVARIABLES></DESC></BODY></ENVELOPE>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole-string equality makes element order and the absence of whitespace part of the
        // contract, not just the values.
        EXPECT_EQ(to_utf8(c.request), c.expected);
    }
}

TEST(TlRequests, CharactersBeyondTheBasicPlaneGoAsSurrogatePairs) {
    // The four UTF-8 bytes are U+1F600. Taking off 0x10000 leaves 0xF600, whose upper ten bits
    // give D83D and lower ten DE00. The rupee sign, U+20B9, fits in one unit.
    const std::u16string r = tally::tally_masters_request("Ganesh \xF0\x9F\x98\x80 \xE2\x82\xB9");
    EXPECT_NE(r.find(u"Ganesh \xD83D\xDE00 \x20B9</SVCURRENTCOMPANY>"), std::u16string::npos);
    EXPECT_EQ(tally::to_utf16("\xF0\x9F\x98\x80"), u"\xD83D\xDE00");
    EXPECT_EQ(tally::to_utf16(""), u"");
}

struct TlCompanyCase {
    const char* name;
    const char* answer;
    std::vector<std::string> names;
    std::vector<std::pair<int, int>> dates;  // starting_from, books_from
};

TEST(TlRequests, CompanyListIsReadFromTheAnswer) {
    // Of the entities here only &amp; is decoded; a numeric reference and a bare ampersand stay as
    // written. A company without its closing tag is dropped, but those before it are kept.
    const TlCompanyCase cases[] = {
        {"entities of the name", R"(<ENVELOPE><COMPANY NAME="Shah &amp; Sons"></COMPANY><COMPANY NAME="A&#39;s"></COMPANY><COMPANY NAME="R&D"></COMPANY></ENVELOPE>)",
         {"Shah & Sons", "A&#39;s", "R&D"}, {{0, 0}, {0, 0}, {0, 0}}},
        {"starting date stands in for books", R"(<COMPANY NAME="X"><STARTINGFROM TYPE="Date">20250401</STARTINGFROM></COMPANY>)",
         {"X"}, {{20250401, 20250401}}},
        {"both dates", R"(<COMPANY NAME="X"><STARTINGFROM>20250401</STARTINGFROM><BOOKSFROM>20250415</BOOKSFROM></COMPANY>)",
         {"X"}, {{20250401, 20250415}}},
        {"a date with a month name", R"(<COMPANY NAME="X"><BOOKSFROM>1-Apr-2025</BOOKSFROM></COMPANY>)", {"X"}, {{0, 0}}},
        {"nameless company skipped", R"(<COMPANY NAME="One"></COMPANY><COMPANY NAME=""></COMPANY>)", {"One"}, {{0, 0}}},
        {"cut short ends the list", R"(<COMPANY NAME="One"></COMPANY><COMPANY NAME="Two"><BOOKSFROM>)", {"One"}, {{0, 0}}},
        {"no company", "<ENVELOPE></ENVELOPE>", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = tally::parse_tally_companies(c.answer);
        std::vector<std::string> names;
        std::vector<std::pair<int, int>> dates;
        // Flattening into plain vectors lets one comparison cover count, order and values.
        for (const auto& co : got) {
            names.push_back(co.name);
            dates.emplace_back(co.starting_from, co.books_from);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(dates, c.dates);
    }
}

TEST(TlRequests, TagDateWantsEightDigits) {
    // Hyphens are skipped before counting, so 2026-04-15 gives eight digits, while seven or nine
    // give 0. The closing tag is required even when all eight digits are there.
    const std::pair<const char*, int> cases[] = {
        {"<BOOKSFROM TYPE=\"Date\">20260415</BOOKSFROM>", 20260415},
        {"<BOOKSFROM>2026-04-15</BOOKSFROM>", 20260415},
        {"<BOOKSFROM>2026041</BOOKSFROM>", 0},
        {"<BOOKSFROM>202604150</BOOKSFROM>", 0},
        {"<BOOKSFROM>20260415", 0},
        {"<OTHER>20260415</OTHER>", 0},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(tally::tag_date(text, "BOOKSFROM"), want);
    }
}

TEST(TlRequests, CompanyListThroughATransport) {
    // UTF-16LE with its mark, as TallyPrime answers.
    std::u16string answer = u"\xFEFF<ENVELOPE><COMPANY NAME=\"Live\"><BOOKSFROM>20260401</BOOKSFROM></COMPANY></ENVELOPE>";
    // The length is passed explicitly because every ASCII character here carries a zero byte,
    // which would end a C string early. On a little-endian machine the mark becomes FF FE.
    std::string bytes(reinterpret_cast<const char*>(answer.data()), answer.size() * 2);
    std::u16string sent;
    const auto list = tally::tally_company_list([&](const std::u16string& r) {
        sent = r;
        return bytes;
    });
    // Fatal on purpose, as list[0] below must not be read from an empty list.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Live");
    EXPECT_EQ(sent, tally::tally_company_list_request());
    const std::pair<const char*, std::string> refused[] = {
        {"a web page", "<html><body>It works</body></html>"},
        {"an empty answer", ""},
    };
    for (const auto& [name, body] : refused) {
        SCOPED_TRACE(name);
        try {
            tally::tally_company_list([&](const std::u16string&) { return body; });
            // Reached only when nothing was thrown; it is non-fatal, so the next body is still
            // tried.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Tally did not answer with XML. Is this the Tally HTTP port?");
        }
    }
    // A transport's exception must reach the caller as a runtime_error. The lambda needs its
    // return type spelled out because it never returns a value to deduce one from.
    EXPECT_THROW(tally::tally_company_list([](const std::u16string&) -> std::string {
                     throw std::runtime_error("Tally is not answering");
                 }),
                 std::runtime_error);
}

TEST(TlForm, AddressAndLastDate) {
    const std::pair<const char*, const char*> addresses[] = {
        {"  localhost:9000 ", "http://localhost:9000"},
        {"http://127.0.0.1:9000", "http://127.0.0.1:9000"},
        {"https://tally.example:9443", "https://tally.example:9443"},
    };
    for (const auto& [typed, want] : addresses) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(tally::live_address(typed), want);
    }
    // A fixed today keeps the results independent of the clock. A bare day borrows its month and
    // year, so 3 becomes 20260903.
    const int today = 20260915;
    // The day comes first and a two-digit year falls in the 2000s. Days are checked against the
    // real calendar: 29 February fails in 2025 but passes in 2028, a leap year.
    const std::pair<const char*, int> dates[] = {
        {"10-Jun-26", 20260610},
        {"10.6.2026", 20260610},
        {"10 june 2026", 20260610},
        {"3", 20260903},
        {"31", 0},           // September has 30 days
        {"10-Ju-26", 0},     // a two-letter month
        {"10-Jux-26", 0},
        {"1-2-3-4", 0},
        {"", 0},
        {" / ", 0},
        {"29-Feb-25", 0},
        {"29/2/28", 20280229},
    };
    for (const auto& [typed, want] : dates) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(tally::live_upto(typed, today), want);
    }
}

TEST(TlForm, LoopbackAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"http://localhost:9000", true},
        {"http://LOCALHOST:9000/", true},
        {"http://127.0.0.1:9000", true},
        {"http://127.200.3.4", true},
        {"http://[::1]:9000", true},
        {"http://user@127.0.0.1:9000", true},
        {"http://192.168.1.5:9000", false},
        {"http://127.0.0.1.evil.example:9000", false},
        {"http://localhost.evil.example", false},
        {"http://evil.example/127.0.0.1", false},
        {"http://127.0.0.256", false},
        {"http://10.127.0.1", false},
        {"http://[::2]:9000", false},
        {"http://", false},
    };
    for (const auto& [url, want] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(tally::live_loopback(url), want);
    }
}

}  // namespace
