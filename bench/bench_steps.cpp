// bench-links: app
// Step runs behind the progress screen on the headless window: how long the
// longest slice keeps the window from its events, and what the run costs per
// step beyond the step itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/app.h"
#include "app/progress_screen.h"
#include "platform/headless.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double longest_slice_ms = 0;
    int slices = 0;
    double total_ms = 0;
};

// Runs `total` steps, each calling `work`, behind a progress screen and
// measures every turn of the event loop that ran a slice.
template <class Work>
Run run_steps(int total, Work work) {
    static const std::string home = [] {
        auto dir = std::filesystem::temp_directory_path() / "kp-bench-steps";
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    ::setenv("KESTOPLEN_HOME", home.c_str(), 1);

    plat::Headless win(1280, 800);
    auto app = std::make_unique<App>();
    win.set_handler([&](const plat::Event& e) { app->handle_event(e); });
    app->start(win, {});
    app->sounds = false;
    win.pump();

    bool finished = false;
    app->run_steps(
        "Benchmark",
        [&, n = 0](StepState& s) mutable {
            work();
            s.total = total;
            s.done = ++n;
            return n < total;
        },
        [&] { finished = true; }, [&] { finished = true; }, "Stop?");

    Run r;
    const auto t0 = Clock::now();
    win.advance(29);
    while (!finished) {
        const auto s0 = Clock::now();
        win.advance(1);  // one slice, then the repaint
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - s0).count();
        r.longest_slice_ms = std::max(r.longest_slice_ms, ms);
        ++r.slices;
    }
    r.total_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    app->shutdown();
    return r;
}

// 100,000 steps that do nothing: the cost of the run itself.
void BM_NoOpSteps(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    Run last;
    for (auto _ : state) last = run_steps(total, [] {});
    state.counters["ns_per_step"] = last.total_ms * 1e6 / total;
    state.counters["longest_slice_ms"] = last.longest_slice_ms;
    state.counters["slices"] = last.slices;
}
BENCHMARK(BM_NoOpSteps)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Steps of about 50 us: the run spans several slices; none may keep the
// window waiting much beyond 100 ms.
void BM_BusySteps(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    Run last;
    for (auto _ : state) {
        last = run_steps(total, [] {
            const auto until = Clock::now() + std::chrono::microseconds(50);
            while (Clock::now() < until) {
            }
        });
    }
    state.counters["longest_slice_ms"] = last.longest_slice_ms;
    state.counters["slices"] = last.slices;
    state.counters["us_per_step"] = last.total_ms * 1e3 / total;
}
BENCHMARK(BM_BusySteps)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
