// bench-links: reports books
// The closing-stock walk of the balance sheet and profit and loss over the
// company of 1,000,000 vouchers that bench_reports builds and keeps in
// KP_BENCH_DIR/reports-big, for the second year's statements (closing stock
// on 31 March 2027 and 31 March 2028):
//  - the whole walk in one go (Books::closing_stocks);
//  - the same walk in slices of 5,000 (the report screen's slice), 20,000
//    and 50,000 item lines, with the longest slice of each: the window
//    repaints between slices, so the longest slice is what the user feels;
//  - every item's figures of the second year (the stock reports' pass, from
//    1 April 2027 to 31 March 2028) in slices of 5,000 item lines, the
//    progress screen's slice of the stock summary, item list and exception
//    report.
// A summary is printed last. Without the kept company every line is skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench/big_company.h"
#include "books/books.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

const std::vector<int> kDates{20270331, 20280331};

struct Sliced {
    double whole = 0, longest = 0, first = 0;
    std::int64_t slices = 0;
};

struct Figures {
    double one_go = 0;
    std::int64_t rows = 0, values_rows = 0;
    std::map<std::size_t, Sliced> sliced;
    Sliced values{1e18, 0, 0, 0};
} fig;

void BM_WalkInOneGo(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    double best = 1e18;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(bench::big_books()->closing_stocks(kDates));
        const double ms = ms_since(t0);
        best = std::min(best, ms);
        state.SetIterationTime(ms / 1000);
    }
    fig.one_go = best;
}

void BM_WalkInSlices(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    const auto rows = static_cast<std::size_t>(state.range(0));
    Sliced best{1e18, 0, 0, 0};
    for (auto _ : state) {
        Sliced s;
        const auto t0 = Clock::now();
        ClosingStockWalk walk(*bench::big_books(), kDates);
        s.first = ms_since(t0);  // the walk's setup: openings and physical counts
        s.longest = s.first;
        bool more = true;
        while (more) {
            const auto t1 = Clock::now();
            more = walk.step(rows);
            s.longest = std::max(s.longest, ms_since(t1));
            ++s.slices;
        }
        s.whole = ms_since(t0);
        fig.rows = walk.rows_read();
        benchmark::DoNotOptimize(walk.values());
        state.SetIterationTime(s.whole / 1000);
        if (s.whole < best.whole) best = s;
    }
    fig.sliced[rows] = best;
}

void BM_ValuesInSlices(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    for (auto _ : state) {
        Sliced s;
        const auto t0 = Clock::now();
        StockValuesWalk walk(*bench::big_books(), 20270401, 20280331);
        s.first = ms_since(t0);
        s.longest = s.first;
        bool more = true;
        while (more) {
            const auto t1 = Clock::now();
            more = walk.step(5000);
            s.longest = std::max(s.longest, ms_since(t1));
            ++s.slices;
        }
        s.whole = ms_since(t0);
        fig.values_rows = walk.rows_read();
        benchmark::DoNotOptimize(walk.values());
        state.SetIterationTime(s.whole / 1000);
        if (s.whole < fig.values.whole) fig.values = s;
    }
}

BENCHMARK(BM_WalkInOneGo)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkInSlices)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValuesInSlices)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bench::big_company_path().empty()) return 0;
    std::printf("\nclosing-stock walk of two dates over %lld item lines (ms, best run): in one go %.0f\n",
                static_cast<long long>(fig.rows), fig.one_go);
    for (const auto& [rows, s] : fig.sliced)
        std::printf("  slices of %zu lines: whole walk %.0f in %lld slices, setup %.1f, longest slice %.1f\n",
                    rows, s.whole, static_cast<long long>(s.slices), s.first, s.longest);
    if (fig.values_rows > 0)
        std::printf("every item's figures of the second year over %lld item lines, slices of 5000 lines: whole pass "
                    "%.0f in %lld slices, setup %.1f, longest slice %.1f\n",
                    static_cast<long long>(fig.values_rows), fig.values.whole,
                    static_cast<long long>(fig.values.slices), fig.values.first, fig.values.longest);
    return 0;
}
