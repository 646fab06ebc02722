// The item card of the items section: the item's name, Edit and Stock report,
// six figures, and the newest transactions that carry the item (read once as
// the item is chosen), drawn with the parties' transactions table.
#include <string>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/numbers.h"
#include "ui/modern/look.h"
#include "ui/modern/master.h"
#include "ui/modern/mreport.h"
#include "ui/modern/openers.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

constexpr int kFontSmall = 2, kFontHeading = 4, kFontLarge = 6;
constexpr int kStyleAccentOutline = 1, kStylePlain = 3;
constexpr int kItemTxnLimit = 60;  // the newest vouchers of an item the card lists

}  // namespace

void Master::load_item_txns(std::int64_t item) {
    txns = item_txns(app->books, item, kItemTxnLimit);
    txns_for = item;
    balances.clear();
    make_txn_cells(false);
}

void Master::draw_item(Painter& p, int x, int y, int w, int h) {
    quick::ItemRow r;
    for (const quick::ItemRow& row : item_rows)
        if (row.id == selected) {
            r = row;
            break;
        }
    draw_card(p, x, y, w, 150);
    p.text(x + 20, y + 14, w - 300, 30, r.name, theme::text, kFontLarge, 'l');
    App* a = app;
    const std::int64_t id = selected;
    kit.button(p, x + w - 266, y + 16, 90, 34, "Edit", kStylePlain,
               [this, a, id] { open_item_form(*a, id, "", [this](std::int64_t) { loaded = false; }); });
    kit.button(p, x + w - 168, y + 16, 148, 34, "Stock report", kStyleAccentOutline,
               [a, id] { open_mreport(*a, card_query(*a, "item", id)); });

    const std::string figures[6][2] = {
        {"Sale price", money_text(to_paise(r.sale_price))},
        {"Purchase price", money_text(to_paise(r.purchase_price))},
        {"In stock", r.services ? std::string("-") : qty_text(r.stock_qty) + " " + r.unit},
        {"Stock value", r.services ? std::string("-") : money_text(r.stock_value)},
        {"HSN / SAC", r.hsn.empty() ? std::string("-") : r.hsn},
        {"GST", num_text(r.gst_rate) + " %"},
    };
    const int cw = (w - 40) / 6;
    for (int j = 0; j < 6; ++j) {
        const int fx = x + 20 + cw * j;
        p.text(fx, y + 66, cw - 10, 20, figures[j][0], theme::muted, kFontSmall, 'l');
        p.text(fx, y + 88, cw - 10, 30, figures[j][1], theme::text, kFontHeading, 'l');
    }

    // Chosen by a key, the wheel or a click, the rows are read already; the
    // first record the list shows (or a search leaves) is read here.
    if (txns_for != selected) load_item_txns(selected);
    // The table ends level with the list card.
    draw_txns(p, x, y + 166, w, h - 210, txns, false);
}

}  // namespace mui
