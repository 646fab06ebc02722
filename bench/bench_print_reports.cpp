// bench-links: print reports books
// Printing a report: the day book of one month holding 5,000 vouchers (sales,
// receipts and payments over 200 parties), built and printed as a PDF.
//  - DayBookTable: the report table alone;
//  - DayBookPdf: the picture PDF (150-dpi JPEG pages) as the print and export
//    forms make it;
//  - DayBookVectorPdf: the vector file (the picture file's fallback);
//  - DayBookPdfSlices: the picture PDF drawn 250 rows a slice, as behind the
//    progress screen.
// Each reports the pages, the file size and the process's peak resident
// memory (ru_maxrss) after it ran; run one at a time (--benchmark_filter) to
// read each one's peak apart.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "books/books.h"
#include "books/company_create.h"
#include "print/layouts/report_table.h"
#include "print/page/output.h"
#include "print/reports/report_output.h"
#include "reports/report.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVouchers = 5000;
// Dates are whole numbers in the form yyyymmdd. The voucher loop adds 0 to 30 to kFrom, which
// gives real dates only because May has 31 days; another month needs that step changed too.
constexpr int kFrom = 20260501, kTo = 20260531;

double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Builds a scratch company in a folder named after the process id, so runs side by side do not
// share one. The constructor saves the ledgers first, since vouchers refer to them by id, and then
// the vouchers.
struct Company {
    fs::path dir = fs::temp_directory_path() / ("kp-bench-print-reports-" + std::to_string(getpid()));
    Books books;
    Company() {
        fs::create_directories(dir);
        CompanyInfo info;
        info.name = "Bench Print Traders";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        books.open_company(new_company(dir.string(), info, 0));
        books.working_date = kTo;
        std::vector<std::int64_t> parties;
        for (int i = 0; i < 200; ++i) {
            Ledger l;
            l.name = "Party " + std::to_string(i + 1);
            l.grp = books.group_id_by_name("Sundry Debtors");
            parties.push_back(books.save_ledger(l));
        }
        Ledger s;
        s.name = "Bench Sales";
        s.grp = books.group_id_by_name("Sales Accounts");
        const std::int64_t sales = books.save_ledger(s);
        Ledger r;
        r.name = "Bench Rent";
        r.grp = books.group_id_by_name("Indirect Expenses");
        const std::int64_t rent = books.save_ledger(r);
        // Cash is not created here; the code counts on the new company already having a ledger of
        // that name.
        const std::int64_t cash = books.ledger_by_name("Cash")->id;
        const char* types[] = {"Sales", "Receipt", "Payment"};
        // One transaction spans all 5,000 saves and is committed once after the loop.
        db::Transaction tx(books.db);
        for (int i = 0; i < kVouchers; ++i) {
            Voucher v;
            // The kinds take turns: 1,667 sales, 1,667 receipts and 1,666 payments. As 3 and 200
            // share no factor, every party gets both sales and receipts.
            const int kind = i % 3;
            v.vtype = books.vtype_by_name(types[kind])->id;
            v.date = kFrom + (i % 31);
            v.narration = "Bench voucher " + std::to_string(i + 1);
            const std::int64_t party = parties[static_cast<std::size_t>(i) % parties.size()];
            // Spreads the amounts between 100000 and 5099999: i = 1 gives 107919, and i = 632
            // wraps round to 104808. The largest product, 4999 * 7919, still fits a 32-bit int.
            const std::int64_t amount = 100000 + (i * 7919) % 5000000;
            Entry a, b;
            // Entry a takes the plus amount and b the minus: a sale is party against sales, a
            // receipt cash against party, a payment rent against cash. The party is not used for
            // payments.
            if (kind == 0) a.ledger = party, b.ledger = sales;
            else if (kind == 1) a.ledger = cash, b.ledger = party;
            else a.ledger = rent, b.ledger = cash;
            // Equal and opposite amounts make each voucher's entries sum to zero.
            a.amount = amount;
            b.amount = -amount;
            v.entries = {a, b};
            books.save_voucher(v);
        }
        tx.commit();
    }
    ~Company() {
        // With an error code remove_all reports a failed removal instead of throwing a filesystem
        // error; an exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs the report afresh on each call and keeps no result, so BM_DayBookTable times it inside
    // its loop while the printing benchmarks call it once before theirs.
    reports::RTable day_book() {
        reports::RQuery q;
        q.key = "daybook";
        q.from = kFrom;
        q.to = kTo;
        return reports::run_report(books, q);
    }
};

// Built on the first call and shared by the benchmarks after that. Each one calls it before its
// loop, so the building is never timed; the benchmarks only read the company, so their order does
// not change the rows.
Company& company() {
    static Company c;
    return c;
}

std::size_t rows_of(const reports::RTable& t) {
    std::size_t n = 0;
    for (const auto& s : t.sections) n += s.rows.size();
    return n;
}

void BM_DayBookTable(benchmark::State& state) {
    Company& c = company();
    std::size_t rows = 0;
    for (auto _ : state) {
        reports::RTable t = c.day_book();
        rows = rows_of(t);
        benchmark::DoNotOptimize(t);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_DayBookTable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DayBookPdf(benchmark::State& state) {
    Company& c = company();
    const reports::RTable t = c.day_book();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string pdf = prt::report_pdf_bytes(c.books, t);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf);
    }
    // The page count comes from drawing the table once more as vector pages, outside the timing,
    // not from the finished file. It happens before peak_mb() is read, so its memory counts
    // towards that peak.
    prt::PdfPage pages;
    prt::draw_report_table(pages, c.books, t);
    state.counters["rows"] = static_cast<double>(rows_of(t));
    state.counters["pages"] = static_cast<double>(pages.pages.size());
    state.counters["pdf_MB"] = static_cast<double>(bytes) / 1048576.0;
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_DayBookPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DayBookVectorPdf(benchmark::State& state) {
    Company& c = company();
    const reports::RTable t = c.day_book();
    std::size_t bytes = 0, pages = 0;
    for (auto _ : state) {
        prt::PdfPage p;
        prt::draw_report_table(p, c.books, t);
        std::string pdf = prt::write_vector_pdf(p);
        bytes = pdf.size();
        // The count is taken here because p is gone once the iteration ends.
        pages = p.pages.size();
        benchmark::DoNotOptimize(pdf);
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["pdf_MB"] = static_cast<double>(bytes) / 1048576.0;
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_DayBookVectorPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DayBookPdfSlices(benchmark::State& state) {
    Company& c = company();
    const reports::RTable t = c.day_book();
    std::size_t slices = 0;
    for (auto _ : state) {
        prt::ReportPdfJob job(c.books, t);
        // Starts at 1 because the step() call that returns false ends the loop without being
        // counted: true, true, false is three calls and gives 3.
        slices = 1;
        while (job.step()) ++slices;
        // The file is asked for only after step() has returned false, when no slices are left.
        std::string pdf = job.bytes();
        benchmark::DoNotOptimize(pdf);
    }
    state.counters["slices"] = static_cast<double>(slices);
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_DayBookPdfSlices)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
