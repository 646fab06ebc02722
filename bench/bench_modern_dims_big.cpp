// bench-links: ui_modern quick books
// Branches & Tenders at 1280 x 800 on a copy of the million-voucher company
// that bench_reports keeps in KP_BENCH_DIR/reports-big (the kept company is
// only read: the copy lives in the temp folder and goes at the end). First
// as the company is (every godown the head office's), then with two branches
// holding a godown each, so that the head office's walk no longer reads every
// godown's lines. For each: the first opening of a session (made, figures
// worked out - behind the progress screen when the list runs in steps - and
// painted), the largest step of it, the opening again in the same session,
// the first opening of a later session (the company opened again), and the
// worst of 100 frames with the pointer moving and the wheel turning, with the
// statements those frames ran (sqlite3_trace_v2). Aims: opening under
// 150 ms, no step over 100 ms, frames under 8 ms, no statement in a frame.
// Not a timed test: run it by hand (KP_BENCH_FRAMES=1 prints every step,
// KP_BENCH_ONLY_PLAIN=1 leaves the company with branches out).
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/painter.h"
#include "app/progress_screen.h"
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

struct Opening {
    double open_ms = 0, largest_step_ms = 0;
    int steps = 0;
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
        auto made = mui::make_dim_list(app);
        list = dynamic_cast<mui::DimList*>(made.get());
        app.push(std::move(made));
        const bool each = std::getenv("KP_BENCH_FRAMES") != nullptr;
        o.largest_step_ms = paint(*list);
        if (each) std::printf("    first paint: %.1f ms\n", o.largest_step_ms);
        while (auto* ps = dynamic_cast<ProgressScreen*>(app.top_screen())) {
            const auto t1 = bench::Clock::now();
            ps->run_slice();
            const double t = bench::ms_since(t1);
            if (each) std::printf("    step %d: %.1f ms\n", o.steps + 1, t);
            o.largest_step_ms = std::max(o.largest_step_ms, t);
            ++o.steps;
        }
        if (app.top_screen() == list) {
            const double t = paint(*list);
            if (each) std::printf("    paint after the steps: %.1f ms\n", t);
            o.largest_step_ms = std::max(o.largest_step_ms, t);
        }
        o.open_ms = bench::ms_since(t0);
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
    std::printf("  %-44s %8.1f ms  (%d steps; largest step %.1f ms)\n", what, o.open_ms, o.steps, o.largest_step_ms);
}

// The list opened in a session of the App on `path`, then again; the
// company opened again for a later session.
void measure(const std::string& path, const char* title) {
    std::printf("%s (%s):\n", title, path.c_str());
    mui::DimList* list = nullptr;
    for (int session = 0; session < 2; ++session) {
        App app;
        bench::open_modern_app(app, path, kW, kH);
        bench::forget_remembered_figures();
        DimsBench b{app};
        print_opening(session == 0 ? "first opening" : "first opening of a later session", b.open(list));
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
    const std::string kept = bench::big_company_path();
    if (kept.empty()) {
        std::fprintf(stderr, "Set KP_BENCH_DIR and run bench_reports first: it builds the 1,000,000-voucher company\n");
        return 1;
    }
    quick::install();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kp-bench-mdims-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "books.db").string();
    std::filesystem::copy_file(kept, path);
    measure(path, "Branches & Tenders, this financial year, every godown the head office's");
    if (!std::getenv("KP_BENCH_ONLY_PLAIN")) {
        add_branches(path);
        measure(path, "Branches & Tenders, this financial year, two branches with a godown each");
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
