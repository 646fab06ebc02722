// The online client's reading of answers: texts, integers and flags of JSON
// values, the refusal messages, the assurance level of a token and the
// addresses it accepts.
#include <gtest/gtest.h>

#include "foundation/json.h"
#include "online/client.h"

namespace {

struct OcValueCase {
    const char* name;
    const char* json;  // a JSON value
    std::int64_t as_int;
    bool as_flag;
    const char* as_text;
};

TEST(OcAnswers, IntegersFlagsAndTextsOfValues) {
    const OcValueCase cases[] = {
        {"integer", "3600", 3600, true, "3600"},
        {"decimal truncates", "3600.9", 3600, true, "3600.9"},
        {"exponent", "1e3", 1000, true, "1e3"},
        {"negative decimal toward zero", "-2.7", -2, true, "-2.7"},
        {"string number", "\"17\"", 17, true, "17"},
        {"string with leading blanks", "\"  42abc\"", 42, true, "  42abc"},
        {"string without digits", "\"yes\"", 0, true, "yes"},
        {"empty string", "\"\"", 0, false, ""},
        {"zero", "0", 0, false, "0"},
        {"half is no flag", "0.5", 0, false, "0.5"},
        {"true", "true", 1, true, ""},
        {"false", "false", 0, false, ""},
        {"null", "null", 0, false, ""},
        {"array", "[1]", 0, false, ""},
        {"object", "{\"a\":1}", 0, false, ""},
        {"beyond 53 bits", "9007199254740993", 9007199254740993LL, true, "9007199254740993"},
    };
    for (const OcValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Json v = json_parse(c.json);
        EXPECT_EQ(cloud::json_int(v), c.as_int);
        EXPECT_EQ(cloud::json_flag(v), c.as_flag);
        EXPECT_EQ(cloud::json_text(v), c.as_text);
    }
}

struct OcRefusalCase {
    const char* name;
    int status;
    const char* body;
    const char* error;
    const char* expected;
};

TEST(OcAnswers, RefusalTexts) {
    const OcRefusalCase cases[] = {
        {"transport error wins", 0, "{\"msg\":\"x\"}", "timed out", "timed out"},
        {"msg first", 400, "{\"error\":\"e\",\"msg\":\"m\"}", "", "m"},
        {"empty msg passed over", 400, "{\"msg\":\"\",\"error\":\"bad thing\"}", "", "bad thing"},
        {"message", 403, "{\"message\":\"No permission\"}", "", "No permission"},
        {"description before error", 400, "{\"error\":\"invalid_grant\",\"error_description\":\"d\"}", "", "d"},
        {"credentials in the user's words", 400, "{\"error_description\":\"Invalid login credentials\"}", "",
         "Wrong email or password"},
        {"object error", 500, "{\"error\":{\"code\":1}}", "", "Server error (500)"},
        {"not JSON", 502, "<html>bad gateway</html>", "", "Server error (502)"},
        {"trailing data", 500, "{\"msg\":\"m\"} x", "", "Server error (500)"},
        {"empty body", 503, "", "", "Server error (503)"},
    };
    for (const OcRefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResult r;
        r.status = c.status;
        r.body = c.body;
        r.error = c.error;
        EXPECT_EQ(cloud::error_text(r), c.expected);
    }
}

// A token with the payload given as base64url text.
std::string oc_token(const std::string& payload_b64) { return "eyJhbGciOiJIUzI1NiJ9." + payload_b64 + ".sig"; }

TEST(OcAnswers, AssuranceLevelOfATokenPayload) {
    struct Case {
        const char* name;
        std::string token;
        const char* level;
    } cases[] = {
        // {"aal":"aal2","sub":"u"} with and without its closing "=".
        {"aal2 unpadded", oc_token("eyJhYWwiOiJhYWwyIiwic3ViIjoidSJ9"), "aal2"},
        {"aal2 padded", oc_token("eyJhYWwiOiJhYWwyIiwic3ViIjoidSJ9=="), "aal2"},
        // {"aal":"aal1","n":"??>"}: url-safe '-' and '_' in the payload.
        {"url-safe alphabet", oc_token("eyJhYWwiOiJhYWwxIiwibiI6Ij8_PiJ9"), "aal1"},
        {"bool claim", oc_token("eyJhYWwiOnRydWV9"), "true"},          // {"aal":true}
        {"number claim", oc_token("eyJhYWwiOjJ9"), "2"},               // {"aal":2}
        {"no claim", oc_token("eyJzdWIiOiJ1In0"), ""},                 // {"sub":"u"}
        {"payload not JSON", oc_token("bm90IGpzb24"), ""},             // "not json"
        {"one dot only", "abc.eyJhYWwiOiJhYWwyIn0", ""},
        {"no dots", "opaque-token", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cloud::token_level(c.token), c.level);
    }
}

TEST(OcAnswers, OnlyHttpsAddressesAreUsed) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://office.example.in", true},
        {"HTTPS://office.example.in/auth", true},
        {"https://127.0.0.1:8443/rest/v1/rpc/office", true},
        {"http://office.example.in", false},
        {"https:/office.example.in", false},
        {"https://", false},
        {"https:///path", false},
        {"ftp://office.example.in", false},
        {"office.example.in", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(cloud::secure_url(c.url), c.ok);
    }
}

}  // namespace
