// bench-links: app books
// Backing up the 1,000,000-voucher company of bench_open (run bench_open
// once first: it generates /tmp/kp_bench_open/10001/books.db; KP_BACKUP_FILE
// names another company file): our backup (SQLite's page copy into ".part",
// integrity check, flush, link into place) against the sqlite3 command-line
// tool's ".backup" of the same file, in the same run. Aim: within 1.2 times
// the tool's time.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

void BM_BackupOurs(benchmark::State& state) {
    need_company(state);
    Books b;
    b.open_company(kBig);
    const std::string target = kOut + "/ours.db";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        copy_company_file(b.db, target);
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(target)) / 1e6;
}

void BM_BackupSqlite3Tool(benchmark::State& state) {
    need_company(state);
    const std::string target = kOut + "/tool.db";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string cmd = ".backup " + target;
            execlp("sqlite3", "sqlite3", kBig.c_str(), cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("sqlite3 .backup failed");
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(target)) / 1e6;
}

}  // namespace

BENCHMARK(BM_BackupOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BackupSqlite3Tool)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
