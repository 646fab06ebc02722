// The Modern home page: its header with the entry buttons, the five figure
// cards, six months of sales, cash, bank and stock, the month's profit with
// the ageing bar, the list cards and the latest transactions; its keys, the
// "+ Add More" menu and the reports its cards open.
#include "ui/modern/home.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

#include "app/app.h"
#include "app/joins.h"
#include "app/jobs.h"
#include "app/painter.h"
#include "app/progress_screen.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "platform/keys.h"
#include "reports/report.h"
#include "ui/classic/menu.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/mreport.h"
#include "ui/modern/openers.h"
#include "ui/modern/text.h"
#include "ui/modern/viewer.h"

namespace mui {

namespace {

// The pale shades are the grounds of the status pills, whose ink is the good, amber or bad colour.
// kCream also lies under the low-stock line.
constexpr std::uint32_t kAmber = plat::rgb(180, 106, 0);
constexpr std::uint32_t kCream = plat::rgb(255, 241, 214);
constexpr std::uint32_t kPaleGreen = plat::rgb(230, 245, 236);
constexpr std::uint32_t kPaleRed = plat::rgb(253, 236, 236);

// The right and bottom edges are left out, so two areas that touch never light together. Callers
// pass the same rectangle that they give to the click target.
bool inside(const Kit& k, int x, int y, int w, int h) {
    return k.mouse_x >= x && k.mouse_x < x + w && k.mouse_y >= y && k.mouse_y < y + h;
}

// part / whole as a percentage with one decimal: round(part x 1000 / whole)
// half away from zero, written from that whole number of tenths, so that the
// figure is rounded once, to the decimal shown (22.9 for 11,000 / 48,000).
std::string margin_text(std::int64_t part, std::int64_t whole) {
    // The product is taken in 128 bits because a large int64 amount times 1000 would overflow.
    // whole must not be zero; draw_profit() calls this only for sales of at least 1 paisa.
    const __int128 scaled = static_cast<__int128>(part) * 1000;
    __int128 q = scaled / whole;
    const __int128 r = scaled % whole;
    // Division drops the fraction towards zero, so q moves one step away from zero when the
    // remainder is at least half of whole. For 1 of 16, 1000 / 16 is 62 with remainder 8, twice 8
    // reaches 16, and the result is 6.3.
    if (r != 0 && (r < 0 ? -r : r) * 2 >= (whole < 0 ? -static_cast<__int128>(whole) : whole))
        q += (scaled < 0) != (whole < 0) ? -1 : 1;
    // The sign is set aside before the split, since -4 tenths divided by 10 gives 0 and the minus
    // of "-0.4" would be lost.
    const bool negative = q < 0;
    const __int128 tenths = negative ? -q : q;
    std::string text = std::to_string(static_cast<long long>(tenths / 10)) + "." +
                       std::to_string(static_cast<int>(tenths % 10));
    return negative ? "-" + text : text;
}

// The order is that of the ageing figures and of the colours in draw_profit(), which uses one
// index for all three.
const char* const kBucketLabels[4] = {"0-30 days", "31-60", "61-90", "90+ days"};

}  // namespace

// The reference lets a caller change the budget for the whole program. With 0 or less, gather()
// still does one step of a small company's work inside the paint.
int& home_inline_budget_ms() {
    static int budget = 50;
    return budget;
}

Home::Home(App& app) {
    attach(app);
    // The cards, rows and buttons light within their own click areas.
    lights_in_targets = true;
}

Home::~Home() = default;

// Nothing is read here: clearing loaded makes a later draw() gather again, and until then the page
// keeps the figures it has.
void Home::refresh() {
    loaded = false;
    // A gathering that never got its run starts afresh: what it read may
    // have changed since.
    if (waiting_) {
        work_.reset();
        waiting_ = false;
    }
}

// While a gathering is held in work_, the page paints its partial result, whose pending bits tell
// which parts are still to come; otherwise it paints the last figures taken. The drawing methods
// read through here so that they agree within one paint.
const HomeFigures& Home::shown() const { return work_ ? work_->result() : data; }

// A gathering ends here whether it finished in the paint, finished behind the progress screen, was
// stopped or failed. The figures may lie inside the object that work_ holds, so they must be moved
// out before work_ is reset.
void Home::take(HomeFigures&& figures) {
    data = std::move(figures);
    // The kind names read the books: once here, never while painting.
    data.recent_kind = modern_kind_names(*app, data.recent);
    loaded = true;
    work_.reset();
    if (app) app->invalidate();
}

void Home::gather() {
    ++gatherings;
    App& a = *app;
    std::shared_ptr<HomeWork> work;
    // A small company gathers inside the paint, unless that turns out slower
    // than the budget; a large one never does. The time is the window's
    // clock, the one the App's timers and messages go by (a test's stand-in
    // window moves it only when the test says). What fails here leaves the
    // page saying so (until Alt+F5 or a refresh), not a paint that asks the
    // books again and again.
    bool more = true;
    try {
        work = std::make_shared<HomeWork>(a.books, default_date(a));
        if (!work->large()) {
            const std::uint32_t begin = a.tick_count();
            const auto budget = static_cast<std::uint32_t>(std::max(0, home_inline_budget_ms()));
            StepState st;
            // A step is done before the clock is looked at, so more tells truly whether work
            // remains. The unsigned difference stays right when the tick counter wraps: from
            // 0xFFFFFFF0 to 0x10 is 32 ms.
            while ((more = work->step(st)) && static_cast<std::uint32_t>(a.tick_count() - begin) < budget) {
            }
        }
    } catch (const std::exception& e) {
        // The message goes to the profit, ageing and list cards as well as the header, so that
        // none of them reads as an honest "Nobody owes you". No branch note is set, and so draw()
        // leaves the branches card out.
        HomeFigures failed;
        failed.date = default_date(a);
        failed.page_note = not_worked_out(e.what());
        for (std::string* note : {&failed.profit_note, &failed.owes_note, &failed.best_note, &failed.ageing_note,
                                  &failed.dues_note})
            *note = failed.page_note;
        take(std::move(failed));
        return;
    }
    if (!more) {
        take(std::move(work->result()));
        return;
    }
    // The rest runs behind the progress screen; the page shows what it has
    // meanwhile and takes the figures when the run ends. The progress screen
    // goes on top, so only while this page is the top: under a pop-up (a form
    // opened before the page was first drawn) the run waits until the pop-up
    // has gone.
    work_ = work;
    waiting_ = true;
    if (a.top_screen() == this) start_run();
}

// The callbacks hold the work weakly, and the page's work_ is what keeps it alive between steps.
// When the page goes or drops the work, the step answers false and the endings do nothing, so self
// is used only while the page still exists.
void Home::start_run() {
    App& a = *app;
    // This is cleared before the run starts: otherwise the next draw() could start a second run,
    // and refresh() would throw away work that is under way.
    waiting_ = false;
    std::weak_ptr<HomeWork> weak = work_;
    Home* self = this;
    a.run_steps(
        "Working out the dashboard",
        [weak](StepState& s) {
            auto w = weak.lock();
            return w && w->step(s);
        },
        [self, weak] {
            // The local shared pointer keeps the work alive through take(), which resets work_
            // while the figures passed in still belong to that work.
            if (auto w = weak.lock()) self->take(std::move(w->result()));
        },
        [self, weak] {
            if (auto w = weak.lock()) {
                // Stopping does not throw away what was gathered: after stop() the result is taken
                // like a finished one, and the page counts as loaded, so the next paint does not
                // start over.
                w->stop();
                self->take(std::move(w->result()));
            }
        },
        "Stop working out the dashboard?");
}

void Home::draw(Painter& p, const plat::Rect& rc) {
    // Not while another run works on the books (an upgrade on entry): the
    // figures are gathered once it has ended.
    if (!loaded && !work_ && !step_run_showing(*app)) gather();
    else if (waiting_ && app->top_screen() == this && !step_run_showing(*app)) start_run();
    // x is measured from the content's left edge (rc.x1 is 0 for a page).
    const int w = rc.width();
    // The offsets below are counted from top, which already includes the scroll. Drawing and click
    // targets both use it, so they move together.
    int top = rc.y1 + 20 - scroll;
    // For a width of 1248 this gives c = 744, r = 456 and u = 389. The chart then spans 24 to 768
    // and the money card 784 to 1224, leaving 16 between them and 24 at the right edge.
    const int c = (w - 48) * 62 / 100, r = w - 48 - c, u = (w - 80) / 3;
    // A narrow page puts the buttons and the cards on more lines; what
    // follows moves down by as much.
    const int lower = draw_header(p, w, top);
    const int more = lower + draw_cards(p, w, top + lower);
    top += more;
    draw_chart(p, c, top);
    draw_money_rows(p, c, r, top);
    draw_profit(p, u, top);

    App* a = app;
    const HomeFigures& f = shown();
    draw_list_card(p, u + 40, top + 494, u, 230, "Who owes the most", f.owes,
                   f.pending & kPartOwes ? kWorkingOut : "Nobody owes you", false, f.owes_note);
    kit.add_unlit_target(u + 40, top + 494, u, 230, [a] { open_receivable_report(*a); });
    draw_list_card(p, 2 * u + 56, top + 494, u, 230, "Best selling (this month)", f.best,
                   f.pending & kPartBest ? kWorkingOut : "No sales this month yet", false, f.best_note);
    // A failed branch reading must still show its note, so a note alone is enough to bring the
    // card. With it the row is halved: at a width of 1248, e is 592 and the second card runs from
    // 632 to 1224. Without it the dues card takes the full width.
    const bool branches = !f.branches.empty() || !f.branches_note.empty();
    const int e = branches ? (w - 64) / 2 : w - 48;
    draw_list_card(p, 24, top + 740, e, 196, "Due soon (GST, TDS, PF, ESI, salary)", f.dues,
                   f.pending & kPartDues ? kWorkingOut : "Nothing due - no tax or salary to pay", false, f.dues_note);
    kit.add_unlit_target(24, top + 740, e, 196, [a] { open_stattrack_report(*a); });
    if (branches) {
        draw_list_card(p, e + 40, top + 740, e, 196, "Branches this month (profit)", f.branches, "", true,
                       f.branches_note);
        kit.add_unlit_target(e + 40, top + 740, e, 196, [a] { open_branch_summary_report(*a); });
    }
    draw_recent(p, w, top);
    const int m = std::max<int>(1, static_cast<int>(f.recent.size()));
    // The last card starts at 956 and is 66 + 40 * m high, so it ends at 1022 + 40 * m. The 20
    // above the page and 24 below make 1066. An empty list counts as one row, for its message.
    scroll_max = std::max(0, 1066 + more + 40 * m - rc.height());
}

int Home::draw_header(Painter& p, int w, int top) {
    App* a = app;
    const std::string& company = a->books.company.name;
    // The first day of the month of the figures, not of today: 20250614 gives 20250601.
    const int s = shown().date / 100 * 100 + 1;
    const std::string hello = a->user.empty() ? company : "Hello, " + a->user;
    const std::string line = !shown().page_note.empty()
                                 ? shown().page_note
                                 : "Here is how " + company + " is doing this month (" + date_text(s) + " onwards)";
    // The greeting beside the buttons when it fits there whole, else the
    // buttons on a line of their own under it.
    const bool beside = std::max(p.text_width(hello, 6), p.text_width(line, 2)) <= w - 688;
    const int text_w = beside ? w - 688 : w - 48;
    p.text(24, top, text_w, 30, hello, theme::text, 6, 'l');
    p.text(24, top + 30, text_w, 20, line, shown().page_note.empty() ? theme::muted : bad_colour(), 2, 'l');
    const int by = beside ? top + 4 : top + 60;
    const int right = beside ? w : std::min(w, 24 + 624 + 24);
    kit.button(p, right - 624, by, 120, 40, "Transfer", 3, [a] { new_journal(*a, true, 0); });
    kit.button(p, right - 494, by, 150, 40, "+ Add Sale", 2, [a] { new_doc(*a, 0, 0); });
    kit.button(p, right - 334, by, 170, 40, "+ Add Purchase", 0, [a] { new_doc(*a, 1, 0); });
    kit.button(p, right - 154, by, 130, 40, "+ Add More", 1, [a] { open_add_menu(*a); });
    // The return value is the height added by the buttons' own line, which draw() passes on to
    // everything below.
    return beside ? 0 : 56;
}

// The cards share one width, taken from the widest content, and the number in a row follows from
// it. The result is the extra height of the rows after the first, 0 when all five stand side by
// side.
int Home::draw_cards(Painter& p, int w, int top) {
    const quick::MonthFigures& f = shown().figures;
    // A figure not worked out yet says so; a page whose figures were not
    // worked out shows a dash.
    const bool working = shown().pending & kPartFigures;
    auto figure_text = [&](std::int64_t amount) -> std::string {
        if (!shown().page_note.empty()) return "-";
        return working ? kWorkingOut : money_text(amount, false);
    };
    struct Card {
        const char* title;
        std::int64_t amount;
        std::uint32_t colour;
        const char* line;
        const char* section;
    };
    const Card cards[5] = {
        {"You'll Receive", f.receivables, good_colour(), "from customers", "parties"},
        {"You'll Pay", f.payables, bad_colour(), "to suppliers", "parties"},
        {"Sale (this month)", f.sales, theme::accent, "net of returns", "sale"},
        {"Purchase (this month)", f.purchases, theme::accent, "net of returns", "purchase"},
        {"Expenses (this month)", f.expenses, kAmber, "indirect expenses", "expenses"},
    };
    // The narrowest card that shows every title, figure and line whole: as
    // many a row as fit that (the titles in the small font when that keeps
    // all five on one row).
    int need = 0, need_small = 0;
    for (const Card& card : cards) {
        const int figure = p.text_width(figure_text(card.amount), 6) + 32;
        const int rest = std::max(figure, p.text_width(card.line, 2) + 32);
        need = std::max({need, rest, p.text_width(card.title, 0) + 44});
        need_small = std::max({need_small, rest, p.text_width(card.title, 2) + 44});
    }
    const int room = w - 48;
    // The 64 is the four gaps of 16 between five cards. The normal title font is kept only when
    // all five fit on one row with it; otherwise the small font is used, even if that does not
    // save a row.
    const int title_font = 5 * need + 64 <= room ? 0 : 2;
    const int each = title_font == 0 ? need : need_small;
    // Each card but the last brings a gap, so 16 is added to the room to count them evenly. With a
    // room of 1200 and cards of 300, 1216 / 316 gives 3 a row, so 2 rows, each card 389 wide. The
    // lower bound of 1 keeps the divisions below valid on a very narrow page.
    const int per_row = std::clamp((room + 16) / (each + 16), 1, 5);
    const int rows = (5 + per_row - 1) / per_row;
    const int q = (room - (per_row - 1) * 16) / per_row;
    App* a = app;
    for (int i = 0; i < 5; ++i) {
        const Card& card = cards[i];
        const int x = 24 + (i % per_row) * (q + 16);
        const int dy = (i / per_row) * 120;
        const int y = top + 70 + dy;
        draw_card(p, x, y, q, 104);
        // The lit shape covers the whole card, so it must be painted before the stripe and the
        // texts or it would hide them.
        if (inside(kit, x, y, q, 104)) p.round_rect(x, y, q, 104, 8, theme::card, theme::hot_border);
        p.fill(x + 16, top + dy + 88, 4, 18, card.colour);
        p.text(x + 28, top + dy + 84, q - 40, 26, card.title, theme::muted, title_font, 'l');
        p.text(x + 16, top + dy + 114, q - 32, 32, figure_text(card.amount), working ? theme::faint : card.colour,
               working ? 5 : 6, 'l');
        p.text(x + 16, top + dy + 144, q - 32, 20, card.line, theme::faint, 2, 'l');
        const std::string key = card.section;
        kit.add_target(x, y, q, 104, [a, key] { a->show_section(key); });
    }
    return (rows - 1) * 120;
}

void Home::draw_chart(Painter& p, int c, int top) {
    draw_card(p, 24, top + 194, c, 280);
    p.text(44, top + 208, 300, 26, "Sales - last 6 months", theme::text, 4, 'l');
    const auto& months = shown().figures.months;
    if (shown().pending & kPartFigures) {
        p.text(64, top + 300, c - 80, 30, kWorkingOut, theme::faint, 5, 'l');
        return;
    }
    // Starting at 1 keeps the bar heights from dividing by zero when no month has sales.
    std::int64_t most = 1;
    for (const auto& m : months) most = std::max(most, m.second);
    const int base = top + 434;
    p.hline(54, c - 6, base, border_colour());
    const int n = std::max<int>(1, static_cast<int>(months.size()));
    const int z = (c - 80) / n;
    for (int i = 0; i < static_cast<int>(months.size()); ++i) {
        const std::int64_t total = months[i].second;
        // The best month gets 176 pixels and the others their part of it: 50,000 against 200,000
        // gives 44. With the tallest bar its amount starts at top + 236, just under the card's
        // title. A month with net returns counts as 0 here, so it has no bar but still shows its
        // amount.
        const int h = static_cast<int>(std::trunc(static_cast<double>(std::max<std::int64_t>(total, 0)) * 176.0 /
                                                  static_cast<double>(most)));
        const int x = 64 + i * z;
        const bool current = i + 1 == static_cast<int>(months.size());
        if (h > 0) {
            const std::uint32_t colour = current ? theme::accent : theme::hover;
            p.round_rect(x + z / 4, base - h, z / 2, h, 4, colour, colour);
        }
        p.text(x, top + 440, z, 20, months[i].first, theme::muted, 2, 'c');
        // The paise are cut off, not rounded, to keep the label short: 1234567 is shown as 1234500
        // paise.
        if (total != 0) p.text(54 + i * z, base - h - 22, z + 20, 20, format_paise(total / 100 * 100), theme::muted, 2, 'c');
    }
}

void Home::draw_money_rows(Painter& p, int c, int r, int top) {
    draw_card(p, c + 40, top + 194, r - 16, 280);
    p.text(c + 60, top + 208, r - 56, 26, "Cash, Bank and Stock", theme::text, 4, 'l');
    const quick::MonthFigures& f = shown().figures;
    struct Row {
        const char* label;
        std::int64_t amount;
        const char* section;
    };
    const Row rows[3] = {{"Cash in hand", f.cash, "cashbank"},
                         {"Bank balance", f.bank, "cashbank"},
                         {"Stock value", f.stock_value, "items"}};
    App* a = app;
    for (int i = 0; i < 3; ++i) {
        const int y = top + 250 + 56 * i;
        if (inside(kit, c + 50, y, r - 36, 52)) p.round_rect(c + 50, y, r - 36, 52, 6, theme::panel, theme::panel);
        p.text(c + 64, y, r - 64, 52, rows[i].label, theme::muted, 0, 'l');
        const bool working = shown().pending & kPartFigures;
        // The page note comes first, so a page that failed shows a dash. The minus sign is asked
        // for here, unlike on the top cards, because cash or bank can be overdrawn and no label on
        // the row says so.
        const std::string amount = !shown().page_note.empty() ? "-" : working ? kWorkingOut : money_text(rows[i].amount, true);
        p.text(c + 64, y, r - 64, 52, amount, rows[i].amount < 0 ? bad_colour() : theme::text, 4, 'r');
        const std::string key = rows[i].section;
        kit.add_target(c + 50, y, r - 36, 52, [a, key] { a->show_section(key); });
    }
    // The three rows end at top + 414, so this box fits under them inside the card without moving
    // anything. With no low item neither the box nor its click target exists.
    if (f.low_stock != 0) {
        p.round_rect(c + 56, top + 426, r - 48, 40, 6, kCream, kCream);
        p.text(c + 68, top + 426, r - 72, 40,
               std::to_string(f.low_stock) + " item(s) at or below the low-stock level", kAmber, 3, 'l');
        kit.add_target(c + 56, top + 426, r - 48, 40, [a] { a->show_section("items"); });
    }
}

// The card has two parts that become ready separately, the profit above and the ageing bar below,
// each with its own pending bit and note. The early returns concern the ageing part alone, which
// is why it is drawn last.
void Home::draw_profit(Painter& p, int u, int top) {
    const int v = u - 36;
    draw_card(p, 24, top + 494, u, 230);
    p.text(42, top + 506, v, 26, "Profit this month", theme::text, 4, 'l');
    const std::int64_t net = shown().net_profit;
    if (shown().pending & kPartProfit) {
        p.text(42, top + 544, v, 40, kWorkingOut, theme::faint, 5, 'l');
    } else if (!shown().profit_note.empty()) {
        p.text(42, top + 544, v, 40, "-", bad_colour(), 6, 'l');
        p.text(42, top + 590, v, 22, shown().profit_note, bad_colour(), 2, 'l');
    } else {
        p.text(42, top + 544, v, 40, money_text(net, true), net >= 0 ? good_colour() : bad_colour(), 6, 'l');
        const std::int64_t sales = shown().sales_total;
        // Zero or negative net sales give no percentage, and this test also keeps margin_text()
        // from dividing by zero. With sales of 48,000, a gross profit of 18,000 and a net of
        // 11,000, the line reads 37.5% and 22.9%.
        const std::string line = sales < 1 ? std::string("No sales this month yet")
                                           : "Gross margin " + margin_text(shown().gross_profit, sales) +
                                                 "%   |   Net " + margin_text(net, sales) + "% of sales";
        p.text(42, top + 590, v, 22, line, theme::muted, 2, 'l');
    }
    p.text(42, top + 620, v, 22, "Receivable by age", theme::muted, 3, 'l');
    const std::uint32_t colours[4] = {good_colour(), theme::accent, kAmber, bad_colour()};
    if (!shown().ageing_note.empty()) {
        p.text(42, top + 640, v, 24, shown().ageing_note, bad_colour(), 2, 'l');
        return;
    }
    if (shown().pending & kPartAgeing) {
        p.text(42, top + 640, v, 24, kWorkingOut, theme::faint, 5, 'l');
        return;
    }
    int x = 42;
    for (int k = 0; k < 4; ++k) {
        const int width = ageing_width(shown().ageing, k, v);
        if (width > 0) p.fill(x, top + 646, width, 12, colours[k]);
        // x moves on by the very width that was filled, so the coloured pieces join without gaps
        // and an empty age group takes no room.
        x += width;
    }
    const int l = v / 4;
    for (int k = 0; k < 4; ++k) {
        const int bx = 42 + k * l;
        p.fill(bx, top + 670, 8, 8, colours[k]);
        p.text(bx + 12, top + 662, l - 12, 20, kBucketLabels[k], theme::muted, 2, 'l');
        p.text(bx, top + 682, l - 4, 22, format_paise(shown().ageing[k]), theme::text, 3, 'l');
    }
}

void Home::draw_recent(Painter& p, int w, int top) {
    const int m = std::max<int>(1, static_cast<int>(shown().recent.size()));
    draw_card(p, 24, top + 956, w - 48, m * 40 + 66);
    p.text(44, top + 968, 300, 28, "Recent transactions", theme::text, 4, 'l');
    std::vector<Column> cols = {{"Date", 110, 'l'},   {"Type", 170, 'l'},   {"No.", 100, 'l'},
                                {"Party / Account", 0, 'l'}, {"Amount", 160, 'r'}, {"Status", 110, 'l'}};
    // The table keeps 34 clear on both sides. The fixed columns take 650, so on a page 1000 wide
    // the party column gets 932 - 650 = 282.
    fit_columns(cols, w - 68);
    // The namespace is needed: inside the class the plain name finds Home::draw_header() and hides
    // the table helper.
    mui::draw_header(p, 34, top + 1000, cols);
    if (shown().recent.empty()) {
        const bool working = shown().pending & kPartRecent;
        p.text(44, top + 1032, w - 88, 30, working ? kWorkingOut : "No transactions yet - start with + Add Sale.",
               theme::faint, 5, 'l');
        return;
    }
    App* a = app;
    int y = top + 1032;
    for (std::size_t i = 0; i < shown().recent.size(); ++i, y += 40) {
        const quick::Txn& row = shown().recent[i];
        if (kit.mouse_x >= 32 && kit.mouse_x < w - 32 && kit.mouse_y >= y && kit.mouse_y < y + 38)
            p.round_rect(32, y, w - 64, 38, 5, theme::panel, theme::panel);
        // The kind names are filled in by take(), so rows painted while a gathering still runs may
        // have none yet. The index test leaves the cell blank then instead of reading past the
        // end.
        const std::string cells[5] = {date_text(row.date), i < shown().recent_kind.size() ? shown().recent_kind[i] : "",
                                      row.number, row.party, money_text(row.amount, false)};
        int x = 34;
        for (std::size_t k = 0; k < cols.size(); ++k) {
            // The five texts match the first five columns, and the sixth holds the status pill, so
            // a new column needs this test changed too. A blank status draws no pill, and any
            // other than "Paid" or "Partial" gets the bad colour.
            if (k < 5) {
                p.text(x + 10, y, cols[k].width - 20, 38, cells[k], theme::text, 0, cols[k].align);
            } else if (!row.status.empty()) {
                if (row.status == "Paid")
                    draw_pill(p, x + 10, y + 8, row.status, good_colour(), kPaleGreen);
                else if (row.status == "Partial")
                    draw_pill(p, x + 10, y + 8, row.status, kAmber, kCream);
                else
                    draw_pill(p, x + 10, y + 8, row.status, bad_colour(), kPaleRed);
            }
            x += cols[k].width;
        }
        // The click comes after the paint, when take() may already have replaced the list, so the
        // target holds its own copy of the row and not a reference into it.
        const quick::Txn copy = row;
        kit.add_target(32, y, w - 64, 38, [a, copy] { open_voucher_modern(*a, copy); });
        p.hline(40, w - 40, y + 39, soft_line_colour());
    }
}

// Alt with a letter opens an entry form, and keys refused with false are left to the caller.
// Alt+F5 only clears loaded; the reading itself happens in draw().
bool Home::on_key(const Key& k) {
    if (k.vk == 0 || k.ctrl) return false;
    App& a = *app;
    if (k.alt) {
        switch (k.vk) {
            case 'S': new_doc(a, 0, 0); return true;
            case 'P': new_doc(a, 1, 0); return true;
            case 'I': new_money(a, "in", 0, 0); return true;
            case 'O': new_money(a, "out", 0, 0); return true;
            case 'E': new_money(a, "expense", 0, 0); return true;
            case plat::VK_F5: loaded = false; return true;
            default: return false;
        }
    }
    if (k.vk == plat::VK_F12) {
        a.show_section("settings");
        return true;
    }
    return false;
}

bool Home::key(const Key& k) {
    const bool used = MScreen::key(k);
    // Up, Down and Tab move among fields, and the page has none: they leave
    // it as it was.
    const bool moves = k.ch == 0 && !k.ctrl && !k.alt &&
                       (k.vk == plat::VK_UP || k.vk == plat::VK_DOWN || k.vk == plat::VK_TAB);
    // The flag is set afresh by every key, after the base class has handled it, so that a key
    // which did change the page is not still marked as harmless from the one before.
    still_ = moves && kit.fields.empty() && !kit.view;
    return used;
}

bool Home::wheel(int delta) {
    const int before = scroll;
    MScreen::wheel(delta);
    // A turn past either end of the page moves nothing.
    still_ = scroll == before && !kit.list_open;
    return true;
}

std::vector<plat::Rect> Home::take_changed_parts() {
    // The flag is cleared as it is read, so it speaks for one key or wheel turn only. An empty
    // list and a list with one empty rectangle are different answers: the second is given when the
    // input left the page as it was.
    if (!std::exchange(still_, false)) return {};
    return {plat::Rect{}};
}

void draw_list_card(Painter& p, int x, int y, int w, int h, const std::string& title,
                    const std::vector<HomeLine>& lines, const std::string& empty_text, bool signed_amounts,
                    const std::string& note) {
    draw_card(p, x, y, w, h);
    p.text(x + 18, y + 12, w - 36, 26, title, theme::text, 4, 'l');
    // b is the line under a row, with the row's text starting 29 above it. A note takes the place
    // of the first row and pushes the others down by 32, so lines that were gathered still show
    // under it.
    int b = y + 77;
    if (!note.empty()) {
        p.text(x + 18, y + 48, w - 36, 26, note, bad_colour(), 2, 'l');
        b += 32;
    } else if (lines.empty()) {
        p.text(x + 18, y + 48, w - 36, 26, empty_text, theme::faint, 2, 'l');
        return;
    }
    for (const HomeLine& line : lines) {
        // A row whose line would reach the card's bottom is left out. A card 230 high has lines at
        // 77, 109, 141, 173 and 205, so five rows, or four under a note; one 196 high holds four.
        if (b >= y + h) break;
        p.text(x + 18, b - 29, w - 170, 28, line.first, theme::text, 0, 'l');
        const std::uint32_t ink =
            !signed_amounts ? theme::text : line.second < 0 ? bad_colour() : good_colour();
        p.text(x + w - 160, b - 29, 142, 28, money_text(line.second, true), ink, 1, 'r');
        p.hline(x + 18, x + w - 18, b, soft_line_colour());
        b += 32;
    }
}

void open_add_menu(App& app) {
    App* a = &app;
    auto row = [a](const char* label, std::function<void()> open) {
        return std::make_pair(std::string(label), std::function<void()>([a, open] {
                                  // The menu must go first: the form is pushed on top of the
                                  // screens, so popping afterwards would remove the form and leave
                                  // the menu.
                                  a->pop();
                                  open();
                              }));
    };
    const MenuRows rows = {
        row("Payment-In", [a] { new_money(*a, "in", 0, 0); }),
        row("Payment-Out", [a] { new_money(*a, "out", 0, 0); }),
        row("Expense", [a] { open_expense(*a, false, 0); }),
        row("Asset Purchase", [a] { open_expense(*a, true, 0); }),
        row("Transfer (cash / bank / staff)  F4", [a] { new_journal(*a, true, 0); }),
        row("Journal  F7", [a] { new_journal(*a, false, 0); }),
        row("Sale Return / Credit Note", [a] { new_doc(*a, 2, 0); }),
        row("Purchase Return / Debit Note", [a] { new_doc(*a, 3, 0); }),
        row("Party", [a] { open_party_form(*a, 0, "", {}, 0); }),
        row("Item", [a] { open_item_form(*a, 0, "", {}); }),
    };
    app.push(classic::make_menu("Add", rows, true));
}

namespace {

void open_home_report(App& app, const char* key, int from, int to, const char* sub) {
    reports::RQuery q;
    q.key = key;
    q.from = from;
    q.to = to;
    q.sub = sub;
    open_mreport(app, q);
}

}  // namespace

// The report runs up to default_date(), the date the home page's figures are gathered for, and not
// to the end of the open period.
void open_receivable_report(App& app) {
    open_home_report(app, "receivable", app.period_from, default_date(app), "");
}

void open_stattrack_report(App& app) { open_home_report(app, "stattrack", app.period_from, app.period_to, ""); }

// The period is the month so far, as on the branches card: for 20250614 it runs from 20250601 to
// 20250614, whatever period the company has open.
void open_branch_summary_report(App& app) {
    const int d = default_date(app);
    open_home_report(app, "dimsum", d / 100 * 100 + 1, d, "Branch");
}

std::unique_ptr<MScreen> make_home(App& app) { return std::make_unique<Home>(app); }

}  // namespace mui
