// bench-links: dims
// The Tender Register against the Tender-wise Summary it is built on, over a
// company of 200 tenders and 200,000 sales and purchases spread over them,
// every tender with a security deposit and retention of its own: the register
// should take at most 1.2 times the summary. Each run starts from cold
// figures (the remembered period figures are forgotten first). Then the
// summary with a godown of every tender holding its lines: the places in one
// pass against each walked by itself.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "books/books.h"
#include "books/ledger_edges.h"
#include "books/ledger_month.h"
#include "books/sync_log.h"
#include "dims/tender.h"
#include "reports/dim_stock.h"
#include "reports/report.h"

namespace {

constexpr int kTenders = 200;
constexpr int kVouchers = 200000;

bench::Scratch& scratch() {
    static bench::Scratch folder("kp_bench_tenders_");
    return folder;
}

std::string make_tender_company(const std::string& folder) {
    return bench::new_company(scratch(), folder, bench::kBigMasters);
}

// The company, made once per run (or kept under KP_BENCH_DIR).
const std::string& tender_company() {
    static const std::string path = [] {
        const std::string p =
            bench::many_vouchers_company(scratch(), "tenders", make_tender_company, 10000, 400, kVouchers, 1);
        Books b;
        b.open_company(p);
        if (b.dims_of_kind("Tender").empty()) {
            set_sync_applying(b, true);
            exec_sql(b.db, "BEGIN");
            {
                db::Statement ins(b.db, "INSERT INTO dims(dkind,name,status,value) VALUES('Tender',?,'Running',?)");
                for (int i = 0; i < kTenders; ++i) {
                    ins.bind_text("Tender " + std::to_string(i)).bind_int(100000000 + 37LL * i * 1000000);
                    ins.run();
                }
            }
            // Tagging every voucher row by row through the monthly summary's
            // triggers takes longer than the work limit: the summary is made
            // afresh from the tagged vouchers instead.
            std::vector<std::string> triggers;
            {
                db::Statement st(b.db, "SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'lm\\_%' "
                                       "ESCAPE '\\'");
                while (st.step()) triggers.push_back(db::column_text(st, 0));
            }
            for (const std::string& t : triggers) exec_sql(b.db, "DROP TRIGGER \"" + t + "\"");
            exec_sql(b.db, "DROP TABLE IF EXISTS ledger_month");
            {
                const std::int64_t first = db::query_int(b.db, "SELECT MIN(id) FROM dims");
                db::Statement tag(b.db, "UPDATE vouchers SET tender=?+(id % 200)");
                tag.bind_int(first);
                tag.run();
            }
            // The table's index and the ledger edges' triggers went with it,
            // and any edge stored is of the summary before.
            ensure_ledger_month(b);
            ensure_ledger_month_index(b);
            ensure_ledger_edges(b);
            clear_ledger_edges(b);
            exec_sql(b.db, "COMMIT");
            set_sync_applying(b, false);
            b.load_masters();
            const std::int64_t cash = b.ledger_by_name("Cash")->id;
            for (const Dim& d : b.dims_of_kind("Tender")) {
                dims::deposit_entry(b, d.id, "deposit given", 500000, cash, 20260410, "");
                dims::deposit_entry(b, d.id, "retention", 200000, b.ledger_by_name("Ledger 7")->id, 20260420, "");
            }
            exec_sql(b.db, "ANALYZE");
        }
        return p;
    }();
    return path;
}

void run(benchmark::State& state, const char* key, const char* sub) {
    Books b;
    b.open_company(tender_company());
    reports::RQuery q;
    q.key = key;
    q.sub = sub;
    q.from = 20260401;
    q.to = 20270331;
    std::size_t rows = 0;
    for (auto _ : state) {
        reports::forget_figures();
        const reports::RTable t = reports::run_report(b, q);
        rows = t.sections.empty() ? 0 : t.sections[0].rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_TenderwiseSummary(benchmark::State& state) { run(state, "dimsum", "Tender"); }

// The same company copied with a godown for every tender holding the lines of
// its vouchers, so that every tender has stock of its own: the tenders'
// closing stock in one pass (by default) and, for comparison, each tender
// walked by itself (state.range(0) = 1).
void BM_TenderwiseSummaryOwnGodowns(benchmark::State& state) {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "kp-bench-tender-godowns.db").string();
        std::filesystem::copy_file(tender_company(), p, std::filesystem::copy_options::overwrite_existing);
        Books b;
        b.open_company(p);
        exec_sql(b.db, "BEGIN");
        exec_sql(b.db, "INSERT INTO godowns(name,tender) SELECT name || ' Store', id FROM dims WHERE dkind='Tender'");
        exec_sql(b.db, "UPDATE inv SET godown=(SELECT g.id FROM godowns g JOIN vouchers v ON g.tender=v.tender "
                       "WHERE v.id=inv.voucher) WHERE voucher IN (SELECT id FROM vouchers WHERE tender IS NOT NULL)");
        exec_sql(b.db, "COMMIT");
        return p;
    }();
    const std::size_t kept = reports::places_walked_alone();
    if (state.range(0) == 1) reports::places_walked_alone() = 1000;
    Books b;
    b.open_company(path);
    reports::RQuery q;
    q.key = "dimsum";
    q.sub = "Tender";
    q.from = 20260401;
    q.to = 20270331;
    for (auto _ : state) {
        reports::forget_figures();
        const reports::RTable t = reports::run_report(b, q);
        benchmark::DoNotOptimize(t.sections.size());
    }
    reports::places_walked_alone() = kept;
    // The copy goes with the last run (each tender by itself).
    if (state.range(0) == 1) {
        b.db.close();
        std::error_code ec;
        std::filesystem::remove(path, ec);
        std::filesystem::remove(path + "-wal", ec);
        std::filesystem::remove(path + "-shm", ec);
    }
}
void BM_TenderRegister(benchmark::State& state) {
    dims::install_tenders();
    run(state, "tenderreg", "");
}

BENCHMARK(BM_TenderwiseSummary)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TenderRegister)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TenderwiseSummaryOwnGodowns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
