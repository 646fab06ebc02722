// bench-links: app books
// Backing up the 1,000,000-voucher company of bench_open (run bench_open
// once first: it generates /tmp/kp_bench_open/10001/books.db; KP_BACKUP_FILE
// names another company file, opened as a company, so give a copy): our
// backup (SQLite's page copy into ".part", check, flush, link into place)
// against the sqlite3 command-line tool's ".backup" of the same file, in the
// same run:
//   Full   the Backup form's copy, with the full check (all that PRAGMA
//          integrity_check finds, over several connections);
//   Quick  the automatic copy on entering and closing, with the quick check;
//   Tool   sqlite3 FILE ".backup COPY";
//   Pages  the page copy alone: SQLite's online backup of the open company
//          in one step into an empty file, no check and no flush;
//   Turns  Tool and Full by turns, seven of each: the fair comparison on a
//          busy machine (run it under taskset -c 2,3 to see two cores).
// Then the checks alone, on the tool's copy, wall and CPU time: ours, full
// and quick (db::check_copy_file), against SQLite's PRAGMA integrity_check
// and PRAGMA quick_check on one connection (with a 64 MB page cache).
// Aim: within 1.2 times the tool's time. A summary is printed last, with
// the machine's load average (other work on the machine slows ours and the
// tool's unevenly: compare figures taken at a low load).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell_ops.h"
#include "books/books.h"
#include "foundation/copy_check.h"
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

// sqlite3 FILE ".backup target"; false when it fails.
bool tool_backup(const std::string& target) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string cmd = ".backup " + target;
        execlp("sqlite3", "sqlite3", kBig.c_str(), cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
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
        if (!tool_backup(target)) state.SkipWithError("sqlite3 .backup failed");
        times.push_back(ms_since(t0));
    }
    tool_ms = median_ms(times);
    state.counters["median_ms"] = tool_ms;
    state.counters["MB"] = static_cast<double>(fs::file_size(target)) / 1e6;
}

// The tool's backup and ours with the full check by turns, so that both
// meet the same load: the median and worst of each, and the median of the
// ratio within each turn.
struct Turns {
    std::vector<double> tool, ours, ratio;
};
Turns turns;

void BM_BackupByTurns(benchmark::State& state) {
    need_company(state);
    Books b;
    b.open_company(kBig);
    const std::string tool_copy = kOut + "/turn_tool.db", our_copy = kOut + "/turn_ours.db";
    for (auto _ : state) {
        fs::remove(tool_copy);
        fs::remove(our_copy);
        auto t0 = std::chrono::steady_clock::now();
        if (!tool_backup(tool_copy)) state.SkipWithError("sqlite3 .backup failed");
        const double tool = ms_since(t0);
        t0 = std::chrono::steady_clock::now();
        copy_company_file(b.db, our_copy, db::CopyCheck::full);
        const double ours = ms_since(t0);
        turns.tool.push_back(tool);
        turns.ours.push_back(ours);
        turns.ratio.push_back(ours / tool);
    }
    state.counters["ratio"] = median_ms(turns.ratio);
}

// ---- the checks alone ----

double cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct CheckTimes {
    double wall = 0, cpu = 0;
};
CheckTimes ours_full, ours_quick, sqlite_full, sqlite_quick;

// Times `check` of the tool's copy; the medians of wall and CPU time to `out`.
void check_timed(benchmark::State& state, const std::function<std::string(const std::string&)>& check,
                 CheckTimes& out) {
    const std::string copy = kOut + "/tool.db";
    if (!fs::exists(copy)) {
        state.SkipWithError("run BM_BackupSqlite3Tool first");
        return;
    }
    std::vector<double> walls, cpus;
    for (auto _ : state) {
        const double c0 = cpu_ms();
        const auto t0 = std::chrono::steady_clock::now();
        const std::string found = check(copy);
        walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpus.push_back(cpu_ms() - c0);
        if (found != "ok") state.SkipWithError(("the check found: " + found).c_str());
    }
    out = {median_ms(walls), median_ms(cpus)};
    state.counters["median_ms"] = out.wall;
    state.counters["cpu_ms"] = out.cpu;
}

std::string ours(const std::string& path, db::CopyCheck kind) {
    std::atomic<bool> stop{false};
    return db::check_copy_file(path, kind, stop);
}

std::string sqlite_pragma(const std::string& path, const char* sql) {
    sqlite3* h = nullptr;
    std::string first = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // As the backup ran it on one connection: a 64 MB page cache keeps
        // the upper levels of the indexes at hand for the full check.
        sqlite3_exec(h, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            first = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return first;
}

void BM_CheckOursFull(benchmark::State& state) {
    check_timed(state, [](const std::string& p) { return ours(p, db::CopyCheck::full); }, ours_full);
}
void BM_CheckOursQuick(benchmark::State& state) {
    check_timed(state, [](const std::string& p) { return ours(p, db::CopyCheck::quick); }, ours_quick);
}
void BM_CheckSqliteIntegrity(benchmark::State& state) {
    check_timed(state, [](const std::string& p) { return sqlite_pragma(p, "PRAGMA integrity_check"); }, sqlite_full);
}
void BM_CheckSqliteQuick(benchmark::State& state) {
    check_timed(state, [](const std::string& p) { return sqlite_pragma(p, "PRAGMA quick_check"); }, sqlite_quick);
}

}  // namespace

BENCHMARK(BM_BackupSqlite3Tool)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BackupPagesOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BackupOursQuick)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BackupOursFull)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BackupByTurns)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();
BENCHMARK(BM_CheckOursQuick)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CheckOursFull)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CheckSqliteQuick)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CheckSqliteIntegrity)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double load[3] = {0, 0, 0};
    const int loads = getloadavg(load, 3);
    std::printf("\nBackup of %s (medians; load average at the end %.2f)\n", kBig.c_str(), loads > 0 ? load[0] : -1.0);
    std::printf("  sqlite3 .backup               %8.0f ms\n", tool_ms);
    if (tool_ms > 0) {
        std::printf("  page copy alone, no check     %8.0f ms  %.2fx\n", pages_ms, pages_ms / tool_ms);
        std::printf("  ours, quick check (automatic) %8.0f ms  %.2fx (aim 1.2x)\n", quick_ms, quick_ms / tool_ms);
        std::printf("  ours, full check (Backup form)%8.0f ms  %.2fx\n", full_ms, full_ms / tool_ms);
    }
    if (!turns.tool.empty()) {
        auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
        std::printf("By turns (%zu each): sqlite3 .backup median %.0f ms, worst %.0f ms; ours, full check median %.0f ms, "
                    "worst %.0f ms; ratio median %.2fx, worst %.2fx (aim 1.2x)\n",
                    turns.tool.size(), median_ms(turns.tool), worst(turns.tool), median_ms(turns.ours),
                    worst(turns.ours), median_ms(turns.ratio), worst(turns.ratio));
    }
    std::printf("Checks alone, of the tool's copy (%u cores)      wall       CPU\n", std::thread::hardware_concurrency());
    const std::pair<const char*, CheckTimes*> rows[] = {{"ours, quick                   ", &ours_quick},
                                                        {"ours, full                    ", &ours_full},
                                                        {"SQLite PRAGMA quick_check     ", &sqlite_quick},
                                                        {"SQLite PRAGMA integrity_check ", &sqlite_full}};
    for (const auto& [name, t] : rows)
        if (t->wall > 0) std::printf("  %s %8.0f ms %8.0f ms\n", name, t->wall, t->cpu);
    return 0;
}
