// Step runs behind the progress screen: slices, counts, time left, the stop
// question and finishing once.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/keyscript.h"
#include "app/progress_screen.h"
#include "tests/app/services_fixture.h"

namespace {

using namespace std::chrono_literals;

class ProgressTest : public ServicesTest {
protected:
    ProgressScreen* progress() {
        for (auto it = app->screens.rbegin(); it != app->screens.rend(); ++it) {
            if (auto* p = dynamic_cast<ProgressScreen*>(it->get())) return p;
        }
        return nullptr;
    }
    std::size_t chimes() {
        std::size_t n = 0;
        for (const auto& s : win.sounds()) n += s.is_wav;
        return n;
    }
    int done_calls = 0, stop_calls = 0;
    std::function<void()> on_done = [this] { ++done_calls; };
    std::function<void()> on_stop = [this] { ++stop_calls; };
};

TEST_F(ProgressTest, FirstStepFinishesWithinTheFirstSlice) {
    app->run_steps("Upgrading", [](StepState&) { return false; }, on_done, on_stop, "Stop?");
    ASSERT_NE(progress(), nullptr);
    EXPECT_EQ(top_title(), "Upgrading");
    EXPECT_TRUE(app->is_editing());
    EXPECT_EQ(win.timers().at(kTimerSteps), 30u);
    win.advance(30);
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(done_calls, 1);
    EXPECT_EQ(stop_calls, 0);
    EXPECT_EQ(chimes(), 1u);
    EXPECT_EQ(top_title(), "Select Company");
    EXPECT_EQ(win.timers().count(kTimerSteps), 0u);
}

TEST_F(ProgressTest, NoChimeWithSoundsOff) {
    app->sounds = false;
    app->run_steps("Upgrading", [](StepState&) { return false; }, on_done, on_stop, "Stop?");
    win.advance(30);
    EXPECT_EQ(done_calls, 1);
    EXPECT_EQ(chimes(), 0u);
}

TEST_F(ProgressTest, CountsAndTimeLeft) {
    ProgressScreen ps("t", {}, {}, {}, "q", 100000);
    EXPECT_EQ(ps.count_text(), "Starting...");
    EXPECT_EQ(ps.time_text(200000), "");
    EXPECT_EQ(ps.hint_text(), "Esc: stop");

    ps.state = {25, 100, "Voucher 25"};
    EXPECT_EQ(ps.count_text(), "25 of 100  (25%)");
    EXPECT_EQ(ps.hint_text(), "Voucher 25      Esc: stop");
    EXPECT_EQ(ps.time_text(100000 + 10000), "30 sec left   (10 sec so far)");
    EXPECT_EQ(ps.time_text(100000 + 300), "");  // too early for an estimate
    EXPECT_EQ(ps.time_text(100000 + 40000), "2 min 0 sec left   (40 sec so far)");

    ps.state = {99999, 100000, ""};
    EXPECT_EQ(ps.count_text(), "99,999 of 1,00,000  (99%)");
    EXPECT_EQ(ps.time_text(100000 + 1000), "1 sec left   (1 sec so far)");  // never below 1

    ps.state = {12, 10, ""};  // more done than in all: a full bar
    EXPECT_EQ(ps.count_text(), "12 of 10  (100%)");
    EXPECT_EQ(ps.time_text(100000 + 5000), "");

    ps.state = {0, 10, ""};
    EXPECT_EQ(ps.count_text(), "0 of 10  (0%)");
    EXPECT_EQ(ps.time_text(100000 + 5000), "");
}

TEST_F(ProgressTest, SlicesLastAbout100MsWithRepaintsBetween) {
    int steps = 0;
    std::vector<int> slice_sizes;
    app->run_steps(
        "Saving",
        [&](StepState& s) {
            std::this_thread::sleep_for(2ms);
            s.total = 240;
            s.done = ++steps;
            return steps < 240;
        },
        on_done, on_stop, "Stop?");
    win.advance(30);
    int before = 0;
    std::vector<std::chrono::steady_clock::duration> times;
    while (progress()) {
        slice_sizes.push_back(steps - before);
        before = steps;
        ASSERT_EQ(win.timers().at(kTimerSteps), 1u);  // re-armed at 1 ms
        const int paints = win.paints();
        const auto t0 = std::chrono::steady_clock::now();
        win.advance(1);
        times.push_back(std::chrono::steady_clock::now() - t0);
        if (progress()) {
            EXPECT_GT(win.paints(), paints);  // the window was repainted between slices
        }
    }
    EXPECT_EQ(done_calls, 1);
    ASSERT_GE(slice_sizes.size(), 3u);
    // A slice runs steps until 100 ms have passed: at most 51 steps of at
    // least 2 ms, and (but for the last) never less than the 100 ms, however
    // slowly a loaded machine runs each step (these steps wait, taking
    // next to no processor time).
    for (std::size_t i = 0; i < slice_sizes.size(); ++i) {
        EXPECT_GE(slice_sizes[i], 1) << i;
        EXPECT_LE(slice_sizes[i], 51) << i;
    }
    for (std::size_t i = 0; i + 1 < times.size(); ++i) EXPECT_GE(times[i], 100ms) << i;
}

// Clocks that move only when a step says so, for a run whose steps take a
// known time each; the real clocks come back at the end.
struct StepClocks {
    SliceClocks kept = slice_clocks();
    std::int64_t wall = 0, cpu = 0;
    StepClocks() {
        slice_clocks() = {[this] { return wall; }, [this] { return cpu; }};
    }
    ~StepClocks() { slice_clocks() = kept; }
    void spend(std::int64_t ms) {
        wall += ms * 1000000;
        cpu += ms * 1000000;
    }
};

// The steps' lengths of each slice of a run whose steps take the times
// given (ms, one after another), on clocks the steps move.
std::vector<std::vector<int>> slices_of(App& app, const std::vector<int>& lengths) {
    StepClocks clocks;
    std::size_t steps = 0;
    std::vector<std::vector<int>> slices;
    app.run_steps(
        "Reading",
        [&](StepState& s) {
            const int ms = lengths[steps];
            clocks.spend(ms);
            slices.back().push_back(ms);
            s.total = static_cast<std::int64_t>(lengths.size());
            s.done = static_cast<std::int64_t>(++steps);
            return steps < lengths.size();
        },
        nullptr, nullptr, "Stop?");
    ProgressScreen* ps = nullptr;
    while ((ps = dynamic_cast<ProgressScreen*>(app.top_screen())) != nullptr && steps < lengths.size()) {
        slices.emplace_back();
        ps->run_slice();
    }
    return slices;
}

std::vector<int> repeated(std::vector<int> pattern, std::size_t count) {
    std::vector<int> out;
    while (out.size() < count) out.push_back(pattern[out.size() % pattern.size()]);
    return out;
}

// Steps of different lengths (many short ones, now and then a long one that
// writes): a slice takes no step that a step as long as those seen lately
// (in it and the slices just before) would take past 100 ms, so it runs
// over only by a step longer than all of those; nor does a slice end much
// sooner than it must.
TEST_F(ProgressTest, ASliceEndsBeforeAStepAsLongAsThoseJustSeenWouldTakeItPast) {
    struct Case {
        const char* name;
        std::vector<int> pattern;  // the steps' lengths in ms, over and over
    };
    const Case cases[] = {
        {"a long step after every 37 short ones", [] {
             std::vector<int> p(37, 3);
             p.push_back(40);
             return p;
         }()},
        {"short steps, one a little longer", {2, 2, 2, 2, 9, 2, 2, 2}},
        {"steps of a whole slice", {100, 1, 1}},
        {"a long step now and then, far apart", [] {
             std::vector<int> p(120, 1);
             p.push_back(60);
             return p;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<int>> slices = slices_of(*app, repeated(c.pattern, 600));
        int total = 0;
        for (const auto& sl : slices) total += static_cast<int>(sl.size());
        ASSERT_EQ(total, 600);
        const int most = *std::max_element(c.pattern.begin(), c.pattern.end());
        for (std::size_t i = 0; i < slices.size(); ++i) {
            const std::vector<int>& sl = slices[i];
            ASSERT_FALSE(sl.empty()) << i;
            int ms = 0;
            for (int step : sl) ms += step;
            // The longest step seen before the slice's last one: in the
            // slice itself and in the slices remembered before it.
            int seen = sl.size() > 1 ? *std::max_element(sl.begin(), sl.end() - 1) : 0;
            for (std::size_t k = 1; k <= ProgressScreen::kRememberedSlices && k <= i; ++k)
                seen = std::max(seen, *std::max_element(slices[i - k].begin(), slices[i - k].end()));
            // A slice runs over only by a step longer than those just seen.
            if (ms > 100) {
                EXPECT_GT(sl.back(), seen) << i;
                EXPECT_LE(ms - sl.back(), 100) << i;
            }
            // Nor does it stop while even the run's longest step would still
            // fit (the last slice ends with the run).
            if (i + 1 < slices.size()) {
                EXPECT_GE(ms + most, 100) << i;
            }
        }
    }
}

// The slices a run's steps make, counted by steps: a long step is
// remembered for the two slices after its own (each then takes one step),
// and then short steps share a slice again; steady steps fill slices
// evenly; steps that grow end each slice before the next step, as long as
// the last one, would take it past.
TEST_F(ProgressTest, SlicesOfLongShortSteadyAndGrowingSteps) {
    struct Case {
        const char* name;
        std::vector<int> lengths;  // ms
        std::vector<std::size_t> slices;  // steps in each slice
    };
    std::vector<int> growing;
    for (int ms = 1; ms <= 40; ++ms) growing.push_back(ms);
    std::vector<int> long_then_tiny(1, 300);
    for (int k = 0; k < 400; ++k) long_then_tiny.push_back(1);
    std::vector<int> long_again = long_then_tiny;
    long_again[200] = 150;
    const Case cases[] = {
        {"one long step, then tiny ones", long_then_tiny, {1, 1, 1, 99, 99, 99, 99, 2}},
        {"a long step again half way", long_again, {1, 1, 1, 99, 99, 1, 1, 99, 99}},
        {"steady", std::vector<int>(40, 10), {9, 9, 9, 9, 4}},
        {"growing", growing, {13, 6, 4, 3, 3, 3, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> got;
        for (const auto& sl : slices_of(*app, c.lengths)) got.push_back(sl.size());
        EXPECT_EQ(got, c.slices);
    }
}

// A run may ask for shorter slices through its state (set by its first
// step); a longer ask is held at the usual 100 ms.
TEST_F(ProgressTest, SlicesFollowTheRunsOwnLength) {
    struct Case {
        int asked;
        int slice_ms;
    };
    // Steps that wait 2 ms each (the clock moves, the processor does not),
    // on clocks the steps move: a busy machine changes nothing here.
    StepClocks clocks;
    for (const Case c : {Case{40, 40}, Case{10, 10}, Case{500, 100}}) {
        int steps = 0;
        app->run_steps(
            "Reading",
            [&](StepState& s) {
                s.slice_ms = c.asked;
                clocks.wall += 2000000;
                s.total = 150;
                s.done = ++steps;
                return steps < 150;
            },
            nullptr, nullptr, "Stop?");
        win.advance(30);
        int before = 0;
        std::vector<int> slice_sizes;
        std::vector<std::int64_t> times;
        while (progress()) {
            slice_sizes.push_back(steps - before);
            before = steps;
            const std::int64_t t0 = clocks.wall;
            win.advance(1);
            times.push_back(clocks.wall - t0);
        }
        EXPECT_EQ(steps, 150) << c.asked;
        // At most slice_ms / 2 steps of 2 ms a slice, and no slice but the
        // last shorter than its length.
        for (std::size_t i = 0; i < slice_sizes.size(); ++i) EXPECT_LE(slice_sizes[i], c.slice_ms / 2) << c.asked << " " << i;
        for (std::size_t i = 0; i + 1 < times.size(); ++i)
            EXPECT_GE(times[i], std::int64_t{c.slice_ms} * 1000000) << c.asked << " " << i;
        // Well over one slice of steps: the short slices are really taken.
        EXPECT_GE(slice_sizes.size(), static_cast<std::size_t>(300 / c.slice_ms / 2)) << c.asked;
    }
}

// What is sent to the window, and whether it is the user's input.
struct Sent {
    const char* name;
    std::function<void()> send;
    bool input;
};

// The user's input waiting ends a slice after the step running, so that it
// is answered before the run goes on; the run goes on in the next slice,
// whole again once nothing waits. What the user did not do (a job's end)
// ends nothing.
TEST_F(ProgressTest, InputWaitingEndsTheSliceAfterTheStepRunning) {
    const Sent cases[] = {
        {"a key", [this] { win.inject_key('A'); }, true},
        {"a character", [this] { win.inject_char(u'a'); }, true},
        {"a click", [this] { win.inject_click(300, 200); }, true},
        {"the pointer moving", [this] { win.inject_move(310, 205); }, true},
        {"the wheel", [this] { win.inject_wheel(-120); }, true},
        {"a job's end", [this] { win.post_job_done(7); }, false},
    };
    // Steps of 1 ms on clocks the steps move: a slice of nothing but steps
    // takes 99 of them whatever the machine.
    StepClocks clocks;
    int steps = 0;
    app->run_steps(
        "Reading",
        [&](StepState& s) {
            clocks.spend(1);
            s.total = 100000;
            s.done = ++steps;
            return steps < 100000;
        },
        on_done, on_stop, "Stop?");
    ProgressScreen* ps = progress();
    ASSERT_NE(ps, nullptr);
    ps->run_slice();
    const int whole = steps;
    EXPECT_GE(whole, 90);
    for (const Sent& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        int before = steps;
        ps->run_slice();
        EXPECT_EQ(steps - before, c.input ? 1 : whole);
        // Delivered (the progress screen takes keys and clicks), then the
        // next slice is whole.
        win.pump();
        ASSERT_EQ(progress(), ps);
        EXPECT_FALSE(ps->paused);
        before = steps;
        ps->run_slice();
        EXPECT_EQ(steps - before, whole);
    }
    EXPECT_EQ(done_calls, 0);
    EXPECT_EQ(stop_calls, 0);
}

// Within a step that times its calls, the user's input waiting ends the
// step after the call under way once the step has run 2 ms, not at the end
// of its time; what the user did not do ends nothing, and outside the
// progress screen's slices nothing is asked. The calls wait 1 ms each and
// the step's time is far longer than its calls, so a slow machine changes
// nothing.
TEST_F(ProgressTest, InputWaitingEndsATimedStepAfterTheCallRunning) {
    const Sent cases[] = {
        {"a key", [this] { win.inject_key('A'); }, true},
        {"a click", [this] { win.inject_click(300, 200); }, true},
        {"nothing", [] {}, false},
        {"a job's end", [this] { win.post_job_done(7); }, false},
    };
    constexpr int kCalls = 20;
    int calls = 0;
    const auto timed_step = [&calls] {
        calls = 0;
        return StepClock(std::chrono::seconds(60)).run([&calls] {
            std::this_thread::sleep_for(1ms);
            return ++calls < kCalls;
        });
    };
    for (const Sent& c : cases) {
        SCOPED_TRACE(c.name);
        bool stepped = false;
        app->run_steps(
            "Reading",
            [&](StepState&) {
                if (stepped) return false;
                stepped = true;
                return timed_step();
            },
            on_done, on_stop, "Stop?");
        ProgressScreen* ps = progress();
        ASSERT_NE(ps, nullptr);
        c.send();
        ps->run_slice();
        if (c.input) {
            EXPECT_GE(calls, 1);
            EXPECT_LE(calls, 3);
        } else {
            EXPECT_EQ(calls, kCalls);
        }
        win.pump();
        for (int i = 0; i < 10 && progress(); ++i) {
            progress()->run_slice();
            win.pump();
        }
        ASSERT_EQ(progress(), nullptr);
    }
    // A key waiting outside a slice ends no step.
    win.inject_key('A');
    timed_step();
    EXPECT_EQ(calls, kCalls);
    win.pump();
}

TEST_F(ProgressTest, EscNoResumesEscYesStops) {
    int steps = 0;
    app->run_steps(
        "Deleting",
        [&](StepState& s) {
            ++steps;
            s.total = 1000000;
            s.done = steps;
            return true;
        },
        on_done, on_stop, "All are deleted together: stopping deletes none");
    win.advance(30);
    ASSERT_GT(steps, 0);
    key(plat::VK_ESCAPE);
    EXPECT_EQ(top_title(), "Confirm");
    ASSERT_NE(progress(), nullptr);
    EXPECT_TRUE(progress()->paused);
    const int at_pause = steps;
    win.advance(50);
    EXPECT_EQ(steps, at_pause);  // no slices while the question shows

    type("n");
    win.pump();
    ASSERT_NE(progress(), nullptr);
    EXPECT_FALSE(progress()->paused);
    win.advance(1);
    EXPECT_GT(steps, at_pause);  // resumed where it stopped

    key(plat::VK_ESCAPE);
    type("y");
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(stop_calls, 1);
    EXPECT_EQ(done_calls, 0);
    EXPECT_EQ(chimes(), 0u);
    EXPECT_FALSE(app->status_showing() && app->status_error);
}

TEST_F(ProgressTest, OtherKeysAreTakenAndEscWhilePausedDoesNothing) {
    app->run_steps("Saving", [](StepState&) { return true; }, on_done, on_stop, "Stop?");
    ProgressScreen* ps = progress();
    EXPECT_TRUE(ps->key(Key{plat::VK_F5}));
    EXPECT_TRUE(ps->key(Key{0, u'q'}));
    EXPECT_TRUE(ps->key(Key{plat::VK_ESCAPE, 0, true}));  // Ctrl+Esc
    EXPECT_FALSE(ps->paused);
    key(plat::VK_ESCAPE);
    EXPECT_TRUE(ps->paused);
    EXPECT_TRUE(ps->key(Key{plat::VK_ESCAPE}));  // straight to the screen: nothing more
    EXPECT_EQ(count_titled("Confirm"), 1);
}

TEST_F(ProgressTest, SlicesGoOnUnderAnotherScreen) {
    int steps = 0;
    app->run_steps("Saving", [&](StepState&) { return ++steps < 5; }, on_done, on_stop, "Stop?");
    app->push_new<PlainScreen>("Above");
    win.advance(30);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(done_calls, 1);
    EXPECT_EQ(top_title(), "Above");
}

// A run started above another (the page's figures over an upgrade on entry):
// when the upper one ends, the lower one goes on to its end, either way the
// upper one ends.
TEST_F(ProgressTest, ARunUnderAnotherGoesOnWhenTheUpperOneEnds) {
    for (const bool upper_fails : {false, true}) {
        SCOPED_TRACE(upper_fails);
        int lower = 0, upper = 0, lower_done = 0;
        app->run_steps("Upgrading", [&](StepState& s) {
            s.slice_ms = 1;
            std::this_thread::sleep_for(2ms);
            return ++lower < 40;
        }, [&] { ++lower_done; }, {}, "Stop?");
        win.advance(30);
        ASSERT_GT(lower, 0);
        app->run_steps("Working out the dashboard", [&](StepState&) -> bool {
            if (upper_fails) throw std::runtime_error("Not worked out");
            return ++upper < 3;
        }, {}, {}, "Stop?");
        for (int i = 0; i < 200 && progress() != nullptr; ++i) win.advance(30);
        EXPECT_EQ(progress(), nullptr);
        EXPECT_EQ(lower, 40);
        EXPECT_EQ(lower_done, 1);
    }
}

// A key script does not play into the progress box of a run (the box takes
// every key and click, and they would be lost): it goes on when the run has
// ended, but for Esc, which reaches the box and asks to stop the run.
TEST_F(ProgressTest, AScriptWaitsForARunButEscStopsIt) {
    bool more = true;
    std::vector<Key> keys;
    parse_key_script(u"{WAIT}q{ESC}", keys);
    app->script = keys;
    app->script_next = 0;
    app->run_steps("Working out the dashboard", [&](StepState&) { return more; }, on_done, on_stop, "Stop?");
    app->play_script_tick();
    app->play_script_tick();
    EXPECT_EQ(app->script_next, 1u);  // past the wait; the q waits
    more = false;
    win.advance(30);
    ASSERT_EQ(progress(), nullptr);
    app->play_script_tick();
    EXPECT_EQ(app->script_next, keys.size());
    EXPECT_EQ(done_calls, 1);

    more = true;
    const int asked = count_titled("Confirm");
    app->script = {Key{plat::VK_ESCAPE}};
    app->script_next = 0;
    app->run_steps("Working out the dashboard", [&](StepState&) { return more; }, on_done, on_stop, "Stop?");
    app->play_script_tick();
    EXPECT_EQ(app->script_next, 1u);
    EXPECT_EQ(count_titled("Confirm"), asked + 1);  // the stop question
}

TEST_F(ProgressTest, StepFailureStopsWithTheMessage) {
    app->run_steps("Importing", [](StepState&) -> bool { throw std::runtime_error("Ledger 'Cash' not found"); },
                   on_done, on_stop, "Stop?");
    win.advance(30);
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(stop_calls, 1);
    EXPECT_EQ(done_calls, 0);
    EXPECT_EQ(app->status_text, "Ledger 'Cash' not found");
    EXPECT_TRUE(app->status_error);
}

TEST_F(ProgressTest, CallbackFailureIsShown) {
    app->run_steps("Saving", [](StepState&) { return false; },
                   [] { throw std::runtime_error("Could not post"); }, on_stop, "Stop?");
    win.advance(30);
    EXPECT_EQ(app->status_text, "Could not post");
    EXPECT_TRUE(app->status_error);
    EXPECT_EQ(chimes(), 0u);
}

// A screen that cannot reload itself.
class FailingRefresh : public PlainScreen {
public:
    FailingRefresh() : PlainScreen("Day Book") {}
    void refresh() override { throw std::runtime_error("Day Book could not be reloaded"); }
};

TEST_F(ProgressTest, ScreenUnderThatFailsToReloadDoesNotLoseTheCompletion) {
    app->push_new<FailingRefresh>();
    app->run_steps("Saving", [](StepState&) { return false; }, on_done, on_stop, "Stop?");
    win.advance(30);
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(done_calls, 1);
    EXPECT_EQ(stop_calls, 0);
    EXPECT_EQ(chimes(), 1u);
    EXPECT_EQ(app->status_text, "Day Book could not be reloaded");
    EXPECT_TRUE(app->status_error);

    // The same when the step fails: the stop callback runs and the step's
    // message is the one left showing.
    app->run_steps("Saving", [](StepState&) -> bool { throw std::runtime_error("Disk full"); }, on_done, on_stop,
                   "Stop?");
    win.advance(30);
    EXPECT_EQ(stop_calls, 1);
    EXPECT_EQ(app->status_text, "Disk full");
}

TEST_F(ProgressTest, FinishesOnce) {
    app->run_steps("Saving", [](StepState&) { return true; }, on_done, on_stop, "Stop?");
    ProgressScreen* ps = progress();
    ps->finish(true, "");
    ps->finish(false, "again");
    ps->run_slice();
    EXPECT_EQ(done_calls, 1);
    EXPECT_EQ(stop_calls, 0);
    EXPECT_NE(app->status_text, "again");
    // A completion that opens another step run is not disturbed by the first.
    app->run_steps("Second", [](StepState&) { return true; }, on_done, on_stop, "Stop?");
    win.advance(30);
    ASSERT_NE(progress(), nullptr);
    EXPECT_EQ(progress()->heading, "Second");
}

TEST_F(ProgressTest, StopQuestionAfterTheScreenWentAway) {
    app->run_steps("Saving", [](StepState&) { return true; }, on_done, on_stop, "Stop?");
    key(plat::VK_ESCAPE);
    // Something else takes the progress screen away while the question shows.
    app->remove_screen(progress());
    type("a");  // destroys the retired screens (the box swallows the key)
    type("y");
    EXPECT_EQ(stop_calls, 0);
    EXPECT_EQ(done_calls, 0);
}

TEST_F(ProgressTest, PaintsTheBox) {
    app->run_steps("Saving vouchers", [](StepState& s) {
        s.total = 10;
        s.done = 4;
        return true;
    }, on_done, on_stop, "Stop?");
    win.advance(30);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Saving vouchers"));
    EXPECT_TRUE(h.drawn_text_contains("4 of 10  (40%)"));
    EXPECT_TRUE(h.drawn_text_contains("Esc: stop"));
}

// While a step run is on the stack, nothing of the window outside it acts on
// the screens under it: the mode switch would retire the run itself, the side
// bar would open a section under it, the calculator would take the keys.
struct HeldInputCase {
    const char* name;
    int action;  // title-bar action clicked; 0: the side bar; 1: Ctrl+N
};

TEST_F(ProgressTest, NoClickOrKeyReachesTheScreensUnderARun) {
    const HeldInputCase cases[] = {
        {"mode switch", -4},
        {"view picker", -5},
        {"quit question", -2},
        {"side bar section", 0},
        {"calculator", 1},
    };
    for (const HeldInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        app->run_steps("Saving", [](StepState&) { return true; }, on_done, on_stop, "Stop?");
        const bool classic = app->classic_mode;
        const std::size_t depth = app->screens.size();
        if (c.action == 1) {
            key('N', true);
        } else if (c.action == 0) {
            app->sidebar_w = 200;
            app->sidebar_targets = {SideTarget{0, 0, 200, 50, "sales"}};
            app->click(10, 10);
        } else {
            app->sidebar_w = 0;
            ClickArea area;
            area.x2 = area.y2 = 50;
            area.action = c.action;
            app->titlebar_targets = {area};
            app->click(10, 10);
        }
        EXPECT_EQ(app->classic_mode, classic);
        EXPECT_FALSE(app->calc_open);
        EXPECT_EQ(app->screens.size(), depth);
        ASSERT_NE(progress(), nullptr);
        EXPECT_EQ(top_title(), "Saving");
        // Stopped, the window answers again.
        app->sidebar_w = 0;
        app->titlebar_targets.clear();
        progress()->finish(false, "");
        key('N', true);
        EXPECT_TRUE(app->calc_open);
        key(plat::VK_ESCAPE);
        app->calc_open = false;
    }
    EXPECT_EQ(done_calls, 0);
}

}  // namespace
