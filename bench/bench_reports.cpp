// bench-links: reports books
// The reports over a company of 1,000,000 vouchers (2,000,000 entries, 10,000
// ledgers, two item lines per voucher over 5,000 items, two financial years):
//  - the yardstick: the ledger_month summary query of a year, and an
//    in-memory sum of the same summary rows;
//  - all ledger totals of a year and of a mid-month period;
//  - the trial balance of the first year (no stock valuation), the profit and
//    loss account and the balance sheet of the second year against one FIFO
//    walk, the balance sheet opened again with no change in between, and a
//    ledger's monthly summary;
//  - the save rate of sales vouchers with the summary's triggers against the
//    same saves without them and against plain INSERTs.
// KP_BENCH_DIR keeps the big company between runs. A summary is printed last.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>

#include "bench/bench_folder.h"
#include "books/books.h"
#include "books/ledger_month.h"
#include "books/sales_saver.h"
#include "books/sync_log.h"
#include "foundation/util.h"
#include "reports/report.h"

namespace {

using bench::Clock;
using bench::ms_since;
using bench::Scratch;
using bench::report_query;

// Google Benchmark runs the BM_ functions, each of which leaves its result in the shared fig, and
// main prints a summary from fig once they are done. The reading benchmarks share one big company
// through a single open Books, so timed drops remembered report figures before each run. The
// saving benchmarks go through save_rate instead, which builds a small company of its own for
// every call. Ratios in the summary combine the results of several benchmarks, so a filtered run
// leaves some of them at zero.
Scratch& scratch() {
    static Scratch s("kp-bench-reports-");
    return s;
}

// Binds the scratch folder and kBigMasters so that many_vouchers_company can be given a function
// that needs only a name; save_rate makes its companies through it too.
std::string new_company(const std::string& name) { return bench::new_company(scratch(), name, bench::kBigMasters); }

constexpr int kVouchers = 1000000;
constexpr int kLedgers = 10000;
constexpr int kItems = 5000;

// The static is filled on the first call and kept for the process. That call comes from big_books,
// which the benchmarks call ahead of their loops, so building the company is not in any measured
// time.
const std::string& big_company() {
    // Two of the ledgers are the company's own (Cash, Profit & Loss A/c).
    static const std::string path =
        bench::many_vouchers_company(scratch(), "reports-big", new_company, kLedgers - 2, kItems, kVouchers);
    return path;
}

// Opened on first use and then shared, so whatever one benchmark leaves remembered is still there
// for the next. The working date is the last day of the second year.
Books& big_books() {
    static Books b;
    if (!b.db.is_open()) {
        b.open_company(big_company());
        b.working_date = 20280331;
    }
    return b;
}

// Times are in milliseconds, while the three save_ fields are vouchers per second. A zero means
// that the benchmark did not run, which the summary tests before using fifo or save_raw as a
// divisor.
struct Figures {
    double yard_sql = 0, yard_memory = 0, totals_year = 0, totals_mid = 0, tb = 0, fifo = 0, pl = 0, bs = 0,
           bs_again = 0, lmonth = 0, save_with = 0, save_without = 0, save_raw = 0;
    std::size_t file_kib = 0;
} fig;

// Runs f state-many times, timing each; the figure is the median-ish best.
template <class F>
void timed(benchmark::State& state, double& out, F f) {
    // The smallest time is what is kept. It comes from the clock read around f alone, separate
    // from the library's own timing of the loop.
    double best = 1e18;
    for (auto _ : state) {
        // Forgetting happens with the library's timer paused and before t0, so its cost is not
        // counted. Without it, every run after the first could answer from remembered figures, and
        // the profit and loss and balance sheet times would not compare with a full FIFO walk.
        state.PauseTiming();
        reports::forget_figures();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        f();
        best = std::min(best, ms_since(t0));
    }
    out = best;
    state.counters["best_ms"] = best;
}

void BM_YardstickSummaryQuery(benchmark::State& state) {
    Books& b = big_books();
    timed(state, fig.yard_sql, [&] {
        // ym is a year and month in one integer, so number order is calendar order and this range
        // is the twelve months from April 2026 to March 2027. Preparing the statement is part of
        // the measured time.
        db::Statement st(b.db,
                         "SELECT ledger, SUM(dr), SUM(cr) FROM ledger_month WHERE ym BETWEEN 202604 AND 202703 GROUP "
                         "BY ledger");
        std::int64_t n = 0;
        while (st.step()) n += sqlite3_column_int64(st, 1);
        benchmark::DoNotOptimize(n);
    });
}

void BM_YardstickInMemorySum(benchmark::State& state) {
    Books& b = big_books();
    timed(state, fig.yard_memory, [&] {
        // Reads the same rows without GROUP BY and adds them up here, debits in first and credits
        // in second. A ledger's pair starts at zero when it is first met.
        std::unordered_map<std::int64_t, std::pair<std::int64_t, std::int64_t>> sums;
        db::Statement st(b.db, "SELECT ledger, dr, cr FROM ledger_month WHERE ym BETWEEN 202604 AND 202703");
        while (st.step()) {
            auto& x = sums[sqlite3_column_int64(st, 0)];
            x.first += sqlite3_column_int64(st, 1);
            x.second += sqlite3_column_int64(st, 2);
        }
        benchmark::DoNotOptimize(sums.size());
    });
}

void BM_AllLedgerTotalsYear(benchmark::State& state) {
    Books& b = big_books();
    timed(state, fig.totals_year, [&] { benchmark::DoNotOptimize(b.all_ledger_totals(20260401, 20270331).size()); });
}

void BM_AllLedgerTotalsMidMonth(benchmark::State& state) {
    Books& b = big_books();
    // Both ends cut through a month: 15 to 31 July and 1 to 14 January cannot be had from
    // whole-month rows, while August to December can.
    timed(state, fig.totals_mid, [&] { benchmark::DoNotOptimize(b.all_ledger_totals(20260715, 20270114).size()); });
}

void BM_TrialBalanceFirstYear(benchmark::State& state) {
    Books& b = big_books();
    timed(state, fig.tb, [&] { benchmark::DoNotOptimize(reports::run_report(b, report_query("tb", 20260401, 20270331))); });
}

void BM_OneFifoWalk(benchmark::State& state) {
    Books& b = big_books();
    // This time is the divisor for the profit and loss and balance sheet ratios in the summary.
    timed(state, fig.fifo, [&] { benchmark::DoNotOptimize(b.closing_stock(20280331)); });
}

void BM_ProfitLossSecondYear(benchmark::State& state) {
    Books& b = big_books();
    timed(state, fig.pl, [&] { benchmark::DoNotOptimize(reports::run_report(b, report_query("pl", 20270401, 20280331))); });
}

void BM_BalanceSheetSecondYear(benchmark::State& state) {
    Books& b = big_books();
    timed(state, fig.bs, [&] { benchmark::DoNotOptimize(reports::run_report(b, report_query("bs", 20270401, 20280331))); });
}

void BM_BalanceSheetOpenedAgain(benchmark::State& state) {
    Books& b = big_books();
    // Does not use timed, which would forget the figures before every run. They are dropped once
    // and the report is run once untimed, so each measured run finds them remembered.
    reports::forget_figures();
    reports::run_report(b, report_query("bs", 20270401, 20280331));
    double best = 1e18;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(reports::run_report(b, report_query("bs", 20270401, 20280331)));
        best = std::min(best, ms_since(t0));
    }
    fig.bs_again = best;
    state.counters["best_ms"] = best;
}

void BM_LedgerMonthlySummary(benchmark::State& state) {
    Books& b = big_books();
    // The lookup stays outside the timed call, so only the report is measured.
    const std::int64_t ledger = b.ledger_by_name("Ledger 9100")->id;
    timed(state, fig.lmonth,
          [&] { benchmark::DoNotOptimize(reports::run_report(b, report_query("lmonth", 20270401, 20280331, ledger))); });
}

// Sales vouchers (party, sales, tax; a bill) saved through SalesSaver, with
// and without the summary's triggers, and by plain INSERTs.
constexpr int kSales = 20000;

// Returns vouchers per second for one way of saving, in a company made for this call. Opening it,
// adding the ledgers and building the list all come before the clock starts. With raw set the
// vouchers bypass SalesSaver, and the one caller that does so also asks for no triggers.
double save_rate(bool triggers, bool raw) {
    const std::string path = new_company(raw ? "save-raw" : triggers ? "save-with" : "save-without");
    Books b;
    b.open_company(path);
    // The triggers that keep ledger_month up to date are dropped in this company's file only, so
    // the other measurements keep theirs.
    if (!triggers)
        exec_sql(b.db,
                 "DROP TRIGGER lm_entry_insert; DROP TRIGGER lm_entry_delete; DROP TRIGGER lm_entry_update; DROP "
                 "TRIGGER lm_voucher_delete; DROP TRIGGER lm_voucher_update");
    exec_sql(b.db,
             "INSERT INTO ledgers(name,grp,billwise) VALUES('Ravi Stores',(SELECT id FROM groups WHERE name='Sundry "
             "Debtors'),1),('Sales',(SELECT id FROM groups WHERE name='Sales Accounts'),0),('Output GST',(SELECT id "
             "FROM groups WHERE name='Duties & Taxes'),0)");
    // The ledgers were inserted by SQL, so they are loaded before being looked up by name.
    b.load_masters();
    const std::int64_t party = b.ledger_by_name("Ravi Stores")->id, sales = b.ledger_by_name("Sales")->id,
                       tax = b.ledger_by_name("Output GST")->id, type = b.vtype_by_name("Sales")->id;
    std::vector<PlannedSale> list(kSales);
    for (int i = 0; i < kSales; ++i) {
        Voucher& v = list[static_cast<std::size_t>(i)].voucher;
        v.vtype = type;
        const int j = i % 12;
        // Spreads the vouchers over the twelve months from April 2026: j from 0 to 8 gives April
        // to December, and 9 to 11 gives January to March 2027. Voucher 0 is dated 20260401 and
        // voucher 9 is dated 20270110. Days stop at 28, so February needs no special case.
        v.date = (j < 9 ? 20260000 + (j + 4) * 100 : 20270000 + (j - 8) * 100) + 1 + i % 28;
        v.party = party;
        // Integer division drops the fraction of the tax: for i = 1, a is 10001 and t is 1800. The
        // party is charged the sum, 11801, so the three entries still add up to zero whatever was
        // dropped.
        const std::int64_t a = 10000 + i % 5000, t = a * 18 / 100;
        Entry e1, e2, e3;
        e1.ledger = party;
        e1.amount = a + t;
        BillAlloc bill;
        bill.kind = "New Ref";
        bill.name = "B" + std::to_string(i);
        // The bill carries the party entry's full amount, so the entry is wholly allocated to this
        // one bill.
        bill.amount = a + t;
        e1.bills.push_back(bill);
        e2.ledger = sales;
        e2.amount = -a;
        e3.ledger = tax;
        e3.amount = -t;
        v.entries = {e1, e2, e3};
    }
    const auto t0 = Clock::now();
    if (raw) {
        // The plain path is the floor to compare with: one transaction and three reused
        // statements. Preparing them and the COMMIT are both inside the measured time.
        exec_sql(b.db, "BEGIN");
        db::Statement vs(b.db, "INSERT INTO vouchers(vtype,number,date,party,posting) VALUES(?,?,?,?,1)");
        db::Statement es(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
        db::Statement bs(b.db, "INSERT INTO bills(ledger,voucher,entry,kind,name,date,amount) VALUES(?,?,?,?,?,?,?)");
        int n = 0;
        for (const PlannedSale& p : list) {
            const Voucher& v = p.voucher;
            vs.bind_int(v.vtype).bind_text(std::to_string(++n)).bind_int(v.date).bind_int(v.party);
            vs.run();
            // Kept in a variable because the entries inserted next change the last row id, and
            // every one of them needs the voucher's.
            const std::int64_t vid = sqlite3_last_insert_rowid(b.db.handle());
            int seq = 0;
            for (const Entry& e : v.entries) {
                es.bind_int(vid).bind_int(seq++).bind_int(e.ledger).bind_int(e.amount);
                es.run();
                // Only the party's entry has a bill. The last row id at this point is that of the
                // entry just inserted, which the bill row must refer to.
                if (!e.bills.empty()) {
                    bs.bind_int(e.ledger).bind_int(vid).bind_int(sqlite3_last_insert_rowid(b.db.handle()));
                    bs.bind_text("New Ref").bind_text(e.bills[0].name).bind_int(v.date).bind_int(e.amount);
                    bs.run();
                }
            }
        }
        exec_sql(b.db, "COMMIT");
    } else {
        // The saver is given a pointer to the list, which outlives it. step is called with 200
        // until it returns false, and the saver is destroyed before the clock is read, so any work
        // in its destructor counts as well.
        SalesSaver job(b, &list);
        while (job.step(200)) {
        }
    }
    // Milliseconds become seconds first: 20,000 vouchers in 2,000 ms is 10,000 a second.
    return kSales / (ms_since(t0) / 1000.0);
}

void BM_SaveWithSummaryTriggers(benchmark::State& state) {
    // The library's own time for this loop includes building the company, so the figure to read is
    // the vouchers_per_s counter.
    for (auto _ : state) fig.save_with = save_rate(true, false);
    state.counters["vouchers_per_s"] = fig.save_with;
}
void BM_SaveWithoutSummaryTriggers(benchmark::State& state) {
    for (auto _ : state) fig.save_without = save_rate(false, false);
    state.counters["vouchers_per_s"] = fig.save_without;
}
void BM_SaveRawInserts(benchmark::State& state) {
    // Triggers are off here too, so the raw figure has no summary upkeep in it.
    for (auto _ : state) fig.save_raw = save_rate(false, true);
    state.counters["vouchers_per_s"] = fig.save_raw;
}

}  // namespace

// Fixed iteration counts stop the library from choosing its own, which keeps the long reports to a
// few runs.
BENCHMARK(BM_YardstickSummaryQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_YardstickInMemorySum)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AllLedgerTotalsYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AllLedgerTotalsMidMonth)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TrialBalanceFirstYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OneFifoWalk)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProfitLossSecondYear)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BalanceSheetSecondYear)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BalanceSheetOpenedAgain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LedgerMonthlySummary)->Unit(benchmark::kMillisecond)->Iterations(20);
// Once is enough for the saves, since every iteration makes a new company and writes 20,000
// vouchers to it.
BENCHMARK(BM_SaveWithSummaryTriggers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveWithoutSummaryTriggers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveRawInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // An unknown option ends the program here, before the big company is opened or built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nSummary (best of the runs)\n");
    std::printf("  yardstick: summary query of a year %.1f ms, in-memory sum of its rows %.1f ms\n", fig.yard_sql,
                fig.yard_memory);
    std::printf("  all ledger totals: a year %.1f ms, 15-Jul to 14-Jan %.1f ms\n", fig.totals_year, fig.totals_mid);
    std::printf("  trial balance of the first year %.1f ms (aim under 150)\n", fig.tb);
    // A ratio prints as 0 when the FIFO benchmark was filtered out, instead of dividing by zero.
    std::printf("  one FIFO walk %.0f ms; profit and loss %.0f ms (%.2fx), balance sheet %.0f ms (%.2fx) (aim 1.5x)\n",
                fig.fifo, fig.pl, fig.fifo > 0 ? fig.pl / fig.fifo : 0, fig.bs, fig.fifo > 0 ? fig.bs / fig.fifo : 0);
    std::printf("  balance sheet opened again %.1f ms (aim under 150); ledger monthly summary %.2f ms (aim under 5)\n",
                fig.bs_again, fig.lmonth);
    // Left out when the raw benchmark did not run. With 8,000 a second with the summary, 10,000
    // without and 16,000 raw, it shows a 20 % cost and a ratio of 0.50.
    if (fig.save_raw > 0)
        std::printf("  saves: %.0f/s with the summary, %.0f/s without (%.0f %% cost), raw INSERTs %.0f/s (ratio %.2f, "
                    "aim at least 0.33)\n",
                    fig.save_with, fig.save_without, 100.0 * (1 - fig.save_with / fig.save_without), fig.save_raw,
                    fig.save_with / fig.save_raw);
    return 0;
}
