// bench-links: reports books
// The master lists, cash and funds flow, statistics, exception, budget and
// interest reports over the company of 1,000,000 vouchers that bench_reports
// builds (run it first with the same KP_BENCH_DIR, which keeps the company
// between runs), each for the company's second financial year and built
// from nothing (remembered figures forgotten before every run). The stock
// item list and the exception report are also timed as the program opens
// them on a large company: every item's figures from one pass first (behind
// the progress screen there), then the report. A summary is printed last.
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
#include "foundation/util.h"
#include "reports/lists_flows.h"
#include "reports/stock_reports.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrom = 20270401, kTo = 20280331;

std::map<std::string, double>& figures() {
    static std::map<std::string, double> f;
    return f;
}

// The kept company, or null when there is none.
Books* big_books() { return bench::big_company_path().empty() ? nullptr : bench::big_books(); }

// The party ledger with the most entries: the busiest interest calculation.
std::int64_t busiest_party(Books& b) {
    return db::query_int(
        b.db,
        "SELECT e.ledger FROM entries e JOIN ledgers l ON l.id=e.ledger JOIN groups g ON g.id=l.grp "
        "WHERE g.name='Sundry Debtors' GROUP BY e.ledger ORDER BY COUNT(*) DESC, e.ledger LIMIT 1");
}

void report(benchmark::State& state, const char* key, int from, int to, std::int64_t id = 0,
            bool values_first = false) {
    Books* b = big_books();
    if (!b) {
        state.SkipWithError("set KP_BENCH_DIR to the folder where bench_reports keeps its company");
        return;
    }
    reports::RQuery q;
    q.key = key;
    q.from = from;
    q.to = to;
    q.id = id;
    double best = 1e18;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::forget_remembered_figures();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        if (values_first) {
            const int from_books = b->company.books_from;
            reports::remember_stock_values(*b, from_books, to, reports::stock_values(*b, from_books, to));
        }
        const reports::RTable t = reports::run_report(*b, q);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        rows = 0;
        for (const reports::RSection& s : t.sections) rows += s.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["best_ms"] = best;
    state.counters["rows"] = static_cast<double>(rows);
    figures()[std::string(key) + (values_first ? " (stepped)" : "")] = best;
}

void BM_CashFlow(benchmark::State& s) {
    report(s, "cashflow", kFrom, kTo);
}
void BM_FundsFlow(benchmark::State& s) {
    report(s, "fundsflow", kFrom, kTo);
}
void BM_Projection(benchmark::State& s) {
    report(s, "cfproj", kFrom, kTo);
}
void BM_Statistics(benchmark::State& s) {
    report(s, "stats", kFrom, kTo);
}
void BM_Exceptions(benchmark::State& s) {
    report(s, "exceptions", kFrom, kTo);
}
void BM_ExceptionsStepped(benchmark::State& s) {
    report(s, "exceptions", kFrom, kTo, 0, true);
}
void BM_StockItems(benchmark::State& s) {
    report(s, "items", kFrom, kTo);
}
void BM_StockItemsStepped(benchmark::State& s) {
    report(s, "items", kFrom, kTo, 0, true);
}
void BM_Ledgers(benchmark::State& s) {
    report(s, "ledgers", kFrom, kTo);
}
void BM_VoucherTypes(benchmark::State& s) {
    report(s, "vtypes", kFrom, kTo);
}
void BM_InterestLedgers(benchmark::State& s) {
    report(s, "interestlist", kFrom, kTo);
}
void BM_Interest(benchmark::State& s) {
    Books* b = big_books();
    report(s, "interest", kFrom, kTo, b ? busiest_party(*b) : 0);
}

BENCHMARK(BM_CashFlow)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FundsFlow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Projection)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Exceptions)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExceptionsStepped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StockItems)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StockItemsStepped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Ledgers)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VoucherTypes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InterestLedgers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Interest)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nReports of a year over 1,000,000 vouchers (best of the runs, ms):\n");
    for (const auto& [key, ms] : figures()) std::printf("  %-24s %10.1f\n", key.c_str(), ms);
    benchmark::Shutdown();
    return 0;
}
