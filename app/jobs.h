#pragma once
// Background jobs and step runs.
//
// A background job runs a work function on a thread of its own and then a
// completion function back on the UI thread: the job thread posts the
// platform's job-done event, and the App's event handler runs the completion
// (App::on_job_done). A job that asks for it holds the App's lock while its
// work runs; the UI thread only ever tries that lock.
//
// A step run cuts long company work into small steps that the UI thread runs
// in time slices behind a progress screen (ProgressScreen), driven by timer 7.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace plat {
class Platform;
}
class App;

// The progress of a step run, written by its step function.
struct StepState {
    int done = 0;      // steps finished
    int total = 0;     // steps in all (0 while not yet known)
    std::string text;  // what the current step does
    int slice_ms = 0;  // the longest slice of steps this run wants; 0 for the usual one
};

// Does one small piece of work, updates the state and returns true while more
// remains; false when finished. Reports failure by throwing std::runtime_error.
using StepFn = std::function<bool(StepState&)>;

// The time of one step of a run behind the progress screen. A key or a click
// that comes during the run waits for the step under way and is then answered
// in a frame of its own: a step this long leaves both within 8 ms.
inline constexpr std::chrono::milliseconds kStepTime{5};

// The time of one step, from when the clock is made. A walk's calls run
// while another as long as the longest of the step so far would still end
// within the step's time, so that the step ends about then rather than a
// long call past it.
//
// A key, a click or the pointer that comes while a slice of steps runs also
// ends the step after the call under way, once the step has run
// kStepBeforeInput: the frame that answers it (a question over the progress
// screen takes up to 4-5 ms) then still comes within 8 ms.
class StepClock {
public:
    explicit StepClock(std::chrono::steady_clock::duration limit)
        : start_(std::chrono::steady_clock::now()), limit_(limit), asked_(start_) {}
    // Calls part until it returns false (then false) or the step has no time
    // for another call (then true); part is called at least once.
    template <class Part>
    bool run(Part&& part) {
        for (;;) {
            const auto before = std::chrono::steady_clock::now();
            if (!part()) return false;
            const auto after = std::chrono::steady_clock::now();
            longest_ = std::max(longest_, after - before);
            if (after - start_ + longest_ >= limit_) return true;
            if (input_ends_step(after)) return true;
        }
    }
    // Whether the step's time has run out.
    bool over() const { return std::chrono::steady_clock::now() - start_ >= limit_; }

private:
    static constexpr std::chrono::milliseconds kStepBeforeInput{2};
    // How often the step asks whether input waits.
    static constexpr std::chrono::milliseconds kAskEvery{1};
    bool input_ends_step(std::chrono::steady_clock::time_point now);

    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::duration limit_;
    std::chrono::steady_clock::duration longest_{};
    std::chrono::steady_clock::time_point asked_;  // when the step last asked
};

// Whether input waits, for the step clocks of the thread while it lives:
// the progress screen sets one for each slice of steps it runs. Without one
// (a walk run out at once, a job's thread) no input ends a step.
class StepInputProbe {
public:
    explicit StepInputProbe(std::function<bool()> waiting);
    ~StepInputProbe();
    StepInputProbe(const StepInputProbe&) = delete;
    StepInputProbe& operator=(const StepInputProbe&) = delete;
    static bool input_waiting();

private:
    std::function<bool()> waiting_;
    StepInputProbe* outer_;
};

// Calls read(n) on parts of at most `part` items, `most` items in all, for
// about `time`: a step that reads up to a number of items, but no more than
// fit in its time. False once read(n) says nothing is left.
template <class Read>
bool read_within(std::chrono::steady_clock::duration time, std::size_t most, std::size_t part, Read&& read) {
    bool more = true;
    StepClock(time).run([&] {
        const std::size_t n = std::min(most, part);
        most -= n;
        more = read(n);
        return more && most > 0;
    });
    return more;
}

struct BackgroundJob {
    App* app = nullptr;
    std::function<void()> work;  // on the job thread; may be empty
    std::function<void()> done;  // on the UI thread afterwards; may be empty
    bool lock = false;           // hold the App's lock while `work` runs
    std::string error;           // what the work threw (set on the job thread)
};

// The job threads of one App. Every thread is joined: when its end event is
// handled, or at the latest when the runner is destroyed (the App declares it
// last, so it goes first, while everything a job may touch still exists).
class JobRunner {
public:
    JobRunner() = default;
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Starts the job's thread. It takes `lock` when the job asks, runs the work
    // (keeping the text of what it throws), releases the lock and posts the job-done
    // event with the job's token to `window`. False (and the job destroyed
    // without running anything) when no thread can be started.
    bool start(std::unique_ptr<BackgroundJob> job, plat::Platform* window, std::mutex& lock);

    // The job whose end event carried `token`, its thread joined; null for an
    // unknown token.
    std::unique_ptr<BackgroundJob> finish(std::uint64_t token);

    // No more end events are posted (the window is going away); running jobs
    // still finish their work.
    void detach_window();
    // Waits for every job thread; their completions are dropped.
    void join_all();
    // Jobs started and not yet finished.
    std::size_t pending();

    // For tests: a thread that cannot start.
    bool fail_next_start = false;

private:
    struct Entry {
        std::unique_ptr<BackgroundJob> job;
        std::thread thread;
    };
    std::mutex mutex_;
    plat::Platform* window_ = nullptr;
    bool detached_ = false;
    std::uint64_t next_token_ = 1;
    std::map<std::uint64_t, Entry> entries_;
};
