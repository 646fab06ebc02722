// bench-links: kp_modules
// The Statutory Tracker and GST Corrections in the Modern report viewer, and
// the dues the Modern home gathers, on the 1,000,000-voucher company that
// bench_reports keeps in KP_BENCH_DIR/reports-big (opened as it is; the
// tracker and the corrections only read it, the home's gathering may store
// what it stores on any opening). For each report of the second year, with
// nothing remembered: the first frame (the viewer made and pushed, the App's
// pending work, the first paint; wall and processor time, and the statements
// the paint ran), the run behind the progress screen slice by slice (its
// largest slice and the largest single call of the step function, in
// processor time, with the text it left), the first paint after the run, and
// then the first frame and run of each report opened after it (the Item List
// and the Stock Summary, as the frames benchmark opens them next), once
// before the report and once after it. Last, the home's gathering step by
// step: the steps of its "Dues" stage, the largest in processor time.
// Aims: a first frame of a few ms, no statement in a paint, no step over
// 100 ms. Not a timed test: run it by hand, pinned (taskset); the load
// average is printed beside the figures. KP_BENCH_FRAMES=1 prints every
// slice and step; KP_BENCH_ONLY=stattrack|gstfix|dues runs one part.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/jobs.h"
#include "app/modules.h"
#include "app/painter.h"
#include "app/progress_screen.h"
#include "bench/big_company.h"
#include "bench/modern_bench.h"
#include "gst/steps.h"
#include "platform/canvas.h"
#include "reports/bills_steps.h"
#include "ui/modern/home.h"
#include "ui/modern/mreport.h"

namespace {

constexpr int kW = 1600, kH = 900;

int statements = 0;
int count_statement(unsigned, void*, void*, void*) {
    ++statements;
    return 0;
}

double load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

bool wanted(const char* part) {
    const char* only = std::getenv("KP_BENCH_ONLY");
    return !only || !*only || std::strstr(part, only) != nullptr;
}

bool each() { return std::getenv("KP_BENCH_FRAMES") != nullptr; }

struct Opening {
    double leave_ms = 0;                    // the screens before it taken off and destroyed
    int free_parts = 0;                     // then the parts they left to free
    double free_part_ms = 0;                // the largest of them
    double first_ms = 0, first_cpu_ms = 0;  // made, pushed, pending work, first paint
    int first_statements = 0;               // in that paint
    int slices = 0;
    double largest_slice_cpu_ms = 0, largest_call_cpu_ms = 0, run_ms = 0;
    std::string largest_call_text;
    double after_paint_ms = 0;  // the first paint after the run
    int after_statements = 0;
    std::size_t rows = 0;
};

struct GstBench {
    App& app;
    plat::Canvas canvas{kW, kH};
    const plat::Rect rc{0, 52, kW - kSidebarWidth, kH};

    double paint(Screen& s, int& counted) {
        sqlite3* db = app.books.db.handle();
        statements = 0;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
        const auto t0 = bench::Clock::now();
        app.painting = true;
        canvas.reset_state();
        {
            Painter p(canvas, 1.0);
            s.paint(p, rc);
        }
        app.painting = false;
        const double ms = bench::ms_since(t0);
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        counted = statements;
        return ms;
    }

    Opening open(const reports::RQuery& q) {
        Opening o;
        // As Esc does: the screens above the home go, and the next key destroys them.
        const auto l0 = bench::Clock::now();
        app.retire_all();
        app.destroy_retired();
        o.leave_ms = bench::ms_since(l0);
        // What the screens left to free a part at a time, as the timer frees it.
        while (!app.free_parts.empty()) {
            const auto p0 = bench::Clock::now();
            app.free_next_part();
            const double part_ms = bench::ms_since(p0);
            if (each()) std::printf("    freeing, part %d: %.2f ms\n", o.free_parts + 1, part_ms);
            o.free_part_ms = std::max(o.free_part_ms, part_ms);
            ++o.free_parts;
        }
        const auto t0 = bench::Clock::now();
        const double c0 = bench::thread_cpu_ms();
        auto made = mui::make_mreport(app, q);
        auto* r = dynamic_cast<mui::MReport*>(made.get());
        app.push(std::move(made));
        app.run_pending_work();
        o.first_ms = bench::ms_since(t0);
        o.first_ms += paint(*app.top_screen(), o.first_statements);
        o.first_cpu_ms = bench::thread_cpu_ms() - c0;
        const auto t1 = bench::Clock::now();
        ProgressScreen* timed = nullptr;
        while (auto* ps = dynamic_cast<ProgressScreen*>(app.top_screen())) {
            if (ps != timed) {
                timed = ps;
                ps->step = [&o, inner = std::move(ps->step)](StepState& st) {
                    const double t = bench::thread_cpu_ms();
                    const bool more = inner(st);
                    const double c = bench::thread_cpu_ms() - t;
                    if (c > o.largest_call_cpu_ms) {
                        o.largest_call_cpu_ms = c;
                        o.largest_call_text = st.text;
                    }
                    return more;
                };
            }
            const double s0 = bench::thread_cpu_ms();
            ps->run_slice();
            const double cpu = bench::thread_cpu_ms() - s0;
            if (each()) std::printf("      slice %d: cpu %.1f ms  %s\n", o.slices, cpu, ps->state.text.c_str());
            o.largest_slice_cpu_ms = std::max(o.largest_slice_cpu_ms, cpu);
            ++o.slices;
        }
        if (o.slices > 0) {
            app.run_pending_work();
            o.run_ms = bench::ms_since(t1);
            o.after_paint_ms = paint(*r, o.after_statements);
        }
        for (std::size_t s = 0; s < r->table.sections.size(); ++s) o.rows += r->table.sections[s].rows.size();
        return o;
    }
};

void print(const char* name, const Opening& o) {
    std::printf("  %s (%zu rows), load %.2f:\n", name, o.rows, load_average());
    std::printf("    the report before it destroyed  %8.2f ms\n", o.leave_ms);
    if (o.free_parts > 0)
        std::printf("    its rows freed in %3d parts, the largest %.2f ms\n", o.free_parts, o.free_part_ms);
    std::printf("    first frame                     %8.2f ms (cpu %.2f ms, %d statements in its paint)\n",
                o.first_ms, o.first_cpu_ms, o.first_statements);
    if (o.slices > 0) {
        std::printf("    run, %4d slices                %8.1f ms; largest slice cpu %.1f ms\n", o.slices, o.run_ms,
                    o.largest_slice_cpu_ms);
        std::printf("    largest call of the step        %8.1f ms cpu (it left \"%s\")\n", o.largest_call_cpu_ms,
                    o.largest_call_text.c_str());
        std::printf("    first paint after the run       %8.2f ms (%d statements)\n", o.after_paint_ms,
                    o.after_statements);
    }
}

void forget_all() {
    bench::forget_remembered_figures();
    gst::forget_gst_figures();
    reports::forget_open_items();
}

void report_and_after(GstBench& b, const char* key, const char* name) {
    const reports::RQuery q = bench::report_query(key, 20270401, 20280331);
    forget_all();
    std::printf("%s of 1-Apr-27 to 31-Mar-28\n", name);
    print("Item List, before it", b.open(bench::report_query("items", 20270401, 20280331)));
    print("Stock Summary, before it", b.open(bench::report_query("stock", 20270401, 20280331)));
    forget_all();
    print(name, b.open(q));
    print("Item List, after it", b.open(bench::report_query("items", 20270401, 20280331)));
    print("Stock Summary, after it", b.open(bench::report_query("stock", 20270401, 20280331)));
    print(name, b.open(q));
    std::printf("    (that last: opened again, its figures remembered)\n");
}

void dues(App& app) {
    forget_all();
    mui::HomeWork work(app.books, 20280331);
    StepState st;
    double largest = 0, total = 0;
    int steps = 0;
    std::string largest_text;
    for (bool more = true; more;) {
        const std::string before = st.text;
        const double c0 = bench::thread_cpu_ms();
        more = work.step(st);
        const double cpu = bench::thread_cpu_ms() - c0;
        if (before.rfind("Dues", 0) != 0) continue;
        if (each()) std::printf("      dues step (%s): cpu %.1f ms\n", before.c_str(), cpu);
        ++steps;
        total += cpu;
        if (cpu > largest) {
            largest = cpu;
            largest_text = before;
        }
    }
    std::printf("Home, the dues of Feb-28 and Mar-28 (load %.2f): %d steps, %.1f ms cpu in all, largest %.1f ms cpu "
                "(\"%s\")\n",
                load_average(), steps, total, largest, largest_text.c_str());
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string path = bench::big_company_path();
    if (path.empty()) {
        std::fprintf(stderr, "Set KP_BENCH_DIR and run bench_reports first: it builds the 1,000,000-voucher company\n");
        return 1;
    }
    install_modules();
    App app;
    bench::open_modern_app(app, path, kW, kH);
    GstBench b{app};
    if (wanted("stattrack")) report_and_after(b, "stattrack", "Statutory Tracker");
    if (wanted("gstfix")) report_and_after(b, "gstfix", "GST Corrections");
    if (wanted("dues")) dues(app);
    app.retire_all();
    app.destroy_retired();
    return 0;
}
