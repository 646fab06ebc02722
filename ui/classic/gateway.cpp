// The classic home menu: its 23 rows with fixed hot keys, the company panel,
// the card drawing shared with the menus opened from it, the keys (F2 date,
// Alt+F2 period, Alt+C master creation, Esc quit) and clicks.
#include "ui/classic/gateway.h"

#include <sqlite3.h>

#include <array>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "ui/classic/input_forms.h"
#include "ui/classic/navigation.h"

namespace {

// Shift is not tested here, so Shift with an arrow, Enter or Esc still counts as plain.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// What the date of the last voucher was read under: the database object, its
// open generation, its rolled-back savepoints and its total change count. Any
// write through the connection (a voucher saved, deleted, imported) moves the
// change count, so the date is read again only after the books changed.
struct LastEntryCache {
    // Only the address is compared, and nothing is read through it. The null default cannot match
    // a real database, so the first call after start or after a reset always queries.
    const db::Database* db = nullptr;
    std::uint64_t generation = 0;
    std::uint64_t rollbacks = 0;
    std::int64_t changes = -1;
    int date = 0;
};
// One record serves every Gateway and every direct caller of last_entry_date(). It holds one
// database at a time, and access is not locked.
LastEntryCache last_entry;

}  // namespace

namespace classic {

// Tests the flag and the database together, since both must hold before an action may touch the
// books. It has already shown the message when it returns false, so callers just return.
bool require_company(App& app) {
    if (app.company_open && app.books.db.is_open()) return true;
    app.show_message("No company is open", true);
    return false;
}

// Returns 0 both for a closed database and for books without vouchers. The panel calls this on
// every paint, which stays cheap because the query runs only when one of the four remembered
// values differs.
int last_entry_date(App& app) {
    db::Database& d = app.books.db;
    if (!d.is_open()) return 0;
    const std::int64_t changes = d.changes();
    if (last_entry.db != &d || last_entry.generation != d.generation() || last_entry.rollbacks != d.rollbacks() ||
        last_entry.changes != changes) {
        // MAX over an empty table gives NULL, which COALESCE turns into the 0 that the panel shows
        // as "No Vouchers Entered". The query comes before the key fields are stored, so if it
        // throws, the old key stays and the next call tries again.
        last_entry.date = static_cast<int>(db::query_int(d, "SELECT COALESCE(MAX(date),0) FROM vouchers"));
        last_entry.db = &d;
        last_entry.generation = d.generation();
        last_entry.rollbacks = d.rollbacks();
        last_entry.changes = changes;
    }
    return last_entry.date;
}

void forget_last_entry_date() { last_entry = {}; }

std::string weekday_name(int date) {
    // The table starts at Thursday because it is indexed by the day number modulo 7, and 1 January
    // 1970, day 0 of the usual count, was a Thursday.
    static const std::array<const char*, 7> names = {"Thursday", "Friday",  "Saturday", "Sunday",
                                                     "Monday",   "Tuesday", "Wednesday"};
    int r = days_from_date(date) % 7;
    // In C++ the remainder takes the sign of the dividend: day -1 gives -1, which becomes 6,
    // Wednesday, the day before Thursday. Without this, earlier dates would index before the
    // array.
    if (r < 0) r += 7;
    return names[r];
}

std::unique_ptr<Gateway> make_gateway(App& app) {
    // Throws where require_company() would show a message, so the caller must have checked for a
    // company first.
    if (!app.company_open || !app.books.db.is_open()) throw std::runtime_error("No company is open");
    auto g = std::make_unique<Gateway>();
    // Must be set before build(), whose row actions copy this pointer and whose inventory test
    // reads through it.
    g->app = &app;
    g->build();
    return g;
}

}  // namespace classic

// ---- shared drawing ---------------------------------------------------------------

int home_row_height(const MenuItem& row) {
    // The 26 for a selectable row is repeated as a literal in click(), and move() sizes its
    // rectangles from it. Change them together.
    if (!row.heading) return 26;
    return row.label.empty() ? 10 : 34;
}

// The card is drawn 8 taller than h, after its shadow so that it covers most of it. The title
// takes y + 4 to y + 36, which is where paint() and click() place the first row.
void draw_menu_card(Painter& p, int x, int y, int w, int h, const std::string& title) {
    p.round_rect(x + 2, y + 4, w, h + 8, 14, theme_shadow);
    p.round_rect(x, y, w, h + 8, 14, theme_card, theme_border);
    p.text(x + 22, y + 4, w - 44, 32, title, theme_text, 4, 'l');
}

// The rule starts 10 past the end of the label (22 of indent plus the text width plus 10), so it
// never runs through the words.
void draw_menu_heading(Painter& p, int x, int y, int w, const MenuItem& row) {
    p.text(x + 22, y + 10, w - 44, 20, row.label, theme_muted, 3, 'l');
    p.hline(x + p.text_width(row.label, 3) + 32, x + w - 22, y + 20, theme_border);
}

void gateway_info_panel(Painter& p, App& app, int x, int w, int y) {
    p.text(x, y, w, 20, "CURRENT PERIOD", theme_accent, 1, 'l');
    p.round_rect(x + 1, y + 25, w, 108, 12, theme_shadow);
    p.round_rect(x, y + 22, w, 108, 12, theme_card, theme_border);
    // A zero app.today means no current date is set, and the working date of the books stands in.
    // change_date() uses the same fallback.
    const int today = app.today ? app.today : app.books.working_date;
    const int last = classic::last_entry_date(app);
    const std::array<std::pair<const char*, std::string>, 4> pairs = {{
        {"CURRENT PERIOD", date_text(app.period_from) + " to " + date_text(app.period_to)},
        {"CURRENT DATE", classic::weekday_name(today) + ", " + date_text(today)},
        {"BOOKS BEGINNING FROM", date_text(app.books.company.books_from)},
        {"DATE OF LAST ENTRY", last ? date_text(last) : std::string("No Vouchers Entered")},
    }};
    // The four pairs fill a grid of two by two, left to right and then down. With w = 340, half is
    // 150, so pair 3 lands at x + 170, y + 74.
    const int iw = w - 40, half = iw / 2;
    for (int i = 0; i < 4; ++i) {
        const int px = x + 20 + (i % 2 ? half : 0);
        const int py = y + 32 + (i / 2) * 42;
        p.text(px, py, half - 12, 16, pairs[i].first, theme_faint, 2, 'l');
        p.text(px, py + 16, half - 12, 24, pairs[i].second, theme_accent_dark, 4, 'l');
    }
}

// ---- Gateway ------------------------------------------------------------------------

void Gateway::build() {
    row_tops_.clear();  // the rows' heights may change with them
    // The actions capture the App and not this menu, so they stay valid even if the menu is gone
    // by the time they run.
    App* a = app;
    // Returns an action holding its own copies of key and sub, since the strings passed here are
    // gone when the row is chosen.
    auto report = [a](const std::string& key, const std::string& sub = {}) {
        return [a, key, sub] { classic::open_report(*a, key, sub); };
    };
    auto row = [](const char* label, char hot, std::function<void()> action) {
        MenuItem m;
        m.label = label;
        m.hotkey = hot;
        m.action = std::move(action);
        return m;
    };
    auto heading = [](const char* label) {
        MenuItem m;
        m.label = label;
        m.heading = true;
        return m;
    };
    // Hot keys must differ from one another: key() runs the first row that matches, so a repeated
    // letter would leave the later row reachable only by arrows or click. Row 0 is a heading,
    // which is why the selection starts at 1.
    items = {
        heading("MASTERS"),
        row("Create", 'C', [a] { classic::masters_menu(*a, false); }),
        row("Alter", 'A', [a] { classic::masters_menu(*a, true); }),
        row("Chart of Accounts", 'H', report("coa")),
        heading("TRANSACTIONS"),
        row("Accounting Vouchers", 'V', [a] { classic::open_last_vtype(*a, "acc", "Sales"); }),
        row("Inventory Vouchers", 'T', [a] { classic::open_last_vtype(*a, "inv", "Stock Journal"); }),
        row("Day Book", 'K', report("daybook")),
        heading("REPORTS"),
        row("Balance Sheet", 'B', report("bs")),
        row("Profit & Loss A/c", 'P', report("pl")),
        row("Stock Summary", 'S', report("stock")),
        row("Ratio Analysis", 'R', report("ratio")),
        row("Display More Reports", 'D',
            [a] {
                if (classic::require_company(*a)) a->push(classic::display_more_reports(*a));
            }),
        heading("PLENAR"),
        row("Branches & Tenders", 'N', [a] { classic::open_dims_tally(*a); }),
        row("Branch-wise Summary", 'W', report("dimsum", "Branch")),
        row("Work in Branch / Tender (Ctrl+B)", 'I', [a] {
            if (classic::require_company(*a)) a->pick_view();
        }),
        row("Salary (Employees, Slips, Payments)", 'Y', [a] { classic::open_salary_menu(*a); }),
        row("Statutory Tracker and ITC", 'X', [a] { classic::open_statutory_menu(*a); }),
        row("Group Reports", 'U', [a] { classic::open_group_reports(*a); }),
        heading(""),
        row("Quit", 'Q', [a] { classic::quit_question(*a); }),
    };
    // Rows are found by label, so renaming one in the list above means renaming it here too. They
    // are blanked and not erased, which keeps every index, and so the selection, on the same row.
    // The card gets 32 shorter, as two rows go from 26 to 10.
    if (app && !app->books.company.f_inventory) {
        for (MenuItem& m : items)
            if (m.label == "Inventory Vouchers" || m.label == "Stock Summary") {
                // The hot key and action stay on the row. It is the heading flag set next that
                // makes key(), run() and click() pass over it.
                m.label.clear();
                m.heading = true;
            }
    }
    // The selection never rests on a row that became a spacer.
    if (current <= 0 || current >= static_cast<int>(items.size())) current = 1;
    // row_tops_ was emptied above, so this move only shifts the selection and records no changed
    // rectangles.
    if (items[current].heading) move(1);
}

void Gateway::refresh() {
    // Coming back to the home menu reads the date of the last entry again,
    // whatever wrote to the books meanwhile.
    classic::forget_last_entry_date();
    // Rebuilding also applies a change of the inventory feature made while another screen was on
    // top. The selection is kept unless its row became a spacer.
    build();
}

// Up and Down change the look of two rows only: the one left and the one
// chosen.
void Gateway::move(int step) {
    const int was = current;
    current = next_selectable(items, current, step);
    changed_.clear();
    const int n = static_cast<int>(row_tops_.size());
    // The tops are usable only if a paint has run since the last build(), which the equal counts
    // show. Otherwise, or if the selection did not move, the list of changed parts stays empty.
    if (current == was || n != static_cast<int>(items.size()) || was < 0 || was >= n || current < 0 || current >= n)
        return;
    // Each rectangle covers the row of 26 with a margin of 2 above and below: a row top of 100
    // gives 98 to 128.
    for (const int i : {was, current})
        changed_.push_back({panel_x, row_tops_[static_cast<std::size_t>(i)] - 2, panel_x + card_w_,
                            row_tops_[static_cast<std::size_t>(i)] + 28});
}

// Hands the list over and leaves it empty, so a second call returns nothing until another move.
std::vector<plat::Rect> Gateway::take_changed_parts() { return std::exchange(changed_, {}); }

void Gateway::run(int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    // A row blanked for want of inventory is a spacer: it opens nothing.
    if (items[index].heading) return;
    // The action is copied because running it can lead to build(), which replaces items and would
    // destroy the function while it runs.
    std::function<void()> action = items[index].action;
    if (action) action();
}

// Of these keys, key() below handles only F2 and Alt+F2. It returns false for F3, F5 and F11,
// leaving them to its caller.
std::vector<KeyButton> Gateway::side_keys() {
    return {key_button("F2", "Date", plat::VK_F2),
            key_button("Alt+F2", "Period", plat::VK_F2, false, true),
            key_button("Alt+F3", "Alter Company", plat::VK_F3, false, true),
            key_button("", "", 0),
            key_button("Alt+F5", "Refresh", plat::VK_F5, false, true),
            key_button("F11", "Features", plat::VK_F11)};
}

std::vector<KeyButton> Gateway::bottom_keys() {
    KeyButton quit;
    quit.key = "Q";
    quit.caption = "Quit";
    // The button is labelled Q but carries Escape. Both lead to quit_question(), the letter
    // through the hot key of the Quit row.
    quit.vk = plat::VK_ESCAPE;
    KeyButton shut;
    shut.key = "Ctrl+F3";
    shut.caption = "Shut Company";
    shut.vk = plat::VK_F3;
    shut.ctrl = true;
    KeyButton mode;
    mode.key = "Ctrl+Alt+T";
    mode.caption = "Modern mode";
    mode.vk = -4;
    return {quit, shut, mode};
}

void Gateway::paint(Painter& p, const plat::Rect& rc) {
    if (items.empty()) build();
    const int L = rc.x1, T = rc.y1, W = rc.width(), H = rc.height();
    p.fill(L, T, W, H, theme_page);
    // The left 65 percent holds the panel and the rest the card. With W = 1000, LW is 650, A is
    // 350, CW is 326 and the card starts at L + 662.
    const int LW = W * 65 / 100;
    const int A = W - LW;
    const int CW = std::min(A - 24, 340);
    // The 50 is 36 for the title and 14 below the rows. With all 23 rows shown, the rows add 614
    // and CH is 664.
    int CH = 50;
    for (const MenuItem& m : items) CH += home_row_height(m);
    panel_x = L + LW + (A - CW) / 2;
    // Centred only when more than 21 is to spare, so the top margin is never under 10. In a lower
    // window the card starts at 10 and may run past the bottom.
    panel_y = H - CH > 21 ? T + (H - CH) / 2 : T + 10;
    // Below a width of 425 the left part is too narrow, and only the card is drawn.
    if (LW > 275) gateway_info_panel(p, *app, L + 20, LW - 36, T + 16);
    draw_menu_card(p, panel_x, panel_y, CW, CH, "Home");
    int y = panel_y + 36;
    // A full paint draws every row afresh, so rectangles left from an earlier move no longer
    // matter.
    changed_.clear();
    card_w_ = CW;
    row_tops_.clear();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const MenuItem& m = items[i];
        // Headings and spacers get a top too, so that row_tops_ has the same indexes as items, as
        // move() requires.
        row_tops_.push_back(y);
        if (!m.heading) draw_menu_row(p, panel_x, y, CW, m, m.hotkey, i == current);
        else if (!m.label.empty()) draw_menu_heading(p, panel_x, y, CW, m);
        y += home_row_height(m);
    }
}

void Gateway::change_date() {
    App* a = app;
    const int today = app->today ? app->today : app->books.working_date;
    auto form = classic::make_input(*app, "Change Current Date", "Date", date_text(today), [a](const std::string& text) {
        // The reference date is read again on submit, not taken from when the form opened. A
        // result of 0 means the text was no date, and nothing is changed.
        const int d = classic::parse_date_text(text, a->today ? a->today : a->books.working_date);
        if (d == 0) {
            a->show_message("Invalid date", true);
            return;
        }
        // Stored with the company before the values in memory change, so an exception from the
        // write leaves the session on the old date.
        a->books.set_meta("today", std::to_string(d));
        a->books.working_date = d;
        a->today = d;
        // Only the end of the period is stretched. With a period to 20250331, the date 20250415
        // moves the end to 20250415, while an earlier date leaves the period alone.
        if (a->period_to < d) a->period_to = d;
    });
    app->push(std::move(form));
}

bool Gateway::key(const Key& k) {
    changed_.clear();
    if (items.empty()) build();
    // A typed character is consumed even when no row has it as a hot key. Both sides are lowered
    // first, so "b" and "B" open the same row.
    if (k.ch != 0) {
        const char16_t c = k.ch;
        const char16_t lc = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const MenuItem& m = items[i];
            // Spacers (and the rows blanked without inventory) take no hot key.
            if (m.heading || m.hotkey == 0 || !m.action) continue;
            if (static_cast<char16_t>(lower_ascii(m.hotkey)) == lc) {
                // Set before the action runs, so the menu shows this row selected when the user
                // comes back.
                current = i;
                run(i);
                break;
            }
        }
        return true;
    }
    switch (k.vk) {
    case plat::VK_DOWN:
    case plat::VK_UP:
        if (!plain(k)) return false;
        move(k.vk == plat::VK_DOWN ? 1 : -1);
        return true;
    case plat::VK_RETURN:
        if (!plain(k)) return false;
        run(current);
        return true;
    case plat::VK_ESCAPE:
        if (!plain(k)) return false;
        classic::quit_question(*app);
        return true;
    // Reached only when the key carries no character. A plain "c" is caught above by the hot key
    // of the Create row, which opens the same menu.
    case 'C':
        if (!k.alt || k.ctrl) return false;
        classic::masters_menu(*app, false);
        return true;
    case plat::VK_F2:
        if (k.ctrl) return false;
        // Returns true although nothing opened: the message has been shown and the key counts as
        // handled.
        if (!classic::require_company(*app)) return true;
        if (k.alt) {
            if (auto s = classic::make_period(*app, &app->period_from, &app->period_to, {})) app->push(std::move(s));
        } else {
            change_date();
        }
        return true;
    default: return false;
    }
}

bool Gateway::click(int x, int y) {
    if (x < panel_x) return false;
    // Walks the rows from the same start and with the same heights as paint(), so the two must
    // change together. With panel_y = 100, MASTERS spans 136 to 169 and Create 170 to 195. A click
    // on a heading or spacer matches nothing and returns false.
    int y0 = panel_y + 36;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const MenuItem& m = items[i];
        if (!m.heading && y >= y0 && y < y0 + 26) {
            current = i;
            run(i);
            return true;
        }
        y0 += home_row_height(m);
    }
    return false;
}
