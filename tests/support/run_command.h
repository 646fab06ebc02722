#pragma once
// Running the outside checking programs of the tests (qpdf, hledger, sqlite3,
// python3 ...): a command line of the test's own making and its output.
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace testsupport {

struct CommandRun {
    int status = -1;     // exit status; -1 when the command could not run
    std::string output;  // standard output and standard error together
};

// Runs a fixed command line of the test's own making through the shell.
inline CommandRun run_command(const std::string& command) {
    CommandRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// True when the program is on the PATH.
inline bool have_program(const std::string& program) {
    return run_command("command -v " + program + " >/dev/null").status == 0;
}

}  // namespace testsupport
