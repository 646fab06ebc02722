// bench-links: ui_modern quick books
// The Modern quick document form at 1280 x 800 over the company of 50,000
// parties (KP_BENCH_DIR's "parties50k", worked on in a copy, so the kept
// file is never written): a 100-line sale invoice
// painted (worst of 100 frames, the statements they ran), recalculated after
// a quantity is committed (worst of 100), its party list opened (the party
// list read once) and filtered key by key (worst of 100, statements), and a
// 10-line invoice with two payments saved (worst of 20). Aims: frames and
// recalculations under 8 ms, no statement in frames and filtering, opening
// under 150 ms, a save under 30 ms. Not a timed test: run it by hand.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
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
#include "ui/modern/doc_form.h"

namespace {

constexpr int kW = 1280, kH = 800;

int statements = 0;
int count_statement(unsigned, void*, void*, void*) {
    ++statements;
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

// The kept company of 50,000 parties (made by bench_modern_paint) copied to
// a scratch file.
std::string company_copy() {
    std::string kept;
    if (const char* d = std::getenv("KP_BENCH_DIR"); d && *d) {
        std::ifstream in(std::filesystem::path(d) / "parties50k" / "path.txt");
        std::getline(in, kept);
    }
    const std::filesystem::path folder = forms_scratch().path / "mforms-copy";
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

    explicit FormBench(const std::string& path) {
        app.books.open_company(path);
        app.company_open = true;
        app.classic_mode = false;
        app.today = app.books.working_date = 20260614;
        app.content_w = kW - kSidebarWidth;
        app.content_h = kH - 52;
        if (app.books.items.size() < 100)
            for (int i = static_cast<int>(app.books.items.size()); i < 100; ++i) {
                quick::Item it;
                it.name = "Bench Item " + std::to_string(i);
                it.gst_rate = i % 3 == 0 ? 18 : 12;
                it.sale_price = 100 + i;
                quick::save_item(app.books, it);
            }
    }
    double paint(mui::DocForm& f) {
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
        party->text = app.books.ledgers.back().name;
        party->id = app.books.ledgers.back().id;
        f->party_changed();
        for (int i = 0; i < lines; ++i) {
            const int n = f->item_rows.back();
            mui::Field* item = f->kit.find(mui::row_key("i", n));
            const StockItem& s = app.books.items[static_cast<std::size_t>(i % 100)];
            item->text = s.name;
            item->id = s.id;
            f->item_changed(n);
        }
        for (int i = 0; i < pays; ++i) {
            const int n = f->pay_rows.back();
            f->kit.find(mui::row_key("pm", n))->text = "Cash";
            f->mode_changed(n);
            f->kit.find(mui::row_key("pa", n))->text = "10";
            f->recalc();
        }
        paint(*f);
        return f;
    }
};

}  // namespace

int main() {
    quick::install();
    mui::install_doc_forms();
    const std::string path = company_copy();
    FormBench b(path);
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
    double save = 0;
    std::vector<double> saves;
    for (int i = 0; i < 20; ++i) {
        auto s = b.invoice(10, 2);
        b.app.push(std::move(s));
        auto* top = dynamic_cast<mui::DocForm*>(b.app.top_screen());
        const auto t1 = bench::Clock::now();
        statements = 0;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
        top->save(0);
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        const double t = bench::ms_since(t1);
        if (std::getenv("KP_BENCH_FRAMES")) std::printf("    save %d: %.2f ms (%d statements)\n", i, t, statements);
        save = std::max(save, t);
        saves.push_back(t);
        if (b.app.top_screen() == top) std::printf("  save failed: %s\n", top->kit.error.c_str());
    }

    std::printf("Modern document form, %zu parties, %dx%d:\n", b.app.books.ledgers.size(), kW, kH);
    std::printf("  100-line invoice, worst of 100 frames          %8.2f ms  (aim 8; %d statements)\n", frame,
                frame_statements);
    std::printf("  recalculation after a quantity, worst of 100   %8.2f ms  (aim 8)\n", recalc);
    std::printf("  party list opened (built once), first frame    %8.1f ms  (aim 150; %zu choices)\n", open_ms, all);
    std::printf("  party list filtered, worst of 100 keys         %8.2f ms  (aim 8; %d statements)\n", filter,
                filter_statements);
    std::sort(saves.begin(), saves.end());
    std::printf("  10-line invoice with two payments saved, worst of 20  %6.2f ms  (aim 30; median %.2f ms,"
                " the first save %s)\n",
                save, saves[saves.size() / 2], "included");
    return 0;
}
