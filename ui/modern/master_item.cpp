// The item card of the items section: the item's name, Edit and Stock report,
// six figures, and the newest transactions that carry the item (read once as
// the item is chosen), drawn with the parties' transactions table.
#include <algorithm>
#include <array>
#include <memory>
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

bool Master::load_item_txns(std::int64_t item, bool whole) {
    // A voucher's row reads its party's account for its paid state: it
    // counts as this many rows of a page.
    constexpr std::size_t kVoucherRows = 40;
    const std::size_t vouchers =
        whole ? static_cast<std::size_t>(kItemTxnLimit) : std::max<std::size_t>(1, master_read_page() / kVoucherRows);
    if (!item_read_ || item_read_->item() != item)
        item_read_ = std::make_unique<ItemTxnsWalk>(app->books, item, kItemTxnLimit);
    bool more = true;
    do {
        more = item_read_->step(vouchers);
    } while (more && whole);
    if (more) return false;
    txns = std::move(item_read_->rows());
    item_read_.reset();
    txns_for = item;
    balances.clear();
    make_txn_cells(false);
    return true;
}

const quick::ItemRow& Master::item_row(std::int64_t id) const {
    static const quick::ItemRow none;
    for (const quick::ItemRow& row : item_rows)
        if (row.id == id) return row;
    return none;
}

namespace {

// The item card's six figures, each its caption and its text.
std::array<std::array<std::string, 2>, 6> item_figures(const quick::ItemRow& r) {
    return {{
        {"Sale price", money_text(to_paise(r.sale_price))},
        {"Purchase price", money_text(to_paise(r.purchase_price))},
        {"In stock", r.services ? std::string("-") : qty_text(r.stock_qty) + " " + r.unit},
        {"Stock value", r.services ? std::string("-") : money_text(r.stock_value)},
        {"HSN / SAC", r.hsn.empty() ? std::string("-") : r.hsn},
        {"GST", num_text(r.gst_rate) + " %"},
    }};
}

}  // namespace

const Master::ItemHead& Master::item_head_kept(Painter& p, int x, int w, const quick::ItemRow& r) {
    // The texts are made again (that is cheap); only their measuring is kept.
    KeptHead& k = item_for_;
    if (!k.valid || k.x != x || k.width != w || k.scale != p.scale || k.name != r.name ||
        item_kept_.figures != item_figures(r)) {
        item_kept_ = item_head(p, x, w, r);
        k = KeptHead{true, x, w, p.scale, false, r.name};
    }
    return item_kept_;
}

Master::ItemHead Master::item_head(Painter& p, int x, int w, const quick::ItemRow& r) {
    ItemHead h;
    h.figures = item_figures(r);
    // The name beside the buttons when it fits there, else on a line of its
    // own above them; the figures flow in rows, each as wide as it needs, so
    // none is cut.
    h.name_alone = p.text_width(r.name, kFontLarge) > w - 300;
    const int figures_top = h.name_alone ? 108 : 66;
    int cx = x + 20, cy = figures_top;
    for (int j = 0; j < 6; ++j) {
        h.fw[j] = std::max(p.text_width(h.figures[j][0], kFontSmall), p.text_width(h.figures[j][1], kFontHeading)) + 16;
        if (cx > x + 20 && cx + h.fw[j] > x + w - 20) cx = x + 20, cy += 58;
        h.fx[j] = cx, h.fy[j] = cy;
        cx += h.fw[j] + 8;
    }
    h.card_h = cy + 84;
    return h;
}

void Master::draw_item(Painter& p, int x, int y, int w, int h) {
    const quick::ItemRow& r = item_row(selected);
    const ItemHead& head = item_head_kept(p, x, w, r);
    const bool name_alone = head.name_alone;
    const int card_h = head.card_h;
    const int* fx = head.fx;
    const int* fy = head.fy;
    const int* fw = head.fw;
    const auto& figures = head.figures;
    draw_card(p, x, y, w, card_h);
    p.text(x + 20, y + 14, name_alone ? w - 40 : w - 300, 30, r.name, theme::text, kFontLarge, 'l');
    const int by = name_alone ? y + 56 : y + 16;
    App* a = app;
    const std::int64_t id = selected;
    kit.button(p, x + w - 266, by, 90, 34, "Edit", kStylePlain,
               [this, a, id] { open_item_form(*a, id, "", [this](std::int64_t) { loaded = false; }); });
    kit.button(p, x + w - 168, by, 148, 34, "Stock report", kStyleAccentOutline,
               [a, id] { open_mreport(*a, card_query(*a, "item", id)); });
    for (int j = 0; j < 6; ++j) {
        p.text(fx[j], y + fy[j], fw[j], 20, figures[j][0], theme::muted, kFontSmall, 'l');
        p.text(fx[j], y + fy[j] + 22, fw[j], 30, figures[j][1], theme::text, kFontHeading, 'l');
    }

    // The rows of a record chosen by a key, the wheel or a click, or the
    // first one a list shows, are read once the keys pause, never in a frame.
    if (txns_for != selected && !read_asked()) read_chosen_soon();
    if (txns_for != selected) {
        draw_card(p, x, y + card_h + 16, w, h - 60 - card_h);
        p.text(x + 20, y + card_h + 30, w - 40, 30, kReadingTxns, theme::faint, 5, 'l');
        return;
    }
    // The table ends level with the list card.
    draw_txns(p, x, y + card_h + 16, w, h - 60 - card_h, txns, false);
}

}  // namespace mui
