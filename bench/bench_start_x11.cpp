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

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kReportFd = 3;           // the fd the program writes its line to
constexpr int kFrameWaitMs = 20000;    // a start that takes longer has failed

// A file descriptor closed when it goes.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// A pipe whose ends are above the standard and report fds, close-on-exec.
void make_pipe(Fd& read_end, Fd& write_end) {
    int p[2];
    if (::pipe(p) != 0) throw std::runtime_error("pipe failed");
    read_end.fd = ::fcntl(p[0], F_DUPFD_CLOEXEC, 10);
    write_end.fd = ::fcntl(p[1], F_DUPFD_CLOEXEC, 10);
    ::close(p[0]);
    ::close(p[1]);
}

// Reads until a newline, or until `ms` pass without one; "" then.
std::string read_line(int fd, int ms) {
    std::string out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.empty() || out.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
        char buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return {};
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

std::vector<char*> c_args(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts `args` with its standard output and error going nowhere and the fd
// `report` (when >= 0) as fd 3; throws when it cannot be started.
pid_t spawn(std::vector<std::string> args, std::vector<std::string> env, int report) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (report >= 0) posix_spawn_file_actions_adddup2(&fa, report, kReportFd);
    std::vector<char*> argv = c_args(args);
    std::vector<char*> envp = c_args(env);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
    return pid;
}

// Kills the process; returns the CPU time it used, in ms (all its threads).
double stop(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

// Xvfb on a free display, for the whole run of the benchmark.
class XServer {
public:
    XServer() {
        Fd r, w;
        make_pipe(r, w);
        // Xvfb writes its display number to the fd -displayfd names: that fd
        // must stay open across exec.
        ::fcntl(w.fd, F_SETFD, 0);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        // -noreset: a desktop's X server keeps running between programs. By
        // default Xvfb starts afresh whenever its last client leaves, reloading
        // its GL driver and compiling its keymap again, which the next start
        // would wait for.
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(w.fd), "-screen", "0", "1600x900x24", "-nolisten",
                      "tcp", "-noreset"},
                     env, -1);
        ::close(w.fd);
        w.fd = -1;
        const std::string line = read_line(r.fd, 10000);
        if (line.empty()) {
            stop(pid_);
            pid_ = -1;
            throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
        }
        display_ = ":" + line.substr(0, line.find('\n'));
    }
    ~XServer() {
        if (pid_ > 0) stop(pid_);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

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
