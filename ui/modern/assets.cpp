// The Fixed Assets section: the period field, the three figures, the asset
// register and the asset purchases of the period, with their click targets
// and keys. Everything is read once per change of the period or refresh.
#include "ui/modern/assets.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "platform/keys.h"
#include "quick/assets.h"
#include "quick/expense.h"
#include "ui/modern/asset_book.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/mreport.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

enum AssetFont : int { kAssetBodyFont = 0, kAssetBoldFont = 1, kAssetTitleFont = 4, kAssetNoteFont = 5, kAssetFigureFont = 6 };

constexpr int kAssetRowStep = 34;  // one row, divider included

// Sets each column of a width to what its title and widest cell need (the
// cells of a column are figures, dates or short texts: the longest is the
// widest), the columns of width 0 keep sharing what is left; then lays them
// out in `width` (fit_columns_to), least 140 for a shared column. Measured
// in the bold font, which some columns are drawn in.
void fit_to_cells(Painter& p, std::vector<Column>& cols, const std::vector<std::vector<std::string>>& cells,
                  int width) {
    for (std::size_t c = 0; c < cols.size(); ++c) {
        if (cols[c].width == 0) continue;
        const std::string* longest = nullptr;
        for (const std::vector<std::string>& row : cells)
            if (c < row.size() && (!longest || row[c].size() > longest->size())) longest = &row[c];
        cols[c].width = column_need(p, cols[c].title, {longest ? *longest : std::string()}, kAssetBoldFont);
    }
    fit_columns_to(cols, width, 140);
}

std::int64_t held_sum(__int128 v) {
    constexpr __int128 hi = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::clamp<__int128>(v, -hi, hi));
}

// A row under the pointer gets the soft highlight.
void hover_row(Painter& p, const Kit& kit, int x0, int y, int w) {
    if (kit.mouse_x > x0 + 27 && kit.mouse_x < x0 + w - 28 && kit.mouse_y >= y && kit.mouse_y < y + 32)
        p.round_rect(x0 + 28, y, w - 56, 32, 5, theme::panel, theme::panel);
}

}  // namespace

Assets::Assets(App& app) {
    attach(app);
    Field f;
    f.key = "period";
    f.text = "This Financial Year";
    f.kind = FK_LIST;
    f.panel = false;
    f.options = [] { return period_options(); };
    f.on_change = [this](Field&) { loaded = false; };
    kit.fields.push_back(std::move(f));
}

Assets::~Assets() = default;

void Assets::load() {
    if (reading_) return;
    int from = 0, to = 0;
    period_dates(*app, kit.value("period"), from, to);
    // "All" runs to 99991231; no voucher lies past 29991231, and up to that
    // date the balances come from the monthly summary, not from every entry.
    to = std::min(to, 29991231);
    auto work = std::make_shared<AssetsLoad>(app->books, from, to);
    stopped_ = false;
    // A large company is read behind the progress screen (once the section
    // is on top); the section shows its empty frame meanwhile.
    if (app->top_screen() == this && voucher_id_count(app->books) >= assets_step_vouchers()) {
        reading_ = true;
        loaded = true;
        std::weak_ptr<bool> alive = alive_;
        app->run_steps(
            "Reading the fixed assets", [work](StepState& st) { return work->step(st); },
            [this, alive, work] {
                if (alive.expired()) return;
                reading_ = false;
                take(*work);
            },
            [this, alive] {
                if (alive.expired()) return;
                reading_ = false;
                AssetsLoad none(app->books, 0, 0);
                take(none);
                stopped_ = true;
            },
            "Stop reading the fixed assets?");
        AssetsLoad none(app->books, 0, 0);
        take(none);
        return;
    }
    StepState st;
    while (work->step(st)) {
    }
    take(*work);
}

const char* Assets::empty_note(const char* none) const {
    // An unread list is not an empty one.
    if (reading_) return "Reading...";
    if (stopped_) return "Stopped - not read (Ctrl+R reads again)";
    return none;
}

void Assets::take(AssetsLoad& work) {
    rows = std::move(work.rows);
    purchases = std::move(work.purchases);
    __int128 value = 0, added = 0, book = 0;
    register_cells_.clear();
    for (const quick::AssetRow& r : rows) {
        value += static_cast<__int128>(r.opening) + r.additions;
        added += r.additions;
        book += r.closing;
        register_cells_.push_back({r.name, r.first_addition ? date_text(r.first_addition) : std::string("-"),
                                   money_text(r.opening), money_text(r.additions), money_text(r.disposals),
                                   money_text(r.closing),
                                   r.dep_rate != 0 ? num_text(r.dep_rate) + "% " + r.dep_method : std::string("-")});
    }
    purchase_cells_.clear();
    for (const quick::Txn& t : purchases)
        purchase_cells_.push_back({date_text(t.date), t.number, t.party, money_text(t.amount)});
    total_value = held_sum(value);
    total_added = held_sum(added);
    total_book = held_sum(book);
    loaded = true;
}

bool Assets::on_key(const Key& k) {
    if (k.ch != 0) return false;
    if ((k.vk == 'N' && k.alt && !k.ctrl) || (k.vk == plat::VK_INSERT && !k.ctrl && !k.alt)) {
        open_expense(*app, true, 0);
        return true;
    }
    if (k.vk == 'R' && k.ctrl && !k.alt) {
        if (reading_) return true;
        loaded = false;
        return true;
    }
    return false;
}

void Assets::draw(Painter& p, const plat::Rect& rc) {
    if (!loaded) load();
    const int x0 = rc.x1, top = rc.y1, w = rc.width(), h = rc.height();
    App* a = app;
    kit.draw_field(p, "period", x0 + 20, top + 16, 220, 34);
    kit.button(p, x0 + w - 260, top + 32, 240, 40, "+ Add Asset Purchase", 0, [a] { open_expense(*a, true, 0); });

    const struct {
        std::string label;
        std::int64_t value;
        std::uint32_t ink;
    } figures[3] = {{"Assets (" + std::to_string(rows.size()) + ")", total_value, accent_colour()},
                    {"Bought in this period", total_added, accent_colour()},
                    {"Book value", total_book, good_colour()}};
    // The cards share the width (260 at most), so none runs past the page.
    const int card_w = std::min(260, (w - 40 - 2 * 16) / 3);
    for (int i = 0; i < 3; ++i) {
        const int x = x0 + 20 + i * (card_w + 16);
        draw_card(p, x, top + 90, card_w, 78);
        p.text(x + 16, top + 100, card_w - 32, 22, figures[i].label, theme::muted, kAssetBodyFont, 'l');
        p.text(x + 16, top + 124, card_w - 32, 32, money_text(figures[i].value), figures[i].ink, kAssetFigureFont,
               'l');
    }

    const int r = h - 200;
    int hr = r * 55 / 100;
    if (hr <= 150) hr = 150;
    const int hp = r - hr - 14;
    draw_register(p, x0, top, w, hr);
    draw_purchases(p, x0, top + 184 + hr + 14, w, hp);
}

// The rows of one card from y while a whole row fits above its bottom less 5,
// the empty note when there are none: row i shows cells[i] (font 1 in the
// column `bold` and in `also_bold`) and its click runs open(i).
void Assets::draw_rows(Painter& p, const Table& t) {
    const int x0 = t.x0, w = t.w;
    int y = t.y;
    if (y + kAssetRowStep >= t.bottom - 5) return;  // no room for one row
    if (t.cells.empty()) {
        p.text(x0 + 40, y + 4, w - 80, 30, t.empty_note, theme::faint, kAssetNoteFont, 'l');
        return;
    }
    for (std::size_t i = 0; i < t.cells.size() && y + kAssetRowStep < t.bottom - 5; ++i, y += kAssetRowStep) {
        hover_row(p, kit, x0, y, w);
        int x = x0 + 30;
        for (std::size_t c = 0; c < t.cols.size(); ++c) {
            const bool bold = static_cast<int>(c) == t.bold || static_cast<int>(c) == t.also_bold;
            p.text(x + 10, y, t.cols[c].width - 20, 32, t.cells[i][c], theme::text,
                   bold ? kAssetBoldFont : kAssetBodyFont, t.cols[c].align);
            x += t.cols[c].width;
        }
        kit.add_target(x0 + 28, y, w - 56, 32, [open = t.open, i] { open(i); });
        p.hline(x0 + 34, x0 + w - 34, y + 33, soft_line_colour());
    }
}

void Assets::draw_register(Painter& p, int x0, int top, int w, int hr) {
    draw_card(p, x0 + 20, top + 184, w - 40, hr);
    p.text(x0 + 36, top + 192, w - 72, 26, "Asset Register", theme::text, kAssetTitleFont, 'l');
    // A narrow window drops, in order, the rate, the date first bought, the
    // opening value and what was sold or written off; the name, what was
    // added and the book value stay.
    std::vector<Column> cols = {{"Asset", 0, 'l'},        {"First bought", 1, 'l', 2},
                                {"Opening", 1, 'r', 3},   {"Added", 1, 'r'},
                                {"Sold / Depreciated", 1, 'r', 4}, {"Book value", 1, 'r'},
                                {"Dep. %", 1, 'r', 1}};
    fit_to_cells(p, cols, register_cells_, w - 60);
    draw_header(p, x0 + 30, top + 222, cols);
    p.hline(x0 + 30, x0 + w - 30, top + 254, border_colour());
    App* a = app;
    const std::vector<quick::AssetRow>* list = &rows;
    draw_rows(p, {x0, top + 258, w, top + 184 + hr, cols, register_cells_, 0, 5,
                  empty_note("No fixed assets yet - + Add Asset Purchase"), [a, list](std::size_t i) {
                      open_mreport(*a, card_query(*a, "ledger", (*list)[i].ledger));
                  }});
}

void Assets::draw_purchases(Painter& p, int x0, int y0, int w, int hp) {
    draw_card(p, x0 + 20, y0, w - 40, hp);
    p.text(x0 + 36, y0 + 8, w - 72, 26, "Asset Purchases", theme::text, kAssetTitleFont, 'l');
    std::vector<Column> cols = {{"Date", 1, 'l'}, {"No.", 1, 'l'}, {"Asset (supplier)", 0, 'l'}, {"Amount", 1, 'r'}};
    fit_to_cells(p, cols, purchase_cells_, w - 60);
    draw_header(p, x0 + 30, y0 + 38, cols);
    App* a = app;
    const std::vector<quick::Txn>* list = &purchases;
    draw_rows(p, {x0, y0 + 74, w, y0 + hp, cols, purchase_cells_, 2, -1, empty_note("Nothing bought in this period"),
                  [a, list](std::size_t i) { open_expense(*a, true, (*list)[i].id); }});
}

std::unique_ptr<MScreen> make_assets(App& app) { return std::make_unique<Assets>(app); }

}  // namespace mui
