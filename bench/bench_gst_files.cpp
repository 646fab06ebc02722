// bench-links: gst print reports books
// The GSTR-1 return files of a year: a company of its own (12,000 sales and
// credit notes over a financial year, one to four GST lines each, to
// registered and unregistered buyers in and out of the state, 300 items at
// 5, 12, 18 and 28 %), then
//  - Gstr1Data: the year's GSTR-1 data collected (the yardstick);
//  - Gstr1Json and Gstr1Workbook: each file written from the data collected
//    once, as the export form writes it after collecting;
//  - Gstr1Export: collecting and both files, with "files_over_data", the
//    time of the whole over that of collecting alone (the files should keep
//    it within 1.5).
// Each reports the file size and the process's peak resident memory
// (ru_maxrss) after it ran; run one at a time (--benchmark_filter) to read
// each one's peak apart.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/company_create.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "gst/gstr1.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_workbook.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDocuments = 12000;
// Dates are integers in yyyymmdd form. The same pair opens the books, spreads the vouchers and
// bounds each GSTR-1 request, so every generated document falls inside the period asked for.
constexpr int kFrom = 20260401, kTo = 20270331;

// The kernel keeps this peak for the whole life of the process and it never falls. A later
// benchmark therefore reports at least the peak of the earlier ones, the building of the company
// included.
double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The constructor builds the whole company on disk and leaves it open in books; the destructor
// deletes the directory. The benchmarks only read from it, so they can share one instance.
struct GstFilesCompany {
    // The process id keeps two runs started at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("kp-bench-gst-files-" + std::to_string(getpid()));
    Books books;

    // Saves one ledger and returns its id, which the voucher entries refer to. An empty gstin
    // makes the party Unregistered, any other makes it Regular. A null head leaves the tax fields
    // at their defaults, so only the three duty ledgers become GST ledgers.
    std::int64_t ledger(const std::string& name, const char* group, const std::string& state = {},
                        const std::string& gstin = {}, const char* head = nullptr) {
        Ledger l;
        l.name = name;
        l.grp = books.group_id_by_name(group);
        l.state = state;
        l.gstin = gstin;
        l.reg_type = gstin.empty() ? "Unregistered" : "Regular";
        if (head) {
            l.tax_type = "GST";
            l.duty_head = head;
        }
        return books.save_ledger(l);
    }

    // The order matters: the company must be open before masters can be saved, and the vouchers
    // need the ids which those saves return.
    GstFilesCompany() {
        fs::create_directories(dir);
        CompanyInfo info;
        info.name = "Bench GST Traders";
        info.state = "Rajasthan";
        info.gstin = "08AAACR5055K1Z7";
        info.fy_from = kFrom;
        info.books_from = kFrom;
        books.open_company(new_company(dir.string(), info, 0));
        books.working_date = kTo;
        // Four registered kinds come first, then three unregistered. With 140 buyers taken by i %
        // 7 there are 20 of each kind: 40 buyers in Rajasthan, the company's own state, and 100
        // outside it.
        struct Buyer {
            const char* state;
            const char* gstin;
        } const kinds[] = {{"Rajasthan", "08ABCDE1234F1Z0"}, {"Maharashtra", "27AAPFU0939F1ZV"},
                           {"Karnataka", "29AAGCB7383J1Z4"}, {"Delhi", "07AAACD1234L1ZW"},
                           {"Rajasthan", ""},                {"Gujarat", ""},
                           {"Maharashtra", ""}};
        std::vector<std::int64_t> parties;
        // Runs parallel to parties: inter[p] tells whether buyer p is in another state, and so
        // whether his voucher carries IGST or the CGST and SGST pair.
        std::vector<bool> inter;
        for (int i = 0; i < 140; ++i) {
            const Buyer& k = kinds[i % 7];
            parties.push_back(ledger("Buyer " + std::to_string(i + 1), "Sundry Debtors", k.state, k.gstin));
            inter.push_back(std::string(k.state) != "Rajasthan");
        }
        const std::int64_t cgst = ledger("CGST Output", "Duties & Taxes", {}, {}, "CGST");
        const std::int64_t sgst = ledger("SGST Output", "Duties & Taxes", {}, {}, "SGST/UTGST");
        const std::int64_t igst = ledger("IGST Output", "Duties & Taxes", {}, {}, "IGST");
        const std::int64_t sales = books.ledger_by_name("Sales")->id;
        const double rates[] = {5, 12, 18, 28};
        std::vector<std::int64_t> items;
        for (int i = 0; i < 300; ++i) {
            StockItem it;
            it.name = "Item " + std::to_string(i + 1);
            // Item i gets rates[i % 4]. The voucher loop works the rate out again from the item's
            // index instead of reading the item, so the two expressions must stay in step or the
            // tax posted would differ from the item's rate.
            it.gst_rate = rates[i % 4];
            it.hsn = std::to_string(8400 + i % 90);
            items.push_back(books.save_item(it));
        }
        const std::int64_t sale_type = books.vtype_by_name("Sales")->id;
        const std::int64_t note_type = books.vtype_by_name("Credit Note")->id;
        // All 12,000 saves share this one transaction, committed after the last of them, instead
        // of each voucher being committed by itself.
        db::Transaction tx(books.db);
        for (int n = 0; n < kDocuments; ++n) {
            // Every twentieth document is a credit note: 600 notes and 11,400 sales. For those n,
            // n % 4 is 3, so a note always has four lines.
            const bool note = n % 20 == 19;
            // 37 has no factor in common with 140, so the sales and notes together go through all
            // the buyers before one repeats. The notes land on seven buyers only (indexes 3, 23,
            // 43, 63, 83, 103 and 123), which are one of each kind.
            const std::size_t p = static_cast<std::size_t>(n * 37) % parties.size();
            Voucher v;
            v.vtype = note ? note_type : sale_type;
            // Spreads the documents evenly and in date order: n from 0 to 32 gives day 0, n = 33
            // gives day 1, and the last, 11999, gives day 364, which is kTo. The product stays
            // below 4.4 million, well within an int.
            v.date = add_days(kFrom, n * 365 / kDocuments);
            v.party = parties[p];
            Entry goods;
            goods.ledger = sales;
            std::int64_t taxable = 0, tax = 0;
            for (int k = 0; k <= n % 4; ++k) {
                // 300 is a multiple of 4 and 71 leaves 3 when divided by 4, so the lines of one
                // voucher fall on different rates; a voucher of four lines carries all of 5, 12,
                // 18 and 28 %.
                const std::size_t item = static_cast<std::size_t>(n * 13 + k * 71) % items.size();
                // Amounts are whole hundredths of a rupee, from 50000 to 2049999 (500.00 to
                // 20,499.99). The largest sum before the modulo is about 95 million, so int
                // arithmetic does not overflow.
                const std::int64_t amount = 50000 + (n * 7919 + k * 104729) % 2000000;
                InvLine l;
                l.item = items[item];
                l.qty = 1 + (n + k) % 9;
                l.amount = amount;
                // The rate is worked back from the amount, in rupees per unit and unrounded; the
                // amount stays the exact figure which the entries are summed from.
                l.rate = static_cast<double>(amount) / 100 / l.qty;
                goods.inv.push_back(l);
                taxable += amount;
                // Each line's tax is cut to a whole paisa before it is added: 50001 at 5 % gives
                // 2500.
                tax += amount * static_cast<std::int64_t>(rates[item % 4]) / 100;
            }
            const std::int64_t sign = note ? 1 : -1;  // a sale credits its income, a credit note debits it
            // For n = 0, a sale of 50000 at 5 % in the state, the entries are party +52500, goods
            // -50000, CGST -1250 and SGST -1250, which sum to zero. A credit note has every sign
            // turned round.
            goods.amount = sign * taxable;
            Entry party;
            party.ledger = parties[p];
            party.amount = -sign * (taxable + tax);
            v.entries = {party, goods};
            if (inter[p]) {
                Entry i;
                i.ledger = igst;
                i.amount = sign * tax;
                v.entries.push_back(i);
            } else {
                Entry c, s;
                c.ledger = cgst;
                c.amount = sign * (tax / 2);
                s.ledger = sgst;
                // SGST takes what the halving left over, so an odd tax still balances: 2501 is
                // split into 1250 and 1251.
                s.amount = sign * (tax - tax / 2);
                v.entries.push_back(c);
                v.entries.push_back(s);
            }
            books.save_voucher(v);
        }
        tx.commit();
    }
    ~GstFilesCompany() {
        // With an error_code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Built on the first call and kept until the process ends. The benchmarks call it before their
// timed loop, so the building is not in their times.
GstFilesCompany& gst_company() {
    static GstFilesCompany c;
    return c;
}

void BM_Gstr1Data(benchmark::State& state) {
    GstFilesCompany& c = gst_company();
    std::size_t docs = 0;
    for (auto _ : state) {
        gst::Gstr1Data d = gst::gstr1_invoices(c.books, kFrom, kTo);
        // Counts the entries of these four lists only; whatever else the data holds is timed but
        // not counted.
        docs = d.b2b.size() + d.b2cl.size() + d.cdnr.size() + d.cdnur.size();
        benchmark::DoNotOptimize(d);
    }
    state.counters["documents"] = static_cast<double>(docs);
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_Gstr1Data)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Gstr1Json(benchmark::State& state) {
    GstFilesCompany& c = gst_company();
    // Collected once, outside the timed loop, so only the writing of the file is measured. The
    // text stays in memory and no disk write is timed.
    const gst::Gstr1Data d = gst::gstr1_invoices(c.books, kFrom, kTo);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = gst::write_gstr1_json(c.books, d);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1048576.0;
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_Gstr1Json)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Gstr1Workbook(benchmark::State& state) {
    GstFilesCompany& c = gst_company();
    const gst::Gstr1Data d = gst::gstr1_invoices(c.books, kFrom, kTo);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string book = gst::write_gstr1_workbook(c.books, d);
        bytes = book.size();
        benchmark::DoNotOptimize(book);
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1048576.0;
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_Gstr1Workbook)->Unit(benchmark::kMillisecond)->Iterations(3);

// Uses its own clock inside each iteration to split the time into collecting and writing, which
// the library's single figure cannot show.
void BM_Gstr1Export(benchmark::State& state) {
    GstFilesCompany& c = gst_company();
    double data_ms = 0, files_ms = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        const gst::Gstr1Data d = gst::gstr1_invoices(c.books, kFrom, kTo);
        data_ms += ms_since(t0);
        const Clock::time_point t1 = Clock::now();
        std::string json = gst::write_gstr1_json(c.books, d);
        std::string book = gst::write_gstr1_workbook(c.books, d);
        files_ms += ms_since(t1);
        benchmark::DoNotOptimize(json);
        benchmark::DoNotOptimize(book);
    }
    state.counters["data_ms"] = data_ms / static_cast<double>(state.iterations());
    state.counters["files_ms"] = files_ms / static_cast<double>(state.iterations());
    // A ratio of the sums over all iterations, so their number cancels out: 200 ms of collecting
    // and 60 ms of writing give 1.3.
    state.counters["files_over_data"] = (data_ms + files_ms) / data_ms;
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_Gstr1Export)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
