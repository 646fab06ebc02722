// bench-links: ui_modern quick books
// Frames of the Modern "Parties" and "Items" sections at 1280 x 800 over the
// company of 50,000 parties ("parties50k" under KP_BENCH_DIR, made by
// bench_modern_paint) and the million-voucher company ("reports-big", made by
// bench_reports). Both are copied to a temporary folder first and the copies
// removed at the end: the kept companies are never written. For each
// section: the load (the list read and the first frame, with the chosen
// record's card) and its largest step (the items' stock walk runs in steps
// behind the progress screen), what choosing a record reads on its own (read
// whole, and the largest step of the same read in the steps the card takes
// after the pause), then the worst of 100 frames of each kind:
// the list scrolled with Down (each frame chooses the next record), a search
// typed and cleared, the wheel over the list (it chooses too), the wheel
// and PgDn over the transactions table, and the pointer moving; with the
// statements the database ran during them (sqlite3_trace_v2), and each
// frame split into its input (where a choice reads) and its paint; after
// each kind, the chosen record's read once the keys pause, its timer ticks
// one by one, and the paint that shows it. Aims: frames
// under 8 ms, no statement in a frame that does not choose another record,
// a load over 100 ms only in steps. Not a timed test: run it by hand
// (KP_BENCH_ONLY=parties or items runs that section of the big company alone,
// KP_BENCH_BY_JOIN=1 reads the chosen vouchers' parties by the whole join;
// KP_BENCH_FRAMES=1 prints every frame, KP_BENCH_SQL=1 every statement of
// the frames).
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/progress_screen.h"
#include "bench/big_company.h"
#include "platform/canvas.h"
#include "platform/keys.h"
#include "quick/bills.h"
#include "quick/install.h"
#include "quick/lists.h"
#include "quick/masters.h"
#include "ui/modern/master.h"
#include "ui/modern/master_data.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 1280, kH = 800;

int statements = 0;

// When each running statement started: SQLite's own times come from the
// clock of its file layer, whole milliseconds only.
std::unordered_map<void*, bench::Clock::time_point> started;

int count_statement(unsigned kind, void*, void* stmt, void*) {
    if (kind == SQLITE_TRACE_PROFILE) {
        const auto it = started.find(stmt);
        const double ms = it == started.end() ? 0.0 : bench::ms_since(it->second);
        if (it != started.end()) started.erase(it);
        std::printf("    took %.3f ms: %.120s\n", ms, sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
    started[stmt] = bench::Clock::now();
    ++statements;
    if (std::getenv("KP_BENCH_SQL")) std::printf("    sql: %.200s\n", sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
    return 0;
}

// A copy of the kept company in a temporary folder, removed with it.
struct CompanyCopy {
    fs::path folder, path;
    explicit CompanyCopy(const fs::path& kept) {
        folder = fs::temp_directory_path() / ("kp-bench-mparties-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        path = folder / "books.db";
        fs::copy_file(kept, path, fs::copy_options::overwrite_existing);
    }
    ~CompanyCopy() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

struct Figures {
    double load_ms = 0, largest_step_ms = 0;
    double load_cpu_ms = 0, largest_step_cpu_ms = 0;  // the same in this thread's cpu time
    int steps = 0;
};

struct Frames {
    double worst_ms = 0, median_ms = 0;
    double worst_cpu_ms = 0, median_cpu_ms = 0;  // the thread's CPU time, less swayed by a busy machine
    // The frame split: the input (a choice reads its record there) and the
    // paint after it (drawing the card), medians and worsts.
    double input_median_ms = 0, input_worst_ms = 0, paint_median_ms = 0, paint_worst_ms = 0;
    int statements = 0;
};

class SectionBench {
public:
    App app;
    mui::Master* master = nullptr;
    plat::Canvas canvas{kW, kH};
    plat::Rect rc{0, 52, kW - kSidebarWidth, kH};

    SectionBench(const std::string& path, int working_date) {
        app.books.open_company(path);
        app.company_open = true;
        app.classic_mode = false;
        app.today = app.books.working_date = working_date;
        app.period_from = 20260401;
        app.period_to = 20270331;
        app.content_w = kW - kSidebarWidth;
        app.content_h = kH - 52;
    }

    double paint() {
        const auto t0 = bench::Clock::now();
        canvas.reset_state();
        Painter p(canvas, 1.0);
        master->paint(p, rc);
        return bench::ms_since(t0);
    }

    // Opens the section; runs the steps its load asks for, timing each.
    Figures open(bool items) {
        Figures f;
        const auto t0 = bench::Clock::now();
        const double c0 = bench::thread_cpu_ms();
        app.push(mui::make_master(app, items));
        master = dynamic_cast<mui::Master*>(app.top_screen());
        master->section = true;
        paint();
        f.largest_step_cpu_ms = bench::thread_cpu_ms() - c0;
        const bool each = std::getenv("KP_BENCH_FRAMES") != nullptr;
        while (dynamic_cast<ProgressScreen*>(app.top_screen())) {
            const auto s0 = bench::Clock::now();
            const double sc = bench::thread_cpu_ms();
            app.progress_tick();
            const double t = bench::ms_since(s0), c = bench::thread_cpu_ms() - sc;
            if (each) std::printf("    step %d: %.2f ms (cpu %.2f)\n", f.steps, t, c);
            f.largest_step_ms = std::max(f.largest_step_ms, t);
            f.largest_step_cpu_ms = std::max(f.largest_step_cpu_ms, c);
            ++f.steps;
        }
        if (f.steps > 0) {
            master->refresh();
            const auto s0 = bench::Clock::now();
            const double sc = bench::thread_cpu_ms();
            paint();
            const double t = bench::ms_since(s0), c = bench::thread_cpu_ms() - sc;
            if (each) std::printf("    first frame of the read list: %.2f ms (cpu %.2f)\n", t, c);
            f.largest_step_ms = std::max(f.largest_step_ms, t);
            f.largest_step_cpu_ms = std::max(f.largest_step_cpu_ms, c);
        }
        f.load_ms = bench::ms_since(t0);
        f.load_cpu_ms = bench::thread_cpu_ms() - c0;
        return f;
    }

    // The worst of 100 frames, each after `input`, and the statements run.
    Frames frames(const std::function<void(int)>& input) {
        Frames out;
        std::vector<double> times;
        statements = 0;
        // KP_BENCH_SQL_TIMES=1 prints the time of every statement too.
        sqlite3_trace_v2(app.books.db.handle(),
                         SQLITE_TRACE_STMT | (std::getenv("KP_BENCH_SQL_TIMES") ? SQLITE_TRACE_PROFILE : 0u),
                         count_statement, nullptr);
        std::vector<double> cpu_times, inputs, paints;
        for (int i = 0; i < 100; ++i) {
            const double c0 = bench::thread_cpu_ms();
            const auto t0 = bench::Clock::now();
            input(i);
            const double in = bench::ms_since(t0), drawn = paint(), t = in + drawn;
            inputs.push_back(in);
            paints.push_back(drawn);
            cpu_times.push_back(bench::thread_cpu_ms() - c0);
            if (std::getenv("KP_BENCH_FRAMES")) std::printf("    frame %d: %.2f ms\n", i, t);
            out.worst_ms = std::max(out.worst_ms, t);
            times.push_back(t);
        }
        std::sort(times.begin(), times.end());
        out.median_ms = times[times.size() / 2];
        std::sort(cpu_times.begin(), cpu_times.end());
        out.median_cpu_ms = cpu_times[cpu_times.size() / 2];
        out.worst_cpu_ms = cpu_times.back();
        std::sort(inputs.begin(), inputs.end());
        std::sort(paints.begin(), paints.end());
        out.input_median_ms = inputs[inputs.size() / 2];
        out.input_worst_ms = inputs.back();
        out.paint_median_ms = paints[paints.size() / 2];
        out.paint_worst_ms = paints.back();
        sqlite3_trace_v2(app.books.db.handle(), 0, nullptr, nullptr);
        out.statements = statements;
        return out;
    }

    void key(int vk) { master->key(key_of(vk)); }
    void type(char16_t c) {
        Key k;
        k.ch = c;
        master->key(k);
    }
};

void print_frames(const char* what, const Frames& f) {
    std::printf("  %-46s %8.2f ms  (median %.2f ms; CPU worst %.2f, median %.2f ms; aim 8; %d statements)\n", what,
                f.worst_ms, f.median_ms, f.worst_cpu_ms, f.median_cpu_ms, f.statements);
    std::printf("  %-46s input median %.2f, worst %.2f ms; paint median %.2f, worst %.2f ms\n", "", f.input_median_ms,
                f.input_worst_ms, f.paint_median_ms, f.paint_worst_ms);
}

// The parties' walk on its own, each of its steps timed as the section runs
// them (2,000 ledgers a step; the first steps sum the balances).
void party_walk_steps(SectionBench& b) {
    quick::PartyListWalk walk(b.app.books, 99991231);
    std::vector<double> times;
    bool more = true;
    while (more) {
        const auto t0 = bench::Clock::now();
        more = walk.step(2000);
        times.push_back(bench::ms_since(t0));
    }
    std::sort(times.begin(), times.end());
    std::printf("    the parties' walk alone: %zu steps, median %.1f ms, largest %.1f ms\n", times.size(),
                times[times.size() / 2], times.back());
}

// What choosing a party reads, part by part, over the first 100 parties of
// the list: the median and the worst of each part, and of the largest page
// of the same read in steps.
void party_card_parts(SectionBench& b) {
    Books& books = b.app.books;
    const char* names[4] = {"txn_list of the party", "running balances", "quick payments named", "party_info"};
    std::vector<double> times[4];
    const std::size_t n = std::min<std::size_t>(100, b.master->parties.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t id = b.master->parties[i].id;
        auto t0 = bench::Clock::now();
        std::vector<quick::Txn> rows = quick::txn_list(books, books.company.books_from, 99991231, "", id);
        times[0].push_back(bench::ms_since(t0));
        t0 = bench::Clock::now();
        mui::running_balances(books, id, rows);
        times[1].push_back(bench::ms_since(t0));
        t0 = bench::Clock::now();
        mui::name_quick_payments(books, rows);
        times[2].push_back(bench::ms_since(t0));
        t0 = bench::Clock::now();
        quick::party_info(books, id);
        times[3].push_back(bench::ms_since(t0));
    }
    if (n == 0) return;
    // The same read a page at a time, as the card reads it after the pause:
    // the largest page of each party, and the pages.
    std::vector<double> pages, largest, worst_pages;
    std::size_t worst_rows = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mui::PartyTxnsWalk walk(books, b.master->parties[i].id);
        std::vector<double> each;
        for (bool more = true; more;) {
            const auto t0 = bench::Clock::now();
            more = walk.step(mui::master_read_page());
            each.push_back(bench::ms_since(t0));
        }
        largest.push_back(*std::max_element(each.begin(), each.end()));
        pages.push_back(static_cast<double>(each.size()));
        if (largest.back() > (worst_pages.empty() ? 0 : *std::max_element(worst_pages.begin(), worst_pages.end()))) {
            worst_pages = each;
            worst_rows = walk.rows().size();
        }
    }
    if (std::getenv("KP_BENCH_FRAMES")) {
        std::printf("    the pages of the party with the largest (%zu rows):", worst_rows);
        for (const double t : worst_pages) std::printf(" %.2f", t);
        std::printf(" ms\n");
    }
    std::sort(largest.begin(), largest.end());
    std::sort(pages.begin(), pages.end());
    std::printf("    choosing, a page of the read in steps          median %6.2f ms, worst %6.2f ms (pages: median %.0f, "
                "most %.0f)\n",
                largest[n / 2], largest.back(), pages[n / 2], pages.back());
    for (int k = 0; k < 4; ++k) {
        std::sort(times[k].begin(), times[k].end());
        std::printf("    choosing, %-34s median %6.2f ms, worst %6.2f ms\n", names[k], times[k][n / 2], times[k].back());
    }
}

// What choosing an item reads (its newest vouchers with their list rows)
// over the first 100 items of the list: the median and the worst, and the
// statements each choice runs.
void item_card_reads(SectionBench& b) {
    Books& books = b.app.books;
    std::vector<double> times;
    const std::size_t n = std::min<std::size_t>(100, b.master->item_rows.size());
    statements = 0;
    sqlite3_trace_v2(books.db.handle(), SQLITE_TRACE_STMT, count_statement, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        const auto t0 = bench::Clock::now();
        mui::item_txns(books, b.master->item_rows[i].id, 60);
        times.push_back(bench::ms_since(t0));
    }
    sqlite3_trace_v2(books.db.handle(), 0, nullptr, nullptr);
    if (n == 0) return;
    std::sort(times.begin(), times.end());
    std::printf("    choosing, item_txns of the item              median %6.2f ms, worst %6.2f ms, %.1f statements\n",
                times[n / 2], times.back(), static_cast<double>(statements) / static_cast<double>(n));
    // The same read in steps, as the card reads it after the pause (ten
    // vouchers a step): the largest step of each item, and the steps.
    std::vector<double> largest, steps;
    for (std::size_t i = 0; i < n; ++i) {
        mui::ItemTxnsWalk walk(books, b.master->item_rows[i].id, 60);
        double most = 0;
        int count = 0;
        std::string each;
        for (bool more = true; more; ++count) {
            const auto t0 = bench::Clock::now();
            more = walk.step(std::max<std::size_t>(1, mui::master_read_page() / 40));
            const double t = bench::ms_since(t0);
            most = std::max(most, t);
            each += " " + std::to_string(t).substr(0, 5);
        }
        if (std::getenv("KP_BENCH_FRAMES") && (largest.empty() || most > *std::max_element(largest.begin(), largest.end())))
            std::printf("    the steps of item %zu, the largest so far:%s ms\n", i, each.c_str());
        largest.push_back(most);
        steps.push_back(count);
    }
    std::sort(largest.begin(), largest.end());
    std::sort(steps.begin(), steps.end());
    std::printf("    choosing, a step of the read in steps          median %6.2f ms, worst %6.2f ms (steps: median %.0f, "
                "most %.0f)\n",
                largest[n / 2], largest.back(), steps[n / 2], steps.back());
}

// The read of the record chosen last, which waits for the keys to pause
// (App::read_soon) and then comes a page to a timer tick: outside the
// frames, each tick timed on its own (the largest, and how many), then the
// paint that shows the rows.
void read_after_pause(SectionBench& b) {
    const auto t0 = bench::Clock::now();
    double largest = 0, largest_cpu = 0;
    int ticks = 0;
    for (;;) {
        const auto s0 = bench::Clock::now();
        const double c0 = bench::thread_cpu_ms();
        if (!b.app.run_read_soon()) break;
        largest = std::max(largest, bench::ms_since(s0));
        largest_cpu = std::max(largest_cpu, bench::thread_cpu_ms() - c0);
        ++ticks;
    }
    const double painted = b.paint();
    std::printf("    then the chosen record read and painted        %8.2f ms in all: %d ticks, largest %.2f ms "
                "(cpu %.2f), then its paint %.2f ms%s\n",
                bench::ms_since(t0), ticks, largest, largest_cpu, painted, ticks > 0 ? "" : " (nothing was waiting)");
}

void run_section(const std::string& path, int working_date, bool items, const char* title, const char* search) {
    SectionBench b(path, working_date);
    const Figures f = b.open(items);
    std::printf("%s:\n", title);
    std::printf("  load (list, first card, first frame)           %8.1f ms, cpu %.1f ms  (largest step %.1f ms, "
                "cpu %.1f ms, %d steps)\n",
                f.load_ms, f.load_cpu_ms, f.largest_step_ms, f.largest_step_cpu_ms, f.steps);
    if (!items) {
        party_walk_steps(b);
        party_card_parts(b);
    } else {
        item_card_reads(b);
    }
    print_frames("Down through the list (chooses), worst of 100", b.frames([&](int) { b.key(plat::VK_DOWN); }));
    read_after_pause(b);
    const std::u16string typed(search, search + std::char_traits<char>::length(search));
    print_frames("search typed and cleared, worst of 100", b.frames([&](int i) {
        const int at = i % (2 * static_cast<int>(typed.size()));
        if (at < static_cast<int>(typed.size()))
            b.type(typed[static_cast<std::size_t>(at)]);
        else
            b.key(plat::VK_BACK);
    }));
    read_after_pause(b);
    b.master->kit.mouse_x = 200;
    b.master->kit.mouse_y = 400;
    print_frames("wheel over the list (chooses), worst of 100", b.frames([&](int i) { b.master->wheel(i % 20 < 10 ? -120 : 120); }));
    read_after_pause(b);
    b.master->kit.mouse_x = 700;
    print_frames("wheel and PgDn over the table, worst of 100", b.frames([&](int i) {
        if (i % 2)
            b.key(plat::VK_NEXT);
        else
            b.master->wheel(-120);
    }));
    print_frames("pointer moving, worst of 100", b.frames([&](int i) {
        b.master->hover(40 + (i * 37) % (kW - kSidebarWidth - 80), 80 + (i * 53) % (kH - 160));
    }));
}

std::string kept_path(const fs::path& dir, const char* name) {
    const fs::path folder = dir / name;
    if (fs::exists(folder / "path.txt")) {
        std::ifstream in(folder / "path.txt");
        std::string line;
        std::getline(in, line);
        return line;
    }
    return (folder / "books.db").string();
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    quick::install();
    // KP_BENCH_BY_JOIN=1: the chosen vouchers' parties read by the whole join, to compare.
    if (std::getenv("KP_BENCH_BY_JOIN")) quick::txn_rows_by_index() = false;
    // KP_BENCH_ONLY=parties or items: that section of the million-voucher company alone.
    const std::string only = std::getenv("KP_BENCH_ONLY") ? std::getenv("KP_BENCH_ONLY") : "";
    const char* parties_dir = std::getenv("KP_BENCH_DIR");
    const char* big_dir = std::getenv("KP_BIG_BENCH_DIR");
    if (!parties_dir) {
        std::fprintf(stderr, "Set KP_BENCH_DIR (the folder of parties50k) and KP_BIG_BENCH_DIR (of reports-big)\n");
        return 2;
    }
    if (only.empty()) {
        const CompanyCopy copy(kept_path(parties_dir, "parties50k"));
        std::printf("Company of 50,000 parties, %dx%d\n", kW, kH);
        run_section(copy.path.string(), 20260614, false, "Parties", "sharma tra");
    }
    if (big_dir) {
        const CompanyCopy copy(kept_path(big_dir, "reports-big"));
        std::printf("Company of a million vouchers, %dx%d\n", kW, kH);
        if (only != "items") run_section(copy.path.string(), 20280331, false, "Parties", "ledger 12");
        if (only != "parties") run_section(copy.path.string(), 20280331, true, "Items", "item 12");
    }
    return 0;
}
