// The GST portal client without a network: the services address setting and
// its refusals, the request headers and body, the search answer read into
// details (address parts, city, state, names) and every refusal of an answer.
#include <gtest/gtest.h>

#include <functional>

#include "gst/gstin_popup.h"
#include "gst/portal.h"

namespace {

// Feeds tables of inputs to the functions that prepare a portal request and to those that read its
// answer. Accepted input is compared by the value returned, refused input by the exact text of the
// PortalError thrown, so a change of wording breaks these tests. Answers are written out as JSON,
// many of them through answer_with(), which varies the address object inside an otherwise complete
// reply. read_search_answer() turns such a body into GstinDetails, and fetched_message() turns
// those details into the line shown to the user and its error flag. The tests share constants but
// no state, so they can run in any order.
TEST(PortalAddress, SettingCheckedBeforeUse) {
    struct Case {
        const char* name;
        const char* setting;
        const char* services;  // null: refused with `refusal`
        const char* refusal;
    };
    // Loopback is judged by the whole host name, case ignored: 127.0.0.1.example.com only begins
    // like it and is refused, while LocalHost passes with its capitals kept. Blanks are trimmed
    // and a missing last slash is added, so page names such as searchtp can be appended straight
    // to the result.
    const Case cases[] = {
        {"empty: the public address", "", "https://services.gst.gov.in/services/", nullptr},
        {"blanks only", "  \t", "https://services.gst.gov.in/services/", nullptr},
        {"https elsewhere", " https://mirror.example.in/services/ ", "https://mirror.example.in/services/", nullptr},
        {"a missing slash is added", "https://mirror.example.in/services", "https://mirror.example.in/services/",
         nullptr},
        {"plain http to 127.0.0.1", "http://127.0.0.1:8080/services/", "http://127.0.0.1:8080/services/", nullptr},
        {"plain http to localhost", "HTTP://LocalHost:81/s/", "HTTP://LocalHost:81/s/", nullptr},
        {"plain http to [::1]", "http://[::1]:81/s/", "http://[::1]:81/s/", nullptr},
        {"plain http elsewhere", "http://services.gst.gov.in/services/", nullptr,
         "The GST portal address must begin with https:// (plain http only to this computer): "
         "http://services.gst.gov.in/services/"},
        {"a name that only begins like loopback", "http://127.0.0.1.example.com/services/", nullptr,
         "The GST portal address must begin with https:// (plain http only to this computer): "
         "http://127.0.0.1.example.com/services/"},
        {"a user name before the host", "http://evil.example@127.0.0.1/services/", nullptr,
         "The GST portal address is not a web address: http://evil.example@127.0.0.1/services/"},
        {"another scheme", "ftp://127.0.0.1/services/", nullptr,
         "The GST portal address is not a web address: ftp://127.0.0.1/services/"},
        {"no scheme", "services.gst.gov.in/services/", nullptr,
         "The GST portal address is not a web address: services.gst.gov.in/services/"},
        {"no host", "https:///services/", nullptr, "The GST portal address is not a web address: https:///services/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.services) {
            EXPECT_EQ(gst::portal_services(c.setting), c.services);
        } else {
            try {
                gst::portal_services(c.setting);
                // Records the failure and goes on, so the remaining cases still run.
                ADD_FAILURE() << "not refused";
            } catch (const gst::PortalError& e) {
                EXPECT_STREQ(e.what(), c.refusal);
            }
        }
    }
}

TEST(PortalAddress, HeadersNameTheServicesAddress) {
    const HttpHeaders h = gst::browser_headers("https://services.gst.gov.in/services/", "image/png,image/*,*/*");
    // Order counts in this comparison, and the check after it takes Origin as the last header.
    // Referer is the services address plus searchtp; Origin is the scheme and host alone.
    const HttpHeaders expected = {
        {"User-Agent",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36"},
        {"Accept", "image/png,image/*,*/*"},
        {"Referer", "https://services.gst.gov.in/services/searchtp"},
        {"Origin", "https://services.gst.gov.in"}};
    EXPECT_EQ(h, expected);
    // Origin drops the whole path, /x/services/, but keeps the port 8123; portal_host() drops the
    // port as well.
    EXPECT_EQ(gst::browser_headers("http://127.0.0.1:8123/x/services/", "a").back().second, "http://127.0.0.1:8123");
    EXPECT_EQ(gst::portal_host("http://127.0.0.1:8123/services/"), "127.0.0.1");
}

TEST(PortalAddress, SearchBodyIsCompactJson) {
    // The captcha is the five characters a"b\c; the quote and the backslash each gain a backslash,
    // and no blanks stand between the members.
    EXPECT_EQ(gst::search_body("27AAPFU0939F1ZV", "a\"b\\c"), R"({"gstin":"27AAPFU0939F1ZV","captcha":"a\"b\\c"})");
}

const char* const kGstin = "27AAPFU0939F1ZV";

// A full answer of the portal with `addr` as the address object.
std::string answer_with(const std::string& addr, const std::string& more = "") {
    // more lands right before pradr, so a non-empty one must bring its own trailing comma. lgnm
    // and adr have blanks around them that the reader has to trim.
    return R"({"gstin":"27AAPFU0939F1ZV","lgnm":" Unnati Paints Private Limited ","tradeNam":"Unnati Paints",)"
           R"("sts":"Active","dty":"Regular","ctb":"Proprietorship","rgdt":"01/07/2017",)" +
           more + R"("pradr":{"adr":" 12, Old Line, Pune ","addr":)" + addr + "}}";
}

TEST(PortalAnswer, DetailsFromTheAnswer) {
    struct Case {
        const char* name;
        std::string body;
        std::function<std::string(const GstinDetails&)> field;
        std::string expected;
    };
    auto address = [](const GstinDetails& d) { return d.address; };
    auto city = [](const GstinDetails& d) { return d.city + " | " + d.district; };
    auto state = [](const GstinDetails& d) { return d.state; };
    // Traced through: 12 is taken, the empty flno skipped, then Shanti Bhavan and MG Road;
    // locality repeats st in small letters and is dropped, Camp is added, and landMark, once
    // trimmed, repeats bnm. That leaves 12, Shanti Bhavan, MG Road, Camp.
    const std::string parts =
        R"({"bno":"12","flno":"","bnm":"Shanti Bhavan","st":"MG Road","locality":"mg road","loc":"Camp",)"
        R"("landMark":" shanti BHAVAN ","dst":"Pune","city":"","stcd":"Maharashtra","pncd":" 411001 "})";
    // A state is matched with case ignored and "and" taken as &; failing that, the first two
    // digits of the GSTIN decide, 27 being Maharashtra. The answer's own GSTIN goes before the
    // typed one: 28 in the answer gives no state although the typed 27 would give one. A district
    // alone makes no address, so the one-line adr is used.
    const Case cases[] = {
        {"a part the address holds already, in any case, is left out", answer_with(parts), address,
         "12, Shanti Bhavan, MG Road, Camp"},
        {"no parts: the one-line address", answer_with(R"({"dst":"Pune"})"), address, "12, Old Line, Pune"},
        {"no address object at all", answer_with("null"), address, "12, Old Line, Pune"},
        {"an empty city takes the district", answer_with(parts), city, "Pune | Pune"},
        {"a city of its own", answer_with(R"({"city":" Pimpri ","dst":"Pune"})"), city, "Pimpri | Pune"},
        {"a state written with and", answer_with(R"({"stcd":"Jammu and Kashmir"})"), state, "Jammu & Kashmir"},
        {"a state in capitals", answer_with(R"({"stcd":"TAMIL NADU"})"), state, "Tamil Nadu"},
        {"an unknown state: from the GSTIN", answer_with(R"({"stcd":"Bombay State"})"), state, "Maharashtra"},
        {"no state: from the GSTIN", answer_with(R"({})"), state, "Maharashtra"},
        {"code 28 of the GSTIN names no state",
         R"({"gstin":"28AAPFU0939F1ZV","lgnm":"A","pradr":{"addr":{"stcd":"Nowhere"}}})", state, ""},
        {"the PIN trimmed", answer_with(parts), [](const GstinDetails& d) { return d.pin; }, "411001"},
        {"names trimmed, the rest as written", answer_with(parts),
         [](const GstinDetails& d) {
             return d.legal_name + "|" + d.trade_name + "|" + d.status + "|" + d.taxpayer_type + "|" +
                    d.constitution + "|" + d.reg_date;
         },
         "Unnati Paints Private Limited|Unnati Paints|Active|Regular|Proprietorship|01/07/2017"},
        {"no gstin in the answer: the typed one", R"({"tradeNam":"T"})",
         [](const GstinDetails& d) { return d.gstin + " " + d.state; }, "27AAPFU0939F1ZV Maharashtra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.field(gst::read_search_answer(200, c.body, kGstin)), c.expected);
    }
}

TEST(PortalAnswer, RefusedAnswers) {
    const char* const down = "GST portal answered with error 503 - it may be down for maintenance, try later";
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string message;
    };
    // The error code is judged before the names, so SWEB_1 is refused although lgnm is present. An
    // unlisted code shows its message or, failing that, the code itself, a number such as 404
    // included. A body that is not JSON from end to end gets the maintenance wording with its HTTP
    // status, even 200; valid JSON without a usable name, an array included, gets the no-details
    // wording.
    const Case cases[] = {
        {"wrong captcha", 200, R"({"errorCode":"SWEB_9000","message":"Invalid Captcha"})",
         "The captcha does not match - type the new one"},
        {"not registered 9035", 200, R"({"errorCode":"SWEB_9035"})", "No taxpayer is registered with this GSTIN/UIN"},
        {"not registered FO8000", 200, R"({"errorCode":"FO8000","message":"x"})",
         "No taxpayer is registered with this GSTIN/UIN"},
        {"not registered 9036", 200, R"({"errorCode":"SWEB_9036"})", "No taxpayer is registered with this GSTIN/UIN"},
        {"another code with a message", 200, R"({"errorCode":"SWEB_1","message":"Too many requests","lgnm":"A"})",
         "GST portal: Too many requests"},
        {"another code alone", 200, R"({"errorCode":"SWEB_2"})", "GST portal: SWEB_2"},
        {"a code that is a number", 200, R"({"errorCode":404})", "GST portal: 404"},
        {"no names", 200, R"({"gstin":"27AAPFU0939F1ZV","lgnm":"  ","tradeNam":""})",
         "GST portal sent no details for this GSTIN/UIN"},
        {"not an object", 200, R"(["lgnm"])", "GST portal sent no details for this GSTIN/UIN"},
        {"a maintenance page", 503, "<html><body>Service Unavailable</body></html>", down},
        {"trailing text", 200, R"({"lgnm":"A"} more)",
         "GST portal answered with error 200 - it may be down for maintenance, try later"},
        {"nothing", 200, "", "GST portal answered with error 200 - it may be down for maintenance, try later"},
        {"blanks only", 502, " \r\n", "GST portal answered with error 502 - it may be down for maintenance, try later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            gst::read_search_answer(c.status, c.body, kGstin);
            ADD_FAILURE() << "accepted";
        } catch (const gst::PortalError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(PortalAnswer, TradeNameAloneIsEnoughAndNamesTheMessage) {
    // Blanks around the object are accepted, unlike the trailing text in RefusedAnswers.
    const GstinDetails d = gst::read_search_answer(200, R"( {"tradeNam":" Only Trade ","sts":"ACTIVE"} )", kGstin);
    // Starts as the opposite of the expected value, so the check fails if fetched_message() leaves
    // it alone.
    bool error = true;
    EXPECT_EQ(gst::fetched_message(d, error), "Details fetched: Only Trade");
    EXPECT_FALSE(error);
}

TEST(PortalAnswer, StatusMessage) {
    struct Case {
        const char* name;
        const char* trade;
        const char* status;
        const char* message;
        bool error;
    };
    // The trade name goes first and the legal name stands in when it is empty. A status is named,
    // and error set, unless it is empty or Active, in capitals or not.
    const Case cases[] = {
        {"active", "Unnati Paints", "Active", "Details fetched: Unnati Paints", false},
        {"active in capitals", "Unnati Paints", "ACTIVE", "Details fetched: Unnati Paints", false},
        {"no status", "Unnati Paints", "", "Details fetched: Unnati Paints", false},
        {"the legal name without a trade name", "", "Active", "Details fetched: Unnati Paints Private Limited", false},
        {"cancelled", "Unnati Paints", "Cancelled", "Details fetched: Unnati Paints  -  GSTIN status: Cancelled", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GstinDetails d;
        d.legal_name = "Unnati Paints Private Limited";
        d.trade_name = c.trade;
        d.status = c.status;
        // Starts wrong on purpose: each case must see error written, to false as well as to true.
        bool error = !c.error;
        EXPECT_EQ(gst::fetched_message(d, error), c.message);
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
