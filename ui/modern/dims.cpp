// The branch and tender list: loading the figures once per change of its
// fields, the table with its row buttons, the link row and the keys.
#include "ui/modern/dims.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "platform/keys.h"
#include "reports/screen.h"
#include "reports/statement_steps.h"
#include "ui/modern/dim_actions.h"
#include "ui/modern/dim_form.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/move_forms.h"

namespace mui {

namespace {

constexpr int kDimRowH = 44;   // one table row, divider included
constexpr int kLinkRowH = 46;  // a wrapped line of the link row
constexpr int kDimButtonsH = 34;  // a row's second line, holding its buttons
constexpr int kMinNameW = 100;    // the least room of the name column

// The table's header row: each title inside its column, 10 pixels in.
void draw_dim_header(Painter& p, int x, int y, const std::vector<Column>& cols) {
    for (const Column& c : cols) {
        if (c.width <= 0) continue;  // given way to a narrow window
        if (*c.title) p.text(x + 10, y, c.width - 20, 32, c.title, theme::muted, 3, c.align);
        x += c.width;
    }
}

// The godown count of a branch row: its own godowns, not its tenders'.
std::string godown_count_text(const Books& b, std::int64_t branch) {
    const auto n = std::count_if(b.godowns.begin(), b.godowns.end(),
                                 [&](const Godown& g) { return g.branch == branch && g.tender == 0; });
    return std::to_string(n) + (n == 1 ? " godown" : " godowns");
}

// "Run by / status" of a tender row.
std::string tender_status_text(const Books& b, std::int64_t tender) {
    const Dim* d = b.dim_by_id(tender);
    if (!d) return {};
    const Dim* runner = d->branch > 0 ? b.dim_by_id(d->branch) : nullptr;
    return (runner ? runner->name : std::string("Head Office")) + "  \u00b7  " +
           (d->status.empty() ? std::string("Running") : d->status);
}

}  // namespace

DimList::DimList(App& app) {
    attach(app);
    // Both fields are drop-down lists whose change reloads the rows.
    const auto add = [this](const char* key, const char* label, const char* text,
                            std::function<std::vector<Option>()> options) {
        Field f;
        f.key = key;
        f.label = label;
        f.text = text;
        f.kind = FK_LIST;
        f.panel = false;
        f.options = std::move(options);
        f.on_change = [this](Field&) { loaded = false; };
        kit.fields.push_back(std::move(f));
    };
    add("show", "Show", "Branches", [] {
        std::vector<Option> out(2);
        out[0].label = "Branches";
        out[1].label = "Tenders / sites";
        return out;
    });
    add("period", "Period", "This Financial Year", [] { return period_options(); });
}

DimList::~DimList() = default;

bool DimList::tender_mode() { return kit.value("show") != "Branches"; }

std::string DimList::kind() { return tender_mode() ? "Tender" : "Branch"; }

namespace {

// The dates of the list's period; the open end of "All" stops at the later
// of the default entry date and the end of the App's period.
void dim_period(App& app, const std::string& period, int& from, int& to) {
    period_dates(app, period, from, to);
    if (to > 90000000) to = std::max(default_date(app), app.period_to);
}

}  // namespace

namespace {

// The rows' figures worked out behind the progress screen a step at a time
// (reports::DimSummaryWalk: every place's closing stock, the places that
// read every godown sharing one walk and the others one pass, then the
// ledgers' sums) and remembered when it ends, so that the rows are then
// made at once.
struct DimStockWork {
    std::int64_t lines = 0;  // item lines, for the progress figures
    std::unique_ptr<reports::DimSummaryWalk> walk;

    bool step(StepState& st) { return reports::dim_summary_step(*walk, lines, st); }
};

}  // namespace

bool DimList::work_out_stock_in_steps(int from, int to) {
    App& a = *app;
    if (a.top_screen() != this) return false;
    if (reports::remembered_dim_rows(a.books, kind(), from, to)) return false;
    // On a small company the rows are made at once.
    if (!reports::dim_summary_in_steps(a.books)) return false;
    const std::int64_t lines = reports::item_line_count(a.books);
    auto work = std::make_shared<DimStockWork>();
    work->lines = lines;
    work->walk = std::make_unique<reports::DimSummaryWalk>(a.books, kind(), from, to);
    working_out_ = true;
    std::weak_ptr<bool> alive = alive_;
    a.run_steps(
        "Working out the closing stock", [work](StepState& st) { return work->step(st); },
        [this, alive] {
            if (alive.expired()) return;
            working_out_ = false;
            loaded = false;
        },
        [this, alive] {
            if (alive.expired()) return;
            working_out_ = false;
            rows.clear();
            cells.clear();
            measured_ = false;
            kit.error = "Stopped - the closing stock was not worked out (Alt+F5 works it out again)";
            loaded = true;
        },
        "Stop working out the closing stock?");
    return true;
}

void DimList::load() {
    App& a = *app;
    int from = 0, to = 0;
    dim_period(a, kit.value("period"), from, to);
    if (working_out_) return;
    // On a company of many item lines the places' closing stock is worked
    // out in steps first.
    try {
        if (work_out_stock_in_steps(from, to)) return;
    } catch (const std::exception& ex) {
        kit.error = ex.what();
    }
    const bool tender = tender_mode();
    cells.clear();
    try {
        rows = reports::dim_summary(a.books, tender ? "Tender" : "Branch", from, to);
        kit.error.clear();
    } catch (const std::exception& ex) {
        rows.clear();
        kit.error = ex.what();
    }
    // The cell texts are made here, not at every paint, and measured at the
    // first paint after.
    measured_ = false;
    cells.reserve(rows.size());
    for (const reports::DimFigures& r : rows) {
        std::string second;
        if (r.id > 0) second = tender ? tender_status_text(a.books, r.id) : godown_count_text(a.books, r.id);
        cells.push_back({r.name, std::move(second), money_text(r.income), money_text(r.expenses),
                         money_text(r.nett_profit, true), money_text(r.cash_bank, true), money_text(r.stock)});
    }
    loaded = true;
}

void DimList::open_new(bool tender) {
    const std::int64_t branch = tender && app->books.working_branch > 0 ? app->books.working_branch : 0;
    app->push(std::make_unique<DimForm>(*app, tender ? "Tender" : "Branch", 0, branch));
}

void DimList::open_place_report(const std::string& key, std::int64_t id) {
    reports::RQuery q;
    q.key = key;
    dim_period(*app, kit.value("period"), q.from, q.to);
    (tender_mode() ? q.tender : q.branch) = id;
    app->push(reports::make_report_screen(*app, q));
}

void DimList::open_tender_register() {
    reports::RQuery q;
    q.key = "tenderreg";
    q.from = app->period_from;
    q.to = app->period_to;
    app->push(reports::make_report_screen(*app, q));
}

bool DimList::on_key(const Key& k) {
    if (k.vk == 0) return false;
    if ((k.vk == 'N' && k.alt && !k.ctrl) || (k.vk == plat::VK_INSERT && !k.ctrl && !k.alt)) {
        open_new(tender_mode());
        return true;
    }
    if (k.vk == plat::VK_F5 && k.alt && !k.ctrl) {
        loaded = false;
        return true;
    }
    return false;
}

void DimList::draw(Painter& p, const plat::Rect& rc) {
    if (!loaded) load();
    App& a = *app;
    const int x0 = rc.x1, w = rc.width();
    int top = rc.y1;
    const bool tender = tender_mode();

    kit.draw_field(p, "show", x0 + 20, top + 16, 190, 34);
    kit.draw_field(p, "period", x0 + 224, top + 16, 200, 34);
    // The new-place buttons sit at the right of the fields; where the window
    // leaves them no room there they open a row of their own under them.
    int new_x = x0 + w - 360, new_y = top + 32;
    if (new_x < x0 + 424 + 8) new_x = x0 + 20, new_y = top + 84;
    kit.button(p, new_x + 170, new_y, 170, 40, "+ New Tender", 1, [this] { open_new(true); });
    kit.button(p, new_x, new_y, 160, 40, "+ New Branch", 0, [this] { open_new(false); });
    if (new_y != top + 32) top += 52;

    // The link row.
    App* ap = &a;
    const std::pair<const char*, std::function<void()>> links[] = {
        {"Money transfer", [ap] { open_money_move(*ap); }},
        {"Goods transfer", [ap] { open_goods_move(*ap); }},
        {"Tender partners & deposits", [ap] { open_tender_menu(*ap); }},
        {"Tender register", [this] { open_tender_register(); }},
        {"+ Godown", [ap] { open_godown_form(*ap); }},
        {"Openings by branch",
         [ap] {
             if (ap->books.dims_of_kind("Branch").empty())
                 ap->show_message("Make a branch first");
             else
                 ap->push(std::make_unique<DimOpenForm>(*ap, "Branch"));
         }},
        {"Openings by tender",
         [ap] {
             if (ap->books.dims_of_kind("Tender").empty())
                 ap->show_message("Make a tender first");
             else
                 ap->push(std::make_unique<DimOpenForm>(*ap, "Tender"));
         }},
        {"Work in... (Ctrl+B)", [ap] { ap->pick_view(); }},
    };
    // The row wraps where the window is too narrow for it, rather than
    // leaving its last links out of reach; the table moves down with it.
    int x = x0 + 20, y = top + 88;
    for (const auto& [caption, action] : links) {
        const int bw = p.text_width(caption, 1) + 36;
        if (x > x0 + 20 && x + bw > x0 + w - 20) {
            x = x0 + 20;
            y += kLinkRowH;
        }
        kit.button(p, x, y, bw, 36, caption, 3, action);
        x += bw + 10;
    }
    top = y - 88;  // from here on, the table follows the last line of links
    const int H = rc.y2 - top - 138;

    // The table: the place's name takes what the figures leave. The row's
    // buttons follow its figures while every name keeps its whole width
    // (and at least kMinNameW) beside them; in a narrower window they go on a second line of the row, and
    // the second column, then Stock, then Cash & Bank give way where even
    // the figures alone do not fit.
    const bool wide = w - 40 > 1300;
    std::vector<Column> cols = {{tender ? "Tender / site" : "Branch", 0, 'l'},
                                {tender ? "Run by / status" : "Godowns", tender ? 170 : 100, 'l'},
                                {"Income", 118, 'r'},
                                {"Expenses", 118, 'r'},
                                {"Net Profit", 118, 'r'},
                                {"Cash & Bank", 118, 'r'},
                                {"Stock", 112, 'r'}};
    measure(p);
    for (std::size_t c = 2; c < cols.size(); ++c) cols[c].width = std::max(cols[c].width, cell_need_[c]);
    if (!wide) cols.erase(cols.begin() + 3);
    RowButtons buttons;
    const char* const captions[4] = {"P&L", "Bal. Sheet", "Work here", "Edit"};
    int actions = 6;
    for (int b = 0; b < 4; ++b) {
        buttons.w[b] = p.text_width(captions[b], 2) + 26;
        actions += buttons.w[b] + 6;
    }
    int figures = 0;
    for (std::size_t c = 1; c < cols.size(); ++c) figures += cols[c].width;
    buttons.below = w - 60 - figures - std::max(318, actions) < std::max(kMinNameW, cell_need_[0]);
    if (!buttons.below) {
        cols.push_back({"", std::max(318, actions), 'l'});
        fit_columns(cols, w - 60);
        cols.pop_back();
    } else {
        cols[1].drop = 1;
        cols[cols.size() - 1].drop = 2;  // Stock
        cols[cols.size() - 2].drop = 3;  // Cash & Bank
        fit_columns_to(cols, w - 60, kMinNameW);
    }
    const int row_h = buttons.below ? kDimRowH + kDimButtonsH : kDimRowH;
    draw_card(p, x0 + 20, top + 138, w - 40, H - 16);
    draw_dim_header(p, x0 + 30, top + 146, cols);
    p.hline(x0 + 30, x0 + w - 30, top + 178, border_colour());

    const int n = H > 159 ? std::max((H - 72) / row_h, 1) : 1;
    const int count = static_cast<int>(rows.size());
    scroll_max = std::max(0, (count - n) * row_h);
    scroll = std::clamp(scroll, 0, scroll_max);
    const int first = scroll / row_h;
    y = top + 184;
    for (int i = first; i < first + n && i < count; ++i) {
        draw_row(p, static_cast<std::size_t>(i), x0, y, w, cols, wide, buttons);
        y += row_h;
    }
    if (rows.size() <= 2)
        p.text(x0 + 40, y + 6, w - 80, 30,
               tender ? "No tenders yet - + New Tender"
                      : "No branches yet - + New Branch (each gets its own godown, P&L and balance sheet)",
               theme::faint, 5, 'l');
}

void DimList::measure(Painter& p) {
    if (measured_) return;
    cell_need_.assign(7, 0);
    for (const std::vector<std::string>& texts : cells)
        for (std::size_t c = 0; c < texts.size() && c < cell_need_.size(); ++c)
            if (c != 1) cell_need_[c] = std::max(cell_need_[c], p.text_width(texts[c], 1) + 20);
    measured_ = true;
}

void DimList::draw_row(Painter& p, std::size_t i, int x0, int y, int w, const std::vector<Column>& cols, bool wide,
                       const RowButtons& buttons) {
    const reports::DimFigures& r = rows[i];
    const std::vector<std::string>& texts = cells[i];
    const bool total = r.id == 0;
    const int row_h = buttons.below ? kDimRowH + kDimButtonsH : kDimRowH;
    // The row itself is an area without an action, so that the pointer moving
    // between rows repaints the highlight; its buttons lie over it.
    kit.add_target(x0 + 28, y, w - 56, row_h - 2, {});
    if (total)
        p.fill(x0 + 28, y, w - 56, row_h - 2, theme::panel);
    else if (kit.mouse_x > x0 + 27 && kit.mouse_x < x0 + w - 28 && kit.mouse_y >= y && kit.mouse_y < y + row_h - 2)
        p.round_rect(x0 + 28, y, w - 56, row_h - 2, 5, theme::panel);

    // Column c of the table shows cell c, or cell c + 1 once Expenses (cell
    // 3) is left out; a column given way shows nothing.
    int x = x0 + 30;
    for (std::size_t c = 0; c < cols.size(); ++c) {
        if (cols[c].width <= 0) continue;
        const std::size_t cell = !wide && c >= 3 ? c + 1 : c;
        std::uint32_t ink = theme::text;
        if (cell == 4) ink = r.nett_profit >= 0 ? good_colour() : bad_colour();
        if (cell == 1) ink = theme::muted;
        p.text(x + 10, y, cols[c].width - 20, 42, texts[cell], ink, c == 0 || total ? 1 : 0, cols[c].align);
        x += cols[c].width;
    }
    x += 6;
    int by = y + 6;
    if (buttons.below) x = x0 + 34, by = y + kDimRowH - 6;

    App* a = app;
    const std::int64_t id = r.id;
    const bool tender = tender_mode();
    const auto row_button = [&](int b, const char* caption, int style, std::function<void()> action) {
        kit.button(p, x, by, buttons.w[b], 30, caption, style, std::move(action));
        x += buttons.w[b] + 6;
    };
    row_button(0, "P&L", 1, [this, id] { open_place_report("pl", id); });
    row_button(1, "Bal. Sheet", 1, [this, id] { open_place_report("bs", id); });
    if (id != 0) row_button(2, "Work here", 3, [a, id, tender] { work_here(*a, id, tender); });
    if (id > 0)
        row_button(3, "Edit", 3,
                   [a, id, tender] { a->push(std::make_unique<DimForm>(*a, tender ? "Tender" : "Branch", id, 0)); });
    p.hline(x0 + 34, x0 + w - 34, y + row_h - 1, soft_line_colour());
}

std::unique_ptr<MScreen> make_dim_list(App& app) { return std::make_unique<DimList>(app); }

}  // namespace mui
