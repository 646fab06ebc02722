// bench-links: kp_modules kp_app_harness
// The master forms in a company with 50,000 ledgers and 5,000 stock items,
// on the headless back end at 1280 x 800:
//   MasterList       master_list of the ledgers (built and sorted per call);
//   NameCheck        the name check of a ledger name (scans ledgers and groups);
//   ClosingCached    closing_info when nothing changed (the cache key only);
//   ClosingRebuild   closing_info after a write (every ledger and item again);
//   LedgerFormKey    one character typed into the ledger form's name and a
//                    frame painted (aim under 8 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "books/company_create.h"
#include "tests/support/app_harness.h"
#include "ui/classic/masters/lookups.h"
#include "ui/classic/masters/masters.h"

namespace {

struct Company {
    testsupport::AppHarness h;
    Company() {
        classic::masters::install_masters();
        CompanyInfo info;
        info.name = "Bench Masters";
        const std::string path = new_company(h.app().data_path, info, 0);
        {
            db::Database d;
            d.open(path);
            exec_sql(d.handle(),
                     "BEGIN;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<50000) "
                     "INSERT INTO ledgers(name,grp,opening) SELECT 'Party ' || i, "
                     "(SELECT id FROM groups WHERE name='Sundry Debtors'), i*100 FROM n;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000) "
                     "INSERT INTO items(name,gst_rate,hsn) SELECT 'Item ' || i, 18, '8471' FROM n;"
                     "COMMIT;");
        }
        h.app().load_company(path);
    }
    App& app() { return h.app(); }
};

Company& company() {
    static Company c;
    return c;
}

void MasterList(benchmark::State& state) {
    App& app = company().app();
    for (auto _ : state) benchmark::DoNotOptimize(classic::masters::master_list(app, "ledger"));
}
BENCHMARK(MasterList)->Unit(benchmark::kMillisecond);

void NameCheck(benchmark::State& state) {
    App& app = company().app();
    for (auto _ : state) benchmark::DoNotOptimize(classic::masters::name_in_use(app, "ledger", 0, "Party 49999x", ""));
}
BENCHMARK(NameCheck)->Unit(benchmark::kMillisecond);

void ClosingCached(benchmark::State& state) {
    App& app = company().app();
    classic::closing_info(app);
    for (auto _ : state) benchmark::DoNotOptimize(&classic::closing_info(app));
}
BENCHMARK(ClosingCached)->Unit(benchmark::kMicrosecond);

void ClosingRebuild(benchmark::State& state) {
    App& app = company().app();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.books.set_meta("bench.touch", std::to_string(++n));
        state.ResumeTiming();
        benchmark::DoNotOptimize(&classic::closing_info(app));
    }
}
BENCHMARK(ClosingRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

void LedgerFormKey(benchmark::State& state) {
    Company& c = company();
    if (auto s = classic::masters::make_master_form(c.app(), "ledger", 0, {}, "")) c.app().push(std::move(s));
    c.h.repaint();
    for (auto _ : state) {
        c.h.type("a");
        c.h.repaint();
    }
    c.app().pop();
}
BENCHMARK(LedgerFormKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
