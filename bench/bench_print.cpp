// bench-links: print
// Printing speed: a 100-page vector PDF of table-like pages (texts placed in
// columns, rules and bands) and an xlsx workbook of 10,000 rows.
#include <benchmark/benchmark.h>

#include "print/files/xlsx.h"
#include "print/layouts/text.h"
#include "print/page/page.h"

namespace {

// Draws the same table page `pages` times: a heading, a grey band and 60 ruled rows. The page
// number and the row number are the parts of the text that vary, so the work grows evenly with the
// page count.
void draw_table_pages(prt::Page& p, int pages) {
    // Six edges make five columns, so bounds holds one entry more than aligns. The outer edges, 36
    // and 559, are also the ends of the band (36 + 523) and of each row's rule; change them
    // together.
    const std::vector<double> bounds = {36, 96, 300, 360, 460, 559};
    const std::vector<char> aligns = {'l', 'l', 'l', 'r', 'r'};
    for (int pg = 0; pg < pages; ++pg) {
        p.begin_page();
        prt::text_in_box(p, 36, 46, p.width - 72, "Ledger Account of Om Traders, page " + std::to_string(pg + 1),
                         true, 11.5, 'c');
        p.fill(36, 60, 523, 13.5, 235);
        for (int r = 0; r < 60; ++r) {
            // Rows 0 to 59 put y at 80 to 788, and the last rule falls at 791.
            const double y = 80 + r * 12;
            prt::column_text(p, bounds, aligns, 0, y, "12-Apr-26", false, 8);
            prt::column_text(p, bounds, aligns, 1, y, "Sales Account (Goods sold on credit, invoice " +
                                                          std::to_string(r) + ")", false, 8);
            prt::column_text(p, bounds, aligns, 2, y, "Sales", false, 8);
            prt::column_text(p, bounds, aligns, 3, y, "12,34,567.89", false, 8);
            prt::column_text(p, bounds, aligns, 4, y, "1,23,45,678.00", false, 8);
            p.line(36, y + 3, 559, y + 3, 0.2);
        }
        p.end_page();
    }
}

void BM_VectorPdf100Pages(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        // A new PdfPage each time keeps pages from piling up across iterations; drawing and
        // writing are both timed.
        prt::PdfPage p;
        draw_table_pages(p, 100);
        std::string pdf = prt::write_vector_pdf(p);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf);
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_VectorPdf100Pages)->Unit(benchmark::kMillisecond);

void BM_Xlsx10000Rows(benchmark::State& state) {
    std::vector<std::vector<std::string>> rows = {{"Date", "Particulars", "Voucher No.", "Debit", "Credit"}};
    // The & and <> in each name are special characters in XML, the format inside an xlsx file, so
    // all 10,000 data rows need escaping. The rows are built once, before the timing starts.
    for (int i = 0; i < 10000; ++i)
        rows.push_back({"12-Apr-26", "Om Traders & Sons <" + std::to_string(i) + ">", "S/" + std::to_string(i),
                        "1234.50", ""});
    for (auto _ : state) {
        std::string x = prt::table_to_xlsx("Ledger", rows);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_Xlsx10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
