// bench-links: bank
// Saving a bank statement of 4,500 rows as the import saves it: the vouchers
// bank_vouchers makes, through SalesSaver in steps of 100 inside one
// savepoint (each voucher with its own history row, one summary row), against
// a plain loop of Books::save_voucher over the same vouchers inside one
// transaction. The ratio of the two is printed after the benchmarks; the
// import should stay within 1.5 times the plain loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bank/match.h"
#include "bench/bench_folder.h"
#include "books/books.h"
#include "books/company_create.h"
#include "books/sales_saver.h"
#include "foundation/dates.h"

namespace {

constexpr int kRows = 4500;

bench::Scratch& bank_scratch() {
    static bench::Scratch s("kp-bench-bank-save-");
    return s;
}

struct BankSaveRates {
    double saver_s = 0;
    double loop_s = 0;
} bank_rates;

// A company with a bank ledger and twenty parties, and the vouchers of a
// statement of kRows rows over a year: money in from debtors, money out to
// creditors, every row with a narration and every fifth with a reference.
struct BankCompany {
    std::string path;
    std::vector<Voucher> vouchers;
};

BankCompany bank_company(const std::string& name) {
    CompanyInfo info;
    info.name = "Bench Bank " + name;
    info.fy_from = 20250401;
    info.books_from = 20250401;
    const std::string folder = (bank_scratch().path / name).string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    BankCompany out;
    out.path = new_company(folder, info, 0);
    Books b;
    b.open_company(out.path);
    Ledger bank;
    bank.name = "HDFC Bank";
    bank.grp = b.group_id_by_name("Bank Accounts");
    const std::int64_t bank_id = b.save_ledger(bank);
    std::vector<std::int64_t> parties;
    for (int i = 0; i < 20; ++i) {
        Ledger p;
        p.name = "Party " + std::to_string(i);
        p.grp = b.group_id_by_name(i % 2 ? "Sundry Creditors" : "Sundry Debtors");
        parties.push_back(b.save_ledger(p));
    }
    bank::BankMatchResult r;
    r.bank_ledger = bank_id;
    r.from = 20250401;
    r.to = 20260331;
    for (int i = 0; i < kRows; ++i) {
        bank::BankMatch m;
        m.row.date = add_days(20250401, i * 364 / kRows);
        const bool in = i % 3 == 0;
        m.row.amount = (in ? 1 : -1) * (10000 + (i * 7919) % 5000000);
        m.row.narration = (in ? "NEFT-HDFCR5202504" : "UPI/DR/51234567") + std::to_string(100000 + i) + "-PARTY " +
                          std::to_string(i % 20);
        if (i % 5 == 0) m.row.reference = std::to_string(450000000 + i);
        m.ledger = parties[static_cast<std::size_t>(in ? (i % 10) * 2 : (i % 10) * 2 + 1)];
        m.vtype = in ? "Receipt" : "Payment";
        m.basis = "chosen";
        r.matches.push_back(m);
    }
    out.vouchers = bank::bank_vouchers(b, r);
    return out;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The import's way: the saver in steps of 100, as its progress screen calls it.
void BM_BankRowsThroughTheSaver(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const BankCompany c = bank_company("saver");
        Books b;
        b.open_company(c.path);
        std::vector<PlannedSale> list(c.vouchers.size());
        for (std::size_t i = 0; i < c.vouchers.size(); ++i) list[i].voucher = c.vouchers[i];
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        SalesSaver job(b, &list);
        job.title = "Bank Statement bench.pdf";
        while (job.step(100)) {
        }
        const double s = seconds_since(t0);
        if (bank_rates.saver_s == 0 || s < bank_rates.saver_s) bank_rates.saver_s = s;
        state.PauseTiming();
        if (db::query_int(b.db, "SELECT COUNT(*) FROM vouchers") != kRows) state.SkipWithError("count");
        state.ResumeTiming();
    }
    state.counters["vouchers_per_s"] = kRows / bank_rates.saver_s;
}

// A plain loop of Books::save_voucher over the same vouchers in one transaction.
void BM_BankRowsPlainLoop(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const BankCompany c = bank_company("loop");
        Books b;
        b.open_company(c.path);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        {
            db::Transaction tx(b.db);
            for (const Voucher& v : c.vouchers) {
                Voucher copy = v;
                b.save_voucher(copy);
            }
            tx.commit();
        }
        const double s = seconds_since(t0);
        if (bank_rates.loop_s == 0 || s < bank_rates.loop_s) bank_rates.loop_s = s;
        state.PauseTiming();
        if (db::query_int(b.db, "SELECT COUNT(*) FROM vouchers") != kRows) state.SkipWithError("count");
        state.ResumeTiming();
    }
    state.counters["vouchers_per_s"] = kRows / bank_rates.loop_s;
}

BENCHMARK(BM_BankRowsThroughTheSaver)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BankRowsPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bank_rates.saver_s > 0 && bank_rates.loop_s > 0) {
        std::printf("\n%d bank rows: saver %.0f ms (best), plain save_voucher loop %.0f ms (best), ratio %.2f "
                    "(bound 1.5)\n",
                    kRows, bank_rates.saver_s * 1000, bank_rates.loop_s * 1000, bank_rates.saver_s / bank_rates.loop_s);
    }
    return 0;
}
