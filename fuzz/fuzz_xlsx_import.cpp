// fuzz-links: books foundation
// fuzz-sources: import_xl/read_plan.cpp import_xl/ledger_plan.cpp import_xl/item_plan.cpp import_xl/columns.cpp gst/states.cpp
// fuzz-seeds: tests/fixtures/xlsx tests/fixtures/xlsx-import
// The Excel master import's reading: arbitrary bytes made into a plan of
// ledgers and one of stock items against a company with the standard masters.
// An input starting with "PK" is the whole workbook (read_plan_bytes); any
// other is the sheet itself, rows split at line ends and cells at tabs, so
// that the plan builders are reached without the ZIP and XML layers. Only
// runtime errors may fail; a plan keeps its promises: one planned row per data
// row at most, in sheet order, each "Create", "Alter" or "Error" with a note
// when it is "Error", and amounts within the money limit.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "books/books.h"
#include "books/company_create.h"
#include "import_xl/plan.h"

namespace {

[[noreturn]] void bad(const char* what) {
    std::fprintf(stderr, "fuzz_xlsx_import: %s\n", what);
    std::abort();
}

std::filesystem::path& folder() {
    static std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kp-fuzz-xlsx-import-" + std::to_string(::getpid()));
    return path;
}

// One company for the whole run (plans only read it), in a folder that goes at exit.
const Books& company() {
    static Books* books = [] {
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder(), ec);
        });
        CompanyInfo info;
        info.name = "Fuzz Traders";
        auto* b = new Books;
        b->open_company(new_company(folder().string(), info, 0));
        return b;
    }();
    return *books;
}

import_xl::Sheet sheet_of(std::string_view in) {
    import_xl::Sheet rows(1);
    rows.back().emplace_back();
    for (const char c : in) {
        if (c == '\n') {
            rows.emplace_back();
            rows.back().emplace_back();
        } else if (c == '\t') {
            rows.back().emplace_back();
        } else {
            rows.back().back() += c;
        }
    }
    return rows;
}

void check(const import_xl::Plan& plan, std::size_t sheet_rows) {
    if (plan.rows.size() > sheet_rows) bad("more planned rows than sheet rows");
    int last = 0;
    for (const import_xl::Row& r : plan.rows) {
        if (r.number <= last || static_cast<std::size_t>(r.number) > sheet_rows) bad("a row number out of order");
        last = r.number;
        if (r.action != "Create" && r.action != "Alter" && r.action != "Error") bad("an unknown action");
        if (r.action == "Error" && r.note.empty()) bad("an error row without its reason");
        if (!std::isfinite(r.open_qty) || !std::isfinite(r.open_rate)) bad("an opening that is not a number");
        constexpr std::int64_t kLimit = 9'000'000'000'000'000'000LL;
        if (r.open_value > kLimit || r.open_value < -kLimit) bad("an opening value past the money limit");
    }
}

}  // namespace

// The company is made before the first run: on a busy machine its making
// alone can take longer than one run may.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)company();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Books& b = company();
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    for (const bool items : {false, true}) {
        try {
            if (in.substr(0, 2) == "PK") {
                const std::shared_ptr<import_xl::Plan> plan = import_xl::read_plan_bytes(b, std::string(in), items);
                check(*plan, 1u << 20);
            } else {
                const import_xl::Sheet rows = sheet_of(in);
                check(items ? import_xl::item_plan(b, rows) : import_xl::ledger_plan(b, rows), rows.size());
            }
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
