// bench-links: payroll kp_test_support
// Payroll at size, in companies kept under /work/bench-data/pay1 (or
// KP_BENCH_DIR) between runs: 1,000 and 2,000 employees, each with three
// years of monthly slips (Apr-26 to Mar-29) and a year of payments:
//   BulkSlips/1000, /2000  the bulk slips of one more month for every employee
//                          (the logic the bulk-slip form calls); aim under 3 s
//                          for 1,000 and at most twice that for 2,000;
//   SalaryRegister/1000    the Salary Register of a year (Apr-28 to Mar-29) of
//                          1,000 employees; aim under 500 ms and 20 MB extra.
// Each bulk run makes the slips of a month no run made before, then deletes
// them outside the timing, so the company stays as built.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "books/books.h"
#include "books/bulk_delete.h"
#include "payroll/install.h"
#include "payroll/payroll.h"
#include "tests/books/books_test_util.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFirstMonth = 202604, kLastMonth = 202903;  // three years of slips

fs::path bench_folder() {
    if (const char* d = std::getenv("KP_BENCH_DIR"); d && *d) return d;
    return "/work/bench-data/pay1";
}

int next_month(int m) { return m % 100 == 12 ? (m / 100 + 1) * 100 + 1 : m + 1; }

// The company with `staff` employees, built once and kept.
Books& company(int staff) {
    static std::map<int, std::unique_ptr<Books>> open;
    auto& b = open[staff];
    if (b) return *b;
    static const bool installed = (payroll::install(), true);
    (void)installed;
    const fs::path dir = bench_folder() / std::to_string(staff);
    const std::string path = (dir / "books.db").string();
    b = std::make_unique<Books>();
    if (fs::exists(path)) {
        b->open_company(path);
        if (b->get_meta("bench.payroll") == "built") return *b;
        b.reset(new Books);
        fs::remove_all(dir);
    }
    fs::create_directories(dir);
    bt::make_company(path, "Payroll Bench " + std::to_string(staff));
    b->open_company(path);
    b->working_date = 20290331;
    b->no_history = true;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < staff; ++i) {
        sal::Employee e;
        char name[32];
        std::snprintf(name, sizeof name, "Employee %05d", i);
        e.name = name;
        e.salary = 1500000 + i * 137;
        e.pf_pct = 12;
        e.esi_pct = 0.75;
        e.er_pf_pct = 12;
        e.er_esi_pct = 3.25;
        e.joined = 20260401;
        sal::save_employee(*b, e);
    }
    const std::int64_t cash = b->ledger_by_name("Cash")->id;
    for (int m = kFirstMonth; m <= kLastMonth; m = next_month(m)) {
        sal::make_bulk_slips(*b, m);
        if (m < 202804) continue;
        // The last year is paid: most in full at the month's end.
        db::Transaction tx(b->db);
        for (const sal::Employee& e : sal::list_employees(*b, m)) {
            sal::Payment p;
            p.employee = e.ledger;
            p.month = m;
            p.date = sal::month_last_day(m);
            p.amount = e.salary / 2;
            p.from = cash;
            sal::pay_salary(*b, p);
        }
        tx.commit();
    }
    b->set_meta("bench.payroll", "built");
    b->no_history = false;
    std::printf("[bench payroll] built %d employees in %.1f s\n", staff,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return *b;
}

void BulkSlips(benchmark::State& state) {
    const int staff = static_cast<int>(state.range(0));
    Books& b = company(staff);
    // The first month after the built ones without slips: a run stopped
    // half-way leaves its month's slips behind.
    int month = next_month(kLastMonth);
    const std::int64_t someone = sal::list_employees(b, 0).back().ledger;
    while (sal::SlipIndex(b).find(someone, month) != 0) month = next_month(month);
    for (auto _ : state) {
        const sal::BulkSlips r = sal::make_bulk_slips(b, month);
        if (r.made != staff) {
            const std::string why = "made " + std::to_string(r.made) + " slips, skipped " + std::to_string(r.skipped) +
                                    (r.errors.empty() ? std::string() : ": " + r.errors.front());
            state.SkipWithError(why.c_str());
            break;
        }
        state.PauseTiming();
        std::vector<std::int64_t> ids;
        for (const sal::RegisterRow& row : sal::salary_rows(b, month, month, 0))
            if (row.slip != 0) ids.push_back(row.slip);
        BulkDelete job(b, ids);
        while (job.step(500)) {
        }
        month = next_month(month);
        state.ResumeTiming();
    }
    state.counters["slips_kept"] = static_cast<double>(staff) * 36;
}
BENCHMARK(BulkSlips)->Arg(1000)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

void SalaryRegister(benchmark::State& state) {
    Books& b = company(static_cast<int>(state.range(0)));
    long extra_kib = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const long before = testsupport::resident_kib();
        const reports::RTable t = sal::salary_register(b, 20280401, 20290331, 0);
        extra_kib = std::max(extra_kib, testsupport::resident_kib() - before);
        rows = t.sections[0].rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["extra_MB"] = static_cast<double>(extra_kib) / 1024.0;
}
BENCHMARK(SalaryRegister)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
