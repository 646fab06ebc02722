// Opening files and addresses: the target reaches xdg-open as one argument,
// untouched by any shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Puts a small shell script named xdg-open first on PATH, has plat::run_xdg_open start it, and
// compares what the script wrote down with the arguments it should have received. The environment
// is the only link between test and script: PATH decides which opener is found and KP_XDG_OUT
// tells it where to write. Both are process-wide, so TearDown puts PATH back and removes the
// other.
class XdgOpen : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string old_path;
    void SetUp() override {
        const char* p = std::getenv("PATH");
        old_path = p ? p : "";
        // A stand-in xdg-open that records its arguments.
        fs::create_directories(dir.path() / "bin");
        std::string script = dir.str("bin/xdg-open");
        // The script writes the argument count, then each argument in brackets. It fills a .tmp
        // file and renames it, so recorded(), which waits only for args.txt to exist, cannot read
        // a half-written one.
        testsupport::write_file(script,
                                "#!/bin/sh\n"
                                "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; }"
                                " > \"$KP_XDG_OUT.tmp\" && mv \"$KP_XDG_OUT.tmp\" \"$KP_XDG_OUT\"\n");
        chmod(script.c_str(), 0755);
        setenv("PATH", (dir.str("bin") + ":/usr/bin:/bin").c_str(), 1);
        setenv("KP_XDG_OUT", dir.str("args.txt").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", old_path.c_str(), 1);
        unsetenv("KP_XDG_OUT");
    }
    std::string recorded() {
        fs::path out = dir.path() / "args.txt";
        const auto until = std::chrono::steady_clock::now() + testsupport::kBlowUpLimit;
        while (!fs::exists(out) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(out) ? testsupport::read_file(out) : std::string("(nothing)");
    }
};

TEST_F(XdgOpen, TargetIsOneArgumentWithoutShellExpansion) {
    // A shell would act on these characters: the semicolon would run touch and create "pwned",
    // which the last check looks for.
    std::string target = "/tmp/My Report; touch " + dir.str("pwned") + " $(id) `id` 'q' \"d\" *";
    ASSERT_TRUE(plat::run_xdg_open(target));
    EXPECT_EQ(recorded(), "1\n[" + target + "]\n");
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
}

TEST_F(XdgOpen, LeadingDashCannotBecomeAnOption) {
    ASSERT_TRUE(plat::run_xdg_open("--help"));
    EXPECT_EQ(recorded(), "1\n[./--help]\n");
}

TEST_F(XdgOpen, MissingOpenerOrEmptyTargetFails) {
    EXPECT_FALSE(plat::run_xdg_open(""));
    setenv("PATH", dir.str("nowhere").c_str(), 1);
    EXPECT_FALSE(plat::run_xdg_open("https://example.com/"));
}

}  // namespace
