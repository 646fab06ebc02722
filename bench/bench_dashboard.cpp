// bench-links: kp_modules kp_app_harness
// The dashboard and the ratio analysis over the company of 1,000,000 vouchers
// that bench_reports builds (run it first with the same KP_BENCH_DIR, which
// keeps the company between runs):
//   Figures       the dashboard's figures of a year against the year before,
//                 worked out from nothing, step by step, with each piece
//                 timed and summed by the part it worked on (the largest
//                 piece is what one turn of the progress screen can take);
//   Table         the dashboard built again from the remembered figures;
//   Paint         a frame of the dashboard screen at 1280 x 800 (aim under 8 ms);
//   Ratio         the ratio analysis of a year from nothing.
// A summary is printed last.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/big_company.h"
#include "app/jobs.h"
#include "app/joins.h"
#include "reports/dashboard.h"
#include "reports/screen.h"
#include "tests/support/app_harness.h"

namespace {

using bench::Clock;
using bench::ms_since;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

constexpr int kFrom = 20270401, kTo = 20280331;

struct Figures {
    double figures = 0, largest_step = 0, stock_step = 0, this_step = 0, before_step = 0, top_steps = 0, table = 0,
           paint = 0, ratio = 0, this_largest = 0, before_largest = 0;
    int steps = 0;
    std::int64_t vouchers = 0;
} fig;

// The App on the headless back end with the big company open.
testsupport::AppHarness* harness() {
    static testsupport::AppHarness* h = [] {
        auto* x = new testsupport::AppHarness();
        App& a = x->app();
        a.books.open_company(bench::big_company_path());
        a.company_open = true;
        a.books.working_date = 20280331;
        a.today = 20280331;
        a.period_from = kFrom;
        a.period_to = kTo;
        return x;
    }();
    return h;
}

reports::RQuery dashboard_query() {
    reports::RQuery q;
    q.key = "dashboard";
    q.from = kFrom;
    q.to = kTo;
    return q;
}

void BM_DashboardFigures(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    Books& b = harness()->app().books;
    fig.vouchers = reports::dashboard_voucher_count(b, dashboard_query());
    double best = 1e18;
    for (auto _ : state) {
        reports::forget_figures();
        reports::forget_dashboards();
        reports::DashboardWork work(b, dashboard_query());
        StepState st;
        std::vector<double> times;
        // Each step's time by the part it worked on (its text says which):
        // the stock walk, this period, the period before, the top lists.
        double part[4] = {0, 0, 0, 0}, part_largest[4] = {0, 0, 0, 0};
        const auto t0 = Clock::now();
        bool more = true;
        while (more) {
            const auto s0 = Clock::now();
            more = work.step(st);
            times.push_back(ms_since(s0));
            const int k = st.text.rfind("Stock", 0) == 0         ? 0
                          : st.text.rfind("This period", 0) == 0 ? 1
                          : st.text.rfind("The period", 0) == 0  ? 2
                                                                 : 3;
            part[k] += times.back();
            part_largest[k] = std::max(part_largest[k], times.back());
            if (std::getenv("KP_BENCH_FRAMES")) std::printf("    step %zu (%s): %.1f ms\n", times.size(), st.text.c_str(), times.back());
        }
        const double total = ms_since(t0);
        if (total < best) {
            best = total;
            fig.steps = static_cast<int>(times.size());
            fig.largest_step = *std::max_element(times.begin(), times.end());
            fig.stock_step = part[0];
            fig.this_step = part[1];
            fig.before_step = part[2];
            fig.top_steps = part[3];
            fig.this_largest = part_largest[1];
            fig.before_largest = part_largest[2];
        }
        reports::remember_dashboard(work.state(), dashboard_query(), work.result());
    }
    fig.figures = best;
    state.counters["best_ms"] = best;
}

void BM_DashboardTable(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    Books& b = harness()->app().books;
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(reports::run_report(b, dashboard_query()));
        times.push_back(ms_since(t0));
    }
    fig.table = median(times);
    state.counters["median_ms"] = fig.table;
}

void BM_DashboardPaint(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    testsupport::AppHarness& h = *harness();
    ReportOpen o;
    o.key = "dashboard";
    o.from = kFrom;
    o.to = kTo;
    h.app().push(classic_report_screen(h.app(), o));
    h.repaint();
    if (!h.drawn_text_contains("POSITION AT THE END")) {
        state.SkipWithError("The dashboard screen did not show its figures");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        h.repaint();
        times.push_back(ms_since(t0));
    }
    h.app().pop();
    fig.paint = median(times);
    state.counters["median_ms"] = fig.paint;
}

void BM_RatioAnalysis(benchmark::State& state) {
    if (!bench::big_company_ready(state)) return;
    Books& b = harness()->app().books;
    reports::RQuery q;
    q.key = "ratio";
    q.from = kFrom;
    q.to = kTo;
    double best = 1e18;
    for (auto _ : state) {
        reports::forget_figures();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(reports::run_report(b, q));
        best = std::min(best, ms_since(t0));
    }
    fig.ratio = best;
    state.counters["best_ms"] = best;
}

BENCHMARK(BM_DashboardFigures)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardTable)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardPaint)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatioAnalysis)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "\nDashboard over %lld vouchers of two years (%d to %d against the year before):\n"
        "  figures from nothing  %9.1f ms in %d steps (stock walk %.1f, this period %.1f, period before %.1f, "
        "top lists %.1f; largest step %.1f)\n"
        "  largest step of this period %.1f ms, of the period before %.1f ms\n"
        "  table from remembered figures %6.2f ms\n"
        "  paint of the screen           %6.2f ms (aim under 8)\n"
        "  ratio analysis from nothing   %6.1f ms\n",
        static_cast<long long>(fig.vouchers), kFrom, kTo, fig.figures, fig.steps, fig.stock_step, fig.this_step,
        fig.before_step, fig.top_steps, fig.largest_step, fig.this_largest, fig.before_largest, fig.table,
        fig.paint, fig.ratio);
    return 0;
}
