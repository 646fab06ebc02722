// bench-links: autoentry books
// The sales generator on the company of 1,000,000 vouchers (ledgers, 400 FIFO
// items, sales and purchases over two financial years; kept in
// KP_BENCH_DIR/autoentry-big between runs):
//  - the plan of a month (April 2027) of 60 invoices by a total, built and
//    stepped to its end;
//  - the same with a profit amount, whose search plans the month again in
//    trial planners that share the stock moves read once;
//  - the save of 3,000 generated vouchers through the stepped saver with each
//    voucher's history row, and the same with the history turned off; every
//    save is rolled back afterwards, so the company stays as it was.
// A summary is printed last.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "autoentry/sales_plan.h"
#include "bench/bench_folder.h"
#include "books/books.h"
#include "foundation/db.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

bench::Scratch& ae_scratch() {
    static bench::Scratch s("kp-bench-autoentry-");
    return s;
}

std::string make_ae_company(const std::string& folder) {
    return bench::new_company(ae_scratch(), folder, bench::kBigMasters);
}

Books& ae_books() {
    static std::unique_ptr<Books> books = [] {
        const std::string path =
            bench::many_vouchers_company(ae_scratch(), "autoentry-big", make_ae_company, 10000, 400, 1000000);
        auto b = std::make_unique<Books>();
        b->open_company(path);
        b->working_date = 20270430;
        return b;
    }();
    return *books;
}

autoentry::SalesRequest month_request(Books& b, int invoices, std::int64_t total) {
    autoentry::SalesRequest r;
    r.from = 20270401;
    r.to = 20270430;
    r.vtype = b.vtype_by_name("Sales")->id;
    r.party = b.ledger_by_name("Ledger 0")->id;
    r.sales = b.ledger_by_name("Ledger 9000")->id;
    r.round = false;
    r.total = total;
    r.count = invoices;
    r.seed = 11;
    return r;
}

std::unique_ptr<autoentry::SalesPlanner> plan_all(Books& b, const autoentry::SalesRequest& r) {
    auto p = std::make_unique<autoentry::SalesPlanner>(b, r);
    while (p->step(50)) {
    }
    return p;
}

struct Figures {
    double plan = 0, profit_plan = 0, save_history = 0, save_quiet = 0;
    std::size_t planned = 0, profit_planned = 0, saved = 0;
    double profit_pct = 0;
} fig;

void BM_PlanMonth(benchmark::State& state) {
    Books& b = ae_books();
    double best = 1e18;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto p = plan_all(b, month_request(b, 60, 60 * 5000000LL));
        const double ms = ms_since(t0);
        best = std::min(best, ms);
        fig.planned = p->planned.size();
        state.SetIterationTime(ms / 1000);
    }
    fig.plan = best;
}
BENCHMARK(BM_PlanMonth)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PlanMonthWithProfitAmount(benchmark::State& state) {
    Books& b = ae_books();
    double best = 1e18;
    for (auto _ : state) {
        autoentry::SalesRequest r = month_request(b, 60, 60 * 5000000LL);
        r.profit_amount = 30000000;  // 3,00,000.00 on the month's sales
        const auto t0 = Clock::now();
        auto p = plan_all(b, r);
        const double ms = ms_since(t0);
        best = std::min(best, ms);
        fig.profit_planned = p->planned.size();
        fig.profit_pct = p->profit_pct;
        state.SetIterationTime(ms / 1000);
    }
    fig.profit_plan = best;
}
BENCHMARK(BM_PlanMonthWithProfitAmount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// 3,000 invoices of the month, saved 100 a step as the preview does, inside
// an outer savepoint that is rolled back afterwards.
double save_ms(bool history) {
    Books& b = ae_books();
    static std::unique_ptr<autoentry::SalesPlanner> plan;
    if (!plan) {
        autoentry::SalesRequest r = month_request(b, 3000, 3000 * 2000000LL);
        r.allow_negative = true;
        plan = plan_all(b, r);
    }
    fig.saved = plan->planned.size();
    db::Transaction outer(b.db);
    const bool before = b.no_history;
    b.no_history = !history;
    const auto t0 = Clock::now();
    SalesSaver saver(b, &plan->planned);
    while (saver.step(100)) {
    }
    const double ms = ms_since(t0);
    b.no_history = before;
    return ms;  // the outer savepoint rolls back here
}

// Argument 1: with each voucher's history row; 0: the history turned off.
void BM_SaveGenerated(benchmark::State& state) {
    const bool history = state.range(0) == 1;
    double best = 1e18;
    for (auto _ : state) {
        const double ms = save_ms(history);
        best = std::min(best, ms);
        state.SetIterationTime(ms / 1000);
    }
    (history ? fig.save_history : fig.save_quiet) = best;
}
BENCHMARK(BM_SaveGenerated)->Arg(1)->Arg(0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nSummary (best of 3)\n");
    std::printf("  plan of a month, 60 invoices:         %8.1f ms (%zu planned; aim under 3000 ms)\n", fig.plan,
                fig.planned);
    std::printf("  the same with a profit amount:         %8.1f ms (%zu planned, %.2f %%; aim under %.1f ms)\n",
                fig.profit_plan, fig.profit_planned, fig.profit_pct, 2 * fig.plan);
    const double rate_h = fig.save_history > 0 ? fig.saved * 1000.0 / fig.save_history : 0;
    const double rate_q = fig.save_quiet > 0 ? fig.saved * 1000.0 / fig.save_quiet : 0;
    std::printf("  save of %zu vouchers, history rows:   %8.1f ms (%.0f a second)\n", fig.saved, fig.save_history,
                rate_h);
    std::printf("  the same without history rows:         %8.1f ms (%.0f a second)\n", fig.save_quiet, rate_q);
    std::printf("  rate with history / without:           %8.1f %% (aim at least 80 %%)\n",
                rate_q > 0 ? 100.0 * rate_h / rate_q : 0);
    return 0;
}
