// bench-links: gst reports books platform
// The statutory tracker of a year against its yardstick, the GSTR-3B figures
// of the twelve months it takes the GST liability from. The company is made
// here: a Regular GST company with 60,000 sales and purchases over the year
// 2026-27 (intra-state with CGST and SGST, inter-state with IGST and cess)
// and a monthly payroll journal crediting TDS, TCS, PF and ESI payable
// ledgers, some months marked filed and paid. Measured, best of the runs:
//  - Months3B: gstr3b_figures of each month of the year;
//  - Tracker:  statutory_rows of the year (twelve months, five heads);
//  - Report:   the stattrack report of the year.
// The summary printed last gives the tracker's time over the yardstick's
// (the aim is under 1.2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "books/company_create.h"
#include "foundation/dates.h"
#include "gst/gstr3b.h"
#include "gst/tracker.h"
#include "reports/report.h"

namespace {

using bench::Clock;
using bench::ms_since;

// Shared equally by the three voucher shapes in fill(), 20,000 of each, because the shape is
// picked by n % 3.
constexpr int kVouchers = 60000;
// Months are written as year * 100 + month and both ends are included. Plain + 1 would leave the
// calendar after December, so the loops over them add 89 there: 202612 + 89 = 202701.
constexpr int kFirstMonth = 202604, kLastMonth = 202703;

// The company under test together with the best time of each benchmark. The times live here and
// not in the benchmark functions because each repetition calls its function afresh, and the
// minimum has to carry over from one call to the next.
struct TrackerBench {
    bench::Scratch scratch{"kp-bench-tracker-"};
    Books b;
    // Start far above a real time in milliseconds, so the first measured run replaces them through
    // std::min.
    double best_3b = 1e300, best_tracker = 1e300, best_report = 1e300;

    TrackerBench() {
        CompanyInfo info;
        info.name = "Tracker Bench Traders";
        info.state = "Rajasthan";
        info.gstin = "08AAACR5055K1Z7";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        const std::string data = (scratch.path / "Data").string();
        // The folder is emptied first so the company is created from nothing and its voucher count
        // is the one fill() makes.
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        b.open_company(new_company(data, info, 0));
        fill();
        // A date after the last month of the year; BM_Tracker hands it to statutory_rows along
        // with the range of months.
        b.working_date = 20270515;
    }

    // Saves a ledger under a group looked up by name and returns its id for use in entries.
    // Whoever has a GSTIN becomes "Regular"; without one the registration type stays empty, as for
    // the tax and expense ledgers.
    std::int64_t ledger(const std::string& name, const std::string& group, const std::string& state = {},
                        const std::string& gstin = {}, const std::string& tax_type = {},
                        const std::string& duty_head = {}) {
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name(group);
        l.state = state;
        l.gstin = gstin;
        l.reg_type = gstin.empty() ? "" : "Regular";
        l.tax_type = tax_type;
        l.duty_head = duty_head;
        return b.save_ledger(l);
    }

    // Amounts are whole hundredths of the currency unit, debit positive and credit negative, so
    // the entries of each voucher made in fill() add up to zero.
    static Entry entry(std::int64_t ledger_id, std::int64_t amount) {
        Entry e;
        e.ledger = ledger_id;
        e.amount = amount;
        return e;
    }

    void fill() {
        const std::int64_t local = ledger("Ravi Stores", "Sundry Debtors", "Rajasthan", "08ABCDE1234F1Z0");
        const std::int64_t delhi = ledger("Delhi Mart", "Sundry Debtors", "Delhi", "07AAACD1234L1ZW");
        const std::int64_t maker = ledger("Delhi Wholesale", "Sundry Creditors", "Delhi", "07AAACS5678M1ZR");
        const std::int64_t cgst = ledger("CGST Output", "Duties & Taxes", {}, {}, "GST", "CGST");
        const std::int64_t sgst = ledger("SGST Output", "Duties & Taxes", {}, {}, "GST", "SGST/UTGST");
        const std::int64_t igst = ledger("IGST Output", "Duties & Taxes", {}, {}, "GST", "IGST");
        const std::int64_t cess = ledger("Cess Output", "Duties & Taxes", {}, {}, "GST", "Cess");
        const std::int64_t tds = ledger("TDS Payable", "Duties & Taxes", {}, {}, "TDS");
        const std::int64_t tcs = ledger("TCS Payable", "Duties & Taxes", {}, {}, "TCS");
        const std::int64_t pf = ledger("PF Payable", "Current Liabilities");
        const std::int64_t esi = ledger("ESI Payable", "Current Liabilities");
        const std::int64_t salaries = ledger("Salaries", "Indirect Expenses");
        // These ledgers, like the voucher types below, are not made here: they have to come with
        // the new company, since the lookup result is used directly.
        const std::int64_t sales = b.ledger_by_name("Sales")->id;
        const std::int64_t purchase = b.ledger_by_name("Purchase")->id;
        const std::int64_t cash = b.ledger_by_name("Cash")->id;
        StockItem it;
        it.name = "Widget";
        // The voucher loop works out its tax by hand as taxable * 18 / 100, so a change of rate
        // has to be made in both places.
        it.gst_rate = 18;
        it.hsn = "8471";
        const std::int64_t widget = b.save_item(it);
        const std::int64_t sales_type = b.vtype_by_name("Sales")->id;
        const std::int64_t purchase_type = b.vtype_by_name("Purchase")->id;
        const std::int64_t journal_type = b.vtype_by_name("Journal")->id;
        // Works on a copy of the entry and gives it one item line. The line's amount is positive
        // whichever side the entry is on, and the rate is in whole currency units: an entry of
        // -100000 with quantity 1 gives amount 100000 and rate 1000.
        const auto with_line = [widget](Entry e, double qty) {
            InvLine l;
            l.item = widget;
            l.qty = qty;
            l.amount = e.amount < 0 ? -e.amount : e.amount;
            l.rate = static_cast<double>(l.amount) / 100 / qty;
            e.inv.push_back(l);
            return e;
        };

        // One transaction spans all the vouchers, so SQLite does not have to commit each of them
        // separately, which would make the setup far slower.
        db::Transaction tx(b.db);
        // Both end dates count, hence the + 1: 365 days.
        const int days = days_from_date(20270331) - days_from_date(20260401) + 1;
        for (int n = 0; n < kVouchers; ++n) {
            Voucher v;
            // Spreads the vouchers evenly and in date order, about 164 a day: n = 0 falls on 1
            // April 2026 and n = 59999 on day offset 364, 31 March 2027.
            v.date = date_from_days(days_from_date(20260401) + static_cast<int>(static_cast<long long>(n) * days / kVouchers));
            // Runs from 100000 to 196000 in steps of 1000, so amounts vary but are the same on
            // every run.
            const std::int64_t taxable = 100000 + (n % 97) * 1000;
            const std::int64_t tax = taxable * 18 / 100;
            // The local sale charges the party 2 * half and not tax, so it would still balance if
            // tax were odd.
            const std::int64_t half = tax / 2;
            // Purchase from another state: the party is credited, and the goods and IGST are
            // debited. For n = 2 that is -120360 against 102000 + 18360. The tax goes to the same
            // IGST ledger that the sales credit.
            if (n % 3 == 2) {
                v.vtype = purchase_type;
                v.party = maker;
                v.entries = {entry(maker, -(taxable + tax)), with_line(entry(purchase, taxable), 1), entry(igst, tax)};
            } else if (n % 3 == 1) {
                v.vtype = sales_type;
                v.party = delhi;
                v.entries = {entry(delhi, taxable + tax + 1000), with_line(entry(sales, -taxable), 1),
                             entry(igst, -tax), entry(cess, -1000)};
            } else {
                v.vtype = sales_type;
                v.party = local;
                v.entries = {entry(local, taxable + 2 * half), with_line(entry(sales, -taxable), 1),
                             entry(cgst, -half), entry(sgst, -half)};
            }
            b.save_voucher(v);
        }
        for (int m = kFirstMonth; m <= kLastMonth; m = m % 100 == 12 ? m + 89 : m + 1) {
            Voucher v;
            v.vtype = journal_type;
            // The 28th exists in every month, February included.
            v.date = m * 100 + 28;
            // Cash takes what is left after the four deductions: 10000000 - 100000 - 20000 -
            // 180000 - 40000 = 9660000. Changing one deduction means changing the cash figure too.
            v.entries = {entry(salaries, 10000000), entry(tds, -100000), entry(tcs, -20000), entry(pf, -180000),
                         entry(esi, -40000), entry(cash, -9660000)};
            b.save_voucher(v);
        }
        tx.commit();
        for (int m : {202604, 202605, 202606}) {
            gst::StatMark mark;
            // Adding 118 moves to the 18th of the following month: 202604 gives 20260518, and the
            // payment date is one day later. This holds only while the month is not December.
            mark.filed = m * 100 + 118;
            mark.paid = m * 100 + 119;
            mark.amount = 100000;
            gst::set_stat_mark(b, "GST", m, mark);
        }
    }
};

// Builds the company on the first call and returns that same object afterwards, so the benchmarks
// and the summary share one set of books and best times.
TrackerBench& tracker_bench() {
    static TrackerBench* t = new TrackerBench();
    return *t;
}

// The yardstick: one call per month, from its first day to its last. The IGST sum is only there to
// give the results a use, so the compiler cannot drop the work.
void BM_Months3B(benchmark::State& state) {
    TrackerBench& t = tracker_bench();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::int64_t sum = 0;
        for (int m = kFirstMonth; m <= kLastMonth; m = m % 100 == 12 ? m + 89 : m + 1)
            sum += gst::gstr3b_figures(t.b, m * 100 + 1, month_end(m * 100 + 1)).out_taxable.igst;
        benchmark::DoNotOptimize(sum);
        t.best_3b = std::min(t.best_3b, ms_since(t0));
    }
}

void BM_Tracker(benchmark::State& state) {
    TrackerBench& t = tracker_bench();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Takes the range as year-and-month numbers, whereas the report below takes full dates for
        // the same twelve months.
        const std::vector<gst::StatLine> lines = gst::statutory_rows(t.b, kFirstMonth, kLastMonth, t.b.working_date);
        benchmark::DoNotOptimize(lines.size());
        t.best_tracker = std::min(t.best_tracker, ms_since(t0));
    }
}

void BM_Report(benchmark::State& state) {
    TrackerBench& t = tracker_bench();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const reports::RTable table = gst::statutory_tracker(t.b, 20260401, 20270331);
        benchmark::DoNotOptimize(table.sections.size());
        t.best_report = std::min(t.best_report, ms_since(t0));
    }
}

// One iteration in each of five repetitions: the library shows every run, while the summary uses
// the smallest time kept in TrackerBench.
BENCHMARK(BM_Months3B)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Tracker)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto t0 = Clock::now();
    // Called before the benchmarks run so that making the company is timed here and does not fall
    // into the first repetition of the first benchmark.
    tracker_bench();
    std::printf("company of %d vouchers made in %.0f ms\n", kVouchers, ms_since(t0));
    benchmark::RunSpecifiedBenchmarks();
    const TrackerBench& t = tracker_bench();
    std::printf("\nSummary (best runs)\n");
    std::printf("  twelve monthly GSTR-3B figures  %8.1f ms\n", t.best_3b);
    // Best time over best time: 110 ms against a yardstick of 100 ms prints as 1.10x, within the
    // aim.
    std::printf("  statutory_rows of the year      %8.1f ms  (%.2fx the yardstick; aim under 1.2x)\n", t.best_tracker,
                t.best_tracker / t.best_3b);
    std::printf("  stattrack report of the year    %8.1f ms  (%.2fx)\n", t.best_report, t.best_report / t.best_3b);
    benchmark::Shutdown();
    return 0;
}
