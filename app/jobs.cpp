/*
 * Runs long work without freezing the window, in two ways. A job goes to a thread of its own; its
 * end event brings the token back to the UI thread, which joins the thread and only then runs the
 * completion, so results pass over without a lock of their own. A step run stays on the UI thread
 * and does a slice of work at a timer tick. The runner's mutex guards its table of jobs and the
 * window pointer, while the App's lock guards what the work itself touches.
 */
#include "app/jobs.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "app/crashlog.h"
#include "app/joins.h"
#include "app/popups.h"
#include "app/progress_screen.h"
#include "platform/platform.h"

// ---- step clocks and input ---------------------------------------------------

namespace {

// One pointer per thread: a probe set on the UI thread is not seen by a job's thread, where this
// starts as null.
thread_local StepInputProbe* step_input_probe = nullptr;

}  // namespace

// The cheap time checks come first, so the probe is asked at most once per kAskEvery. If calls end
// at 1.5, 2.2, 2.8 and 3.3 ms, it is asked at 2.2 and 3.3: the first is too early in the step, the
// third only 0.6 ms after the last question.
bool StepClock::input_ends_step(std::chrono::steady_clock::time_point now) {
    if (!step_input_probe || now - start_ < kStepBeforeInput || now - asked_ < kAskEvery) return false;
    asked_ = now;
    return StepInputProbe::input_waiting();
}

StepInputProbe::StepInputProbe(std::function<bool()> waiting)
    : waiting_(std::move(waiting)), outer_(step_input_probe) {
    step_input_probe = this;
}

// Puts back the probe that was set before, so nested probes must end in the reverse order of their
// making, on the same thread.
StepInputProbe::~StepInputProbe() { step_input_probe = outer_; }

bool StepInputProbe::input_waiting() {
    return step_input_probe && step_input_probe->waiting_ && step_input_probe->waiting_();
}

// ---- JobRunner ----------------------------------------------------------------

JobRunner::~JobRunner() {
    // Detaching comes first, so that jobs ending during the wait below post nothing to the window.
    detach_window();
    join_all();
}

bool JobRunner::start(std::unique_ptr<BackgroundJob> job, plat::Platform* window, std::mutex& lock) {
    std::lock_guard<std::mutex> g(mutex_);
    if (fail_next_start) {
        fail_next_start = false;
        return false;
    }
    if (!detached_) window_ = window;
    const std::uint64_t token = next_token_++;
    // The job lives on the heap, so this pointer stays good when the entry is moved out of the
    // map; finish and join_all keep the job until its thread is joined.
    BackgroundJob* raw = job.get();
    Entry& entry = entries_[token];
    entry.job = std::move(job);
    try {
        // The thread touches only its job, the lock and this runner; the end
        // event waits for mutex_ until the entry is complete.
        entry.thread = std::thread([this, raw, token, &lock] {
            crash::prepare_thread();  // a stack overflow here is logged too
            if (raw->lock) lock.lock();
            try {
                if (raw->work) raw->work();
            } catch (const std::exception& e) {
                // An empty text would read as success in on_job_done, so a failure without words
                // gets some.
                raw->error = *e.what() ? e.what() : "Background work failed";
            } catch (...) {
                raw->error = "Background work failed";
            }
            // Released before mutex_ is taken, so a job thread does not hold both at once. The
            // catch-all above makes sure this line is reached when the work throws.
            if (raw->lock) lock.unlock();
            std::lock_guard<std::mutex> post(mutex_);
            // Posting under mutex_ means that once detach_window has returned, no post is under
            // way and none will follow.
            if (window_ && !detached_) window_->post_job_done(token);
        });
    } catch (const std::system_error&) {
        entries_.erase(token);
        return false;
    }
    return true;
}

std::unique_ptr<BackgroundJob> JobRunner::finish(std::uint64_t token) {
    Entry entry;
    {
        std::lock_guard<std::mutex> g(mutex_);
        auto it = entries_.find(token);
        if (it == entries_.end()) return nullptr;
        // Taken out of the map under the mutex, so a second call with the same token finds nothing
        // and returns null.
        entry = std::move(it->second);
        entries_.erase(it);
    }
    // Joined outside the mutex, so that other jobs can start or post meanwhile. After the join the
    // job's error can be read without a lock.
    if (entry.thread.joinable()) entry.thread.join();
    return std::move(entry.job);
}

void JobRunner::detach_window() {
    std::lock_guard<std::mutex> g(mutex_);
    detached_ = true;
    window_ = nullptr;
}

void JobRunner::join_all() {
    std::map<std::uint64_t, Entry> all;
    {
        std::lock_guard<std::mutex> g(mutex_);
        all.swap(entries_);
    }
    // The mutex must be free here: a thread still at work needs it for its last step, and joining
    // while holding it would wait for ever.
    for (auto& [token, entry] : all) {
        if (entry.thread.joinable()) entry.thread.join();
    }
}

std::size_t JobRunner::pending() {
    std::lock_guard<std::mutex> g(mutex_);
    // A job whose work has ended still counts until finish takes it out.
    return entries_.size();
}

// ---- App: background jobs -------------------------------------------------------

bool App::start_job(std::function<void()> work, std::function<void()> done, bool lock_it) {
    auto job = std::make_unique<BackgroundJob>();
    job->app = this;
    job->work = std::move(work);
    job->done = std::move(done);
    job->lock = lock_it;
    // Without a window no end event could arrive, so the job is not started. On failure neither
    // the work nor the completion runs.
    if (!window || !jobs.start(std::move(job), window, lock)) {
        show_message("Could not start background work", true);
        return false;
    }
    return true;
}

void App::on_job_done(std::uint64_t token) {
    ++input_events;
    ++jobs_finished;
    std::unique_ptr<BackgroundJob> job = jobs.finish(token);
    if (!job) return;
    copy_sync_status();
    // Runs even when the work threw; a completion that cares must learn of the failure itself, as
    // the one made by busy does.
    if (job->done) {
        try {
            job->done();
        } catch (const std::exception& e) {
            show_message(e.what(), true);
        }
    }
    // A failure of the work is not passed over in silence: it is shown after
    // the completion has run.
    if (!job->error.empty()) show_message(job->error, true);
    job.reset();
    invalidate();
}

void App::copy_sync_status() {
    // The UI thread must not wait for a long job, so it only tries the lock. copy_online_status
    // runs with the lock held and must not take it again.
    std::unique_lock<std::mutex> g(lock, std::try_to_lock);
    if (!g.owns_lock()) return;  // a job holds it: the copies keep their values
    if (copy_online_status) copy_online_status();
}

namespace {

// The "Please wait" box of one App::busy job, told apart from any other by
// the job's number.
class BusyWaitScreen : public WaitScreen {
public:
    BusyWaitScreen(std::string text, std::uint32_t start_tick, std::uint64_t id)
        : WaitScreen(std::move(text), start_tick), id(id) {}
    std::uint64_t id;
};

std::uint64_t next_busy_id() {
    // A plain counter without a lock, so the calls must all come from one thread.
    static std::uint64_t n = 0;
    return ++n;
}

}  // namespace

// Shows a wait box, runs the work as a job, then takes the box away and calls either done or fail.
// If the job cannot start, neither is called.
void App::busy(const std::string& title, std::function<void()> work, std::function<void()> done,
               std::function<void(const std::string&)> fail, bool hold_lock) {
    const std::uint64_t id = next_busy_id();
    push(std::make_unique<BusyWaitScreen>(title, tick_count(), id));
    if (window) window->set_timer(kTimerSpinner, 400);

    // Shared by the two closures: the work writes it on the job thread, the completion reads it
    // after the join. Empty means success. As the work's exceptions end here, the job's own error
    // stays empty and on_job_done does not show the failure a second time.
    auto error = std::make_shared<std::string>();
    auto job_work = [work = std::move(work), error] {
        try {
            if (!work) throw std::bad_function_call();
            work();
        } catch (const std::exception& e) {
            *error = e.what();
            if (error->empty()) *error = "Unknown error";
        } catch (...) {
            *error = "Unknown error";
        }
    };
    auto job_done = [this, id, error, done = std::move(done), fail = std::move(fail)] {
        // The wait box may lie anywhere on the stack by now.
        for (auto it = screens.begin(); it != screens.end(); ++it) {
            auto* ws = dynamic_cast<BusyWaitScreen*>(it->get());
            if (ws && ws->id == id) {
                // Moved to retired rather than destroyed on the spot. The loop must stop after the
                // erase, which makes its iterator invalid.
                retired.push_back(std::move(*it));
                screens.erase(it);
                break;
            }
        }
        if (screens.empty()) push(make_company_select(*this));
        // Refreshed before done or fail runs, as these may put other screens on top.
        if (Screen* top = top_screen()) top->refresh();
        if (!error->empty()) {
            if (fail) {
                fail(*error);
            } else {
                show_message(*error, true);
            }
        } else if (done) {
            try {
                done();
            } catch (const std::exception& e) {
                show_message(e.what(), true);
            }
        }
    };
    if (!start_job(std::move(job_work), std::move(job_done), hold_lock)) {
        // No completion will come to take the wait box away, and the box
        // swallows every key: take it off here.
        for (const auto& s : screens) {
            auto* ws = dynamic_cast<BusyWaitScreen*>(s.get());
            if (ws && ws->id == id) {
                remove_screen(ws);
                break;
            }
        }
        if (screens.empty()) push(make_company_select(*this));
    }
}

// ---- App: step runs -------------------------------------------------------------

void App::run_steps(const std::string& title, StepFn step, std::function<void()> on_done,
                    std::function<void()> on_stop, const std::string& stop_question) {
    push(std::make_unique<ProgressScreen>(title, std::move(step), std::move(on_done), std::move(on_stop),
                                          stop_question, tick_count()));
    invalidate();
    // Asks for the first tick. progress_tick kills the timer before each slice, so a further tick
    // needs it set again.
    if (window) window->set_timer(kTimerSteps, 30);
}

// Looks through the whole stack, so a run covered by a question still counts.
bool step_run_showing(const App& app) {
    return std::any_of(app.screens.begin(), app.screens.end(),
                       [](const auto& s) { return dynamic_cast<const ProgressScreen*>(s.get()) != nullptr; });
}

void App::progress_tick() {
    if (window) window->kill_timer(kTimerSteps);
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        if (auto* ps = dynamic_cast<ProgressScreen*>(it->get())) {
            // The topmost progress screen gets the slice, even with other screens above it.
            // Returning at once keeps the iterator from being used after the slice, which may have
            // changed the stack.
            ps->run_slice();
            return;
        }
    }
}
