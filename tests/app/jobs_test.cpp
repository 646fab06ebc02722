// Background jobs: threads, the end event through the window's queue, the
// App lock, and App::busy with its wait box.
#include <atomic>
#include <future>
#include <stdexcept>
#include <vector>

#include "app/jobs.h"
#include "app/popups.h"
#include "tests/app/services_fixture.h"

namespace {

using namespace std::chrono_literals;

using JobsTest = ServicesTest;

TEST_F(JobsTest, WorkOnItsThreadCompletionOnTheUiThread) {
    const auto ui = std::this_thread::get_id();
    std::thread::id work_thread, done_thread;
    std::atomic<bool> worked{false};
    bool done = false;
    app->start_job(
        [&] {
            work_thread = std::this_thread::get_id();
            worked = true;
        },
        [&] {
            done_thread = std::this_thread::get_id();
            done = true;
        },
        false);
    // The completion runs only when the window delivers the end event.
    while (!worked) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(done);
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_NE(work_thread, ui);
    EXPECT_EQ(done_thread, ui);
    EXPECT_EQ(app->jobs.pending(), 0u);
}

TEST_F(JobsTest, PlainJobFailureIsShownAfterTheCompletion) {
    bool done = false;
    app->start_job([] { throw std::runtime_error("Server not reachable"); }, [&] {
        done = true;
        app->show_message("Synced");
    }, false);
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_EQ(app->status_text, "Server not reachable");
    EXPECT_TRUE(app->status_error);

    done = false;
    app->show_message("before");
    app->start_job({}, [&] { done = true; }, true);  // an empty work: nothing to do, nothing to report
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_EQ(app->status_text, "before");
}

TEST_F(JobsTest, CompletionErrorBecomesAStatusMessage) {
    bool ran = false;
    app->start_job([] {}, [&] {
        ran = true;
        throw std::runtime_error("Server said no");
    }, false);
    ASSERT_TRUE(pump_until([&] { return ran; }));
    EXPECT_EQ(app->status_text, "Server said no");
    EXPECT_TRUE(app->status_error);
}

TEST_F(JobsTest, NoThreadNoWork) {
    app->jobs.fail_next_start = true;
    bool touched = false;
    app->start_job([&] { touched = true; }, [&] { touched = true; }, false);
    win.pump();
    std::this_thread::sleep_for(10ms);
    win.pump();
    EXPECT_FALSE(touched);
    EXPECT_EQ(app->status_text, "Could not start background work");
    EXPECT_TRUE(app->status_error);
    EXPECT_EQ(app->jobs.pending(), 0u);
}

TEST_F(JobsTest, BusyWithoutAThreadTakesItsWaitBoxAway) {
    auto& under = app->push_new<PlainScreen>("Under");
    app->jobs.fail_next_start = true;
    bool touched = false;
    app->busy("Signing in", [&] { touched = true; }, [&] { touched = true; },
              [&](const std::string&) { touched = true; });
    EXPECT_EQ(count_titled("Please wait"), 0) << "no completion would ever remove it";
    EXPECT_EQ(top_title(), "Under");
    EXPECT_GT(under.refreshes, 0);
    EXPECT_EQ(app->status_text, "Could not start background work");
    key(plat::VK_F5);  // keys reach the screens again
    EXPECT_EQ(app->status_text, "Refreshed");
    win.pump();
    EXPECT_FALSE(touched);
}

TEST_F(JobsTest, UiThreadOnlyTriesTheLock) {
    int copies = 0;
    app->copy_online_status = [&] { ++copies; };
    std::promise<void> release;
    auto gate = release.get_future().share();
    std::atomic<bool> holding{false};
    bool done = false;
    app->start_job(
        [&, gate] {
            holding = true;
            gate.wait();
        },
        [&] { done = true; }, true);
    while (!holding) std::this_thread::sleep_for(1ms);
    const auto t0 = std::chrono::steady_clock::now();
    // Must not wait for the job: it holds the lock until released below, so
    // waiting would never end; the bound only catches a wait that gives up.
    app->copy_sync_status();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, testsupport::kBlowUpLimit);
    EXPECT_EQ(copies, 0);
    release.set_value();
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_EQ(copies, 1);  // the end event copies once the lock is free
    app->copy_sync_status();
    EXPECT_EQ(copies, 2);
}

TEST_F(JobsTest, BusyFailureGoesToFailOnly) {
    std::string failed;
    bool done = false;
    app->busy("Signing in", [] { throw std::runtime_error("Wrong email or password"); }, [&] { done = true; },
              [&](const std::string& e) { failed = e; });
    EXPECT_EQ(top_title(), "Please wait");
    EXPECT_EQ(win.timers().count(kTimerSpinner), 1u);
    ASSERT_TRUE(pump_until([&] { return !failed.empty(); }));
    EXPECT_EQ(failed, "Wrong email or password");
    EXPECT_FALSE(done);
    EXPECT_EQ(count_titled("Please wait"), 0);
}

TEST_F(JobsTest, BusyWithoutFailShowsTheError) {
    bool done = false;
    app->busy("Looking up", [] { throw std::runtime_error("GSTIN not found"); }, [&] { done = true; });
    ASSERT_TRUE(pump_until([&] { return count_titled("Please wait") == 0; }));
    EXPECT_FALSE(done);
    EXPECT_EQ(app->status_text, "GSTIN not found");
    EXPECT_TRUE(app->status_error);

    // Nothing that is not a std::exception passes as success either.
    app->busy("Looking up", [] { throw 42; }, [&] { done = true; });
    ASSERT_TRUE(pump_until([&] { return count_titled("Please wait") == 0; }));
    EXPECT_FALSE(done);
    EXPECT_TRUE(app->status_error);

    // An empty work is the library's bad call.
    std::string failed;
    app->busy("x", {}, [&] { done = true; }, [&](const std::string& e) { failed = e; });
    ASSERT_TRUE(pump_until([&] { return !failed.empty(); }));
    EXPECT_EQ(failed, std::bad_function_call().what());
    EXPECT_FALSE(done);
}

TEST_F(JobsTest, BusySuccessRefreshesTheTopAndCallsDone) {
    auto& under = app->push_new<PlainScreen>("Under");
    const int before = under.refreshes;
    std::atomic<bool> worked{false};
    bool done = false;
    app->busy("Saving", [&] { worked = true; }, [&] {
        done = true;
        throw std::runtime_error("done failed");
    });
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_TRUE(worked);
    EXPECT_EQ(top_title(), "Under");
    EXPECT_GT(under.refreshes, before);
    EXPECT_EQ(app->status_text, "done failed");
}

TEST_F(JobsTest, WaitBoxIsFoundAnywhereAndTheCompanyListComesBack) {
    std::promise<void> release;
    auto gate = release.get_future().share();
    bool done = false;
    app->busy("Downloading", [gate] { gate.wait(); }, [&] { done = true; });
    // Screens above the wait box; then everything but the box goes.
    app->push_new<PlainScreen>("Above");
    ASSERT_EQ(app->screens.size(), 3u);
    app->remove_screen(app->screens.front().get());  // the company list
    app->remove_screen(app->screens.back().get());   // the screen above
    ASSERT_EQ(app->screens.size(), 1u);
    EXPECT_EQ(top_title(), "Please wait");
    release.set_value();
    ASSERT_TRUE(pump_until([&] { return done; }));
    ASSERT_EQ(app->screens.size(), 1u);
    EXPECT_EQ(top_title(), "Select Company");
}

TEST_F(JobsTest, LockedJobsRunOneAtATimeAndEachRemovesItsOwnBox) {
    std::atomic<int> inside{0}, most{0};
    auto work = [&] {
        const int n = ++inside;
        int m = most;
        while (n > m && !most.compare_exchange_weak(m, n)) {
        }
        std::this_thread::sleep_for(30ms);
        --inside;
    };
    // The boxes left when each job's end ran: one pump may take both ends.
    int finished = 0;
    std::vector<int> boxes_left;
    auto done = [&] {
        ++finished;
        boxes_left.push_back(count_titled("Please wait"));
    };
    app->busy("First", work, done);
    app->busy("Second", work, done);
    EXPECT_EQ(count_titled("Please wait"), 2);
    ASSERT_TRUE(pump_until([&] { return finished == 2; }));
    EXPECT_EQ(boxes_left, (std::vector<int>{1, 0}));
    EXPECT_EQ(count_titled("Please wait"), 0);
    EXPECT_EQ(most, 1);
}

TEST_F(JobsTest, UnlockedJobsMayOverlap) {
    std::promise<void> a_started;
    std::promise<void> b_started;
    auto fa = a_started.get_future();
    auto fb = b_started.get_future().share();
    int finished = 0;
    // The first waits for the second to start: only possible when both run.
    app->start_job([&, fb] { a_started.set_value(); fb.wait(); }, [&] { ++finished; }, false);
    fa.wait();
    app->start_job([&] { b_started.set_value(); }, [&] { ++finished; }, false);
    ASSERT_TRUE(pump_until([&] { return finished == 2; }));
}

TEST_F(JobsTest, EndingTheAppWaitsForRunningJobs) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> started{false};
    bool done = false;
    app->start_job(
        [flag, &started] {
            started = true;
            std::this_thread::sleep_for(50ms);
            *flag = true;
        },
        [&] { done = true; }, true);
    while (!started) std::this_thread::sleep_for(1ms);
    app->shutdown();  // detaches the window and joins
    EXPECT_TRUE(*flag);
    win.pump();  // no end event was posted after the window was let go
    EXPECT_FALSE(done);
    EXPECT_EQ(app->jobs.pending(), 0u);
}

// A screen whose background work reports into the screen itself.
class LookupScreen : public PlainScreen {
public:
    explicit LookupScreen(std::shared_ptr<std::atomic<bool>> alive) : PlainScreen("GSTIN lookup"), alive_(alive) {}
    ~LookupScreen() override { *alive_ = false; }

private:
    std::shared_ptr<std::atomic<bool>> alive_;
};

TEST(JobsEnd, DestroyingTheAppWaitsForJobsBeforeItsScreensGo) {
    plat::Headless win;
    auto app = std::make_unique<App>();
    app->window = &win;
    auto alive = std::make_shared<std::atomic<bool>>(true);
    app->push_new<LookupScreen>(alive);
    std::atomic<bool> started{false};
    auto seen_alive = std::make_shared<std::atomic<bool>>(false);
    app->start_job(
        [alive, seen_alive, &started] {
            started = true;
            std::this_thread::sleep_for(50ms);
            *seen_alive = alive->load();  // the screen must still exist here
        },
        {}, false);
    while (!started) std::this_thread::sleep_for(1ms);
    app.reset();  // without shutdown(): the destructor alone must wait
    EXPECT_TRUE(*seen_alive);
    EXPECT_FALSE(*alive);
}

}  // namespace
