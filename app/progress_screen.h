#pragma once
// The pop-up that drives a step run: it calls the step function in slices of
// at most 100 ms (timer 7 re-arms between slices so input and painting get
// through), shows a bar with counts, an estimate of the time left and the
// step's own text, and lets the user stop the work with Esc after a question.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/jobs.h"
#include "app/screen.h"

class App;

// A step run's progress screen is on the App's stack (under its stop
// question, perhaps): the side bar, the title bar's actions and the
// calculator wait meanwhile, so that nothing reaches the screens under it.
bool step_run_showing(const App& app);

// The clocks a slice is measured by, in nanoseconds: the wall clock, and the
// processor time of the thread that runs the steps (which the machine's
// other work does not lengthen). Tests set clocks of their own.
struct SliceClocks {
    std::function<std::int64_t()> wall, cpu;
};
SliceClocks& slice_clocks();

class ProgressScreen : public Screen {
public:
    ProgressScreen(std::string title, StepFn step, std::function<void()> on_done,
                   std::function<void()> on_stop, std::string stop_question, std::uint32_t start_tick);
    ~ProgressScreen() override;

    std::string heading;        // the box heading and the screen's title
    std::string stop_question;  // asked on Esc
    StepState state;
    StepFn step;
    std::function<void()> on_done;  // after the work completed; may be empty
    std::function<void()> on_stop;  // after the work was stopped or failed; may be empty
    std::uint32_t start_tick;
    bool paused = false;    // the stop question is showing
    bool finished = false;  // ended (once)

    // Longest slice of work between two turns of the event loop (a run may
    // ask for shorter ones through its state's slice_ms; the user's input
    // waiting ends a slice after the step running).
    static constexpr int kSliceMs = 100;

    // Whether a slice that has run `wall_ns` so far, `cpu_ns` of it on the
    // processor, takes one more step: not once its time is up, nor when a
    // step as long as the longest seen lately (`recent_ns`, processor time:
    // see recent_step_ns) would take it past. A run whose steps differ in
    // length (a few that write, many that read) so ends its slices in time.
    static bool slice_goes_on(std::int64_t wall_ns, std::int64_t cpu_ns, std::int64_t recent_ns, int slice_ms);

    // How many slices before the running one a step's length is remembered
    // for: after one long step, a run of short ones shares slices again
    // once this many slices have passed without one so long.
    static constexpr std::size_t kRememberedSlices = 2;

    // The longest step lately: of the running slice so far (`slice_ns`) and
    // of the last kRememberedSlices slices before it.
    std::int64_t recent_step_ns(std::int64_t slice_ns) const;

    std::string title() override { return heading; }
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key& k) override;
    bool is_popup() override { return true; }
    bool is_editing() override { return true; }

    // One slice of steps (timer 7).
    void run_slice();
    // Ends the run once: off the stack, then the completion (ok) or the stop
    // callback; a non-empty message is shown as an error.
    void finish(bool ok, const std::string& message);

    // The texts the box shows.
    std::string count_text() const;
    std::string time_text(std::uint32_t now) const;
    std::string hint_text() const;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The longest step of each of the last slices, processor time, the
    // latest at [0].
    std::int64_t slice_longest_ns_[kRememberedSlices] = {};
};
