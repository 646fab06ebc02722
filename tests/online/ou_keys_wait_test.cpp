// A key script waits while a background job runs (a sign-in, a download):
// its keys would otherwise fall into the wait box and be lost.
#include <atomic>

#include "app/keyscript.h"
#include "tests/online/ou_fixture.h"

namespace ou_test {
namespace {

TEST(KeysWaitForJobs, ScriptKeysFollowOnlyAfterTheJobEnded) {
    testsupport::AppHarness h;
    App& app = h.app();
    std::atomic<bool> release{false};
    std::vector<Key> keys;
    parse_key_script(u"%kq", keys);  // the company menu, then its Quit row
    app.script = keys;
    app.script_next = 0;
    app.busy("Waiting", [&release] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }, [] {});
    app.play_script_tick();
    EXPECT_EQ(app.script_next, 0u);  // nothing played into the wait box
    release = true;
    ou_settle(h);
    app.play_script_tick();
    EXPECT_EQ(app.script_next, keys.size());
    EXPECT_EQ(h.top_title(), "Confirm");  // the Quit row's question
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Quit Kesto ERP?"));
}

}  // namespace
}  // namespace ou_test
