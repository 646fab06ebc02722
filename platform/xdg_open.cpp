// Handing a file or an address to the desktop's default program.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"

namespace plat {

bool run_xdg_open(const std::string& target) {
    if (target.empty() || target.find('\0') != std::string::npos) return false;
    // A target starting with '-' would read as an option of xdg-open.
    std::string arg = target[0] == '-' ? "./" + target : target;
    char prog[] = "xdg-open";
    char* argv[] = {prog, arg.data(), nullptr};

    // The exec result comes back through a close-on-exec pipe: end of file
    // means the program started, an errno value means it did not.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        // Fork once more so the opener is not our child and never lingers
        // as a zombie; only async-signal-safe calls from here on.
        close(fds[0]);
        pid_t grandchild = fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                int err = errno;
                (void)!write(fds[1], &err, sizeof err);
            }
            _exit(grandchild < 0 ? 127 : 0);
        }
        setsid();
        signal(SIGPIPE, SIG_DFL);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            if (devnull > STDERR_FILENO) close(devnull);
        }
        execvp(prog, argv);
        int err = errno;
        (void)!write(fds[1], &err, sizeof err);
        _exit(127);
    }
    close(fds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    do {
        n = read(fds[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(fds[0]);
    return n == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace plat
