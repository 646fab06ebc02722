// bench-links: bank
// The PDF reader on a 100-page bank statement of 4,500 rows made once by reportlab: pdf_open
// against poppler's pdftotext on the same file in the same run, the growth of peak memory while
// opening, the password checks of an AES-256 (revision 6) copy made by qpdf, and the statement
// reader (read_bank_pdf) on the pages pdf_open gave.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bank/pdf/glyphs.h"
#include "bank/pdf/open.h"
#include "bank/statement_read.h"

namespace {

const char* const kStatementScript = R"(
import sys
from reportlab.pdfgen import canvas
from reportlab.lib.pagesizes import A4
c = canvas.Canvas(sys.argv[1], pagesize=A4)
rows_per_page = 45
for page in range(100):
    c.setFont('Helvetica-Bold', 11)
    c.drawString(36, 806, 'STATE BANK - Statement of account 00001234567890   Page %d of 100' % (page + 1))
    c.setFont('Helvetica', 8)
    c.drawString(36, 790, 'Date        Narration                                         Ref No          Withdrawal      Deposit        Balance')
    for row in range(rows_per_page):
        n = page * rows_per_page + row
        y = 774 - row * 16.5
        c.drawString(36, y, '%02d-%02d-2025' % (n % 28 + 1, n // 380 + 1))
        c.drawString(96, y, 'UPI/%012d/PAID TO MERCHANT %d/OKAXIS' % (n * 7919 % 10**12, n % 977))
        c.drawString(330, y, 'REF%09d' % (n * 104729 % 10**9))
        if n % 3:
            c.drawRightString(450, y, '%d.%02d' % (n * 37 % 20000, n % 100))
        else:
            c.drawRightString(505, y, '%d.%02d' % (n * 53 % 90000, n % 97))
        c.drawRightString(565, y, '%d.%02d' % (250000 + n * 11, n % 100))
    c.showPage()
c.save()
)";

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// The statement and its revision 6 copy, made once per run in a scratch folder.
struct Files {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bench_pdf_" + std::to_string(getpid()));
    std::string statement, locked;
    Files() {
        std::filesystem::create_directories(dir);
        {
            std::ofstream(dir / "make.py") << kStatementScript;
        }
        shell("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + (dir / "statement.pdf").string() + "'");
        shell("qpdf --encrypt user owner 256 -- '" + (dir / "statement.pdf").string() + "' '" +
              (dir / "locked.pdf").string() + "'");
        statement = read_all(dir / "statement.pdf");
        locked = read_all(dir / "locked.pdf");
    }
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const Files& files() {
    static const Files f;
    return f;
}

long peak_rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The growth of peak memory over one pdf_open of the file, and the memory its result holds (one
// TextItem a glyph), measured in a child process whose glyph-name table is built first.
struct OpenMemory {
    long peak_growth_kib = -1;
    long result_kib = -1;
};

OpenMemory open_memory(const std::string& file) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        benchmark::DoNotOptimize(pdf::glyph_unicode("A"));
        const long before = peak_rss_kib();
        const std::vector<pdf::PageText> pages = pdf::pdf_open(file, "");
        OpenMemory m;
        m.peak_growth_kib = peak_rss_kib() - before;
        size_t bytes = pages.capacity() * sizeof(pdf::PageText);
        for (const auto& p : pages) bytes += p.items.capacity() * sizeof(pdf::TextItem);
        m.result_kib = static_cast<long>(bytes / 1024);
        if (write(fds[1], &m, sizeof m) != sizeof m) _exit(1);
        _exit(0);
    }
    OpenMemory m;
    close(fds[1]);
    if (read(fds[0], &m, sizeof m) != sizeof m) m = {};
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return m;
}

void BM_PdfOpenStatement(benchmark::State& state) {
    const Files& f = files();
    // Measured before this process has opened the file, so the child starts from a small heap.
    const OpenMemory memory = open_memory(f.statement);
    size_t items = 0, pages = 0;
    for (auto _ : state) {
        const std::vector<pdf::PageText> result = pdf::pdf_open(f.statement, "");
        pages = result.size();
        items = 0;
        for (const auto& p : result) items += p.items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["items"] = static_cast<double>(items);
    state.counters["file_kib"] = static_cast<double>(f.statement.size()) / 1024.0;
    state.counters["peak_growth_kib"] = static_cast<double>(memory.peak_growth_kib);
    state.counters["result_kib"] = static_cast<double>(memory.result_kib);
}
BENCHMARK(BM_PdfOpenStatement)->Unit(benchmark::kMillisecond)->Iterations(5);

// pdftotext writing plain text (0) or every word with its box (1, -bbox).
void BM_PdftotextStatement(benchmark::State& state) {
    const Files& f = files();
    const bool bbox = state.range(0) == 1;
    const std::string command = std::string("pdftotext -q ") + (bbox ? "-bbox '" : "'") +
                                (f.dir / "statement.pdf").string() + "' '" + (f.dir / "out").string() + "'";
    for (auto _ : state) shell(command);
    state.SetLabel(bbox ? "-bbox" : "text");
}
BENCHMARK(BM_PdftotextStatement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The file structure and the password check of revision 6, without reading the pages.
void BM_R6Password(benchmark::State& state) {
    const Files& f = files();
    const std::string password = state.range(0) == 0 ? "user" : "owner";
    for (auto _ : state) {
        pdf::Doc doc(f.locked);
        doc.password = password;
        doc.load_xref();
        benchmark::DoNotOptimize(doc.file_key.data());
    }
    state.SetLabel(password + " password");
}
BENCHMARK(BM_R6Password)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole revision 6 copy opened with the user password.
void BM_PdfOpenLockedStatement(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) benchmark::DoNotOptimize(pdf::pdf_open(f.locked, "user").size());
}
BENCHMARK(BM_PdfOpenLockedStatement)->Unit(benchmark::kMillisecond)->Iterations(3);

// The statement reader on the opened pages: lines, rows, narrations, the balance check and the
// head text of all 100 pages (pdf_open runs once, outside the timing).
void BM_ReadBankStatement(benchmark::State& state) {
    const Files& f = files();
    const std::vector<pdf::PageText> pages = pdf::pdf_open(f.statement, "");
    bank::BankStatement st;
    for (auto _ : state) {
        st = bank::read_bank_pdf(pages);
        benchmark::DoNotOptimize(st.txns.data());
    }
    state.counters["rows"] = static_cast<double>(st.txns.size());
    state.counters["checked_rows"] = st.checked_rows;
    state.counters["mismatch_rows"] = st.mismatch_rows;
}
BENCHMARK(BM_ReadBankStatement)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
