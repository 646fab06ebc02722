// bench-links: reports books
// The stock reports over the company of 1,000,000 vouchers (2,000,000 item
// lines over 5,000 FIFO items, two financial years) that bench_reports
// builds and keeps in KP_BENCH_DIR/reports-big:
//  - the yardstick: the books' own closing stock of the second year (one
//    walk over every item line);
//  - the stock summary of the first year and of the second year (every item's
//    figures from one pass over the item lines, the opening values of the
//    second year read on the way);
//  - the godown summary on the last day, one item's vouchers and the
//    item-wise gross profit of the second year;
//  - the first year's stock summary again with the books' memory map turned
//    off (PRAGMA mmap_size=0): every page is then copied in pread, which
//    took most of the time before the books read through the map.
// A summary is printed last. Without the kept company every line is skipped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/big_company.h"
#include "books/books.h"
#include "reports/report.h"
#include "reports/stock_reports.h"

namespace {

using bench::Clock;
using bench::ms_since;
using bench::report_query;

struct Figures {
    double closing = 0, summary_y1 = 0, summary_y2 = 0, godown = 0, item = 0, profit = 0, summary_unmapped = 0;
    std::size_t items = 0, rows = 0;
} fig;


template <class F>
void timed(benchmark::State& state, double& out, F f) {
    double best = 1e18;
    for (auto _ : state) {
        reports::forget_figures();
        reports::forget_stock_values();
        const auto t0 = Clock::now();
        f();
        const double ms = ms_since(t0);
        if (ms < best) best = ms;
        state.SetIterationTime(ms / 1000);
    }
    out = best;
}

void BM_ClosingStockYardstick(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    fig.items = bench::big_books()->items.size();
    timed(state, fig.closing, [] { benchmark::DoNotOptimize(bench::big_books()->closing_stock(20280331)); });
}

void BM_StockSummaryFirstYear(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    timed(state, fig.summary_y1, [] {
        const reports::RTable t = reports::run_report(*bench::big_books(), report_query("stock", 20260401, 20270331));
        fig.rows = t.sections[0].rows.size();
    });
}

void BM_StockSummarySecondYear(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    timed(state, fig.summary_y2,
          [] { benchmark::DoNotOptimize(reports::run_report(*bench::big_books(), report_query("stock", 20270401, 20280331))); });
}

void BM_GodownSummary(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    timed(state, fig.godown,
          [] { benchmark::DoNotOptimize(reports::run_report(*bench::big_books(), report_query("godown", 20270401, 20280331))); });
}

void BM_StockItemVouchers(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    const std::int64_t item = bench::big_books()->items.front().id;
    timed(state, fig.item, [item] {
        benchmark::DoNotOptimize(reports::run_report(*bench::big_books(), report_query("item", 20270401, 20280331, item)));
    });
}

void BM_ItemGrossProfit(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    timed(state, fig.profit,
          [] { benchmark::DoNotOptimize(reports::run_report(*bench::big_books(), report_query("profit", 20270401, 20280331))); });
}

void BM_StockSummaryUnmapped(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    exec_sql(bench::big_books()->db, "PRAGMA mmap_size=0");
    timed(state, fig.summary_unmapped,
          [] { benchmark::DoNotOptimize(reports::run_report(*bench::big_books(), report_query("stock", 20260401, 20270331))); });
    exec_sql(bench::big_books()->db, "PRAGMA mmap_size=1073741824");
}

BENCHMARK(BM_ClosingStockYardstick)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockSummaryFirstYear)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockSummarySecondYear)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GodownSummary)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockItemVouchers)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemGrossProfit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockSummaryUnmapped)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!bench::big_company_path().empty())
        std::printf(
            "\nstock reports over %zu items (ms, best run): closing stock (yardstick) %.0f; stock summary first year "
            "%.0f (%zu lines), second year %.0f; godown summary %.0f; one item's vouchers %.1f; item-wise gross "
            "profit %.0f; stock summary first year without the memory map %.0f\n",
            fig.items, fig.closing, fig.summary_y1, fig.rows, fig.summary_y2, fig.godown, fig.item, fig.profit,
            fig.summary_unmapped);
    return 0;
}
