// Taking a pressed Esc out of the waiting events (asked while long work runs
// on the UI thread): the first Esc goes, every other event stays in order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

using plat::Event;
using plat::EventType;

TEST(TakeEscape, HeadlessTakesTheFirstEscAndKeepsTheRestInOrder) {
    plat::Headless p(200, 100);
    EXPECT_FALSE(p.take_escape());
    p.inject_key('A');
    p.inject_char(u'a');
    p.inject_key(plat::VK_ESCAPE);
    p.inject_key('B');
    p.inject_key(plat::VK_ESCAPE, false, false, true);
    EXPECT_TRUE(p.take_escape());
    std::vector<int> keys;
    p.set_handler([&](const Event& e) {
        if (e.type == EventType::KeyDown) keys.push_back(e.vk);
        // Characters are stored negated so that one list shows the order of both event kinds: 'a'
        // is kept as -97 and cannot be mistaken for a virtual key.
        if (e.type == EventType::Char) keys.push_back(-e.ch);
    });
    p.pump();
    // Only the Esc between 'a' and 'B' is gone. The second one was delivered by pump, which leaves
    // nothing for the last take_escape.
    EXPECT_EQ(keys, (std::vector<int>{'A', -'a', 'B', plat::VK_ESCAPE}));
    EXPECT_FALSE(p.take_escape());
}

TEST(TakeEscape, TheSdlWindowKeepsEveryOtherEvent) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<plat::Platform> p;
    try {
        p = plat::make_sdl_platform();
    } catch (const plat::Error&) {
        GTEST_SKIP() << "SDL dummy video driver not available";
    }
    p->post_job_done(42);
    // The waiting job is not an Esc, so the answer is false, and looking through the queue must
    // not swallow it.
    EXPECT_FALSE(p->take_escape());
    Event e;
    bool job = false;
    const auto end = std::chrono::steady_clock::now() + testsupport::kBlowUpLimit;
    // Stops at the job, at an empty queue or at the time limit, whichever comes first.
    while (!job && std::chrono::steady_clock::now() < end && p->poll_event(e))
        job = e.type == EventType::JobDone && e.token == 42;
    EXPECT_TRUE(job);
}

}  // namespace
