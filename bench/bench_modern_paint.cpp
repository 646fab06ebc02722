// bench-links: ui_modern quick books
// Frames of the Modern screens at 1280 x 800 over a company of 50,000
// parties and 200 branches (built once, kept under KP_BENCH_DIR as
// "parties50k"). The list pop-up: the list field opened (its source,
// quick::party_list, asked once), a filter typed, the list scrolled with the
// keys and the wheel, and the pointer moved over it. The branches and
// tenders list and the settings hub: opened (loaded and painted once), then
// frames with the pointer moving and the wheel turning. Prints the opening
// times, the worst of 100 frames of each kind and the statements the
// database ran during those frames (counted through sqlite3_trace_v2). Aims:
// every frame under 8 ms, no statement in those frames, opening under 150 ms.
// KP_BENCH_BIG_DIR names the folder where bench_reports keeps its
// million-voucher company ("reports-big"): the branches and tenders list and
// the settings hub are then opened on it too, the file opened for reading
// only, so the kept company stays exactly as it is.
// Not a timed test: run it by hand (KP_BENCH_FRAMES=1 prints every frame).
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "bench/bench_folder.h"
#include "books/company_create.h"
#include "books/text_util.h"
#include "platform/canvas.h"
#include "platform/keys.h"
#include "quick/install.h"
#include "quick/lists.h"
#include "ui/modern/dims.h"
#include "ui/modern/helpers.h"
#include "ui/modern/settings_hub.h"
#include "ui/modern/kit.h"

namespace {

constexpr int kW = 1280, kH = 800, kParties = 50000;

bench::Scratch& mpaint_scratch() {
    static bench::Scratch s("kp-bench-mpaint-");
    return s;
}

// The company of 50,000 parties under Sundry Debtors, made when missing.
std::string parties_company() {
    const std::filesystem::path folder = mpaint_scratch().path / "parties50k";
    const std::filesystem::path kept = folder / "path.txt";
    if (mpaint_scratch().keep && std::filesystem::exists(kept)) {
        std::FILE* f = std::fopen(kept.c_str(), "r");
        char line[4096] = {0};
        if (f && std::fgets(line, sizeof line, f)) {
            std::fclose(f);
            return line;
        }
        if (f) std::fclose(f);
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    CompanyInfo info;
    info.name = "Fifty Thousand Parties";
    info.fy_from = info.books_from = 20260401;
    const std::string path = new_company(folder.string(), info, 0);
    Books b;
    b.db.open(path);
    exec_sql(b.db,
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
             "INSERT INTO ledgers(name, grp, opening, phone, state) "
             "SELECT printf('%s %s Traders %05d', "
             "  substr('Sharma Gupta Patel Reddy Iyer  Khan  Singh Das   Nair  Joshi', (i % 10) * 6 + 1, 6), "
             "  substr('AgroBuildCloth Dairy Elect', (i % 5) * 5 + 1, 5), i), "
             "  (SELECT id FROM groups WHERE name = 'Sundry Debtors'), (i % 997) * 1000, "
             "  printf('98%08d', i), 'Maharashtra' FROM n");

    if (std::FILE* f = std::fopen(kept.c_str(), "w")) {
        std::fputs(path.c_str(), f);
        std::fclose(f);
    }
    return path;
}

// The 200 branches of the list's frames (a company kept from before them
// gets them here).
void ensure_branches(const std::string& path) {
    Books b;
    b.open_company(path);
    for (int i = static_cast<int>(b.dims.size()) + 1; i <= 200; ++i) {
        Dim d;
        d.name = "Branch " + std::to_string(i);
        b.save_dim(d);
    }
}

int statements = 0;

int count_statement(unsigned, void*, void*, void*) {
    ++statements;
    return 0;
}

struct PopupBench {
    double list_ms = -1;     // the first quick::party_list, within the opening
    double options_ms = -1;  // the first answer of the source, party_list and choices made
    App app;
    mui::Kit kit;
    plat::Canvas canvas{kW, kH};

    explicit PopupBench(const std::string& path) {
        app.books.open_company(path);
        app.company_open = true;
        app.today = app.books.working_date = 20260614;
        app.content_w = kW - kSidebarWidth;
        app.content_h = kH - 52;
        kit.app = &app;
        mui::Field party;
        party.key = "party";
        party.label = "Party";
        party.kind = mui::FK_LIST_NEW;
        party.create_label = "Party";
        party.create = [](const std::string&) {};
        party.options = [this] {
            std::vector<mui::Option> out;
            const auto t0 = bench::Clock::now();
            {
                std::vector<quick::PartyRow> parties = quick::party_list(app.books, app.today);
                if (list_ms < 0) list_ms = bench::ms_since(t0);
                out.reserve(parties.size());
                for (quick::PartyRow& r : parties)
                    out.push_back({std::move(r.name), mui::money_text(r.balance), r.id, std::move(r.phone)});
            }
            if (options_ms < 0) options_ms = bench::ms_since(t0);
            return out;
        };
        kit.fields.push_back(party);
    }
    // One frame: the page, the field and the open list.
    double frame() {
        const auto t0 = bench::Clock::now();
        canvas.reset_state();
        Painter p(canvas, 1.0);
        p.fill(0, 52, kW, kH - 52, theme::page);
        kit.targets.clear();
        kit.fields[0].shown = false;
        kit.draw_field(p, "party", 40, 80, 420, 34);
        kit.draw_list(p);
        return bench::ms_since(t0);
    }
    // The worst of `n` frames, each after `step`.
    double worst(int n, const std::function<void(int)>& step) {
        double w = 0;
        for (int i = 0; i < n; ++i) {
            const auto t0 = bench::Clock::now();
            step(i);
            const double input = bench::ms_since(t0);
            const double t = input + frame();
            if (std::getenv("KP_BENCH_FRAMES")) std::printf("    frame %d: %.2f ms (input %.2f)\n", i, t, input);
            w = std::max(w, t);
        }
        return w;
    }
};

// A section screen of the App at 1280 x 800: its opening (made, loaded and
// painted once) and the worst of 100 frames with the pointer moving over it
// and the wheel turning, with the statements run during those frames.
struct ScreenFigures {
    double open_ms = 0, worst_ms = 0;
    int frame_statements = 0;
};

ScreenFigures section_frames(App& app, const std::function<std::unique_ptr<mui::MScreen>(App&)>& make) {
    ScreenFigures out;
    plat::Canvas canvas{kW, kH};
    const plat::Rect rc{0, 52, kW - kSidebarWidth, kH};
    const auto t0 = bench::Clock::now();
    std::unique_ptr<mui::MScreen> screen = make(app);
    screen->attach(app);
    {
        Painter p(canvas, 1.0);
        screen->paint(p, rc);
    }
    out.open_ms = bench::ms_since(t0);
    statements = 0;
    sqlite3_trace_v2(app.books.db.handle(), SQLITE_TRACE_STMT, count_statement, nullptr);
    for (int i = 0; i < 100; ++i) {
        const auto t1 = bench::Clock::now();
        screen->hover(40 + (i * 37) % (kW - kSidebarWidth - 80), 80 + (i * 53) % (kH - 160));
        if (i % 10 == 5) screen->wheel(i % 20 < 10 ? -120 : 120);
        canvas.reset_state();
        Painter p(canvas, 1.0);
        screen->paint(p, rc);
        const double t = bench::ms_since(t1);
        if (std::getenv("KP_BENCH_FRAMES")) std::printf("    frame %d: %.2f ms\n", i, t);
        out.worst_ms = std::max(out.worst_ms, t);
    }
    sqlite3_trace_v2(app.books.db.handle(), 0, nullptr, nullptr);
    out.frame_statements = statements;
    return out;
}

// Opens the million-voucher company kept under `folder` for reading only:
// no upgrade of an older data version, no edges stored, no default masters
// added. False when there is none.
bool open_big_for_reading(App& app, const std::string& folder) {
    const std::filesystem::path path = std::filesystem::path(folder) / "reports-big" / "books.db";
    if (!std::filesystem::exists(path)) return false;
    Books& b = app.books;
    b.db.open_read_only(path.string());
    exec_sql(b.db, "PRAGMA mmap_size=1073741824");
    b.db_path = b.company.db_path = path.string();
    b.company.name = b.get_meta("name");
    b.company.fy_from = bk::leading_int(b.get_meta("fy_from", "20260401"));
    b.company.books_from = bk::leading_int(b.get_meta("books_from", "20260401"));
    b.load_masters();
    app.company_open = true;
    app.today = b.working_date = 20280331;
    app.content_w = kW - kSidebarWidth;
    app.content_h = kH - 52;
    return true;
}

// The list and the hub on the million-voucher company: each opened twice
// (the second opening finds the stock figures remembered).
void big_company_figures() {
    const char* folder = std::getenv("KP_BENCH_BIG_DIR");
    if (!folder || !*folder) {
        std::printf("Million-voucher company: skipped (KP_BENCH_BIG_DIR not set)\n");
        return;
    }
    App app;
    if (!open_big_for_reading(app, folder)) {
        std::printf("Million-voucher company: none under %s/reports-big\n", folder);
        return;
    }
    const auto list = [](App& a) { return mui::make_dim_list(a); };
    const ScreenFigures first = section_frames(app, list);
    const ScreenFigures again = section_frames(app, list);
    std::printf("Branches & Tenders, million-voucher company (read only), this financial year:\n");
    std::printf("  opening (figures loaded, first frame)         %8.1f ms  (aim 150)\n", first.open_ms);
    std::printf("  opened again                                  %8.1f ms\n", again.open_ms);
    std::printf("  pointer and wheel, worst of 100 frames        %8.2f ms  (aim 8; %d statements)\n",
                first.worst_ms, first.frame_statements);
    const ScreenFigures hub = section_frames(app, [](App& a) { return mui::make_settings(a); });
    std::printf("Settings hub, million-voucher company:\n");
    std::printf("  opening (states read, first frame)            %8.1f ms  (aim 150)\n", hub.open_ms);
    std::printf("  pointer and wheel, worst of 100 frames        %8.2f ms  (aim 8; %d statements)\n", hub.worst_ms,
                hub.frame_statements);
}

}  // namespace

int main() {
    quick::install();
    const std::string path = parties_company();
    ensure_branches(path);
    PopupBench b(path);
    sqlite3* db = b.app.books.db.handle();

    // The form is on the screen before its field takes the focus: its first
    // paint (fonts loaded) is not part of the opening.
    b.frame();
    const auto t0 = bench::Clock::now();
    b.kit.focus(0);
    const double focus_ms = bench::ms_since(t0);
    b.frame();
    const double open_ms = bench::ms_since(t0);
    const std::size_t all = b.kit.choices.size();

    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
    const std::u16string typed = u"sharma tra";
    Key ch;
    const double typing = b.worst(100, [&](int i) {
        // Types the filter, clears it with Backspace, and types it again.
        const int at = i % 20;
        if (at < 10) {
            ch.ch = typed[static_cast<std::size_t>(at)];
            b.kit.field_key(ch);
        } else {
            b.kit.field_key(key_of(plat::VK_BACK));
        }
    });
    const int typing_statements = statements;
    b.kit.filter = "sharma";
    b.kit.open_list();
    const std::size_t narrowed = b.kit.choices.size();
    const double scrolling = b.worst(100, [&](int i) {
        if (i % 2)
            b.kit.field_key(key_of(plat::VK_NEXT));
        else
            b.kit.list_scroll += 3;  // a wheel turn
    });
    const int scrolling_statements = statements - typing_statements;
    const double hovering = b.worst(100, [&](int i) {
        b.kit.mouse_x = kW - 300;
        b.kit.mouse_y = 90 + (i * 7) % (kH - 120);
    });
    const int hovering_statements = statements - typing_statements - scrolling_statements;
    sqlite3_trace_v2(db, 0, nullptr, nullptr);

    std::printf("Modern list pop-up, %d parties, %dx%d:\n", kParties, kW, kH);
    std::printf("  opening (party_list asked once, first frame)  %8.1f ms  (aim 150; %zu choices)\n", open_ms, all);
    std::printf("    of which the first quick::party_list         %8.1f ms\n", b.list_ms);
    std::printf("    of which the source's whole answer           %8.1f ms\n", b.options_ms);
    std::printf("    of which the list opened, before painting    %8.1f ms\n", focus_ms);
    std::printf("  typing a filter, worst of 100 frames          %8.2f ms  (aim 8; %d statements)\n", typing,
                typing_statements);
    std::printf("  scrolling (\"sharma\": %zu rows), worst of 100   %8.2f ms  (aim 8; %d statements)\n", narrowed,
                scrolling, scrolling_statements);
    std::printf("  hovering, worst of 100 frames                 %8.2f ms  (aim 8; %d statements)\n", hovering,
                hovering_statements);

    const ScreenFigures dims = section_frames(b.app, [](App& a) { return mui::make_dim_list(a); });
    std::printf("Branches & Tenders, 200 branches:\n");
    std::printf("  opening (figures loaded, first frame)         %8.1f ms  (aim 150)\n", dims.open_ms);
    std::printf("  pointer and wheel, worst of 100 frames        %8.2f ms  (aim 8; %d statements)\n", dims.worst_ms,
                dims.frame_statements);
    const ScreenFigures hub = section_frames(b.app, [](App& a) { return mui::make_settings(a); });
    std::printf("Settings hub:\n");
    std::printf("  opening (states read, first frame)            %8.1f ms  (aim 150)\n", hub.open_ms);
    std::printf("  pointer and wheel, worst of 100 frames        %8.2f ms  (aim 8; %d statements)\n", hub.worst_ms,
                hub.frame_statements);
    big_company_figures();
    return 0;
}
