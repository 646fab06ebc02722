// bench-links: print
// The print preview at 1920 x 1080: a frame at zoom 1.0 (the page shrunk
// once and then copied), at zoom 3.0 (the page picture enlarged every
// frame), a frame after a page change (the new page unpacked, its picture
// and its shrunk copy made), and opening the preview of a 20- and a 100-page
// document (every page rendered at 120 dpi and packed; kept_MB counts the
// bytes the pages keep); one page packed and unpacked against the same page
// as PNG. Aim: a frame under 8 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/app.h"
#include "app/painter.h"
#include "platform/canvas.h"
#include "platform/picture.h"
#include "print/preview/preview.h"

namespace {

constexpr int kW = 1920, kH = 1080;

prt::Document pages_of_lines(int pages) {
    return [pages](prt::Page& p) {
        for (int i = 0; i < pages; ++i) {
            p.begin_page();
            for (int row = 0; row < 60; ++row) {
                const double y = 60 + row * 12;
                p.text(36, y, "Ledger line " + std::to_string(i * 60 + row), false, 9);
                p.text(480, y, "1,23,456.78", false, 9);
                p.line(36, y + 3, 559, y + 3, 0.25);
            }
            p.end_page();
        }
    };
}

struct Shown {
    App app;
    std::unique_ptr<prt::PreviewScr> screen;
    plat::Canvas canvas{kW, kH};

    explicit Shown(int pages) {
        const prt::Document doc = pages_of_lines(pages);
        screen = prt::make_preview(app, "Bench", [doc] { return prt::render_shots(doc); }, [] {},
                                   [] { return std::string(); });
    }
    void paint() {
        canvas.reset_state();
        Painter p(canvas, 1.0);
        screen->paint(p, plat::Rect{0, 52, kW, kH});
    }
};

double kept_mb(const prt::PreviewScr& screen) {
    std::size_t kept = 0;
    for (const prt::PageShot& shot : screen.shots) kept += shot.kept_bytes();
    return static_cast<double>(kept) / 1e6;
}

Shown& shown() {
    static Shown s(4);
    return s;
}

void BM_PreviewFrame(benchmark::State& state) {
    Shown& s = shown();
    s.screen->zoom = static_cast<double>(state.range(0)) / 100.0;
    s.screen->page = 0;
    s.paint();
    for (auto _ : state) {
        s.paint();
        benchmark::DoNotOptimize(s.canvas.pixel(kW / 2, kH / 2));
    }
}
BENCHMARK(BM_PreviewFrame)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_PreviewPageChangeFrame(benchmark::State& state) {
    Shown& s = shown();
    s.screen->zoom = 1.0;
    int page = 0;
    for (auto _ : state) {
        page = (page + 1) % static_cast<int>(s.screen->shots.size());
        s.screen->page = page;
        s.paint();
        benchmark::DoNotOptimize(s.canvas.pixel(kW / 2, kH / 2));
    }
}
BENCHMARK(BM_PreviewPageChangeFrame)->Unit(benchmark::kMillisecond);

void BM_OpenPreview20Pages(benchmark::State& state) {
    for (auto _ : state) {
        Shown s(20);
        benchmark::DoNotOptimize(s.screen->shots.size());
        state.counters["kept_MB"] = kept_mb(*s.screen);
    }
}
BENCHMARK(BM_OpenPreview20Pages)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OpenPreview100Pages(benchmark::State& state) {
    for (auto _ : state) {
        Shown s(100);
        benchmark::DoNotOptimize(s.screen->shots.size());
        state.counters["kept_MB"] = kept_mb(*s.screen);
    }
}
BENCHMARK(BM_OpenPreview100Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

// One ledger page kept packed against kept as PNG (the other lossless form
// at hand): bytes kept, time to keep it and time to get the pixels back.
const prt::PageShot& raw_page() {
    static const prt::PageShot shot = [] {
        prt::ShotPages pages;
        pages_of_lines(1)(pages);
        return pages.shots.at(0);
    }();
    return shot;
}

void BM_PackPage(benchmark::State& state) {
    prt::PageShot packed;
    for (auto _ : state) {
        packed = raw_page();
        prt::pack_shot(packed);
    }
    state.counters["kept_KB"] = static_cast<double>(packed.packed.size()) / 1e3;
}
BENCHMARK(BM_PackPage)->Unit(benchmark::kMillisecond);

void BM_UnpackPage(benchmark::State& state) {
    prt::PageShot packed = raw_page();
    prt::pack_shot(packed);
    for (auto _ : state) benchmark::DoNotOptimize(packed.pixels());
}
BENCHMARK(BM_UnpackPage)->Unit(benchmark::kMillisecond);

plat::Picture rgba_of(const prt::PageShot& shot) {
    plat::Picture pic;
    pic.width = shot.pixel_width;
    pic.height = shot.pixel_height;
    pic.rgba = shot.bitmap;
    for (std::size_t i = 0; i < pic.rgba.size(); i += 4) std::swap(pic.rgba[i], pic.rgba[i + 2]);
    return pic;
}

void BM_PngPage(benchmark::State& state) {
    std::string png;
    for (auto _ : state) png = plat::encode_png(rgba_of(raw_page()));
    state.counters["kept_KB"] = static_cast<double>(png.size()) / 1e3;
}
BENCHMARK(BM_PngPage)->Unit(benchmark::kMillisecond);

void BM_UnpngPage(benchmark::State& state) {
    const std::string png = plat::encode_png(rgba_of(raw_page()));
    for (auto _ : state) benchmark::DoNotOptimize(plat::decode_picture(png));
}
BENCHMARK(BM_UnpngPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
