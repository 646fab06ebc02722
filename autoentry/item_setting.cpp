// Item Setting: the grid of per-item limits of a generated invoice (at least,
// at most, decimals). Removing an item's row clears its limits.
#include <set>
#include <stdexcept>

#include "app/app.h"
#include "autoentry/menu.h"
#include "autoentry/settings.h"
#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/grid_popup.h"

namespace autoentry {

namespace {

// Shows the stored quantity limits of the stock items in a grid and writes them back. Only items
// that have a limit get a row, so on saving, an item without a row is taken to have none and its
// stored limits are cleared. This label is what the grid shows for an empty decimals setting, and
// saving turns it back into empty.
const char* const kAsTheRun = "As the run says";

bool has_limits(const ItemLimits& l) {
    return l.min_qty > 0 || l.max_qty > 0 || !l.decimals.empty();
}

std::string limit_cell(double v) {
    // Zero stands for no limit and is shown as a blank cell.
    return v > 0 ? format_qty(v) : std::string();
}

}  // namespace

void open_item_setting(App& app) {
    Books& b = app.books;
    auto grid = std::make_unique<GridPopup>();
    grid->title_text = "Item Setting for Generate Sales - quantity in one invoice (blank = no limit)";
    App* a = &app;
    GridCol item{"item", "Stock Item", classic::kList, 300, 'l'};
    item.list = [a](int) {
        std::vector<Opt> out;
        for (const StockItem& it : a->books.items) out.push_back(Opt{it.name});
        return out;
    };
    item.list_title = "Stock Items";
    GridCol dec{"dec", "Decimals", classic::kList, 150, 'l'};
    dec.list = [](int) { return make_opts({kAsTheRun, "Yes", "No"}); };
    dec.list_title = "Quantity in decimals";
    grid->cols = {item,
                  {"min", "At least", classic::kNumber, 90, 'r'},
                  {"max", "At most", classic::kNumber, 90, 'r'},
                  dec};
    for (const StockItem& it : b.items) {
        const ItemLimits l = read_item_limits(b, it.id);
        if (!has_limits(l)) continue;
        grid->rows.push_back({{"item", it.name},
                              {"min", limit_cell(l.min_qty)},
                              {"max", limit_cell(l.max_qty)},
                              {"dec", l.decimals.empty() ? kAsTheRun : l.decimals}});
    }
    // Leaving with Esc saves, unlike the item list editor, where it discards.
    grid->esc = GridPopup::EscAction::Accept;
    grid->on_accept = [a](GridPopup& g) { save_item_setting(*a, g); };
    app.push(std::move(grid));
}

void save_item_setting(App& app, GridPopup& grid) {
    Books& b = app.books;
    // The right is checked before the first write.
    if (b.rights_check) b.rights_check("alter_company");
    // Collects the items that have a row; the last loop clears the others.
    std::set<std::int64_t> set;
    for (const auto& row : grid.rows) {
        auto cell = [&row](const char* key) {
            auto it = row.find(key);
            return it == row.end() ? std::string() : it->second;
        };
        const StockItem* it = b.item_by_name(trim(cell("item")));
        // Rows that name no item, such as a blank last row, are passed over.
        if (!it) continue;
        ItemLimits l;
        l.min_qty = meta_number(cell("min"));
        l.max_qty = meta_number(cell("max"));
        // A maximum of zero means no upper limit and is not compared: at least 5 with no maximum
        // passes, at least 5 with at most 3 is refused.
        if (l.max_qty > 0 && l.max_qty < l.min_qty)
            throw std::runtime_error(it->name + ": 'at least' is more than 'at most'");
        const std::string dec = cell("dec");
        // Other texts, the "As the run says" label included, leave the setting empty.
        if (dec == "Yes" || dec == "No") l.decimals = dec;
        write_item_limits(b, it->id, l);
        set.insert(it->id);
    }
    // Items that hold no limits are skipped, so only those with something to clear are written.
    for (const StockItem& it : b.items)
        if (!set.count(it.id) && has_limits(read_item_limits(b, it.id))) write_item_limits(b, it.id, {});
    app.show_message("Item setting saved");
}

}  // namespace autoentry
