// bench-links: app
// Start-up to the first painted frame on the headless back end: building the
// App, reading the settings, making the window, pushing the first screen and
// painting it once. The first run in the process also pays for loading the
// fonts; later runs show the steady cost.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "app/app.h"
#include "platform/headless.h"

namespace {

std::string bench_home() {
    static std::string home = [] {
        auto p = std::filesystem::temp_directory_path() / ("kp-bench-startup-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        ::setenv("KESTOPLEN_HOME", p.c_str(), 1);
        return p.string();
    }();
    return home;
}

void start_once() {
    plat::Headless platform(1600, 900);
    platform.set_work_area({0, 0, 1600, 900});
    App app;
    platform.set_handler([&](const plat::Event& e) { app.handle_event(e); });
    app.start(platform, {});
    while (platform.paints() == 0 && platform.pump() > 0) {
    }
    if (platform.paints() == 0) std::abort();
    app.shutdown();
}

void BM_StartupFirstRun(benchmark::State& state) {
    bench_home();
    for (auto _ : state) start_once();
}
// Registered first so that it runs first: fonts are not loaded yet.
BENCHMARK(BM_StartupFirstRun)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstFrame(benchmark::State& state) {
    bench_home();
    for (auto _ : state) start_once();
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(bench_home(), ec);
    return 0;
}
