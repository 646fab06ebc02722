// bench-links: kp_modules kp_app_harness
// The program's memory with the 1,000,000-voucher company of bench_reports
// open (KP_BENCH_DIR keeps it between runs; it is made here when missing)
// and its balance sheet shown on the headless back end at 1280 x 800.
// From /proc/self/smaps, at each stage:
//   anonymous   the program's own memory (heap, stacks, SQLite's page
//               caches): the figure to keep low, aim at most 100 MB;
//   company     pages of the company file mapped for reading (the kernel's
//               page cache, dropped under memory pressure, not the program's);
//   other files libraries and fonts mapped from their files;
// with SQLite's own heap (sqlite3_memory_used) as part of the anonymous one,
// and the highest anonymous figure seen while the closing stock was worked out.
// Also timed: the balance sheet from nothing and shown again, so a change
// that saves memory is seen not to slow the report.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/joins.h"
#include "app/progress_screen.h"
#include "bench/bench_folder.h"
#include "bench/big_company.h"
#include "reports/report.h"
#include "reports/screen.h"
#include "tests/support/app_harness.h"

namespace {

using bench::Clock;
using bench::ms_since;

constexpr int kFrom = 20270401, kTo = 20280331;

// Resident memory of the process in kB, split by what backs it.
struct MemoryUse {
    long anonymous = 0, company = 0, other_files = 0;
    long sqlite_heap = 0;
};

// Sums the Rss and Anonymous lines of /proc/self/smaps: a mapping of the
// company file counts as company, any other file's mapping as other files,
// and every Anonymous line (also private copies of file pages) as anonymous.
MemoryUse memory_use(const std::string& company_file) {
    MemoryUse m;
    std::ifstream in("/proc/self/smaps");
    std::string line, mapped;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const bool header = line.find('-') < line.find(' ') && line.find(':') > line.find(' ');
        if (header) {
            std::istringstream words(line);
            std::string range, perms, offset, dev, inode;
            words >> range >> perms >> offset >> dev >> inode;
            std::getline(words >> std::ws, mapped);
            continue;
        }
        long kb = 0;
        if (line.rfind("Rss:", 0) == 0) {
            kb = std::stol(line.substr(4));
            if (!mapped.empty() && mapped[0] == '/') (mapped == company_file ? m.company : m.other_files) += kb;
        } else if (line.rfind("Anonymous:", 0) == 0) {
            kb = std::stol(line.substr(10));
            m.anonymous += kb;
            // A file mapping's anonymous pages are private copies, not file pages.
            if (!mapped.empty() && mapped[0] == '/') (mapped == company_file ? m.company : m.other_files) -= kb;
        }
    }
    m.sqlite_heap = static_cast<long>(sqlite3_memory_used() / 1024);
    return m;
}

struct Stage {
    const char* name;
    MemoryUse use;
};
std::vector<Stage> stages;
double bs_first_ms = 0, bs_again_ms = 0;
long peak_anonymous = 0;  // kB, sampled between turns of the event loop

std::string company_path() {
    static const std::string path = [] {
        bench::Scratch scratch("kp-bench-memory-");
        scratch.keep = true;  // the company is the one bench_reports keeps
        return bench::many_vouchers_company(
            scratch, "reports-big",
            [](const std::string& name) {
                bench::Scratch s("kp-bench-memory-");
                s.keep = true;
                return bench::new_company(s, name, bench::kBigMasters);
            },
            10000 - 2, 5000, 1000000);
    }();
    return path;
}

// Pumps the App's timers until the balance sheet stands on top (the closing
// stock's progress screen has finished); false after `limit_ms`.
bool wait_for_report(testsupport::AppHarness& h, const std::string& company_file, double limit_ms) {
    const auto t0 = Clock::now();
    while (ms_since(t0) < limit_ms) {
        h.advance(40);
        h.repaint();
        peak_anonymous = std::max(peak_anonymous, memory_use(company_file).anonymous);
        if (!h.find<ProgressScreen>() && h.top_title().find("Balance Sheet") != std::string::npos) return true;
    }
    return false;
}

void BM_MemoryBalanceSheetShown(benchmark::State& state) {
    if (!std::getenv("KP_BENCH_DIR")) {
        state.SkipWithError("Set KP_BENCH_DIR: the 1,000,000-voucher company is kept there");
        return;
    }
    const std::string path = std::filesystem::canonical(company_path()).string();
    for (auto _ : state) {
        testsupport::AppHarness h;
        stages.push_back({"program started", memory_use(path)});
        h.app().load_company(path);
        h.pump();
        h.app().books.working_date = kTo;
        stages.push_back({"company open", memory_use(path)});

        ReportOpen o;
        o.key = "bs";
        o.from = kFrom;
        o.to = kTo;
        reports::forget_figures();
        auto t0 = Clock::now();
        h.app().push(classic_report_screen(h.app(), o));
        if (!wait_for_report(h, path, 120000)) {
            state.SkipWithError("The balance sheet was not shown");
            return;
        }
        bs_first_ms = ms_since(t0);
        stages.push_back({"balance sheet shown", memory_use(path)});

        h.app().pop();
        h.repaint();
        t0 = Clock::now();
        h.app().push(classic_report_screen(h.app(), o));
        wait_for_report(h, path, 120000);
        bs_again_ms = ms_since(t0);
        stages.push_back({"shown again", memory_use(path)});
    }
    state.counters["anonymous_MB"] = static_cast<double>(stages.back().use.anonymous) / 1024;
}

BENCHMARK(BM_MemoryBalanceSheetShown)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nResident memory (MB)           anonymous  (SQLite heap)  company file  other files\n");
    for (const Stage& s : stages)
        std::printf("  %-28s %9.1f  %13.1f  %12.1f  %11.1f\n", s.name, s.use.anonymous / 1024.0,
                    s.use.sqlite_heap / 1024.0, s.use.company / 1024.0, s.use.other_files / 1024.0);
    std::printf("Highest anonymous memory while the balance sheet was worked out: %.1f MB\n", peak_anonymous / 1024.0);
    std::printf("Anonymous memory with the balance sheet shown: aim at most 100 MB\n");
    std::printf("Balance sheet %d-%d: shown from nothing %.0f ms (with its pumping), again %.0f ms\n", kFrom, kTo,
                bs_first_ms, bs_again_ms);
    return 0;
}
