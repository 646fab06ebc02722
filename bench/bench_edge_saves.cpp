// bench-links: reports books
// The cost of the edge tables to saving: 10,000 sales and purchases (two item
// lines each) saved through SalesSaver into a fresh copy of the
// 1,000,000-voucher company that bench_reports keeps in
// KP_BENCH_DIR/reports-big, with its edges stored as the second year's balance
// sheet stores them (the first year end, the latest year's month ends and its
// year end) and the home's party amounts of every whole month stored, against
// the same saves into a copy whose edge tables, the stored months and their
// triggers are dropped. Three cases, by the vouchers' dates:
//  - before every stored edge (in the first year);
//  - before the year-end edge only (after the last stored month end);
//  - after every edge (in the year after).
// Each run saves into its own fresh copy (written out before the saves
// begin), the runs with and without the edges by turns; the figure is the
// median rate of the runs, and the summary prints each case's ratio (aim at least 0.8),
// by the clock and by the saving thread's processor time (which a busy
// machine moves far less: the saves wait on no one).
//   bench_edge_saves [runs, default 3] [cases, e.g. 13: the first and third; default all]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/big_company.h"
#include "books/books.h"
#include "books/party_month.h"
#include "books/sales_saver.h"
#include "reports/report.h"

namespace {

using bench::Clock;
using bench::ms_since;

constexpr int kSaves = 10000;

struct SaveCase {
    const char* name;
    int first_date;  // the vouchers are dated from here, over 28 days
};

const SaveCase kCases[] = {
    {"before every edge", 20261201},
    {"before the year-end edge only", 20280301},
    {"after every edge", 20280401},
};

// The sales and purchases saved (two item lines each), dated over the 28
// days from `first_date`.
std::vector<PlannedSale> planned_saves(Books& b, int first_date) {
    const std::int64_t sales_type = b.vtype_by_name("Sales")->id, purchase_type = b.vtype_by_name("Purchase")->id;
    const std::int64_t first_ledger = b.ledger_by_name("Ledger 0")->id, first_item = b.item_by_name("Item 0")->id;
    std::vector<PlannedSale> list(static_cast<std::size_t>(kSaves));
    for (int i = 0; i < kSaves; ++i) {
        Voucher& v = list[static_cast<std::size_t>(i)].voucher;
        const bool purchase = i % 3 == 0;
        v.vtype = purchase ? purchase_type : sales_type;
        v.date = first_date + i % 28;
        // Numbered here: the type's next number would be looked for among
        // the company's million.
        v.number = "E" + std::to_string(first_date) + "-" + std::to_string(i + 1);
        v.party = first_ledger + (purchase ? 6000 + i % 3000 : i % 6000);
        const std::int64_t account = first_ledger + (purchase ? 9500 + i % 498 : 9000 + i % 500);
        Entry e1, e2;
        e1.ledger = v.party;
        e2.ledger = account;
        for (int k = 0; k < 2; ++k) {
            InvLine l;
            l.item = first_item + (i * 7 + k * 13) % 5000;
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

std::filesystem::path folder_of(const char* name) {
    return std::filesystem::path(std::getenv("KP_BENCH_DIR")) / name;
}

// The kept company with the second year's edges stored, made once in
// KP_BENCH_DIR/edge-saves-base; its path.
std::string edged_base() {
    const std::filesystem::path folder = folder_of("edge-saves-base");
    const std::filesystem::path path = folder / "books.db";
    if (std::filesystem::exists(path)) return path.string();
    {
        Books b;
        b.open_company(bench::big_company_path());
        exec_sql(b.db, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(bench::big_company_path(), folder / "making.db");
    {
        Books b;
        b.open_company((folder / "making.db").string());
        b.working_date = 20280331;
        reports::run_report(b, bench::report_query("bs", 20270401, 20280331));
        for (int ym = 202604; ym <= 202803; ym = ym % 100 == 12 ? ym + 89 : ym + 1) {
            __int128 sales = 0, notes = 0;
            party_month_sums(b, ym, "Sales", "Credit Note", sales, notes);
        }
        exec_sql(b.db, "PRAGMA wal_checkpoint(TRUNCATE)");
        std::printf("edges stored: ledger %lld, stock %lld\n",
                    static_cast<long long>(db::query_int(b.db, "SELECT COUNT(*) FROM ledger_edge_sums")),
                    static_cast<long long>(db::query_int(b.db, "SELECT COUNT(*) FROM stock_edges WHERE item=0")));
    }
    std::filesystem::rename(folder / "making.db", path);
    return path.string();
}

struct Rate {
    double wall = 0, cpu = 0;  // saves a second, by the clock and by processor time
};

// One run: saves the case's vouchers into a fresh copy of the base (its
// edge tables dropped when `edges` is false); the rates per second.
Rate save_rate(const SaveCase& c, bool edges) {
    const std::filesystem::path folder = folder_of("edge-saves-run");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(edged_base(), folder / "books.db");
    // The copy is written out first: its writing back would slow the saves.
    sync();
    Rate rate;
    {
        Books b;
        b.open_company((folder / "books.db").string());
        b.working_date = 20280331;
        if (!edges) {
            std::string drop = "DROP TABLE stock_edges; DROP TABLE ledger_edge_sums; DROP TABLE party_month_sums;";
            if (db::query_int(b.db, "SELECT COUNT(*) FROM sqlite_master WHERE name='stock_place_edges'") > 0)
                drop += "DROP TABLE stock_place_edges;";
            db::Statement st(b.db,
                             "SELECT name FROM sqlite_master WHERE type='trigger' AND (name LIKE 'se\\_%' ESCAPE '\\' "
                             "OR name LIKE 'sp\\_%' ESCAPE '\\' OR name LIKE 'le\\_%' ESCAPE '\\' OR name LIKE 'pm\\_%' "
                             "ESCAPE '\\')");
            while (st.step()) drop += "DROP TRIGGER " + db::column_text(st, 0) + ";";
            st.run();
            exec_sql(b.db, drop);
        }
        std::vector<PlannedSale> list = planned_saves(b, c.first_date);
        const auto t0 = Clock::now();
        const double cpu0 = bench::thread_cpu_ms();
        SalesSaver job(b, &list);
        job.title = "Bench";
        while (job.step(200)) {
        }
        rate.wall = kSaves / (ms_since(t0) / 1000.0);
        rate.cpu = kSaves / ((bench::thread_cpu_ms() - cpu0) / 1000.0);
    }
    std::filesystem::remove_all(folder);
    return rate;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::big_company_path().empty()) {
        std::fprintf(stderr, "Set KP_BENCH_DIR and run bench_reports first: it builds the 1,000,000-voucher company\n");
        return 1;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string cases = argc > 2 ? argv[2] : "123";
    const auto measured = [&](int c) { return cases.find(static_cast<char>('1' + c)) != std::string::npos; };
    edged_base();
    std::vector<Rate> with_rates[3], without_rates[3];
    for (int k = 0; k < runs; ++k)
        for (int c = 0; c < 3; ++c) {
            if (!measured(c)) continue;
            // Each case's two runs in turn, the first of them by turns.
            if (k % 2 == 0) with_rates[c].push_back(save_rate(kCases[c], true));
            without_rates[c].push_back(save_rate(kCases[c], false));
            if (k % 2 == 1) with_rates[c].push_back(save_rate(kCases[c], true));
            const Rate &with = with_rates[c].back(), &without = without_rates[c].back();
            std::printf("  %s run %d: %.0f/s with the edges, %.0f/s without; by processor time %.0f/s and %.0f/s\n",
                        kCases[c].name, k + 1, with.wall, without.wall, with.cpu, without.cpu);
            std::fflush(stdout);
        }
    std::printf("\nSaves of %d vouchers, median of %d runs\n", kSaves, runs);
    for (int c = 0; c < 3; ++c) {
        if (!measured(c)) continue;
        const auto summary = [&](const char* how, double Rate::*of) {
            std::vector<double> with, without, ratios;
            for (std::size_t k = 0; k < with_rates[c].size(); ++k) {
                with.push_back(with_rates[c][k].*of);
                without.push_back(without_rates[c][k].*of);
                // Each run's ratio to the run without the edges beside it:
                // the machine's load moves both alike.
                ratios.push_back(with.back() / without.back());
            }
            const double w = median(with), wo = median(without);
            std::printf("  %-30s %-15s %6.0f/s with the edges, %6.0f/s without: %.2f, by run %.2f (aim at least "
                        "0.8), %.0f us more each\n",
                        kCases[c].name, how, w, wo, w / wo, median(ratios), 1e6 / w - 1e6 / wo);
        };
        summary("by the clock", &Rate::wall);
        summary("by processor", &Rate::cpu);
    }
    return 0;
}
