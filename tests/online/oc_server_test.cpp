// The online client against the loopback server over real https: sign-in with
// and without a two-step code, refusals, token renewal, server faults, every
// remote procedure with its records, and documents pushed and pulled in pages.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/json.h"
#include "online/client.h"
#include "tests/online/server_fixture.h"

namespace {

using office_test::OfficeServer;

// The tests run real clients against the fixture's server and then look at both sides: the
// client's fields and errors, and the server's request log and stored documents. Switches set on
// the server bring about faults such as a 401, a cut body or a short token life. The order of
// steps matters: a switch or a clearing of the log placed after the sign-in leaves the sign-in out
// of the fault or the count. Clients within a test share the server's data, so what an owner
// changes can be seen by a clerk.
class OcServerOutside : public office_test::ServerSuite {
protected:
    // Signs in with the password only. For an account with a two-step factor the client returned
    // still needs verify_factor, so its own signed_in() can be false. A refused password leaves
    // here as cloud::Error.
    cloud::Client signed_in(const char* email, const char* password) {
        cloud::Client c = server().client();
        c.sign_in(email, password);
        return c;
    }
    // Every request whose path holds part, counted.
    std::size_t count(const std::string& part) { return server().requests(part).size(); }
};

TEST_F(OcServerOutside, SignInWithoutTwoStep) {
    cloud::Client c = signed_in(office_test::kOwner, office_test::kOwnerPass);
    EXPECT_TRUE(c.factor_id.empty());
    EXPECT_TRUE(c.signed_in());
    EXPECT_EQ(c.email, office_test::kOwner);
    // aal1 is the level a password alone gives. It is enough for signed_in() because this account
    // has no factor waiting.
    EXPECT_EQ(cloud::token_level(c.access_token), "aal1");
    c.load_profile();
    EXPECT_EQ(c.full_name, "Asha Owner");
    EXPECT_TRUE(c.is_admin);
    // at(0) throws when no such request was logged, which fails the test and avoids reading past
    // the end of the list.
    const Json req = server().requests("grant_type=password").at(0);
    EXPECT_EQ(OfficeServer::header(req, "apikey"), office_test::kAuthKey);
    EXPECT_EQ(OfficeServer::header(req, "Accept"), "application/json");
}

TEST_F(OcServerOutside, SignInWithTwoStepCode) {
    cloud::Client c = signed_in(office_test::kTotp, office_test::kTotpPass);
    // Fatal, because verify_factor returns without sending anything when there is no factor, and
    // the checks after it would then fail for a misleading reason.
    ASSERT_FALSE(c.factor_id.empty());
    EXPECT_FALSE(c.signed_in());
    EXPECT_EQ(cloud::token_level(c.access_token), "aal1");
    c.verify_factor(server().code(office_test::kTotp));
    EXPECT_TRUE(c.factor_id.empty());
    EXPECT_TRUE(c.signed_in());
    // The password already brought a usable aal1 token; the accepted code exchanges it for one at
    // aal2.
    EXPECT_EQ(cloud::token_level(c.access_token), "aal2");
    c.load_profile();
    EXPECT_EQ(c.full_name, "Tara Two-Step");
    EXPECT_FALSE(c.is_admin);
    EXPECT_EQ(count("/challenge"), 1u);
    EXPECT_EQ(count("/verify"), 1u);
}

TEST_F(OcServerOutside, WrongPasswordAndWrongCode) {
    cloud::Client c = server().client();
    try {
        c.sign_in(office_test::kOwner, "not-the-password");
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(), "Wrong email or password");
        EXPECT_EQ(e.status, 400);
    }
    EXPECT_FALSE(c.signed_in());

    c.sign_in(office_test::kTotp, office_test::kTotpPass);
    const std::string good = server().code(office_test::kTotp);
    // The wrong code must differ from the one valid at this moment. Should the real code happen to
    // be 000000, 111111 is used.
    const std::string wrong = good == "000000" ? "111111" : "000000";
    // Cleared after the sign-in, so the log below starts with the challenge at index 0 and has the
    // verify request at index 1.
    server().clear_log();
    try {
        c.verify_factor(wrong);
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(), "Wrong or expired code - try the current one");
        EXPECT_EQ(e.status, 422);
    }
    // The refused code went out once and nothing else followed it.
    const std::vector<Json> log = server().log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].get("path").text.find("/challenge"), std::string::npos);
    EXPECT_NE(log[1].get("path").text.find("/verify"), std::string::npos);
    EXPECT_EQ(json_parse(log[1].get("body").text).get("code").text, wrong);
    // The factor outlives the refusal, which is what allows another code without a new password
    // sign-in.
    EXPECT_FALSE(c.factor_id.empty());

    // The next try makes a new challenge and succeeds.
    c.verify_factor(server().code(office_test::kTotp));
    EXPECT_TRUE(c.signed_in());
    // Counted since the log was cleared: one challenge for the refused code and one for the
    // accepted one.
    EXPECT_EQ(count("/challenge"), 2u);
}

TEST_F(OcServerOutside, FirstLevelLoginThatNeedsTwoStepIsRefused) {
    cloud::Client c = signed_in(office_test::kNeeds, office_test::kNeedsPass);
    EXPECT_TRUE(c.signed_in());  // no factor to challenge: complete at the first level
    // signed_in() speaks only for the client's side. The server may still demand the second level
    // for its procedures, and this account has no factor with which to reach it.
    try {
        c.my_companies();
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(),
                     "This office login needs two-step verification. Set it up in the office software, then sign in again.");
        EXPECT_EQ(e.status, 403);
    }
}

TEST_F(OcServerOutside, A401OnACallIsRenewedOnce) {
    cloud::Client c = signed_in(office_test::kOwner, office_test::kOwnerPass);
    // Kept for comparison, because a renewal replaces the refresh token as well as the access
    // token.
    const std::string old_refresh = c.refresh_token;
    server().clear_log();
    // The first profile call gets a 401 and its resend passes: two procedure requests with one
    // renewal between them.
    server().set(R"({"rpc_401":1})");
    c.load_profile();
    EXPECT_NE(c.refresh_token, old_refresh);
    EXPECT_EQ(count("grant_type=refresh_token"), 1u);
    EXPECT_EQ(count(office_test::kRpcPath), 2u);

    server().clear_log();
    // Now the resend meets a 401 too. The counts stay at two calls and one renewal, so the second
    // 401 goes to the caller and does not start another round.
    server().set(R"({"rpc_401":2})");
    try {
        c.load_profile();
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_EQ(e.status, 401);
        EXPECT_STREQ(e.what(), "JWT expired");
    }
    EXPECT_EQ(count("grant_type=refresh_token"), 1u);
    EXPECT_EQ(count(office_test::kRpcPath), 2u);
}

TEST_F(OcServerOutside, ShortTokenLifeIsRenewedBeforeUse) {
    // Set before the sign-in, because the token's life is given in the answer that issues it.
    server().set(R"({"token_ttl":30})");
    cloud::Client c = signed_in(office_test::kOwner, office_test::kOwnerPass);
    server().clear_log();
    c.load_profile();  // 30 s left: inside the last 59
    EXPECT_EQ(count("grant_type=refresh_token"), 1u);
    const std::vector<Json> rpc = server().requests(office_test::kRpcPath);
    // A single procedure request means that the renewal went ahead of the call and was not
    // prompted by a 401. The token it carried is the renewed one the client now holds.
    ASSERT_EQ(rpc.size(), 1u);
    EXPECT_EQ(OfficeServer::header(rpc[0], "x-office-token"), c.access_token);
}

TEST_F(OcServerOutside, RefusedRefreshEndsTheSession) {
    cloud::Client c = signed_in(office_test::kOwner, office_test::kOwnerPass);
    c.refresh_token = "not-a-live-token";
    // With no access token the client has to renew before it can call, so the bad refresh token is
    // met at once.
    c.access_token.clear();
    try {
        c.my_companies();
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(), "Session expired - please sign in again");
        EXPECT_EQ(e.status, 401);
    }
    // A refused refresh token is dropped, so later calls do not offer it again.
    EXPECT_TRUE(c.refresh_token.empty());
}

TEST_F(OcServerOutside, ServerFaults) {
    // The message is compared as a prefix, since the reason in brackets after a cut body is left
    // open. The slow row lowers the client's time-out to 1000 ms so that it runs out before the
    // answer comes.
    struct Case {
        const char* name;
        const char* switches;
        int timeout_ms;
        const char* message;
        int status;
    } cases[] = {
        {"503", R"({"fail_503":1})", 10000, "Service unavailable", 503},
        {"cut body", R"({"cut_body":1})", 10000, "No internet connection to the server (", 0},
        {"slow answer", R"({"slow":3,"slow_count":1})", 1000, "No internet connection to the server (timed out)", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        cloud::Client c = server().client(k.timeout_ms);
        // The sign-in comes before the switch is set, so the fault strikes the company list and
        // not the sign-in.
        c.sign_in(office_test::kOwner, office_test::kOwnerPass);
        server().set(k.switches);
        // A steady clock never runs backwards, so a change of the system time cannot upset the
        // elapsed time measured below.
        const auto start = std::chrono::steady_clock::now();
        std::string last;
        try {
            c.my_companies();
            FAIL() << "no error";
        } catch (const cloud::Error& e) {
            last = e.what();
            EXPECT_EQ(last.rfind(k.message, 0), 0u) << last;
            EXPECT_EQ(e.status, k.status);
        }
        // A fault is noticed for what it is, never by waiting out the
        // client's time-out (the slow answer's own case aside, which waits
        // for that time-out and no less).
        const bool waits = std::string(k.message).find("timed out") != std::string::npos;
        if (waits) {
            // Only the lower bound is tested, as a busy machine may take longer than the time-out.
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(k.timeout_ms));
        } else {
            EXPECT_EQ(last.find("timed out"), std::string::npos) << last;
        }
        EXPECT_TRUE(c.signed_in());  // a fault does not end the session
        // Ends the slowness before the next call. The other two faults are not switched off here,
        // and the call still succeeds, so each of them struck a single request.
        server().set(R"({"slow":0,"slow_count":0})");
        EXPECT_NO_THROW(c.my_companies());
    }
}

TEST_F(OcServerOutside, CertificateIsVerified) {
    // Without the test's authority the server's certificate is not trusted.
    http_detail::set_ca_file("");
    cloud::Client c = server().client();
    try {
        c.sign_in(office_test::kOwner, office_test::kOwnerPass);
        // ADD_FAILURE lets the test run on. FAIL would return at once and skip the line that
        // restores the authority file, and later tests would then fail to connect.
        ADD_FAILURE() << "an untrusted certificate was accepted";
    } catch (const cloud::Error& e) {
        EXPECT_EQ(e.status, 0);
        // A failed certificate check is reported like a lost connection, with status 0, since no
        // HTTP answer was received.
        EXPECT_EQ(std::string(e.what()).rfind("No internet connection to the server (", 0), 0u);
    }
    // The authority file is set through a free function and not on a client, so it has to be put
    // back before other connections are made.
    http_detail::set_ca_file(server().ca_path());
    // An empty log shows that the request holding the password never reached the server.
    EXPECT_TRUE(server().log().empty());

    // An http address never reaches the network.
    c.auth_url = "http://127.0.0.1:" + std::to_string(server().port());
    EXPECT_THROW(c.sign_in(office_test::kOwner, office_test::kOwnerPass), cloud::Error);
    EXPECT_TRUE(server().log().empty());
}

TEST_F(OcServerOutside, EveryProcedureWithItsRecords) {
    cloud::Client owner = signed_in(office_test::kOwner, office_test::kOwnerPass);
    Json info = json_parse(R"({"state":"Rajasthan","gstin":"","fy_from":20260401,"books_from":20260401})");
    const cloud::Company made = owner.create_company("Mehta & Sons", info);
    EXPECT_FALSE(made.id.empty());
    EXPECT_GT(made.number, 0);
    EXPECT_EQ(made.role, "owner");
    EXPECT_EQ(made.rights, cloud::owner_perms());
    // The create call is the latest procedure request, hence back(). The log keeps its body as
    // text, so it is parsed again here.
    const Json sent = json_parse(server().requests(office_test::kRpcPath).back().get("body").text);
    EXPECT_EQ(sent.get("p_info").get("state").text, "Rajasthan");

    const std::vector<cloud::Staff> staff = owner.office_staff();
    // Points into staff, so that list must stay alive and unchanged until clerk->id is last used
    // below.
    const cloud::Staff* clerk = nullptr;
    for (const cloud::Staff& s : staff)
        if (s.email == office_test::kClerk) clerk = &s;
    ASSERT_NE(clerk, nullptr);
    EXPECT_EQ(clerk->full_name, "Chetan Clerk");
    EXPECT_FALSE(clerk->id.empty());

    owner.add_member(made.id, office_test::kClerk, "data_entry");
    owner.add_member(made.id, office_test::kClerk, "accountant");  // a change of role
    std::vector<cloud::Member> members = owner.company_users(made.id);
    // Adding the same person twice changes the role and makes no second entry. The owner, who
    // created the company, is not in this list.
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].email, office_test::kClerk);
    EXPECT_EQ(members[0].role, "accountant");
    EXPECT_EQ(members[0].user_id, clerk->id);

    cloud::Client clerk_client = signed_in(office_test::kClerk, office_test::kClerkPass);
    std::vector<cloud::Company> seen = clerk_client.my_companies();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, made.id);
    EXPECT_EQ(seen[0].name, "Mehta & Sons");
    EXPECT_EQ(seen[0].role, "accountant");
    EXPECT_TRUE(seen[0].rights.count("enter_vouchers"));
    EXPECT_FALSE(seen[0].rights.count("manage_users"));
    // fy_from was sent as a number; it is compared through the text of its digits.
    EXPECT_EQ(seen[0].info.get("fy_from").text, "20260401");

    // The clerk may not manage users: the server's own words come back.
    try {
        clerk_client.company_users(made.id);
        FAIL() << "no error";
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(), "No permission to manage users");
        EXPECT_EQ(e.status, 403);
    }

    // Members are added by email but removed by user id. The clerk's open session sees the change
    // on its next call, without signing in again.
    owner.remove_member(made.id, members[0].user_id);
    EXPECT_TRUE(owner.company_users(made.id).empty());
    EXPECT_TRUE(clerk_client.my_companies().empty());
}

// Uids run from prefix0 to prefix(n-1), so oc_ledgers(2, "m") gives m0 and m1. The bodies hold
// quotes, a rupee sign, a negative number and a fraction, which puts escaping, UTF-8 and number
// text to the test. n must not be negative, as the cast would turn it into a huge size.
std::vector<docsync::Doc> oc_ledgers(int n, const std::string& prefix) {
    std::vector<docsync::Doc> docs(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        docs[i].kind = "ledger";
        docs[i].uid = prefix + std::to_string(i);
        docs[i].body = json_parse(R"({"name":"Party \")" + std::to_string(i) + R"(\" ₹","opening":-250,"rate":0.1})");
    }
    return docs;
}

TEST_F(OcServerOutside, PushAndPullInPages) {
    cloud::Client owner = signed_in(office_test::kOwner, office_test::kOwnerPass);
    const cloud::Company co = owner.create_company("Paged Co", Json{});
    // 1003 documents in passes of 200 (the sync's size); python's json read every body.
    const std::vector<docsync::Doc> docs = oc_ledgers(1003, "l");
    // 1003 documents make six passes, five of 200 and one of 3. The std::min keeps the end of the
    // last pass inside the list.
    for (std::size_t i = 0; i < docs.size(); i += 200) {
        std::vector<docsync::Doc> pass(docs.begin() + static_cast<std::ptrdiff_t>(i),
                                       docs.begin() + static_cast<std::ptrdiff_t>(std::min(docs.size(), i + 200)));
        EXPECT_FALSE(owner.push_docs(co.id, pass, "import").refused);
    }
    for (const Json& e : server().requests(office_test::kRpcPath)) EXPECT_TRUE(e.get("json_ok").flag);

    server().clear_log();
    std::int64_t last = 0;
    const std::vector<docsync::Doc> got = owner.pull_docs(co.id, 0, last);
    ASSERT_EQ(got.size(), 1003u);
    // Each new document was given its own revision, 1 to 1003, so the mark equals the number of
    // documents. The pull needs two requests, for pages of 1000 and 3.
    EXPECT_EQ(last, 1003);
    EXPECT_EQ(count(office_test::kRpcPath), 2u);
    EXPECT_EQ(got[1002].uid, "l1002");
    EXPECT_EQ(got[5].body.get("name").text, "Party \"5\" ₹");
    EXPECT_EQ(got[5].body.get("opening").text, "-250");

    // A later change wins and is all a pull from the old mark brings.
    std::vector<docsync::Doc> change = oc_ledgers(1, "l");
    change[0].body = json_parse(R"({"name":"Renamed"})");
    std::vector<docsync::Doc> gone = oc_ledgers(1, "l7");
    // The helper named this one l70; the uid is overwritten so that the deletion hits the stored
    // l7.
    gone[0].uid = "l7";
    gone[0].deleted = true;
    gone[0].body = Json{};
    change.push_back(gone[0]);
    owner.push_docs(co.id, change, "edit");
    std::int64_t after = 0;
    const std::vector<docsync::Doc> news = owner.pull_docs(co.id, last, after);
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[0].body.get("name").text, "Renamed");
    EXPECT_TRUE(news[1].deleted);
    // The two changes took revisions 1004 and 1005, so a pull from 1003 brings just these two.
    EXPECT_EQ(after, 1005);
    // The number of documents stays the same: the rename replaced l0, and the deleted l7 is kept
    // with its mark so that other clients can learn of the deletion.
    EXPECT_EQ(server().docs(co.id).size(), 1003u);
}

TEST_F(OcServerOutside, FullPageThatDoesNotAdvanceEndsThePull) {
    cloud::Client owner = signed_in(office_test::kOwner, office_test::kOwnerPass);
    const cloud::Company co = owner.create_company("Stuck Co", Json{});
    owner.push_docs(co.id, oc_ledgers(1000, "s"), "import");
    server().set(R"({"stuck_pull":true})");
    server().clear_log();
    std::int64_t last = 0;
    owner.pull_docs(co.id, 0, last);
    // The first page lifts the mark from 0 to 1000. The second request brings nothing above that,
    // and the pull ends there instead of asking again from the same mark.
    EXPECT_EQ(last, 1000);
    EXPECT_EQ(count(office_test::kRpcPath), 2u);
}

TEST_F(OcServerOutside, RefusedPushNamesTheRefusedDocumentsAndKeepsNothing) {
    cloud::Client owner = signed_in(office_test::kOwner, office_test::kOwnerPass);
    const cloud::Company co = owner.create_company("Rights Co", Json{});
    // Roles belong to a membership in a company, so in this one the kViewer account has the rights
    // of data_entry.
    owner.add_member(co.id, office_test::kViewer, "data_entry");
    cloud::Client clerk = signed_in(office_test::kViewer, office_test::kViewerPass);

    std::vector<docsync::Doc> docs = oc_ledgers(2, "m");  // masters: refused to data entry
    docsync::Doc voucher;
    voucher.kind = "voucher";
    voucher.uid = "v1";
    voucher.body = json_parse(R"({"number":"1"})");
    // The order becomes m0, v1, m1, with an allowed document between two refused ones, so the list
    // of refusals below has to skip the middle.
    docs.insert(docs.begin() + 1, voucher);
    const cloud::PushResult r = clerk.push_docs(co.id, docs, "edit");
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.message, "No permission to change ledger data");
    EXPECT_EQ(r.refused_docs, (std::vector<cloud::DocKey>{{"ledger", "m0"}, {"ledger", "m1"}}));
    // A push is all or nothing: the voucher was allowed, yet it is not stored along with the
    // refusal and has to be sent again.
    EXPECT_TRUE(server().docs(co.id).empty());

    // Without the refused documents the push goes through.
    EXPECT_FALSE(clerk.push_docs(co.id, {voucher}, "edit").refused);
    EXPECT_EQ(server().docs(co.id).size(), 1u);
}

TEST_F(OcServerOutside, SignOutEndsTheSessionOnTheServer) {
    cloud::Client c = signed_in(office_test::kOwner, office_test::kOwnerPass);
    const std::string refresh = c.refresh_token;
    cloud::Client logout;
    // take_logout hands the session to the second client and empties the first at once, so c is
    // signed out before the request is sent and whatever becomes of it.
    ASSERT_TRUE(c.take_logout(logout));
    EXPECT_FALSE(c.signed_in());
    EXPECT_TRUE(c.access_token.empty());
    logout.sign_out();
    EXPECT_EQ(count("/auth/v1/logout"), 1u);
    // The old refresh token is dead on the server.
    c.refresh_token = refresh;
    EXPECT_THROW(c.refresh_session(), cloud::Error);
}

}  // namespace
