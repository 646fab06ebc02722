// Links and file addresses for the desktop (percent-encoding, file://) and
// its small helper programs: the default handler of a link scheme
// asked of xdg-mime, and a file list put on the X11 clipboard by xclip. Each
// runs without a shell, with a time limit, its input fed through a socket so
// that a program that stops reading cannot kill us with SIGPIPE.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace plat {

namespace {

struct ProgramRun {
    int status = -1;  // exit status; -1 when it did not start, was killed or took too long
    std::string out;  // standard output, when asked for
};

std::uint64_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

// Runs argv[0] from the PATH with the arguments as they are, `input` on its
// standard input; its standard output is collected when `capture` is set
// (otherwise it and the error output go to /dev/null, so a program that
// leaves a child behind does not keep us reading). Gives up after timeout_ms.
ProgramRun run_program(const std::vector<std::string>& args, std::string_view input, bool capture,
                       int timeout_ms) {
    ProgramRun r;
    if (args.empty()) return r;
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return r;
    if (capture && pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return r;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        signal(SIGPIPE, SIG_DFL);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(in[1], STDIN_FILENO);
        dup2(capture ? out[1] : devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[1]);
    if (capture) close(out[1]);
    if (child < 0) {
        close(in[0]);
        if (capture) close(out[0]);
        return r;
    }
    const std::uint64_t deadline = now_ms() + static_cast<std::uint64_t>(timeout_ms);
    const auto left = [&] {
        const std::uint64_t t = now_ms();
        return t >= deadline ? 0 : static_cast<int>(deadline - t);
    };
    // Feed the input, then close it so the program sees its end.
    std::size_t sent = 0;
    bool late = false;
    while (sent < input.size()) {
        pollfd pf{in[0], POLLOUT, 0};
        if (poll(&pf, 1, left()) <= 0) {
            late = errno != EINTR;
            if (late) break;
            continue;
        }
        const ssize_t n = send(in[0], input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // it stopped reading: its exit status tells the rest
        sent += static_cast<std::size_t>(n);
    }
    close(in[0]);
    if (capture) {
        char buf[4096];
        while (!late) {
            pollfd pf{out[0], POLLIN, 0};
            const int ready = poll(&pf, 1, left());
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) {
                late = true;
                break;
            }
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            if (r.out.size() < 65536) r.out.append(buf, static_cast<std::size_t>(n));
        }
        close(out[0]);
    }
    if (late) kill(child, SIGKILL);
    int status = 0;
    for (;;) {
        const pid_t w = waitpid(child, &status, late ? 0 : WNOHANG);
        if (w == child) break;
        if (w < 0 && errno != EINTR) return r;
        if (w == 0) {
            if (left() == 0) {
                late = true;
                kill(child, SIGKILL);
                continue;
            }
            usleep(2000);
        }
    }
    if (!late && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

}  // namespace

std::string percent_encode(std::string_view text, std::string_view keep) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || keep.find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string file_uri(const std::string& path) { return "file://" + percent_encode(path, "/"); }

std::string uri_list(const std::vector<std::string>& paths) {
    std::string out;
    for (const std::string& p : paths) out += file_uri(p) + "\r\n";
    return out;
}

std::string default_scheme_handler(const std::string& scheme) {
    const ProgramRun r = run_program({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme}, {}, true, 5000);
    if (r.status != 0) return {};
    std::string name = r.out;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
    return name;
}

bool x11_clipboard_put(const std::string& mime, const std::string& data) {
    // xclip reads everything, then leaves a child behind that serves the
    // selection until another program takes it.
    return run_program({"xclip", "-selection", "clipboard", "-t", mime, "-i"}, data, false, 5000).status == 0;
}

}  // namespace plat
