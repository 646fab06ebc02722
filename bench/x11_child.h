#pragma once
// What the benchmarks that start the real program under an X server of their
// own share: file descriptors and pipes, starting and killing a child
// process, and Xvfb on a free display.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

constexpr int kReportFd = 3;  // the fd the program writes its lines to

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
inline void make_pipe(Fd& read_end, Fd& write_end) {
    int p[2];
    if (::pipe(p) != 0) throw std::runtime_error("pipe failed");
    read_end.fd = ::fcntl(p[0], F_DUPFD_CLOEXEC, 10);
    write_end.fd = ::fcntl(p[1], F_DUPFD_CLOEXEC, 10);
    ::close(p[0]);
    ::close(p[1]);
}

// Reads until a newline, or until `ms` pass without one; "" then.
inline std::string read_line(int fd, int ms) {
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

inline std::vector<char*> c_args(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts `args` with its standard output and error going nowhere and the fd
// `report` (when >= 0) as fd 3; throws when it cannot be started.
inline pid_t spawn(std::vector<std::string> args, std::vector<std::string> env, int report) {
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
inline double stop(pid_t pid) {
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

}  // namespace bench
