// bench-links: ui_modern quick books payroll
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
// Then the sections without document rows of their own, the same frames:
// Reports (the catalogue) on the same company, and Service Jobs (20,000 jobs
// over the year) and Salary (1,000 employees, the month's slips made) on a
// new company in a temporary folder, removed at the end.
// Not a timed test: run it by hand (KP_BENCH_FRAMES=1 prints every frame).
#include <sqlite3.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/painter.h"
#include "app/progress_screen.h"
#include "bench/bench_folder.h"
#include "bench/modern_bench.h"
#include "books/company_create.h"
#include "foundation/dates.h"
#include "platform/canvas.h"
#include "platform/keys.h"
#include "payroll/install.h"
#include "payroll/payroll.h"
#include "quick/install.h"
#include "quick/labels.h"
#include "quick/service.h"
#include "ui/modern/report_list.h"
#include "ui/modern/salary_list.h"
#include "ui/modern/service_list.h"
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

int count_list_statement(unsigned, void*, void* stmt, void*) {
    ++lists_statements;
    if (std::getenv("KP_BENCH_SQL")) std::printf("    sql: %.200s\n", sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
    return 0;
}

constexpr int kServiceJobs = 20000, kEmployees = 1000;

// A new company in a temporary folder with the service jobs and the
// employees, removed with it.
struct SectionsCompany {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kp-bench-msections-" + std::to_string(::getpid()));
    std::string path;
    SectionsCompany() {
        std::filesystem::create_directories(folder);
        CompanyInfo info;
        info.name = "Sections Bench";
        info.fy_from = info.books_from = 20260401;
        path = new_company(folder.string(), info, 0);
        Books b;
        b.open_company(path);
        b.working_date = 20280331;
        b.no_history = true;
        quick::service_jobs(b, 0, 0, "");  // makes the tables
        const std::vector<std::string>& statuses = quick::job_statuses();
        exec_sql(b.db, "BEGIN");
        {
            db::Statement js(b.db, "INSERT INTO svc_jobs(no, date, customer, phone, product, serial, problem, "
                                   "assigned, status, charges, kind) VALUES(?,?,?,?,?,?,?,?,?,?,'Repair')");
            for (int i = 0; i < kServiceJobs; ++i) {
                const int date = date_from_days(days_from_date(20270401) + i * 365 / kServiceJobs);
                js.bind_text("J-" + std::to_string(i + 1)).bind_int(date);
                js.bind_text("Customer " + std::to_string(i % 3000)).bind_text("98" + std::to_string(10000000 + i));
                js.bind_text(i % 2 ? "Washing machine" : "Refrigerator").bind_text("SN" + std::to_string(500000 + i));
                js.bind_text("Not working").bind_text("Technician " + std::to_string(i % 12));
                js.bind_text(statuses[static_cast<std::size_t>(i) % statuses.size()]).bind_int(50000 + i % 7000);
                js.run();
            }
        }
        exec_sql(b.db, "COMMIT");
        for (int i = 0; i < kEmployees; ++i) {
            sal::Employee e;
            char name[32];
            std::snprintf(name, sizeof name, "Employee %05d", i);
            e.name = name;
            e.designation = i % 3 ? "Operator" : "";
            e.salary = 1500000 + i * 137;
            e.pf_pct = 12;
            e.er_pf_pct = 12;
            e.joined = 20260401;
            sal::save_employee(b, e);
        }
        sal::make_bulk_slips(b, 202803);
    }
    ~SectionsCompany() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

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
    list.reset();

    // A section's load (its first paint) and its frames: the pointer moving,
    // the wheel turning and, where it has one, a search typed and cleared.
    // The steps a paint started behind the progress screen, each timed, and
    // the paint after them.
    const auto progress = [&](App& on, mui::MScreen& screen) {
        int calls = 0;
        double largest = 0, largest_cpu = 0;
        ProgressScreen* timed = nullptr;
        while (auto* ps = dynamic_cast<ProgressScreen*>(on.top_screen())) {
            if (ps != timed) {
                // Each call of the step function timed on its own.
                timed = ps;
                ps->step = [&, inner = std::move(ps->step)](StepState& st) {
                    const auto t1 = bench::Clock::now();
                    const double c1 = thread_cpu_ms();
                    const bool more = inner(st);
                    largest = std::max(largest, bench::ms_since(t1));
                    largest_cpu = std::max(largest_cpu, thread_cpu_ms() - c1);
                    ++calls;
                    return more;
                };
            }
            ps->run_slice();
        }
        if (calls == 0) return;
        on.run_pending_work();
        const auto t1 = bench::Clock::now();
        canvas.reset_state();
        {
            Painter p(canvas, 1.0);
            screen.paint(p, rc);
        }
        std::printf("    %d steps behind the progress screen, largest %.1f ms (cpu %.1f ms); the paint after %.1f ms\n",
                    calls, largest, largest_cpu, bench::ms_since(t1));
    };
    const auto section = [&](App& on, mui::MScreen& screen, const char* title, const char16_t* search) {
        screen.section = true;
        const auto t0 = bench::Clock::now();
        const double c0 = thread_cpu_ms();
        canvas.reset_state();
        {
            Painter p(canvas, 1.0);
            screen.paint(p, rc);
        }
        std::printf("  %s: load and first paint %.1f ms (cpu %.1f ms)\n", title, bench::ms_since(t0),
                    thread_cpu_ms() - c0);
        progress(on, screen);
        const auto frames = [&](const char* what, const std::function<void(int)>& input) {
            sqlite3_trace_v2(on.books.db.handle(), SQLITE_TRACE_STMT, count_list_statement, nullptr);
            const int before = lists_statements;
            double w = 0, wc = 0;
            for (int i = 0; i < 100; ++i) {
                const auto t1 = bench::Clock::now();
                const double c1 = thread_cpu_ms();
                input(i);
                canvas.reset_state();
                Painter p(canvas, 1.0);
                screen.paint(p, rc);
                const double t = bench::ms_since(t1), c = thread_cpu_ms() - c1;
                if (std::getenv("KP_BENCH_FRAMES")) std::printf("    %s frame %d: %.2f ms (cpu %.2f)\n", what, i, t, c);
                w = std::max(w, t);
                wc = std::max(wc, c);
            }
            sqlite3_trace_v2(on.books.db.handle(), 0, nullptr, nullptr);
            std::printf("    %-32s worst of 100 %7.2f ms, cpu %5.2f ms  (aim 8; %d statements)\n", what, w, wc,
                        lists_statements - before);
        };
        frames("pointer moving", [&](int i) {
            screen.hover(40 + (i * 37) % (kW - kSidebarWidth - 80), 80 + (i * 53) % (kH - 160));
        });
        screen.hover(400, 400);
        frames("wheel down and up", [&](int i) { screen.wheel(i % 20 < 10 ? -120 : 120); });
        if (search) {
            const std::u16string typed = search;
            screen.kit.focus_key("q");
            frames("a search typed and cleared", [&](int i) {
                const int n = static_cast<int>(typed.size());
                const int at = i % (2 * n);
                if (at < n) {
                    Key k;
                    k.ch = typed[static_cast<std::size_t>(at)];
                    screen.key(k);
                } else {
                    screen.key(key_of(plat::VK_BACK));
                }
            });
        }
    };
    std::printf("Sections, %dx%d:\n", kW, kH);
    {
        mui::Reports reports(app);
        section(app, reports, "Reports (the catalogue), 1,000,000 vouchers", nullptr);
    }
    payroll::install();
    const auto b0 = bench::Clock::now();
    const SectionsCompany other;
    std::printf("  (a new company with %d service jobs and %d employees made in %.1f s)\n", kServiceJobs, kEmployees,
                bench::ms_since(b0) / 1000);
    App app2;
    bench::open_modern_app(app2, other.path, kW, kH);
    // The section as it opens (pending jobs): the first time with the new
    // company's pages not yet read, then once more.
    for (const char* when : {"first", "again"}) {
        mui::ServiceList pending(app2);
        const auto t0 = bench::Clock::now();
        const double c0 = thread_cpu_ms();
        canvas.reset_state();
        {
            Painter p(canvas, 1.0);
            pending.paint(p, rc);
        }
        std::printf("  Service Jobs, pending of the year (%s): load and first paint %.1f ms (cpu %.1f ms)\n", when,
                    bench::ms_since(t0), thread_cpu_ms() - c0);
        progress(app2, pending);
    }
    {
        mui::ServiceList service(app2);
        service.kit.find("status")->text = "All";
        section(app2, service, "Service Jobs, all of the year", u"customer 12");
    }
    {
        mui::SalaryList salary(app2);
        section(app2, salary, "Salary of Mar-28", nullptr);
    }
    return 0;
}
