// The App's sync round: a pass starts only for a signed-in online company
// whose books nothing holds (a stepped save's hold, an open savepoint), a
// key arms the pass while the outbox holds entries, and pulled documents
// wait while the books are held.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app.h"
#include "online/session.h"
#include "online/sync.h"
#include "tests/online/od_fake_cloud.h"
#include "tests/online/od_fixture.h"
#include "tests/support/app_harness.h"

namespace {

using odtest::od_int;

class OdAppSync : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    odtest::FakeCloud cloud;

    void SetUp() override {
        docsync::set_app_transport([this](App&) { return cloud.transport(); });
        CompanyInfo info;
        info.name = "Online Traders";
        const std::string path = new_company((h.home() / "Data").string(), info, 10001);
        h.app().load_company(path);
        ASSERT_TRUE(h.app().company_open);
        App& app = h.app();
        // Signed in as far as the App's account can tell (the passes go to the stand-in).
        cloud::account(app).client.refresh_token = "stand-in";
        app.signed_in = true;
        app.offline = false;
        app.online_company.id = "c1";
        clear_outbox(app.books.db);
    }
    void TearDown() override { docsync::set_app_transport(nullptr); }

    // Lets a started pass finish (its job runs on a real thread) and its
    // result be taken over.
    void settle() {
        for (int i = 0; i < 2000 && docsync::app_sync_state(h.app()).running; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            h.pump();
        }
        h.pump();
    }
    db::Database& d() { return h.app().books.db; }
};

TEST_F(OdAppSync, PassWaitsWhileTheBooksAreHeld) {
    odtest::od_ledger(d(), "Ravi Stores");
    struct Case {
        const char* name;
        std::function<void()> hold, release;
    };
    std::unique_ptr<SyncHold> stepped;
    const Case cases[] = {
        {"a stepped save's hold", [&] { stepped = std::make_unique<SyncHold>(h.app()); }, [&] { stepped.reset(); }},
        {"an open savepoint", [&] { exec_sql(d(), "SAVEPOINT od_open"); }, [&] { exec_sql(d(), "RELEASE od_open"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec_sql(d(), "UPDATE ledgers SET alias=COALESCE(alias,'')||'x' WHERE name='Ravi Stores'");
        const int pushes = cloud.pushes;
        c.hold();
        h.app().sync_now();
        settle();
        EXPECT_EQ(cloud.pushes, pushes);
        EXPECT_EQ(outbox_count(d()), 1);
        c.release();
        h.advance(250);  // the pass that waited runs on a later tick
        settle();
        EXPECT_EQ(cloud.pushes, pushes + 1);
        EXPECT_EQ(outbox_count(d()), 0) << h.app().sync_error;
    }
}

TEST_F(OdAppSync, PulledDocumentsWaitForTheBooksAndAKeyAppliesThem) {
    docsync::Doc doc;
    doc.kind = "ledger";
    doc.uid = "l-1";
    doc.body = json_parse(R"({"name":"From Server","grp":""})");
    cloud.put(doc);
    auto hold = std::make_unique<SyncHold>(h.app());
    // The pass itself is held: it starts only once the hold ends.
    h.app().sync_now();
    settle();
    EXPECT_EQ(cloud.pulls, 0);
    hold.reset();
    h.app().sync_now();
    // A hold taken while the pass runs keeps its documents pending.
    hold = std::make_unique<SyncHold>(h.app());
    settle();
    EXPECT_EQ(cloud.pulls, 1);
    EXPECT_EQ(docsync::app_sync_state(h.app()).pending.size(), 1u);
    EXPECT_EQ(od_int(d(), "SELECT COUNT(*) FROM ledgers WHERE uid='l-1'"), 0);
    h.press(plat::VK_DOWN);
    EXPECT_EQ(od_int(d(), "SELECT COUNT(*) FROM ledgers WHERE uid='l-1'"), 0);
    hold.reset();
    h.press(plat::VK_DOWN);
    EXPECT_EQ(od_int(d(), "SELECT COUNT(*) FROM ledgers WHERE uid='l-1'"), 1);
    EXPECT_EQ(docsync::sync_rev(d()), 1);
    EXPECT_NE(h.app().books.ledger_by_name("From Server"), nullptr);
}

TEST_F(OdAppSync, KeyArmsThePassOnlyWhileTheOutboxHoldsEntries) {
    h.press(plat::VK_DOWN);
    h.advance(700);
    settle();
    EXPECT_EQ(cloud.pulls, 0);
    odtest::od_ledger(d(), "Ravi Stores");
    h.press(plat::VK_DOWN);
    h.advance(500);
    EXPECT_EQ(cloud.pushes, 0);
    h.advance(150);
    settle();
    EXPECT_EQ(cloud.pushes, 1);
    EXPECT_EQ(outbox_count(d()), 0);
}

}  // namespace
