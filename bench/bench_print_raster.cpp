// bench-links: print
// Picture PDFs: a 20-page document of table pages with a logo, drawn at
// 150 dpi and kept as JPEG pages; the preview's 120-dpi page pictures of the
// same document, and the 300-dpi file streamed to a printer; peak memory of the process (getrusage ru_maxrss) as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "platform/picture.h"
#include "print/layouts/text.h"
#include "print/page/output.h"

namespace {

// Makes a colour gradient in memory and returns it as PNG bytes, so the benchmarks need no picture
// file. Red grows from left to right and green from top to bottom.
std::string logo() {
    plat::Picture p;
    p.width = 600;
    p.height = 200;
    // Four bytes a pixel, 480,000 in all; the loop below writes through raw pointers and relies on
    // this size.
    p.rgba.resize(600 * 200 * 4);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 600; ++x) {
            // Pixels lie row by row: x = 2, y = 1 starts at byte (600 + 2) * 4 = 2408.
            std::uint8_t* px = &p.rgba[(static_cast<size_t>(y) * 600 + x) * 4];
            // Multiplying before the integer division keeps the ramp smooth and within a byte: x =
            // 599 gives 152745 / 600 = 254.
            px[0] = static_cast<std::uint8_t>(x * 255 / 600);
            px[1] = static_cast<std::uint8_t>(y * 255 / 200);
            px[2] = 120;
            px[3] = 255;
        }
    return plat::encode_png(p);
}

// Draws the logo, a heading, a band and 55 ruled rows on each page. The encoded picture is passed
// by reference, and every page hands the same bytes to image().
void draw_pages(prt::Page& p, int pages, const std::string& picture) {
    const std::vector<double> bounds = {36, 96, 300, 360, 460, 559};
    const std::vector<char> aligns = {'l', 'l', 'l', 'r', 'r'};
    for (int pg = 0; pg < pages; ++pg) {
        p.begin_page();
        // 150 by 50 keeps the 3:1 shape of the 600 by 200 logo.
        p.image(36, 20, 150, 50, picture);
        // The three escaped bytes are the UTF-8 form of the rupee sign, which lies outside
        // Latin-1. The comma after them also ends the last hex escape; a hex digit there would be
        // read as part of it.
        prt::text_in_box(p, 36, 86, p.width - 72,
                         "Ledger Account of Om Traders \xE2\x82\xB9, page " + std::to_string(pg + 1), true, 11.5, 'c');
        p.fill(36, 96, 523, 13.5, 235);
        for (int r = 0; r < 55; ++r) {
            // Rows 0 to 54 put y at 120 to 768, below the logo and the band.
            const double y = 120 + r * 12;
            prt::column_text(p, bounds, aligns, 0, y, "12-Apr-26", false, 8);
            prt::column_text(p, bounds, aligns, 1, y,
                             "Sales Account (Goods sold on credit, invoice " + std::to_string(r) + ")", false, 8);
            prt::column_text(p, bounds, aligns, 2, y, "Sales", false, 8);
            prt::column_text(p, bounds, aligns, 3, y, "12,34,567.89", false, 8);
            prt::column_text(p, bounds, aligns, 4, y, "1,23,45,678.00", false, 8);
            p.line(36, y + 3, 559, y + 3, 0.2);
        }
        p.end_page();
    }
}

// The figure is the highest the process has reached so far and never falls, so a benchmark that
// runs after a hungrier one reports at least that one's peak.
double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void BM_PicturePdf20Pages(benchmark::State& state) {
    // The logo is encoded before the loop, so making the PNG is not timed.
    const std::string picture = logo();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string pdf = prt::make_pdf([&](prt::Page& p) { draw_pages(p, 20, picture); });
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf);
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_PicturePdf20Pages)->Unit(benchmark::kMillisecond);

void BM_PrinterStream20Pages(benchmark::State& state) {
    const std::string picture = logo();
    size_t bytes = 0;
    for (auto _ : state) {
        // The callback below adds up the pieces of one file; without this reset the counter would
        // hold the total of all iterations.
        bytes = 0;
        // The receiver only counts the bytes it is given and keeps none, so the peak does not
        // include a copy of the whole file gathered here.
        prt::stream_printer_pdf([&](prt::Page& p) { draw_pages(p, 20, picture); }, prt::paper_of("A4", false),
                                [&](std::string_view b) { bytes += b.size(); });
    }
    state.counters["sent_bytes"] = static_cast<double>(bytes);
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_PrinterStream20Pages)->Unit(benchmark::kMillisecond);

void BM_PreviewShots20Pages(benchmark::State& state) {
    const std::string picture = logo();
    for (auto _ : state) {
        // The shots are freed at the end of each iteration, so two sets are never held by this
        // loop at once, and freeing them is part of the time.
        auto shots = prt::render_shots([&](prt::Page& p) { draw_pages(p, 20, picture); });
        benchmark::DoNotOptimize(shots);
    }
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_PreviewShots20Pages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
