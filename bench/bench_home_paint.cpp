// bench-links: ui_classic
// Paint time of the classic home menu at 1280 x 800 with the company of
// bench_open open (1,000,000 vouchers, 10,000 ledgers; run bench_open once to
// generate it in /tmp/kp_bench_open). The company panel shows the date of the
// last voucher; it is read once and kept until the books change, so a frame
// runs no query. The second benchmark forgets the date before every frame, to
// show what a query per paint would cost. Aim: under 8 ms per frame, the worst
// of 100 ("max") included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/app.h"
#include "app/painter.h"
#include "platform/canvas.h"
#include "ui/classic/gateway.h"

namespace {

const char* const kBig = "/tmp/kp_bench_open/10001/books.db";
constexpr int kW = 1280, kH = 800;

struct Home {
    App app;
    std::unique_ptr<Gateway> gateway;
    plat::Canvas canvas{kW, kH};

    Home() {
        app.books.open_company(kBig);
        app.company_open = true;
        app.today = app.books.working_date;
        app.financial_year_window();
        gateway = classic::make_gateway(app);
        gateway->app = &app;
    }
    void paint() {
        canvas.reset_state();
        Painter p(canvas, 1.0);
        gateway->paint(p, plat::Rect{0, 0, kW, kH});
    }
};

Home& home() {
    static Home h;
    return h;
}

void BM_PaintHomeMenu(benchmark::State& state) {
    Home& h = home();
    h.paint();  // fonts, layouts and the last-entry date
    for (auto _ : state) {
        h.paint();
        benchmark::DoNotOptimize(h.canvas.pixel(100, 100));
    }
    state.counters["last_entry"] = classic::last_entry_date(h.app);
}

void BM_PaintHomeMenuQueryEachFrame(benchmark::State& state) {
    Home& h = home();
    h.paint();
    for (auto _ : state) {
        classic::forget_last_entry_date();
        h.paint();
        benchmark::DoNotOptimize(h.canvas.pixel(100, 100));
    }
}

void min_of(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(100)->ReportAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& v) {
            double m = v.front();
            for (double x : v) m = x < m ? x : m;
            return m;
        })->ComputeStatistics("max", [](const std::vector<double>& v) {
            double m = v.front();
            for (double x : v) m = x > m ? x : m;
            return m;
        });
}
BENCHMARK(BM_PaintHomeMenu)->Apply(min_of);
BENCHMARK(BM_PaintHomeMenuQueryEachFrame)->Apply(min_of);

}  // namespace

int main(int argc, char** argv) {
    if (!std::filesystem::exists(kBig)) {
        std::fprintf(stderr, "%s is missing: run bench_open once to generate it\n", kBig);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
