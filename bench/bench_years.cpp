// bench-links: reports books
// The final accounts of a company kept for three financial years: 1,500,000
// vouchers (3,000,000 entries and item lines, 10,000 ledgers, 5,000 FIFO
// items) from 1 April 2026, kept in KP_BENCH_DIR/years-big:
//  - the trial balance, profit and loss account and balance sheet of each
//    year, warm, with the stock and ledger edges (each walk over the item
//    lines starts from the year end before its period, and the ledger sums
//    from the books' beginning read the year end before them) and without
//    them (every walk and sum from the books' beginning, as before the edges);
//  - a ledger edge alone: two read (the second year's sums), and the latest
//    one stored again from the edge before it and its month;
//  - the save rate of sales and purchases with item lines through SalesSaver
//    with the edge tables and their triggers in place (edges stored) and
//    without them, and with stock edges stored after every saved line's
//    date (each save marks its items stale in them);
//  - the same saves with no index of the summary by month, with one on the
//    month alone and with the program's covering one, in turn.
// Each figure is the median of the runs (of the reports also their CPU
// time, which waits for a core on a busy machine leave out). A summary is
// printed last. With KP_YEARS_TRACE set, one more run of each report prints
// the statements it ran: how often each ran and its time, the costliest
// first.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_folder.h"
#include "books/books.h"
#include "books/ledger_edges.h"
#include "books/sales_saver.h"
#include "books/stock_edges.h"
#include "foundation/util.h"
#include "reports/report.h"
#include "reports/stock_reports.h"

namespace {

using bench::Clock;
using bench::ms_since;
using bench::report_query;
using bench::Scratch;

Scratch& years_scratch() {
    static Scratch s("kp-bench-years-");
    return s;
}

std::string new_years_company(const std::string& name) {
    return bench::new_company(years_scratch(), name, bench::kBigMasters);
}

constexpr int kYearsVouchers = 1500000;
constexpr int kYears = 3;

// The company whose reports are measured: the kept three-year company, or
// the books.db that KP_YEARS_COMPANY names (a copy of another benchmark's
// company, whose later years then show no figures).
Books& years_books() {
    static Books b;
    if (!b.db.is_open()) {
        std::string path;
        if (const char* other = std::getenv("KP_YEARS_COMPANY"); other && *other) {
            path = other;
        } else {
            // Two of the ledgers are the company's own (Cash, Profit & Loss A/c).
            path = bench::many_vouchers_company(years_scratch(), "years-big", new_years_company, 9998, 5000,
                                                kYearsVouchers, kYears);
        }
        b.open_company(path);
        b.working_date = 20290331;
    }
    return b;
}

struct YearFigure {
    double with_edges = 0, without = 0;
    double cpu_with_edges = 0;  // the median CPU time of the thread, with the edges
};

// [report][year]: tb, pl, bs of years 1 to 3.
YearFigure fig[3][3];
double save_with = 0, save_without = 0, save_before_edges = 0;

const char* const kKeys[] = {"tb", "pl", "bs"};
const int kYearFrom[] = {20260401, 20270401, 20280401};
const int kYearTo[] = {20270331, 20280331, 20290331};

// The statements run between its making and its end, by their text.
class StatementTrace {
public:
    explicit StatementTrace(Books& b) : db_(b.db.handle()) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_PROFILE, &StatementTrace::on_profile, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    void print(const char* title) const {
        std::vector<std::pair<std::string, std::pair<int, double>>> rows(by_sql_.begin(), by_sql_.end());
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
        double all = 0;
        int count = 0;
        for (const auto& r : rows) {
            all += r.second.second;
            count += r.second.first;
        }
        std::fprintf(stderr, "== %s: %d statements, %.1f ms in SQLite\n", title, count, all);
        for (std::size_t i = 0; i < rows.size() && i < 12; ++i)
            std::fprintf(stderr, "  %5d x %8.2f ms  %.150s\n", rows[i].second.first, rows[i].second.second,
                         rows[i].first.c_str());
    }

private:
    static int on_profile(unsigned, void* self, void* stmt, void* ns) {
        auto* t = static_cast<StatementTrace*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        auto& row = t->by_sql_[sql ? sql : "?"];
        ++row.first;
        row.second += static_cast<double>(*static_cast<sqlite3_int64*>(ns)) / 1e6;
        return 0;
    }
    sqlite3* db_;
    std::map<std::string, std::pair<int, double>> by_sql_;
};

// The CPU time of the calling thread, in ms: on a shared machine it counts
// the work alone, not the waits for a core.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One report of one year; the remembered figures are forgotten before each
// run (the company file stays warm in the page cache).
void BM_YearReport(benchmark::State& state) {
    const int key = static_cast<int>(state.range(0)), year = static_cast<int>(state.range(1));
    const bool edges = state.range(2) != 0;
    Books& b = years_books();
    b.stock_edges = edges;
    b.ledger_edges = edges;
    const reports::RQuery q = report_query(kKeys[key], kYearFrom[year], kYearTo[year]);
    // A first run warms the cache and stores the edges it passes.
    bench::forget_remembered_figures();
    reports::run_report(b, q);
    if (const char* t = std::getenv("KP_YEARS_TRACE"); t && *t) {
        bench::forget_remembered_figures();
        StatementTrace trace(b);
        const auto t0 = Clock::now();
        reports::run_report(b, q);
        const double took = ms_since(t0);
        trace.print((std::string(kKeys[key]) + " of year " + std::to_string(year + 1) + (edges ? "" : " (no edges)") +
                     ", " + std::to_string(took) + " ms")
                        .c_str());
    }
    std::vector<double> times, cpu;
    for (auto _ : state) {
        state.PauseTiming();
        bench::forget_remembered_figures();
        state.ResumeTiming();
        const double c0 = thread_cpu_ms();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(reports::run_report(b, q));
        times.push_back(ms_since(t0));
        cpu.push_back(thread_cpu_ms() - c0);
    }
    const double m = median(times);
    (edges ? fig[key][year].with_edges : fig[key][year].without) = m;
    if (edges) fig[key][year].cpu_with_edges = median(cpu);
    state.counters["median_ms"] = m;
    state.counters["median_cpu_ms"] = median(cpu);
    b.stock_edges = true;
    b.ledger_edges = true;
}

// The closing stock of the first and second year ends (the opening stock of
// the next year) alone, with and without the edges.
double closing_ms[2][2];  // [year][edges]

void BM_ClosingStockOfYearEnd(benchmark::State& state) {
    const int year = static_cast<int>(state.range(0));
    const bool edges = state.range(1) != 0;
    Books& b = years_books();
    b.stock_edges = edges;
    b.closing_stock(kYearTo[year]);
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(b.closing_stock(kYearTo[year]));
        times.push_back(ms_since(t0));
    }
    closing_ms[year][edges ? 1 : 0] = median(times);
    state.counters["median_ms"] = closing_ms[year][edges ? 1 : 0];
    b.stock_edges = true;
}

// The ledger edges alone: the second year's sums of every ledger read from
// its two year ends (two stored edges, no month of the summary), and the
// latest edge stored again from the month end before it and its month (the
// edge deleted first, as a voucher of the latest month deletes it), with no
// report around them. In ms, the median of the runs.
double edge_read_ms = 0, edge_store_ms = 0;

void BM_LedgerEdge(benchmark::State& state) {
    const bool store = state.range(0) != 0;
    Books& b = years_books();
    b.ledger_edges = true;
    const int latest =
        static_cast<int>(db::query_int(b.db, "SELECT COALESCE(MAX(date),0) FROM ledger_edge_sums"));
    std::int64_t ledgers = 0;
    const auto sums = [&](int lo, int hi) {
        ledgers = 0;
        return edge_month_sums(b, lo, hi, [&](std::int64_t, std::int64_t, std::int64_t) { ++ledgers; });
    };
    if (!sums(kYearFrom[1] / 100, kYearTo[1] / 100)) std::fprintf(stderr, "the edges were not read\n");
    std::vector<double> times;
    for (auto _ : state) {
        if (store) {
            state.PauseTiming();
            exec_sql(b.db, "DELETE FROM ledger_edge_sums WHERE date=" + std::to_string(latest));
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        if (store)
            sums(0, latest / 100);
        else
            sums(kYearFrom[1] / 100, kYearTo[1] / 100);
        times.push_back(ms_since(t0));
    }
    if (store && db::query_int(b.db, "SELECT COUNT(*) FROM ledger_edge_sums WHERE date=" + std::to_string(latest)) == 0)
        std::fprintf(stderr, "the edge was not stored\n");
    (store ? edge_store_ms : edge_read_ms) = median(times);
    state.counters["median_ms"] = median(times);
    state.counters["ledgers"] = static_cast<double>(ledgers);
}

// Sales and purchases of two item lines each through SalesSaver, dated in the
// last year of a company of two years of such vouchers (a copy of one made
// once) whose first year end and the month ends before the saves are stored
// as edges (stock and ledger); without the edges the tables and their
// triggers are dropped first.
constexpr int kSaves = 20000;

const std::string& save_base() {
    static const std::string path = [] {
        const std::string p = new_years_company("save-base");
        bench::fill_many_vouchers(p, 9998, 500, 40000, 2);
        return p;
    }();
    return path;
}

// The sales and purchases the save benchmarks save (two item lines each),
// dated in the last year of the save company.
std::vector<PlannedSale> planned_saves(Books& b, int count) {
    const std::int64_t sales_type = b.vtype_by_name("Sales")->id, purchase_type = b.vtype_by_name("Purchase")->id;
    const std::int64_t first_ledger = b.ledger_by_name("Ledger 0")->id, first_item = b.item_by_name("Item 0")->id;
    std::vector<PlannedSale> list(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Voucher& v = list[static_cast<std::size_t>(i)].voucher;
        const bool purchase = i % 3 == 0;
        v.vtype = purchase ? purchase_type : sales_type;
        v.date = 20270601 + (i % 28) + (i / 28 % 6) * 100;
        v.party = first_ledger + (purchase ? 6000 + i % 3000 : i % 6000);
        const std::int64_t account = first_ledger + (purchase ? 9500 + i % 498 : 9000 + i % 500);
        Entry e1, e2;
        e1.ledger = v.party;
        e2.ledger = account;
        for (int k = 0; k < 2; ++k) {
            InvLine l;
            l.item = first_item + (i * 7 + k * 13) % 500;
            l.qty = 1 + (i + k) % 4;
            l.amount = static_cast<std::int64_t>(l.qty) * (purchase ? 9000 : 12000);
            l.rate = static_cast<double>(l.amount) / 100 / l.qty;
            e2.amount += purchase ? l.amount : -l.amount;
            e2.inv.push_back(l);
        }
        e1.amount = -e2.amount;
        v.entries = {e1, e2};
    }
    return list;
}

// A fresh copy of the save company in its own scratch folder, opened in `b`
// on the company's last day; the folder is returned for removing.
std::filesystem::path open_save_copy(Books& b, const char* name) {
    const std::filesystem::path folder = years_scratch().path / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(save_base(), folder / "books.db");
    b.open_company((folder / "books.db").string());
    b.working_date = 20280331;
    return folder;
}

// `after_edges`: the latest year's month ends are stored too, so that every
// line saved is dated before stored edges (its item goes stale in them).
double save_rate(bool edges, bool after_edges = false) {
    Books b;
    const std::filesystem::path folder =
        open_save_copy(b, after_edges ? "save-later-edges" : edges ? "save-edges" : "save-no-edges");
    if (edges) {
        b.closing_stocks({20270531});
        b.all_ledger_totals(20270401, 20270531);
        if (after_edges) b.closing_stocks({20280331});
    } else {
        std::string drop = "DROP TABLE stock_edges; DROP TABLE ledger_edge_sums;";
        db::Statement st(b.db,
                         "SELECT name FROM sqlite_master WHERE type='trigger' AND (name LIKE 'se\\_%' ESCAPE '\\' OR "
                         "name LIKE 'le\\_%' ESCAPE '\\')");
        while (st.step()) drop += "DROP TRIGGER " + db::column_text(st, 0) + ";";
        exec_sql(b.db, drop);
    }
    std::vector<PlannedSale> list = planned_saves(b, kSaves);
    const auto t0 = Clock::now();
    SalesSaver job(b, &list);
    job.title = "Bench";
    while (job.step(200)) {
    }
    const double rate = kSaves / (ms_since(t0) / 1000.0);
    if (edges && db::query_int(b.db, "SELECT COUNT(*) FROM stock_edges WHERE item=0") == 0)
        std::fprintf(stderr, "no edge was stored\n");
    if (edges && db::query_int(b.db, "SELECT COUNT(*) FROM ledger_edge_sums") == 0)
        std::fprintf(stderr, "no ledger edge was stored\n");
    b.db.close();
    std::filesystem::remove_all(folder);
    return rate;
}

// The cost to the saves of the summary's index by month: the same saves (as
// above, edges stored) with no such index, with one on the month alone (a
// month's rows then read through the table's key, a look-up a row) and with
// the program's own (month, key and sums: the rows read from the index
// alone, but every change of a sum moves its entry), in turn, several rounds.
// Per variant the median rate by the clock and by the thread's CPU time.
constexpr int kIndexSaves = 6000;
const char* const kIndexVariants[] = {
    "",
    "CREATE INDEX ix_lm_ym ON ledger_month(ym)",
    "CREATE INDEX ix_lm_ym ON ledger_month(ym, ledger, branch, tender, dr, cr)",
};
const char* const kIndexNames[] = {"no index by month", "index on the month alone", "covering index (the program's)"};
double index_rate[3] = {0, 0, 0}, index_cpu_rate[3] = {0, 0, 0};

void BM_SaveByMonthIndex(benchmark::State& state) {
    save_base();
    std::vector<double> wall[3], cpu[3];
    int round = 0;
    for (auto _ : state) {
        // Each round begins with another variant: none is always the first
        // after a pause or the last before one.
        for (int step = 0; step < 3; ++step) {
            const int variant = (round + step) % 3;
            Books b;
            const std::filesystem::path folder = open_save_copy(b, "save-index");
            exec_sql(b.db, std::string("DROP INDEX IF EXISTS ix_lm_ym;") + kIndexVariants[variant]);
            b.closing_stocks({20270531});
            b.all_ledger_totals(20270401, 20270531);
            std::vector<PlannedSale> list = planned_saves(b, kIndexSaves);
            const char* t = std::getenv("KP_YEARS_TRACE");
            std::unique_ptr<StatementTrace> trace;
            if (t && *t && wall[variant].empty()) trace = std::make_unique<StatementTrace>(b);
            const double c0 = thread_cpu_ms();
            const auto t0 = Clock::now();
            SalesSaver job(b, &list);
            job.title = "Bench";
            while (job.step(200)) {
            }
            wall[variant].push_back(kIndexSaves / (ms_since(t0) / 1000.0));
            cpu[variant].push_back(kIndexSaves / ((thread_cpu_ms() - c0) / 1000.0));
            if (trace) trace->print(kIndexNames[variant]);
            b.db.close();
            std::filesystem::remove_all(folder);
        }
        ++round;
    }
    for (int variant = 0; variant < 3; ++variant) {
        index_rate[variant] = median(wall[variant]);
        index_cpu_rate[variant] = median(cpu[variant]);
        state.counters[std::string("per_s_") + std::to_string(variant)] = index_rate[variant];
        state.counters[std::string("cpu_per_s_") + std::to_string(variant)] = index_cpu_rate[variant];
    }
}

// Rounds of a save with the edges and one without, in turn.
void BM_SaveWithAndWithoutEdges(benchmark::State& state) {
    save_base();
    std::vector<double> with, without;
    for (auto _ : state) {
        with.push_back(save_rate(true));
        without.push_back(save_rate(false));
    }
    save_with = median(with);
    save_without = median(without);
    state.counters["with_per_s"] = save_with;
    state.counters["without_per_s"] = save_without;
}

// The same saves when stored stock edges lie after every line's date.
void BM_SaveBeforeStoredEdges(benchmark::State& state) {
    save_base();
    std::vector<double> rates;
    for (auto _ : state) rates.push_back(save_rate(true, true));
    save_before_edges = median(rates);
    state.counters["per_s"] = save_before_edges;
}

}  // namespace

BENCHMARK(BM_YearReport)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}, {1, 0}})
    ->ArgNames({"report", "year", "edges"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(BM_ClosingStockOfYearEnd)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"year", "edges"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_LedgerEdge)->Arg(0)->Arg(1)->ArgName("store")->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SaveWithAndWithoutEdges)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveByMonthIndex)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SaveBeforeStoredEdges)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nSummary (medians, warm; without edges -> with edges)\n");
    for (int k = 0; k < 3; ++k) {
        std::printf("  %-3s", kKeys[k]);
        for (int y = 0; y < 3; ++y)
            std::printf("  year %d: %7.1f -> %6.1f ms", y + 1, fig[k][y].without, fig[k][y].with_edges);
        const double first = fig[k][0].with_edges;
        std::printf("  (years 2, 3: %.2fx, %.2fx of year 1; aim 1.5x and 150 ms)\n",
                    first > 0 ? fig[k][1].with_edges / first : 0, first > 0 ? fig[k][2].with_edges / first : 0);
    }
    for (int k = 0; k < 3; ++k) {
        std::printf("  %-3s CPU with edges", kKeys[k]);
        for (int y = 0; y < 3; ++y) std::printf("  year %d: %6.1f ms", y + 1, fig[k][y].cpu_with_edges);
        const double first = fig[k][0].cpu_with_edges;
        std::printf("  (years 2, 3: %.2fx, %.2fx of year 1)\n", first > 0 ? fig[k][1].cpu_with_edges / first : 0,
                    first > 0 ? fig[k][2].cpu_with_edges / first : 0);
    }
    for (int y = 0; y < 2; ++y)
        if (closing_ms[y][0] > 0)
            std::printf("  closing stock of %d: %.1f -> %.1f ms\n", kYearTo[y], closing_ms[y][0], closing_ms[y][1]);
    if (edge_read_ms > 0 || edge_store_ms > 0)
        std::printf("  ledger edges: the second year's two read in %.2f ms, the latest stored again in %.2f ms\n",
                    edge_read_ms, edge_store_ms);
    for (int variant = 0; variant < 3; ++variant)
        if (index_rate[variant] > 0)
            std::printf("  saves, %s: %.0f/s (%.0f/s of the thread's CPU time)\n", kIndexNames[variant],
                        index_rate[variant], index_cpu_rate[variant]);
    if (save_without > 0)
        std::printf("  saves with item lines: %.0f/s with the edge table, %.0f/s without (%.0f %%, aim at least 80)\n",
                    save_with, save_without, 100.0 * save_with / save_without);
    if (save_before_edges > 0 && save_without > 0)
        std::printf("  saves with item lines dated before stored edges: %.0f/s (%.0f %% of those without)\n",
                    save_before_edges, 100.0 * save_before_edges / save_without);
    return 0;
}
