// bench-links: tally books
// The Tally export of a company of 10,000 ledgers, 5,000 items and 100,000
// sales and purchases of two item lines each over one financial year (made
// once by fill_many_vouchers; kept under KP_BENCH_DIR when set):
//  - TallyMasters: the masters document;
//  - TallyVouchers: the vouchers document of every date;
//  - TallyExport: both, as the Data menu's export writes them, with the two
//    file sizes. The aim is the whole export under 15 s;
//  - TallyLoadOnly: every voucher loaded and nothing written (the yardstick:
//    what the vouchers document costs beyond loading);
//  - TallyImport: both exported files imported, masters first, into a new
//    company made as the Data menu's "new company (XML files)" makes one. The
//    aims are the import under 60 s and its peak memory under four times the
//    files' size; it reports the peak of the import alone (VmHWM, reset just
//    before it) and the counts, and the new company is removed afterwards.
// The others report the process's peak resident memory (ru_maxrss) after they ran.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "books/books.h"
#include "books/company_create.h"
#include "tally/export.h"
#include "tally/import.h"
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


namespace {

// The process's peak resident memory in MiB as /proc/self/status gives it
// (VmHWM), which reset_peak() sets back to the memory in use now.
double high_water_mib() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void TallyImport(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path base = fs::path(company_path()).parent_path().parent_path();
    const fs::path out = base / "exports";
    tally::ExportFiles files{(out / "Bench-Masters.xml").string(), (out / "Bench-Vouchers.xml").string()};
    if (!fs::exists(files.masters) || !fs::exists(files.vouchers)) {
        Books b;
        b.open_company(company_path());
        files = tally::write_tally_files(b, "Bench", out.string());
    }
    const double file_mib =
        static_cast<double>(fs::file_size(files.masters) + fs::file_size(files.vouchers)) / (1 << 20);
    const fs::path data = base / "import-target";
    tally::TallyImport masters, vouchers;
    double peak = 0, masters_s = 0, vouchers_s = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        CompanyInfo info;
        info.name = info.mailing = "Bench Import";
        Books b;
        b.open_company(new_company(data.string(), info, 0));
        reset_peak();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        masters = tally::import_tally_file(b, files.masters, nullptr);
        const auto between = std::chrono::steady_clock::now();
        vouchers = tally::import_tally_file(b, files.vouchers, nullptr);
        const auto end = std::chrono::steady_clock::now();
        peak = high_water_mib();
        masters_s = std::chrono::duration<double>(between - start).count();
        vouchers_s = std::chrono::duration<double>(end - between).count();
    }
    fs::remove_all(data);
    state.counters["files_MiB"] = file_mib;
    state.counters["peak_MiB"] = peak;
    state.counters["peak_x_files"] = peak / file_mib;
    state.counters["masters_s"] = masters_s;
    state.counters["vouchers_s"] = vouchers_s;
    state.counters["ledgers"] = masters.ledgers;
    state.counters["items"] = masters.items;
    state.counters["vouchers"] = vouchers.vouchers;
    state.counters["failed"] = vouchers.failed + vouchers.skipped;
    if (!vouchers.issues.empty()) std::fprintf(stderr, "first issue: %s\n", vouchers.issues.front().c_str());
}
BENCHMARK(TallyImport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
