// bench-links: ui_classic
// The file picker on a folder of 10,000 files (half workbooks, half PDFs) and
// 50 sub-folders: listing it under a filter, opening the pop-up on it, and
// one typed character that narrows the list. Each must stay under 100 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ui/classic/pick_file.h"

namespace {

// The folder, made on first use and removed when the program ends.
struct BigFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kp-bench-pick-" + std::to_string(::getpid()));
    BigFolder() {
        std::filesystem::create_directories(path);
        for (int i = 0; i < 50; ++i) std::filesystem::create_directories(path / ("Folder " + std::to_string(i)));
        for (int i = 0; i < 10000; ++i)
            std::ofstream(path / ("Statement " + std::to_string(i * 7919 % 10000) + (i % 2 ? ".xlsx" : ".PDF"))) << "x";
    }
    ~BigFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string big_folder() {
    static BigFolder folder;
    return folder.path.string();
}

void BM_ListFolderWorkbooks(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(classic::list_folder(big_folder(), "*.xlsx"));
}
BENCHMARK(BM_ListFolderWorkbooks)->Unit(benchmark::kMillisecond);

void BM_ListFolderAllFiles(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(classic::list_folder(big_folder(), "*.*"));
}
BENCHMARK(BM_ListFolderAllFiles)->Unit(benchmark::kMillisecond);

void BM_PickerOpenAndNarrow(benchmark::State& state) {
    for (auto _ : state) {
        classic::FilePicker picker(classic::excel_filters(), {}, big_folder());
        picker.find = u"99";
        picker.narrow();
        benchmark::DoNotOptimize(picker.shown.size());
    }
}
BENCHMARK(BM_PickerOpenAndNarrow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
