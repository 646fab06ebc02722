// bench-links:
// Start-up of the real program: the kestoplen binary started as a child
// process under an X server of the benchmark's own (Xvfb), timed from just
// before it is started to its first frame on the display, with the number of
// shared libraries it has loaded by then. The program reports that frame on
// the pipe KP_FIRST_FRAME_FD names (platform/sdl_platform.cpp). Unlike
// bench_startup, this counts loading the program and its libraries, SDL's
// start on a real display and the fonts' first use.
//
// Each repetition is one start; read the median. Start-up is mostly waiting
// on the kernel and the X server, so a busy machine slows it down: the load
// average at the start is shown as the counter "load1", and the CPU time
// the program used as "cpu_ms", which waiting does not add to. KP_BENCH_PROGRAM
// names another binary to time instead (an older build, for a before/after).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "x11_child.h"

namespace {

using bench::Fd;
using bench::kReportFd;
using bench::spawn;
using bench::stop;
using bench::XServer;
using bench::make_pipe;
using bench::read_line;

constexpr int kFrameWaitMs = 20000;  // a start that takes longer has failed

std::filesystem::path& home_folder() {
    static std::filesystem::path p;
    return p;
}

const XServer& x_server() {
    static XServer x;
    return x;
}

std::string program() {
    if (const char* p = std::getenv("KP_BENCH_PROGRAM"); p && *p) return p;
    return KP_PROGRAM;
}

// The distinct shared libraries mapped into the process.
int count_libraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libs;
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        const std::string name = path.substr(path.rfind('/') + 1);
        const auto so = name.find(".so");
        if (so != std::string::npos && (so + 3 == name.size() || name[so + 3] == '.')) libs.insert(path);
    }
    return static_cast<int>(libs.size());
}

struct Start {
    double ms = 0;
    double cpu_ms = 0;  // CPU time used, which waiting for a busy machine does not add to
    int libraries = 0;
};

// One start of the program to its first frame; the program is then killed.
Start start_once() {
    if (home_folder().empty()) {
        home_folder() = std::filesystem::temp_directory_path() / ("kp-bench-x11-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home_folder());
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string name = v.substr(0, v.find('='));
        if (name != "DISPLAY" && name != "KESTOPLEN_HOME" && name != "KP_FIRST_FRAME_FD" && name != "SDL_VIDEODRIVER")
            env.push_back(v);
    }
    env.push_back("DISPLAY=" + x_server().display());
    env.push_back("KESTOPLEN_HOME=" + home_folder().string());
    env.push_back("KP_FIRST_FRAME_FD=" + std::to_string(kReportFd));

    Fd r, w;
    make_pipe(r, w);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = spawn({program()}, env, w.fd);
    ::close(w.fd);
    w.fd = -1;
    const std::string line = read_line(r.fd, kFrameWaitMs);
    const auto t1 = std::chrono::steady_clock::now();
    Start s;
    s.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    s.libraries = count_libraries(pid);
    s.cpu_ms = stop(pid);  // idle after its first frame: this is the CPU time to it
    if (line.empty()) throw std::runtime_error(program() + " showed no first frame");
    return s;
}

double load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

void run_starts(benchmark::State& state) {
    try {
        x_server();
    } catch (const std::exception& ex) {
        state.SkipWithError(ex.what());
        return;
    }
    const double load = load_average();
    Start last;
    for (auto _ : state) {
        try {
            last = start_once();
        } catch (const std::exception& ex) {
            state.SkipWithError(ex.what());
            return;
        }
        state.SetIterationTime(last.ms / 1000.0);
    }
    state.counters["cpu_ms"] = last.cpu_ms;
    state.counters["libraries"] = last.libraries;
    state.counters["load1"] = load;
}

// The first start of the run: the program's files may not be in the page
// cache yet, and its home folder is new.
void BM_FirstStartX11(benchmark::State& state) { run_starts(state); }
BENCHMARK(BM_FirstStartX11)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Later starts, one a repetition: the median is the figure.
void BM_StartToFirstFrameX11(benchmark::State& state) { run_starts(state); }
BENCHMARK(BM_StartToFirstFrameX11)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!home_folder().empty()) {
        std::error_code ec;
        std::filesystem::remove_all(home_folder(), ec);
    }
    return 0;
}
