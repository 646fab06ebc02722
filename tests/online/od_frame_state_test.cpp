// The window frame shows the sync state of an online company in both modes
// at 900 px: in step, changes waiting with their count, failing with the
// problem and the time of the last clean pass; it clears when a pass goes
// through. The status message is a thing apart. Through a stand-in server
// and through the loopback office server (down, 503, back).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/app.h"
#include "online/session.h"
#include "online/sync.h"
#include "tests/online/od_fake_cloud.h"
#include "tests/online/od_fixture.h"
#include "tests/online/server_fixture.h"
#include "tests/support/app_harness.h"

namespace {

testsupport::HarnessOptions narrow() {
    testsupport::HarnessOptions o;
    o.width = 900;
    o.height = 600;
    return o;
}

// An App at 900 x 600 with an online company open, signed in as far as its
// account can tell; the passes go where the test's transport says.
class FrameSync {
public:
    testsupport::AppHarness h{narrow()};
    std::function<docsync::Transport()> transport;

    FrameSync() {
        docsync::set_app_transport([this](App&) { return transport(); });
        CompanyInfo info;
        info.name = "Online Traders";
        const std::string path = new_company((h.home() / "Data").string(), info, 10001);
        h.app().load_company(path);
        App& app = h.app();
        cloud::account(app).client.refresh_token = "stand-in";
        app.signed_in = true;
        app.offline = false;
        app.online_company.id = "c1";
        clear_outbox(app.books.db);
    }
    ~FrameSync() { docsync::set_app_transport(nullptr); }
    FrameSync(const FrameSync&) = delete;
    FrameSync& operator=(const FrameSync&) = delete;

    db::Database& d() { return h.app().books.db; }
    // One pass, finished and taken over.
    void pass() {
        h.app().sync_now();
        for (int i = 0; i < 5000 && docsync::app_sync_state(h.app()).running; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            h.pump();
        }
        h.pump();
        h.repaint();
    }
    // A key that changes nothing, so that the frame's count is read again.
    void key() { h.press(plat::VK_DOWN); }
    bool shows(const std::string& text) { return h.drawn_text_contains(text); }
    std::string drawn() {
        std::string all;
        for (const std::string& t : h.drawn_texts()) all += "[" + t + "] ";
        return all;
    }
};

class OdFrameState : public ::testing::Test {};

TEST_F(OdFrameState, FrameTellsInStepWaitingAndFailingInBothModes) {
    for (const bool modern : {false, true}) {
        SCOPED_TRACE(modern ? "Modern mode" : "classic mode");
        FrameSync f;
        odtest::FakeCloud cloud;
        f.transport = [&] { return cloud.transport(); };
        if (f.h.app().classic_mode == modern) f.h.app().toggle_mode();
        ASSERT_EQ(!f.h.app().classic_mode, modern);

        f.pass();
        EXPECT_TRUE(f.shows("Online \u00B7 in step")) << f.drawn();
        EXPECT_TRUE(f.shows("Last sync ")) << f.drawn();

        // Two changes wait in the outbox: the frame counts them after the key.
        odtest::od_ledger(f.d(), "Ravi Stores");
        odtest::od_ledger(f.d(), "Mohan Traders");
        f.key();
        EXPECT_TRUE(f.shows("Online \u00B7 2 changes unsent")) << f.drawn();

        // The server cannot be reached: the problem and when the copy was last in step.
        cloud.fail = "No internet connection to the server (cannot connect)";
        f.pass();
        const std::string when = modern ? "Not in step since " : "Last in step ";
        EXPECT_TRUE(f.shows("Not in step")) << f.drawn();
        EXPECT_TRUE(f.shows(when)) << f.drawn();
        EXPECT_TRUE(f.shows("2 unsent")) << f.drawn();
        EXPECT_TRUE(f.shows("No internet connection")) << f.drawn();
        // It is no status message: it stays after the messages have gone.
        f.h.advance(7000);
        f.h.repaint();
        EXPECT_TRUE(f.shows(when)) << f.drawn();
        EXPECT_EQ(f.h.status(), "");

        // The server is back: the pass clears it.
        cloud.fail.clear();
        f.pass();
        EXPECT_TRUE(f.shows("Online \u00B7 in step")) << f.drawn();
        EXPECT_FALSE(f.shows("Not in step")) << f.drawn();
        EXPECT_EQ(outbox_count(f.d()), 0);
    }
}

TEST_F(OdFrameState, AVoucherThatCannotBeAppliedAndASignedOutCopyAreShown) {
    FrameSync f;
    odtest::FakeCloud cloud;
    f.transport = [&] { return cloud.transport(); };
    // A voucher that names a ledger this copy does not have.
    docsync::Doc doc;
    doc.kind = "voucher";
    doc.uid = "v-lost";
    doc.body = json_parse(R"({"vtype":"","number":"9","date":20260510,"entries":[{"seq":0,"ledger":"nowhere","amount":5}]})");
    cloud.put(doc);
    f.pass();
    EXPECT_TRUE(f.shows("Not in step")) << f.drawn();
    EXPECT_TRUE(f.shows("voucher v-lost:")) << f.drawn();

    f.h.app().signed_in = false;
    f.h.app().sync_error.clear();
    odtest::od_ledger(f.d(), "Ravi Stores");
    f.key();
    EXPECT_TRUE(f.shows("Signed out \u00B7 1 change unsent")) << f.drawn();
}

TEST_F(OdFrameState, ANonOnlineCompanyShowsNoSyncState) {
    FrameSync f;
    f.h.app().online_company = {};
    f.h.repaint();
    EXPECT_FALSE(f.shows("Online \u00B7")) << f.drawn();
    EXPECT_FALSE(f.shows("in step")) << f.drawn();
}

// Through the loopback office server: down (nobody listens), 503, back.
class OdFrameStateOutside : public office_test::ServerSuite {};

TEST_F(OdFrameStateOutside, ServerDownThenUnavailableThenBack) {
    const std::string company = server().make_company("Frame Traders");
    cloud::Client up = server().client(20000);
    up.sign_in(office_test::kOwner, office_test::kOwnerPass);
    cloud::Client down = up;
    // A loopback port that nothing listens on: the server is down.
    down.rpc_url = "https://127.0.0.1:9/rest/v1/rpc/office";
    cloud::Client* now = &up;

    FrameSync f;
    f.h.app().online_company.id = company;
    f.transport = [&] { return docsync::transport_for(*now); };
    odtest::od_ledger(f.d(), "Ravi Stores");
    f.pass();
    ASSERT_TRUE(f.shows("Online \u00B7 in step")) << f.drawn();

    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* reason;
    };
    const Case cases[] = {
        {"the server is down", [&] { now = &down; }, "No internet connection"},
        {"the server answers 503", [&] { server().set(R"({"fail_503": 1})"); }, "navailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        odtest::od_ledger(f.d(), std::string("Party of ") + c.name);
        f.key();
        c.fault();
        f.pass();
        EXPECT_TRUE(f.shows("Not in step")) << f.drawn();
        // The time it was last in step: in the head (Modern) or a line of its own (classic).
        EXPECT_TRUE(f.shows("Not in step since ") || f.shows("Last in step ")) << f.drawn();
        EXPECT_TRUE(f.shows("1 unsent")) << f.drawn();
        EXPECT_TRUE(f.shows(c.reason)) << f.drawn();
        EXPECT_EQ(outbox_count(f.d()), 1);

        now = &up;
        f.pass();
        EXPECT_TRUE(f.shows("Online \u00B7 in step")) << f.drawn();
        EXPECT_FALSE(f.shows("Not in step")) << f.drawn();
        EXPECT_EQ(outbox_count(f.d()), 0);
    }
}

}  // namespace
