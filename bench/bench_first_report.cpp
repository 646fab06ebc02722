// bench-links: reports books
// The first report of a run of the program on the 1,000,000-voucher company
// that bench_reports keeps in KP_BENCH_DIR/reports-big: each run is a new
// process that opens the company and shows one report (the balance sheet or
// the profit and loss account of the second year, or the trial balance of the
// first), then shows it again with nothing remembered (the work of any later
// period) and once more as remembered. Runs are made cold (the page cache
// dropped first, where the machine lets this process do it) and warm (the
// file read just before). A second set of runs gives the report the closing
// stock values of the year's edges before it starts (worked out once by an
// earlier process), as a report finds them when they are stored: the rest of
// the report's first run apart from the stock valuation walk.
// Last, the first report ever: each run on a fresh copy of the company with
// no edge stored (as a company upgraded or imported finds them), warm, with
// the anonymous memory left after it and the highest seen while it ran.
// Prints each run and the medians.
//   bench_first_report [runs, default 5] [bs|pl|tb ...]
// With KP_FIRST_EVER_ONLY set, only the runs of the first report ever.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/big_company.h"
#include "books/books.h"
#include "books/ledger_edges.h"
#include "books/stock_edges.h"
#include "reports/report.h"

namespace {

using bench::Clock;
using bench::ms_since;

struct FirstRun {
    double open = 0, first = 0, again = 0, remembered = 0;
};

// The stock valuation dates of the reports measured (the second year's
// edges) and their values, when given to the reports beforehand.
const std::vector<int> kStockDates = {20270331, 20280331};
std::vector<std::int64_t> stock_values;

// Writes the page cache out and drops it; false when this process may not.
bool drop_page_cache() {
    sync();
    std::ofstream f("/proc/sys/vm/drop_caches");
    if (!f) return false;
    f << "3\n";
    f.flush();
    return static_cast<bool>(f);
}

reports::RQuery query_of(const std::string& key) {
    if (key == "tb") return bench::report_query("tb", 20260401, 20270331);
    return bench::report_query(key.c_str(), 20270401, 20280331);
}

// Runs f in a child process (so nothing of an earlier run stays in memory)
// and reads the bytes it writes back into out.
template <class T, class F>
bool in_child(T& out, F f) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const T r = f();
        const bool ok = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    const bool ok = read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One run: open the company, show the report three times.
bool run_once(const std::string& path, const std::string& key, bool stock_given, FirstRun& out) {
    return in_child(out, [&] {
        FirstRun r;
        auto t0 = Clock::now();
        Books b;
        b.open_company(path);
        b.working_date = 20280331;
        r.open = ms_since(t0);
        const reports::RQuery q = query_of(key);
        if (stock_given) reports::remember_stock(b, kStockDates, stock_values);
        t0 = Clock::now();
        reports::run_report(b, q);
        r.first = ms_since(t0);
        reports::forget_figures();
        if (stock_given) reports::remember_stock(b, kStockDates, stock_values);
        t0 = Clock::now();
        reports::run_report(b, q);
        r.again = ms_since(t0);
        t0 = Clock::now();
        reports::run_report(b, q);
        r.remembered = ms_since(t0);
        return r;
    });
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void measure(const std::string& path, const std::string& key, bool cold, bool stock_given, int runs) {
    const char* how = stock_given ? (cold ? "cold, stock given" : "warm, stock given") : (cold ? "cold" : "warm");
    std::vector<double> open, first, again, remembered;
    for (int k = 0; k < runs; ++k) {
        if (cold && !drop_page_cache()) {
            std::printf("  %s cold: the page cache could not be dropped (needs root); skipped\n", key.c_str());
            return;
        }
        FirstRun r;
        if (!run_once(path, key, stock_given, r)) {
            std::printf("  %s: the run failed\n", key.c_str());
            return;
        }
        std::printf("  %s %s run %d: open %.0f ms, first %.0f ms, again %.0f ms, remembered %.1f ms\n", key.c_str(),
                    how, k + 1, r.open, r.first, r.again, r.remembered);
        std::fflush(stdout);
        open.push_back(r.open);
        first.push_back(r.first);
        again.push_back(r.again);
        remembered.push_back(r.remembered);
    }
    std::printf("%s %s, median of %d: open %.0f ms, first report %.0f ms, again (nothing remembered) %.0f ms, "
                "remembered %.1f ms\n",
                key.c_str(), how, runs, median(open), median(first), median(again),
                median(remembered));
    std::fflush(stdout);
}

// The anonymous memory of this process (RssAnon), in MB.
double anonymous_mb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024;
    return 0;
}

struct EverRun {
    double ms = 0, anonymous = 0, highest = 0;
};

// A copy of the company beside it with every edge and kept value cleared,
// as a company upgraded or imported comes; its path.
std::string copy_without_edges(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path().parent_path() / "first-ever";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        Books b;
        b.open_company(path);
        exec_sql(b.db, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::filesystem::copy_file(path, folder / "books.db");
    Books b;
    b.open_company((folder / "books.db").string());
    exec_sql(b.db, "BEGIN");
    clear_ledger_edges(b);
    clear_stock_edges(b);
    exec_sql(b.db, "COMMIT");
    exec_sql(b.db, "PRAGMA wal_checkpoint(TRUNCATE)");
    return (folder / "books.db").string();
}

void measure_first_ever(const std::string& path, const std::string& key, int runs) {
    std::vector<double> ms, anonymous, highest;
    for (int k = 0; k < runs; ++k) {
        const std::string copy = copy_without_edges(path);
        EverRun r;
        const bool ok = in_child(r, [&] {
            EverRun out;
            Books b;
            b.open_company(copy);
            b.working_date = 20280331;
            const reports::RQuery q = query_of(key);
            std::atomic<bool> running{true};
            std::atomic<double> high{anonymous_mb()};
            std::thread sampler([&] {
                while (running) {
                    const double a = anonymous_mb();
                    if (a > high) high = a;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
            const auto t0 = Clock::now();
            reports::run_report(b, q);
            out.ms = ms_since(t0);
            running = false;
            sampler.join();
            out.anonymous = anonymous_mb();
            out.highest = std::max(high.load(), out.anonymous);
            return out;
        });
        std::filesystem::remove_all(std::filesystem::path(copy).parent_path());
        if (!ok) {
            std::printf("  %s first ever: the run failed\n", key.c_str());
            return;
        }
        std::printf("  %s first ever run %d: %.0f ms, anonymous %.1f MB after, %.1f MB highest\n", key.c_str(),
                    k + 1, r.ms, r.anonymous, r.highest);
        std::fflush(stdout);
        ms.push_back(r.ms);
        anonymous.push_back(r.anonymous);
        highest.push_back(r.highest);
    }
    std::printf("%s first ever (no edge stored), median of %d: %.0f ms (aim within 1500), anonymous %.1f MB after, "
                "%.1f MB highest (aim at most 100)\n",
                key.c_str(), runs, median(ms), median(anonymous), median(highest));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = bench::big_company_path();
    if (path.empty()) {
        std::fprintf(stderr, "Set KP_BENCH_DIR and run bench_reports first: it builds the 1,000,000-voucher company\n");
        return 1;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<std::string> keys;
    for (int i = 2; i < argc; ++i) keys.emplace_back(argv[i]);
    if (keys.empty()) keys = {"bs", "tb"};
    if (std::getenv("KP_FIRST_EVER_ONLY")) {
        for (const std::string& key : keys) measure_first_ever(path, key, runs);
        return 0;
    }
    for (const std::string& key : keys) {
        measure(path, key, true, false, runs);
        measure(path, key, false, false, runs);
    }
    std::array<std::int64_t, 2> values{};
    if (!in_child(values, [&] {
            Books b;
            b.open_company(path);
            b.working_date = 20280331;
            const std::vector<std::int64_t> v = b.closing_stocks(kStockDates);
            return std::array<std::int64_t, 2>{v[0], v[1]};
        })) {
        std::fprintf(stderr, "the stock valuation failed\n");
        return 1;
    }
    stock_values.assign(values.begin(), values.end());
    for (const std::string& key : keys) {
        measure(path, key, true, true, runs);
        measure(path, key, false, true, runs);
    }
    for (const std::string& key : keys) measure_first_ever(path, key, runs);
    return 0;
}
