// bench-links: app books
// Backing up the 1,000,000-voucher company of bench_open (run bench_open
// once first: it generates /tmp/kp_bench_open/10001/books.db; KP_BACKUP_FILE
// names another company file, opened as a company, so give a copy): our
// backup (SQLite's page copy into ".part", check, flush, link into place)
// against the sqlite3 command-line tool's ".backup" of the same file, in the
// same run:
//   Full   the Backup form's copy, with PRAGMA integrity_check;
//   Quick  the automatic copy on entering and closing, with PRAGMA quick_check;
//   Tool   sqlite3 FILE ".backup COPY";
//   Pages  the page copy alone: SQLite's online backup of the open company
//          in one step into an empty file, no check and no flush.
// Aim: within 1.2 times the tool's time (the quick one; the full check alone
// takes more than ten times the copy on this file). A summary is printed last.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/shell_ops.h"
#include "books/books.h"
#include "foundation/db.h"

namespace fs = std::filesystem;

namespace {

const std::string kBig = [] {
    const char* file = std::getenv("KP_BACKUP_FILE");
    return std::string(file && *file ? file : "/tmp/kp_bench_open/10001/books.db");
}();
const std::string kOut = "/tmp/kp_bench_backup";

void need_company(benchmark::State& state) {
    if (!fs::exists(kBig)) state.SkipWithError("run bench_open first to generate the company");
    fs::create_directories(kOut);
}

double median_ms(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double full_ms = 0, quick_ms = 0, tool_ms = 0, pages_ms = 0;

// Times `copy(books, target)` of the kept company into the output folder's
// `name`, the target removed before each run; the median goes to `out`.
void backup_timed(benchmark::State& state, const std::string& name,
                  const std::function<void(Books&, const std::string&)>& copy, double& out) {
    need_company(state);
    Books b;
    b.open_company(kBig);
    const std::string target = kOut + "/" + name;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        copy(b, target);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    out = median_ms(times);
    state.counters["MB"] = static_cast<double>(fs::file_size(target)) / 1e6;
    state.counters["median_ms"] = out;
}

void backup_ours(benchmark::State& state, db::CopyCheck check, double& out) {
    backup_timed(
        state, "ours.db", [check](Books& b, const std::string& target) { copy_company_file(b.db, target, check); },
        out);
}

void BM_BackupOursFull(benchmark::State& state) { backup_ours(state, db::CopyCheck::full, full_ms); }
void BM_BackupOursQuick(benchmark::State& state) { backup_ours(state, db::CopyCheck::quick, quick_ms); }

// SQLite's page copy alone, in one step, with no check.
void BM_BackupPagesOnly(benchmark::State& state) {
    backup_timed(
        state, "pages.db",
        [&state](Books& b, const std::string& target) {
            sqlite3* to = nullptr;
            int rc = sqlite3_open(target.c_str(), &to);
            if (rc == SQLITE_OK) {
                sqlite3_backup* copy = sqlite3_backup_init(to, "main", b.db.handle(), "main");
                rc = copy ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(to);
                if (copy) sqlite3_backup_finish(copy);
            }
            sqlite3_close(to);
            if (rc != SQLITE_DONE) state.SkipWithError("the page copy failed");
        },
        pages_ms);
}

void BM_BackupSqlite3Tool(benchmark::State& state) {
    need_company(state);
    const std::string target = kOut + "/tool.db";
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string cmd = ".backup " + target;
            execlp("sqlite3", "sqlite3", kBig.c_str(), cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("sqlite3 .backup failed");
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    tool_ms = median_ms(times);
    state.counters["median_ms"] = tool_ms;
    state.counters["MB"] = static_cast<double>(fs::file_size(target)) / 1e6;
}

}  // namespace

BENCHMARK(BM_BackupSqlite3Tool)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BackupPagesOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BackupOursQuick)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BackupOursFull)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nBackup of %s (medians)\n", kBig.c_str());
    std::printf("  sqlite3 .backup               %8.0f ms\n", tool_ms);
    if (tool_ms > 0) {
        std::printf("  page copy alone, no check     %8.0f ms  %.2fx\n", pages_ms, pages_ms / tool_ms);
        std::printf("  ours, quick check (automatic) %8.0f ms  %.2fx (aim 1.2x)\n", quick_ms, quick_ms / tool_ms);
        std::printf("  ours, full check (Backup form)%8.0f ms  %.2fx\n", full_ms, full_ms / tool_ms);
    }
    return 0;
}
