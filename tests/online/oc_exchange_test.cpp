// The online client's exchanges against a scripted transport: which requests
// go out (addresses, headers, bodies), when tokens are renewed, what a
// refusal leaves behind, and the paging of a pull. The loopback server tests
// (oc_server_test.cpp) run the same roads over real https.
#include <gtest/gtest.h>

#include <deque>

#include "foundation/json.h"
#include "online/client.h"

namespace {

// Each test fills a queue of answers, calls the client, and then checks the recorded requests, the
// client's public fields or the error thrown. The transport takes one answer off the queue per
// request, so answers must be queued in the order the client will ask: a token renewal uses up an
// answer ahead of the call it serves. The clock is a plain number that stands still during a call,
// which lets expiry times be compared exactly. Helper functions build the longer JSON answers,
// such as a token answer or a page of documents.
struct OcSent {
    std::string url;
    HttpHeaders headers;
    std::string body;
    // Names are compared in their exact case and the first match wins. A missing header reads as
    // an empty string, the same as one sent empty.
    std::string header(const std::string& name) const {
        for (const auto& [k, v] : headers)
            if (k == name) return v;
        return {};
    }
};

// A client whose transport answers from a script and records what was sent.
struct OcScripted {
    std::deque<HttpResult> answers;
    std::vector<OcSent> sent;
    // Counted in seconds, since token lives are added to it directly: a token good for 3600 more
    // expires at 1,003,600.
    std::int64_t now = 1'000'000;
    cloud::Client client;

    OcScripted() {
        client.auth_url = "https://auth.example.in";
        client.auth_key = "ak";
        client.rpc_url = "https://rpc.example.in/rpc/office";
        client.rpc_key = "rk";
        // This lambda and the clock below capture this, so the object must stay where it was
        // built. The client inside a copy would still use the queue, log and time of the first
        // object.
        client.transport = [this](const std::string& method, const std::string& url, const HttpHeaders& h,
                                  const std::string& body) {
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and would
            // not compile in a lambda that returns a result.
            EXPECT_EQ(method, "POST");
            sent.push_back({url, h, body});
            // An empty queue looks like a failed connection. The request has been logged by then,
            // so a surplus one still shows in the counts.
            if (answers.empty()) return HttpResult{0, "", "no answer scripted"};
            HttpResult r = answers.front();
            answers.pop_front();
            return r;
        };
        client.clock = [this] { return now; };
    }
    // A status of 200 together with an error text stands for an answer that began well and was cut
    // off.
    void answer(int status, const std::string& body, const std::string& error = {}) {
        answers.push_back(HttpResult{status, body, error});
    }
    // A signed-in session whose access token lives `life` more seconds.
    void signed_in(std::int64_t life = 3600) {
        // The fields are set directly, without a sign-in request, so sent[0] is the first request
        // of the call under test. A negative life gives a token that has already expired.
        client.access_token = "at-old";
        client.refresh_token = "rt-old";
        client.expires_at = now + life;
    }
};

// extra_user is pasted into the user object straight after the email, so it must be empty or start
// with a comma, as in ,"factors":[...].
std::string oc_token_answer(const std::string& access, const std::string& refresh, const std::string& extra_user = {}) {
    return R"({"access_token":")" + access + R"(","refresh_token":")" + refresh +
           R"(","expires_in":3600,"user":{"id":"u1","email":"a@b.in")" + extra_user + "}}";
}

// ---- sign-in and the two-step code ---------------------------------------------------

TEST(OcExchange, PasswordSignInChoosesTheFirstVerifiedTotpFactor) {
    // An empty chosen means that no factor qualifies and the password alone completes the sign-in.
    // In the second row f2 has no factor_type at all and is still chosen, so a missing type does
    // not rule a factor out, while "phone" does.
    struct Case {
        const char* name;
        const char* factors;
        const char* chosen;
    } cases[] = {
        {"unverified passed over", R"([{"id":"f1","status":"unverified","factor_type":"totp"},{"id":"f2","status":"verified","factor_type":"totp"}])", "f2"},
        {"other type passed over", R"([{"id":"f1","status":"verified","factor_type":"phone"},{"id":"f2","status":"verified"}])", "f2"},
        {"not an object passed over", R"(["f0",{"id":"f3","status":"verified","factor_type":"totp"}])", "f3"},
        {"none qualifies", R"([{"id":"f1","status":"verified","factor_type":"webauthn"}])", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OcScripted s;
        s.answer(200, oc_token_answer("a.b.c", "r1", std::string(",\"factors\":") + c.factors));
        // The quote in the password shows that the body is escaped: pw"1 has to go out as pw\"1.
        s.client.sign_in("a@b.in", "pw\"1");
        EXPECT_EQ(s.client.factor_id, c.chosen);
        ASSERT_EQ(s.sent.size(), 1u);
        EXPECT_EQ(s.sent[0].url, "https://auth.example.in/auth/v1/token?grant_type=password");
        EXPECT_EQ(s.sent[0].header("apikey"), "ak");
        EXPECT_EQ(s.sent[0].body, R"({"email":"a@b.in","password":"pw\"1"})");
        // The expiry is kept as a point in time, the clock at sign-in plus the answer's
        // expires_in, and not as a remaining life.
        EXPECT_EQ(s.client.expires_at, s.now + 3600);
        // With a factor chosen the client holds an access token but does not count as signed in
        // until verify_factor succeeds.
        EXPECT_EQ(s.client.signed_in(), std::string(c.chosen).empty());
    }
}

// The level is read from the token's middle part. When it already says aal2 the second step is
// done, so the verified factor in the same answer is not kept and no code is asked for.
TEST(OcExchange, SecondLevelTokenSkipsTheFactor) {
    OcScripted s;
    // The payload {"aal":"aal2"}.
    s.answer(200, oc_token_answer("h.eyJhYWwiOiJhYWwyIn0.s", "r1",
                                  R"(,"factors":[{"id":"f1","status":"verified","factor_type":"totp"}])"));
    s.client.sign_in("a@b.in", "pw");
    EXPECT_TRUE(s.client.factor_id.empty());
    EXPECT_TRUE(s.client.signed_in());
}

// Tokens are replaced only by an accepted answer. If a refused attempt cleared them, a mistyped
// password would end a session that still works.
TEST(OcExchange, RefusedSignInKeepsTheOldSession) {
    OcScripted s;
    s.signed_in();
    s.answer(400, R"({"error":"invalid_grant","error_description":"Invalid login credentials"})");
    try {
        s.client.sign_in("a@b.in", "wrong");
        // Reached only when the call did not throw. FAIL records the failure and returns from the
        // test, so the handler below does not take it for the expected error.
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(), "Wrong email or password");
        EXPECT_EQ(e.status, 400);
    }
    EXPECT_EQ(s.client.access_token, "at-old");
    EXPECT_EQ(s.client.refresh_token, "rt-old");
}

// A status of 200 is not enough to make a session; the answer must hold an access token. The error
// carries status 0 and not the 200 of the answer.
TEST(OcExchange, TokenAnswerWithoutAccessTokenFails) {
    OcScripted s;
    s.answer(200, R"({"refresh_token":"r"})");
    try {
        s.client.sign_in("a@b.in", "pw");
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(), "Sign-in did not return a session");
        EXPECT_EQ(e.status, 0);
    }
}

// A refused code is never sent again: not after a 401 (no refresh and
// resend), not after a cut answer; every new attempt makes a new challenge.
TEST(OcExchange, CodeIsSentOncePerAttempt) {
    struct Case {
        const char* name;
        HttpResult verify;
        const char* message;
        int status;
    } cases[] = {
        {"wrong code 422", {422, R"({"msg":"Invalid TOTP code entered"})", ""}, "Wrong or expired code - try the current one", 422},
        {"wrong code 400", {400, "{}", ""}, "Wrong or expired code - try the current one", 400},
        {"401 is not refreshed", {401, R"({"msg":"JWT expired"})", ""}, "JWT expired", 401},
        {"answer cut short", {200, "{\"acc", "connection dropped"}, "No internet connection to the server (connection dropped)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OcScripted s;
        // These fields match what a password sign-in leaves when a code is still due. expires_at
        // is not set, and the count of two requests below shows that no renewal goes out before
        // the challenge.
        s.client.access_token = "first-level";
        s.client.refresh_token = "r1";
        s.client.factor_id = "f1";
        // The challenge takes this answer and the verify request takes the one from the table.
        s.answer(200, R"({"id":"ch-1"})");
        s.answers.push_back(c.verify);
        try {
            s.client.verify_factor("123456");
            FAIL() << "no error";
        } catch (const cloud::Error& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.status, c.status);
        }
        // One challenge and one verify. A renewal after the 401 row, or a resend after the cut
        // answer, would be a third request.
        ASSERT_EQ(s.sent.size(), 2u);
        EXPECT_EQ(s.sent[0].url, "https://auth.example.in/auth/v1/factors/f1/challenge");
        EXPECT_EQ(s.sent[0].header("Authorization"), "Bearer first-level");
        EXPECT_EQ(s.sent[0].body, "{}");
        EXPECT_EQ(s.sent[1].url, "https://auth.example.in/auth/v1/factors/f1/verify");
        EXPECT_EQ(s.sent[1].body, R"({"challenge_id":"ch-1","code":"123456"})");
        // The factor and the refresh token outlive the failure, so the user can enter another code
        // without giving the password again.
        EXPECT_EQ(s.client.factor_id, "f1");
        EXPECT_EQ(s.client.refresh_token, "r1");

        // The next attempt starts with a new challenge.
        s.answer(200, R"({"id":7})");
        s.answer(200, oc_token_answer("second", "r2"));
        s.client.verify_factor("654321");
        // The log runs on from the first attempt, so sent[2] is the new challenge and sent[3] its
        // verify request.
        ASSERT_EQ(s.sent.size(), 4u);
        EXPECT_EQ(s.sent[3].body, R"({"challenge_id":7,"code":"654321"})");
        // An accepted code clears the factor and replaces the access token, and only then does
        // signed_in() turn true.
        EXPECT_TRUE(s.client.factor_id.empty());
        EXPECT_EQ(s.client.access_token, "second");
        EXPECT_TRUE(s.client.signed_in());
    }
}

// With no factor waiting the call returns quietly; it neither throws nor asks for a challenge.
TEST(OcExchange, VerifyWithoutFactorSendsNothing) {
    OcScripted s;
    s.client.verify_factor("123456");
    EXPECT_TRUE(s.sent.empty());
}

// ---- addresses -----------------------------------------------------------------------

TEST(OcExchange, UnsecuredAddressIsRefusedBeforeAnythingIsSent) {
    // No answer is queued, and the check on sent at the end covers both calls: the sign-in address
    // and the procedure address are each refused on their scheme before the transport is used.
    OcScripted s;
    s.client.auth_url = "http://auth.example.in";
    EXPECT_THROW(s.client.sign_in("a@b.in", "secret-pw"), cloud::Error);
    // An hour of token life lets load_profile get as far as its own address, instead of stopping
    // at a missing session or a renewal.
    s.signed_in();
    s.client.rpc_url = "http://rpc.example.in/rpc";
    try {
        s.client.load_profile();
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_EQ(e.status, 0);
        // The text must not repeat any part of the password used above, secret-pw.
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
    EXPECT_TRUE(s.sent.empty());
}

// A client with no transport assigned reports cloud::Error, the type that callers already catch
// for a failed exchange.
TEST(OcExchange, NoTransportFailsAtOnce) {
    cloud::Client c;
    c.auth_url = "https://auth.example.in";
    EXPECT_THROW(c.sign_in("a@b.in", "pw"), cloud::Error);
}

// ---- tokens ---------------------------------------------------------------------------

TEST(OcExchange, TokenInItsLastMinuteIsRenewedBeforeTheCall) {
    struct Case {
        const char* name;
        std::int64_t life;
        bool renewed;
    } cases[] = {{"59 s left", 59, true}, {"60 s left", 60, false}, {"expired", -5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OcScripted s;
        s.signed_in(c.life);
        // The renewal goes out first, so its answer must be queued first. Queued when no renewal
        // is due, it would be read as the profile.
        if (c.renewed) s.answer(200, oc_token_answer("at-new", "rt-new"));
        s.answer(200, R"({"user_id":"u1","email":"a@b.in","full_name":"A","is_admin":"1"})");
        s.client.load_profile();
        ASSERT_EQ(s.sent.size(), c.renewed ? 2u : 1u);
        // The renewal replaces the refresh token too; the next one has to send rt-new and not
        // rt-old.
        if (c.renewed) {
            EXPECT_EQ(s.sent[0].body, R"({"refresh_token":"rt-old"})");
            EXPECT_EQ(s.client.refresh_token, "rt-new");
        }
        // Procedures carry the session token in x-office-token and send no Authorization header,
        // unlike the calls to the sign-in address. sent.back() is the profile call whether or not
        // a renewal came before it.
        EXPECT_EQ(s.sent.back().header("x-office-token"), c.renewed ? "at-new" : "at-old");
        EXPECT_EQ(s.sent.back().header("Authorization"), "");
        EXPECT_EQ(s.sent.back().body, R"({"action":"me"})");
        // The answer gives is_admin as the string "1", which has to read as true.
        EXPECT_TRUE(s.client.is_admin);
    }
}

TEST(OcExchange, WithoutClockTheTokenIsRenewedOnlyAfterA401) {
    OcScripted s;
    s.signed_in(-1000);
    // Without a clock the client cannot tell that the token ran out 1000 seconds ago, so it sends
    // it as it is. Only one answer is queued: a renewal tried first would take the "[]" meant for
    // the staff list.
    s.client.clock = nullptr;
    s.answer(200, "[]");
    EXPECT_TRUE(s.client.office_staff().empty());
    EXPECT_EQ(s.sent.size(), 1u);
}

// One renewal and one resend after a 401; a second 401 is the answer.
TEST(OcExchange, A401IsAnsweredByOneRenewalAndOneResend) {
    // The answers serve the call, the renewal and the resend, in that order, which makes three
    // sends. When the renewal is refused there is no new token to resend with, and the count stops
    // at two.
    struct Case {
        const char* name;
        std::vector<HttpResult> answers;
        std::size_t sends;
        const char* message;  // empty: success
        int status;
    } cases[] = {
        {"resend succeeds",
         {{401, "{\"message\":\"JWT expired\"}", ""}, {200, oc_token_answer("at-new", "rt-new"), ""}, {200, "[]", ""}},
         3, "", 0},
        {"second 401 fails",
         {{401, "{}", ""}, {200, oc_token_answer("at-new", "rt-new"), ""}, {401, "{\"message\":\"JWT expired\"}", ""}},
         3, "JWT expired", 401},
        {"renewal refused", {{401, "{}", ""}, {400, "{}", ""}}, 2, "Session expired - please sign in again", 401},
        {"resend without answer",
         {{401, "{}", ""}, {200, oc_token_answer("at-new", "rt-new"), ""}, {0, "", "timed out"}},
         3, "No internet connection to the server (timed out)", 0},
        {"resend cut short",
         {{401, "{}", ""}, {200, oc_token_answer("at-new", "rt-new"), ""}, {200, "[{\"id\"", "connection dropped"}},
         3, "No internet connection to the server (connection dropped)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OcScripted s;
        s.signed_in();
        for (const HttpResult& a : c.answers) s.answers.push_back(a);
        // Both start with the values of a success, so the row with an empty message passes only if
        // nothing was thrown.
        std::string message;
        int status = 0;
        try {
            s.client.company_users("co-1");
        } catch (const cloud::Error& e) {
            message = e.what();
            status = e.status;
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(status, c.status);
        ASSERT_EQ(s.sent.size(), c.sends);
        // The resend must repeat the first body exactly but carry the renewed token; with the old
        // one it would meet the same 401.
        if (c.sends == 3) {
            EXPECT_EQ(s.sent[2].body, s.sent[0].body);
            EXPECT_EQ(s.sent[2].header("x-office-token"), "at-new");
        }
    }
}

// With nothing to renew with, the server's own 401 and its words reach the caller, not the
// "Session expired" text of a refused renewal.
TEST(OcExchange, A401WithoutRefreshTokenFailsAtOnce) {
    OcScripted s;
    s.client.access_token = "at";
    // An hour ahead, so that the renewal due in a token's last minute plays no part here.
    s.client.expires_at = s.now + 3600;
    s.answer(401, R"({"message":"JWT expired"})");
    try {
        s.client.my_companies();
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(), "JWT expired");
        EXPECT_EQ(e.status, 401);
    }
    EXPECT_EQ(s.sent.size(), 1u);
}

// A 400 or 401 says that the refresh token itself is no good, so both tokens are dropped. After a
// 500 or 503 they are kept, and a later try may still work. The caller sees the same message and
// status 401 in all four rows; the fields tell the cases apart.
TEST(OcExchange, RefreshRefusalEmptiesTokensOnlyFor400And401) {
    const struct {
        int status;
        bool emptied;
    } cases[] = {{400, true}, {401, true}, {503, false}, {500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        OcScripted s;
        s.signed_in();
        s.answer(c.status, "{}");
        try {
            s.client.refresh_session();
            FAIL() << "no error";
        } catch (const cloud::Error& e) {
            EXPECT_STREQ(e.what(), "Session expired - please sign in again");
            EXPECT_EQ(e.status, 401);
        }
        EXPECT_EQ(s.client.refresh_token.empty(), c.emptied);
        EXPECT_EQ(s.client.access_token.empty(), c.emptied);
        // With both tokens gone the next call stops in the client. The queue is empty by now, so a
        // request would have ended in a connection error and not in "Please sign in".
        if (c.emptied) {
            try {
                s.client.my_companies();
                FAIL() << "no error";
            } catch (const cloud::Error& e) {
                EXPECT_STREQ(e.what(), "Please sign in");
                EXPECT_EQ(e.status, 401);
            }
        }
    }
}

// The server's code word is replaced by an instruction the user can follow, while the status stays
// 403 for callers that test it. Only one answer is queued, so a renewal tried on a 403 would end
// in a different message.
TEST(OcExchange, MfaRequiredInTheUsersWords) {
    OcScripted s;
    s.signed_in();
    s.answer(403, R"({"message":"MFA_REQUIRED"})");
    try {
        s.client.my_companies();
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(),
                     "This office login needs two-step verification. Set it up in the office software, then sign in again.");
        EXPECT_EQ(e.status, 403);
    }
}

TEST(OcExchange, SignOutSendsLogoutOnlyWithAToken) {
    OcScripted s;
    // Without a token there is no session to end on the server, so nothing is sent.
    s.client.sign_out();
    EXPECT_TRUE(s.sent.empty());
    s.signed_in();
    s.client.user_id = "u1";
    // The logout request itself fails here. sign_out must neither throw nor keep the session:
    // signing out on this computer has to work without a connection.
    s.answer(0, "", "cannot connect");
    s.client.sign_out();
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0].url, "https://auth.example.in/auth/v1/logout");
    EXPECT_EQ(s.sent[0].header("Authorization"), "Bearer at-old");
    // Logout has an empty body, unlike the challenge request, which sends {}.
    EXPECT_EQ(s.sent[0].body, "");
    EXPECT_TRUE(s.client.access_token.empty());
    EXPECT_TRUE(s.client.refresh_token.empty());
    EXPECT_TRUE(s.client.user_id.empty());
    EXPECT_EQ(s.client.expires_at, 0);
}

// ---- procedures and their records -------------------------------------------------------

TEST(OcExchange, CompaniesAsListed) {
    OcScripted s;
    s.signed_in();
    s.answer(200, R"([{"id":"c1","number":"12","name":"Asha Traders","role":"accountant","last_rev":"40",
                       "perms":["view_reports","view_reports","enter_vouchers",3],"info":{"state":"Rajasthan"}},
                      "junk",
                      {"id":"c3","number":5000000000,"name":"Too big"}])");
    const std::vector<cloud::Company> list = s.client.my_companies();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "c1");
    // Numbers may arrive as strings: "12" reads as 12, and "40" as 40 for the revision.
    EXPECT_EQ(list[0].number, 12);
    EXPECT_EQ(list[0].last_rev, 40);
    // Four entries make three rights, because the set drops the repeated view_reports. The bare
    // number 3 is kept as the text "3".
    EXPECT_EQ(list[0].rights, (std::set<std::string>{"3", "enter_vouchers", "view_reports"}));
    EXPECT_EQ(list[0].info.get("state").text, "Rajasthan");
    EXPECT_TRUE(list[1].id.empty());
    EXPECT_EQ(list[1].info.type, Json::Null);
    EXPECT_TRUE(list[1].rights.empty());
    // A number that does not fit is never wrapped into one that might name a folder.
    EXPECT_EQ(list[2].number, 0);

    // An empty body and an object in place of the array both read as no companies and raise no
    // error.
    for (const char* body : {"", "{\"id\":\"c1\"}"}) {
        SCOPED_TRACE(body);
        s.answer(200, body);
        EXPECT_TRUE(s.client.my_companies().empty());
    }
}

// An array or a null passed as info goes out as {}, so in each row the server receives an object
// for p_info.
TEST(OcExchange, CreateCompanySendsAnObjectInfoAndOwnsTheCompany) {
    const struct {
        const char* name;
        const char* info;
        const char* sent_info;
    } cases[] = {
        {"object", R"({"state":"Rajasthan","gstin":"","fy_from":20260401})",
         R"({"state":"Rajasthan","gstin":"","fy_from":20260401})"},
        {"array", "[1,2]", "{}"},
        {"null", "null", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OcScripted s;
        s.signed_in();
        s.answer(200, R"({"id":"c9","number":107,"name":"New Co","role":"viewer"})");
        const cloud::Company co = s.client.create_company("New \"Co\"", json_parse(c.info));
        EXPECT_EQ(s.sent[0].body,
                  std::string(R"({"action":"create_company","p_name":"New \"Co\"","p_info":)") + c.sent_info + "}");
        EXPECT_EQ(co.id, "c9");
        EXPECT_EQ(co.number, 107);
        // The answer says viewer, but the record returned says owner with the owner's rights:
        // whoever creates a company owns it, and the role in the answer is not used.
        EXPECT_EQ(co.role, "owner");
        // Ten is the size of the owner's set of rights, so a right added to or taken from that set
        // means changing this number.
        EXPECT_EQ(co.rights.size(), 10u);
        // The answer has no last_rev and no info, which read as 0 and Null. The info that was sent
        // is not copied into the returned record.
        EXPECT_EQ(co.last_rev, 0);
        EXPECT_EQ(co.info.type, Json::Null);
    }
}

TEST(OcExchange, MembersStaffAndTheirCalls) {
    OcScripted s;
    s.signed_in();
    // The four answers are used up in the order of the four calls below. The stray 7 becomes a
    // member with empty fields and does not shorten the list.
    s.answer(200, R"([{"user_id":"u2","email":"c@b.in","full_name":"Chetan","role":"accountant"},7])");
    s.answer(200, R"([{"id":"u3","email":"v@b.in","full_name":"Vina","role":"staff"}])");
    // add_member and remove_member return nothing, and an empty body and {} both count as success.
    s.answer(200, "");
    s.answer(200, "{}");
    const auto members = s.client.company_users("c1");
    const auto staff = s.client.office_staff();
    s.client.add_member("c1", "v@b.in", "viewer");
    s.client.remove_member("c1", "u2");
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].user_id, "u2");
    EXPECT_EQ(members[0].full_name, "Chetan");
    EXPECT_EQ(members[0].role, "accountant");
    EXPECT_TRUE(members[1].email.empty());
    ASSERT_EQ(staff.size(), 1u);
    EXPECT_EQ(staff[0].id, "u3");
    EXPECT_EQ(staff[0].email, "v@b.in");
    ASSERT_EQ(s.sent.size(), 4u);
    EXPECT_EQ(s.sent[0].body, R"({"action":"company_users","p_company":"c1"})");
    EXPECT_EQ(s.sent[1].body, R"({"action":"office_staff"})");
    EXPECT_EQ(s.sent[2].body, R"({"action":"add_member","p_company":"c1","p_email":"v@b.in","p_role":"viewer"})");
    EXPECT_EQ(s.sent[3].body, R"({"action":"remove_member","p_company":"c1","p_user":"u2"})");
    // All four procedures go to one address and are told apart by the action in the body, which is
    // why the url check is the same for each.
    for (const OcSent& x : s.sent) {
        EXPECT_EQ(x.url, "https://rpc.example.in/rpc/office");
        EXPECT_EQ(x.header("apikey"), "rk");
        EXPECT_EQ(x.header("Content-Type"), "application/json");
    }
}

TEST(OcExchange, AcceptedAnswerThatIsNotJsonFails) {
    OcScripted s;
    s.signed_in();
    s.answer(200, "[] x");
    try {
        s.client.office_staff();
        FAIL() << "no error";
    } catch (const cloud::Error&) {
        // Handlers are tried in order, so cloud::Error is ruled out first. The parser's own
        // runtime_error goes on to the next handler with its text unchanged.
        FAIL() << "a JSON error is no cloud::Error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "JSON: trailing data");
    }
}

// ---- push and pull -----------------------------------------------------------------------

TEST(OcExchange, PushBodyIsWrittenDirectly) {
    OcScripted s;
    s.signed_in();
    s.answer(200, R"({"rev":3})");
    std::vector<docsync::Doc> docs(3);
    docs[0].kind = "ledger";
    // The quote and the newline here, and the quote in the company id below, show that each string
    // put into the body is escaped.
    docs[0].uid = "u\"1\n";
    docs[0].body = json_parse(R"({"name":"Cash","opening":-250})");
    docs[1].kind = "voucher";
    docs[1].uid = "v1";
    docs[1].deleted = true;
    docs[1].body = json_parse("{}");
    docs[2].kind = "meta";
    docs[2].uid = "company";  // body left null
    const cloud::PushResult r = s.client.push_docs("c\"1", docs, "edit");
    EXPECT_FALSE(r.refused);
    // The body is compared as a whole, so the order of the keys and the absence of spaces are part
    // of what is fixed here. The third document, whose body is null, goes out with "data":{}.
    EXPECT_EQ(s.sent[0].body,
              R"({"action":"put_docs","p_company":"c\"1","p_mode":"edit","p_docs":[)"
              R"({"kind":"ledger","uid":"u\"1\n","deleted":false,"data":{"name":"Cash","opening":-250}},)"
              R"({"kind":"voucher","uid":"v1","deleted":true,"data":{}},)"
              R"({"kind":"meta","uid":"company","deleted":false,"data":{}}]})");
}

// A 403 whose message begins with "No permission" is returned as a result and not thrown, so the
// caller learns which documents to leave out. If the answer names none, every document of the push
// counts as refused, here two.
TEST(OcExchange, NoPermissionPushIsReturnedWithTheRefusedDocuments) {
    const struct {
        const char* name;
        const char* body;
        std::size_t refused;
    } cases[] = {
        {"named", R"({"message":"No permission to change voucher data","refused":[{"kind":"voucher","uid":"v2"}]})", 1},
        {"none named: all", R"({"message":"No permission"})", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OcScripted s;
        s.signed_in();
        s.answer(403, c.body);
        std::vector<docsync::Doc> docs(2);
        docs[0].kind = "ledger";
        docs[0].uid = "l1";
        docs[1].kind = "voucher";
        docs[1].uid = "v2";
        const cloud::PushResult r = s.client.push_docs("c1", docs, "edit");
        EXPECT_TRUE(r.refused);
        // A search backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(r.message.rfind("No permission", 0), 0u);
        ASSERT_EQ(r.refused_docs.size(), c.refused);
        // v2 comes last in both rows: it is the only document named, or the second of the two
        // pushed, as the order of the push is kept.
        EXPECT_EQ(r.refused_docs.back(), (cloud::DocKey{"voucher", "v2"}));
    }
    // A 403 with any other wording concerns no single document, so it is thrown like other
    // refusals.
    OcScripted other;
    other.signed_in();
    other.answer(403, R"({"message":"Company is locked"})");
    EXPECT_THROW(other.client.push_docs("c1", {}, "edit"), cloud::Error);
}

// A page of n documents with revisions from first on.
std::string oc_page(int n, std::int64_t first) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        if (i) out += ',';
        // Uid and revision share a number: oc_page(3, 1001) gives u1001 to u1003 with revisions
        // 1001 to 1003. deleted is written as the number 0, which has to read as false.
        out += R"({"kind":"ledger","uid":"u)" + std::to_string(first + i) + R"(","deleted":0,"rev":)" +
               std::to_string(first + i) + R"(,"data":{"name":"L"}})";
    }
    return out + "]";
}

TEST(OcExchange, PullPagesUntilAShortPage) {
    OcScripted s;
    s.signed_in();
    // A page as long as the limit of 1000 may have more behind it, so a second request goes out
    // from the highest revision read, 1000. The 3 documents of the next page fall short of the
    // limit and end the pull.
    s.answer(200, oc_page(1000, 1));
    s.answer(200, oc_page(3, 1001));
    std::int64_t last = -1;
    const std::vector<docsync::Doc> docs = s.client.pull_docs("c1", 0, last);
    EXPECT_EQ(docs.size(), 1003u);
    EXPECT_EQ(last, 1003);
    ASSERT_EQ(s.sent.size(), 2u);
    EXPECT_EQ(s.sent[0].body, R"({"action":"pull","company":"c1","since":0,"limit":1000})");
    EXPECT_EQ(s.sent[1].body, R"({"action":"pull","company":"c1","since":1000,"limit":1000})");
    EXPECT_EQ(docs[1002].uid, "u1003");
    EXPECT_EQ(docs[1002].body.get("name").text, "L");
}

TEST(OcExchange, PullReadsEachDocument) {
    OcScripted s;
    s.signed_in();
    // deleted is read loosely: "yes", true and 1 mean deleted, while an empty string does not. A
    // rev may be a string, and a missing one reads as 0.
    s.answer(200, R"([{"kind":"voucher","uid":"a","deleted":"yes","rev":"17"},
                      {"kind":"voucher","uid":"b","deleted":true,"rev":3},
                      {"kind":"voucher","uid":"c","deleted":"","data":{"n":1}},
                      {"kind":"voucher","uid":"d","deleted":1,"rev":2}])");
    std::int64_t last = 0;
    const auto docs = s.client.pull_docs("c1", 5, last);
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_TRUE(docs[0].deleted);
    EXPECT_EQ(docs[0].rev, 17);
    // A document without data keeps a Null body; it is not turned into an empty object.
    EXPECT_EQ(docs[0].body.type, Json::Null);
    EXPECT_TRUE(docs[1].deleted);
    EXPECT_FALSE(docs[2].deleted);
    EXPECT_EQ(docs[2].rev, 0);
    EXPECT_EQ(docs[2].body.get("n").text, "1");
    EXPECT_TRUE(docs[3].deleted);
    // The mark is the highest revision seen, 17 from the first document, and not the 2 of the last
    // one.
    EXPECT_EQ(last, 17);
}

TEST(OcExchange, PullEndsWhereTheRevisionStands) {
    // The mark never falls below since: revisions 1 and 2 asked for from 10 leave it at 10. In the
    // full-page row the first page lifts it from 0 to 1000, and the second brings nothing above
    // 1000, so the pull ends after two requests.
    const struct {
        const char* name;
        std::vector<std::string> pages;
        std::int64_t since;
        std::size_t requests;
        std::int64_t last;
    } cases[] = {
        {"empty company", {"[]"}, 0, 1, 0},
        {"everything below since", {oc_page(2, 1)}, 10, 1, 10},
        // A full page whose revisions do not pass "since" would be asked for forever.
        {"full page that does not advance", {oc_page(1000, 1), oc_page(1000, 1)}, 0, 2, 1000},
        {"answer is no array", {"{}"}, 4, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OcScripted s;
        s.signed_in();
        for (const std::string& p : c.pages) s.answer(200, p);
        std::int64_t last = -1;
        s.client.pull_docs("c1", c.since, last);
        EXPECT_EQ(s.sent.size(), c.requests);
        EXPECT_EQ(last, c.last);
    }
}

// The mark is handed back only when the whole pull succeeds. The first 1000 documents were read
// here but are lost with the exception; had last moved to 1000, the next pull would skip them.
TEST(OcExchange, FailedPullLeavesTheRevisionAlone) {
    OcScripted s;
    s.signed_in();
    s.answer(200, oc_page(1000, 1));
    s.answer(503, "{}");
    std::int64_t last = 77;
    try {
        s.client.pull_docs("c1", 0, last);
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_EQ(e.status, 503);
        // The answer {} holds no message, so the text is made from the status.
        EXPECT_STREQ(e.what(), "Server error (503)");
    }
    EXPECT_EQ(last, 77);
}

}  // namespace
