// bench-links: quick books
// The transaction list of a month's sales on the kept 1,000,000-voucher
// company of bench_folder.h (KP_BENCH_DIR keeps it under "big"), with the
// voucher register it starts from; each figure the best of five runs.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/bench_folder.h"
#include "books/books.h"
#include "quick/bills.h"
#include "quick/install.h"

namespace {

bench::Scratch& txn_scratch() {
    static bench::Scratch s("kp-bench-txn-");
    return s;
}

std::string txn_company(const std::string& name) { return bench::new_company(txn_scratch(), name, bench::kBigMasters); }

double txn_best_of(int runs, const std::function<void()>& f) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = bench::Clock::now();
        f();
        best = std::min(best, bench::ms_since(t0));
    }
    return best;
}

}  // namespace

int main() {
    quick::install();
    Books b;
    b.open_company(bench::many_vouchers_company(txn_scratch(), "big", txn_company, 9998, 5000, 1000000));
    b.working_date = 20280331;
    std::size_t rows = 0, all_rows = 0, old_rows = 0;
    const double reg = txn_best_of(5, [&] { b.voucher_register(20280301, 20280331, "Sales", 0, 0); });
    const double month = txn_best_of(5, [&] { rows = quick::txn_list(b, 20280301, 20280331, "Sales", 0).size(); });
    const double every = txn_best_of(3, [&] { all_rows = quick::txn_list(b, 20280301, 20280331, "", 0).size(); });
    const double old = txn_best_of(3, [&] { old_rows = quick::txn_list(b, 20260501, 20260531, "Sales", 0).size(); });
    std::printf("1,000,000 vouchers (best of several runs):\n");
    std::printf("  voucher register, a month's sales  %9.1f ms\n", reg);
    std::printf("  txn_list, a month's sales          %9.1f ms   (aim 150; %zu rows)\n", month, rows);
    std::printf("  txn_list, a month, every base      %9.1f ms   (%zu rows)\n", every, all_rows);
    std::printf("  txn_list, an early month's sales   %9.1f ms   (%zu rows)\n", old, old_rows);
    return 0;
}
