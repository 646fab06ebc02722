// The voucher screen's drawing behind and beside the cells (type box,
// weekday, branch line, balances, column heads, item and ledger notes,
// HSN-wise tax lines, reverse-charge note, taxable value) and the totals
// band at the foot of the form, with the summary figures both read.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/util.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/voucher/voucher_screen.h"

namespace classic {

namespace {

// Drawing roles of the voucher screen.
std::uint32_t c_accent() { return palette.accent; }
// These roles are functions rather than constants so that each call reads the palette as it
// stands, and a changed palette shows at the next paint.
std::uint32_t c_on_accent() { return palette.on_bar; }
std::uint32_t c_label() { return palette.text_soft; }
std::uint32_t c_band() { return palette.soft_fill; }
std::uint32_t c_line() { return palette.border; }
std::uint32_t c_note() { return palette.link; }
std::uint32_t c_strong() { return palette.text; }
std::uint32_t c_alert() { return palette.error; }
std::uint32_t c_panel() { return palette.card; }
constexpr std::uint32_t kBranchColour = rgb(180, 106, 0);

// Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. NaN gives 0, and the clamp
// keeps the value inside what a 64-bit integer can hold, because converting a larger double is
// undefined behaviour.
std::int64_t round_paise(double paise) {
    if (std::isnan(paise)) return 0;
    double r = std::round(paise);
    return static_cast<std::int64_t>(std::clamp(r, -9e18, 9e18));
}

// A positive amount is a debit and a negative one a credit, the sign rule for balances throughout
// this screen. Zero belongs to neither side, so it is shown without Dr or Cr.
std::string side_text(std::int64_t x) {
    if (x == 0) return "0.00";
    return format_paise(std::llabs(x)) + (x > 0 ? " Dr" : " Cr");
}

// The table starts at Thursday because day 0 of the count is taken to be one, as 1 January 1970
// was. In C++ the remainder keeps the sign of the dividend, so an earlier day needs the 7 added:
// day -1 gives -1, then 6, which is Wednesday.
const char* weekday_name(int date) {
    static const char* names[] = {"Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};
    int d = days_from_date(date) % 7;
    if (d < 0) d += 7;
    return names[d];
}

}  // namespace

// ---- summary figures ---------------------------------------------------------------------------

std::int64_t VoucherScreen::items_total(int role) const {
    // A negative role adds up the rows of all roles. A row whose item name is blank is left out
    // even if it carries an amount.
    std::int64_t t = 0;
    for (const ItemRow& r : items)
        if (!trim(r.item).empty() && (role < 0 || r.role == role)) t += parse_amount(r.amount);
    return t;
}

// Text that does not parse as a date comes back as 0 and is replaced by the working date, so
// callers can look up rates and stock without checking for a missing date.
int VoucherScreen::voucher_date() const {
    const int d = parse_date_text(vdate_text, working_date());
    return d != 0 ? d : working_date();
}

// Shows the ledger's balance and, when the voucher on screen moves it, what it will become. The
// cached figure excludes this voucher, and the movement is added afresh from the preview at each
// call. While altering, the saved entries are therefore taken out first, or they would count
// twice: with books at 1000 Dr including a saved 200, the base is 800, and a line now edited to
// 300 shows 800 Dr moving to 1100 Dr.
std::string VoucherScreen::balance_text(std::int64_t id, bool brief) {
    Books& b = books();
    auto it = balance_cache.find(id);
    if (it == balance_cache.end()) {
        LedgerTotals t = b.ledger_totals(id, b.company.books_from, 30000101);
        std::int64_t bal = t.opening + t.debit - t.credit;
        if (altering && !voucher.optional && !voucher.cancelled)
            for (const Entry& e : voucher.entries)
                if (e.ledger == id) bal -= e.amount;
        it = balance_cache.emplace(id, bal).first;
    }
    const std::int64_t B = it->second;
    std::int64_t P = 0;
    for (const Entry& e : preview.entries)
        if (e.ledger == id) P += e.amount;
    // A voucher that does not touch the ledger, or whose entries on it cancel out, leaves only the
    // current balance to show. The brief form drops the starting balance and keeps the resulting
    // one.
    if (P == 0) return "Cur Bal: " + side_text(B);
    if (brief) return "Cur Bal \xE2\x86\x92 " + side_text(B + P);
    return "Cur Bal: " + side_text(B) + "  \xE2\x86\x92  " + side_text(B + P);
}

// Builds the taxable value per HSN and GST rate: first the item rows, then the ledger lines that
// bear GST. The order matters, because the number of rows after the first pass marks which of them
// belong to items.
std::vector<HsnRow> VoucherScreen::hsn_rows() const {
    Books& b = books();
    const int d = voucher_date();
    std::vector<HsnRow> rows;
    // Amounts with the same HSN and rate are merged into one row, kept in order of first
    // appearance. The rates are doubles, so they are compared with a small tolerance rather than
    // for equality. One HSN at two rates stays as two rows.
    auto add = [&rows](const std::string& hsn, double rate, std::int64_t amount) {
        for (HsnRow& r : rows)
            if (r.hsn == hsn && std::fabs(r.rate - rate) < 1e-9) {
                r.taxable += amount;
                return;
            }
        rows.push_back({hsn, rate, amount});
    };
    for (const ItemRow& r : items) {
        if (trim(r.item).empty() || r.role != kRoleItem) continue;
        const StockItem* it = b.item_by_name(r.item);
        // An item name not found in the books still counts, under a blank HSN and a rate of 0, so
        // its amount is not lost from the taxable total.
        add(it ? b.item_hsn(*it, d) : std::string(), it ? b.item_gst_rate(*it, d) : 0, parse_amount(r.amount));
    }
    // A charge without a rate of its own is spread over the item rows only,
    // each share rounded, the last share taking what rounding left over, so
    // that the shares always add up to the charge.
    const std::size_t item_rows = rows.size();
    std::int64_t F = 0;
    for (const HsnRow& r : rows) F += r.taxable;
    for (const AcctRow& a : lines) {
        const Ledger* l = b.ledger_by_name(a.ledger);
        // Tax ledgers and the round-off ledger are no part of the taxable value, and a ledger not
        // marked for GST does not add to it either.
        if (!l || trim(a.amount).empty() || !l->duty_head.empty() || l->roundoff || !l->gst_applicable) continue;
        const std::int64_t amount = parse_amount(a.amount);
        const double rate = b.ledger_gst_rate(*l, d);
        // A charge with its own rate goes in under its own HSN. It joins an existing row if both
        // HSN and rate match, and otherwise opens a new one behind the item rows.
        if (rate > 0) {
            add(b.ledger_hsn(*l, d), rate, amount);
        } else if (F != 0) {
            std::vector<std::int64_t> before(item_rows);
            for (std::size_t i = 0; i < item_rows; ++i) before[i] = rows[i].taxable;
            std::int64_t given = 0;
            std::size_t last = item_rows;
            for (std::size_t i = 0; i < item_rows; ++i) {
                if (before[i] == 0) continue;
                const std::int64_t share = round_paise(static_cast<double>(before[i]) * static_cast<double>(amount) /
                                                       static_cast<double>(F));
                rows[i].taxable += share;
                given += share;
                last = i;
            }
            if (last < item_rows) rows[last].taxable += amount - given;
        }
    }
    return rows;
}

// ---- drawing -------------------------------------------------------------------------------

void VoucherScreen::paint(Painter& p, const plat::Rect& r) {
    // The rectangle is kept because the column-head methods work out their widths from it and are
    // not handed it themselves.
    rect_ = r;
    area = r;
    if (!cells.empty()) {
        // The cells follow the window: a new height or width lays them out again.
        const int h = r.y2 - r.y1 > 200 ? r.y2 - r.y1 : 640;
        // The layout is redone only when height or width differs from the one last laid out, not
        // at every frame. A height of 200 or less is replaced by 640 beforehand, so a very small
        // window is still laid out as a usable form.
        if (h != form_height || form_width() != laid_width) {
            // Keys may reach a new voucher before its first frame (a quick
            // typist, a scanner, a key script), and a window may be resized
            // in the middle of a field: what was typed stays in the field.
            relayout();
        }
    }
    try {
        // The preview must be rebuilt before the drawing starts, since the balances and the
        // reverse-charge note read it. A half-typed voucher may make the build throw. An empty
        // voucher then stands in, and the balances simply show no movement.
        preview = build_voucher(false);
    } catch (const std::exception&) {
        preview = Voucher{};
    }
    // The overlay list is emptied for each frame. The drawing below refills it with notes and
    // units, and they are painted after the cells, whose boxes would otherwise cover them.
    overlay_.clear();
    Editor::paint(p, r);
    // Notes that stand inside the cells' boxes go over the cells; never over
    // the list pane or the message line.
    const int right = showing_list() ? std::min(r.x2, list_left) : r.x2;
    // An error message takes the lowest 28 pixels. A note that would reach into them is dropped
    // whole, while one that is too wide is only narrowed to the right-hand limit.
    const int bottom = error.empty() ? r.y2 : r.y2 - 28;
    for (const Overlay& o : overlay_) {
        const int w = std::min(o.w, right - o.x);
        if (w <= 0 || o.y + o.h > bottom) continue;
        p.text(o.x, o.y, w, o.h, o.text, o.colour, o.font, o.align);
    }
}

// Draws the band of column titles. A right-aligned title gets a fixed 170 pixels, and a
// left-aligned one runs to 12 pixels before the next title, but never less than 40. With titles at
// 16 and 300, the first is 300 - 16 - 12 = 272 wide. The last title has no neighbour and is
// measured from the window's edge instead.
void VoucherScreen::paint_heads(Painter& p, int y, const std::vector<LineHead>& heads) {
    const int fw = rect_.x2 - rect_.x1;
    const int W = form_width();
    p.fill(0, y + 1, W, 24, c_band());
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const LineHead& h = heads[i];
        int w;
        const bool last = i + 1 == heads.size();
        if (!last) {
            w = h.align == 'r' ? 170 : std::max(40, heads[i + 1].x - h.x - 12);
        } else if (fw > 412) {
            w = h.align == 'r' ? fw - 42 - h.x : std::max(40, fw - 22 - h.x - 12);
        } else {
            // The fixed figures are what the branch above would give for a window 1162 wide (1162
            // - 42 = 1120 and 1162 - 22 = 1140), so a window too narrow to measure from gets the
            // same layout as one of that width.
            w = h.align == 'r' ? 1120 - h.x : std::max(40, 1140 - h.x - 12);
        }
        p.text(h.x, y + 2, w, 22, h.title, c_label(), 3, h.align);
    }
    p.hline(0, W, y + 25, c_line());
}

void VoucherScreen::paint_item_heads(Painter& p, int y, const std::string& item_title) {
    const int fw = rect_.x2 - rect_.x1;
    // The same limit as in paint_heads, written differently: a window of 412 pixels or less gets
    // the 1162 band.
    const int band = fw - 12 > 400 ? fw : 1162;
    p.fill(0, y + 1, band, 24, c_band());
    for (const ItemColumn& c : columns)
        p.text(c.x, y + 2, c.width, 22, c.key == "item" && !item_title.empty() ? item_title : c.title, c_label(), 3,
               c.align);
    p.hline(0, band, y + 25, c_line());
}

// Draws what belongs to the form but is not a cell. Positions are taken from Y, the form's top
// after scrolling. Text that would lie under a cell's box is put on overlay_ for paint to draw
// later, and the rest is drawn at once.
void VoucherScreen::paint_back(Painter& p, const plat::Rect& r) {
    Books& b = books();
    const int W = form_width();
    const int Y = r.y1 - scroll;
    const int d = voucher_date();
    const int bottom = r.y2 - footer_height;
    // A row counts as visible while part of it may still show at the top, but at the foot it must
    // end above the totals band.
    auto visible = [&](int row_y) { return row_y + 21 < bottom && row_y >= r.y1 - 22; };

    // 1. Type box and "No.".
    const std::string T = type_name();
    // The box is sized at 8 pixels a character plus 28 of padding, and "No." follows 8 pixels
    // after it. For a five-letter type the box is 68 wide and ends at 80, so "No." starts at 88.
    // Both sums must change together.
    const int bw = 8 * static_cast<int>(T.size()) + 28;
    p.fill(12, Y + 6, bw, 22, c_accent());
    p.text(12, Y + 6, bw, 22, T, c_on_accent(), 1, 'c');
    p.text(8 * static_cast<int>(T.size()) + 48, Y + 6, 30, 22, "No.", c_label(), 0, 'l');

    // 2. Weekday.
    if (int wd = parse_date_text(vdate_text, working_date()))
        p.text(W - 200, Y + 28, 180, 18, weekday_name(wd), c_label(), 2, 'r');

    // 3. Branch and tender.
    if (!b.dims.empty()) {
        // A branch or tender below zero means none was set on the voucher, so the working one
        // applies. A negative working value is raised to 0, which for the branch stands for the
        // head office.
        std::int64_t br = voucher.branch >= 0 ? voucher.branch : std::max<std::int64_t>(b.working_branch, 0);
        std::int64_t tn = voucher.tender >= 0 ? voucher.tender : std::max<std::int64_t>(b.working_tender, 0);
        // With no branch set on the voucher, the branch the tender belongs to is shown in
        // preference to the working branch.
        if (voucher.branch < 0 && tn > 0)
            if (const Dim* t = b.dim_by_id(tn); t && t->branch > 0) br = t->branch;
        const Dim* bd = br > 0 ? b.dim_by_id(br) : nullptr;
        std::string text = "For: " + std::string(bd ? bd->name : "Head Office");
        if (tn > 0) {
            const Dim* td = b.dim_by_id(tn);
            text += " / " + std::string(td ? td->name : "Head Office");
        }
        // The key hint appears only on a voucher not yet saved, which has the id 0.
        if (voucher.id == 0) text += "  (Ctrl+B)";
        p.text(W - 560, Y + 6, 340, 22, text, kBranchColour, 1, 'r');
    }

    // 4. Balances and the party block.
    const bool bal = option_yes("bal", true);
    if (bal) {
        if (mode == kModeSingle || mode == kModePayroll) {
            if (const Ledger* a = b.ledger_by_name(account))
                p.text(120, Y + head_y + 22, std::min(600, W - 132), 18, balance_text(a->id), c_label(), 5, 'l');
        } else if (mode == kModeInvoice) {
            const int h = head_y;
            if (const Ledger* pl = b.ledger_by_name(party)) {
                std::string t = balance_text(pl->id);
                const std::string g = b.party_gstin(*pl, d);
                if (!g.empty()) t += "   GSTIN " + g;
                if (b.is_interstate(pl->id)) t += "   (Inter-state)";
                p.text(170, Y + h + 20, std::min(760, W - 182), 16, t, c_label(), 2, 'l');
            }
            // The sales ledger's balance line moves down 40 pixels when the Ship To line takes the
            // place above it.
            int next = h + 60;
            if (ship_to_on()) {
                std::string t;
                if (trim(ship_name).empty() || lower(trim(ship_name)) == lower(trim(party))) {
                    t = "Same as Bill To (party)";
                } else {
                    if (!ship_addr.empty()) t += ship_addr + "   ";
                    if (!ship_state.empty()) t += ship_state + "   ";
                    if (!ship_gstin.empty()) t += "GSTIN " + ship_gstin;
                }
                p.text(170, Y + h + 60, std::min(760, W - 182), 16, t, c_label(), 2, 'l');
                next = h + 100;
            }
            if (const Ledger* s = b.ledger_by_name(sales_ledger); s && !is_inventory_base(base) && !acct_invoice)
                p.text(170, Y + next, std::min(600, W - 182), 16, balance_text(s->id), c_label(), 2, 'l');
        }
    }

    // 5. and 6. The line under the header and the column heads.
    p.hline(0, W, Y + lines_y, c_line());
    if (mode == kModeSingle) {
        paint_heads(p, Y + lines_y, {{16, base == "Contra" ? "From (Cr)" : "Particulars", 'l'}, {W - 200, "Amount", 'r'}});
    } else if (mode == kModeDouble) {
        paint_heads(p, Y + lines_y, {{16, "Particulars", 'l'}, {W - 380, "Debit", 'r'}, {W - 190, "Credit", 'r'}});
    } else if (mode == kModePayroll) {
        paint_heads(p, Y + lines_y, {{16, "Employee", 'l'}, {300, "Pay Head", 'l'}, {W - 200, "Amount", 'r'}});
    } else if (mode == kModeInvoice && acct_invoice) {
        paint_heads(p, Y + lines_y,
                    {{16, "Particulars (expense / asset / income ledger, then GST)", 'l'}, {W - 160, "Amount", 'r'}});
    } else if (!columns.empty()) {
        if (mode == kModeStockJnl) {
            paint_item_heads(p, Y + src_y, "Source (Consumption)");
            paint_item_heads(p, Y + dst_y, "Destination (Production)");
        } else {
            paint_item_heads(p, Y + lines_y, "");
        }
        // 7. Item-row notes.
        const bool negwarn = option_yes("negwarn", true);
        int counter[3] = {0, 0, 0};
        for (std::size_t i = 0; i < items.size(); ++i) {
            const ItemRow& row = items[i];
            const int ci = find_cell('i' + std::to_string(i) + ":item");
            if (ci < 0 || trim(row.item).empty()) continue;
            // The role is folded into 0 to 2 so that it can index the counter even when it is
            // negative: -1 gives 2.
            const int section = ((row.role % 3) + 3) % 3;
            // The row is counted before the visibility test, so the serial numbers stay right when
            // earlier rows have scrolled away. Each section is numbered on its own.
            ++counter[section];
            const Cell& cell = cells[static_cast<std::size_t>(ci)];
            const int ry = Y + cell.y;
            if (!visible(ry)) continue;
            const StockItem* it = b.item_by_name(row.item);
            const std::string unit = it ? b.item_unit(it->id) : std::string();
            if (const ItemColumn* c = column("sr"))
                p.text(c->x, ry, c->width, 22, std::to_string(counter[section]), c_label(), 0, 'c');
            if (const ItemColumn* c = column("hsn"); c && it) p.text(c->x, ry, c->width, 22, b.item_hsn(*it, d), c_label(), 0, 'c');
            if (const ItemColumn* c = column("gst"); c && it) {
                const double g = b.item_gst_rate(*it, d);
                p.text(c->x, ry, c->width, 22, g == 0 ? std::string("0%") : format_qty(g) + "%", c_label(), 0, 'c');
            }
            // The unit stands in the last 32 pixels of the quantity cell, so it has to go over the
            // cell rather than behind it.
            if (const ItemColumn* c = column("qty")) overlay_.push_back({c->x + c->width - 32, ry, 32, 22, unit, c_label(), 2, 'l'});
            std::string note;
            if (!row.tracking_no.empty()) note = "Tracking " + row.tracking_no;
            if (!row.order_no.empty()) note += (note.empty() ? "" : "  ") + std::string("Order ") + row.order_no;
            if (!row.due.empty()) note += "  Due " + row.due;
            if (it) {
                // Stock is looked up once per item, godown and batch and then kept, because
                // painting asks for the same figures again at every frame.
                auto stock = [&](std::int64_t godown, const std::string& batch) {
                    auto key = std::make_tuple(it->id, godown, batch);
                    auto f = stock_cache.find(key);
                    if (f != stock_cache.end()) return f->second;
                    const double q = b.stock_qty(it->id, godown, batch, d);
                    stock_cache.emplace(key, q);
                    return q;
                };
                if (mode == kModePhysical) {
                    const Godown* g = b.godown_by_name(row.godown);
                    note = "Book: " + format_qty(stock(g ? g->id : 0, row.batch), unit);
                } else if ((mode == kModeStockJnl || stock_direction(base) < 0) && negwarn && !altering) {
                    const double q = stock(0, "");
                    if (q < std::atof(row.qty.c_str()))
                        note += (note.empty() ? "" : "  ") + std::string("Stock ") +
                                (q == 0 ? "0" + (unit.empty() ? "" : " " + unit) : format_qty(q, unit)) +
                                " - will go negative";
                }
            }
            if (!note.empty()) {
                // The note starts 16 pixels after the item name and may fill the cell up to 6
                // pixels from its edge. For a cell at 40, 300 wide, with a name of 150, it starts
                // at 206 and has 128 pixels. With 60 or less it is left out.
                const int x = cell.x + 16 + p.text_width(row.item, 0);
                const int room = cell.x + cell.width - 6 - x;
                if (room > 60) overlay_.push_back({x, ry, room, 22, note, c_note(), 2, 'l'});
            }
        }
    }

    // 8. Reverse-charge note.
    if (rcm_y != 0 && rcm) {
        // The tax comes from the preview, so the note follows what is being typed. It shows either
        // IGST or the CGST and SGST pair. The amounts carry a debit or credit sign, which is
        // dropped for display.
        const GstSplit s = b.gst_split(preview);
        const bool purchase = base == "Purchase" || base == "Debit Note";
        std::string t = std::string("Tax on reverse charge (paid by the ") +
                        (purchase ? "company, shown in GSTR-3B 3.1(d) and ITC 4A(3)" : "buyer, GSTR-1 4B") + "):  ";
        if (s.igst != 0)
            t += "IGST " + format_paise(std::llabs(s.igst));
        else
            t += "CGST " + format_paise(std::llabs(s.cgst)) + "   SGST " + format_paise(std::llabs(s.sgst));
        p.text(310, Y + rcm_y, std::min(700, W - 322), 22, t, c_note(), 2, 'l');
    }

    // 9. Taxable value.
    if (mode == kModeInvoice && !is_inventory_base(base) && extra_y != 0 && !acct_invoice) {
        p.hline(16, W - 16, Y + (extra_head_y ? extra_head_y : extra_y) - 4, c_line());
        const std::int64_t total = items_total(-1);
        // The row appears only when the layout has reserved a place for it and the items add up to
        // something. It lines up with the amount column, or with fixed positions if there is no
        // such column.
        if (extra_head_y != 0 && total != 0) {
            const ItemColumn* c = column("amt");
            const int a = c ? c->x : W - 160, w = c ? c->width : 140;
            p.text(a - 220, Y + extra_head_y, 210, 22, "Taxable Value", c_label(), 3, 'r');
            p.text(a, Y + extra_head_y, w, 22, format_paise(total), c_strong(), 1, 'r');
        }
    }

    // 10. Ledger-row notes.
    if (!bal) return;
    const bool hsnrows = option_yes("hsnrows", true);
    std::vector<HsnRow> hr;
    bool hr_done = false;
    for (const Cell& c : cells) {
        // Ledger cells have keys made of one character, the line's number and ":led", so the
        // shortest has six characters. The length test comes first because the subtraction would
        // wrap round on a shorter key. The number is then read from the second character up to the
        // colon.
        if (c.key.size() <= 5 || c.key.compare(c.key.size() - 4, 4, ":led") != 0) continue;
        const int n = std::atoi(c.key.c_str() + 1);
        if (n < 0 || n >= static_cast<int>(lines.size())) continue;
        const AcctRow& row = lines[static_cast<std::size_t>(n)];
        const Ledger* l = b.ledger_by_name(row.ledger);
        const int ry = Y + c.y;
        if (!l || !visible(ry)) continue;
        std::string note;
        if (l->duty_head.empty()) {
            if (l->roundoff) {
                note.clear();
            } else {
                if (l->gst_applicable && !acct_invoice) {
                    const double rate = b.ledger_gst_rate(*l, d);
                    const std::string hsn = b.ledger_hsn(*l, d);
                    // Such a charge has no rate of its own and is shared among the item rows in
                    // hsn_rows, which is what the note tells the user.
                    if (rate <= 0)
                        note = "GST at the items' rates";
                    else
                        note = "GST @ " + format_qty(rate) + "%" + (hsn.empty() ? "" : "  HSN " + hsn);
                }
                if (row.auto_line) note += (note.empty() ? "" : "  ") + std::string("(auto)");
            }
        } else if (l->duty_head != "Cess" && !acct_invoice && hsnrows) {
            // The HSN rows are worked out at most once per paint, and only when a tax line needs
            // them, as CGST and SGST lines both use the same list.
            if (!hr_done) {
                hr = hsn_rows();
                hr_done = true;
            }
            // IGST carries the whole rate, while the other tax ledgers carry half each: goods at
            // 18% show 18% on the IGST line, or 9% on each of CGST and SGST.
            const double half = l->duty_head == "IGST" ? 1 : 0.5;
            if (hr.size() == 1 && hr[0].rate != 0) {
                note = (hr[0].hsn.empty() ? "" : "HSN " + hr[0].hsn + "  ") + "@ " + format_qty(hr[0].rate * half) + "%";
            } else if (hr.size() > 1) {
                // The HSN-wise rows under the ledger: four columns in 496
                // pixels, narrowed alike to a narrower ledger box.
                const int span = std::min(496, c.width);
                // Scales a position from the 496-pixel layout to the box: in a box 248 wide, 124
                // becomes 62. Multiplying before dividing keeps the integer division from losing
                // the fraction too early.
                auto at = [span](int v) { return v * span / 496; };
                int yy = ry + 21;
                for (const HsnRow& h : hr) {
                    if (!(yy + 16 < bottom)) break;
                    const double rate = h.rate * half;
                    p.text(c.x + at(14), yy, at(110), 17, h.hsn.empty() ? std::string("(no HSN)") : "HSN " + h.hsn,
                           c_note(), 2, 'l');
                    p.text(c.x + at(124), yy, at(60), 17, "@ " + format_qty(rate) + "%", c_note(), 2, 'r');
                    p.text(c.x + at(190), yy, at(170), 17, "Taxable " + format_paise(h.taxable), c_label(), 2, 'r');
                    // The tax here is worked from the row's taxable value, not taken from the
                    // typed amount: 123.45 at 2.5% is 308.625 paise, shown as 3.09.
                    p.text(c.x + at(366), yy, at(130), 17,
                           "Tax " + format_paise(round_paise(static_cast<double>(h.taxable) * rate / 100)), c_label(), 2, 'r');
                    yy += 17;
                }
            }
        }
        const int x = c.x + std::min(p.text_width(row.ledger, 0) + 14, c.width);
        // In the single-entry mode the text may run 160 pixels past the ledger box. The name's
        // width is capped at the box, so a very long name leaves exactly those 160 pixels there,
        // and none in the other modes, where the note is then dropped.
        const int room = c.x + c.width + (mode == kModeSingle ? 160 : 0) - x;
        if (room <= 80) continue;
        // The balance and the note side by side when they fit; else the note
        // (the rate and HSN the tax is worked at) keeps its place and the
        // balance shortens to where it goes, or gives way.
        std::string text = balance_text(l->id);
        if (!note.empty()) {
            const std::string both = text + "    " + note;
            const std::string brief = note + "    " + balance_text(l->id, true);
            text = p.text_width(both, 2) <= room ? both : p.text_width(brief, 2) <= room ? brief : note;
        }
        overlay_.push_back({x, ry, room, 22, text, l->duty_head.empty() ? c_label() : c_note(), 2, 'l'});
    }
}

// Draws the totals band over a filled panel at a fixed place in the window, so it does not scroll
// with the form. The figures are added up from the typed rows at each paint and do not depend on
// the preview.
void VoucherScreen::paint_footer(Painter& p, const plat::Rect& r) {
    Books& b = books();
    int W = r.x2 - r.x1 - 12;
    int band = r.x2 - r.x1;
    if (W <= 400) {
        W = 1150;
        band = 1162;
    }
    const int T = r.y1 + footer_y;
    p.fill(0, T, band, r.y2 - T, c_panel());
    p.hline(0, band, T, c_line());
    auto amt = [](std::int64_t v) { return format_paise(v); };
    switch (mode) {
    case kModeSingle: {
        std::int64_t t = 0;
        for (const AcctRow& a : lines) t += parse_amount(a.amount);
        p.text(W - 200, T + 4, 170, 22, amt(t), c_strong(), 1, 'r');
        break;
    }
    case kModeDouble: {
        std::int64_t dr = 0, cr = 0;
        // Only lines naming a ledger count. A side other than "Cr" is taken as debit.
        for (const AcctRow& a : lines) {
            if (trim(a.ledger).empty()) continue;
            (a.side == "Cr" ? cr : dr) += parse_amount(a.amount);
        }
        p.text(W - 380, T + 4, 170, 22, amt(dr), c_strong(), 1, 'r');
        p.text(W - 190, T + 4, 170, 22, amt(cr), c_strong(), 1, 'r');
        // The sheet balances only when both sides agree to the paisa. Debits of 500 against
        // credits of 300 show a difference of 200 Dr, named after the larger side.
        if (dr != cr)
            p.text(16, T + 4, 400, 22, "Difference: " + amt(std::llabs(dr - cr)) + (dr > cr ? " Dr" : " Cr"), c_alert(), 1,
                   'l');
        break;
    }
    case kModeInvoice: {
        if (const ItemColumn* q = column("qty")) {
            double qt = 0;
            for (const ItemRow& it : items)
                if (!trim(it.item).empty()) qt += std::atof(it.qty.c_str());
            if (qt != 0) p.text(q->x, T + 4, q->width - 34, 22, format_qty(qt), c_strong(), 1, 'c');
        }
        std::int64_t total = items_total(-1);
        if (!is_inventory_base(base))
            for (const AcctRow& a : lines)
                if (!trim(a.ledger).empty()) total += parse_amount(a.amount);
        p.text(W - 300, T + 4, 290, 22, "Total: " + amt(total), c_strong(), 1, 'r');
        if (!is_inventory_base(base)) {
            // Splits the ledger lines between taxable value and tax. Items of 1000, freight of 50
            // that bears GST and IGST of 189 give a taxable value of 1050 and tax of 189.
            // Round-off goes into neither, though it is in the total above. In an accounting
            // invoice every other ledger that is not a tax counts as taxable.
            std::int64_t taxable = items_total(-1), tax = 0;
            for (const AcctRow& a : lines) {
                const Ledger* l = b.ledger_by_name(a.ledger);
                if (!l) continue;
                if (!l->duty_head.empty())
                    tax += parse_amount(a.amount);
                else if (!l->roundoff && (acct_invoice || l->gst_applicable))
                    taxable += parse_amount(a.amount);
            }
            p.text(W - 440, T + 34, 430, 22, "Taxable Value: " + amt(taxable) + "     Tax: " + amt(tax), c_label(), 1, 'r');
            const Ledger* pl = b.ledger_by_name(party);
            if (pl && pl->billwise && company_feature("billwise")) {
                // The flag, not the size of the list, tells whether the user has settled the
                // allocations. Until then a single new reference is announced.
                const std::string t = party_bills_set ? "Bill-wise: " + std::to_string(party_bills.size()) +
                                                            " allocation(s)  (Alt+B)"
                                                      : std::string("Bill-wise: New Ref (Alt+B to change)");
                p.text(16, T + 4, 360, 22, t, c_label(), 2, 'l');
            }
        }
        break;
    }
    case kModeStockJnl:
        p.text(16, T + 4, 600, 22, "Consumption: " + amt(items_total(kRoleSource)) + "     Production: " + amt(items_total(kRoleDest)),
               c_strong(), 1, 'l');
        break;
    case kModePayroll: {
        std::int64_t net = 0;
        for (const PayRow& pr : pay_lines) {
            const Ledger* l = b.ledger_by_name(pr.pay_head);
            // A pay head is a deduction if its type contains that word anywhere. Others, including
            // names not found, are added: earnings of 30000 less a deduction of 1800 leave 28200
            // net.
            const bool ded = l && l->payhead_type.find("Deduction") != std::string::npos;
            net += ded ? -parse_amount(pr.amount) : parse_amount(pr.amount);
        }
        p.text(W - 200, T + 4, 170, 22, amt(net), c_strong(), 1, 'r');
        p.text(16, T + 4, 300, 22, "Net payable from account", c_label(), 0, 'l');
        break;
    }
    default:
        break;
    }
    p.hline(0, band, T + 28, c_line());
}

}  // namespace classic
