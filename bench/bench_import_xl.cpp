// bench-links: import_xl kp_test_support
// The Excel master import on workbooks of 10,000 ledgers and 10,000 stock
// items (made once by openpyxl and kept in KP_XL_BENCH_DIR, by default
// /work/bench-data/xl):
//   ReadPlanLedgers / ReadPlanItems   the workbook read and planned against a
//                                     new company (aim under 2 s each);
//   ApplyLedgers / ApplyItems         the plan applied in one savepoint to a
//                                     fresh copy of the company (aim under 10 s);
//   SaveReloading/1000                1,000 ledgers saved in one savepoint, each
//                                     save reloading every master list: what
//                                     each row of an import cost before the
//                                     master batch (it grows with the lists).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "books/books.h"
#include "books/company_create.h"
#include "import_xl/plan.h"
#include "tests/support/test_support.h"

namespace {

// The fixed seed makes a rebuild repeat the same choices. Every third ledger has a GSTIN: a
// 14-character body (state code, AAPFU, four digits of i, F1Z) and a check character computed over
// the 36-character alphabet. Those rows leave State and Registration Type empty; the others fill
// both. Each item's opening value is its quantity times its rate, rounded to two places.
const char* const kMakeWorkbooks = R"PY(
import sys, random, openpyxl
from stdnum import luhn
d = sys.argv[1]
random.seed(7)
alphabet = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'
states = ['27', '29', '24', '08', '33', '07']
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('Ledgers')
ws.append(['Name', 'Alias', 'Group', 'Maintain Bill by Bill (Yes/No)', 'Default Credit Period (days)', 'Address',
           'State', 'Pincode', 'Phone', 'Email', 'Registration Type', 'GSTIN', 'PAN', 'Opening Balance', 'Dr/Cr'])
for i in range(1, 10001):
    gstin = ''
    if i % 3 == 0:
        body = random.choice(states) + 'AAPFU%04dF1Z' % (i % 10000)
        gstin = body + luhn.calc_check_digit(body, alphabet)
    ws.append(['Party %05d' % i, 'P%05d' % i, random.choice(['Debtors', 'Sundry Creditors', 'Suppliers']),
               random.choice(['Yes', 'No']), random.choice([0, 15, 30, 45]), '%d Main Road' % i,
               '' if gstin else random.choice(['Rajasthan', 'Gujarat', 'Kerala']), 300000 + i,
               '98%08d' % i, 'party%d@example.com' % i, '' if gstin else 'Unregistered', gstin, '',
               round(random.uniform(0, 100000), 2), random.choice(['Dr', 'Cr'])])
wb.save(d + '/ledgers-10000.xlsx')
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('Stock Items')
ws.append(['Name', 'Alias', 'Group', 'Category', 'Unit', 'Type (Goods/Services)', 'HSN/SAC', 'GST Rate %', 'Cess %',
           'Cess per Unit', 'Opening Quantity', 'Opening Rate', 'Opening Value', 'Selling Price', 'Part No'])
for i in range(1, 10001):
    qty = random.randint(1, 500)
    rate = round(random.uniform(1, 900), 2)
    ws.append(['Item %05d' % i, '', 'Group %02d' % (i % 40), '', random.choice(['Kg', 'Nos', 'Jars', 'Ltr']),
               'Goods', random.choice(['1701', '1006', '2106', '3004']), random.choice([5, 12, 18, 28]), '', '',
               qty, rate, round(qty * rate, 2), round(rate * 1.2, 2), 'PN%05d' % i])
wb.save(d + '/items-10000.xlsx')
)PY";

// A variable that is set but empty counts as unset, so the paths never start at the root directory
// by accident.
std::string bench_dir() {
    const char* d = std::getenv("KP_XL_BENCH_DIR");
    return d && *d ? d : "/work/bench-data/xl";
}

// The flag is true for stock items and false for ledgers, here and in all the helpers below. The
// two names must match those the Python script saves under, or the files would be made again on
// each run and still not be found.
std::string workbook(bool items) { return bench_dir() + (items ? "/items-10000.xlsx" : "/ledgers-10000.xlsx"); }

// The workbooks, made on the first run.
void ensure_workbooks() {
    // One script makes both files, so if either is missing both are written again.
    if (std::filesystem::exists(workbook(false)) && std::filesystem::exists(workbook(true))) return;
    std::filesystem::create_directories(bench_dir());
    const std::string script = bench_dir() + "/make_workbooks.py";
    testsupport::write_file(script, kMakeWorkbooks);
    // The quotes let the directory contain spaces. Without workbooks there is nothing to measure,
    // so a failing script ends the process.
    if (std::system(("/usr/bin/python3 '" + script + "' '" + bench_dir() + "'").c_str()) != 0) std::abort();
}

// A new company, made once; each apply works on a copy of it.
struct Blank {
    // Lives as long as the Blank, and so until the process ends: every later Copy reads the file
    // from this directory.
    testsupport::TempDir dir;
    std::string path;
    Blank() {
        // Every benchmark makes a Copy first and so reaches this constructor. The import
        // benchmarks read a workbook only after that, which is why none of them checks for the
        // files itself.
        ensure_workbooks();
        CompanyInfo info;
        info.name = "Bench Import";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        path = new_company(dir.str(), info, 0);
        // A local object, gone when the constructor returns, so this Books no longer has the
        // company open when copies are taken.
        Books once;
        once.open_company(path);
    }
};

Blank& blank() {
    static Blank b;
    return b;
}

// A fresh copy of the blank company, opened.
struct Copy {
    // Declared before books, so it is destroyed after it: the company is closed before its
    // directory is removed.
    testsupport::TempDir dir;
    Books books;
    Copy() {
        const std::string p = dir.str("books.db");
        std::filesystem::copy_file(blank().path, p);
        books.open_company(p);
    }
};

void read_plan(benchmark::State& state, bool items) {
    // The static inside the lambda is one company for both ReadPlan benchmarks. No plan is applied
    // to it, so each reading is planned against the masters of a new company.
    Books& books = [] () -> Books& {
        static Copy c;
        return c.books;
    }();
    std::size_t rows = 0;
    // The plan is a temporary, so the time covers reading, planning and freeing it; only the row
    // count is kept.
    for (auto _ : state) rows = import_xl::read_plan_file(books, workbook(items), items)->rows.size();
    state.counters["rows"] = static_cast<double>(rows);
}

void apply(benchmark::State& state, bool items) {
    // Each iteration needs an untouched company, since a second apply to the same one would meet
    // the masters saved by the first. Making the copy and the plan is left out of the time.
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<Copy>();
        const auto plan = import_xl::read_plan_file(copy->books, workbook(items), items);
        state.ResumeTiming();
        state.counters["saved"] = import_xl::apply_plan(copy->books, *plan);
        state.PauseTiming();
        // Closing the company and deleting its directory happen while the clock is stopped.
        copy.reset();
        state.ResumeTiming();
    }
}

void ReadPlanLedgers(benchmark::State& state) { read_plan(state, false); }
void ReadPlanItems(benchmark::State& state) { read_plan(state, true); }
void ApplyLedgers(benchmark::State& state) { apply(state, false); }
void ApplyItems(benchmark::State& state) { apply(state, true); }

// Calls save_ledger once per row as the baseline for the batched apply. If every save reads all
// the lists again, 2,000 rows take more than twice as long as 1,000.
void SaveReloading(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<Copy>();
        const std::int64_t grp = copy->books.group_id_by_name("Sundry Debtors");
        state.ResumeTiming();
        {
            // The inner block ends the transaction's life before copy.reset() below destroys the
            // database it refers to.
            db::Transaction tx(copy->books.db);
            for (int i = 0; i < state.range(0); ++i) {
                Ledger l;
                l.name = "Reloading " + std::to_string(i);
                l.grp = grp;
                copy->books.save_ledger(l);
            }
            tx.commit();
        }
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}

// The iteration counts are fixed, so the library does not repeat these slow runs until it has
// gathered its usual minimum time.
BENCHMARK(ReadPlanLedgers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadPlanItems)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ApplyLedgers)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ApplyItems)->Unit(benchmark::kMillisecond)->Iterations(2);
// The two sizes make the growth visible; the argument reaches the loop as state.range(0).
BENCHMARK(SaveReloading)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
