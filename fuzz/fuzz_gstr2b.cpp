// fuzz-links: books foundation
// fuzz-sources: gst/gstr2b.cpp
// fuzz-seeds: tests/fixtures/gstr2b
// A GSTR-2B statement from the portal read into a company: arbitrary bytes
// given to import_gstr2b, inside a savepoint undone after each run so that
// every run meets the same empty table. Any failure must be a runtime error
// and leave the table empty; an import that succeeds stores exactly the
// invoices it counts, each read back with its period and the normalised
// number the match uses.
#include <unistd.h>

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
#include "foundation/db.h"
#include "gst/gstr2b.h"

namespace {

[[noreturn]] void bad(const char* what) {
    std::fprintf(stderr, "fuzz_gstr2b: %s\n", what);
    std::abort();
}

// One company for the whole run, in a folder of its own that goes at exit.
std::filesystem::path& folder() {
    static std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kp-fuzz-gstr2b-" + std::to_string(::getpid()));
    return path;
}

Books& company() {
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
        gst::ensure_itc_2b(*b);
        return b;
    }();
    return *books;
}

std::int64_t stored(Books& b) { return db::query_int(b.db, "SELECT COUNT(*) FROM itc_2b"); }

}  // namespace

// The company is made before the first run: on a busy machine its making
// alone can take longer than one run may.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)company();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Books& b = company();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    db::Transaction undo(b.db);  // never committed: each run starts from the same books
    int count = -1;
    try {
        count = gst::import_gstr2b(b, text);
    } catch (const std::runtime_error&) {
        if (stored(b) != 0) bad("a refused statement left rows behind");
        return 0;
    }
    if (count < 0 || stored(b) != count) bad("the count is not the rows stored");
    const std::vector<gst::Gstr2bRow> rows = gst::itc_2b_rows(b, "");
    if (static_cast<int>(rows.size()) != count) bad("the rows read back are not the rows stored");
    for (const gst::Gstr2bRow& r : rows) {
        const std::string norm = gst::normalize_invoice_no(r.inv_no);
        if (norm != gst::normalize_invoice_no(norm)) bad("a normalised number changes when normalised again");
        if (r.date != 0 && (r.date < 10000101 || r.date > 99991231)) bad("a date outside the calendar");
    }
    return 0;
}
