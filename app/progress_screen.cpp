#include "app/progress_screen.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/numbers.h"

ProgressScreen::ProgressScreen(std::string title, StepFn step, std::function<void()> on_done,
                               std::function<void()> on_stop, std::string stop_question,
                               std::uint32_t start_tick)
    : heading(std::move(title)),
      stop_question(std::move(stop_question)),
      step(std::move(step)),
      on_done(std::move(on_done)),
      on_stop(std::move(on_stop)),
      start_tick(start_tick) {}

ProgressScreen::~ProgressScreen() { *alive_ = false; }

SliceClocks& slice_clocks() {
    static SliceClocks clocks{
        [] {
            return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                 std::chrono::steady_clock::now().time_since_epoch())
                                                 .count());
        },
        [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
        }};
    return clocks;
}

bool ProgressScreen::slice_goes_on(std::int64_t wall_ns, std::int64_t cpu_ns, std::int64_t recent_ns,
                                   int slice_ms) {
    const std::int64_t budget = std::int64_t{slice_ms} * 1000000;
    return wall_ns < budget && cpu_ns + recent_ns < budget;
}

std::int64_t ProgressScreen::recent_step_ns(std::int64_t slice_ns) const {
    std::int64_t out = slice_ns;
    for (std::int64_t ns : slice_longest_ns_) out = std::max(out, ns);
    return out;
}

void ProgressScreen::run_slice() {
    if (finished || paused) return;
    const SliceClocks& clocks = slice_clocks();
    const std::int64_t wall0 = clocks.wall(), cpu0 = clocks.cpu();
    // The outcome is taken inside the handler and acted on outside it, so
    // that nothing finish() runs can be mistaken for a failing step.
    bool more = true;
    std::string failure;
    try {
        // The budget is read after each step: a step may set it on its first.
        const auto budget = [this] { return state.slice_ms > 0 ? std::min(state.slice_ms, kSliceMs) : kSliceMs; };
        // A key, a click or the pointer waiting ends the slice after the
        // step running: it is answered before the run goes on.
        plat::Platform* window = app ? app->window : nullptr;
        // The same ends a step that times its calls, after the call under way.
        const StepInputProbe probe([window] { return window && window->input_waiting(); });
        std::int64_t cpu = cpu0, longest = 0;
        do {
            if (!step) throw std::bad_function_call();
            more = step(state);
            const std::int64_t now = clocks.cpu();
            longest = std::max(longest, now - cpu);
            cpu = now;
        } while (more && slice_goes_on(clocks.wall() - wall0, cpu - cpu0, recent_step_ns(longest), budget()) &&
                 !(window && window->input_waiting()));
        // Remembered for the next slices (a step that failed ends the run).
        std::move_backward(slice_longest_ns_, slice_longest_ns_ + kRememberedSlices - 1,
                           slice_longest_ns_ + kRememberedSlices);
        slice_longest_ns_[0] = longest;
    } catch (const std::exception& e) {
        failure = *e.what() ? e.what() : "Stopped: unknown error";
    } catch (...) {
        failure = "Stopped: unknown error";
    }
    if (!failure.empty()) {
        finish(false, failure);
        return;
    }
    if (!more) {
        finish(true, "");
        return;
    }
    App* a = app;
    a->invalidate();
    if (a->window) a->window->set_timer(kTimerSteps, 1);
}

void ProgressScreen::finish(bool ok, const std::string& message) {
    if (finished) return;
    finished = true;
    // Everything needed afterwards is copied: once off the stack this screen
    // may be destroyed by what the callbacks do.
    App* a = app;
    auto done = on_done;
    auto stop = on_stop;
    const std::string msg = message;
    try {
        a->remove_screen(this);
    } catch (const std::exception& e) {
        // The screen under it failed to reload; the run still ends properly.
        a->show_message(e.what(), true);
    }
    try {
        if (ok) {
            if (done) done();
            a->play_sound(3);
        } else if (stop) {
            stop();
        }
    } catch (const std::exception& e) {
        a->show_message(e.what(), true);
    }
    if (!msg.empty()) a->show_message(msg, true);
    // A run that was started under this one (an upgrade under the page's own
    // figures) goes on: the timer was this run's and ended with it.
    if (a->window && step_run_showing(*a)) a->window->set_timer(kTimerSteps, 1);
    a->invalidate();
}

bool ProgressScreen::key(const Key& k) {
    if (k.vk == plat::VK_ESCAPE && k.ch == 0 && !k.ctrl && !k.alt && !paused && !finished) {
        paused = true;
        std::weak_ptr<bool> alive = alive_;
        App* a = app;
        a->confirm(
            stop_question,
            [this, alive] {
                if (auto p = alive.lock(); p && *p) finish(false, "");
            },
            [this, alive, a] {
                if (auto p = alive.lock(); !p || !*p) return;
                paused = false;
                if (a->window) a->window->set_timer(kTimerSteps, 1);
            });
    }
    return true;
}

namespace {

double fraction(const StepState& s) {
    if (s.total <= 0) return 0;
    return std::min(1.0, static_cast<double>(s.done) / s.total);
}

}  // namespace

std::string ProgressScreen::count_text() const {
    if (state.total <= 0) return "Starting...";
    const int pct = static_cast<int>(fraction(state) * 100);
    return int_text(state.done) + " of " + int_text(state.total) + "  (" + std::to_string(pct) + "%)";
}

std::string ProgressScreen::time_text(std::uint32_t now) const {
    const double e = static_cast<std::uint32_t>(now - start_tick) / 1000.0;
    if (!(state.done > 0 && state.done < state.total && e > 0.3)) return {};
    const long s = std::lround(e / state.done * (state.total - state.done));
    std::string out;
    if (s >= 60) {
        out = std::to_string(s / 60) + " min " + std::to_string(s % 60) + " sec left";
    } else {
        out = std::to_string(std::max(1L, s)) + " sec left";
    }
    return out + "   (" + std::to_string(static_cast<long>(e)) + " sec so far)";
}

std::string ProgressScreen::hint_text() const {
    return state.text.empty() ? "Esc: stop" : state.text + "      Esc: stop";
}

void ProgressScreen::paint(Painter& p, const plat::Rect& rc) {
    const int L = rc.x1, T = rc.y1, R = rc.x2, B = rc.y2;
    const int x = ((R - L) - 560) / 2;
    const int c = ((B - T) - 150) / 2;
    const int y = c < 100 ? T + 40 : T + c - 60;

    p.fill(x + 4, y + 4, 560, 150, theme_shadow);
    p.fill(x, y, 560, 150, theme_card);
    p.frame(x, y, 560, 150, theme_accent);
    p.fill(x, y, 560, 3, theme_accent);

    p.text(x + 24, y + 14, 512, 26, heading, theme_accent_dark, 4, 'l');

    p.fill(x + 24, y + 52, 512, 18, theme_tint);
    p.frame(x + 24, y + 52, 512, 18, theme_border);
    if (state.total > 0) {
        const double f = static_cast<double>(state.done) / state.total;
        if (f >= 1) {
            p.fill(x + 25, y + 53, 510, 16, theme_accent_light);
        } else if (f > 0) {
            p.fill(x + 25, y + 53, std::max(2, static_cast<int>(510 * f)), 16, theme_accent_light);
        }
    }

    p.text(x + 24, y + 76, 256, 20, count_text(), theme_text, 1, 'l');
    p.text(x + 280, y + 76, 256, 20, time_text(app->tick_count()), theme_muted, 2, 'r');
    p.text(x + 24, y + 102, 512, 20, hint_text(), theme_muted, 2, 'l');
}
