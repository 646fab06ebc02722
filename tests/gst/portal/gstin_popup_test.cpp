// The GSTIN pop-up on a whole App against the GST portal stand-in, driven by
// keys: the company form's Alt+L, the captcha picture, typing it with Enter
// or Ctrl+A, F5, Esc, each refusal and portal failure with its fresh captcha,
// the search without the App lock, and details dropped once their form left.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/app.h"
#include "gst/gstin_popup.h"
#include "platform/keys.h"
#include "tests/gst/portal/portal_standin.h"
#include "tests/support/app_harness.h"
#include "ui/classic/company_form.h"
#include "ui/classic/company_gst.h"

namespace portal_test {
namespace {

using gst::GstinFetch;

const char* const kPopupGstin = "27AAPFU0939F1ZV";

// open() hands out a callback that writes to calls and got through this, so the fixture must
// outlive the jobs; TearDown() waits for them before the members go.
class GstinPopup : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::AppHarness> harness;
    int calls = 0;
    GstinDetails got;

    void SetUp() override {
        if (!standin().running()) GTEST_SKIP() << "python3 stand-in of the GST portal did not start";
    }
    void TearDown() override {
        // TearDown() also runs after a skip in SetUp(), when there is no App to pump.
        if (harness) wait_jobs();
    }

    // A fresh App whose portal setting is `base`.
    testsupport::AppHarness& start(const std::string& base) {
        testsupport::HarnessOptions o;
        o.settings = "GstPortal=" + base + "\r\n";
        // The old App is destroyed before the next is built; the assignment alone would have both
        // alive for a while. PortalOutOfReach calls start() once per case.
        harness.reset();
        harness = std::make_unique<testsupport::AppHarness>(o);
        harness->advance(10000);  // the start-up message fades
        return *harness;
    }
    testsupport::AppHarness& h() { return *harness; }
    GstinFetch* popup() { return harness->find<GstinFetch>(); }

    bool pump_until(const std::function<bool()>& done,
                    int ms = static_cast<int>(std::chrono::milliseconds(testsupport::kBlowUpLimit).count())) {
        // The pause sits in the loop's step, so a condition met after the first pump returns
        // without sleeping. On time-out the condition gets one last look and its answer is
        // returned; callers that ignore it depend on the checks that follow.
        for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
            h().pump();
            if (done()) return true;
        }
        return done();
    }
    void wait_jobs() {
        pump_until([this] { return h().app().jobs.pending() == 0; });
    }
    bool captcha_loaded() {
        // A failed load counts as loaded too: only the loading note has to be gone. If the pop-up
        // has closed, this waits out the limit and returns false.
        return pump_until([this] { return popup() && popup()->captcha_note != gst::kCaptchaLoading; });
    }
    // Opens the pop-up over the top screen with a callback that counts.
    GstinFetch* open(const std::string& gstin) {
        open_gstin_fetch(h().app(), gstin, [this](const GstinDetails& d) {
            ++calls;
            got = d;
        });
        h().repaint();
        return popup();
    }
    // Types the captcha and presses Enter on it; waits for the search.
    void search(const std::string& captcha) {
        h().type(captcha);
        h().press(plat::VK_RETURN);
        pump_until([this] { return h().top_title() != "Please wait"; });
        wait_jobs();
        h().repaint();
    }
    std::size_t captcha_requests() { return standin().paths_with("/captcha?rnd=").size(); }
};

TEST_F(GstinPopup, AltLOnTheCompanyFormFillsIt) {
    start(standin().base("slowcaptcha"));  // the loading state lasts long enough to be seen
    h().app().push(classic::make_company_form(h().app(), false));
    h().repaint();
    auto* company = h().top<FormEditor>();
    ASSERT_NE(company, nullptr);
    company->values["gstin"] = kPopupGstin;
    h().alt('L');
    GstinFetch* f = popup();
    ASSERT_NE(f, nullptr) << h().status();
    EXPECT_EQ(h().top_title(), "Fetch Details Using GSTIN/UIN");
    EXPECT_EQ(f->cur_key, "captcha");
    EXPECT_TRUE(h().drawn_text_contains("Loading captcha..."));
    ASSERT_TRUE(captcha_loaded());
    EXPECT_EQ(f->captcha_note, "");
    EXPECT_FALSE(f->captcha_image.empty());
    h().repaint();
    EXPECT_FALSE(h().drawn_text_contains("Loading captcha..."));
    EXPECT_TRUE(h().drawn_text_contains("Details come from the GST portal (127.0.0.1) - an internet connection is needed."));
    // The picture is drawn in the box: not all of it is white.
    bool picture = false;
    for (const plat::TraceItem& t : h().drawn_text_items()) {
        if (t.text != "Captcha") continue;
        const int x = t.rect.x1 + (f->box_x() - f->origin_x() - 24), y = t.rect.y1;
        // Samples one row, 35 below the label's top, at offsets 10, 17, 24 and so on up to 227.
        // One pixel that is not white is enough, and the test on picture keeps a later label from
        // resetting the result.
        for (int dx = 10; dx < 230 && !picture; dx += 7)
            picture = h().pixel(x + dx, y + 35) != plat::rgb(255, 255, 255);
    }
    EXPECT_TRUE(picture);

    search("ok");
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(h().top<FormEditor>(), company);
    EXPECT_EQ(company->values["name"], "Unnati Paints");
    EXPECT_EQ(company->values["address"], "12, Shanti Bhavan, MG Road, Camp");
    EXPECT_EQ(company->values["city"], "Pune");
    EXPECT_EQ(company->values["state"], "Maharashtra");
    EXPECT_EQ(company->values["pin"], "411001");
    EXPECT_EQ(h().status(), "Details fetched: Unnati Paints");
    EXPECT_FALSE(h().status_error());
}

TEST_F(GstinPopup, CtrlAFetchesAndAStatusOtherThanActiveIsAnError) {
    start(standin().base());
    // With its blanks the text has 18 characters, so a length check that did not trim it would
    // refuse the search.
    GstinFetch* f = open(std::string("  ") + kPopupGstin + " ");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(captcha_loaded());
    h().type("cancelled");
    h().ctrl('A');
    pump_until([this] { return calls > 0; });
    wait_jobs();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.gstin, kPopupGstin);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(h().status(), "Details fetched: Unnati Paints  -  GSTIN status: Cancelled");
    EXPECT_TRUE(h().status_error());
}

TEST_F(GstinPopup, RefusalsBeforeAnyRequest) {
    start(standin().base());
    GstinFetch* f = open("");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->cur_key, "gstin");
    ASSERT_TRUE(captcha_loaded());
    const std::size_t searches = standin().paths_with("taxpayerDetails").size();
    struct Case {
        const char* name;
        const char* gstin;
        const char* captcha;
        const char* message;
        const char* focus;
    };
    // Each case breaks one rule alone: the first two miss 15 characters by one with a captcha
    // present, the third has a full GSTIN and a captcha of blanks, which counts as none.
    const Case cases[] = {
        {"14 characters", "27AAPFU0939F1Z", "abc", "GSTIN/UIN has 15 characters", "gstin"},
        {"16 characters", "27AAPFU0939F1ZVX", "abc", "GSTIN/UIN has 15 characters", "gstin"},
        {"no captcha", kPopupGstin, "  ", "Type the characters shown in the picture", "captcha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->values["gstin"] = c.gstin;
        f->values["captcha"] = c.captcha;
        // Starting from the GSTIN field makes the last case prove that the refusal itself moves
        // the cursor to the captcha.
        f->focus("gstin");
        h().ctrl('A');
        EXPECT_EQ(f->error, c.message);
        EXPECT_EQ(f->cur_key, c.focus);
        EXPECT_EQ(popup(), f);
    }
    EXPECT_EQ(standin().paths_with("taxpayerDetails").size(), searches);
    EXPECT_EQ(calls, 0);
}

TEST_F(GstinPopup, F5LoadsANewCaptchaAndEmptiesTheTypedOne) {
    start(standin().base("slowcaptcha"));
    GstinFetch* f = open(kPopupGstin);
    ASSERT_TRUE(captcha_loaded());
    const std::size_t before = captcha_requests();
    h().type("abc");
    h().press(plat::VK_F5);
    EXPECT_EQ(f->captcha_note, gst::kCaptchaLoading);
    EXPECT_TRUE(f->captcha_image.empty());
    EXPECT_EQ(f->values["captcha"], "");
    // Checked apart from the stored value: characters left in either place would belong to the old
    // picture.
    EXPECT_TRUE(f->edit.empty());
    EXPECT_TRUE(h().drawn_text_contains("Loading captcha..."));
    ASSERT_TRUE(captcha_loaded());
    EXPECT_FALSE(f->captcha_image.empty());
    EXPECT_EQ(captcha_requests(), before + 1);
    // The key column offers it.
    EXPECT_TRUE(h().click_button("F5"));
    EXPECT_EQ(f->captcha_note, gst::kCaptchaLoading);
    ASSERT_TRUE(captcha_loaded());
    EXPECT_EQ(captcha_requests(), before + 2);
}

TEST_F(GstinPopup, PortalRefusalsKeepTheFormWithAFreshCaptcha) {
    start(standin().base());
    GstinFetch* f = open(kPopupGstin);
    const std::string later = " - it may be down for maintenance, try later";
    const std::pair<const char*, std::string> cases[] = {
        {"SWEB_9000", "The captcha does not match - type the new one"},
        {"FO8000", "No taxpayer is registered with this GSTIN/UIN"},
        {"other", "GST portal: Too many requests"},
        {"nonames", "GST portal sent no details for this GSTIN/UIN"},
        {"html503", "GST portal answered with error 503" + later},
        {"trailing", "GST portal answered with error 200" + later},
        {"empty", "GST portal answered with error 200" + later},
        {"big", "GST portal not reachable (answer too large (more than 1048576 bytes))"},
    };
    for (const auto& [captcha, message] : cases) {
        SCOPED_TRACE(captcha);
        ASSERT_TRUE(captcha_loaded());
        // Counted only once the current picture has arrived, so its own request is not taken for
        // the fresh one the refusal must cause.
        const std::size_t before = captcha_requests();
        search(captcha);
        // The same form object must survive all rounds; f is read right after, so a closed form
        // has to stop the test here.
        ASSERT_EQ(popup(), f);
        EXPECT_EQ(h().top<GstinFetch>(), f);
        EXPECT_EQ(f->error, message);
        EXPECT_EQ(f->values["captcha"], "");
        EXPECT_EQ(f->cur_key, "captcha");
        ASSERT_TRUE(captcha_loaded());
        EXPECT_EQ(captcha_requests(), before + 1);
    }
    EXPECT_EQ(calls, 0);
    // Esc leaves without a word to the caller.
    h().press(plat::VK_ESCAPE);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(calls, 0);
}

TEST_F(GstinPopup, PortalOutOfReach) {
    struct Case {
        const char* name;
        std::string base;
        std::string message;  // a prefix
    };
    const Case cases[] = {
        {"nothing listens", PortalStandIn::closed_base(), "GST portal not reachable ("},
        {"maintenance", standin().base("down"),
         "GST portal is not answering (error 503) - it may be down for maintenance - F5 to try again"},
        {"seven bytes", standin().base("short"),
         "GST portal is not answering (error 200) - it may be down for maintenance - F5 to try again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.base);
        GstinFetch* f = open(kPopupGstin);
        ASSERT_TRUE(captcha_loaded());
        EXPECT_EQ(f->captcha_note.substr(0, c.message.size()), c.message);
        // Seen for what it is, never by waiting out the time-out.
        EXPECT_EQ(f->captcha_note.find("timed out"), std::string::npos) << f->captcha_note;
        EXPECT_EQ(f->error, f->captcha_note);
        EXPECT_TRUE(f->captcha_note.ends_with(" - F5 to try again"));
        h().repaint();
        EXPECT_TRUE(h().drawn_text_contains("No captcha"));
        EXPECT_TRUE(h().drawn_text_contains("Check the internet, then F5"));
        // The form stays usable: a fetch is refused before any request, Esc leaves.
        h().type("abc");
        // Text is typed first so that the refusal comes from the missing picture, not from an
        // empty captcha field.
        h().press(plat::VK_RETURN);
        EXPECT_EQ(f->error, "No captcha yet - press F5");
        h().press(plat::VK_ESCAPE);  // no "Quit without saving?": there is nothing to save
        EXPECT_EQ(popup(), nullptr);
        // start() destroys this App in the next round, so its jobs are finished first; TearDown()
        // sees only the last one.
        wait_jobs();
    }
}

TEST_F(GstinPopup, TheSearchLeavesTheAppLockFree) {
    start(standin().base());
    open(kPopupGstin);
    ASSERT_TRUE(captcha_loaded());
    h().type("slow");
    h().press(plat::VK_RETURN);
    EXPECT_EQ(h().top_title(), "Please wait");
    // No pumping here: the pause gives the search time to reach its wait on the portal, so the
    // lock is tried in the middle of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // try_lock() returns at once, so a held lock fails the check instead of hanging the test. A
    // lock gained is given back straight away, or this thread would keep it while the search
    // finishes.
    const bool free = h().app().lock.try_lock();
    if (free) h().app().lock.unlock();
    EXPECT_TRUE(free) << "the search holds the App lock while it waits for the portal";
    pump_until([this] { return calls > 0; });
    EXPECT_EQ(calls, 1);
}

TEST_F(GstinPopup, DetailsAreDroppedOnceTheirFormHasLeft) {
    start(standin().base());
    h().app().push(classic::make_company_form(h().app(), false));
    Screen* opener = h().app().top_screen();
    open(kPopupGstin);
    ASSERT_TRUE(captcha_loaded());
    h().type("slow");
    h().press(plat::VK_RETURN);
    // The form that opened the look-up goes away while the portal answers.
    ASSERT_TRUE(h().app().remove_screen(opener));
    pump_until([this] { return h().top_title() != "Please wait"; });
    wait_jobs();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_NE(h().status().rfind("Details fetched", 0), 0u);
}

TEST_F(GstinPopup, ALateCaptchaOfAClosedFormIsDropped) {
    start(standin().base("slowcaptcha"));
    GstinFetch* f = open(kPopupGstin);
    ASSERT_NE(f, nullptr);
    // Taken while the form exists: f may dangle after destroy_retired(), but the weak pointer can
    // still be asked.
    std::weak_ptr<bool> alive = f->alive;
    h().press(plat::VK_ESCAPE);
    EXPECT_EQ(popup(), nullptr);
    h().app().destroy_retired();
    EXPECT_TRUE(alive.expired() || !*alive.lock());
    // The slow captcha may arrive only now, after its form has gone; finishing that job must leave
    // the status line untouched.
    wait_jobs();
    EXPECT_EQ(h().app().jobs.pending(), 0u);
    EXPECT_EQ(h().status(), "");
}

TEST_F(GstinPopup, AnAddressOtherThanHttpsIsRefused) {
    start("http://services.gst.gov.in/services/");
    open(kPopupGstin);
    // The address is checked before the form is put up, so there is no pop-up to show the refusal
    // and it goes to the status line.
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(h().status(),
              "The GST portal address must begin with https:// (plain http only to this computer): "
              "http://services.gst.gov.in/services/");
    EXPECT_TRUE(h().status_error());
}

}  // namespace
}  // namespace portal_test
