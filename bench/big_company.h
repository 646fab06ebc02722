#pragma once
// The 1,000,000-voucher company that bench_reports builds and keeps in
// KP_BENCH_DIR/reports-big, as the other report benchmarks open it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "books/books.h"
#include "reports/report.h"
#include "reports/stock_reports.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The time this thread has run, in ms: on a busy machine the wall clock also
// counts the waits for a core, which the work timed does not cause.
inline double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A report request for one report key and period (and record, for reports of one).
inline reports::RQuery report_query(const char* key, int from, int to, std::int64_t id = 0) {
    reports::RQuery q;
    q.key = key;
    q.from = from;
    q.to = to;
    q.id = id;
    return q;
}

// Forgets the figures and stock values remembered by earlier reports, so
// that the next report works them out again.
inline void forget_remembered_figures() {
    reports::forget_figures();
    reports::forget_stock_values();
}

// The kept company's books.db; empty when there is none.
inline std::string big_company_path() {
    const char* dir = std::getenv("KP_BENCH_DIR");
    if (!dir || !*dir) return {};
    const std::filesystem::path p = std::filesystem::path(dir) / "reports-big" / "books.db";
    return std::filesystem::exists(p) ? p.string() : std::string();
}

// The kept company opened once, its working date the last day of its books.
// Call only after big_company_ready.
inline Books* big_books() {
    static Books* b = [] {
        auto* x = new Books();
        x->open_company(big_company_path());
        x->working_date = 20280331;
        return x;
    }();
    return b;
}

// True when the kept company is there; else the benchmark is skipped with the reason.
inline bool big_company_ready(benchmark::State& state) {
    if (!big_company_path().empty()) return true;
    state.SkipWithError(
        "Set KP_BENCH_DIR and run bench_reports first: it builds the 1,000,000-voucher company");
    return false;
}

}  // namespace bench
