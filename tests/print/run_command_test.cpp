// The outside-program runner of the tests: a program that crashes on its own
// (killed by a signal, or failing without a word) is run once more with its
// first output shown; a wrong answer or a quiet success runs once.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

struct Case {
    const char* name;
    const char* first;   // shell text of the first run
    const char* second;  // shell text of every later run
    int status;          // the status the test sees
    int signal;          // the signal it sees
    const char* output;  // the output it sees
    int runs;            // how many times the command ran
    bool shown;          // the first run's output was printed
};

TEST(RunCommand, RunsAProgramThatCrashedOnItsOwnOnceMore) {
    const Case cases[] = {
        {"killed by a signal, then answers", "echo half; kill -KILL $$", "echo answer", 0, 0, "answer\n", 2,
         true},
        {"a child killed, reported by the shell as 128+n", "echo half; sh -c 'kill -TERM $$'", "echo answer",
         0, 0, "answer\n", 2, true},
        {"failed without output, then answers", "exit 3", "echo answer", 0, 0, "answer\n", 2, true},
        {"crashes every time: the second crash is seen", "kill -KILL $$", "kill -KILL $$", -1, 9, "", 2,
         true},
        {"a wrong answer is not run again", "echo wrong; exit 1", "echo answer", 1, 0, "wrong\n", 1, false},
        {"a quiet success runs once", "true", "echo answer", 0, 0, "", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string runs = dir.str("runs");
        const std::string command = "echo run >> '" + runs + "'; if [ \"$(wc -l < '" + runs +
                                    "')\" -eq 1 ]; then " + c.first + "; else " + c.second + "; fi";
        testing::internal::CaptureStdout();
        const testsupport::CommandRun r = testsupport::run_command(command);
        const std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.signal, c.signal);
        EXPECT_EQ(r.output, c.output);
        const std::string ran = testsupport::read_file(runs);
        EXPECT_EQ(std::count(ran.begin(), ran.end(), '\n'), c.runs);
        EXPECT_EQ(shown.find("crashed on its first run") != std::string::npos, c.shown) << shown;
        if (std::string(c.first).rfind("echo half", 0) == 0) {
            EXPECT_NE(shown.find("half"), std::string::npos) << shown;
        }
    }
}

TEST(RunCommand, HaveProgramFindsOnlyProgramsOnThePath) {
    EXPECT_TRUE(testsupport::have_program("sh"));
    EXPECT_FALSE(testsupport::have_program("kp-no-such-program"));
}

}  // namespace
