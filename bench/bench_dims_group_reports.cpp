// bench-links: dims reports books
// The group statements of a business group of five businesses of 200,000
// vouchers each (two item lines per voucher, 10,000 ledgers, two financial
// years), against the sum of each business's own statement and its opening:
//  - the group balance sheet and profit and loss account of the second year
//    ("grpbs", "grppl" through the dispatcher, the first business open);
//  - each business opened afresh and its own balance sheet or profit and loss
//    account, summed over the five (the aim: the group within 1.2x of it);
//  - the business-wise summary and the group home's figures for information.
// Every run starts with no remembered figures. The group is made once under
// KP_BENCH_DIR (default /work/bench-data/dgroups2): sub-folders 10000..10004,
// each books.db a company "Business N" of the group "Bench Group".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "books/books.h"
#include "dims/bgroup_members.h"
#include "dims/group_reports.h"
#include "reports/report.h"

namespace {

using bench::Clock;
using bench::ms_since;

constexpr int kBusinesses = 5;
constexpr int kVouchers = 200000;
constexpr int kLedgers = 10000;
constexpr int kItems = 2000;
constexpr int kFrom = 20270401, kTo = 20280331;

bench::Scratch& scratch() {
    if (!std::getenv("KP_BENCH_DIR")) setenv("KP_BENCH_DIR", "/work/bench-data/dgroups2", 0);
    static bench::Scratch s("kp-bench-dgroups2-");
    return s;
}

std::string make_business(const std::string& folder) {
    return bench::new_company(scratch(), folder, bench::kBigMasters);
}

// The books.db paths of the five businesses, made when missing.
std::vector<std::string> group_paths() {
    std::vector<std::string> out;
    for (int k = 0; k < kBusinesses; ++k) {
        const std::string folder = std::to_string(10000 + k);
        const std::string path =
            bench::many_vouchers_company(scratch(), folder, make_business, kLedgers - 2, kItems, kVouchers);
        Books b;
        b.open_company(path);
        if (b.get_meta("mb_group") != "Bench Group") {
            b.set_meta("name", "Business " + std::to_string(k));
            b.set_meta("mb_group", "Bench Group");
        }
        out.push_back(path);
    }
    return out;
}

// Best of `runs` timings of `work`, each with no remembered figures.
template <class F>
double best_ms(int runs, F work) {
    double best = 1e18;
    for (int r = 0; r < runs; ++r) {
        reports::forget_figures();
        const auto t0 = Clock::now();
        work();
        best = std::min(best, ms_since(t0));
    }
    return best;
}

}  // namespace

int main() {
    const auto t_make = Clock::now();
    const std::vector<std::string> paths = group_paths();
    std::printf("group of %d businesses of %d vouchers ready in %.0f s under %s\n", kBusinesses, kVouchers,
                ms_since(t_make) / 1000, scratch().path.c_str());
    const std::string data = scratch().path.string();
    Books open;
    open.open_company(paths[0]);
    open.working_date = kTo;
    bgroup::install_group_reports();
    bgroup::set_data_path(data);

    const int runs = 3;
    auto own = [&](const char* key) {
        return best_ms(runs, [&] {
            for (const std::string& p : paths) {
                Books b;
                b.open_company(p);
                b.working_date = kTo;
                reports::run_report(b, bench::report_query(key, kFrom, kTo));
            }
        });
    };
    auto group = [&](const char* key) {
        return best_ms(runs, [&] { reports::run_report(open, bench::report_query(key, kFrom, kTo)); });
    };
    const double own_bs = own("bs"), group_bs = group("grpbs");
    const double own_pl = own("pl"), group_pl = group("grppl");
    const double sum_ms = group("grpsum");
    const double home_ms = best_ms(runs, [&] { bgroup::business_figures(data, open, kFrom, kTo); });

    std::printf("\nSummary (best of %d runs, second year, no remembered figures)\n", runs);
    std::printf("  group balance sheet %.0f ms; each business opened + its balance sheet, summed %.0f ms: %.2fx "
                "(aim 1.2x)\n",
                group_bs, own_bs, group_bs / own_bs);
    std::printf("  group profit and loss %.0f ms; each business opened + its profit and loss, summed %.0f ms: %.2fx "
                "(aim 1.2x)\n",
                group_pl, own_pl, group_pl / own_pl);
    std::printf("  business-wise summary %.0f ms; group home figures %.0f ms\n", sum_ms, home_ms);
    return 0;
}
