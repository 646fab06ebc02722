// bench-links: ui_modern quick books
// Branches & Tenders at 1280 x 800 on a copy of the million-voucher company
// that bench_reports keeps in KP_BENCH_DIR/reports-big (the kept company is
// only read: the copy lives in the temp folder and goes at the end). First
// as the company is (every godown the head office's), then with two branches
// holding a godown each, so that the head office's walk no longer reads every
// godown's lines. For each: the first opening of a session (made, figures
// worked out - behind the progress screen when the list runs in steps - and
// painted), the largest step of it (a slice of the progress screen, wall
// time; then the largest slice and the largest single call of the step
// function in processor time), the opening again in the same session,
// the first opening of a later session (the company opened again), and the
// worst of 100 frames with the pointer moving and the wheel turning, with the
// statements those frames ran (sqlite3_trace_v2). The first opening of a
// later session is measured in several fresh sessions (KP_BENCH_OPENINGS,
// 5 unless set): each one's time, then their median and the largest step.
// Aims: opening under 150 ms, no step over 100 ms, frames under 8 ms, no
// statement in a frame. Not a timed test: run it by hand (KP_BENCH_FRAMES=1
// prints every slice and each call of the step function of 20 ms or more
// of processor time, KP_BENCH_STATEMENTS=1 the statements of a later
// session's opening with their count and time, =first those of the first
// opening, KP_BENCH_BOUND=1 with the values bound to them, KP_BENCH_ROWS=1
// the rows' figures of the first two openings,
// KP_BENCH_ONLY_PLAIN=1 leaves the company with branches out,
// KP_BENCH_COPY=path keeps the copy there and uses it again: the edges its
// earlier runs stored are then there at once).
// KP_BENCH_READ_ONLY names a folder holding a kept company (reports-big/
// books.db) to open for reading only instead, as bench_modern_paint opens it:
// nothing is stored, so every session's opening finds only the edges the
// file already holds (each opening is then a first opening of a session).
// KP_BENCH_WALK=1 with it times the opening's stock walk alone instead.
// KP_BENCH_VOUCHER=1 saves the latest voucher with item lines again before
// each session (its lines and entries rewritten as they are: the figures
// stay, its items go stale in the stock edges from its date on), so that
// every opening is the first after a voucher of the latest month, as on a
// day of entering vouchers.
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/progress_screen.h"
#include "books/text_util.h"
#include "bench/big_company.h"
#include "bench/modern_bench.h"
#include "platform/canvas.h"
#include "quick/install.h"
#include "ui/modern/dims.h"

namespace {

constexpr int kW = 1280, kH = 800;

int dims_statements = 0;

int count_dims_statement(unsigned, void*, void*, void*) {
    ++dims_statements;
    return 0;
}

// The statements run during a measured opening: count and time by SQL text.
struct StatementTimes {
    std::map<std::string, std::pair<int, double>> by_sql;
    bool bound = false;  // keyed by the text with its values bound (KP_BENCH_BOUND=1)
};

int time_statement(unsigned what, void* ctx, void* p, void* x) {
    if (what != SQLITE_TRACE_PROFILE) return 0;
    auto* times = static_cast<StatementTimes*>(ctx);
    auto* st = static_cast<sqlite3_stmt*>(p);
    std::string text;
    if (times->bound) {
        char* x = sqlite3_expanded_sql(st);
        text = x ? x : "?";
        sqlite3_free(x);
    } else {
        const char* sql = sqlite3_sql(st);
        text = sql ? sql : "?";
    }
    auto& [count, ms] = times->by_sql[text];
    ++count;
    ms += static_cast<double>(*static_cast<sqlite3_int64*>(x)) / 1e6;
    return 0;
}

void print_statements(const StatementTimes& t) {
    std::vector<std::pair<double, std::string>> order;
    for (const auto& [sql, v] : t.by_sql) order.emplace_back(v.second, sql);
    std::sort(order.rbegin(), order.rend());
    for (const auto& [ms, sql] : order)
        std::printf("      %8.2f ms %5dx  %.160s\n", ms, t.by_sql.at(sql).first, sql.c_str());
}

// The processor time this thread has used: on a machine shared with other
// work the wall-clock figures vary with the load, this much less.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Opening {
    double open_ms = 0, largest_step_ms = 0;
    double cpu_ms = 0;  // processor time of the opening
    int steps = 0;
    // The largest single call of the run's step function, in processor
    // time, with the text it left, and the largest slice in processor time.
    double largest_call_cpu_ms = 0, largest_slice_cpu_ms = 0;
    std::string largest_call_text;
};

struct DimsBench {
    App& app;
    plat::Canvas canvas{kW, kH};
    const plat::Rect rc{0, 52, kW - kSidebarWidth, kH};

    double paint(Screen& s) {
        const auto t0 = bench::Clock::now();
        canvas.reset_state();
        Painter p(canvas, 1.0);
        s.paint(p, rc);
        return bench::ms_since(t0);
    }

    // The list made, pushed and painted, its steps run as the progress
    // screen runs them, and painted again once they are done.
    Opening open(mui::DimList*& list) {
        Opening o;
        app.retire_all();
        app.destroy_retired();
        const auto t0 = bench::Clock::now();
        const double cpu0 = thread_cpu_ms();
        auto made = mui::make_dim_list(app);
        list = dynamic_cast<mui::DimList*>(made.get());
        app.push(std::move(made));
        const bool each = std::getenv("KP_BENCH_FRAMES") != nullptr;
        o.largest_step_ms = paint(*list);
        if (each) std::printf("    first paint: %.1f ms\n", o.largest_step_ms);
        ProgressScreen* timed = nullptr;
        while (auto* ps = dynamic_cast<ProgressScreen*>(app.top_screen())) {
            if (ps != timed) {
                // Each call of the step function timed on its own.
                timed = ps;
                ps->step = [&o, each, inner = std::move(ps->step)](StepState& st) {
                    const std::string before = st.text;
                    const double c0 = thread_cpu_ms();
                    const bool more = inner(st);
                    const double c = thread_cpu_ms() - c0;
                    if (each && c >= 20)
                        std::printf("      call of %.1f ms processor: %s -> %s\n", c, before.c_str(), st.text.c_str());
                    if (c > o.largest_call_cpu_ms) {
                        o.largest_call_cpu_ms = c;
                        o.largest_call_text = before == st.text ? before : before + " -> " + st.text;
                    }
                    return more;
                };
            }
            const auto t1 = bench::Clock::now();
            const double c1 = thread_cpu_ms();
            ps->run_slice();
            const double t = bench::ms_since(t1), c = thread_cpu_ms() - c1;
            if (each) std::printf("    slice %d: %.1f ms (processor %.1f ms)\n", o.steps + 1, t, c);
            o.largest_step_ms = std::max(o.largest_step_ms, t);
            o.largest_slice_cpu_ms = std::max(o.largest_slice_cpu_ms, c);
            ++o.steps;
        }
        if (app.top_screen() == list) {
            const double t = paint(*list);
            if (each) std::printf("    paint after the steps: %.1f ms\n", t);
            o.largest_step_ms = std::max(o.largest_step_ms, t);
        }
        o.open_ms = bench::ms_since(t0);
        o.cpu_ms = thread_cpu_ms() - cpu0;
        return o;
    }

    double worst_frame(mui::DimList& list, int& statements) {
        double w = 0;
        dims_statements = 0;
        sqlite3_trace_v2(app.books.db.handle(), SQLITE_TRACE_STMT, count_dims_statement, nullptr);
        for (int i = 0; i < 100; ++i) {
            const auto t1 = bench::Clock::now();
            list.hover(40 + (i * 37) % (kW - kSidebarWidth - 80), 80 + (i * 53) % (kH - 160));
            if (i % 10 == 5) list.wheel(i % 20 < 10 ? -120 : 120);
            w = std::max(w, bench::ms_since(t1) + paint(list));
        }
        sqlite3_trace_v2(app.books.db.handle(), 0, nullptr, nullptr);
        statements = dims_statements;
        return w;
    }
};

void print_opening(const char* what, const Opening& o) {
    std::printf("  %-44s %8.1f ms  (%d steps; largest step %.1f ms; processor %.1f ms)\n", what, o.open_ms, o.steps,
                o.largest_step_ms, o.cpu_ms);
    if (o.steps > 0)
        std::printf("  %-44s %8.1f ms  (largest call of the step function %.1f ms: %s)\n",
                    "  largest slice in processor time", o.largest_slice_cpu_ms, o.largest_call_cpu_ms,
                    o.largest_call_text.c_str());
}

int later_sessions() {
    const char* n = std::getenv("KP_BENCH_OPENINGS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 5;
}

// The company opened for reading only, as bench_modern_paint opens it: no
// upgrade, no edges stored, no default masters added.
void open_for_reading(App& app, const std::string& path) {
    Books& b = app.books;
    b.db.open_read_only(path);
    exec_sql(b.db, "PRAGMA mmap_size=1073741824");
    b.db_path = b.company.db_path = path;
    b.company.name = b.get_meta("name");
    b.company.fy_from = bk::leading_int(b.get_meta("fy_from", "20260401"));
    b.company.books_from = bk::leading_int(b.get_meta("books_from", "20260401"));
    b.load_masters();
    app.company_open = true;
    app.classic_mode = false;
    app.today = b.working_date = 20280331;
    app.period_from = 20270401;
    app.period_to = 20280331;
    app.content_w = kW - kSidebarWidth;
    app.content_h = kH - 52;
}

// The latest voucher with item lines written again as it is, as a save of
// it does: its lines and entries rewritten (their triggers drop the stock
// and ledger edges from its date on), the figures unchanged.
void save_latest_voucher_again(const std::string& path) {
    Books b;
    b.open_company(path);
    const std::int64_t v = db::query_int(
        b.db, "SELECT i.voucher FROM inv i JOIN vouchers v ON v.id=i.voucher ORDER BY v.date DESC, v.id DESC LIMIT 1");
    db::Statement lines(b.db, "UPDATE inv SET amount=amount WHERE voucher=?");
    lines.bind_int(v);
    lines.run();
    db::Statement entries(b.db, "UPDATE entries SET amount=amount WHERE voucher=?");
    entries.bind_int(v);
    entries.run();
}

// The list opened in a session of the App on `path`, then again; the
// company opened again for several later sessions, each a fresh App.
void measure(const std::string& path, const char* title, bool read_only = false) {
    std::printf("%s (%s):\n", title, path.c_str());
    mui::DimList* list = nullptr;
    std::vector<double> later, later_cpu;
    double largest = 0;
    const int sessions = 1 + later_sessions();
    const bool touch = !read_only && std::getenv("KP_BENCH_VOUCHER") != nullptr;
    for (int session = 0; session < sessions; ++session) {
        if (touch) save_latest_voucher_again(path);
        App app;
        if (read_only)
            open_for_reading(app, path);
        else
            bench::open_modern_app(app, path, kW, kH);
        bench::forget_remembered_figures();
        DimsBench b{app};
        StatementTimes times;
        times.bound = std::getenv("KP_BENCH_BOUND") != nullptr;
        const char* trace = std::getenv("KP_BENCH_STATEMENTS");
        const bool traced = trace && session == (std::string(trace) == "first" ? 0 : 1);
        if (traced) sqlite3_trace_v2(app.books.db.handle(), SQLITE_TRACE_PROFILE, time_statement, &times);
        const Opening o = b.open(list);
        if (traced) sqlite3_trace_v2(app.books.db.handle(), 0, nullptr, nullptr);
        print_opening(session == 0 ? "first opening" : "first opening of a later session", o);
        if (traced) print_statements(times);
        if (session <= 1 && std::getenv("KP_BENCH_ROWS"))
            for (const reports::DimFigures& r : list->rows)
                std::printf("      %-28s stock %lld  nett %lld  assets %lld  difference %lld\n", r.name.c_str(),
                            static_cast<long long>(r.stock), static_cast<long long>(r.nett_profit),
                            static_cast<long long>(r.assets), static_cast<long long>(r.difference));
        if (session > 0) {
            later.push_back(o.open_ms);
            later_cpu.push_back(o.cpu_ms);
            largest = std::max(largest, o.largest_step_ms);
        }
        if (session == 0) {
            print_opening("opened again in the session", b.open(list));
            int statements = 0;
            const double worst = b.worst_frame(*list, statements);
            std::printf("  %-44s %8.2f ms  (%d statements)\n", "pointer and wheel, worst of 100 frames", worst,
                        statements);
        }
        app.retire_all();
        app.destroy_retired();
    }
    std::sort(later.begin(), later.end());
    std::sort(later_cpu.begin(), later_cpu.end());
    std::printf("  %-44s %8.1f ms  (%zu sessions; largest step of any %.1f ms; processor %.1f ms)\n",
                "first opening of a later session, median", later[later.size() / 2], later.size(), largest,
                later_cpu[later_cpu.size() / 2]);
    // The least figures vary least with the machine's other work.
    std::printf("  %-44s %8.1f ms  (processor %.1f ms)\n", "first opening of a later session, fastest",
                later.front(), later_cpu.front());
}

// The stock walk of the opening alone (KP_BENCH_WALK=1): the closing stock
// of the period's end and of the day before it, as the rows value them, in
// fresh sessions on the company opened for reading only: each time, then the
// median and the fastest with their processor time.
void measure_walk(const std::string& path) {
    std::printf("The stock walk of the opening alone (%s):\n", path.c_str());
    std::vector<std::pair<double, double>> runs;
    std::vector<std::int64_t> first;
    for (int session = 0; session < later_sessions(); ++session) {
        App app;
        open_for_reading(app, path);
        bench::forget_remembered_figures();
        const auto t0 = bench::Clock::now();
        const double cpu0 = thread_cpu_ms();
        const std::vector<std::int64_t> v = app.books.closing_stocks({app.period_to, app.period_from - 1});
        runs.emplace_back(bench::ms_since(t0), thread_cpu_ms() - cpu0);
        std::printf("  session %d: %8.1f ms  (processor %.1f ms)  values %lld %lld\n", session + 1, runs.back().first,
                    runs.back().second, static_cast<long long>(v[0]), static_cast<long long>(v[1]));
        if (first.empty()) first = v;
        if (v != first) std::printf("  the values differ between sessions\n");
    }
    std::vector<double> wall, cpu;
    for (const auto& [w, c] : runs) {
        wall.push_back(w);
        cpu.push_back(c);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("  %-44s %8.1f ms  (processor %.1f ms)\n", "median", wall[wall.size() / 2], cpu[cpu.size() / 2]);
    std::printf("  %-44s %8.1f ms  (processor %.1f ms)\n", "fastest", wall.front(), cpu.front());
}

// Two branches, each with a godown of its own and no lines.
void add_branches(const std::string& path) {
    Books b;
    b.open_company(path);
    exec_sql(b.db, "INSERT INTO dims(dkind,name) VALUES('Branch','Pune'),('Branch','Nagpur')");
    exec_sql(b.db, "INSERT INTO godowns(name,branch) SELECT name || ' Store', id FROM dims WHERE dkind='Branch'");
}

}  // namespace

int main() {
    if (const char* folder = std::getenv("KP_BENCH_READ_ONLY"); folder && *folder) {
        quick::install();
        const std::string path = (std::filesystem::path(folder) / "reports-big" / "books.db").string();
        if (!std::filesystem::exists(path)) {
            std::fprintf(stderr, "No company at %s\n", path.c_str());
            return 1;
        }
        if (std::getenv("KP_BENCH_WALK"))
            measure_walk(path);
        else
            measure(path, "Branches & Tenders, this financial year, the company opened for reading only", true);
        return 0;
    }
    const std::string kept = bench::big_company_path();
    if (kept.empty()) {
        std::fprintf(stderr, "Set KP_BENCH_DIR and run bench_reports first: it builds the 1,000,000-voucher company\n");
        return 1;
    }
    quick::install();
    const char* copy = std::getenv("KP_BENCH_COPY");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kp-bench-mdims-" + std::to_string(getpid()));
    const std::string path = copy && *copy ? std::string(copy) : (folder / "books.db").string();
    const bool fresh = !std::filesystem::exists(path);
    if (fresh) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(kept, path);
    }
    bool branches = false;
    {
        Books b;
        b.open_company(path);
        branches = db::query_int(b.db, "SELECT COUNT(*) FROM dims WHERE dkind='Branch'") > 0;
    }
    if (!branches) measure(path, "Branches & Tenders, this financial year, every godown the head office's");
    if (!std::getenv("KP_BENCH_ONLY_PLAIN")) {
        if (!branches) add_branches(path);
        measure(path, "Branches & Tenders, this financial year, two branches with a godown each");
    }
    if (!copy || !*copy) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    return 0;
}
