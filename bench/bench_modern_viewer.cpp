// bench-links: ui_modern quick books
// The Modern report viewer at 1280 x 800 on the 1,000,000-voucher company
// that bench_reports keeps in KP_BENCH_DIR/reports-big (opened as it is and
// only read): the balance sheet of a year and the day book of a month
// (about 42,000 vouchers). For each: the load (the viewer made and pushed,
// the App's pending work before the first paint, the figures worked out
// behind the progress screen where the report needs them, then the first
// paint) with its largest single step (a slice of the progress screen; then
// the largest slice and the largest call of the step function in cpu time),
// and the worst of 100 frames of each kind once loaded - paints with the pointer moving, the wheel turning, the
// row keys, and a search typed and cleared - with the statements the
// database ran during those frames, in the first paint and in the first
// paint after the steps (sqlite3_trace_v2). The balance sheet's end is then
// moved a month earlier and back: the work before the paint, and the paint.
// Aims: every frame under 8 ms, no statement in a frame, no step over
// 100 ms. Not a timed test: run it by hand (KP_BENCH_FRAMES=1 prints every
// frame and slice; KP_BENCH_REPORT=<key> runs that report alone, over the
// second year, then again on the figures it left remembered, KP_BENCH_SUB
// giving its sub-key). The balance
// sheet is worked out from what the file holds: on a copy whose edges were
// deleted, the run stores them.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/jobs.h"
#include "app/painter.h"
#include "app/progress_screen.h"
#include "bench/big_company.h"
#include "foundation/dates.h"
#include "bench/modern_bench.h"
#include "platform/canvas.h"
#include "platform/keys.h"
#include "quick/install.h"
#include "reports/statement_steps.h"
#include "reports/stock_reports.h"
#include "ui/modern/mreport.h"

namespace {

constexpr int kW = 1280, kH = 800;

int statements = 0;

int count_statement(unsigned, void*, void*, void*) {
    ++statements;
    return 0;
}

struct Figures {
    double report_ms = 0;  // run_report alone, the figures worked out before (the yardstick)
    double load_ms = 0, largest_step_ms = 0, first_paint_ms = 0, build_paint_ms = 0;
    double first_work_ms = 0;  // between the push and the first paint
    int first_paint_statements = 0;
    double largest_step_cpu_ms = 0, worst_frame_cpu_ms = 0;  // this thread's cpu time
    // The largest single call of the run's step function, in cpu time, with
    // the text it left.
    double largest_call_cpu_ms = 0;
    std::string largest_call_text;
    int steps = 0;
    std::size_t rows = 0;
    double paint_ms = 0, pointer_ms = 0, wheel_ms = 0, keys_ms = 0, search_ms = 0;
    int search_ticks = 0;  // frames of the searches looked for a part to a tick
    int frame_statements = 0;
    int after_steps_statements = 0;  // in the first paint after the steps
    // The period's end changed in the To field, once to a month earlier and
    // once back: the work between the change and the paint, and the paint.
    struct DateChange {
        const char* name = "";
        double work_ms = 0, paint_ms = 0, after_steps_paint_ms = 0;
        int steps = 0, paint_statements = 0, runs = 0;
        int to = 0;  // the period's end the viewer then shows
    };
    std::vector<DateChange> date_changes;
};

struct ViewerBench {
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

    // The worst of 100 frames, each after `input` (timed with its frame).
    double worst_cpu = 0;  // the worst frame of every kind in cpu time

    double worst(mui::MReport& r, const char* what, const std::function<void(int)>& input) {
        double w = 0;
        for (int i = 0; i < 100; ++i) {
            const auto t0 = bench::Clock::now();
            const double c0 = bench::thread_cpu_ms();
            input(i);
            const double t = bench::ms_since(t0) + paint(r);
            worst_cpu = std::max(worst_cpu, bench::thread_cpu_ms() - c0);
            if (std::getenv("KP_BENCH_FRAMES")) std::printf("    %s frame %d: %.2f ms\n", what, i, t);
            w = std::max(w, t);
            // A search over many rows goes on a part to a tick: each tick,
            // with the paint after it, is a frame of its own.
            for (int tick = 0;; ++tick) {
                const auto t1 = bench::Clock::now();
                const double c1 = bench::thread_cpu_ms();
                if (!app.run_read_soon()) break;
                const double ms = bench::ms_since(t1) + paint(r);
                worst_cpu = std::max(worst_cpu, bench::thread_cpu_ms() - c1);
                if (std::getenv("KP_BENCH_FRAMES"))
                    std::printf("    %s frame %d tick %d: %.2f ms\n", what, i, tick, ms);
                w = std::max(w, ms);
                ++ticks;
            }
        }
        return w;
    }
    int ticks = 0;  // of the searches looked for a part to a tick

    // What the App does between the input and the next paint.
    void settle() { app.run_pending_work(); }

    // The To field set to `to` as its commit writes it; then the work before
    // the next paint, that paint (statements counted), the steps the change
    // started, and the paint after them.
    Figures::DateChange change_to(mui::MReport& r, int to, const char* name) {
        Figures::DateChange d;
        d.name = name;
        const int runs = r.runs;
        sqlite3* db = app.books.db.handle();
        mui::Field* f = r.kit.find("to");
        f->text = date_text(to);
        app.destroy_retired();  // as every key does first: the last run's screen goes
        const auto t0 = bench::Clock::now();
        f->on_change(*f);
        settle();
        d.work_ms = bench::ms_since(t0);
        statements = 0;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
        d.paint_ms = paint(r);
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        d.paint_statements = statements;
        while (auto* ps = dynamic_cast<ProgressScreen*>(app.top_screen())) {
            ps->run_slice();
            ++d.steps;
        }
        if (d.steps > 0) {
            settle();
            statements = 0;
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
            d.after_steps_paint_ms = paint(r);
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
            d.paint_statements += statements;
        }
        d.runs = r.runs - runs;
        d.to = r.table.to;
        return d;
    }

    // Text in every font once, so that no figure carries the loading of the fonts.
    void warm_up() {
        canvas.reset_state();
        Painter p(canvas, 1.0);
        for (int font = 0; font <= 6; ++font) p.text(10, 10 + 30 * font, 600, 28, "Balance Sheet 1,23,456.00", 0, font);
    }

    Figures run(const reports::RQuery& q, bool forget = true) {
        Figures f;
        if (forget) bench::forget_remembered_figures();
        app.retire_all();
        app.destroy_retired();
        const auto t0 = bench::Clock::now();
        double c0 = bench::thread_cpu_ms();
        auto made = mui::make_mreport(app, q);
        f.largest_step_ms = bench::ms_since(t0);
        auto* r = dynamic_cast<mui::MReport*>(made.get());
        app.push(std::move(made));
        // The work after the push (a step run goes on top), the first paint,
        // and the run's slices until it is done (as the progress screen's
        // timer runs them).
        const auto tw = bench::Clock::now();
        settle();
        f.first_work_ms = bench::ms_since(tw);
        sqlite3* db0 = app.books.db.handle();
        statements = 0;
        sqlite3_trace_v2(db0, SQLITE_TRACE_STMT, count_statement, nullptr);
        double t = paint(*r);
        sqlite3_trace_v2(db0, 0, nullptr, nullptr);
        f.first_paint_statements = statements;
        f.largest_step_ms = std::max(f.largest_step_ms, f.first_work_ms);
        f.largest_step_cpu_ms = bench::thread_cpu_ms() - c0;
        f.largest_step_ms = std::max(f.largest_step_ms, t);
        f.first_paint_ms = t;
        ProgressScreen* timed = nullptr;
        while (auto* ps = dynamic_cast<ProgressScreen*>(app.top_screen())) {
            if (ps != timed) {
                // Each call of the step function timed on its own.
                timed = ps;
                ps->step = [&f, inner = std::move(ps->step)](StepState& st) {
                    const double t = bench::thread_cpu_ms();
                    const bool more = inner(st);
                    const double c = bench::thread_cpu_ms() - t;
                    if (c > 8 && std::getenv("KP_BENCH_FRAMES"))
                        std::printf("      a call over 8 ms: %.1f ms (cpu), it left \"%s\"\n", c, st.text.c_str());
                    if (c > f.largest_call_cpu_ms) {
                        f.largest_call_cpu_ms = c;
                        f.largest_call_text = st.text;
                    }
                    return more;
                };
            }
            const auto t1 = bench::Clock::now();
            c0 = bench::thread_cpu_ms();
            ps->run_slice();
            const double cpu = bench::thread_cpu_ms() - c0;
            f.largest_step_cpu_ms = std::max(f.largest_step_cpu_ms, cpu);
            const double s = bench::ms_since(t1);
            if (std::getenv("KP_BENCH_FRAMES"))
                std::printf("    step %d: %.1f ms (cpu %.1f)  %s\n", f.steps, s, cpu,
                            ps == app.top_screen() ? ps->state.text.c_str() : "");
            f.largest_step_ms = std::max(f.largest_step_ms, s);
            ++f.steps;
        }
        if (f.steps > 0) {
            settle();
            // The first paint after the run: it only lays the built table out.
            sqlite3* db = app.books.db.handle();
            statements = 0;
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
            c0 = bench::thread_cpu_ms();
            f.build_paint_ms = paint(*r);
            f.largest_step_cpu_ms = std::max(f.largest_step_cpu_ms, bench::thread_cpu_ms() - c0);
            f.largest_step_ms = std::max(f.largest_step_ms, f.build_paint_ms);
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
            f.after_steps_statements = statements;
        }
        f.load_ms = bench::ms_since(t0);
        if (q.key == "bs") {
            const int earlier = add_days(q.to / 100 * 100 + 1, -1);  // the month before's end
            f.date_changes.push_back(change_to(*r, earlier, "To a month earlier"));
            f.date_changes.push_back(change_to(*r, q.to, "To back again"));
        }
        {
            const auto t2 = bench::Clock::now();
            const reports::RTable direct = reports::run_report(app.books, q);
            f.report_ms = bench::ms_since(t2);
        }
        for (std::size_t s = 0; s < r->table.sections.size(); ++s) f.rows += r->visible_rows(static_cast<int>(s)).size();

        sqlite3* db = app.books.db.handle();
        statements = 0;
        worst_cpu = 0;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
        f.paint_ms = worst(*r, "paint", [](int) {});
        f.pointer_ms = worst(*r, "pointer", [&](int i) {
            r->hover(40 + (i * 37) % (kW - kSidebarWidth - 80), 200 + (i * 53) % (kH - 300));
        });
        f.wheel_ms = worst(*r, "wheel", [&](int i) { r->wheel(i % 20 < 10 ? -120 : 120); });
        f.keys_ms = worst(*r, "keys", [&](int i) {
            const int vk = i % 4 == 0 ? plat::VK_NEXT : i % 4 == 1 ? plat::VK_DOWN : i % 4 == 2 ? plat::VK_UP
                                                                                                : plat::VK_PRIOR;
            r->key(key_of(vk));
        });
        r->kit.focus_key("q");
        const std::u16string typed = u"sharma gu";
        const int ticks_before = ticks;
        f.search_ms = worst(*r, "search", [&](int i) {
            const int at = i % 18;
            if (at < 9) {
                Key ch;
                ch.ch = typed[static_cast<std::size_t>(at)];
                r->key(ch);
            } else {
                r->key(key_of(plat::VK_BACK));
            }
        });
        f.search_ticks = ticks - ticks_before;
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        f.frame_statements = statements;
        f.worst_frame_cpu_ms = worst_cpu;
        return f;
    }
};

void print(const char* name, const Figures& f) {
    std::printf("%s (%zu rows shown):\n", name, f.rows);
    std::printf("  load (made, figures, first paint)        %8.1f ms  (%d steps; largest step %.1f ms, aim 100)\n",
                f.load_ms, f.steps, f.largest_step_ms);
    std::printf("  largest step in cpu time                 %8.1f ms\n", f.largest_step_cpu_ms);
    if (f.steps > 0)
        std::printf("  largest call of the step function        %8.1f ms  (cpu; it left \"%s\")\n",
                    f.largest_call_cpu_ms, f.largest_call_text.c_str());
    std::printf("  work after the push (starts the steps)   %8.1f ms\n", f.first_work_ms);
    std::printf("  first paint                              %8.2f ms  (%d statements, aim 0)\n", f.first_paint_ms,
                f.first_paint_statements);
    std::printf("  run_report alone, figures remembered     %8.1f ms  (the yardstick)\n", f.report_ms);
    if (f.steps > 0)
        std::printf("  first paint after the steps              %8.2f ms  (%d statements, aim 0)\n", f.build_paint_ms,
                    f.after_steps_statements);
    for (const Figures::DateChange& d : f.date_changes) {
        std::printf("  %-20s work before the paint   %8.1f ms  (%d steps, %d runs, to %d)\n", d.name, d.work_ms,
                    d.steps, d.runs, d.to);
        std::printf("  %-20s the paint after it      %8.2f ms", d.name, d.paint_ms);
        if (d.steps > 0) std::printf(", after the steps %.2f ms", d.after_steps_paint_ms);
        std::printf("  (%d statements, aim 0)\n", d.paint_statements);
    }
    std::printf("  paint, worst of 100 frames               %8.2f ms  (aim 8)\n", f.paint_ms);
    std::printf("  pointer moving, worst of 100             %8.2f ms\n", f.pointer_ms);
    std::printf("  wheel, worst of 100                      %8.2f ms\n", f.wheel_ms);
    std::printf("  row keys, worst of 100                   %8.2f ms\n", f.keys_ms);
    std::printf("  search typed and cleared, worst of 100   %8.2f ms  (and of %d ticks looking)\n", f.search_ms,
                f.search_ticks);
    std::printf("  worst of those frames in cpu time        %8.2f ms\n", f.worst_frame_cpu_ms);
    std::printf("  statements in those frames               %8d     (aim 0)\n", f.frame_statements);
}

// The balance sheet's preparing steps run one at a time (the progress screen
// runs several in one slice of its frame): how many, and the largest.
void print_single_steps(App& app, const reports::RQuery& q) {
    Books& b = app.books;
    bench::forget_remembered_figures();
    reports::PlaceKeeper place(b, q);
    reports::StatementSteps work;
    work.stock.dates = reports::stock_not_remembered(b, reports::statement_stock_dates(b, q));
    work.stock.lines = reports::item_line_count(b);
    work.periods = reports::statement_totals_periods(b, q);
    StepState st;
    double largest = 0;
    std::string largest_text;
    int steps = 0;
    for (bool more = true; more; ++steps) {
        const std::string before = st.text.empty() ? "(first step)" : st.text;
        const auto t0 = bench::Clock::now();
        more = work.step(b, st);
        const double ms = bench::ms_since(t0);
        if (ms > largest) {
            largest = ms;
            largest_text = before;
        }
    }
    std::printf("  preparing steps one at a time: %d, largest %.1f ms (after \"%s\")\n", steps, largest,
                largest_text.c_str());
}

}  // namespace

int main() {
    const std::string path = bench::big_company_path();
    if (path.empty()) {
        std::fprintf(stderr, "Set KP_BENCH_DIR and run bench_reports first: it builds the 1,000,000-voucher company\n");
        return 1;
    }
    quick::install();
    App app;
    bench::open_modern_app(app, path, kW, kH);
    ViewerBench b{app};
    b.warm_up();
    // KP_BENCH_REPORT=<key> times that one report over the second year alone.
    if (const char* key = std::getenv("KP_BENCH_REPORT")) {
        // KP_BENCH_SUB gives the report's sub-key (a voucher type, "Branch").
        reports::RQuery q = bench::report_query(key, 20270401, 20280331);
        if (const char* sub = std::getenv("KP_BENCH_SUB")) q.sub = sub;
        print(key, b.run(q));
        // Opened again on what the first opening left remembered.
        print((std::string(key) + ", again").c_str(), b.run(q, false));
        app.retire_all();
        app.destroy_retired();
        return 0;
    }
    print("Balance sheet 1-Apr-27 to 31-Mar-28", b.run(bench::report_query("bs", 20270401, 20280331)));
    print_single_steps(app, bench::report_query("bs", 20270401, 20280331));
    print("Day book 1-Jan-27 to 31-Jan-27", b.run(bench::report_query("daybook", 20270101, 20270131)));
    app.retire_all();
    app.destroy_retired();
    return 0;
}
