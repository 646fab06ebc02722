// bench-links: ui_modern quick books
// The Modern document lists of a month (expenses, over every kind of
// voucher, and sales, with its frames) on the kept 1,000,000-voucher
// company of bench_folder.h (KP_BENCH_DIR keeps it under "reports-big"; this
// benchmark only reads it) at 1280 x 800: the load (quick::txn_list and the
// walk over its rows), which runs in steps behind the progress screen, with
// its largest step; then the worst of 100 frames of each kind (wheel scroll,
// a search typed and cleared, the pointer moving, the wheel turning over the
// searched rows) and the statements the database ran during those frames
// (counted through sqlite3_trace_v2). Aims: every frame under 8 ms, no
// statement in a frame, no load over 100 ms inside a paint.
// Not a timed test: run it by hand (KP_BENCH_FRAMES=1 prints every frame).
#include <sqlite3.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/painter.h"
#include "app/progress_screen.h"
#include "bench/bench_folder.h"
#include "bench/modern_bench.h"
#include "platform/canvas.h"
#include "platform/keys.h"
#include "quick/install.h"
#include "ui/modern/txn_list.h"

namespace {

constexpr int kW = 1280, kH = 800;
constexpr int kListsBenchVouchers = 1000000;

bench::Scratch& lists_scratch() {
    static bench::Scratch s("kp-bench-mlists-");
    return s;
}

std::string lists_company(const std::string& name) {
    return bench::new_company(lists_scratch(), name, bench::kBigMasters);
}

// The time this thread has run, in ms: on a busy machine the wall clock also
// counts the waits for a core, which the frames do not cause.
double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

int lists_statements = 0;

int count_list_statement(unsigned, void*, void*, void*) {
    ++lists_statements;
    return 0;
}

}  // namespace

int main() {
    quick::install();
    // The same arguments as bench_reports, so that the kept company is found.
    const std::string path = bench::many_vouchers_company(lists_scratch(), "reports-big", lists_company, 9998, 5000,
                                                          kListsBenchVouchers);
    App app;
    const plat::Rect rc = bench::open_modern_app(app, path, kW, kH);
    plat::Canvas canvas{kW, kH};

    std::unique_ptr<mui::TxnList> list;
    const auto paint = [&] {
        canvas.reset_state();
        Painter p(canvas, 1.0);
        list->paint(p, rc);
    };

    // The fonts are made ready first, so that the first paint below measures
    // the list and not the text layout's start.
    {
        Painter warm(canvas, 1.0);
        for (int f = 0; f < 8; ++f) warm.text(0, 0, 400, 40, "Warm up \u20b9 1,23,456.00", 0, f, 'l');
    }
    std::printf("A month of documents, 1,000,000 vouchers, %dx%d:\n", kW, kH);
    // Opens the list of the kind for this month: the first paint starts the
    // load; the steps run as the progress screen would run them, each timed.
    const auto open_list = [&](const char* kind) {
        list = std::make_unique<mui::TxnList>(app, kind);
        list->kit.find("period")->text = "This Month";
        const auto t0 = bench::Clock::now();
        paint();
        const double first_paint = bench::ms_since(t0);
        double largest_step = 0, largest_step_cpu = 0, load = first_paint;
        int steps = 0;
        ProgressScreen* ps =
            app.screens.empty() ? nullptr : dynamic_cast<ProgressScreen*>(app.screens.back().get());
        if (ps) {
            bool more = true;
            while (more) {
                const auto t1 = bench::Clock::now();
                const double c1 = thread_cpu_ms();
                more = ps->step(ps->state);
                const double t = bench::ms_since(t1);
                largest_step_cpu = std::max(largest_step_cpu, thread_cpu_ms() - c1);
                if (std::getenv("KP_BENCH_FRAMES"))
                    std::printf("    step %d (%s): %.2f ms\n", steps, ps->state.text.c_str(), t);
                largest_step = std::max(largest_step, t);
                load += t;
                ++steps;
            }
            const auto t2 = bench::Clock::now();
            ps->finish(true, "");
            load += bench::ms_since(t2);
        }
        const auto t3 = bench::Clock::now();
        paint();
        const double loaded_paint = bench::ms_since(t3);
        load += loaded_paint;
        std::printf("  %s: %zu rows in %d steps behind the progress screen; first paint %.1f ms, whole load %.1f ms,\n"
                    "        largest step %.1f ms (cpu %.1f ms), first paint after it %.1f ms\n",
                    kind, list->rows.size(), steps, first_paint, load, largest_step, largest_step_cpu, loaded_paint);
    };
    open_list("sale");
    open_list("expenses");
    open_list("sale");  // again: the frames below are those of the month's sales

    sqlite3* db = app.books.db.handle();
    lists_statements = 0;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_list_statement, nullptr);
    const auto worst = [&](const char* what, const std::function<void(int)>& step) {
        const int before = lists_statements;
        double w = 0, wc = 0;
        for (int i = 0; i < 100; ++i) {
            const auto t1 = bench::Clock::now();
            const double c1 = thread_cpu_ms();
            step(i);
            paint();
            const double t = bench::ms_since(t1), c = thread_cpu_ms() - c1;
            if (std::getenv("KP_BENCH_FRAMES")) std::printf("    %s frame %d: %.2f ms (cpu %.2f)\n", what, i, t, c);
            w = std::max(w, t);
            wc = std::max(wc, c);
        }
        std::printf("  %-34s worst of 100 %7.2f ms, cpu %5.2f ms  (aim 8; %d statements)\n", what, w, wc,
                    lists_statements - before);
    };
    std::printf("  frames of the month's sales:\n");
    worst("scrolling (wheel down and up)", [&](int i) { list->wheel(i % 50 < 25 ? -120 : 120); });
    list->kit.focus_key("q");
    const std::u16string typed = u"ledger 12";
    worst("a search typed and cleared", [&](int i) {
        const int at = i % 20;
        if (at < 9) {
            Key k;
            k.ch = typed[static_cast<std::size_t>(at)];
            list->key(k);
        } else if (at < 18) {
            list->key(key_of(plat::VK_BACK));
        }
    });
    worst("pointer over the rows", [&](int i) { list->hover(40 + (i * 37) % 900, 240 + (i * 13) % 500); });
    list->kit.find("q")->text = "ledger 1";
    worst("wheel over searched rows", [&](int i) { list->wheel(i % 40 < 20 ? -120 : 120); });
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return 0;
}
