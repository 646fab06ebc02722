// Profit Setting: the form of the common profit rule, the Profit Setting menu,
// and the item-wise grid where each stock item gets its own profit %.
#include <map>
#include <stdexcept>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "app/painter.h"
#include "app/theme.h"
#include "app/utf16.h"
#include "autoentry/menu.h"
#include "autoentry/settings.h"
#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/menu.h"

namespace autoentry {

namespace {

// Keeps the profit rule as meta values of the company: mode, common percentage, basis and
// suggestion switch from the form, and one text per stock item from the grid. A blank item text
// falls back to the common percentage. The grid collects its edits in memory and writes them only
// on accept, which also sets the mode to item-wise; saving the form in that mode opens the grid.
// Both saves ask for the right to alter the company before writing anything.
const char* const kSameProfit = "Same profit % on all items";
const char* const kItemProfit = "Item-wise profit %";
// These texts are both what the lists show and what the saved form value is compared with, so the
// lists and the comparisons must go on using the same constants.
const char* const kOnCost = "Cost";
const char* const kOnSale = "Sale value (margin)";

// Keyed by id, not name, so a renamed item keeps its percentage.
std::string profit_key(std::int64_t item) {
    return "profit_i_" + std::to_string(item);
}

// Does nothing when no check is installed. The call's result is not looked at, so a refusal can
// stop the caller only by throwing.
void require_alter_company(Books& b) {
    if (b.rights_check) b.rights_check("alter_company");
}

// The item-wise profit grid: one number cell per stock item, the items that
// have their own % first, the others under a second heading.
class ProfitGrid : public Editor {
public:
    explicit ProfitGrid(App& a) { app = &a; }

    std::map<std::int64_t, std::string> edits;  // item id -> profit % text; blank = none
    // Both groups are filled at load and not regrouped later: an item given its first % stays
    // under the second heading until the grid is opened anew.
    std::vector<std::int64_t> with_profit;
    std::vector<std::int64_t> new_items;
    std::map<std::int64_t, double> avg_cost;  // rupees a unit
    // Set by layout and read by paint_back, so the second heading moves with the size of the first
    // group.
    int new_top = 78;
    double common = 10;  // the common profit %, read at load and when the grid is the top again

    // Call once, before the grid is pushed: the two id lists are appended to, and a second call
    // would list every item twice.
    void load() {
        Books& b = app->books;
        read_common();
        for (const StockItem& it : b.items) {
            std::string text = b.get_meta(profit_key(it.id));
            (trim(text).empty() ? new_items : with_profit).push_back(it.id);
            edits[it.id] = std::move(text);
            avg_cost[it.id] = average_cost(b, it.id, b.working_date);
        }
    }

    std::string title() override { return "Profit Setting - Item-wise"; }
    std::vector<KeyButton> bottom_keys() override {
        return {key_button("Esc", "Back", plat::VK_ESCAPE), key_button("A", "Save (Ctrl+A)", 'A', true)};
    }

    void layout(std::vector<Cell>& out) override {
        int y = 70;
        for (std::int64_t id : with_profit) add_cell(out, id, y), y += 22;
        // Follows the 22 high rows above it: three items with a % give 78 + 66 = 144, and the
        // cells of the second group start at 170.
        new_top = 78 + 22 * static_cast<int>(with_profit.size());
        y = new_top + 26;
        for (std::int64_t id : new_items) add_cell(out, id, y), y += 22;
    }

    void paint_back(Painter& p, const plat::Rect& r) override {
        Books& b = app->books;
        const int top = r.y1 - scroll;
        p.text(24, top + 6, 900, 24, "Profit Setting - Item-wise profit %", theme_accent_dark, 4);
        p.text(24, top + 32, 900, 18,
               "Blank = the common profit " + format_qty(common) +
                   "%.  Sales rate = average cost + profit %.  Ctrl+A saves.",
               theme_muted, 2);
        section(p, top + 48, "ITEMS WITH PROFIT SET (" + std::to_string(with_profit.size()) + ")");
        section(p, top + new_top,
                "NEW ITEMS - PROFIT NOT SET YET (" + std::to_string(new_items.size()) + ")");
        for (const Cell& c : cells) {
            const int y = top + c.y;
            // Rows outside the visible part are skipped before any lookup or formatting, which
            // keeps a long item list cheap to paint.
            if (y <= r.y1 + 19 || y > r.y2) continue;
            // Undoes the key made in add_cell: a "p" followed by the item id.
            const std::int64_t id = std::stoll(c.key.substr(1));
            // The cell being typed in has its text in the editor, not yet in edits; taking it from
            // there lets the sales rate follow each keystroke.
            const std::string text = c.key == cur_key ? to_utf8(edit) : edits[id];
            const double pct = trim(text).empty() ? common : meta_number(text);
            const StockItem* it = b.item_by_id(id);
            p.text(24, y, 330, 22, it ? it->name : std::string(), theme_text, 0);
            const double cost = avg_cost[id];
            std::string cost_text = "-", rate_text = "-";
            // An item without a known cost shows dashes. Otherwise the % goes on top of the cost:
            // 80 with 12.5% shows 90.
            if (cost != 0) {
                const Unit* u = it ? b.unit_by_id(it->unit) : nullptr;
                cost_text = format_paise(to_paise(cost), true) + " / " + (u ? u->symbol : std::string());
                rate_text = format_paise(to_paise(cost * (1 + pct / 100)), true);
            }
            p.text(360, y, 150, 22, cost_text, theme_muted, 0, 'r');
            p.text(680, y, 150, 22, rate_text, theme_text, 1, 'r');
        }
    }

    void accept() override {
        Books& b = app->books;
        require_alter_company(b);
        // Only changed texts are written. A cleared cell is written as an empty text, which load
        // takes as "not set".
        for (const auto& [id, text] : edits)
            if (b.get_meta(profit_key(id)) != text) b.set_meta(profit_key(id), text);
        b.set_meta("profit_mode", "item");
        // Copied first, because the message is shown after the pop has taken this grid off the
        // screen.
        App* a = app;
        a->pop();
        a->show_message("Item-wise profit saved (Profit Setting: item-wise)");
    }

    void refresh() override {
        Editor::refresh();
        read_common();
    }

private:
    // Read outside painting: a paint asks nothing of the company file.
    void read_common() { common = meta_number(app->books.get_meta("profit_margin", "10")); }

    void add_cell(std::vector<Cell>& out, std::int64_t id, int y) {
        Cell c;
        c.key = "p" + std::to_string(id);
        c.kind = classic::kNumber;
        c.x = 560;
        c.width = 80;
        c.align = 'r';
        c.y = y;
        c.text = [this, id] { return edits[id]; };
        // The text is trimmed on the way in, so a cell holding only spaces counts as blank.
        c.store = [this, id](const std::string& v) { edits[id] = trim(v); };
        out.push_back(std::move(c));
    }

    void section(Painter& p, int y, const std::string& title) {
        p.fill(16, y, 900, 22, theme_tint);
        p.text(24, y, 300, 22, title, theme_accent_dark, 3);
        p.text(360, y, 150, 22, "Average cost", theme_muted, 3, 'r');
        p.text(560, y, 80, 22, "Profit %", theme_muted, 3, 'r');
        p.text(680, y, 150, 22, "Sales rate", theme_muted, 3, 'r');
    }
};

}  // namespace

double average_cost(Books& books, std::int64_t item, int date) {
    const StockValue v = books.stock_value(item, books.company.books_from, date);
    const std::pair<double, std::int64_t> tries[] = {
        {v.closing_qty, v.closing_value}, {v.inward_qty, v.inward_value}, {v.opening_qty, v.opening_value}};
    // Tries closing stock, then purchases of the period, then opening stock, and takes the first
    // with both quantity and value above 0. Values are in paise: nothing at closing but 50 units
    // inward worth 625000 gives 6250 / 50 = 125 rupees a unit. The item's standard rate is the
    // last resort.
    for (const auto& [qty, value] : tries)
        if (qty > 0 && value > 0) return static_cast<double>(value) / 100 / qty;
    const StockItem* it = books.item_by_id(item);
    return it ? it->std_rate : 0;
}

void open_profit_grid(App& app) {
    auto grid = std::make_unique<ProfitGrid>(app);
    grid->load();
    app.push(std::move(grid));
}

void open_profit_form(App& app) {
    Books& b = app.books;
    auto form = std::make_unique<FormEditor>();
    form->title_text = "Profit Setting";
    form->popup = true;
    form->popup_width = 860;
    form->label_width = 360;
    // Company files without these settings show the defaults: same % on all items, 10, of cost, no
    // suggestion. A stored text other than the one tested for shows the default choice too.
    form->values = {
        {"mode", b.get_meta("profit_mode", "same") == "item" ? kItemProfit : kSameProfit},
        {"pct", b.get_meta("profit_margin", "10")},
        {"basis", b.get_meta("profit_basis", "cost") == "sale" ? kOnSale : kOnCost},
        {"on", b.get_meta("profit_suggest", "0") == "1" ? "Yes" : "No"},
    };
    FormField mode("mode", "Profit", classic::kList);
    mode.list = [] { return make_opts({kSameProfit, kItemProfit}); };
    mode.list_title = "Profit";
    FormField pct("pct", "Common profit % (items without their own)", classic::kNumber);
    FormField basis("basis", "The % is of", classic::kList);
    basis.list = [] { return make_opts({kOnCost, kOnSale}); };
    basis.list_title = "Profit % of";
    FormField on("on", "Suggest sales rate = average cost + profit % in Sales", classic::kYesNo);
    form->fields = {mode, pct, basis, on};
    form->notes = {
        "Item-wise: set each item's % in 'Item-wise profit %'; items left blank use the common %.",
        "Of cost: cost 100 + 10% = sale 110 (9.09% of the sale). Of sale value: cost 90 sells at 100 (10% of "
        "the sale).",
        "Generate Sales (Auto Entry) and the Sales rate suggestion both use these.",
    };
    form->show_notes = true;
    App* a = &app;
    form->on_accept = [a](FormEditor& f) { save_profit_setting(*a, f); };
    app.push(std::move(form));
}

void save_profit_setting(App& app, FormEditor& form) {
    Books& b = app.books;
    require_alter_company(b);
    const double pct = meta_number(form.values["pct"]);
    // The quantity format writes a negative as "(-)..", which every reader
    // takes for 0: refuse it rather than store a rule that means something else.
    if (pct < 0) throw std::runtime_error("The profit % cannot be negative");
    // Kept in a local because the form is popped before the choice is needed at the end.
    const bool item_wise = form.values["mode"] == kItemProfit;
    // Everything that can refuse the input stands above this line, so a rejected percentage leaves
    // all four settings as they were.
    b.set_meta("profit_mode", item_wise ? "item" : "same");
    b.set_meta("profit_margin", format_qty(pct));
    b.set_meta("profit_suggest", form.values["on"] == "Yes" ? "1" : "0");
    b.set_meta("profit_basis", form.values["basis"] == kOnCost ? "cost" : "sale");
    app.pop();
    app.show_message("Profit setting saved");
    if (item_wise) open_profit_grid(app);
}

std::unique_ptr<Screen> tools_profit(App& app) {
    App* a = &app;
    const MenuRows rows = {
        {"#Settings", {}},
        {"Profit method and common profit %", [a] { open_profit_form(*a); }},
        {"Item-wise profit % (all items; new items separately)", [a] { open_profit_grid(*a); }},
        {"#Reports", {}},
        {"Item-wise Gross Profit",
         [a] {
             if (auto s = period_report(*a, "profit")) a->push(std::move(s));
         }},
    };
    return classic::make_menu("Profit Setting", rows, false);
}

}  // namespace autoentry
