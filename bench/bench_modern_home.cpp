// bench-links: ui_modern quick books
// The Modern home over the kept companies (KP_BENCH_DIR: the 1,000,000-voucher
// company "reports-big" of bench_reports, and, when KP_MPAINT_DIR names the
// folder of bench_modern_paint's "parties50k", its 50,000 parties), each
// copied to a scratch folder first so that nothing of the kept files changes:
//   load      the figures gathered step by step from nothing (stock not yet
//             remembered), the whole time and the largest step, which is what
//             one turn of the progress screen can take (and the dues' largest);
//             then in a later session (every edge and month stored), with
//             only the stock edges stored (as after their fill on entry
//             alone), and after the whole fill that entering the company
//             runs (its ledger edges and months timed on their own);
//   frames    the worst of 100 frames (KP_BENCH_FRAME_COUNT others, to look
//             for a rare slow one) at 1280 x 800 with the pointer moving and
//             the wheel turning once the figures are gathered, the median,
//             the statements the database ran during them (aim: none;
//             KP_BENCH_SQL=1 prints them), and
//             what the worst one did besides painting (texts laid out for
//             the first time, page faults, times taken off the processor,
//             kernel time).
// Not a timed test: run it by hand.
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/jobs.h"
#include "app/painter.h"
#include "bench/big_company.h"
#include "books/entry_fill.h"
#include "foundation/dates.h"
#include "platform/canvas.h"
#include "quick/install.h"
#include "reports/report.h"
#include "reports/stock_reports.h"
#include "ui/modern/home.h"

namespace {

constexpr int kW = 1280, kH = 800, kSide = 232;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// What a thread has done so far that a frame may pay for besides painting.
struct Work {
    long layouts = 0;      // text layouts made (the layout cache's entries, none dropped meanwhile)
    long minor = 0, major = 0;  // page faults
    long switches = 0;     // times the thread was taken off the processor (involuntarily)
    double system_ms = 0;  // kernel time
    Work operator-(const Work& o) const {
        return {layouts - o.layouts, minor - o.minor, major - o.major, switches - o.switches, system_ms - o.system_ms};
    }
};

Work work_now() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    Work w;
    w.layouts = static_cast<long>(plat::text_cache_stats().entries);
    w.minor = u.ru_minflt;
    w.major = u.ru_majflt;
    w.switches = u.ru_nivcsw;
    w.system_ms = static_cast<double>(u.ru_stime.tv_sec) * 1e3 + static_cast<double>(u.ru_stime.tv_usec) / 1e3;
    return w;
}

int statements = 0;
// KP_BENCH_SQL=1 prints each statement run during the frames, with its values.
int count_statement(unsigned, void*, void* stmt, void*) {
    ++statements;
    if (std::getenv("KP_BENCH_SQL")) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        std::printf("    statement: %s\n", sql ? sql : "?");
        sqlite3_free(sql);
    }
    return 0;
}

// A copy of the company file (and its write-ahead files) in a scratch folder.
struct Copy {
    std::filesystem::path dir;
    std::string file;
    explicit Copy(const std::string& from) {
        dir = std::filesystem::temp_directory_path() / ("kp-bench-mhome-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        for (const char* end : {"", "-wal", "-shm"}) {
            const std::filesystem::path src = from + end;
            if (std::filesystem::exists(src))
                std::filesystem::copy_file(src, dir / ("books.db" + std::string(end)),
                                           std::filesystem::copy_options::overwrite_existing);
        }
        file = (dir / "books.db").string();
    }
    ~Copy() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void bench_company(const char* title, const std::string& kept, int date) {
    if (kept.empty() || !std::filesystem::exists(kept)) {
        std::printf("%s: not found (%s)\n", title, kept.c_str());
        return;
    }
    const auto c0 = Clock::now();
    Copy copy(kept);
    const double copy_ms = ms_since(c0);
    App app;
    app.books.open_company(copy.file);
    app.company_open = true;
    app.classic_mode = false;
    app.today = app.books.working_date = date;
    app.period_from = date / 10000 * 10000 + 401 > date ? (date / 10000 - 1) * 10000 + 401 : date / 10000 * 10000 + 401;
    app.period_to = app.period_from + 10000 - 70;  // 31 March of the next year
    app.content_w = kW - kSide;
    app.content_h = kH - 52;

    // The load, step by step, from nothing: first on the file as kept (the
    // first gathering ever, which stores the stock and ledger edges on its
    // way), then in a later session on the same file, the edges stored (what
    // a company in use holds), each part's steps summed by its text.
    struct Load {
        double total = 0, total_cpu = 0, largest = 0, largest_cpu = 0, largest_dues = 0;
        std::string largest_text, largest_cpu_text;
        int steps = 0;
        std::vector<std::pair<std::string, double>> parts;
    };
    auto load = [&](Books& books, int at = 0) {
        // As in a new run of the program: no figures of an earlier
        // gathering remembered.
        reports::forget_stock_values();
        reports::forget_figures();
        Load l;
        mui::HomeWork work(books, at != 0 ? at : date);
        StepState st;
        for (bool more = true; more;) {
            const std::string before = st.text;
            const auto t = Clock::now();
            const double c0 = bench::thread_cpu_ms();
            more = work.step(st);
            const double ms = ms_since(t), cpu = bench::thread_cpu_ms() - c0;
            l.total += ms;
            l.total_cpu += cpu;
            if (cpu > l.largest_cpu) {
                l.largest_cpu = cpu;
                l.largest_cpu_text = before.empty() ? "(first step)" : before;
            }
            ++l.steps;
            if (before.rfind("Dues", 0) == 0) l.largest_dues = std::max(l.largest_dues, ms);
            if (std::getenv("KP_BENCH_FRAMES")) std::printf("    step %d (%s): %.1f ms (cpu %.1f ms)\n", l.steps, before.c_str(), ms, cpu);
            if (ms > l.largest) {
                l.largest = ms;
                l.largest_text = before.empty() ? "(first step)" : before;
            }
            const std::string part = before.empty() ? "(first step)" : before.substr(0, before.find(':'));
            auto it = std::find_if(l.parts.begin(), l.parts.end(), [&](const auto& p) { return p.first == part; });
            if (it == l.parts.end()) l.parts.emplace_back(part, ms);
            else it->second += ms;
        }
        return l;
    };
    const Load first = load(app.books);
    Load later;
    {
        App again;
        again.books.open_company(copy.file);
        again.books.working_date = date;
        later = load(again.books);
    }
    // The first gathering after the stock edges were filled on entry: the
    // stock edges stored, no ledger edge and no month of party amounts yet.
    Load filled;
    {
        App again;
        again.books.open_company(copy.file);
        again.books.working_date = date;
        exec_sql(again.books.db, "DELETE FROM ledger_edge_sums; DELETE FROM party_month_sums");
        filled = load(again.books);
    }
    // The first gathering after the fill that entering the company runs
    // (the stock edges stored, then the ledger edges and the home's months
    // of party amounts), and that fill's own part (what it adds to the
    // stock edges' fill): its time and largest step (aim: a turn of the
    // progress screen, about 100 ms).
    Load entered;
    double fill_total = 0, fill_largest = 0, fill_total_cpu = 0, fill_largest_cpu = 0;
    int fill_steps = 0;
    {
        App again;
        again.books.open_company(copy.file);
        again.books.working_date = date;
        exec_sql(again.books.db, "DELETE FROM ledger_edge_sums; DELETE FROM party_month_sums");
        EntryFill fill(again.books, true);
        for (bool more = true; more;) {
            const std::string text = fill.text();
            const auto t = Clock::now();
            const double c0 = bench::thread_cpu_ms();
            more = fill.step(4000);
            const double ms = ms_since(t), cpu = bench::thread_cpu_ms() - c0;
            if (std::getenv("KP_BENCH_FRAMES"))
                std::printf("    fill step (%s): %.1f ms (cpu %.1f ms)\n", text.c_str(), ms, cpu);
            fill_total += ms;
            fill_total_cpu += cpu;
            fill_largest_cpu = std::max(fill_largest_cpu, cpu);
            fill_largest = std::max(fill_largest, ms);
            ++fill_steps;
        }
        entered = load(again.books);
    }
    // A new month: a session at the end of the month before stored every
    // edge and month (the fill on entering, then the home), which leaves the
    // month before's ledger edge and month of party amounts missing now.
    // Entering no longer fills what one new month leaves; the home's first
    // gathering stores it. Then, as entering did before: the fill's two
    // steps first, and the gathering after them.
    Load new_month, new_month_filled;
    double month_fill = 0;
    int month_fill_steps = 0;
    bool month_wanted = true;
    {
        App again;
        again.books.open_company(copy.file);
        const int before = add_days(date / 100 * 100 + 1, -1);
        again.books.working_date = before;
        exec_sql(again.books.db, "DELETE FROM ledger_edge_sums; DELETE FROM party_month_sums");
        {
            EntryFill fill(again.books, true);
            while (fill.step(4000)) {
            }
        }
        load(again.books, before);
        // The edge the date's balances read (its month's end when the date
        // ends its month) and the month before's party amounts.
        const std::string edge = std::to_string(date == month_end(date) ? date : before);
        const std::string month = std::to_string(before / 100);
        again.books.working_date = date;
        month_wanted = entry_fill_wanted(again.books, true);
        new_month = load(again.books);
        exec_sql(again.books.db, "DELETE FROM ledger_edge_sums WHERE date=" + edge +
                                     "; DELETE FROM party_month_sums WHERE ym=" + month);
        EntryFill fill(again.books, true, 1);
        for (bool more = true; more; ++month_fill_steps) {
            const auto t = Clock::now();
            more = fill.step(4000);
            month_fill += ms_since(t);
        }
        new_month_filled = load(again.books);
    }
    const double total = first.total, total_cpu = first.total_cpu, largest = first.largest,
                 largest_cpu = first.largest_cpu, largest_dues = first.largest_dues;
    const std::string largest_text = first.largest_text;
    const int steps = first.steps;

    // The page: gathered inline once more (the stock now remembered; the
    // real page hands a large company to the progress screen), then frames.
    mui::home_inline_budget_ms() = 1 << 30;
    mui::home_step_vouchers() = mui::home_step_ledgers() = std::int64_t{1} << 62;
    std::unique_ptr<mui::MScreen> home = mui::make_home(app);
    home->section = true;
    home->title_text = "Home";
    plat::Canvas canvas{kW, kH};
    const plat::Rect rc{0, 52, kW - kSide, kH};
    const auto p0 = Clock::now();
    {
        Painter p(canvas, 1.0);
        home->paint(p, rc);
    }
    const double first_paint = ms_since(p0);
    statements = 0;
    sqlite3_trace_v2(app.books.db.handle(), SQLITE_TRACE_STMT, count_statement, nullptr);
    double worst = 0, worst_cpu = 0;
    std::vector<double> frame_ms;
    // What the worst frame did besides painting: text it laid out for the
    // first time, and the page faults and kernel time it took (a frame whose
    // memory the system had to bring back in counts that time as its own).
    Work worst_work;
    const char* count = std::getenv("KP_BENCH_FRAME_COUNT");
    const int frames = count && std::atoi(count) > 0 ? std::atoi(count) : 100;
    for (int i = 0; i < frames; ++i) {
        const Work before = work_now();
        const auto t = Clock::now();
        const double c0 = bench::thread_cpu_ms();
        home->hover(40 + (i * 37) % (kW - kSide - 80), 80 + (i * 53) % (kH - 160));
        if (i % 10 == 5) home->wheel(i % 20 < 10 ? -120 : 120);
        canvas.reset_state();
        Painter p(canvas, 1.0);
        home->paint(p, rc);
        const double ms = ms_since(t);
        const Work done = work_now() - before;
        if (std::getenv("KP_BENCH_FRAMES"))
            std::printf("    frame %d: %.2f ms (%ld new layouts, %ld minor and %ld major faults, %ld switches, system "
                        "%.2f ms)\n",
                        i, ms, done.layouts, done.minor, done.major, done.switches, done.system_ms);
        frame_ms.push_back(ms);
        if (ms > worst) worst_work = done;
        worst = std::max(worst, ms);
        worst_cpu = std::max(worst_cpu, bench::thread_cpu_ms() - c0);
    }
    std::sort(frame_ms.begin(), frame_ms.end());

    // The whole window as the program paints it (side bar, top bar and the
    // page) after each pointer move: redrawn whole, and redrawn through the
    // band of rows the move lit or left (what the window asks for), with the
    // frame kept from the paint before.
    mui::MScreen* page = home.get();
    app.push(std::move(home));
    plat::Canvas window{kW, kH};
    const plat::Rect client{0, 0, kW, kH};
    app.paint(window, client);
    std::vector<double> whole_ms, part_ms;
    int partial = 0;
    for (int i = 0; i < frames; ++i) {
        const bool lit = page->hover(40 + (i * 37) % (kW - kSide - 80), 80 + (i * 53) % (kH - 160));
        auto t = Clock::now();
        app.paint(window, client);
        whole_ms.push_back(ms_since(t));
        const plat::Rect band = page->hover_area();
        t = Clock::now();
        if (lit) {
            window.set_bounds(band.empty() ? client : plat::Rect{band.x1 + kSide - 2, band.y1 - 2, band.x2 + kSide + 2, band.y2 + 2});
            app.paint(window, client);
            window.reset_bounds();
            ++partial;
        }
        part_ms.push_back(ms_since(t));
    }
    std::sort(whole_ms.begin(), whole_ms.end());
    std::sort(part_ms.begin(), part_ms.end());
    sqlite3_trace_v2(app.books.db.handle(), 0, nullptr, nullptr);

    std::printf("%s (copied in %.0f ms), reference date %d:\n", title, copy_ms, date);
    std::printf("  load from nothing, %d steps                 %9.1f ms (cpu %.1f ms)\n", steps, total, total_cpu);
    std::printf("  later session, edges stored, %d steps         %9.1f ms (cpu %.1f ms), largest step %.1f ms (%s)\n",
                later.steps, later.total, later.total_cpu, later.largest, later.largest_text.c_str());
    for (const auto& [part, ms] : later.parts) std::printf("      %-28s %8.1f ms\n", part.c_str(), ms);
    std::printf("  stock edges only (as after their fill), %d steps %6.1f ms (cpu %.1f ms), largest step %.1f ms (%s)\n",
                filled.steps, filled.total, filled.total_cpu, filled.largest, filled.largest_text.c_str());
    for (const auto& [part, ms] : filled.parts) std::printf("      %-28s %8.1f ms\n", part.c_str(), ms);
    std::printf("  the entry fill's ledger edges and months, %d steps %6.1f ms (cpu %.1f ms), largest step %.1f ms "
                "(cpu %.1f ms)\n",
                fill_steps, fill_total, fill_total_cpu, fill_largest, fill_largest_cpu);
    std::printf("  after the entry fill, %d steps               %9.1f ms (cpu %.1f ms), largest step %.1f ms (%s)\n",
                entered.steps, entered.total, entered.total_cpu, entered.largest, entered.largest_text.c_str());
    for (const auto& [part, ms] : entered.parts) std::printf("      %-28s %8.1f ms\n", part.c_str(), ms);
    std::printf("  a new month: the fill on entering %s; the first gathering, %d steps %6.1f ms (cpu %.1f ms), "
                "largest step %.1f ms (%s)\n",
                month_wanted ? "RUNS" : "does not run", new_month.steps, new_month.total, new_month.total_cpu,
                new_month.largest, new_month.largest_text.c_str());
    for (const Load* l : {&later, &filled, &entered, &new_month})
        std::printf("      largest step in cpu time %s %.1f ms (%s)\n",
                    l == &later ? "later session     " : l == &filled ? "stock edges only  " :
                    l == &entered ? "after the fill    " : "a new month       ",
                    l->largest_cpu, l->largest_cpu_text.c_str());
    std::printf("      as before: the fill, %d steps %.1f ms, then the first gathering %.1f ms, largest step %.1f ms\n",
                month_fill_steps, month_fill, new_month_filled.total, new_month_filled.largest);
    std::printf("  largest step (%s)%*s%9.1f ms\n", largest_text.c_str(),
                std::max(1, 32 - static_cast<int>(largest_text.size())), "", largest);
    std::printf("  largest step in cpu time                    %9.1f ms\n", largest_cpu);
    std::printf("  largest step of the dues                    %9.1f ms\n", largest_dues);
    std::printf("  gathering again (stock remembered), inline  %9.1f ms\n", first_paint);
    std::printf("  pointer and wheel, worst of %d frames %*s%9.2f ms, cpu %.2f ms  (aim 8; %d statements)\n", frames,
                std::max(1, 8 - static_cast<int>(std::to_string(frames).size())), "", worst, worst_cpu, statements);
    std::printf("  median frame %.2f ms; the worst laid out %ld texts, %ld minor and %ld major faults, %ld switches, "
                "system %.2f ms\n",
                frame_ms[frame_ms.size() / 2], worst_work.layouts, worst_work.minor, worst_work.major,
                worst_work.switches, worst_work.system_ms);
    std::printf("  the whole window after a pointer move: redrawn whole median %.2f, worst %.2f ms; through the\n"
                "  band it changed (%d of %d moves change one) median %.2f, worst %.2f ms  (aim 8)\n",
                whole_ms[whole_ms.size() / 2], whole_ms.back(), partial, frames, part_ms[part_ms.size() / 2],
                part_ms.back());
}

}  // namespace

int main() {
    quick::install();
    const char* big = std::getenv("KP_BENCH_DIR");
    bench_company("Million-voucher company", big ? std::string(big) + "/reports-big/books.db" : "", 20280331);
    if (const char* mp = std::getenv("KP_MPAINT_DIR")) {
        std::ifstream in(std::string(mp) + "/parties50k/path.txt");
        std::string path;
        std::getline(in, path);
        bench_company("50,000-party company", path, 20260614);
    }
    return 0;
}
