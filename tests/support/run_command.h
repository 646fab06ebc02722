#pragma once
// Running the outside checking programs of the tests (qpdf, hledger, sqlite3,
// python3, LibreOffice ...): a command line of the test's own making and its
// output. A program that crashes on its own is run once more.
#include <sys/wait.h>
#include <array>
#include <csignal>
#include <cstdio>
#include <string>

namespace testsupport {

struct CommandRun {
    int status = -1;     // exit status; -1 when the command could not run or was killed
    std::string output;  // standard output and standard error together
    int signal = 0;      // the signal that ended the program, 0 when it ended by itself
};

// Runs a fixed command line through the shell, once.
inline CommandRun run_command_once(const std::string& command) {
    CommandRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int st = pclose(p);
    if (WIFEXITED(st)) {
        r.status = WEXITSTATUS(st);
        // The shell (and timeout, and LibreOffice's launcher) report a program
        // killed by signal n as the exit status 128 + n.
        if (r.status > 128 && r.status < 128 + NSIG) r.signal = r.status - 128;
    } else if (WIFSIGNALED(st)) {
        r.signal = WTERMSIG(st);
    }
    return r;
}

// True when the program fell over on its own rather than answered: killed by
// a signal, or failed without a word of output.
inline bool crashed_on_its_own(const CommandRun& r) {
    return r.signal != 0 || (r.status != 0 && r.output.find_first_not_of(" \t\r\n") == std::string::npos);
}

// Runs a fixed command line of the test's own making through the shell. An
// outside program that crashes on its own (LibreOffice aborting on a first
// start, say) is run once more, with the first attempt's output shown; a
// wrong answer is never run again.
inline CommandRun run_command(const std::string& command) {
    CommandRun r = run_command_once(command);
    if (!crashed_on_its_own(r)) return r;
    std::printf(
        "[ outside ] crashed on its first run (exit status %d, signal %d), run once more: %s\n"
        "[ outside ] its output was:\n%s\n",
        r.status, r.signal, command.c_str(), r.output.c_str());
    std::fflush(stdout);
    return run_command_once(command);
}

// True when the program is on the PATH.
inline bool have_program(const std::string& program) {
    return run_command_once("command -v " + program + " >/dev/null").status == 0;
}

}  // namespace testsupport
