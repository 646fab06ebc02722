// Backups and restores killed at random moments (SIGKILL) leave whole
// companies only: every books.db of the data folder and every ".db" of the
// backup folder passes the company check and SQLite's integrity check. A
// restore's half-made folder holds no books.db, so it is no company.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "app/shell_ops.h"
#include "tests/app/shell/slow/slow_util.h"
#include "tests/support/app_harness.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Runs work in a child; kills it after `delay` unless it ended first.
// Returns true when the kill came before the end.
template <class Work>
bool run_and_kill(Work work, std::chrono::microseconds delay) {
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    std::this_thread::sleep_for(delay);
    const bool killed = kill(pid, SIGKILL) == 0;
    int status = 0;
    waitpid(pid, &status, 0);
    return killed && WIFSIGNALED(status);
}

// How long the work takes when nothing stops it.
template <class Work>
std::chrono::microseconds duration_of(Work work) {
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0);
}

void expect_whole(const fs::path& data, const fs::path& backups) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data, ec)) {
        const fs::path db = e.path() / "books.db";
        if (!fs::exists(db)) continue;  // a claimed folder without a company
        EXPECT_EQ(shelltest::company_problem(db.string()), "") << db;
    }
    for (const auto& e : fs::directory_iterator(backups, ec)) {
        if (e.path().extension() == ".db") {
            EXPECT_EQ(shelltest::company_problem(e.path().string()), "") << e.path();
        }
    }
}

}  // namespace

TEST(ShellCrash, KilledBackupsAndRestoresLeaveWholeCompaniesOnly) {
    testsupport::AppHarness h;
    App& app = h.app();
    const std::string path = shelltest::bulky_company(app.data_dir, "Omega Crash", 24);
    const std::string label = "Omega Crash (" + fs::path(path).parent_path().filename().string() + ")";
    const fs::path backups = h.home() / "Backups";
    const std::string source = backup_to(app, label, backups.string());
    ASSERT_TRUE(fs::exists(source));

    // Each run backs up into a folder of its own, so that no run meets the
    // name of an earlier copy made in the same second and ends at once.
    int folder = 0;
    auto backup = [&] { backup_to(app, label, (backups / ('k' + std::to_string(folder))).string()); };
    auto restore = [&] { restore_file(app, source); };
    const auto backup_time = duration_of(backup);
    const auto restore_time = duration_of(restore);
    std::fprintf(stderr, "backup %lld us, restore %lld us\n", static_cast<long long>(backup_time.count()),
                 static_cast<long long>(restore_time.count()));

    std::mt19937 rng(12345);
    int kills = 0;
    constexpr int kRuns = 40;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        const bool is_backup = run % 2 == 0;
        const auto span = is_backup ? backup_time : restore_time;
        std::uniform_int_distribution<long long> pick(0, span.count());
        const auto delay = std::chrono::microseconds(pick(rng));
        folder = run + 1;
        if (is_backup) kills += run_and_kill(backup, delay);
        else kills += run_and_kill(restore, delay);
        expect_whole(app.data_dir, backups);
        expect_whole(app.data_dir, backups / ('k' + std::to_string(folder)));
    }
    std::fprintf(stderr, "%d of %d runs killed while they worked\n", kills, kRuns);
    // Most kills land while the work runs; a busy machine may stretch a few
    // runs past their measured time, so a quarter is the floor.
    EXPECT_GE(kills, kRuns / 4);
    // The companies that did finish are whole and listed; the others are not companies.
    for (const CompanyInfo& c : list_companies(app.data_dir)) EXPECT_EQ(c.name, "Omega Crash");
}
