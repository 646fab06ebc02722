// bench-links: books
// Voucher throughput and the big read queries of the company books:
//  - saving 100,000 sales invoices (party, sales and tax entries, two item
//    lines each) through SalesSaver, against a plain loop of prepared INSERTs
//    of the same rows in one transaction, with the resident memory while the
//    batch saves;
//  - on a company of 1,000,000 vouchers (2,000,000 entries, 10,000 ledgers,
//    two item lines per voucher over 5,000 items): all ledger totals of a
//    financial year against a raw GROUP BY over the same rows, and the closing
//    stock of the 5,000 items valued by FIFO.
//  - one voucher saved per commit (as the voucher screen saves), with the
//    connection's synchronous=FULL against NORMAL: the cost of a save that
//    survives a power loss.
// A summary of rates and ratios is printed after the benchmarks.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/bench_folder.h"
#include "books/books.h"
#include "books/sales_saver.h"
#include "books/sync_log.h"
#include "foundation/util.h"

namespace {


using bench::Scratch;

// Built on the first call and destroyed at program exit, so the companies of these benchmarks
// share one scratch area, and a run that needs no company creates none.
Scratch& scratch() {
    static Scratch s("kp-bench-vouchers-");
    return s;
}

// The resident memory of this process in KiB, from the VmRSS line of /proc/self/status: "VmRSS:
// 51200 kB" gives 51200, as stol skips the blanks and stops at the unit. Where the file or the
// line is absent the result is 0, and main then leaves the memory line out.
long rss_kib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// A new company database with the groups the benchmarks use; returns its path.
std::string new_company(const std::string& name) {
    // The order of the INSERTs matters: a child group finds its parent's id by name, so the top
    // groups go in first, and the Cash ledger comes after its group. A parent not yet there would
    // give NULL from the sub-select. big_company passes this function on as a callback, so the big
    // company starts from the same groups.
    return bench::new_company(
        scratch(), name,
        "INSERT INTO groups(name,nature,reserved) VALUES('Current Assets','A',1),('Current "
        "Liabilities','L',1),"
        "('Sales Accounts','I',1),('Purchase Accounts','E',1),('Indirect Expenses','E',1);"
        "INSERT INTO groups(name,parent,nature,reserved,subledger) VALUES"
        "('Sundry Debtors',(SELECT id FROM groups WHERE name='Current Assets'),'A',1,1),"
        "('Sundry Creditors',(SELECT id FROM groups WHERE name='Current Liabilities'),'L',1,1),"
        "('Duties & Taxes',(SELECT id FROM groups WHERE name='Current Liabilities'),'L',1,0),"
        "('Cash-in-Hand',(SELECT id FROM groups WHERE name='Current Assets'),'A',1,0);"
        "INSERT INTO ledgers(name,grp) VALUES('Cash',(SELECT id FROM groups WHERE name='Cash-in-Hand'));"
        "INSERT INTO godowns(name) VALUES('Main Location');"
        "INSERT INTO meta(k,v) VALUES('books_from','20260401'),('fy_from','20260401'),('name','Bench');");
}

// The figures the benchmarks leave for main. Zero means that the benchmark has not run (a filter
// on the command line can leave it out), and main prints a summary line only for figures above
// zero.
struct Rates {
    double saver = 0, raw = 0;  // vouchers per second
    long rss_start = 0, rss_10k = 0, rss_end = 0;
    double totals_ms = 0, raw_totals_ms = 0;
    double fifo_ms = 0;
    double mapped_totals_ms = 0, mapped_fifo_ms = 0;
    // The stock value in paise, as the last run of the FIFO benchmark returned it.
    std::int64_t fifo_value = 0;
} rates;

// The number of invoices per batch and also the numerator of both rates, so the saver and the raw
// loop must each write exactly this many.
constexpr int kSales = 100000;

// Row ids looked up once per company, so that building a voucher needs no look-up by name.
struct SaleMasters {
    std::int64_t party, sales, tax, item1, item2, type;
};

// Adds the masters of the sales benchmarks to a fresh company and returns their ids. Call it once
// per company, since it inserts the same names again each time. The party is kept bill by bill
// with 30 days' credit.
SaleMasters sale_masters(Books& b) {
    exec_sql(b.db,
             "INSERT INTO ledgers(name,grp,billwise,credit_days) VALUES('Ravi Stores',(SELECT id FROM groups WHERE "
             "name='Sundry Debtors'),1,30),('Sales',(SELECT id FROM groups WHERE name='Sales Accounts'),0,0),"
             "('Output GST',(SELECT id FROM groups WHERE name='Duties & Taxes'),0,0);"
             "INSERT INTO items(name) VALUES('Widget'),('Gadget');");
    // The rows above went in by plain SQL, so the masters are loaded again before the look-ups by
    // name, whose results are dereferenced without a check.
    b.load_masters();
    return {b.ledger_by_name("Ravi Stores")->id, b.ledger_by_name("Sales")->id, b.ledger_by_name("Output GST")->id,
            b.item_by_name("Widget")->id, b.item_by_name("Gadget")->id, b.vtype_by_name("Sales")->id};
}

// The i-th invoice, a function of `i` and the ids alone, so the saver and the raw inserts get the
// same dates and amounts. The party's entry is positive, sales and tax are negative, and the three
// add up to zero.
Voucher sale_voucher(const SaleMasters& m, int i) {
    Voucher v;
    v.vtype = m.type;
    // Dates spread over the year: April to March.
    static const int months[12] = {20260400, 20260500, 20260600, 20260700, 20260800, 20260900,
                                   20261000, 20261100, 20261200, 20270100, 20270200, 20270300};
    // The table holds yyyymm00, to which a day from 1 to 28 is added, a date that exists in each
    // month. The month moves on after 300 vouchers and wraps after 3,600: i = 1000 gives 20260700
    // + 1 + 20 = 20260721. Dates therefore run back and forth within a batch.
    v.date = months[(i / 300) % 12] + 1 + i % 28;
    v.party = m.party;
    // Amounts are whole paise. For i = 0: a = 10000, c = 25000, tax = 35000 * 18 / 100 = 6300, and
    // the party owes 41300. The division drops a fraction of a paisa, but the same `tax` is used
    // on both sides, so the voucher still balances.
    const std::int64_t a = 10000 + i % 5000, c = 25000 + i % 7000, tax = (a + c) * 18 / 100;
    v.entries.push_back(Entry{0, m.party, a + c + tax, {}, {}, {}});
    Entry s{0, m.sales, -(a + c), {}, {}, {}};
    InvLine l1;
    l1.item = m.item1;
    l1.qty = 1;
    // Rates are in rupees per unit while amounts are in paise, hence the division by 100.
    l1.rate = static_cast<double>(a) / 100;
    l1.amount = a;
    InvLine l2;
    l2.item = m.item2;
    l2.qty = 2;
    // Two units share the amount, so the divisor is 100 * 2: 25000 paise give 125.00 each.
    l2.rate = static_cast<double>(c) / 200;
    l2.amount = c;
    // The item lines hang on the sales entry. Their amounts are positive and add up to a + c, the
    // entry's own amount with the sign turned.
    s.inv = {l1, l2};
    v.entries.push_back(std::move(s));
    v.entries.push_back(Entry{0, m.tax, -tax, {}, {}, {}});
    return v;
}

// Times the batch save alone: the company, its masters and the whole list of vouchers are made
// while the timer is paused. The rate comes from a clock of its own, read just around the job.
void BM_SaveSalesThroughSalesSaver(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = new_company("saver");
        Books b;
        b.open_company(path);
        const SaleMasters m = sale_masters(b);
        std::vector<PlannedSale> list(kSales);
        for (int i = 0; i < kSales; ++i) list[static_cast<std::size_t>(i)].voucher = sale_voucher(m, i);
        // Read after the list is built, so the memory of the 100,000 vouchers themselves is not
        // taken for growth during the save.
        rates.rss_start = rss_kib();
        state.ResumeTiming();

        const auto t0 = std::chrono::steady_clock::now();
        SalesSaver job(b, &list);
        while (job.step(100)) {
            // The reading is taken only if `saved` stands at exactly 10000 after a step. Another
            // step size must still land on that number, or rss_10k stays 0 and the growth figure
            // below becomes the whole resident size.
            if (job.saved == 10000) rates.rss_10k = rss_kib();
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rates.rss_end = rss_kib();
        rates.saver = kSales / s;
        state.PauseTiming();
        // Checked outside the timing: a wrong number of rows marks the benchmark as failed instead
        // of letting a rate for unsaved vouchers pass as a result.
        if (db::query_int(b.db, "SELECT COUNT(*) FROM vouchers") != kSales) state.SkipWithError("count");
        state.ResumeTiming();
    }
    state.counters["vouchers_per_s"] = rates.saver;
    // Counted from the 10,000 mark and not from the start, so caches and buffers filled early in
    // the job do not count. What is left shows whether memory grows with the length of the batch.
    state.counters["rss_growth_kib_10k_to_100k"] = static_cast<double>(rates.rss_end - rates.rss_10k);
}

// One voucher per commit, as the voucher screen saves them, with the given
// synchronous setting (2 = FULL, the connection's own; 1 = NORMAL). The time
// per save is the figure; the WAL file's fsync on every commit is the
// difference.
void BM_SaveOneVoucherPerCommit(benchmark::State& state) {
    // Each setting gets a company of its own, so the second run does not append to the vouchers of
    // the first.
    const std::string path = new_company(state.range(0) == 2 ? "single_full" : "single_normal");
    Books b;
    b.open_company(path);
    // SQLite keeps this setting per connection and not in the file, so it has to be set after the
    // company is opened.
    exec_sql(b.db, state.range(0) == 2 ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    const SaleMasters m = sale_masters(b);
    int i = 0;
    for (auto _ : state) {
        // Building the voucher falls inside the timed loop and adds the same small cost under both
        // settings, so their difference is still that of the commits.
        Voucher v = sale_voucher(m, i++);
        b.save_voucher(v);
    }
    state.SetLabel(state.range(0) == 2 ? "synchronous=FULL" : "synchronous=NORMAL");
}

// The same rows the save path writes (voucher, three entries, the party's
// bill, two item lines), by prepared INSERTs in one transaction.
void BM_SaveSalesRawInserts(benchmark::State& state) {
    // The vouchers are built up front, as for the saver, so both clocks leave that work out.
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = new_company("raw");
        Books b;
        b.open_company(path);
        const SaleMasters m = sale_masters(b);
        std::vector<Voucher> list(kSales);
        for (int i = 0; i < kSales; ++i) list[static_cast<std::size_t>(i)] = sale_voucher(m, i);
        state.ResumeTiming();

        const auto t0 = std::chrono::steady_clock::now();
        // The clock covers BEGIN, the preparing of the four statements and COMMIT, so the raw rate
        // includes the cost of making the batch durable.
        exec_sql(b.db, "BEGIN");
        // Each statement is prepared once and used again for its rows. The binds carry no
        // position, so every row must give one value per question mark in the order of the
        // columns: 20 here, spread over three lines of calls below.
        db::Statement vs(b.db,
                         "INSERT INTO vouchers(vtype,number,date,ref_no,ref_date,party,narration,posting,optional,"
                         "postdated,cancelled,addl_pct,ship_name,ship_addr,ship_state,ship_gstin,rcm,eco,branch,"
                         "tender) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        db::Statement es(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
        db::Statement bs(b.db,
                         "INSERT INTO bills(ledger,voucher,entry,kind,name,date,due,amount) VALUES(?,?,?,?,?,?,?,?)");
        db::Statement is(b.db,
                         "INSERT INTO inv(voucher,entry,seq,item,godown,batch,qty,rate,disc,amount,role,order_no,"
                         "tracking_no,due,mfg,expiry,descr) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        int n = 0;
        for (const Voucher& v : list) {
            const std::string number = std::to_string(++n);
            vs.bind_int(v.vtype).bind_text(number).bind_int(v.date).bind_text("").bind_int(0).bind_int(v.party);
            vs.bind_text("").bind_int(1).bind_int(0).bind_int(0).bind_int(0).bind_double(0).bind_text("");
            vs.bind_text("").bind_text("").bind_text("").bind_int(0).bind_text("").bind_int(0).bind_int(0);
            vs.run();
            // Read straight after the insert: the next INSERT on this connection, an entry,
            // replaces the value.
            const std::int64_t vid = sqlite3_last_insert_rowid(b.db.handle());
            // `seq` numbers the entries of a voucher. `iseq` numbers its item lines and is not
            // reset from one entry to the next.
            int seq = 0, iseq = 0;
            for (const Entry& e : v.entries) {
                es.bind_int(vid).bind_int(seq++).bind_int(e.ledger).bind_int(e.amount);
                es.run();
                const std::int64_t eid = sqlite3_last_insert_rowid(b.db.handle());
                // Only the first entry is on the party's ledger, so a voucher gets one bill, named
                // after its number. With three entries and two item lines that makes 7 rows a
                // voucher, 700,000 for the batch.
                if (e.ledger == m.party) {
                    bs.bind_int(e.ledger).bind_int(vid).bind_int(eid).bind_text("New Ref").bind_text(number);
                    bs.bind_int(v.date).bind_int(0).bind_int(e.amount);
                    bs.run();
                }
                for (const InvLine& l : e.inv) {
                    is.bind_int(vid).bind_int(eid).bind_int(iseq++).bind_int(l.item).bind_int(0).bind_text("");
                    is.bind_double(l.qty).bind_double(l.rate).bind_double(0).bind_int(l.amount).bind_int(0);
                    is.bind_text("").bind_text("").bind_int(0).bind_int(0).bind_int(0).bind_text("");
                    is.run();
                }
            }
        }
        exec_sql(b.db, "COMMIT");
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rates.raw = kSales / s;
    }
    state.counters["vouchers_per_s"] = rates.raw;
}

// ---------------------------------------------------------------------------
// The big company.

constexpr int kVouchers = 1000000;
constexpr int kLedgers = 10000;
constexpr int kItems = 5000;

// The static is filled on the first call, so the costly company is prepared only when one of the
// read benchmarks runs.
const std::string& big_company() {
    // One of the ledgers is the company's own Cash.
    static const std::string path =
        bench::many_vouchers_company(scratch(), "big", new_company, kLedgers - 1, kItems, kVouchers);
    return path;
}

// One open connection shared by the four read benchmarks. Its page cache carries over from one to
// the next, and a setting changed on it stays until it is set back. The working date is the last
// day of the year they ask for.
Books& big_books() {
    static Books b;
    if (!b.db.is_open()) {
        b.open_company(big_company());
        b.working_date = 20280331;
    }
    return b;
}

// The figure is the mean of the runs, and the clock stops before the result is counted and
// released.
void BM_AllLedgerTotalsOfAYear(benchmark::State& state) {
    Books& b = big_books();
    std::size_t n = 0;
    double total_ms = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto totals = b.all_ledger_totals(20270401, 20280331);
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        n = totals.size();
        benchmark::DoNotOptimize(totals);
    }
    rates.totals_ms = total_ms / runs;
    state.counters["ledgers"] = static_cast<double>(n);
}

void BM_RawGroupByOfTheSameRows(benchmark::State& state) {
    Books& b = big_books();
    double total_ms = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        db::Statement st(b.db,
                         "SELECT e.ledger, SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE "
                         "v.date<=? GROUP BY e.ledger");
        // There is an upper bound only: the entries of earlier years are summed too, which gives
        // balances at the year end and not the movement of the year alone.
        st.bind_int(20280331);
        std::int64_t sum = 0;
        while (st.step()) sum += sqlite3_column_int64(st, 1);
        // Preparing the statement and stepping through its rows are both inside the measured time.
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        benchmark::DoNotOptimize(sum);
    }
    rates.raw_totals_ms = total_ms / runs;
}

void BM_ClosingStockFifo5000Items(benchmark::State& state) {
    Books& b = big_books();
    double total_ms = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Keeping the value gives the summary something to show and also keeps the call from being
        // optimised away.
        rates.fifo_value = b.closing_stock(20280331);
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
    }
    rates.fifo_ms = total_ms / runs;
}

// The same two reads with the file mapped into memory (PRAGMA mmap_size), to
// show how much of their time goes to reading pages through the small
// default page cache of the connection.
void BM_MappedReads(benchmark::State& state) {
    Books& b = big_books();
    // The limit is in bytes, here 1 GiB; a part of the file beyond it is still read the ordinary
    // way. The connection is shared, so the mapping is switched off again after the loop.
    exec_sql(b.db, "PRAGMA mmap_size=1073741824");
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto totals = b.all_ledger_totals(20270401, 20280331);
        benchmark::DoNotOptimize(totals);
        // Each pass overwrites the figure, so with more than one iteration the last would count
        // and not a mean.
        rates.mapped_totals_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(b.closing_stock(20280331));
        rates.mapped_fifo_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    exec_sql(b.db, "PRAGMA mmap_size=0");
}

// A single iteration is enough, as it already saves the whole batch into a new company; a second
// would repeat the unmeasured preparation as well.
BENCHMARK(BM_SaveSalesThroughSalesSaver)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveSalesRawInserts)->Unit(benchmark::kMillisecond)->Iterations(1);
// The arguments are the values of the synchronous setting that the benchmark compares with 2: FULL
// runs first, then NORMAL, with 2,000 commits each.
BENCHMARK(BM_SaveOneVoucherPerCommit)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_AllLedgerTotalsOfAYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawGroupByOfTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClosingStockFifo5000Items)->Unit(benchmark::kMillisecond)->Iterations(1);
// Registered last, so in the usual order the plain reads are measured before the mapping is
// switched on.
BENCHMARK(BM_MappedReads)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the summary can follow the benchmarks. Initialize
// takes the flags it knows out of argv; whatever is left is reported and ends the program with 1.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nSummary\n");
    // Both rates are needed for the ratio. Here 0.50 means that the save path runs at half the raw
    // speed, so higher is better.
    if (rates.saver > 0 && rates.raw > 0)
        std::printf("  save path %.0f vouchers/s, raw inserts %.0f vouchers/s, save path at %.2f of the raw rate\n",
                    rates.saver, rates.raw, rates.saver / rates.raw);
    if (rates.rss_start > 0)
        std::printf("  resident memory: %ld KiB with the list built, %ld KiB after 10,000 saved, %ld KiB after %d\n",
                    rates.rss_start, rates.rss_10k, rates.rss_end, kSales);
    // This ratio is of times and not of rates, so it reads the other way: 2.00 means the totals
    // took twice as long as the raw query.
    if (rates.totals_ms > 0 && rates.raw_totals_ms > 0)
        std::printf("  all ledger totals %.0f ms, raw GROUP BY %.0f ms, ratio %.2f\n", rates.totals_ms,
                    rates.raw_totals_ms, rates.totals_ms / rates.raw_totals_ms);
    if (rates.fifo_ms > 0)
        std::printf("  closing stock of %d items by FIFO: %.0f ms (value %lld paise)\n", kItems, rates.fifo_ms,
                    static_cast<long long>(rates.fifo_value));
    if (rates.mapped_totals_ms > 0)
        std::printf("  with the file memory-mapped: all ledger totals %.0f ms, closing stock %.0f ms\n",
                    rates.mapped_totals_ms, rates.mapped_fifo_ms);
    return 0;
}
