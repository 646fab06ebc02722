// Window timers and the headless event loop.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/headless.h"
#include "platform/timer_queue.h"

namespace {

using plat::Event;
using plat::EventType;
using plat::Headless;

// set takes the id, the period and the current time, so these timers are due at 30, 10 and 30.
// take_due hands out one timer per call, and a caller has to repeat it until it returns nullopt.
TEST(TimerQueue, DueTimersComeInTimeOrderThenSettingOrder) {
    plat::TimerQueue q;
    q.set(7, 30, 0);
    q.set(1, 10, 0);
    q.set(4, 30, 0);
    EXPECT_EQ(q.next_due(), 10u);
    EXPECT_EQ(q.take_due(5), std::nullopt);
    EXPECT_EQ(q.take_due(30), 1);  // due at 10, now rescheduled to 40
    EXPECT_EQ(q.take_due(30), 7);  // due at 30, set before 4
    EXPECT_EQ(q.take_due(30), 4);
    EXPECT_EQ(q.take_due(30), std::nullopt);  // each reported once
    // Timer 1 was taken 20 ms late. Its missed ticks at 20 and 30 are not made up, while 7 and 4
    // are next due at 60.
    EXPECT_EQ(q.next_due(), 40u);
}

TEST(TimerQueue, SettingAgainRestartsAndKillStops) {
    plat::TimerQueue q;
    q.set(1, 100, 0);
    q.set(1, 100, 60);  // restart: due at 160, not 100
    EXPECT_EQ(q.take_due(100), std::nullopt);
    EXPECT_EQ(q.take_due(160), 1);
    q.set(1, 0, 200);  // a zero period counts as 1 ms
    // With a period of 0 the timer would be due again at the very tick it was taken, and a loop
    // over take_due would not end.
    EXPECT_EQ(q.next_due(), 201u);
    q.kill(1);
    q.kill(99);  // unknown ids are ignored
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.take_due(1000), std::nullopt);
}

// Notes each event in order, and for timers the tick at which they fired. It refers to the
// platform, which has to outlive it. The tests pass it through a lambda that captures by
// reference, so the lists they read are the ones being filled.
struct Recorder {
    explicit Recorder(Headless& h) : p(h) {}
    Headless& p;
    std::vector<std::pair<int, std::uint32_t>> timers;  // id, tick when it fired
    std::vector<EventType> types;
    void operator()(const Event& e) {
        types.push_back(e.type);
        if (e.type == EventType::Timer) timers.emplace_back(e.timer_id, p.tick_count());
        if (e.type == EventType::Paint) {
            p.begin_paint();
            p.end_paint();
        }
    }
};

TEST(Headless, AdvanceFiresPeriodicTimersOncePerPeriodInOrder) {
    Headless p(200, 100, 1000);
    Recorder r(p);
    p.set_handler([&](const Event& e) { r(e); });
    p.set_timer(1, 50);
    p.set_timer(2, 20);
    p.advance(100);
    std::vector<std::pair<int, std::uint32_t>> want = {
        {2, 1020}, {2, 1040}, {1, 1050}, {2, 1060}, {2, 1080}, {1, 1100}, {2, 1100}};
    EXPECT_EQ(r.timers, want);
    EXPECT_EQ(p.tick_count(), 1100u);
}

// Timer 2 fires every 600 ms and pushes timer 3 back to 1000 ms from then: set at 600 for 1600, it
// is moved at 1200 to 2200, and so on. The last restart, at 3600, puts it at 4600, beyond the end
// at 4000. Timer 1 fires once, at 3500, and removes itself.
TEST(Headless, TimersSetOrKilledInsideTheHandlerTakeEffect) {
    Headless p(200, 100, 0);
    std::vector<std::pair<int, std::uint32_t>> fired;
    p.set_handler([&](const Event& e) {
        if (e.type != EventType::Timer) return;
        fired.emplace_back(e.timer_id, p.tick_count());
        if (e.timer_id == 1) {
            p.kill_timer(1);       // one-shot
            p.set_timer(3, 1000);  // restarted each time: never fires
        }
        if (e.timer_id == 2) p.set_timer(3, 1000);
    });
    p.set_timer(1, 3500);
    p.set_timer(2, 600);
    p.advance(4000);
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired.front(), (std::pair<int, std::uint32_t>{2, 600}));
    int ones = 0, threes = 0;
    for (auto& f : fired) {
        ones += f.first == 1;
        threes += f.first == 3;
    }
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(threes, 0);
    EXPECT_EQ(p.timers().count(1), 0u);
    // Timer 3 is still registered; the map gives its period, not the time at which it is due.
    EXPECT_EQ(p.timers().at(3), 1000u);
}

TEST(Headless, PumpDeliversInputThenPaintThenTimers) {
    Headless p(200, 100, 0);
    Recorder r(p);
    p.set_handler([&](const Event& e) { r(e); });
    p.set_timer(5, 10);
    p.advance(0);  // the first paint
    r.types.clear();
    // The repaint is asked for before any input is queued, yet it is delivered after the input.
    p.invalidate();
    p.inject_key(plat::VK_F2);
    p.inject_text("a\xF0\x9F\x98\x80");  // 'a' and a surrogate pair
    p.advance(10);
    // The text gives three Char events, one for 'a' and two for the surrogate pair.
    std::vector<EventType> want = {EventType::KeyDown, EventType::Char, EventType::Char,
                                   EventType::Char,    EventType::Paint, EventType::Timer};
    EXPECT_EQ(r.types, want);
    // One frame came from advance(0) and one from invalidate.
    EXPECT_EQ(p.paints(), 2);
}

TEST(Headless, SurrogatePairsComeHighFirst) {
    Headless p;
    p.inject_text("\xE2\x82\xB9\xF0\x9F\x98\x80");  // rupee sign, U+1F600
    std::vector<char16_t> got;
    Event e;
    while (p.poll_event(e))
        if (e.type == EventType::Char) got.push_back(e.ch);
    EXPECT_EQ(got, (std::vector<char16_t>{0x20B9, 0xD83D, 0xDE00}));
}

TEST(Headless, JobsPostedFromOtherThreadsArriveInOrder) {
    Headless p;
    std::vector<std::uint64_t> tokens;
    p.set_handler([&](const Event& e) {
        if (e.type == EventType::JobDone) tokens.push_back(e.token);
    });
    std::thread t([&] {
        for (std::uint64_t i = 1; i <= 50; ++i) p.post_job_done(i);
    });
    // Joining first means that all 50 jobs are queued before pump runs, and the handler fills
    // tokens on this thread only.
    t.join();
    p.pump();
    ASSERT_EQ(tokens.size(), 50u);
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(tokens[i], i + 1);
}

// The key queued before the quit still arrives. The timer would be due within the 10 ms but is not
// delivered, and afterwards wait_event reports the end by returning false.
TEST(Headless, QuitEndsTheLoopAfterQueuedInput) {
    Headless p;
    std::vector<EventType> types;
    p.set_handler([&](const Event& e) { types.push_back(e.type); });
    p.inject_key(plat::VK_ESCAPE);
    p.post_quit();
    p.set_timer(1, 1);
    p.advance(10);
    EXPECT_EQ(types, (std::vector<EventType>{EventType::KeyDown, EventType::Quit}));
    Event e;
    EXPECT_FALSE(p.wait_event(e));
}

TEST(Headless, WithoutHandlerEventsWaitForPolling) {
    Headless p(100, 100, 0);
    p.set_timer(3, 30);
    // The period passes at 30, 60 and 90, but only one tick is kept.
    p.advance(100);  // coalesced: one pending tick
    // Painting by hand settles the pending repaint, so the timer is the one event left to poll.
    p.begin_paint();
    p.end_paint();
    Event e;
    ASSERT_TRUE(p.poll_event(e));
    EXPECT_EQ(e.type, EventType::Timer);
    EXPECT_EQ(e.timer_id, 3);
    EXPECT_FALSE(p.poll_event(e));
}

TEST(Headless, RecordsWhatTheProgramAskedOfTheDesktop) {
    Headless p(300, 200);
    plat::WindowSpec ws;
    ws.title = "KestoPlen";
    // The rectangle holds edges, not sizes: 910 - 10 gives a width of 900 and 620 - 20 a height of
    // 600.
    ws.rect = {10, 20, 910, 620};
    p.create_window(ws);
    EXPECT_EQ(p.client_width(), 900);
    EXPECT_EQ(p.client_height(), 600);
    plat::Event e;
    ASSERT_TRUE(p.poll_event(e));  // the new window's size
    EXPECT_EQ(e.type, EventType::Resize);
    EXPECT_EQ(e.width, 900);
    // Empties the queue so that the handler set further down sees only the events caused after it.
    while (p.poll_event(e)) {
    }
    p.set_hit_test([](int, int y) { return y < 32 ? plat::HitArea::Caption : plat::HitArea::Client; });
    EXPECT_EQ(p.hit_test(5, 5), plat::HitArea::Caption);
    EXPECT_EQ(p.hit_test(5, 50), plat::HitArea::Client);
    p.set_clipboard_text("\xE2\x82\xB9 100");
    EXPECT_EQ(p.clipboard_text(), "\xE2\x82\xB9 100");
    p.beep(plat::Beep::Warning);
    const std::uint8_t wav[] = {'R', 'I', 'F', 'F'};
    p.play_wav(wav);
    ASSERT_EQ(p.sounds().size(), 2u);
    EXPECT_EQ(p.sounds()[0].beep, plat::Beep::Warning);
    EXPECT_TRUE(p.sounds()[1].is_wav);
    EXPECT_EQ(p.sounds()[1].wav.size(), 4u);
    EXPECT_TRUE(p.open_external("/tmp/report file.pdf"));
    EXPECT_EQ(p.opened(), std::vector<std::string>{"/tmp/report file.pdf"});
    std::vector<EventType> types;
    p.set_handler([&](const Event& e) { types.push_back(e.type); });
    p.set_work_area({0, 0, 1600, 860});
    p.resize(1000, 700);
    p.pump();
    EXPECT_EQ(types, (std::vector<EventType>{EventType::WorkAreaChanged, EventType::Resize,
                                             EventType::Paint}));
    // The frame has followed the new window size by the time pump returns.
    EXPECT_EQ(p.frame().width(), 1000);
}

}  // namespace
