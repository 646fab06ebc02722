// The GST portal client against the loopback stand-in: the session cookie
// set by the search page and carried by the captcha and the search, the
// headers and body sent, each captcha failure, each answer of the search and
// a port where nothing listens.
#include <gtest/gtest.h>

#include <chrono>

#include "gst/portal.h"
#include "tests/gst/portal/portal_standin.h"

namespace portal_test {
namespace {

// Runs the client's two calls over real connections and compares both what they return and what
// the server logged. A PortalVisit holds the cookies of one look-up: fetch_captcha() first gets
// the search page, which sets them, and then the picture, so it has to come before
// search_taxpayer() on the same visit. A captcha failure comes back as text in the answer, whereas
// a failed search is thrown as a PortalError. The fixture marks its place in the shared log so
// that a test sees its own requests, while the https test starts a separate server and lends its
// certificate to the client for a while.
const char* const kSearchGstin = "27AAPFU0939F1ZV";

class PortalClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (!standin().running()) GTEST_SKIP() << "python3 stand-in of the GST portal did not start";
    }
    // The logged requests of this test only.
    std::vector<Json> new_requests() {
        std::vector<Json> all = standin().log();
        // The min keeps the start inside the list should the log come back shorter than the mark.
        std::vector<Json> out(all.begin() + static_cast<long>(std::min(seen_, all.size())), all.end());
        // The mark moves with each call, so CaptchaFailures gets the requests of one case at a
        // time.
        seen_ = all.size();
        return out;
    }
    // Set while the fixture is built, before SetUp() can skip, hence its own running() test. It
    // marks where the entries of earlier tests end.
    std::size_t seen_ = standin().running() ? standin().log().size() : 0;
};

TEST_F(PortalClient, OneLookupCarriesTheSessionCookie) {
    gst::PortalVisit visit(standin().base());
    // 4242 turns up as rnd in the captcha path checked below.
    const gst::CaptchaAnswer captcha = gst::fetch_captcha(visit, 4242);
    ASSERT_EQ(captcha.failure, "");
    EXPECT_EQ(captcha.pixels.width, 120);
    EXPECT_EQ(captcha.pixels.height, 40);
    EXPECT_GT(captcha.picture.size(), 7u);
    const GstinDetails d = gst::search_taxpayer(visit, kSearchGstin, "ok");
    EXPECT_EQ(d.legal_name, "Unnati Paints Private Limited");
    EXPECT_EQ(d.address, "12, Shanti Bhavan, MG Road, Camp");
    EXPECT_EQ(d.city, "Pune");
    EXPECT_EQ(d.state, "Maharashtra");
    EXPECT_EQ(d.pin, "411001");

    const std::vector<Json> r = new_requests();
    // Asserted because r[0] to r[2] are read next: the search page, the captcha and the search, in
    // that order.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].get("path").text, "/services/searchtp");
    EXPECT_EQ(PortalStandIn::header(r[0], "Cookie"), "");
    EXPECT_EQ(r[1].get("path").text, "/services/captcha?rnd=4242");
    EXPECT_EQ(r[2].get("method").text, "POST");
    EXPECT_EQ(r[2].get("path").text, "/services/api/search/taxpayerDetails");
    for (const Json* e : {&r[1], &r[2]}) {
        const std::string cookie = PortalStandIn::header(*e, "Cookie");
        EXPECT_NE(cookie.find("TS01abc=s3ss10n"), std::string::npos) << cookie;  // an HttpOnly cookie too
        EXPECT_NE(cookie.find("lang=en"), std::string::npos) << cookie;
    }
    EXPECT_EQ(r[2].get("body").text, R"({"gstin":"27AAPFU0939F1ZV","captcha":"ok"})");
    const std::string origin = gst::portal_origin(standin().base());
    const std::pair<std::string, std::string> sent[] = {
        {"Accept", "application/json, text/plain, */*"},
        {"Content-Type", "application/json;charset=UTF-8"},
        {"Referer", standin().base() + "searchtp"},
        {"Origin", origin},
        {"User-Agent",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36"}};
    for (const auto& [name, value] : sent) EXPECT_EQ(PortalStandIn::header(r[2], name), value) << name;
    EXPECT_EQ(PortalStandIn::header(r[1], "Accept"), "image/png,image/*,*/*");
    EXPECT_EQ(PortalStandIn::header(r[0], "Accept"), "text/html,*/*");
}

TEST_F(PortalClient, WithoutTheSearchPageThereIsNoSession) {
    gst::PortalVisit visit(standin().base());
    EXPECT_EQ(visit.cookies.size(), 0u);
    try {
        // Without fetch_captcha() the visit holds no cookie; search_taxpayer() does not get the
        // search page by itself, and the 403 comes through as an error.
        gst::search_taxpayer(visit, kSearchGstin, "ok");
        ADD_FAILURE() << "the stand-in answered without its cookie";
    } catch (const gst::PortalError& e) {
        EXPECT_STREQ(e.what(), "GST portal answered with error 403 - it may be down for maintenance, try later");
    }
    // Two visits keep their cookies apart.
    gst::PortalVisit other(standin().base());
    ASSERT_EQ(gst::fetch_captcha(other, 1).failure, "");
    // The first visit stays at none although other gained two, TS01abc and lang, from the same
    // server.
    EXPECT_EQ(visit.cookies.size(), 0u);
    EXPECT_EQ(other.cookies.size(), 2u);
}

TEST_F(PortalClient, CaptchaFailures) {
    struct Case {
        const char* name;
        std::string base;
        std::string failure;  // a prefix for the unreachable port
        // How many entries the case adds to the log: two for the search page and the captcha, none
        // when no server is reached.
        std::size_t requests;
    };
    const Case cases[] = {
        {"seven bytes", standin().base("short"),
         "GST portal is not answering (error 200) - it may be down for maintenance", 2},
        {"maintenance", standin().base("down"),
         "GST portal is not answering (error 503) - it may be down for maintenance", 2},
        {"not a picture", standin().base("junk"),
         "GST portal sent no captcha picture (The picture is not a PNG or JPEG file)", 2},
        {"nothing listens", PortalStandIn::closed_base(), "GST portal not reachable (", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gst::PortalVisit visit(c.base);
        const gst::CaptchaAnswer a = gst::fetch_captcha(visit, 7);
        EXPECT_EQ(a.failure.substr(0, c.failure.size()), c.failure);
        // Each failure is seen for what it is at once, never by waiting out
        // the time-out.
        EXPECT_EQ(a.failure.find("timed out"), std::string::npos) << a.failure;
        if (c.requests == 0) {
            // The expected text stops at the opening bracket, so the end of the message is checked
            // here.
            EXPECT_EQ(a.failure.back(), ')');
        }
        EXPECT_EQ(a.picture, "");
        EXPECT_EQ(new_requests().size(), c.requests);
    }
}

TEST_F(PortalClient, SearchAnswers) {
    const std::string down = " - it may be down for maintenance, try later";
    struct Case {
        const char* captcha;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {"ok", ""},
        {"tradeonly", ""},
        {"SWEB_9000", "The captcha does not match - type the new one"},
        {"SWEB_9035", "No taxpayer is registered with this GSTIN/UIN"},
        {"FO8000", "No taxpayer is registered with this GSTIN/UIN"},
        {"SWEB_9036", "No taxpayer is registered with this GSTIN/UIN"},
        {"other", "GST portal: Too many requests"},
        {"bare", "GST portal: SWEB_4321"},
        {"nonames", "GST portal sent no details for this GSTIN/UIN"},
        {"html503", "GST portal answered with error 503" + down},
        {"trailing", "GST portal answered with error 200" + down},
        {"empty", "GST portal answered with error 200" + down},
        {"big", "GST portal not reachable (answer too large (more than 1048576 bytes))"},
    };
    // One visit serves all cases: the cookies outlast a refusal, so a single fetch_captcha() is
    // enough for every search.
    gst::PortalVisit visit(standin().base());
    ASSERT_EQ(gst::fetch_captcha(visit, 1).failure, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captcha);
        // Stays empty when nothing is thrown, which is how an accepted search matches its row.
        std::string message;
        try {
            gst::search_taxpayer(visit, kSearchGstin, c.captcha);
        } catch (const gst::PortalError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(PortalClient, SearchWhereNothingListens) {
    gst::PortalVisit visit(PortalStandIn::closed_base());
    try {
        gst::search_taxpayer(visit, kSearchGstin, "ok");
        ADD_FAILURE() << "no error";
    } catch (const gst::PortalError& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("GST portal not reachable (", 0), 0u) << m;
        // A reason must stand between the brackets: without one the message would be no longer
        // than this.
        EXPECT_GT(m.size(), std::string("GST portal not reachable ()").size()) << m;
    }
}

// The portal over https: the certificate is checked, and the cookies of a
// secure visit go with its later requests.
TEST(PortalClientTls, CertificateIsChecked) {
    PortalStandIn tls(true);
    if (!tls.running()) GTEST_SKIP() << "openssl or the python3 https stand-in did not start";
    // This visit runs before the certificate is handed over, so the same server must be refused
    // here and accepted below.
    gst::PortalVisit untrusted(tls.base());
    const gst::CaptchaAnswer refused = gst::fetch_captcha(untrusted, 1);
    EXPECT_EQ(refused.failure.rfind("GST portal not reachable (", 0), 0u) << refused.failure;
    EXPECT_EQ(refused.picture, "");

    http_detail::set_ca_file(tls.cert_file());
    gst::PortalVisit trusted(tls.base());
    const gst::CaptchaAnswer captcha = gst::fetch_captcha(trusted, 2);
    std::string name;
    // Caught here so that set_ca_file() below runs after a failed search too, and name then shows
    // the reason. The setting is not part of a visit, so leaving this certificate in place would
    // reach later requests.
    try {
        name = gst::search_taxpayer(trusted, kSearchGstin, "ok").trade_name;
    } catch (const gst::PortalError& e) {
        name = e.what();
    }
    http_detail::set_ca_file("");
    EXPECT_EQ(captcha.failure, "");
    EXPECT_EQ(name, "Unnati Paints");
}

}  // namespace
}  // namespace portal_test
