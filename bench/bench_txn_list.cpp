// bench-links: quick books
// The transaction list on the kept 1,000,000-voucher company of
// bench_folder.h (KP_BENCH_DIR keeps it under "reports-big", as
// bench_reports makes it; only read here): a month's sales with the voucher
// register it starts from, one party's whole books (found through the
// entries' ledger index and, for comparison, by looking at every voucher),
// the party list, and the same lists read a part at a time (the largest
// part). Each figure the best of several runs, with the statements SQLite
// ran for one of them (sqlite3_trace_v2).
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/bench_folder.h"
#include "books/books.h"
#include "quick/bills.h"
#include "quick/install.h"
#include "quick/lists.h"

namespace {

bench::Scratch& txn_scratch() {
    static bench::Scratch s("kp-bench-txn-");
    return s;
}

std::string txn_company(const std::string& name) { return bench::new_company(txn_scratch(), name, bench::kBigMasters); }

int txn_statements = 0;

int count_txn_statement(unsigned, void*, void*, void*) {
    ++txn_statements;
    return 0;
}

struct Timed {
    double ms = 1e18;
    int statements = 0;
};

Timed txn_best_of(Books& b, int runs, const std::function<void()>& f) {
    Timed t;
    for (int i = 0; i < runs; ++i) {
        txn_statements = 0;
        sqlite3_trace_v2(b.db.handle(), SQLITE_TRACE_STMT, count_txn_statement, nullptr);
        const auto t0 = bench::Clock::now();
        f();
        t.ms = std::min(t.ms, bench::ms_since(t0));
        sqlite3_trace_v2(b.db.handle(), 0, nullptr, nullptr);
        t.statements = txn_statements;
    }
    return t;
}

// The largest part of a walk, stepped `limit` at a time until done.
template <class Walk>
double largest_part(Walk& walk, std::size_t limit, int& parts) {
    double largest = 0;
    parts = 0;
    for (bool more = true; more; ++parts) {
        const auto t0 = bench::Clock::now();
        more = walk.step(limit);
        largest = std::max(largest, bench::ms_since(t0));
    }
    return largest;
}

void print_timed(const char* what, const Timed& t, const std::string& tail) {
    std::printf("  %-38s %9.1f ms  %6d statements  %s\n", what, t.ms, t.statements, tail.c_str());
}

}  // namespace

int main() {
    quick::install();
    Books b;
    b.open_company(bench::many_vouchers_company(txn_scratch(), "reports-big", txn_company, 9998, 5000, 1000000));
    b.working_date = 20280331;
    std::size_t rows = 0, all_rows = 0, old_rows = 0, party_rows = 0, scan_rows = 0, parties = 0;
    const std::int64_t party = b.ledger_by_name("Ledger 12")->id;
    std::printf("1,000,000 vouchers (best of several runs):\n");
    print_timed("voucher register, a month's sales",
                txn_best_of(b, 5, [&] { b.voucher_register(20280301, 20280331, "Sales", 0, 0); }), "");
    const Timed month = txn_best_of(b, 5, [&] { rows = quick::txn_list(b, 20280301, 20280331, "Sales", 0).size(); });
    print_timed("txn_list, a month's sales", month, "(aim 150; " + std::to_string(rows) + " rows)");
    const Timed every = txn_best_of(b, 3, [&] { all_rows = quick::txn_list(b, 20280301, 20280331, "", 0).size(); });
    print_timed("txn_list, a month, every base", every, "(" + std::to_string(all_rows) + " rows)");
    const Timed old = txn_best_of(b, 3, [&] { old_rows = quick::txn_list(b, 20260501, 20260531, "Sales", 0).size(); });
    print_timed("txn_list, an early month's sales", old, "(" + std::to_string(old_rows) + " rows)");
    const Timed one =
        txn_best_of(b, 5, [&] { party_rows = quick::txn_list(b, b.company.books_from, 99991231, "", party).size(); });
    print_timed("txn_list, one party's whole books", one, "(aim 100; " + std::to_string(party_rows) + " rows)");
    quick::txn_party_find() = quick::PartyFind::kScan;
    const Timed scan =
        txn_best_of(b, 3, [&] { scan_rows = quick::txn_list(b, b.company.books_from, 99991231, "", party).size(); });
    quick::txn_party_find() = quick::PartyFind::kChoose;
    print_timed("  the same, every voucher looked at", scan, "(" + std::to_string(scan_rows) + " rows)");
    const Timed list = txn_best_of(b, 3, [&] { parties = quick::party_list(b, 99991231).size(); });
    print_timed("party_list", list, "(" + std::to_string(parties) + " parties)");

    std::printf("read a part at a time:\n");
    for (const auto& [what, from, to, base] : {std::tuple<const char*, int, int, const char*>{
                                                   "txn_list, a month's sales", 20280301, 20280331, "Sales"},
                                               {"txn_list, a month, every base", 20280301, 20280331, ""}}) {
        quick::TxnListWalk walk(b, from, to, base, 0);
        int parts = 0;
        const double largest = largest_part(walk, 2000, parts);
        std::printf("  %-38s largest part %7.1f ms of %d (2,000 vouchers a part)\n", what, largest, parts);
    }
    {
        quick::PartyListWalk walk(b, 99991231);
        int parts = 0;
        const double largest = largest_part(walk, 2000, parts);
        std::printf("  %-38s largest part %7.1f ms of %d (2,000 parties a part)\n", "party_list", largest, parts);
    }
    return 0;
}
