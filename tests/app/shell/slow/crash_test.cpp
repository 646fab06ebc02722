// Backups and restores killed at random moments (SIGKILL) leave whole
// companies only: every books.db of the data folder and every ".db" of the
// backup folder passes the company check and SQLite's integrity check. A
// restore's half-made folder holds no books.db, so it is no company. An
// upgrade of an older company killed at any moment leaves it old or upgraded,
// whole, and the next entry upgrades it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "app/popups.h"
#include "app/progress_screen.h"
#include "app/shell_ops.h"
#include "books/schema.h"
#include "tests/app/shell/shell_fixture.h"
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

    // Kills go on until there are enough of them or the time budget ends;
    // only a wrong state fails, and a handful of kills must have landed.
    std::mt19937 rng(12345);
    int kills = 0, runs = 0;
    constexpr int kWanted = 20, kFewest = 5;
    const auto budget = std::chrono::seconds(testsupport::kSanitized ? 600 : 180);
    const auto started = Clock::now();
    for (int run = 0; kills < kWanted && Clock::now() - started < budget; ++run) {
        ++runs;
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
    std::fprintf(stderr, "%d of %d runs killed while they worked\n", kills, runs);
    EXPECT_GE(kills, kFewest) << "too few kills landed to mean anything";
    // The companies that did finish are whole and listed; the others are not companies.
    for (const CompanyInfo& c : list_companies(app.data_dir)) EXPECT_EQ(c.name, "Omega Crash");
}

namespace {

// Enters the company, answers the upgrade's question with Yes when it is
// asked, and lets the steps run to their end. Returns the status shown.
std::string enter_and_upgrade(testsupport::AppHarness& h, const std::string& path) {
    App& app = h.app();
    app.load_company(path);
    auto* ask = h.top<ConfirmBox>();
    if (ask && ask->question.find("older data structure") != std::string::npos) {
        h.type("y");
        // Until the steps end, wherever their screen lies (an automatic
        // backup of the entry may stand above it for a while).
        for (int i = 0; i < 4000 && step_run_showing(app); ++i) h.advance(150);
    }
    return h.status();
}

// The extra indexes of the company at path that are there.
int extra_indexes(const std::string& path, const std::vector<std::string>& names) {
    db::Database d;
    d.open(path);
    int n = 0;
    for (const std::string& name : names)
        n += static_cast<int>(db::query_int(d, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='" +
                                                   name + "'"));
    return n;
}

}  // namespace

TEST(ShellCrash, KilledUpgradesLeaveTheCompanyWholeAndTheNextEntryUpgradesIt) {
    testsupport::AppHarness h;
    App& app = h.app();
    // Some bulk, so that the copy of the old file takes most of the upgrade.
    const std::string path = shelltest::bulky_company(app.data_dir, "Eta Upgrade", 16);
    const std::vector<std::string> names = make_old_structure(path);
    {
        Books b;
        b.open_company(path);  // opening itself makes some of them
    }
    const int opened_indexes = extra_indexes(path, names);
    ASSERT_LT(opened_indexes, static_cast<int>(names.size()));
    const std::string part = (fs::path(path).parent_path() / "books-before-upgrade.db.part").string();

    auto upgrade = [&] { enter_and_upgrade(h, path); };
    const auto span = duration_of(upgrade);
    std::fprintf(stderr, "upgrade %lld us\n", static_cast<long long>(span.count()));
    make_old_structure(path);

    // Kills go on until there are enough of them or the time is up; only a
    // wrong state fails, and a handful of kills at least must have landed.
    constexpr int kWanted = 40;
    const auto budget = std::chrono::seconds(testsupport::kSanitized ? 300 : 120);
    const auto started = Clock::now();
    std::mt19937 rng(4242);
    std::uniform_int_distribution<long long> pick(0, span.count());
    int runs = 0, kills = 0, in_copy = 0;
    while (kills < kWanted && Clock::now() - started < budget) {
        SCOPED_TRACE(runs);
        ++runs;
        const bool killed = run_and_kill(upgrade, std::chrono::microseconds(pick(rng)));
        kills += killed;
        in_copy += killed && fs::exists(part);
        // Old or upgraded, never between: the indexes the upgrade made
        // before the kill went with it (those the entry itself makes may stay).
        ASSERT_EQ(shelltest::company_problem(path), "");
        int version = 0;
        {
            Books b;
            b.open_company(path);
            version = b.data_version();
        }
        if (version == 3) {
            EXPECT_LE(extra_indexes(path, names), opened_indexes);
        } else {
            EXPECT_EQ(version, current_data_version);
        }
        // The next entry upgrades it, whatever the kill left beside it.
        const std::string status = enter_and_upgrade(h, path);
        if (version == 3) {
            EXPECT_EQ(status, "Company data upgraded");
        }
        EXPECT_EQ(app.books.data_version(), current_data_version);
        app.close_company();
        EXPECT_EQ(extra_indexes(path, names), static_cast<int>(names.size()));
        EXPECT_EQ(shelltest::company_problem(path), "");
        if (version == 3) {
            EXPECT_FALSE(fs::exists(part));
            const std::string copy = (fs::path(path).parent_path() / "books-before-upgrade.db").string();
            EXPECT_EQ(shelltest::company_problem(copy), "");
        }
        if (HasFailure()) break;
        make_old_structure(path);
    }
    std::fprintf(stderr, "%d runs, %d killed while they worked, %d of them in the copy\n", runs, kills, in_copy);
    EXPECT_GE(kills, 5) << "too few kills landed to mean anything";
}
