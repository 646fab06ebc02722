// bench-links: reports books
// The first report of a run of the program on the 1,000,000-voucher company
// that bench_reports keeps in KP_BENCH_DIR/reports-big: each run is a new
// process that opens the company and shows one report (the balance sheet or
// the profit and loss account of the second year, or the trial balance of the
// first), then shows it again with nothing remembered (the work of any later
// period) and once more as remembered. Runs are made cold (the page cache
// dropped first, where the machine lets this process do it) and warm (the
// file read just before). A second set of runs gives the report the closing
// stock values of the year's edges before it starts (worked out once by an
// earlier process), as a report finds them when they are stored: the rest of
// the report's first run apart from the stock valuation walk.
// Last, the first report ever: each run on a fresh copy of the company with
// no edge stored (as a company upgraded or imported finds them), warm, on
// the program's road: the fill of the edges that entering the company runs
// behind the progress screen, then the report in a new process, then the
// first voucher of the next year saved and that year's first report; each
// with the anonymous memory left after it and the highest seen while it ran.
// Prints each run and the medians.
//   bench_first_report [runs, default 5] [bs|pl|tb ...]
// With KP_FIRST_EVER_ONLY set, only the runs of the first report ever;
// KP_FIRST_EVER_UNFILLED adds to them the report with no fill before it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/big_company.h"
#include "books/books.h"
#include "books/entry_fill.h"
#include "books/ledger_edges.h"
#include "books/sales_saver.h"
#include "books/stock_edges.h"
#include "reports/report.h"

namespace {

using bench::Clock;
using bench::ms_since;

struct FirstRun {
    double open = 0, first = 0, again = 0, remembered = 0;
};

// The stock valuation dates of the reports measured (the second year's
// edges) and their values, when given to the reports beforehand.
const std::vector<int> kStockDates = {20270331, 20280331};
std::vector<std::int64_t> stock_values;

// Writes the page cache out and drops it; false when this process may not.
bool drop_page_cache() {
    sync();
    std::ofstream f("/proc/sys/vm/drop_caches");
    if (!f) return false;
    f << "3\n";
    f.flush();
    return static_cast<bool>(f);
}

reports::RQuery query_of(const std::string& key) {
    if (key == "tb") return bench::report_query("tb", 20260401, 20270331);
    return bench::report_query(key.c_str(), 20270401, 20280331);
}

// Runs f in a child process (so nothing of an earlier run stays in memory)
// and reads the bytes it writes back into out.
template <class T, class F>
bool in_child(T& out, F f) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const T r = f();
        const bool ok = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    const bool ok = read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One run: open the company, show the report three times.
bool run_once(const std::string& path, const std::string& key, bool stock_given, FirstRun& out) {
    return in_child(out, [&] {
        FirstRun r;
        auto t0 = Clock::now();
        Books b;
        b.open_company(path);
        b.working_date = 20280331;
        r.open = ms_since(t0);
        const reports::RQuery q = query_of(key);
        if (stock_given) reports::remember_stock(b, kStockDates, stock_values);
        t0 = Clock::now();
        reports::run_report(b, q);
        r.first = ms_since(t0);
        reports::forget_figures();
        if (stock_given) reports::remember_stock(b, kStockDates, stock_values);
        t0 = Clock::now();
        reports::run_report(b, q);
        r.again = ms_since(t0);
        t0 = Clock::now();
        reports::run_report(b, q);
        r.remembered = ms_since(t0);
        return r;
    });
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void measure(const std::string& path, const std::string& key, bool cold, bool stock_given, int runs) {
    const char* how = stock_given ? (cold ? "cold, stock given" : "warm, stock given") : (cold ? "cold" : "warm");
    std::vector<double> open, first, again, remembered;
    for (int k = 0; k < runs; ++k) {
        if (cold && !drop_page_cache()) {
            std::printf("  %s cold: the page cache could not be dropped (needs root); skipped\n", key.c_str());
            return;
        }
        FirstRun r;
        if (!run_once(path, key, stock_given, r)) {
            std::printf("  %s: the run failed\n", key.c_str());
            return;
        }
        std::printf("  %s %s run %d: open %.0f ms, first %.0f ms, again %.0f ms, remembered %.1f ms\n", key.c_str(),
                    how, k + 1, r.open, r.first, r.again, r.remembered);
        std::fflush(stdout);
        open.push_back(r.open);
        first.push_back(r.first);
        again.push_back(r.again);
        remembered.push_back(r.remembered);
    }
    std::printf("%s %s, median of %d: open %.0f ms, first report %.0f ms, again (nothing remembered) %.0f ms, "
                "remembered %.1f ms\n",
                key.c_str(), how, runs, median(open), median(first), median(again),
                median(remembered));
    std::fflush(stdout);
}

// The anonymous memory of this process (RssAnon), in MB.
double anonymous_mb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024;
    return 0;
}

struct EverRun {
    double ms = 0, anonymous = 0, highest = 0;
};

// Runs `work` in a child process on the company at `path` (opened, working
// date 31 March 2028), timing it and sampling its anonymous memory.
template <class F>
bool measured_in_child(const std::string& path, EverRun& r, F work) {
    return in_child(r, [&] {
        EverRun out;
        Books b;
        b.open_company(path);
        b.working_date = 20280331;
        std::atomic<bool> running{true};
        std::atomic<double> high{anonymous_mb()};
        std::thread sampler([&] {
            while (running) {
                const double a = anonymous_mb();
                if (a > high) high = a;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        const auto t0 = Clock::now();
        work(b);
        out.ms = ms_since(t0);
        running = false;
        sampler.join();
        out.anonymous = anonymous_mb();
        out.highest = std::max(high.load(), out.anonymous);
        return out;
    });
}

// A copy of the company beside it with every edge and kept value cleared,
// as a company upgraded or imported comes; its path.
std::string copy_without_edges(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path().parent_path() / "first-ever";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        Books b;
        b.open_company(path);
        exec_sql(b.db, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::filesystem::copy_file(path, folder / "books.db");
    Books b;
    b.open_company((folder / "books.db").string());
    exec_sql(b.db, "BEGIN");
    clear_ledger_edges(b);
    clear_stock_edges(b);
    exec_sql(b.db, "COMMIT");
    exec_sql(b.db, "PRAGMA wal_checkpoint(TRUNCATE)");
    return (folder / "books.db").string();
}

// The fill as the program runs it on entering such a company in the Modern
// mode: when wanted, in steps of a few thousand item lines behind the
// progress screen, then the ledger edges to the working date and the home's
// months of sales a step each.
// Prints the time of the steps after the stock edges' and the largest of them.
void run_fill(Books& b) {
    if (!entry_fill_wanted(b, true)) return;
    EntryFill fill(b, true);
    double sums = 0, largest = 0;
    for (bool more = true; more;) {
        const bool storing = fill.text().rfind("Storing", 0) == 0;
        const auto t = Clock::now();
        more = fill.step(4000);
        if (!storing) continue;
        const double ms = ms_since(t);
        sums += ms;
        largest = std::max(largest, ms);
    }
    std::printf("    fill: its ledger edges and months %.0f ms, largest step %.1f ms\n", sums, largest);
    std::fflush(stdout);
}

// The first voucher of a new financial year: a sale of two items on 1 April
// 2028, saved as the voucher screen saves it.
void save_new_year_sale(Books& b) {
    std::vector<PlannedSale> list(1);
    Voucher& v = list[0].voucher;
    v.vtype = b.vtype_by_name("Sales")->id;
    v.date = 20280401;
    v.number = "NY-1";
    v.party = b.ledger_by_name("Ledger 0")->id;
    Entry e1, e2;
    e1.ledger = v.party;
    e2.ledger = b.ledger_by_name("Ledger 9000")->id;
    for (int k = 0; k < 2; ++k) {
        InvLine l;
        l.item = b.item_by_name("Item " + std::to_string(k * 13))->id;
        l.qty = 2;
        l.amount = 24000;
        l.rate = 120;
        e2.amount -= l.amount;
        e2.inv.push_back(l);
    }
    e1.amount = -e2.amount;
    v.entries = {e1, e2};
    SalesSaver job(b, &list);
    job.title = "Bench";
    while (job.step(1)) {
    }
}

struct EverFigures {
    std::vector<double> ms, anonymous, highest;
    void add(const EverRun& r) {
        ms.push_back(r.ms);
        anonymous.push_back(r.anonymous);
        highest.push_back(r.highest);
    }
    void print(const std::string& key, const char* what, const char* aim, int runs) const {
        const double worst = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
        std::printf("%s %s, median of %d: %.0f ms (worst %.0f; %s), anonymous %.1f MB after, %.1f MB highest "
                    "(aim at most 100)\n",
                    key.c_str(), what, runs, median(ms), worst, aim, median(anonymous), median(highest));
        std::fflush(stdout);
    }
};

// The first report ever on a company with no edge stored, on its real road:
// the company entered (the fill of its edges runs behind the progress
// screen), then the report in a new process; then the first voucher of the
// next financial year saved and that year's first report. With
// KP_FIRST_EVER_UNFILLED set, also the report shown with no fill before it
// (as when the fill is stopped), which walks every line.
void measure_first_ever(const std::string& path, const std::string& key, int runs) {
    EverFigures fill, first, unfilled, new_year;
    const bool with_unfilled = std::getenv("KP_FIRST_EVER_UNFILLED") != nullptr;
    const reports::RQuery q = query_of(key);
    const reports::RQuery next = key == "tb" ? bench::report_query("tb", 20280401, 20290331)
                                             : bench::report_query(key.c_str(), 20280401, 20290331);
    for (int k = 0; k < runs; ++k) {
        const std::string copy = copy_without_edges(path);
        EverRun u, f, r, n;
        bool ok = true;
        if (with_unfilled) {
            const std::string bare = copy + ".bare";
            std::filesystem::copy_file(copy, bare);
            ok = measured_in_child(bare, u, [&](Books& b) { reports::run_report(b, q); });
            std::filesystem::remove(bare);
            std::filesystem::remove(bare + "-wal");
            std::filesystem::remove(bare + "-shm");
        }
        ok = ok && measured_in_child(copy, f, run_fill);
        ok = ok && measured_in_child(copy, r, [&](Books& b) { reports::run_report(b, q); });
        ok = ok && in_child(n, [&] {
            {
                Books b;
                b.open_company(copy);
                b.working_date = 20280401;
                save_new_year_sale(b);
            }
            EverRun out;
            measured_in_child(copy, out, [&](Books& b) {
                b.working_date = 20280401;
                reports::run_report(b, next);
            });
            return out;
        });
        std::filesystem::remove_all(std::filesystem::path(copy).parent_path());
        if (!ok) {
            std::printf("  %s first ever: the run failed\n", key.c_str());
            return;
        }
        if (with_unfilled) {
            std::printf("  %s run %d, with no fill: %.0f ms, anonymous %.1f MB after, %.1f MB highest\n", key.c_str(),
                        k + 1, u.ms, u.anonymous, u.highest);
            unfilled.add(u);
        }
        std::printf("  %s run %d: fill %.0f ms (%.1f MB highest), then the first report ever %.0f ms (%.1f MB after, "
                    "%.1f MB highest), the new year's first %.0f ms (%.1f MB highest)\n",
                    key.c_str(), k + 1, f.ms, f.highest, r.ms, r.anonymous, r.highest, n.ms, n.highest);
        std::fflush(stdout);
        fill.add(f);
        first.add(r);
        new_year.add(n);
    }
    if (with_unfilled) unfilled.print(key, "first ever with no fill (every line walked)", "no aim", runs);
    fill.print(key, "fill of the edges on entering (behind the progress screen)", "no aim", runs);
    first.print(key, "first ever after the fill", "aim within 1500", runs);
    new_year.print(key, "first of the new year (its first voucher just saved)", "aim within 1500", runs);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = bench::big_company_path();
    if (path.empty()) {
        std::fprintf(stderr, "Set KP_BENCH_DIR and run bench_reports first: it builds the 1,000,000-voucher company\n");
        return 1;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<std::string> keys;
    for (int i = 2; i < argc; ++i) keys.emplace_back(argv[i]);
    if (keys.empty()) keys = {"bs", "tb"};
    if (std::getenv("KP_FIRST_EVER_ONLY")) {
        for (const std::string& key : keys) measure_first_ever(path, key, runs);
        return 0;
    }
    for (const std::string& key : keys) {
        measure(path, key, true, false, runs);
        measure(path, key, false, false, runs);
    }
    std::array<std::int64_t, 2> values{};
    if (!in_child(values, [&] {
            Books b;
            b.open_company(path);
            b.working_date = 20280331;
            const std::vector<std::int64_t> v = b.closing_stocks(kStockDates);
            return std::array<std::int64_t, 2>{v[0], v[1]};
        })) {
        std::fprintf(stderr, "the stock valuation failed\n");
        return 1;
    }
    stock_values.assign(values.begin(), values.end());
    for (const std::string& key : keys) {
        measure(path, key, true, true, runs);
        measure(path, key, false, true, runs);
    }
    for (const std::string& key : keys) measure_first_ever(path, key, runs);
    return 0;
}
