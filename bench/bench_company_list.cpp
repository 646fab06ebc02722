// bench-links: ui_classic
// Building the company list with 200 companies in the data folder: every
// rebuild reads each company's books.db (settings and last voucher date), as
// the list does when it is shown, refreshed or filtered by a typed character.
// Also the books layer's list_companies alone, and Switch Company's read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "app/app.h"
#include "books/company_create.h"
#include "ui/classic/company_select.h"

namespace {

const std::string& data_folder() {
    static std::string folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("kp-bench-companies-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        for (int i = 0; i < 200; ++i) {
            CompanyInfo info;
            info.name = "Company " + std::to_string(1000 + i * 7919 % 1000);
            info.city = i % 3 ? "Jaipur" : "Pune";
            new_company(p.string(), info, 0);
        }
        return p.string();
    }();
    return folder;
}

void BM_ListCompanies(benchmark::State& state) {
    const std::string& folder = data_folder();
    for (auto _ : state) benchmark::DoNotOptimize(list_companies(folder));
}
BENCHMARK(BM_ListCompanies)->Unit(benchmark::kMillisecond);

void BM_CompanyListRefill(benchmark::State& state) {
    App app;
    app.data_dir = data_folder();
    auto list = classic::make_company_select(app);
    for (auto _ : state) list->refill();
    state.counters["rows"] = static_cast<double>(list->items.size());
}
BENCHMARK(BM_CompanyListRefill)->Unit(benchmark::kMillisecond);

void BM_CompanyListFiltered(benchmark::State& state) {
    App app;
    app.data_dir = data_folder();
    auto list = classic::make_company_select(app);
    list->search = "pune";
    for (auto _ : state) list->refill();
    state.counters["rows"] = static_cast<double>(list->items.size());
}
BENCHMARK(BM_CompanyListFiltered)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    data_folder();
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(data_folder());
    return 0;
}
