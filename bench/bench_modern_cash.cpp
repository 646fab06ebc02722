// bench-links: ui_modern quick books
// The Cash & Bank and Fixed Assets sections at 1280 x 800 over a copy of the
// million-voucher company (KP_BENCH_DIR/reports-big, made by bench_reports;
// the kept company is only read: the copy lives in the temp folder and goes
// at the end). The copy gets 200,000 cash entries, 40,000 on a bank account
// and 2,000 asset bills, so that both sections have long lists to read.
// Prints each load with its largest step, the worst of 100 frames with the
// pointer moving and the wheel turning, and the statements those frames ran
// (sqlite3_trace_v2). Aims: frames under 8 ms, no statement in a frame, a
// load over 100 ms read in steps behind the progress screen.
// Not a timed test: run it by hand (KP_BENCH_FRAMES=1 prints every frame).
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/jobs.h"
#include "app/painter.h"
#include "app/progress_screen.h"
#include "bench/bench_folder.h"
#include "bench/modern_bench.h"
#include "books/sync_log.h"
#include "foundation/dates.h"
#include "platform/canvas.h"
#include "quick/assets.h"
#include "quick/expense.h"
#include "quick/install.h"
#include "quick/meta.h"
#include "ui/modern/asset_book.h"
#include "ui/modern/assets.h"
#include "ui/modern/cash_bank.h"
#include "ui/modern/cash_book.h"

namespace {

constexpr int kW = 1280, kH = 800;
constexpr int kCashEntries = 200000, kBankEntries = 40000, kAssetBills = 2000;

int statements = 0;

int count_statement(unsigned, void*, void*, void*) {
    ++statements;
    return 0;
}

// The temp folder of the copy, removed at the end.
struct CopyFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kp-bench-mcash-" + std::to_string(getpid()));
    CopyFolder() { std::filesystem::create_directories(path); }
    ~CopyFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Receipts into cash and a bank account, and asset bills, written straight
// into the copy (the summaries follow through their triggers).
void add_money_and_assets(const std::string& path) {
    Books b;
    b.open_company(path);
    set_sync_applying(b, true);
    exec_sql(b.db, "BEGIN");
    exec_sql(b.db,
             "INSERT INTO groups(name,parent,nature,reserved) VALUES"
             "('Bank Accounts',(SELECT id FROM groups WHERE name='Current Assets'),'A',1),"
             "('Fixed Assets',0,'A',1)");
    exec_sql(b.db, "INSERT INTO ledgers(name,grp) VALUES('Bench Bank',(SELECT id FROM groups WHERE name='Bank Accounts'))");
    exec_sql(b.db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                   "INSERT INTO ledgers(name,grp) SELECT 'Machine ' || i, (SELECT id FROM groups WHERE "
                   "name='Fixed Assets') FROM n");
    exec_sql(b.db, "COMMIT");
    b.load_masters();
    const std::int64_t cash = b.ledger_by_name("Cash")->id;
    const std::int64_t bank = b.ledger_by_name("Bench Bank")->id;
    const std::int64_t machine = b.ledger_by_name("Machine 1")->id;
    const std::int64_t income = b.ledger_by_name("Ledger 9000")->id;
    const std::int64_t supplier = b.ledger_by_name("Ledger 6000")->id;
    const std::int64_t receipt = b.vtype_by_name("Receipt")->id;
    const std::int64_t purchase = b.vtype_by_name("Purchase")->id;
    exec_sql(b.db, "BEGIN");
    db::Statement vs(b.db, "INSERT INTO vouchers(vtype,number,date,party,posting) VALUES(?,?,?,?,1)");
    db::Statement es(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
    db::Statement ms(b.db, "INSERT INTO meta(k,v) VALUES(?,?)");
    const auto voucher = [&](std::int64_t type, int i, int date, std::int64_t party,
                             std::int64_t dr, std::int64_t cr, std::int64_t paise) {
        vs.bind_int(type).bind_text("B" + std::to_string(i)).bind_int(date).bind_int(party);
        vs.run();
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        es.bind_int(id).bind_int(0).bind_int(cr).bind_int(-paise);
        es.run();
        es.bind_int(id).bind_int(1).bind_int(dr).bind_int(paise);
        es.run();
        return id;
    };
    const int days = 730;
    for (int i = 0; i < kCashEntries + kBankEntries; ++i) {
        const int n = i < kCashEntries ? kCashEntries : kBankEntries;
        const int k = i < kCashEntries ? i : i - kCashEntries;
        const int date = date_from_days(days_from_date(20260401) + static_cast<int>(std::int64_t{k} * days / n));
        voucher(receipt, i, date, 0, i < kCashEntries ? cash : bank, income, 10000 + i % 9000);
    }
    for (int i = 0; i < kAssetBills; ++i) {
        const int date = date_from_days(days_from_date(20260401) + i * days / kAssetBills);
        const std::int64_t id =
            voucher(purchase, 900000 + i, date, supplier, machine + i % 50, supplier, 5000000 + i * 100);
        ms.bind_text("qexp." + std::to_string(id)).bind_text("1|0|0|0|" + std::to_string(5000000 + i * 100) + "|" +
                                                             std::to_string(supplier));
        ms.run();
    }
    exec_sql(b.db, "COMMIT");
    set_sync_applying(b, false);
}

struct Frames {
    double worst_ms = 0, worst_cpu_ms = 0;
    int statements = 0;
};

// The worst of 100 frames with the pointer moving and the wheel turning.
Frames frames(App& app, mui::MScreen& screen, const plat::Rect& rc) {
    plat::Canvas canvas{kW, kH};
    {
        // The new canvas's memory touched once first, as a live window's is.
        Painter p(canvas, 1.0);
        screen.paint(p, rc);
    }
    Frames out;
    statements = 0;
    sqlite3_trace_v2(app.books.db.handle(), SQLITE_TRACE_STMT, count_statement, nullptr);
    for (int i = 0; i < 100; ++i) {
        const auto t1 = bench::Clock::now();
        const double c1 = bench::thread_cpu_ms();
        screen.hover(40 + (i * 37) % (kW - kSidebarWidth - 80), 80 + (i * 53) % (kH - 160));
        if (i % 10 == 5) screen.wheel(i % 20 < 10 ? -120 : 120);
        canvas.reset_state();
        Painter p(canvas, 1.0);
        screen.paint(p, rc);
        const double t = bench::ms_since(t1);
        const double c = bench::thread_cpu_ms() - c1;
        if (std::getenv("KP_BENCH_FRAMES")) std::printf("    frame %d: %.2f ms (cpu %.2f)\n", i, t, c);
        out.worst_ms = std::max(out.worst_ms, t);
        out.worst_cpu_ms = std::max(out.worst_cpu_ms, c);
    }
    sqlite3_trace_v2(app.books.db.handle(), 0, nullptr, nullptr);
    out.statements = statements;
    return out;
}

// Makes the screen and paints it once; returns the milliseconds.
double first_paint(mui::MScreen& screen, const plat::Rect& rc) {
    plat::Canvas canvas{kW, kH};
    const auto t0 = bench::Clock::now();
    Painter p(canvas, 1.0);
    screen.paint(p, rc);
    return bench::ms_since(t0);
}

}  // namespace

int run() {
    quick::install();
    const char* dir = std::getenv("KP_BENCH_DIR");
    const std::filesystem::path kept = std::filesystem::path(dir ? dir : "") / "reports-big" / "books.db";
    if (!dir || !std::filesystem::exists(kept)) {
        std::printf("No million-voucher company at KP_BENCH_DIR/reports-big (run bench_reports with KP_BENCH_DIR).\n");
        return 1;
    }
    // KP_BENCH_MCASH_COPY names a copy made by an earlier run to use again
    // (kept, as it is the caller's); otherwise a fresh one is made and removed.
    CopyFolder copy;
    std::string path = (copy.path / "books.db").string();
    auto t0 = bench::Clock::now();
    if (const char* again = std::getenv("KP_BENCH_MCASH_COPY"); again && std::filesystem::exists(again)) {
        path = again;
    } else {
        std::filesystem::copy_file(kept, path);
        add_money_and_assets(path);
        if (again) std::filesystem::copy_file(path, again);
    }
    std::printf("Copy of the million-voucher company with %d cash, %d bank entries, %d asset bills: %.1f s\n",
                kCashEntries, kBankEntries, kAssetBills, bench::ms_since(t0) / 1000);

    App app;
    const plat::Rect rc = bench::open_modern_app(app, path, kW, kH);

    // Cash & Bank: the accounts, the 200,000 cash entries read slice by
    // slice (as behind the progress screen), then the frames.
    t0 = bench::Clock::now();
    const std::size_t accounts = mui::cash_accounts(app.books).size();
    const double accounts_ms = bench::ms_since(t0);
    const std::int64_t cash = app.books.ledger_by_name("Cash")->id;
    mui::CashRowsWork work(app, cash, mui::cash_entry_count(app.books, cash));  // as the section makes it
    StepState st;
    double largest = 0, total = 0, largest_cpu = 0;
    int steps = 0;
    std::map<std::string, double> stages, stage_worst;  // time by what the step said it did
    for (bool more = true; more; ++steps) {
        const auto s0 = bench::Clock::now();
        const double c0 = bench::thread_cpu_ms();
        more = work.step(st);
        const double t = bench::ms_since(s0), c = bench::thread_cpu_ms() - c0;
        largest_cpu = std::max(largest_cpu, c);
        if (std::getenv("KP_BENCH_FRAMES")) std::printf("    step %d (%s): %.2f ms (cpu %.2f)\n", steps, st.text.c_str(), t, c);
        largest = std::max(largest, t);
        total += t;
        stages[st.text] += t;
        stage_worst[st.text] = std::max(stage_worst[st.text], t);
    }
    t0 = bench::Clock::now();
    mui::cash_accounts(app.books);
    const double accounts_again_ms = bench::ms_since(t0);
    if (std::getenv("KP_BENCH_PARTS")) {
        t0 = bench::Clock::now();
        const auto ids = quick::money_accounts(app.books);
        std::printf("money_accounts %.1f ms\n", bench::ms_since(t0));
        for (auto id : ids) {
            t0 = bench::Clock::now();
            app.books.ledger_totals(id, app.books.company.books_from, 29991231);
            std::printf("ledger_totals %.1f ms\n", bench::ms_since(t0));
            t0 = bench::Clock::now();
            quick::is_staff_account(app.books, id);
            app.books.ledger_is_under(id, "Cash-in-Hand");
            std::printf("kind %.1f ms\n", bench::ms_since(t0));
        }
    }
    mui::cash_rows_step_limit() = INT64_MAX;  // the screen reads at once here: the steps were timed above
    auto cash_screen = std::make_unique<mui::CashBank>(app);
    const double cash_first = first_paint(*cash_screen, rc);
    const Frames cash_frames = frames(app, *cash_screen, rc);

    if (std::getenv("KP_BENCH_PARTS")) {
        t0 = bench::Clock::now();
        quick::asset_register(app.books, 20270401, 20280331);
        std::printf("asset_register %.1f ms\n", bench::ms_since(t0));
        t0 = bench::Clock::now();
        const auto bills = mui::asset_purchases(app.books, 20270401, 20280331);
        std::printf("asset_purchases %.1f ms\n", bench::ms_since(t0));
        t0 = bench::Clock::now();
        for (const auto& t : bills) quick::load_expense(app.books, t.id);
        std::printf("load_expense x %zu %.1f ms\n", bills.size(), bench::ms_since(t0));
    }
    // Fixed Assets over the financial year and over everything.
    auto assets = std::make_unique<mui::Assets>(app);
    const double assets_year = first_paint(*assets, rc);
    const std::size_t bills_year = assets->purchases.size();
    const Frames assets_frames = frames(app, *assets, rc);
    assets->kit.find("period")->text = "All";
    assets->loaded = false;
    const double assets_all = first_paint(*assets, rc);
    const std::size_t bills_all = assets->purchases.size();
    // The year as the App reads it on this company: the section on top, its
    // reading behind the progress screen (each slice of the screen timed),
    // and the reading's own steps timed one by one.
    double stepped_ms = 0, largest_slice = 0, largest_load_step = 0, largest_slice_cpu = 0;
    int slices = 0, load_steps = 0;
    {
        auto pushed = std::make_unique<mui::Assets>(app);
        mui::Assets* on_top = pushed.get();
        app.push(std::move(pushed));
        t0 = bench::Clock::now();
        largest_slice = first_paint(*on_top, rc);
        while (auto* ps = dynamic_cast<ProgressScreen*>(app.top_screen())) {
            const auto s0 = bench::Clock::now();
            const double c0 = bench::thread_cpu_ms();
            ps->run_slice();
            largest_slice_cpu = std::max(largest_slice_cpu, bench::thread_cpu_ms() - c0);
            largest_slice = std::max(largest_slice, bench::ms_since(s0));
            ++slices;
        }
        largest_slice = std::max(largest_slice, first_paint(*on_top, rc));
        stepped_ms = bench::ms_since(t0);
        app.retire_all();
        app.destroy_retired();
        mui::AssetsLoad load(app.books, 20270401, 20280331);
        StepState ast;
        for (bool more = true; more; ++load_steps) {
            const auto s0 = bench::Clock::now();
            more = load.step(ast);
            largest_load_step = std::max(largest_load_step, bench::ms_since(s0));
        }
    }

    std::printf("Cash & Bank, %dx%d:\n", kW, kH);
    std::printf("  accounts gathered (%zu)                       %8.1f ms  (again: %.1f ms)\n", accounts, accounts_ms,
                accounts_again_ms);
    std::printf("  cash entries (%zu) in %d steps                 %8.1f ms  (largest step %.1f ms)\n",
                work.rows().size(), steps, total, largest);
    std::printf("    largest step in cpu time                 %8.1f ms\n", largest_cpu);
    for (const auto& [stage, ms] : stages)
        std::printf("    %-40s %8.1f ms  (largest step %.1f ms)\n", stage.c_str(), ms, stage_worst[stage]);
    std::printf("  load and first frame at once                  %8.1f ms\n", cash_first);
    std::printf("  pointer and wheel, worst of 100 frames        %8.2f ms, cpu %.2f ms  (aim 8; %d statements)\n",
                cash_frames.worst_ms, cash_frames.worst_cpu_ms, cash_frames.statements);
    std::printf("Fixed Assets:\n");
    std::printf("  load and first frame, the year (%zu bills)    %8.1f ms\n", bills_year, assets_year);
    std::printf("  load and first frame, all (%zu bills)         %8.1f ms\n", bills_all, assets_all);
    std::printf("  the year on top, behind the progress screen   %8.1f ms  (%d slices, largest %.1f ms; %d steps, "
                "largest %.1f ms)\n",
                stepped_ms, slices, largest_slice, load_steps, largest_load_step);
    std::printf("    largest slice in cpu time                  %8.1f ms\n", largest_slice_cpu);
    std::printf("  pointer and wheel, worst of 100 frames        %8.2f ms, cpu %.2f ms  (aim 8; %d statements)\n",
                assets_frames.worst_ms, assets_frames.worst_cpu_ms, assets_frames.statements);
    return 0;
}

int main() {
    // Caught here, so that the copy's folder is removed when anything fails.
    try {
        return run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_modern_cash: %s\n", e.what());
        return 1;
    }
}
