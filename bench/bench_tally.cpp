// bench-links: tally books
// The Tally export of a company of 10,000 ledgers, 5,000 items and 100,000
// sales and purchases of two item lines each over one financial year (made
// once by fill_many_vouchers; kept under KP_BENCH_DIR when set):
//  - TallyMasters: the masters document;
//  - TallyVouchers: the vouchers document of every date;
//  - TallyExport: both, as the Data menu's export writes them, with the two
//    file sizes. The aim is the whole export under 15 s;
//  - TallyLoadOnly: every voucher loaded and nothing written (the yardstick:
//    what the vouchers document costs beyond loading).
// Each reports the process's peak resident memory (ru_maxrss) after it ran.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "books/books.h"
#include "tally/export.h"
#include "tally/xml_write.h"

namespace {

const std::string& company_path() {
    static bench::Scratch scratch("kp_bench_tally");
    static const std::string path = [] {
        const std::filesystem::path kept = scratch.path / "tally100k" / "books.db";
        if (bench::kept_company_ready(scratch, kept, 100000)) return kept.string();
        const std::string p = bench::new_company(scratch, "tally100k", bench::kBigMasters);
        bench::fill_many_vouchers(p, 10000, 5000, 100000, 1);
        return p;
    }();
    return path;
}

double peak_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void TallyMasters(benchmark::State& state) {
    Books b;
    b.open_company(company_path());
    std::size_t size = 0;
    for (auto _ : state) size = tally::tally_masters_xml(b, "Bench").size();
    state.counters["MiB"] = static_cast<double>(size) / (1 << 20);
    state.counters["peak_MiB"] = peak_mib();
}

void TallyVouchers(benchmark::State& state) {
    Books b;
    b.open_company(company_path());
    std::size_t size = 0;
    for (auto _ : state) size = tally::tally_vouchers_xml(b, "Bench", 0, 0).size();
    state.counters["MiB"] = static_cast<double>(size) / (1 << 20);
    state.counters["peak_MiB"] = peak_mib();
}

void TallyExport(benchmark::State& state) {
    Books b;
    b.open_company(company_path());
    const std::filesystem::path out = std::filesystem::path(company_path()).parent_path().parent_path() / "exports";
    tally::ExportFiles files;
    for (auto _ : state) files = tally::write_tally_files(b, "Bench", out.string());
    state.counters["masters_MiB"] = static_cast<double>(std::filesystem::file_size(files.masters)) / (1 << 20);
    state.counters["vouchers_MiB"] = static_cast<double>(std::filesystem::file_size(files.vouchers)) / (1 << 20);
    state.counters["peak_MiB"] = peak_mib();
}

BENCHMARK(TallyMasters)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TallyVouchers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TallyExport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

namespace {
void TallyLoadOnly(benchmark::State& state) {
    Books b;
    b.open_company(company_path());
    std::vector<std::int64_t> ids;
    {
        db::Statement st(b.db, "SELECT id FROM vouchers ORDER BY date, id");
        while (st.step()) ids.push_back(sqlite3_column_int64(st, 0));
    }
    std::size_t n = 0;
    for (auto _ : state)
        for (auto id : ids) n += b.load_voucher(id).entries.size();
    state.counters["n"] = static_cast<double>(n);
}
BENCHMARK(TallyLoadOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
