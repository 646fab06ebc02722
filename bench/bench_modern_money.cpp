// bench-links: ui_modern quick books
// The Modern Payment-In form at 1280 x 800 for a party with 2,000 open bills,
// in a copy (under /tmp) of the company of 50,000 parties that
// bench_modern_paint keeps under KP_BENCH_DIR ("parties50k"; made here when
// missing): the form's opening (bills read, one field each, first frame)
// and the worst of 100 frames with the pointer moving, the wheel scrolling
// the bills and bills filled and cleared with Space, with the statements the
// database ran during those frames (sqlite3_trace_v2). Aims: opening under
// 100 ms, every frame under 8 ms, no statement in a frame. Not a timed test:
// run it by hand (KP_BENCH_FRAMES=1 prints every frame).
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "bench/bench_folder.h"
#include "books/books.h"
#include "books/company_create.h"
#include "platform/canvas.h"
#include "platform/keys.h"
#include "quick/install.h"
#include "ui/modern/money_form.h"

namespace {

constexpr int kW = 1280, kH = 800, kBills = 2000;

int statements = 0;

int count_statement(unsigned, void*, void*, void*) {
    ++statements;
    return 0;
}

// The kept company of many parties, or a small new one when there is none.
std::string source_company(const std::filesystem::path& tmp) {
    const char* dir = std::getenv("KP_BENCH_DIR");
    if (dir && *dir) {
        std::ifstream kept(std::filesystem::path(dir) / "parties50k" / "path.txt");
        std::string path;
        if (kept && std::getline(kept, path) && std::filesystem::exists(path)) return path;
    }
    CompanyInfo info;
    info.name = "Money Bench Traders";
    info.fy_from = info.books_from = 20260401;
    return new_company(tmp.string(), info, 0);
}

// Gives the first debtor 2,000 sale bills in one transaction; returns it.
std::int64_t add_bills(Books& b) {
    Ledger sales;
    sales.name = "Bench Sales";
    sales.grp = b.group_id_by_name("Sales Accounts");
    const std::int64_t sales_id = b.save_ledger(sales);
    Ledger party;
    party.name = "Bench Customer With Many Bills";
    party.grp = b.group_id_by_name("Sundry Debtors");
    party.billwise = true;
    const std::int64_t id = b.save_ledger(party);
    const std::int64_t type = b.vtype_by_name("Sales")->id;
    db::Transaction tx(b.db);
    for (int i = 1; i <= kBills; ++i) {
        Voucher v;
        v.vtype = type;
        v.date = 20260401 + (i % 28);
        v.number = "B-" + std::to_string(i);
        v.party = id;
        Entry e;
        e.ledger = id;
        e.amount = 10000 + i * 7;
        BillAlloc a;
        a.kind = "New Ref";
        a.name = v.number;
        a.amount = e.amount;
        e.bills.push_back(a);
        Entry s;
        s.ledger = sales_id;
        s.amount = -e.amount;
        v.entries = {e, s};
        b.save_voucher(v);
    }
    tx.commit();
    return id;
}

struct Figures {
    double built_ms = 0, open_ms = 0, worst_ms = 0, median_ms = 0;
    std::size_t fields = 0;
    int statements = 0;
};

// Opens a Payment-In for the party (painted once), then 100 frames with the
// pointer moving, the wheel turning and, with `space`, bills filled and
// cleared.
Figures payment_frames(App& app, std::int64_t party, bool space_keys) {
    Figures out;
    plat::Canvas canvas{kW, kH};
    const plat::Rect rc{0, 52, kW - kSidebarWidth, kH};
    const auto t0 = bench::Clock::now();
    auto form = std::make_unique<mui::MoneyForm>(app, "in", 0, party);
    out.built_ms = bench::ms_since(t0);
    {
        Painter p(canvas, 1.0);
        form->paint(p, rc);
    }
    out.open_ms = bench::ms_since(t0);
    out.fields = form->kit.fields.size();
    statements = 0;
    sqlite3_trace_v2(app.books.db.handle(), SQLITE_TRACE_STMT, count_statement, nullptr);
    Key space;
    space.ch = u' ';
    std::vector<double> times;
    for (int i = 0; i < 100; ++i) {
        const auto t1 = bench::Clock::now();
        form->hover(60 + (i * 37) % (kW - kSidebarWidth - 120), 120 + (i * 53) % (kH - 200));
        if (i % 10 == 5) form->wheel(i % 20 < 10 ? 120 : -120);
        if (space_keys && i % 3 == 0) {
            form->kit.focus_key("al_B-" + std::to_string(1 + (i * 19) % kBills));
            form->key(space);  // fills or clears the bill; the amount follows
        }
        canvas.reset_state();
        Painter p(canvas, 1.0);
        form->paint(p, rc);
        const double t = bench::ms_since(t1);
        if (std::getenv("KP_BENCH_FRAMES")) std::printf("    frame %d: %.2f ms\n", i, t);
        out.worst_ms = std::max(out.worst_ms, t);
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    out.median_ms = times[times.size() / 2];
    sqlite3_trace_v2(app.books.db.handle(), 0, nullptr, nullptr);
    out.statements = statements;
    return out;
}

}  // namespace

int main() {
    quick::install();
    const std::filesystem::path tmp = std::filesystem::temp_directory_path() / "kp-bench-mmoney-copy";
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);
    const std::string source = source_company(tmp);
    const std::filesystem::path copy = tmp / "books.db";
    if (source != copy.string()) std::filesystem::copy_file(source, copy);

    App app;
    app.books.open_company(copy.string());
    app.company_open = true;
    app.classic_mode = false;
    app.today = app.books.working_date = 20260614;
    app.content_w = kW - kSidebarWidth;
    app.content_h = kH - 52;
    const auto made = bench::Clock::now();
    const std::int64_t party = add_bills(app.books);
    std::printf("Payment-In, %zu ledgers, a party of %d open bills (made in %.0f ms), %dx%d:\n",
                app.books.ledgers.size(), kBills, bench::ms_since(made), kW, kH);

    // A party without bills first: its first frame also sets up the fonts.
    Ledger plain;
    plain.name = "Bench Customer Without Bills";
    plain.grp = app.books.group_id_by_name("Sundry Debtors");
    const Figures none = payment_frames(app, app.books.save_ledger(plain), false);
    std::printf("  a party without bills: opening, first frame  %8.1f ms  (fonts set up in it)\n", none.open_ms);
    std::printf("  the same, pointer and wheel, worst of 100     %8.2f ms  (%d statements)\n", none.worst_ms,
                none.statements);
    const Figures many = payment_frames(app, party, true);
    std::printf("  2,000 bills: opening (bills read, %zu fields, first frame) %6.1f ms  (aim 100; built in %.1f ms)\n",
                many.fields, many.open_ms, many.built_ms);
    std::printf("  pointer, wheel and Space, worst of 100 frames %8.2f ms  (aim 8; median %.2f; %d statements)\n",
                many.worst_ms, many.median_ms, many.statements);
    app.books.db.close();
    std::filesystem::remove_all(tmp);
    return 0;
}
