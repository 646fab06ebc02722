// bench-links: app platform
// Paint time of a report-like screen: 60 rows x 6 columns of text at
// 1280 x 800 on the offscreen canvas, with row stripes and rules. The median
// over 100 frames is the figure to watch (aim: under 8 ms).
//
// BM_PaintWindow paints the same screen into a real SDL window and shows it
// (needs a display, e.g. xvfb-run); run it with SDL_FRAMEBUFFER_ACCELERATION=1
// in the environment to compare with the window surface on an OpenGL renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/painter.h"
#include "platform/canvas.h"
#include "platform/platform.h"

namespace {

constexpr int kW = 1280, kH = 800, kRows = 60, kCols = 6;

const char* kNames[] = {"Sundry Debtors", "Cash-in-Hand", "HDFC Bank Current A/c",
                        "Sales @ 18% GST", "Purchase @ 12% GST", "Output CGST 9%",
                        "Input SGST 6%", "Rent Payable", "Freight Inward",
                        "Sharma Traders, Jaipur", "Office Equipment", "Salary Payable"};

std::string amount(long long paise) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld.%02lld Dr", paise / 100, paise % 100);
    return buf;
}

std::vector<std::string> make_cells(int seed) {
    std::vector<std::string> cells;
    for (int r = 0; r < kRows; ++r) {
        cells.push_back(kNames[(r + seed) % 12]);
        cells.push_back("01-04-2024");
        cells.push_back("Sales " + std::to_string(1000 + r + seed));
        for (int c = 0; c < 3; ++c) cells.push_back(amount(123456789LL * (r + 1) * (c + 3) + seed));
    }
    return cells;
}

void paint(plat::Canvas& canvas, const std::vector<std::string>& cells) {
    canvas.reset_state();
    Painter p(canvas, 1.0);
    p.fill(0, 0, kW, kH, plat::rgb(246, 248, 252));
    p.fill(0, 0, kW, 52, plat::rgb(255, 255, 255));
    p.hline(0, kW, 51, plat::rgb(226, 232, 240));
    p.text(24, 0, 600, 52, "Trial Balance", plat::rgb(13, 27, 52), 6, 'l');
    const int x0 = 16, widths[kCols] = {330, 110, 160, 200, 200, 200};
    const int row_h = (kH - 60) / kRows;
    for (int r = 0; r < kRows; ++r) {
        int y = 60 + r * row_h;
        if (r % 2) p.fill(x0, y, kW - 32, row_h, plat::rgb(240, 244, 250));
        int x = x0;
        for (int c = 0; c < kCols; ++c) {
            p.text(x + 4, y, widths[c] - 8, row_h, cells[static_cast<std::size_t>(r * kCols + c)],
                   plat::rgb(30, 41, 59), r == 0 ? 3 : 2, c >= 3 ? 'r' : 'l');
            x += widths[c];
        }
    }
}

// The same screen frame after frame (a repaint after a key press).
void BM_PaintScreen(benchmark::State& state) {
    plat::Canvas canvas(kW, kH);
    auto cells = make_cells(0);
    paint(canvas, cells);  // warm the font and layout caches
    for (auto _ : state) {
        paint(canvas, cells);
        benchmark::DoNotOptimize(canvas.pixel(100, 100));
    }
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(100)
    ->ReportAggregatesOnly(true)->ComputeStatistics("min", [](const std::vector<double>& v) {
        double m = v.front();
        for (double x : v) m = x < m ? x : m;
        return m;
    });

// Every text new in every frame (scrolling through new rows): no layout reuse.
void BM_PaintScreenFreshText(benchmark::State& state) {
    plat::Canvas canvas(kW, kH);
    int seed = 1;
    paint(canvas, make_cells(seed));
    for (auto _ : state) {
        state.PauseTiming();
        auto cells = make_cells(++seed * 7919);
        state.ResumeTiming();
        paint(canvas, cells);
        benchmark::DoNotOptimize(canvas.pixel(100, 100));
    }
}
BENCHMARK(BM_PaintScreenFreshText)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(100)->ReportAggregatesOnly(true);

// The whole frame of the real window: draw into its back buffer and show it.
void BM_PaintWindow(benchmark::State& state) {
    std::unique_ptr<plat::Platform> platform;
    try {
        platform = plat::make_sdl_platform();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    plat::WindowSpec ws;
    ws.title = "bench";
    ws.rect = {0, 0, kW, kH};
    platform->create_window(ws);
    platform->show_window(false);
    auto cells = make_cells(0);
    paint(platform->begin_paint(), cells);
    platform->end_paint();
    for (auto _ : state) {
        paint(platform->begin_paint(), cells);
        platform->end_paint();
    }
}
BENCHMARK(BM_PaintWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(100)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
