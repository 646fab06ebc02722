/*
 * Tests the crash log by writing entries directly and by really crashing. Each crash happens in a
 * forked child that installs the handlers, so the test process survives and reads the log
 * afterwards. The child's wait status must still name the original signal, which shows that the
 * handlers log the crash and then let the process die of it. One pattern, kEntry, describes the
 * two-line entry that the format and segfault tests take apart.
 */
#include "app/crashlog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/test_support.h"

using testsupport::TempDir;

namespace {

// Runs `body` in a child process with the crash handlers installed and returns
// the child's wait status.
template <class F>
int run_child(const std::string& log, F body) {
    // Everything set up in the child stays there, so the handlers never touch the test process. A
    // body that returns ends in _exit(0), which skips the remaining tests and exit handlers and
    // makes the WIFSIGNALED checks fail.
    pid_t pid = ::fork();
    if (pid == 0) {
        // Keep the child's own crash message off the test output.
        std::freopen("/dev/null", "w", stderr);
        crash::set_log_path(log);
        // Marks the child's main thread as the window thread; a thread started by the body is then
        // logged as background.
        crash::set_ui_thread();
        crash::set_last_action("key vk=13 ch=0 ctrl=0 alt=0 on Gateway");
        crash::install_handlers();
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

int* volatile g_null = nullptr;

// The store through null is the crash under test: the sanitizers must let it through.
[[gnu::noinline, gnu::no_sanitize("undefined")]] void write_through_null() {
    int* p = g_null;  // read at run time, so the store cannot be optimised away
    *p = 1;
}

// Groups: 1 the message, 2 the code as eight upper-case hex digits, 3 the address, 4 the last
// action. The offset must be present but is not captured.
const std::regex kEntry(
    R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] (.*) code=0x([0-9A-F]{8}) addr=(\(nil\)|0x[0-9a-f]+) offset=0x[0-9a-f]+\n  last action: (.*)\n)");

}  // namespace

TEST(CrashLog, EntryFormat) {
    TempDir dir;
    crash::set_log_path(dir.str("crash.log"));
    crash::set_last_action("key vk=0 ch=97 ctrl=0 alt=0 on Select Company");
    crash_log_line("ERROR boom", 0, nullptr);
    crash_log_line("PAINT ERROR", 0xC0000005, reinterpret_cast<const void*>(0x1234));
    std::string log = testsupport::read_file(dir.path() / "crash.log");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, kEntry)) << log;
    EXPECT_EQ(m[1], "ERROR boom");
    EXPECT_EQ(m[2], "00000000");
    EXPECT_EQ(m[3], "(nil)");
    EXPECT_EQ(m[4], "key vk=0 ch=97 ctrl=0 alt=0 on Select Company");
    EXPECT_NE(log.find("] PAINT ERROR code=0xC0000005 addr=0x1234 offset=0x"), std::string::npos) << log;
    // Appended, never rewritten.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4);
}

TEST(CrashLog, UnwritableLogLosesEntrySilently) {
    crash::set_log_path("/nonexistent-folder/crash.log");
    EXPECT_NO_THROW(crash_log_line("ERROR x", 0, nullptr));
}

// Only the kept length is checked: 511 of 5000 characters.
TEST(CrashLog, LongLastActionIsCut) {
    crash::set_last_action(std::string(5000, 'a'));
    EXPECT_EQ(crash::last_action().size(), 511u);
}

// The code is the signal number, 11 for SIGSEGV, in hex. The store goes to address zero, yet addr
// must not be (nil), so it cannot simply be the address written to. The stack line must end the
// log.
TEST(CrashLog, SegfaultOnWindowThreadWritesEntryAndStack) {
    TempDir dir;
    std::string log = dir.str("crash.log");
    int status = run_child(log, [] { write_through_null(); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::string text = testsupport::read_file(log);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, kEntry)) << text;
    EXPECT_EQ(m[1], "CRASH");
    EXPECT_EQ(m[2], "0000000B");
    EXPECT_NE(m[3], "(nil)");
    EXPECT_EQ(m[4], "key vk=13 ch=0 ctrl=0 alt=0 on Gateway");
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n  thread \d+ \(window\), stack:( [0-9a-f]+)*\n$)"))) << text;
}

TEST(CrashLog, CrashOnJobThreadSaysBackground) {
    TempDir dir;
    std::string log = dir.str("crash.log");
    int status = run_child(log, [] {
        // raise() signals the calling thread, so the handler runs on t and not on the marked
        // thread.
        std::thread t([] { std::raise(SIGFPE); });
        t.join();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGFPE);
    std::string text = testsupport::read_file(log);
    EXPECT_NE(text.find("] CRASH code=0x00000008 "), std::string::npos) << text;
    EXPECT_NE(text.find(" (background), stack:"), std::string::npos) << text;
}

TEST(CrashLog, AbortAndBusErrorAreCaught) {
    for (int sig : {SIGABRT, SIGBUS, SIGILL}) {
        // A fresh folder per signal, so an entry from an earlier round cannot pass for this one.
        TempDir dir;
        std::string log = dir.str("crash.log");
        int status = run_child(log, [sig] { std::raise(sig); });
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
        char code[32];
        // Built from the constant because signal numbers differ between platforms.
        std::snprintf(code, sizeof code, "] CRASH code=0x%08X ", sig);
        EXPECT_NE(testsupport::read_file(log).find(code), std::string::npos) << sig;
    }
}

TEST(CrashLog, UncaughtExceptionWritesOneEntry) {
    TempDir dir;
    std::string log = dir.str("crash.log");
    int status = run_child(log, [] {
        // An exception that leaves a thread's function calls std::terminate, which aborts; hence
        // SIGABRT below.
        std::thread t([] { throw std::runtime_error("nobody catches this"); });
        t.join();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    std::string text = testsupport::read_file(log);
    EXPECT_NE(text.find(std::string("] ") + crash::uncaught_message + " code=0x00000000 addr=(nil) "),
              std::string::npos)
        << text;
    // This also means that uncaught_message itself must not contain "CRASH".
    EXPECT_EQ(text.find("CRASH"), std::string::npos) << "the abort that follows is not logged again";
}

// After an overflow the normal stack has no room for a handler, so the entry appears only if the
// handler has a stack of its own.
TEST(CrashLog, StackOverflowIsLoggedFromTheAlternateStack) {
    TempDir dir;
    std::string log = dir.str("crash.log");
    int status = run_child(log, [] {
        struct R {
            [[gnu::noinline]] static int down(int n) {
                // Each call takes at least 4096 bytes, so an 8 MB stack is used up after about
                // 2000 calls. Reading pad after the call keeps it from becoming a loop.
                volatile char pad[4096];
                pad[0] = static_cast<char>(n);
                if (n < 0) return 0;  // never: keeps the compiler from seeing endless recursion
                return down(n + 1) + pad[0];
            }
        };
        R::down(0);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_NE(testsupport::read_file(log).find("] CRASH code=0x0000000B "), std::string::npos);
}
