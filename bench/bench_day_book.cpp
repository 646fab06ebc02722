// bench-links: reports books
// The day book of one month (about 42,000 vouchers) of the 1,000,000-voucher
// company that bench_reports keeps in KP_BENCH_DIR/reports-big:
//  - the yardstick: a plain query listing the same vouchers with their type,
//    number, first entry's ledger and amount;
//  - the voucher list the day book reads (Books::voucher_register), of every
//    type and of the sales alone;
//  - the day book report and the sales register built from it.
// A summary with each figure's ratio to the plain query is printed last, also
// by the thread's CPU time (which leaves out the waits for a core on a busy
// machine). Timed by turns, each round's ratio is kept: the summary gives
// their median and worst, and tells apart the rounds whose day book took page
// faults (the allocator had given the last table's memory back to the
// system). KP_BENCH_ROUNDS=1 prints every round. The process's anonymous
// memory is printed with a day book held and after it is let go, with the
// highest resident memory of the run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/big_company.h"
#include "books/books.h"
#include "reports/report.h"

namespace {

using bench::Clock;
using bench::ms_since;

constexpr int kFrom = 20270101, kTo = 20270131;

struct DayBookFigures {
    double plain = 0, rows_read = 0, list_all = 0, list_sales = 0, day_book = 0, sales_register = 0;
    double plain_cpu = 0, day_book_cpu = 0;
    double day_book_built = 0, day_book_freed = 0;  // built and freed, timed apart
    double turns_plain = 0, turns_day_book = 0;     // timed by turns: the best of each
    double anonymous_held = 0, anonymous_after = 0;  // MB, a day book held and let go
    // By turns, each round: the day book over the plain query, and the page
    // faults the day book took (memory fresh from the system).
    std::vector<std::pair<double, long>> turns;
    std::size_t vouchers = 0;
} figures;

// Runs f once untimed (the allocator and the file's pages warmed, as in a
// program that has run a while), then state-many times keeping the best time.
template <class F>
void best_of(benchmark::State& state, double& out, F f, double* cpu_out = nullptr) {
    f();
    double best = 1e18, best_cpu = 1e18;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = bench::thread_cpu_ms();
        f();
        best = std::min(best, ms_since(t0));
        best_cpu = std::min(best_cpu, bench::thread_cpu_ms() - c0);
    }
    out = best;
    if (cpu_out) *cpu_out = best_cpu;
    state.counters["best_ms"] = best;
}

// The yardstick: the month's vouchers with their type, number and first
// entry, each value read once.
std::size_t plain_listing(Books& b) {
    db::Statement st(b.db,
                     "SELECT v.id, v.date, t.name, COALESCE(v.number,''), e.ledger, e.amount FROM vouchers v "
                     "JOIN vtypes t ON t.id=v.vtype JOIN entries e ON e.voucher=v.id AND e.seq=0 WHERE v.date "
                     "BETWEEN ? AND ? ORDER BY v.date, v.id");
    st.bind_int(kFrom).bind_int(kTo);
    std::size_t n = 0;
    std::int64_t sum = 0;
    while (st.step()) {
        ++n;
        sum += sqlite3_column_int64(st, 0) + sqlite3_column_int(st, 1) + sqlite3_column_int64(st, 4) +
               sqlite3_column_int64(st, 5);
        sum += static_cast<std::int64_t>(db::column_text(st, 2).size() + db::column_text(st, 3).size());
    }
    benchmark::DoNotOptimize(sum);
    return n;
}

void BM_PlainVoucherQuery(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    Books& b = *bench::big_books();
    best_of(state, figures.plain, [&] { figures.vouchers = plain_listing(b); }, &figures.plain_cpu);
}

// The page faults this thread has taken that needed no reading.
long minor_faults() {
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_minflt;
}

// A line of /proc/self/status ("RssAnon", "VmHWM") in MB.
double status_mb(const std::string& name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1)) / 1024;
    return 0;
}

// The yardstick and the day book timed by turns, one after the other in each
// round, so that both meet the same load of a busy machine; the best of each.
void BM_DayBookByTurns(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    Books& b = *bench::big_books();
    const reports::RQuery q = bench::report_query("daybook", kFrom, kTo);
    plain_listing(b);
    benchmark::DoNotOptimize(reports::run_report(b, q));
    double best_plain = 1e18, best_day_book = 1e18;
    figures.turns.clear();
    const bool each_round = std::getenv("KP_BENCH_ROUNDS") != nullptr;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(plain_listing(b));
        const double plain = ms_since(t0);
        const long faults = minor_faults();
        t0 = Clock::now();
        benchmark::DoNotOptimize(reports::run_report(b, q));
        const double day_book = ms_since(t0);
        best_plain = std::min(best_plain, plain);
        best_day_book = std::min(best_day_book, day_book);
        figures.turns.emplace_back(day_book / plain, minor_faults() - faults);
        if (each_round)
            std::printf("round %zu: plain query %.1f ms, day book %.1f ms, %ld page faults\n", figures.turns.size(),
                        plain, day_book, figures.turns.back().second);
    }
    figures.turns_plain = best_plain;
    figures.turns_day_book = best_day_book;
    {
        const reports::RTable held = reports::run_report(b, q);
        figures.anonymous_held = status_mb("RssAnon");
    }
    figures.anonymous_after = status_mb("RssAnon");
}

void BM_VoucherListMonth(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    Books& b = *bench::big_books();
    best_of(state, figures.list_all,
            [&] { benchmark::DoNotOptimize(b.voucher_register(kFrom, kTo, "", 0, 0).size()); });
}

// The same list handed over a row at a time and kept nowhere: what reading
// costs before any row of the report is made.
void BM_VoucherRowsMonth(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    Books& b = *bench::big_books();
    best_of(state, figures.rows_read, [&] {
        std::int64_t sum = 0;
        b.each_voucher_row(kFrom, kTo, "", 0, 0, [&](const VoucherRow& r) {
            sum += r.id + r.debit + r.credit + static_cast<std::int64_t>(r.party_text.size());
        });
        benchmark::DoNotOptimize(sum);
    });
}

void BM_VoucherListMonthSales(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    Books& b = *bench::big_books();
    best_of(state, figures.list_sales,
            [&] { benchmark::DoNotOptimize(b.voucher_register(kFrom, kTo, "Sales", 0, 0).size()); });
}

void BM_DayBookMonth(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    Books& b = *bench::big_books();
    best_of(
        state, figures.day_book,
        [&] { benchmark::DoNotOptimize(reports::run_report(b, bench::report_query("daybook", kFrom, kTo))); },
        &figures.day_book_cpu);
}

// The day book's table built and then let go, each timed on its own: how
// much of the day book's time is the freeing of its rows.
void BM_DayBookMonthFreed(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    Books& b = *bench::big_books();
    const reports::RQuery q = bench::report_query("daybook", kFrom, kTo);
    double best_build = 1e18, best_free = 1e18;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto table = std::make_unique<reports::RTable>(reports::run_report(b, q));
        best_build = std::min(best_build, ms_since(t0));
        t0 = Clock::now();
        table.reset();
        best_free = std::min(best_free, ms_since(t0));
    }
    figures.day_book_built = best_build;
    figures.day_book_freed = best_free;
}

void BM_SalesRegisterMonth(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    Books& b = *bench::big_books();
    reports::RQuery q = bench::report_query("daybook", kFrom, kTo);
    q.sub = "Sales";
    best_of(state, figures.sales_register, [&] { benchmark::DoNotOptimize(reports::run_report(b, q)); });
}

}  // namespace

BENCHMARK(BM_PlainVoucherQuery)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_VoucherRowsMonth)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_VoucherListMonth)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_VoucherListMonthSales)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_DayBookMonth)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_DayBookMonthFreed)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_SalesRegisterMonth)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_DayBookByTurns)->Unit(benchmark::kMillisecond)->Iterations(21);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double p = figures.plain > 0 ? figures.plain : 1;
    std::printf("\nSummary (best of the runs), January 2027, %zu vouchers\n", figures.vouchers);
    std::printf("  plain query (vouchers with their first entry) %.1f ms\n", figures.plain);
    std::printf("  voucher rows read, none kept %.1f ms (%.2fx)\n", figures.rows_read, figures.rows_read / p);
    std::printf("  voucher list: every type %.1f ms (%.2fx), sales %.1f ms (%.2fx)\n", figures.list_all,
                figures.list_all / p, figures.list_sales, figures.list_sales / p);
    std::printf("  day book %.1f ms (%.2fx), sales register %.1f ms (%.2fx)\n", figures.day_book,
                figures.day_book / p, figures.sales_register, figures.sales_register / p);
    std::printf("  of the day book: building %.1f ms, freeing the table %.1f ms (best of each)\n", figures.day_book_built,
                figures.day_book_freed);
    std::printf("  by turns (yardstick, day book, yardstick, ...): plain query %.1f ms, day book %.1f ms (%.2fx, aim at "
                "most 1.5x)\n",
                figures.turns_plain, figures.turns_day_book,
                figures.turns_plain > 0 ? figures.turns_day_book / figures.turns_plain : 0);
    if (!figures.turns.empty()) {
        // Rounds whose day book took memory fresh from the system (the
        // allocator gave the last table's back) are told apart: each page
        // fault costs the round several microseconds.
        std::vector<double> all, settled;
        long faults = 0;
        for (const auto& [ratio, f] : figures.turns) {
            all.push_back(ratio);
            if (f < 64) settled.push_back(ratio);
            faults += f;
        }
        std::sort(all.begin(), all.end());
        std::sort(settled.begin(), settled.end());
        std::printf("  by turns, each round's ratio over %zu rounds: median %.2fx, worst %.2fx\n", all.size(),
                    all[all.size() / 2], all.back());
        std::printf("    %zu rounds took page faults (%ld in all)", all.size() - settled.size(), faults);
        if (!settled.empty())
            std::printf("; the other rounds: median %.2fx, worst %.2fx", settled[settled.size() / 2], settled.back());
        std::printf("\n");
    }
    if (figures.anonymous_held > 0)
        std::printf("  anonymous memory: %.1f MB with a day book held, %.1f MB after it is let go; highest resident "
                    "%.1f MB\n",
                    figures.anonymous_held, figures.anonymous_after, status_mb("VmHWM"));
    std::printf("  by the thread's CPU time: plain query %.1f ms, day book %.1f ms (%.2fx)\n", figures.plain_cpu,
                figures.day_book_cpu, figures.plain_cpu > 0 ? figures.day_book_cpu / figures.plain_cpu : 0);
    return 0;
}
