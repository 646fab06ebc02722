// The quick document form on screen: the header lines, the item table with
// its scrolling, the payments, the totals card and the bottom bar, and the
// actions of a saved document (print, preview, share, delete).
#include <algorithm>
#include <functional>
#include <vector>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <set>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "print/entry/voucher_print.h"
#include "print/files/export_files.h"
#include "print/page/page.h"
#include "print/preview/preview.h"
#include "quick/conventions.h"
#include "quick/labels.h"
#include "quick/load.h"
#include "ui/modern/doc_form.h"
#include "ui/modern/look.h"
#include "ui/modern/share_text.h"
#include "ui/modern/text.h"
#include "ui/modern/viewer.h"

namespace mui {

namespace {

constexpr int kGap = 14;
// A table row holds boxes 36 high with its dividing rule at 40; the focus scrolling and the count
// of visible lines in draw_table both divide the table by this height.
constexpr int kRowH = 42;
// The chip colours mark a serial number cell whose count of serials does not agree with the line's
// quantity.
constexpr std::uint32_t kChipFill = rgb(255, 241, 214);
constexpr std::uint32_t kChipText = rgb(180, 106, 0);

// The line number a row group key ("row" + n) carries; -1 for another key.
int group_line(const std::string& group) {
    // The length test leaves out a bare "row", which carries no number.
    if (group.size() < 4 || group.compare(0, 3, "row") != 0) return -1;
    int n = -1;
    const auto [end, ec] = std::from_chars(group.data() + 3, group.data() + group.size(), n);
    // The number must run to the very end of the key: "row12" gives 12, while "row12a" gives -1
    // because from_chars stops before the "a".
    return ec == std::errc() && end == group.data() + group.size() ? n : -1;
}

// A circular remove button; its action runs on a click.
void remove_button(Kit& kit, Painter& p, int x, int y, std::function<void()> action) {
    // The hover test covers the same 26 by 26 square that is registered as the click target below,
    // so the button lights up just where a click works.
    const bool hot = kit.mouse_x >= x && kit.mouse_x < x + 26 && kit.mouse_y >= y && kit.mouse_y < y + 26;
    p.round_rect(x, y, 26, 26, 13, hot ? theme::hover : theme::panel, hot ? bad_colour() : theme::panel);
    p.text(x, y, 26, 26, "\u00D7", hot ? bad_colour() : theme::faint, 1, 'c');
    kit.add_target(x, y, 26, 26, std::move(action));
}

}  // namespace

// Adds up in advance the height draw_lower will use, so the steps here must stay equal to its
// steps: 66 for the note and 24 for the summary line (together 90), 44 or pl.line_h a payment,
// then 24 and 22 a line for later payments. draw_page needs the sum before it can size the table.
int DocForm::lower_height(const PayLayout& pl) {
    int h = sw.note ? 90 : 24;
    for (int n : pay_rows) {
        const bool empty = trim(kit.value(row_key("pm", n))).empty();
        // draw_lower skips the same blank payments when viewing; skipping them in one place alone
        // would leave a gap or let the lines run past the reserved height.
        if (kit.view && empty) continue;
        h += empty ? 44 : pl.line_h;
    }
    if (voucher_id != 0 && !later_.empty()) h += 24 + 22 * static_cast<int>(later_.size());
    // The totals card beside the payments is drawn with this same height, so a floor keeps room
    // for it when there are few payments. The bill discount takes a taller row, hence 238 instead
    // of 204.
    return std::max(h, sw.bill_disc ? 238 : 204);
}

// Decides once for all payment lines how their four boxes share the width w, so that they stay
// aligned. The result is one row, one row with the reference under the account (ref_below), or two
// full rows (two_rows). lower_height and draw_lower must both be given this same layout.
DocForm::PayLayout DocForm::pay_layout(Painter& p, int w) {
    PayLayout pl;
    pl.w = w;
    // The ways are the same all through the form's life but for the
    // switches: measured again only when their number changes.
    const std::vector<Option> ways = mode_options();
    // A way_w_ of 0 means not measured yet. The test compares the number of ways, not their
    // captions, so a caption changed without a change of number keeps the old width.
    if (way_w_ == 0 || ways.size() != way_count_) {
        way_count_ = ways.size();
        way_w_ = 0;
        for (const Option& o : ways) way_w_ = std::max(way_w_, p.text_width(o.label, 0));
        way_w_ += 20 + 16;  // the box's margins and its list mark
    }
    // The amounts: the typed figure, or the pending hint of an empty box.
    int amount_w = 0;
    for (int n : pay_rows) {
        const Field* a = kit.find(row_key("pa", n));
        // A payment without a way shows no amount box, so its amount does not widen the column.
        if (!a || trim(kit.value(row_key("pm", n))).empty()) continue;
        amount_w = std::max(amount_w, p.text_width(a->text.empty() ? a->placeholder : a->text, 0));
    }
    amount_w += 20 + 4;
    const int ref_need = p.text_width(kPayRefShortPlaceholder, 0) + 24;
    if (w >= 700) {
        // With w = 760, a way of 190 and an amount of 140, the reference gets 760 - 190 - 220 -
        // 140 - 64 = 146. The 64 is three gaps of 10 between the boxes and 34 at the right end for
        // the remove button.
        pl.mw = std::max(190, way_w_);
        pl.aw = 220;
        pl.amw = std::max(140, amount_w);
    } else {
        pl.mw = std::min(way_w_, w / 2);
        pl.amw = std::max(100, amount_w);
        // In a narrow form the account takes all that is left, so the reference width worked out
        // below comes to 0 and the reference goes under the account, unless even the account gets
        // less than 120.
        pl.aw = w - pl.mw - pl.amw - 64;
    }
    if (pl.aw >= 120) {
        pl.rw = w - pl.mw - pl.aw - pl.amw - 64;
        if (pl.rw < ref_need) {
            pl.ref_below = true;
            // The reference starts where the account does, 10 after the way, and ends before the
            // 34 kept for the remove button, hence 44. The line then counts two box rows of 44.
            pl.rw = w - pl.mw - 44;
            pl.line_h = 88;
        }
    } else {
        // The way and the account on the first row; the reference and the
        // amount under them.
        pl.two_rows = true;
        // With w = 400, a way of 190 and an amount of 100, the account would have had 46, so it
        // moves up to here and gets 400 - 190 - 44 = 166, and the reference on the second row gets
        // 400 - 100 - 44 = 256.
        pl.aw = w - pl.mw - 44;
        // A very long amount is cut back here so that the short question of the reference still
        // fits beside it.
        pl.amw = std::min(pl.amw, w - 44 - ref_need);
        pl.rw = w - pl.amw - 44;
        pl.line_h = 88;
    }
    return pl;
}

// Paints the page once to learn the boxes and scroll_max, paints it again if the scroll has to
// change, then takes away what the band cuts off and draws the bottom bar. The first pass is
// needed because the positions and the height of the page are known only after draw_page has run.
void DocForm::draw(Painter& p, const plat::Rect& rc) {
    if (voucher_id != 0 && !later_read_) {
        // The flag is set before the read, so a read that fails leaves the list empty and is not
        // tried again at every paint.
        later_read_ = true;
        try {
            later_ = quick::later_payments(app->books, voucher_id);
        } catch (const std::exception&) {
            later_.clear();
        }
    }
    // The page above the bottom bar scrolls when its lines do not fit: it is
    // drawn within its band, and a box that does not show whole there can be
    // neither clicked nor seen (Tab still reaches it, and the page follows).
    const int band_top = rc.y1, band_bottom = rc.y2 - 64;
    plat::Canvas& canvas = p.canvas;
    const plat::Rect kept = canvas.clip();
    // The clip is in device pixels from the canvas origin, so the form's coordinates go through
    // p.dev. Intersecting with the clip already set keeps the page from painting outside what the
    // caller allowed.
    const plat::Rect band{std::max(kept.x1, canvas.origin_x() + p.dev(rc.x1)),
                          std::max(kept.y1, canvas.origin_y() + p.dev(band_top)),
                          std::min(kept.x2, canvas.origin_x() + p.dev(rc.x2)),
                          std::min(kept.y2, canvas.origin_y() + p.dev(band_bottom))};
    const auto page = [&] {
        canvas.set_clip(band);
        draw_page(p, rc);
        canvas.set_clip(kept);
    };
    const auto focused_box = [&]() -> const Field* {
        // The focus index can be -1 or past the end of the fields. A field without a box (-1),
        // such as one on a table line scrolled out of view, also gives null, since there is no
        // place to scroll to.
        if (kit.focused < 0 || kit.focused >= static_cast<int>(kit.fields.size())) return nullptr;
        const Field& f = kit.fields[static_cast<std::size_t>(kit.focused)];
        return f.shown && f.box[0] >= 0 ? &f : nullptr;
    };
    page();
    // A newly focused box comes into view (with its caption above it); a
    // page grown shorter scrolls back.
    int to = std::min(scroll, scroll_max);
    // The page follows the focus only when it moves to another field; doing so at every paint
    // would pull the page back whenever the user scrolls away from the focused box.
    if (kit.focused != followed_) {
        followed_ = kit.focused;
        const Field* f = focused_box();
        // With the band ending at 600, a box bottom at 640 and a scroll of 100, the new scroll is
        // 100 + 640 - 592 = 148, which leaves 8 free under the box. The boxes were placed with the
        // present scroll, so the difference is added to scroll and not to the limited value.
        if (f && f->box[3] > band_bottom - 8) to = scroll + f->box[3] - (band_bottom - 8);
        // Tested second, so the top edge wins when both tests hold; the 28 leaves the caption
        // above the box in view.
        if (f && f->box[1] < band_top + 28) to = scroll - (band_top + 28 - f->box[1]);
        to = std::clamp(to, 0, scroll_max);
    }
    if (to != scroll) {
        scroll = to;
        // The first pass has registered its click targets and marked its fields at the old scroll.
        // Without clearing them, clicks would also hit the old positions, and the old picture
        // would show through without the fill.
        kit.targets.clear();
        for (Field& g : kit.fields) g.shown = false;
        p.fill(rc.x1, rc.y1, rc.width(), rc.height(), theme::page);
        page();
    }
    if (scroll_max > 0) {
        const auto outside = [&](int y1, int y2) { return y1 < band_top || y2 > band_bottom; };
        // This has to run before draw_bottom, because the bar's own buttons lie below band_bottom
        // and would be removed with the rest. The fields below lose their box but stay shown,
        // which is what keeps them in the Tab order.
        kit.targets.erase(std::remove_if(kit.targets.begin(), kit.targets.end(),
                                         [&](const Target& t) { return outside(t.y0, t.y1); }),
                          kit.targets.end());
        for (Field& f : kit.fields)
            if (f.shown && f.box[0] >= 0 && outside(f.box[1], f.box[3]))
                f.box[0] = f.box[1] = f.box[2] = f.box[3] = -1;
    }
    draw_bottom(p, rc, rc.x1 + 20, rc.width() - 40);
}

// Lays the form out from top to bottom with everything moved up by scroll, and sets scroll_max for
// draw. The heights of the payments and totals are found before the table is drawn, since the
// table takes what they leave.
void DocForm::draw_page(Painter& p, const plat::Rect& rc) {
    const int x0 = rc.x1 + 20;
    const int W = rc.width() - 40;
    const int right = x0 + W;
    int y = rc.y1 + 14 - scroll;

    // First line.
    int x = x0;
    const auto place = [&](const char* key, int w) {
        // A box that would pass the right edge is left out and x stays where it is, so a narrower
        // box after it can still take the place. The 1 is a tolerance of one pixel.
        if (x + w > right + 1) return;
        kit.draw_field(p, key, x, y, w, 34);
        x += w + kGap;
    };
    if (sw.series) place("series", 130);
    place("number", 150);
    // The room kept for the boxes after the party, each with its gap: 140 + 14 for the date, 160 +
    // 14 for the reference, 190 + 14 for the place. The gap counted after the last box is not
    // needed there and pays for the one after the party.
    const int tail = 154 + (sw.ref ? 174 : 0) + (sw.place ? 204 : 0);
    const int avail = right - x - tail;
    // The phone needs 130 and a gap of 14, and shows only if the party then keeps at least 220.
    // With 500 available the party gets 356 beside the phone; with 300 it would get 156, so the
    // phone is left out and the party takes the whole 300.
    const bool phone = !trim(kit.value("phone")).empty() && std::min(380, avail - 144) >= 220;
    const int party_w = phone ? std::min(380, avail - 144) : std::max(200, std::min(380, avail));
    place("party", party_w);
    if (phone) place("phone", 130);
    place("date", 140);
    if (sw.ref) place("ref", 160);
    if (sw.place) place("place", 190);
    y += 66;

    // Second line.
    if (sw.salesman || sw.referred || sw.finance) {
        x = x0;
        if (sw.salesman) place("salesman", 220);
        if (sw.referred) {
            place("refby", 130);
            if (trim(kit.value("refby")) == "Yes") place("refwho", 240);
        }
        if (sw.finance) place("fin", 130);
        y += 66;
    }
    const bool fin = is_finance();
    if (fin) {
        // The 70 is the five gaps between six boxes, and the parts add up to 10. At W = 1070 a
        // unit is 100 and the boxes are 260, 150, 150, 110, 150 and 180 wide, which with the gaps
        // fills the line exactly.
        const double unit = (W - 70) / 10.0;
        const char* keys[] = {"fco", "fref", "fdown", "fmon", "femi", "fchg"};
        const double parts[] = {2.6, 1.5, 1.5, 1.1, 1.5, 1.8};
        x = x0;
        for (int i = 0; i < 6; ++i) place(keys[i], static_cast<int>(unit * parts[i]));
        y += 66;
    }

    place_chip(kit, p, app, right, y - 8, branch, tender, changed);

    std::string info = totals.inter_state ? "Inter-state supply: IGST" : "Within the state: CGST + SGST";
    if (trim(kit.value("party")).empty()) info += "   |   Walk-in: to be paid in full";
    if (fin) {
        const std::string fco = trim(kit.value("fco"));
        std::int64_t down = 0;
        try {
            // A down payment that does not read, for example while it is being typed, counts as 0
            // in this line of text; painting must not fail over it.
            down = parse_paise(kit.value("fdown"));
        } catch (const std::exception&) {
        }
        info += "   |   Finance amount " + money_text(finance_amount) + " by " +
                (fco.empty() ? std::string("the finance company") : fco) + ", down payment " + money_text(down);
    }
    p.text(x0, y - 4, W, 20, info, fin ? accent_colour() : theme::muted, 2, 'l');

    const int table_y = y + 22;
    const int totals_w = totals_width(p, W);
    const PayLayout pl = pay_layout(p, W - totals_w - 24);
    const int lower = lower_height(pl);
    // The table takes the room left, down to 130; below that the page
    // scrolls (the bottom bar stays).
    const int table_h = std::max(130, rc.y2 - 84 - lower - 14 - (table_y + scroll));
    // Zero as long as the table is above its least height. With rc.y2 = 600 in the same example
    // the table would get 98, is held at 130, and the page scrolls by 200 + 130 + 14 + 204 + 20 -
    // 536 = 32.
    scroll_max = std::max(0, table_y + scroll + table_h + 14 + lower + 20 - (rc.y2 - 64));
    draw_table(p, x0, table_y, W, table_h);
    const int lower_y = table_y + table_h + 14;
    draw_lower(p, x0, lower_y, pl);
    draw_totals(p, right, lower_y, totals_w, lower);
}

// The item table's columns as wide as what they show: the typed quantities,
// prices and discounts (with the box's padding), the units, the tax and
// amount figures; the item names take the rest. In a narrow window the unit
// gives way first, then the tax column (the totals show the tax).
void DocForm::size_table(Painter& p, std::vector<Column>& cols, const std::vector<TableCol>& ids,
                         const std::vector<int>& lines, const std::vector<const StockItem*>& items) {
    // Columns not named in the switch keep the width draw_table gave them. The vectors cols and
    // ids run in step, as do lines and items, so an entry added to one needs its partner in the
    // other.
    Books& b = app->books;
    const auto typed = [&](const char* prefix) {
        std::vector<std::string> out;
        for (int n : lines) out.push_back(kit.value(row_key(prefix, n)));
        return out;
    };
    std::vector<std::string> units, taxes, amounts;
    bool free = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const StockItem* item = items[i];
        if (!item) continue;
        if (const Unit* u = b.unit_by_id(item->unit)) units.push_back(u->symbol);
        // The totals are indexed by the position in item_rows, not in lines, because lines leaves
        // out rows without an item when viewing. A row beyond the end of the totals counts as
        // zero.
        const int pos = static_cast<int>(std::find(item_rows.begin(), item_rows.end(), lines[i]) - item_rows.begin());
        const std::size_t at = static_cast<std::size_t>(pos);
        const std::int64_t taxable = at < totals.line_amounts.size() ? totals.line_amounts[at] : 0;
        const std::int64_t tax = at < totals.line_taxes.size() ? totals.line_taxes[at] : 0;
        taxes.push_back(format_paise(tax));
        amounts.push_back(format_paise(taxable + tax));
        free = free || loose_number(kit.value(row_key("p", lines[i]))) == 0;
    }
    for (std::size_t c = 0; c < cols.size(); ++c) {
        Column& col = cols[c];
        switch (ids[c]) {
        // Columns with an input box get 16 more than the plain text ones, since draw_table insets
        // the box by 4 on either side and the box has margins of its own. The drop numbers set on
        // the unit (1) and the tax (2) give the order in which they give way.
        case kQty: col.width = std::max(70, column_need(p, col.title, typed("q"), 0) + 16); break;
        case kUnit: col.width = std::max(50, column_need(p, col.title, units, 0)), col.drop = 1; break;
        case kPrice: col.width = std::max(96, column_need(p, col.title, typed("p"), 0) + 16); break;
        case kDisc: col.width = std::max(70, column_need(p, col.title, typed("d"), 0) + 16); break;
        case kDiscAmt: col.width = std::max(80, column_need(p, col.title, typed("a"), 0) + 16); break;
        case kTax: col.width = std::max(70, column_need(p, col.title, taxes, 2)), col.drop = 2; break;
        case kAmount:
            col.width = std::max(90, column_need(p, col.title, amounts, 0));
            // The words for a free line can be wider than the amounts, so their room is kept only
            // when a line with an item has a price of zero.
            if (free) col.width = std::max(col.width, p.text_width("FREE / GIFT", 3) + 20);
            break;
        default: break;
        }
    }
}

// First gathers the lines and finds which optional columns their items need, then sizes the
// columns, brings the focused line into view and paints the visible rows. Last, it marks the
// fields of the rows not painted so that the keyboard can still reach them.
void DocForm::draw_table(Painter& p, int x0, int y0, int W, int H) {
    Books& b = app->books;
    bool any_batch = false, any_expiry = false, any_cess = false;
    std::vector<int> lines;  // the lines drawn (view mode: those with an item)
    std::vector<const StockItem*> items;
    for (int n : item_rows) {
        const Field* it = kit.find(row_key("i", n));
        // The id counts only while the item box has text; with the box cleared the line is treated
        // as having no item, whatever id the field still holds.
        const StockItem* item = it && !trim(it->text).empty() ? b.item_by_id(it->id) : nullptr;
        if (kit.view && !item) continue;
        if (item) {
            any_batch = any_batch || item->batches || has_serials(item->id);
            any_expiry = any_expiry || item->expiry;
            any_cess = any_cess || item->cess_rate != 0 || item->cess_qty != 0;
        }
        lines.push_back(n);
        items.push_back(item);
    }
    std::vector<Column> cols;
    std::vector<TableCol> ids;
    const auto col = [&](TableCol id, const char* title, int w, char align) {
        cols.push_back({title, w, align});
        ids.push_back(id);
    };
    col(kNo, "#", 36, 'l');
    col(kItem, "ITEM", 0, 'l');
    if (any_batch) col(kBatch, "BATCH / SERIAL", 170, 'l');
    if (any_expiry) col(kExpiry, "EXPIRY", 120, 'l');
    col(kQty, "QTY", 90, 'r');
    col(kUnit, "UNIT", 60, 'l');
    col(kPrice, sw.rate_incl ? "PRICE (INCL. GST)" : "PRICE / UNIT", 140, 'r');
    if (sw.disc_pct) col(kDisc, "DISC %", 80, 'r');
    if (sw.disc_amt) col(kDiscAmt, "DISC \u20B9", 100, 'r');
    col(kTax, "TAX", 110, 'r');
    if (any_cess) col(kCess, "CESS", 90, 'r');
    col(kAmount, "AMOUNT", 130, 'r');
    col(kRemove, "", 36, 'l');
    size_table(p, cols, ids, lines, items);
    // The item column was added with width 0 and takes what the others leave; 150 is the least
    // width asked for it before other columns give way.
    fit_columns_to(cols, W, 150);

    draw_card(p, x0, y0, W, H);
    p.round_rect(x0, y0, W, 34, 8, theme::panel);
    p.fill(x0, y0 + 17, W, 17, theme::panel);
    draw_header(p, x0, y0 + 1, cols);

    const int count = static_cast<int>(lines.size());
    // The 46 covers the header and the space at the ends. At the least height of 130 this gives 84
    // / 42 = 2 lines, and the max keeps one line even in a smaller table.
    const int visible = std::max(1, (H - 46) / kRowH);
    // The line of the focused field comes into view.
    if (kit.focused >= 0 && kit.focused < static_cast<int>(kit.fields.size())) {
        const int n = group_line(kit.fields[static_cast<std::size_t>(kit.focused)].group);
        const auto at = std::find(lines.begin(), lines.end(), n);
        if (n >= 0 && at != lines.end()) {
            const int pos = static_cast<int>(at - lines.begin());
            // The view moves no further than needed: with 3 visible lines from 0, focus on
            // position 5 gives 5 - 3 + 1 = 3, so positions 3, 4 and 5 show. Unlike the page's own
            // scrolling this runs at every paint, so the focused line stays in view.
            if (pos < table_scroll) table_scroll = pos;
            else if (pos >= table_scroll + visible) table_scroll = pos - visible + 1;
        }
    }
    // Removing lines can leave the scroll past the end, so it is limited again here; the outer max
    // gives 0 when all lines fit.
    table_scroll = std::max(0, std::min(table_scroll, count - visible));
    const bool removable = count > 1 && !kit.view && item_rows.size() > 1;

    std::set<int> drawn;
    for (int row = table_scroll; row < count && row < table_scroll + visible; ++row) {
        const int n = lines[static_cast<std::size_t>(row)];
        const StockItem* item = items[static_cast<std::size_t>(row)];
        drawn.insert(n);
        const int pos = static_cast<int>(std::find(item_rows.begin(), item_rows.end(), n) - item_rows.begin());
        const int ry = y0 + 40 + (row - table_scroll) * kRowH;
        const std::int64_t taxable =
            pos < static_cast<int>(totals.line_amounts.size()) ? totals.line_amounts[static_cast<std::size_t>(pos)] : 0;
        const std::int64_t tax =
            pos < static_cast<int>(totals.line_taxes.size()) ? totals.line_taxes[static_cast<std::size_t>(pos)] : 0;
        const double qty = loose_number(kit.value(row_key("q", n)));
        const std::int64_t cess =
            pos < static_cast<int>(totals.line_cess.size()) ? totals.line_cess[static_cast<std::size_t>(pos)] : 0;
        // A price that does not read is no free line: the line shows the field's error.
        const std::string price_text = trim(kit.value(row_key("p", n)));
        double price = 0;
        // An empty price leaves price at 0, so such a line shows as free. Text that does not read
        // is kept apart from that: its tax cell stays blank and the amount cell shows the error.
        const bool price_unread = !price_text.empty() && !read_number_text(price_text, price);
        int cx = x0;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            const int cw = cols[c].width;
            if (cw <= 0) continue;  // given way to a narrow window
            const int bx = cx + 4, bw = cw - 8;
            switch (ids[c]) {
            case kNo: p.text(cx + 10, ry, cw - 10, 36, std::to_string(row + 1), theme::muted, 0, 'l'); break;
            case kItem: kit.draw_box(p, row_key("i", n), bx, ry, bw, 36); break;
            case kBatch:
                if (item && has_serials(item->id)) {
                    Field* bt = kit.find(row_key("b", n));
                    // Serial numbers are entered through ask_serials, opened by clicking the chip,
                    // so the field itself takes no typing and its box is not drawn here.
                    if (bt) bt->read_only = true;
                    const std::string typed = bt ? bt->text : std::string();
                    const std::size_t have = quick::split_serials(typed).size();
                    // The quantity is rounded to the nearest whole number for the comparison. A
                    // quantity of 3 with two serials typed shows "2/3: " and the serials in the
                    // warning colours; with none typed the chip invites to add them.
                    const long long want = std::llround(qty);
                    const bool agree = static_cast<long long>(have) == want;
                    const std::string chip = have == 0 ? std::string("+ serial nos.")
                                                       : std::to_string(have) + "/" + std::to_string(want) + ": " + typed;
                    p.round_rect(bx, ry + 4, bw, 28, 6, agree ? theme::panel : kChipFill, border_colour());
                    p.text(bx + 8, ry + 4, bw - 16, 28, chip, agree ? theme::text : kChipText, 2, 'l');
                    if (!kit.view) kit.add_target(bx, ry + 4, bw, 28, [this, n] { ask_serials(n); });
                } else if (item && item->batches) {
                    kit.draw_box(p, row_key("b", n), bx, ry, bw, 36);
                }
                break;
            case kExpiry:
                if (item && item->expiry) kit.draw_box(p, row_key("x", n), bx, ry, bw, 36);
                break;
            case kQty: kit.draw_box(p, row_key("q", n), bx, ry, bw, 36); break;
            case kUnit: {
                const Unit* u = item ? b.unit_by_id(item->unit) : nullptr;
                if (u) p.text(cx + 10, ry, cw - 10, 36, u->symbol, theme::muted, 0, 'l');
                break;
            }
            case kPrice: kit.draw_box(p, row_key("p", n), bx, ry, bw, 36); break;
            case kDisc: kit.draw_box(p, row_key("d", n), bx, ry, bw, 36); break;
            case kDiscAmt: kit.draw_box(p, row_key("a", n), bx, ry, bw, 36); break;
            case kTax:
                if (item && !price_unread) {
                    p.text(cx, ry - 2, cw - 10, 20, num_text(item->gst_rate) + "%", theme::muted, 2, 'r');
                    // The line's tax figure includes its cess, which has a column of its own, so
                    // it is taken off here. The amount column adds the full figure, so that
                    // taxable value, tax and cess make up the amount.
                    p.text(cx, ry + 16, cw - 10, 20, format_paise(tax - cess), theme::text, 2, 'r');
                }
                break;
            case kCess:
                if (item && (item->cess_rate != 0 || item->cess_qty != 0)) {
                    std::string rate;
                    // An item can carry a cess by percentage, by quantity or both; rates of 12 and
                    // 4 together read "12%+4/u".
                    if (item->cess_rate != 0) rate = num_text(item->cess_rate) + "%";
                    if (item->cess_rate != 0 && item->cess_qty != 0) rate += "+";
                    if (item->cess_qty != 0) rate += num_text(item->cess_qty) + "/u";
                    p.text(cx, ry - 2, cw - 10, 20, rate, theme::muted, 2, 'r');
                    p.text(cx, ry + 16, cw - 10, 20, format_paise(cess), theme::text, 2, 'r');
                }
                break;
            case kAmount:
                if (item && price_unread)
                    p.text(cx, ry, cw - 10, 36, "Not a number", bad_colour(), 3, 'r');
                else if (item && price == 0)
                    p.text(cx, ry, cw - 10, 36, "FREE / GIFT", good_colour(), 3, 'r');
                else if (item)
                    p.text(cx, ry, cw - 10, 36, format_paise(taxable + tax), theme::text, 0, 'r');
                break;
            case kRemove:
                // A line without an item has no remove button, and neither has the last remaining
                // line, so the form keeps at least one row to type in.
                if (item && removable) remove_button(kit, p, cx + 5, ry + 5, [this, n] { remove_row(n); });
                break;
            }
            cx += cw;
        }
        p.hline(x0 + 1, x0 + W - 1, ry + 40, soft_line_colour());
    }
    if (count > visible)
        p.text(x0 + 12, y0 + H - 22, W - 24, 18,
               std::to_string(count) + " lines - Tab / Enter moves through them", theme::faint, 2, 'l');

    // Lines outside the view still take Tab and Enter: their fields count as
    // shown (with no box to click), and the view follows the focus.
    if (kit.view) return;
    for (Field& f : kit.fields) {
        const int n = group_line(f.group);
        if (n < 0 || drawn.count(n)) continue;
        const char c = f.key.empty() ? 0 : f.key[0];
        // The first letter of the key tells which box of the line it is. The discount boxes count
        // only when their switch is on, as their columns are missing otherwise.
        bool on = c == 'i' || c == 'q' || c == 'p' || (c == 'd' && sw.disc_pct) || (c == 'a' && sw.disc_amt);
        if (c == 'b' || c == 'x') {
            const Field* it = kit.find(row_key("i", n));
            const StockItem* item = it && !trim(it->text).empty() ? b.item_by_id(it->id) : nullptr;
            // The batch box takes the focus only for an item with batches and no serials, matching
            // the cell drawn above, where serials get the chip instead of a box.
            on = item && (c == 'b' ? item->batches && !has_serials(item->id) : item->expiry);
        }
        if (!on) continue;
        f.shown = true;
        // Without a box the field cannot be clicked. Once it takes the focus, the next paint
        // scrolls the table to its line first and gives it a real box, which draw can then bring
        // into the page's view.
        f.box[0] = f.box[1] = f.box[2] = f.box[3] = -1;
    }
}

int DocForm::empty_way_width(Painter& p, int n, int w) {
    // A line whose way is not chosen shows only that box: it is as wide as
    // its placeholder needs, up to the line's remove button; when even that
    // is too narrow the placeholder leaves out what End of List does.
    Field* m = kit.find(row_key("pm", n));
    const int mw = std::min(190, w - 40);
    if (!m) return mw;
    // Both forms of either placeholder begin with the short text, so this test still works after a
    // shortened one was stored by an earlier paint, and the long form can return when the window
    // widens.
    const bool first = m->placeholder.rfind(kPayFirstPlaceholder, 0) == 0;
    const std::string shortest = first ? kPayFirstPlaceholder : kPayMorePlaceholder;
    const std::string whole = shortest + (first ? kPayFirstEndHint : kPayMoreEndHint);
    const int room = w - 40, pad = 20 + 16;  // the box's margins and its list mark
    const int whole_w = p.text_width(whole, 0) + pad;
    m->placeholder = whole_w <= room ? whole : shortest;
    // With w = 300 the room is 260; a whole text of 200 needs 236 and sets the box to 236, while
    // one of 240 would need 276, so the short text is used. The 40 kept free holds the remove
    // button.
    return std::min(room, std::max(mw, p.text_width(m->placeholder, 0) + pad));
}

void DocForm::draw_lower(Painter& p, int x0, int y, const PayLayout& pl) {
    const int w = pl.w;
    // A purchase and a sale return are the documents for which money goes out, which changes the
    // wording from received to paid.
    const bool buy_side = kind == quick::kPurchase || kind == quick::kSaleReturn;
    if (sw.note) {
        kit.draw_field(p, "note", x0, y, w, 34);
        y += 66;
    }
    std::int64_t later_sum = 0;
    for (const quick::LaterPay& l : later_) later_sum = quick::add_paise(later_sum, l.amount, "Paid");
    const std::int64_t paid = totals.paid + later_sum;
    // Payments entered later are not part of the form's own totals, so they are moved from pending
    // to paid here. With 500 pending and 600 paid later the result is -100, shown as more than the
    // bill; any figure but zero is in the bad colour.
    const std::int64_t pending = totals.pending - later_sum;
    const char* heading = buy_side ? "PAID BY" : "RECEIVED BY";
    std::string summary = std::string(buy_side ? "Paid " : "Received ") + money_text(paid) + "     " +
                          (pending < 0 ? "More than the bill by " + money_text(-pending) : "Pending " + money_text(pending));
    // The figures keep their whole width: the heading gives way to them
    // when both do not fit on the line.
    const int heading_w = p.text_width(heading, 3) + 16;
    const bool with_heading = p.text_width(summary, 3) <= w - heading_w;
    if (with_heading) p.text(x0, y, heading_w, 20, heading, theme::muted, 3, 'l');
    p.text(with_heading ? x0 + heading_w : x0, y, with_heading ? w - heading_w : w, 20, summary,
           pending == 0 ? good_colour() : bad_colour(), 3, 'r');

    // The reference asks its question whole, or shorter in a narrow box.
    const auto ask = [&](int n) {
        Field* r = kit.find(row_key("pr", n));
        if (!r) return;
        static const std::pair<const char*, const char*> questions[] = {
            {kPayRefPlaceholder, kPayRefShortPlaceholder}, {"Old item (e.g. old phone)", "Old item"}};
        // The placeholder is swapped only if it is one of these known texts, in either length, so
        // other hints stay untouched and a shortened one becomes whole again when the box has
        // room.
        for (const auto& [whole, shorter] : questions)
            if (r->placeholder == whole || r->placeholder == shorter)
                r->placeholder = p.text_width(whole, 0) + 20 <= pl.rw ? whole : shorter;
    };
    int ly = y + 24;
    for (int n : pay_rows) {
        const bool empty = trim(kit.value(row_key("pm", n))).empty();
        if (kit.view && empty) continue;
        kit.draw_box(p, row_key("pm", n), x0, ly, empty ? empty_way_width(p, n, w) : pl.mw, 36);
        if (!empty) {
            ask(n);
            kit.draw_box(p, row_key("pl", n), x0 + pl.mw + 10, ly, pl.aw, 36);
            if (pl.two_rows) {
                kit.draw_box(p, row_key("pr", n), x0, ly + 44, pl.rw, 36);
                // The amount's right edge is at w - 34 in all three layouts, so the amounts line
                // up under each other and clear the remove button.
                kit.draw_box(p, row_key("pa", n), x0 + w - 34 - pl.amw, ly + 44, pl.amw, 36);
            } else {
                if (pl.ref_below)
                    kit.draw_box(p, row_key("pr", n), x0 + pl.mw + 10, ly + 44, pl.rw, 36);
                else
                    kit.draw_box(p, row_key("pr", n), x0 + pl.mw + pl.aw + 20, ly, pl.rw, 36);
                kit.draw_box(p, row_key("pa", n), x0 + w - 34 - pl.amw, ly, pl.amw, 36);
            }
        }
        if (pay_rows.size() > 1 && !kit.view) remove_button(kit, p, x0 + w - 28, ly + 5, [this, n] { remove_pay(n); });
        // The same step as in lower_height; a change here without one there would push the last
        // lines out of the space reserved for them.
        ly += empty ? 44 : pl.line_h;
    }
    if (voucher_id != 0 && !later_.empty()) {
        p.text(x0, ly, 300, 20, buy_side ? "PAID LATER" : "RECEIVED LATER", theme::muted, 3, 'l');
        ly += 24;
        for (const quick::LaterPay& l : later_) {
            p.text(x0, ly, w - 170, 22, date_text(l.date) + "   " + l.paid_by + "   (No. " + l.number + ")",
                   theme::text, 2, 'l');
            p.text(x0, ly, w - 160, 22, money_text(l.amount), good_colour(), 2, 'r');
            App* a = app;
            // The voucher id is copied for the click, because later_ can be read anew or emptied
            // before the click comes and a reference into it would then dangle.
            const std::int64_t v = l.voucher;
            kit.add_target(x0, ly, w, 22, [a, v] {
                quick::Txn row;
                row.id = v;
                open_voucher_modern(*a, row);
            });
            ly += 22;
        }
    }
}

int DocForm::totals_width(Painter& p, int W) {
    // The payments keep 560 when the window has room for both.
    if (W - 444 >= 560) return 420;
    const int total = p.text_width("Total", 6) + p.text_width(money_text(totals.total, true), 6) + 80;
    // The discount row is usually what decides: its caption, the box of 140, the margins of 20 on
    // both sides and 20 between caption and box.
    const int rows = p.text_width("Discount (incl. GST)", 0) + 140 + 60;
    return std::clamp(std::max(total, rows), 260, 420);
}

// Draws the figures from top to bottom with ry as the running position. Rows for cess and round
// off appear only when they are not zero, so the total line moves with them.
void DocForm::draw_totals(Painter& p, int right, int y, int width, int h) {
    draw_card(p, right - width, y, width, h);
    // Labels from the left, figures to the right edge, 20 in from the card's sides.
    const int lx = right - width + 20, ax = right - 220;
    const auto row = [&](int ry, const std::string& label, std::int64_t amount) {
        p.text(lx, ry, 200, 22, label, theme::muted, 0, 'l');
        p.text(ax, ry, 200, 22, money_text(amount, true), theme::text, 0, 'r');
    };
    int ry = y + 10;
    // The taxable value already has the bill discount taken off, so it is added back to show the
    // items before it: 900 taxable and 100 discount give 1,000.
    row(ry, "Items value", totals.taxable + totals.discount_on_taxable);
    if (sw.bill_disc) {
        ry += 26;
        p.text(lx, ry, 200, 30, "Discount (incl. GST)", theme::muted, 0, 'l');
        kit.draw_box(p, "bdisc", right - 160, ry, 140, 30);
        ry += 32;
        if (totals.discount_on_taxable != 0) {
            p.text(lx, ry, width - 40, 18, "taxable part " + money_text(totals.discount_on_taxable), theme::faint, 2, 'l');
            ry += 20;
        }
    } else {
        ry += 24;
    }
    row(ry, "Taxable value", totals.taxable);
    if (totals.inter_state) {
        // The position is moved within the argument, so ry stays at the row just drawn and the
        // next row adds its own 22.
        row(ry += 22, "IGST", totals.igst);
    } else {
        row(ry += 22, "CGST", totals.cgst);
        row(ry += 22, "SGST", totals.sgst);
    }
    if (totals.cess != 0) row(ry += 22, "Cess", totals.cess);
    if (totals.round_off != 0) row(ry += 22, "Round off", totals.round_off);
    ry += 30;
    p.hline(lx, right - 20, ry, border_colour());
    p.text(lx, ry + 8, 200, 34, "Total", theme::text, 6, 'l');
    // The total uses a larger font and starts 60 further left with 60 more width, so it ends at
    // the same right edge as the figures above it.
    p.text(ax - 60, ry + 8, 260, 34, money_text(totals.total, true), theme::text, 6, 'r');
}

void DocForm::draw_bottom(Painter& p, const plat::Rect& rc, int x0, int W) {
    const int right = x0 + W;
    p.hline(rc.x1, rc.x2, rc.y2 - 64, border_colour());
    const int by = rc.y2 - 56;
    // The buttons of a saved document from the left, as wide as their
    // captions; where they would reach the save buttons on the right, Save &
    // Print gives way (Save, then Print), then Preview (Print shows it too).
    const bool saved = voucher_id != 0;
    struct Left {
        const char* caption;
        int style;
        std::function<void()> action;
        int w = 0;
    };
    App* a = app;
    // The id is copied, so the print and preview actions work without the form; those that share
    // or delete call its own methods and capture this.
    const std::int64_t id = voucher_id;
    std::vector<Left> left;
    if (saved) {
        left.push_back({"Print", 3, [a, id] { prt::print_voucher_now(*a, id); }});
        left.push_back({"Preview", 3, [a, id] { preview_voucher(*a, id); }});
        left.push_back({"Share PDF", 3, [this] { share(true); }});
        left.push_back({"WhatsApp", 4, [this] { share(false); }});
        if (kit.view) left.push_back({"Delete", 5, [this] { delete_doc(); }});
    }
    int left_end = x0;
    for (Left& l : left) {
        l.w = std::max(84, p.text_width(l.caption, 1) + 32);
        left_end += l.w + 10;
    }
    int right_start = right - (kit.view ? 240 : 512);
    bool with_print_save = !kit.view;
    // Leaving out Save & Print frees its 130 and a gap of 6, so Cancel moves 136 to the right.
    // With W = 860 and four left buttons at their least width of 84, the left side ends at 376 and
    // Cancel would start at 348; after the move it starts at 484.
    if (saved && with_print_save && left_end > right_start) with_print_save = false, right_start += 136;
    if (saved && left_end > right_start && left.size() > 1) {
        // Index 1 is Preview because of the order in which the buttons were added above; adding
        // one before it would make another button give way.
        left_end -= left[1].w + 10;
        left.erase(left.begin() + 1);
    }
    kit.button(p, right - 130, by, 130, 42, "Save", 0, [this] { save(0); });
    kit.button(p, right - 266, by, 130, 42, "Save & New", 1, [this] { save(1); });
    if (with_print_save) kit.button(p, right - 402, by, 130, 42, "Save & Print", 1, [this] { save(2); });
    // Viewing in a window too narrow for all, Close gives way last (Esc closes).
    if (!kit.view || left_end <= right_start)
        kit.button(p, right_start, by, 100, 42, kit.view ? "Close" : "Cancel", 3, [this] { back(); });
    if (!saved) {
        // The keys, when the room left of Cancel holds them whole.
        const char* keys[] = {"Ctrl+A save   Alt+C create   F12 configure   Ctrl+Q quit", "Ctrl+A save   Ctrl+Q quit",
                              "Ctrl+A save"};
        // The texts run from the longest to the shortest and the first that fits is drawn; when
        // none fits the place stays empty.
        for (const char* k : keys)
            if (p.text_width(k, 2) <= right_start - 16 - x0) {
                p.text(x0, by, right_start - 16 - x0, 42, k, theme::faint, 2, 'l');
                break;
            }
        return;
    }
    int x = x0;
    for (Left& l : left) {
        // The actions are moved out of the list here, so this must stay the last use of it.
        kit.button(p, x, by, l.w, 42, l.caption, l.style, std::move(l.action));
        x += l.w + 10;
    }
}

// ---- actions of a saved document ---------------------------------------------

std::string DocForm::party_phone() {
    const Field* f = kit.find("party");
    // The number comes from the party's ledger and not from the form's phone box. A blank party or
    // an id without a ledger gives an empty string.
    const Ledger* l = f && !trim(f->text).empty() ? app->books.ledger_by_id(f->id) : nullptr;
    return l ? l->phone : std::string();
}

std::string share_pdf(App& app, std::int64_t voucher_id) { return prt::voucher_pdf(app, voucher_id); }

void DocForm::share(bool with_pdf) {
    App& a = *app;
    try {
        // The text and the PDF are made from the App and the voucher id, not from the fields on
        // screen. Sharing comes last, so if either of them throws, the error is shown and nothing
        // is handed on.
        const std::string text = doc_share_text(a, voucher_id);
        const std::string path = with_pdf ? share_pdf(a, voucher_id) : std::string();
        share_whatsapp(a, party_phone(), text, path);
    } catch (const std::exception& e) {
        a.show_message(e.what(), true);
    }
}

// The right is tested before the question is asked. If the deletion throws, the message appears
// and the form stays open as it was.
void DocForm::delete_doc() {
    App* a = app;
    if (!a->has_right("delete_vouchers")) {
        a->show_message("Your role cannot delete entries", true);
        return;
    }
    a->confirm(std::string("Delete this ") + quick::kind_name(kind) + " (and the payments made with it)?", [this, a] {
        try {
            quick::delete_doc(a->books, voucher_id);
        } catch (const std::exception& e) {
            a->show_message(e.what(), true);
            return;
        }
        // Cleared before closing so that the form no longer counts as altered. After close_self
        // the code uses only the captured App pointer and none of the form's members, which may be
        // gone by then.
        changed = false;
        close_self();
        a->show_message("Deleted");
    });
}

void preview_voucher(App& app, std::int64_t voucher_id) {
    try {
        // The voucher is loaded here just for the title; the three callbacks take its id and make
        // their pages, print or PDF from that when called. A voucher of an unknown type is titled
        // "Voucher" and its number.
        const Voucher v = app.books.load_voucher(voucher_id);
        const VoucherType* t = app.books.vtype_by_id(v.vtype);
        const std::string title = (t ? t->name : std::string("Voucher")) + " " + v.number;
        App* a = &app;
        app.push(prt::make_preview(
            app, title, [a, voucher_id] { return prt::voucher_pages(*a, voucher_id); },
            [a, voucher_id] { prt::print_voucher_now(*a, voucher_id); },
            [a, voucher_id] { return prt::voucher_pdf(*a, voucher_id); }));
    } catch (const std::exception& e) {
        app.show_message(e.what(), true);
    }
}

SerialsHook& serials_hook() {
    // One hook for the whole program, made at the first call, so it can be set during start-up
    // whatever the order in which files are initialised. The reference lets callers set it as well
    // as read it.
    static SerialsHook hook;
    return hook;
}

}  // namespace mui
