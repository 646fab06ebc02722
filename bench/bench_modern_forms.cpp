// bench-links: ui_modern quick books
// The Modern quick document form at 1280 x 800 over the company of 50,000
// parties (KP_BENCH_DIR's "parties50k", worked on in a copy, so the kept
// file is never written): a 100-line sale invoice
// painted (worst of 100 frames, the statements they ran), recalculated after
// a quantity is committed (worst of 100), its party list opened (the party
// list read once) and filtered key by key (worst of 100, statements), a new
// Payment-In without a party opened (its party list open on the first
// frame; the first time, again, after a party saved and after an invoice
// saved), an item chosen on a 30-line invoice (Enter and the frame after
// it, the statements it ran),
// and a 10-line invoice with two payments
// saved (worst and median of 20) in a copy of the million-voucher company
// (KP_BENCH_BIG_DIR's "reports-big", else the parties' copy), with the
// statements that took longest in the slowest saves; the saves' median, 90th
// percentile and worst are split into the commits (their WAL written and
// synced), the checkpoints run at a commit and the rest, beside the floor of
// a plain 4 KiB write and fdatasync on the same disk. Aims: frames and
// recalculations under 8 ms, no statement in frames and filtering, the list
// and the Payment-In opening under 150 and 100 ms, a save under 30 ms. Not
// a timed test: run it by hand (KP_BENCH_FRAMES=1 prints every frame and
// save and the Payment-In's parts; KP_BENCH_SQL=FILE writes the statements of
// the first two saves, with their times, to FILE.0 and FILE.1).
#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "bench/bench_folder.h"
#include "platform/canvas.h"
#include "platform/keys.h"
#include "quick/install.h"
#include "quick/doc.h"
#include "quick/items.h"
#include "quick/lists.h"
#include "bench/modern_bench.h"
#include "books/books.h"
#include "foundation/db.h"
#include "ui/modern/doc_form.h"
#include "ui/modern/doc_pieces.h"
#include "ui/modern/money_form.h"

namespace {

constexpr int kW = 1280, kH = 800;

int statements = 0;
int count_statement(unsigned, void*, void*, void*) {
    ++statements;
    return 0;
}

// Each statement's time (SQLITE_TRACE_PROFILE) with its text, for the
// saves: what a slow save spent its time on.
struct Timed {
    double ms;
    std::string sql;
};
std::vector<Timed> timed;

// The WAL's size after each commit and the checkpoints that commits run:
// the hook does what SQLite's own automatic checkpoint does (a passive
// checkpoint once the WAL holds 1,000 pages), timing it.
// The commits' own time is from the commit hook (called as a commit begins)
// to the WAL hook (called once its frames are written and synced): the
// fsync's share of a save.
struct WalWatch {
    int frames = 0, checkpoints = 0;
    double checkpoint_ms = 0, commit_ms = 0;
    int commits = 0;
    bench::Clock::time_point commit_began{};
};
WalWatch wal;
int commit_begins(void*) {
    wal.commit_began = bench::Clock::now();
    return 0;
}
int watch_wal(void*, sqlite3* db, const char* name, int frames) {
    wal.commit_ms += bench::ms_since(wal.commit_began);
    ++wal.commits;
    wal.frames = frames;
    if (frames >= db::Database::wal_ceiling_pages) {  // the program's connections wait for their ceiling, not 1,000 pages
        const auto t0 = bench::Clock::now();
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        wal.checkpoint_ms += bench::ms_since(t0);
        ++wal.checkpoints;
    }
    return SQLITE_OK;
}
int time_statement(unsigned kind, void*, void* stmt, void* ns) {
    if (kind == SQLITE_TRACE_STMT) {
        ++statements;
        return 0;
    }
    char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    timed.push_back({static_cast<double>(*static_cast<sqlite3_int64*>(ns)) / 1e6, text ? text : ""});
    sqlite3_free(text);
    return 0;
}

// A scratch folder of this run under the system's temp folder (never the
// kept folder of KP_BENCH_DIR, which is only read), removed at the end.
struct FormsScratch {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kp-bench-mforms-" + std::to_string(getpid()));
    FormsScratch() { std::filesystem::create_directories(path); }
    ~FormsScratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

FormsScratch& forms_scratch() {
    static FormsScratch s;
    return s;
}

// A kept company copied to a scratch folder of its own: the file named in
// KP_BENCH_DIR/parties50k/path.txt (made by bench_modern_paint), or with
// `big` the million-voucher company KP_BENCH_BIG_DIR/reports-big/books.db
// (made by bench_reports; empty when there is none).
std::string company_copy(bool big) {
    std::string kept;
    if (big) {
        if (const char* d = std::getenv("KP_BENCH_BIG_DIR"); d && *d)
            kept = (std::filesystem::path(d) / "reports-big" / "books.db").string();
        if (kept.empty() || !std::filesystem::exists(kept)) return {};
    } else if (const char* d = std::getenv("KP_BENCH_DIR"); d && *d) {
        std::ifstream in(std::filesystem::path(d) / "parties50k" / "path.txt");
        std::getline(in, kept);
    }
    const std::filesystem::path folder = forms_scratch().path / (big ? "big-copy" : "mforms-copy");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (kept.empty() || !std::filesystem::exists(kept)) {
        std::fprintf(stderr,
                     "Set KP_BENCH_DIR to the folder that holds parties50k (bench_modern_paint makes it there)\n");
        std::exit(2);
    }
    const std::string path = (folder / "books.db").string();
    std::filesystem::copy_file(kept, path);
    return path;
}

struct FormBench {
    App app;
    plat::Canvas canvas{kW, kH};
    const plat::Rect rc{0, 52, kW - kSidebarWidth, kH};

    // `big`: the million-voucher company, dated as the other Modern
    // benchmarks date it.
    FormBench(const std::string& path, bool big) {
        if (big) {
            bench::open_modern_app(app, path, kW, kH);
        } else {
            app.books.open_company(path);
            app.company_open = true;
            app.classic_mode = false;
            app.today = app.books.working_date = 20260614;
            app.content_w = kW - kSidebarWidth;
            app.content_h = kH - 52;
        }
        if (app.books.items.size() < 100)
            for (int i = static_cast<int>(app.books.items.size()); i < 100; ++i) {
                quick::Item it;
                it.name = "Bench Item " + std::to_string(i);
                it.gst_rate = i % 3 == 0 ? 18 : 12;
                it.sale_price = 100 + i;
                quick::save_item(app.books, it);
            }
    }
    double paint(mui::MScreen& f) {
        const auto t0 = bench::Clock::now();
        canvas.reset_state();
        Painter p(canvas, 1.0);
        f.paint(p, rc);
        return bench::ms_since(t0);
    }
    // A new sale invoice with `lines` items and `pays` cash payments.
    std::unique_ptr<mui::DocForm> invoice(int lines, int pays) {
        auto f = std::make_unique<mui::DocForm>(app, quick::kSale, 0);
        mui::Field* party = f->kit.find("party");
        for (auto l = app.books.ledgers.rbegin(); l != app.books.ledgers.rend(); ++l)
            if (app.books.is_party(l->id)) {
                party->text = l->name;
                party->id = l->id;
                break;
            }
        f->party_changed();
        for (int i = 0; i < lines; ++i) {
            const int n = f->item_rows.back();
            mui::Field* item = f->kit.find(mui::row_key("i", n));
            const StockItem& s = app.books.items[static_cast<std::size_t>(i % 100)];
            item->text = s.name;
            item->id = s.id;
            f->item_changed(n);
            // Items without a usual price (the million-voucher company's) sell at 100.
            if (mui::Field* price = f->kit.find(mui::row_key("p", n)); price && (price->text.empty() || price->text == "0"))
                price->text = "100";
        }
        for (int i = 0; i < pays; ++i) {
            const int n = f->pay_rows.back();
            f->kit.find(mui::row_key("pm", n))->text = "Cash";
            f->mode_changed(n);
            f->kit.find(mui::row_key("pa", n))->text = "10";
            f->recalc();
        }
        f->recalc();
        paint(*f);
        return f;
    }
};

}  // namespace

int main() {
    quick::install();
    mui::install_doc_forms();
    const std::string path = company_copy(false);
    FormBench b(path, false);
    sqlite3* db = b.app.books.db.handle();

    auto big = b.invoice(100, 2);
    double frame = 0;
    int frame_statements = 0;
    for (int i = 0; i < 100; ++i) {
        big->hover(40 + (i * 37) % 900, 80 + (i * 53) % 600);
        if (i % 10 == 5) big->kit.focus_key(mui::row_key("q", big->item_rows[static_cast<std::size_t>(i)]));
        statements = 0;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
        const double t = b.paint(*big);
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        frame_statements += statements;
        if (std::getenv("KP_BENCH_FRAMES")) std::printf("    frame %d: %.2f ms\n", i, t);
        frame = std::max(frame, t);
    }

    double recalc = 0;
    for (int i = 0; i < 100; ++i) {
        const int n = big->item_rows[static_cast<std::size_t>(i)];
        big->kit.focus_key(mui::row_key("q", n));
        big->kit.find(mui::row_key("q", n))->text = std::to_string(2 + i % 5);
        const auto t0 = bench::Clock::now();
        big->kit.commit();
        recalc = std::max(recalc, bench::ms_since(t0));
    }

    auto f = b.invoice(1, 0);
    f->kit.focus(-1);
    const auto t0 = bench::Clock::now();
    f->kit.focus_key("party");
    b.paint(*f);
    const double open_ms = bench::ms_since(t0);
    const std::size_t all = f->kit.choices.size();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
    statements = 0;
    const std::u16string typed = u"party tra";
    double filter = 0;
    for (int i = 0; i < 100; ++i) {
        const auto t1 = bench::Clock::now();
        const int at = i % 18;
        Key k;
        if (at < 9) {
            k.ch = typed[static_cast<std::size_t>(at)];
            f->kit.field_key(k);
        } else {
            f->kit.field_key(key_of(plat::VK_BACK));
        }
        b.paint(*f);
        filter = std::max(filter, bench::ms_since(t1));
    }
    const int filter_statements = statements;
    sqlite3_trace_v2(db, 0, nullptr, nullptr);

    // An item chosen on the last (empty) line of a 30-line invoice: its
    // list opened, "bench item" typed, Enter, and the frame after it; the
    // line filled is taken out again so the invoice keeps 30 lines.
    auto lined = b.invoice(30, 1);
    std::vector<double> picks, pick_cpu;
    int pick_statements = 0;
    for (int i = 0; i < 40; ++i) {
        const int n = lined->item_rows.back();
        lined->kit.focus_key(mui::row_key("i", n));
        for (const char c : std::string("bench item ") + std::to_string(10 + i % 50)) {
            Key k;
            k.ch = static_cast<char16_t>(c);
            lined->kit.field_key(k);
        }
        b.paint(*lined);
        statements = 0;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
        const std::clock_t cpu0 = std::clock();
        const auto t1 = bench::Clock::now();
        lined->kit.field_key(key_of(plat::VK_RETURN));
        b.paint(*lined);
        const double t = bench::ms_since(t1);
        pick_cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC);
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        pick_statements = std::max(pick_statements, statements);
        if (std::getenv("KP_BENCH_FRAMES")) std::printf("    item chosen %d: %.2f ms (%d statements)\n", i, t, statements);
        picks.push_back(t);
        lined->remove_row(n);
    }
    std::sort(picks.begin(), picks.end());
    std::sort(pick_cpu.begin(), pick_cpu.end());

    if (std::getenv("KP_BENCH_FRAMES")) {
        for (int i = 0; i < 3; ++i) {
            auto t1 = bench::Clock::now();
            const quick::Doc d = big->collect();
            const double c = bench::ms_since(t1);
            t1 = bench::Clock::now();
            statements = 0;
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
            quick::doc_totals(b.app.books, d);
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
            std::printf("    collect %.2f ms, doc_totals %.2f ms (%d statements)\n", c, bench::ms_since(t1), statements);
        }
    }
    // A new Payment-In without a party: the party field has the focus, so
    // its list is open on the first frame.
    // The third opening follows a party saved (its phone changed), the
    // fourth a 3-line invoice with a payment saved for a party: the kept
    // party list is brought up to date for what changed.
    double pay_open[4] = {0, 0, 0, 0}, pay_cpu[4] = {0, 0, 0, 0};
    for (double& t : pay_open) {
        if (&t == &pay_open[2]) {
            Ledger changed = *b.app.books.ledger_by_id(b.app.books.ledgers.back().id);
            changed.phone = "9876501234";
            b.app.books.save_ledger(changed);
        }
        if (&t == &pay_open[3]) {
            b.app.push(b.invoice(3, 1));
            auto* top = dynamic_cast<mui::DocForm*>(b.app.top_screen());
            top->save(0);
            if (b.app.top_screen() == top) std::printf("  invoice not saved: %s\n", top->kit.error.c_str());
        }
        const std::clock_t cpu0 = std::clock();
        const auto t1 = bench::Clock::now();
        mui::MoneyForm pay(b.app, "in", 0, 0);
        const double made = bench::ms_since(t1);
        b.paint(pay);
        t = bench::ms_since(t1);
        pay_cpu[&t - pay_open] = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        if (std::getenv("KP_BENCH_FRAMES")) {
            const auto t2 = bench::Clock::now();
            const std::size_t n = mui::party_options(&b.app).size();
            const double options_ms = bench::ms_since(t2);
            const auto t3 = bench::Clock::now();
            const std::size_t rows = quick::party_list(b.app.books, 99991231).size();
            std::printf("    Payment-In made in %.1f ms, painted by %.1f ms; party_options alone %.1f ms (%zu),"
                        " party_list %.1f ms (%zu)\n",
                        made, t, options_ms, n, bench::ms_since(t3), rows);
        }
    }

    // The saves, in the million-voucher company when there is one.
    const std::string big_path = company_copy(true);
    std::unique_ptr<FormBench> big_bench;
    if (!big_path.empty()) big_bench = std::make_unique<FormBench>(big_path, true);
    FormBench& sb = big_bench ? *big_bench : b;
    sqlite3* sdb = sb.app.books.db.handle();
    sqlite3_wal_hook(sdb, watch_wal, nullptr);
    sqlite3_commit_hook(sdb, commit_begins, nullptr);
    std::vector<double> commits, checkpoints, own;
    double save = 0;
    std::vector<double> saves;
    int first_statements = 0, later_statements = 0;
    for (int i = 0; i < 20; ++i) {
        auto s = sb.invoice(10, 2);
        sb.app.push(std::move(s));
        auto* top = dynamic_cast<mui::DocForm*>(sb.app.top_screen());
        statements = 0;
        timed.clear();
        sqlite3_trace_v2(sdb, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, time_statement, nullptr);
        const auto t1 = bench::Clock::now();
        const WalWatch before = wal;
        top->save(0);
        const double t = bench::ms_since(t1);
        const double checkpoint = wal.checkpoint_ms - before.checkpoint_ms;
        const double commit = wal.commit_ms - before.commit_ms;
        commits.push_back(commit);
        checkpoints.push_back(checkpoint);
        own.push_back(t - commit - checkpoint);
        sqlite3_trace_v2(sdb, 0, nullptr, nullptr);
        (i == 0 ? first_statements : later_statements) = statements;
        if (const char* dump = std::getenv("KP_BENCH_SQL"); dump && i < 2) {
            std::ofstream out(std::string(dump) + "." + std::to_string(i));
            for (const Timed& x : timed) out << x.ms << "  " << x.sql << "\n";
        }
        if (std::getenv("KP_BENCH_FRAMES") || t > 30) {
            std::printf("    save %d: %.2f ms, its commits %.2f ms (%d; %d statements; WAL %d pages%s)\n", i, t,
                        commit, wal.commits - before.commits, statements, wal.frames,
                        wal.checkpoints > before.checkpoints
                            ? (", a checkpoint of " + std::to_string(static_cast<int>(checkpoint)) + " ms").c_str()
                            : "");
            std::sort(timed.begin(), timed.end(), [](const Timed& x, const Timed& y) { return x.ms > y.ms; });
            for (std::size_t k = 0; k < timed.size() && k < 3; ++k)
                std::printf("      %.2f ms  %.100s\n", timed[k].ms, timed[k].sql.c_str());
        }
        save = std::max(save, t);
        saves.push_back(t);
        if (sb.app.top_screen() == top) std::printf("  save failed: %s\n", top->kit.error.c_str());
    }

    // The floor of a commit on this disk: a WAL frame's worth (4 KiB) more
    // written to a file beside the company and synced as SQLite syncs the
    // WAL (fdatasync), 20 times.
    std::vector<double> floor;
    {
        const std::string probe = (std::filesystem::path(sb.app.books.db_path).parent_path() / "fsync-probe").string();
        const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        std::vector<char> page(4096, 'x');
        for (int i = 0; fd >= 0 && i < 20; ++i) {
            const auto t1 = bench::Clock::now();
            if (::write(fd, page.data(), page.size()) != static_cast<ssize_t>(page.size()) || ::fdatasync(fd) != 0)
                break;
            floor.push_back(bench::ms_since(t1));
        }
        if (fd >= 0) ::close(fd);
        std::filesystem::remove(probe);
    }

    std::printf("Modern document form, %zu parties, %dx%d:\n", b.app.books.ledgers.size(), kW, kH);
    std::printf("  100-line invoice, worst of 100 frames          %8.2f ms  (aim 8; %d statements)\n", frame,
                frame_statements);
    std::printf("  recalculation after a quantity, worst of 100   %8.2f ms  (aim 8)\n", recalc);
    std::printf("  party list opened (built once), first frame    %8.1f ms  (aim 150; %zu choices)\n", open_ms, all);
    std::printf("  party list filtered, worst of 100 keys         %8.2f ms  (aim 8; %d statements)\n", filter,
                filter_statements);
    std::printf("  An item chosen on a 30-line invoice, Enter and its frame, median %.2f ms, worst of 40 %.2f ms"
                "  (aim 8; at most %d statements a choice; CPU median %.2f ms)\n",
                picks[picks.size() / 2], picks.back(), pick_statements, pick_cpu[pick_cpu.size() / 2]);
    std::printf("  Payment-In without a party opened, first frame  %6.1f ms, again %.1f ms, after a party saved %.1f ms,"
                " after an invoice saved %.1f ms  (aim 100; CPU %.1f, %.1f, %.1f, %.1f ms; the party list built %zu"
                " times, brought up to date %zu)\n",
                pay_open[0], pay_open[1], pay_open[2], pay_open[3], pay_cpu[0], pay_cpu[1], pay_cpu[2], pay_cpu[3],
                mui::party_options_counts().built, mui::party_options_counts().updated);
    std::sort(saves.begin(), saves.end());
    std::printf("  10-line invoice with two payments saved (%s, %zu vouchers), worst of 20  %6.2f ms  (aim 30;"
                " median %.2f ms; %d statements the first save, %d a later one)\n",
                big_bench ? "million-voucher company" : "parties' company",
                static_cast<std::size_t>(db::query_int(sb.app.books.db, "SELECT COUNT(*) FROM vouchers")), save,
                saves[saves.size() / 2], first_statements, later_statements);
    // Median, 90th percentile and worst of each share of the 20 saves.
    const auto spread = [](const char* what, std::vector<double> x) {
        if (x.empty()) return;
        std::sort(x.begin(), x.end());
        std::printf("    %-44s median %7.2f  p90 %7.2f  worst %7.2f ms\n", what, x[x.size() / 2],
                    x[std::min(x.size() - 1, x.size() * 9 / 10)], x.back());
    };
    spread("the whole save", saves);
    spread("the save without its commits and checkpoint", own);
    spread("its commits (WAL written and synced)", commits);
    spread("the checkpoints run at a commit", checkpoints);
    spread("a plain 4 KiB write + fdatasync beside it", floor);
    return 0;
}
