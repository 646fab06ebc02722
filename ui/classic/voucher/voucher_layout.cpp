// The voucher form's cells, laid out anew after every commit: header,
// ledger lines of each entry mode, payroll lines, the item table and the
// extra ledger lines of an invoice, with the commit of every cell and the
// amounts the screen works out by itself (item amounts, manufacturing cost,
// tax and round-off lines).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "app/app.h"
#include "books/books.h"
#include "foundation/util.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/masters.h"
#include "ui/classic/voucher/voucher_screen.h"

namespace classic {

namespace {

// Where an invoice's ledger boxes below the items may end at the most when
// the item name is narrower.
constexpr int kExtraNameRight = 566;

// Appends a cell and returns a reference into the vector, which the next add_cell() may
// invalidate. Callers must finish setting the label, list and group before they add another cell.
Cell& add_cell(std::vector<Cell>& out, const std::string& key, int kind, int x, int y, int w,
               std::function<std::string()> text, std::function<void(const std::string&)> store, char align) {
    Cell c;
    c.key = key;
    c.kind = kind;
    c.x = x;
    c.y = y;
    c.width = w;
    c.text = std::move(text);
    c.store = std::move(store);
    c.align = align;
    out.push_back(std::move(c));
    return out.back();
}

// Brings a typed amount to the one form the screen stores, while blank stays blank and does not
// turn into zero. set_extra_amount() compares texts and relies on both sides having this form.
std::string amount_norm(const std::string& text) {
    if (trim(text).empty()) return {};
    return format_paise(parse_amount(text), true);
}

// Rounds halves away from zero, so 1234.5 becomes 1235 and -1234.5 becomes -1235. NaN gives 0, and
// values past 9e18 are clamped, because casting a double outside the 64-bit range is undefined.
std::int64_t round_paise(double paise) {
    if (std::isnan(paise)) return 0;
    double r = std::round(paise);
    if (r > 9e18) return static_cast<std::int64_t>(9e18);
    if (r < -9e18) return static_cast<std::int64_t>(-9e18);
    return static_cast<std::int64_t>(r);
}

// A blank or unreadable text counts as 0, which is why an empty discount cell simply means no
// discount.
double num(const std::string& s) { return std::atof(s.c_str()); }

bool under_any(const Books& b, const Ledger& l, std::initializer_list<const char*> groups) {
    for (const char* g : groups)
        if (b.group_is_under(l.grp, g)) return true;
    return false;
}

}  // namespace

// Shares the width among the item columns in three steps: wanted widths if the item name still
// gets kItemNameLeast, else widths between least and wanted, else everything squeezed. The column
// with want 0 is the item name and takes what remains, so exactly one column should have it.
void fit_columns(std::vector<ItemColumn>& columns, int left, int right) {
    if (columns.empty()) return;
    const int n = static_cast<int>(columns.size());
    int want = 0, least = 0;
    for (const ItemColumn& c : columns) {
        want += c.want;
        least += c.want ? c.least : 0;
    }
    int gap = 8;
    int room = right - left - gap * (n - 1);
    int name = 0;  // the item name's width
    // With 500 of room and two columns wanting 34 and 130, the name gets 500 - 164 = 336, provided
    // that is not below kItemNameLeast.
    if (room - want >= kItemNameLeast) {
        for (ItemColumn& c : columns) c.width = c.want;
        name = room - want;
    } else if (room - least >= kItemNameLeast) {
        // Each narrow column gives up its slack in proportion; rounding
        // leftovers go to the item name.
        const int slack = want - least, spare = room - kItemNameLeast - least;
        // With a spare of 30 and a slack of 60, a column wanting 130 with a least of 100 gets 100
        // + 30 * 30 / 60 = 115. The slack cannot be zero here: the wanted widths did not fit and
        // the least ones do, so want is greater than least.
        int used = 0;
        for (ItemColumn& c : columns) {
            if (!c.want) continue;
            c.width = c.least + (c.want - c.least) * spare / slack;
            used += c.width;
        }
        name = room - used;
    } else {
        // Even the least widths do not fit: the gaps are halved and each column shrinks in the
        // ratio of room to total, so with half the room a least of 100 becomes 50. The lower bound
        // of zero keeps widths from going negative.
        gap = 4;
        room = std::max(0, right - left - gap * (n - 1));
        const int total = least + kItemNameLeast;
        int used = 0;
        for (ItemColumn& c : columns) {
            if (!c.want) continue;
            c.width = c.least * room / total;
            used += c.width;
        }
        name = room - used;
    }
    // The x positions come last, since the name's width is known only once the other columns have
    // theirs.
    int x = left;
    for (ItemColumn& c : columns) {
        if (!c.want) c.width = name;
        c.x = x;
        x += c.width + gap;
    }
}

// An area that is not set yet or is very narrow gives a nominal width of 1150, so that the layout
// never works with a zero or negative width.
int VoucherScreen::form_width() const {
    const int w = area.x2 - area.x1 - 12;
    return w > 400 ? w : 1150;
}

// Returns null when the column is not part of the present table, and callers use that to decide
// whether to make the cell. The pointer goes stale once layout() rebuilds the columns.
const ItemColumn* VoucherScreen::column(const std::string& key) const {
    for (const ItemColumn& c : columns)
        if (c.key == key) return &c;
    return nullptr;
}

// This test picks the ledgers for the account cell of single entry and for the lines of a Contra.
bool VoucherScreen::is_cash_or_bank(const Ledger& l) const {
    return under_any(books(), l, {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"});
}

// Decides whether an automatic line is shown, by comparing the place of supply with the company's
// state. With the company and the consignee both in Kerala, CGST and SGST lines apply and IGST
// does not; with the consignee in Goa it is the reverse.
bool VoucherScreen::tax_line_applies(const AcctRow& row) const {
    Books& b = books();
    const Ledger* l = b.ledger_by_name(row.ledger);
    if (!l) return false;
    // Ledgers without a duty head, such as round off, do not depend on the state and apply at
    // once.
    if (l->duty_head.empty()) return true;
    // Cess is settled before the state is looked at and shows just when it has an amount, so
    // recompute() has to run first.
    if (l->duty_head == "Cess") return parse_amount(row.amount) != 0;
    bool inter;
    const std::string st = trim(ship_state);
    // A consignee state takes precedence over the party. It is compared without regard to case or
    // outer spaces, so "kerala " still matches "Kerala".
    if (!st.empty()) {
        inter = lower(st) != lower(trim(b.company.state));
    } else {
        const Ledger* p = b.ledger_by_name(party);
        // Until the party is a known ledger there is no state to compare, so the duty lines that
        // reach this point stay hidden.
        if (!p) return false;
        inter = b.is_interstate(p->id);
    }
    if (l->duty_head == "IGST") return inter;
    if (l->duty_head == "CGST" || l->duty_head == "SGST/UTGST" || l->duty_head == "SGST") return !inter;
    return true;
}

// ---- automatic amounts -----------------------------------------------------------------

void VoucherScreen::recompute() {
    // Item amounts come first, because the manufacturing cost and the tax lines below read them.
    // Rates are parsed to paise: quantity 3 at 100.00 less 10% is 0.9 * 3 * 10000 = 27000 paise,
    // or 270.00. Typed amounts and rows without a quantity are left alone.
    for (ItemRow& r : items) {
        if (trim(r.item).empty() || r.amount_manual || trim(r.qty).empty()) continue;
        const double a = (1 - num(r.disc) / 100) * num(r.qty) * static_cast<double>(parse_amount(r.rate));
        r.amount = format_paise(round_paise(a), true);
    }
    // Spreads the cost of the consumed items over the quantity produced. With 1,000.00 consumed,
    // 10% additional cost and 20 units produced, the unit cost is 1000 * 1.1 / 20 = 55, and a
    // produced row of 5 units gets 275.00.
    if (mode == kModeStockJnl && base == "Manufacturing Journal") {
        std::int64_t consumption = 0;
        double produced = 0;
        for (const ItemRow& r : items) {
            if (trim(r.item).empty()) continue;
            if (r.role == kRoleSource) consumption += parse_amount(r.amount);
            if (r.role == kRoleDest) produced += num(r.qty);
        }
        // Without a produced quantity there is nothing to divide by, and the produced rows keep
        // what they have.
        if (produced > 0) {
            const double u = static_cast<double>(consumption) / 100 * (1 + num(addl_text) / 100) / produced;
            for (ItemRow& r : items) {
                // A produced row with a typed amount keeps it, although its quantity was counted
                // in the total above.
                if (r.role != kRoleDest || trim(r.item).empty() || r.amount_manual) continue;
                r.rate = amount_text(u);
                r.amount = format_paise(round_paise(num(r.qty) * u * 100), true);
            }
        }
    }
    if (mode == kModeInvoice && !is_inventory_base(base) && !lines.empty()) {
        Books& b = books();
        // Building a whole voucher is needed only if some line really is worked out automatically.
        // As recompute() runs on each layout, the other cases leave early.
        bool any = false;
        for (const AcctRow& r : lines)
            if (!r.amount_manual && !trim(r.ledger).empty()) {
                const Ledger* l = b.ledger_by_name(r.ledger);
                if (l && (!l->duty_head.empty() || l->roundoff)) any = true;
            }
        if (!any) return;
        // The voucher is built after the item amounts above were refreshed, so the tax is worked
        // out on the current figures.
        const Voucher v = build_voucher(false);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            AcctRow& r = lines[i];
            if (r.amount_manual) continue;
            const Ledger* l = b.ledger_by_name(r.ledger);
            if (!l) continue;
            if (!l->duty_head.empty()) {
                r.amount = format_paise(b.tax_amount(v, l->id), true);
            } else if (l->roundoff) {
                // Round off brings the sum of the other lines and the items to a whole rupee:
                // 123456 paise becomes 123500, so the line gets 0.44, and a total of 1,234.40
                // gives -0.40. The amounts are read from the live lines, so duty lines placed
                // above count with the values just set.
                std::int64_t total = 0;
                for (std::size_t j = 0; j < lines.size(); ++j)
                    if (j != i && !trim(lines[j].ledger).empty()) total += parse_amount(lines[j].amount);
                for (const ItemRow& it : items)
                    if (!trim(it.item).empty()) total += parse_amount(it.amount);
                const std::int64_t whole = round_paise(static_cast<double>(total) / 100) * 100;
                r.amount = format_paise(whole - total, true);
            }
        }
    }
}

void VoucherScreen::set_rcm(const std::string& text) {
    const bool v = text == "Yes";
    // Accepting the cell unchanged must not throw away tax amounts the user typed, so only a real
    // change goes on.
    if (v == rcm) return;
    rcm = v;
    Books& b = books();
    // Reverse charge changes the tax itself, so typed duty amounts return to automatic before
    // everything is worked out again. Other lines keep their typed amounts.
    for (AcctRow& r : lines)
        if (const Ledger* l = b.ledger_by_name(r.ledger); l && !l->duty_head.empty()) r.amount_manual = false;
    recompute();
}

void VoucherScreen::set_extra_amount(int i, const std::string& text) {
    // The index was fixed when the cell was laid out, and lines may have been removed since, so it
    // is checked before use.
    if (i < 0 || i >= static_cast<int>(lines.size())) return;
    const std::string t = amount_norm(text);
    AcctRow& r = lines[static_cast<std::size_t>(i)];
    if (t.empty()) {
        // Blanking an automatic line hands it back to the calculation, which fills it again at
        // once.
        if (r.auto_line) {
            r.amount_manual = false;
            r.amount.clear();
            recompute();
            return;
        }
        // On a line the user added, clearing a filled amount counts as typing: the manual mark
        // stops recompute() from filling it again.
        if (!r.amount.empty()) r.amount_manual = true;
        r.amount.clear();
        return;
    }
    // Passing over the cell with the same text leaves the line automatic; only a different amount
    // marks it as typed.
    if (t != r.amount) r.amount_manual = true;
    r.amount = t;
}

// ---- commits ----------------------------------------------------------------------------

void VoucherScreen::set_line_ledger(int i, const std::string& text) {
    if (i < 0 || i >= static_cast<int>(lines.size())) return;
    // Emptying the ledger removes the line, except for the last one, which stays as the blank line
    // for the next entry.
    if (trim(text).empty()) {
        if (i + 1 < static_cast<int>(lines.size()))
            lines.erase(lines.begin() + i);
        else
            lines[static_cast<std::size_t>(i)].ledger.clear();
        return;
    }
    AcctRow& r = lines[static_cast<std::size_t>(i)];
    // Bills, cost centres and the manual mark belong to the old ledger and are dropped with it.
    // Committing the same ledger again keeps them.
    if (text != r.ledger) {
        r.ledger = text;
        r.bills.clear();
        r.ccs.clear();
        r.amount_manual = false;
        r.bills_set = false;
    }
    // In As Voucher mode a new line is offered the amount that balances the others: with Dr 500.00
    // and Cr 200.00 entered it gets 300.00. Its side is left as it is, and an amount already typed
    // is not replaced.
    if (mode == kModeDouble && trim(r.amount).empty()) {
        std::int64_t sum = 0;
        for (int j = 0; j < static_cast<int>(lines.size()); ++j) {
            if (j == i || trim(lines[static_cast<std::size_t>(j)].ledger).empty()) continue;
            const AcctRow& o = lines[static_cast<std::size_t>(j)];
            sum += o.side == "Cr" ? -parse_amount(o.amount) : parse_amount(o.amount);
        }
        if (sum != 0) r.amount = format_paise(std::llabs(sum), true);
    }
}

void VoucherScreen::set_item(int i, const std::string& text) {
    if (i < 0 || i >= static_cast<int>(items.size())) return;
    const std::size_t n = static_cast<std::size_t>(i);
    // The source and destination rows of a stock journal share one vector, so a row is erased only
    // when the next one has the same role. Otherwise just the item name is cleared, and the row
    // serves as a blank one.
    if (trim(text).empty()) {
        if (n + 1 < items.size() && items[n + 1].role == items[n].role)
            items.erase(items.begin() + i);
        else
            items[n].item.clear();
        return;
    }
    ItemRow& r = items[n];
    // Accepting the same item again must not touch the godown and rate already entered.
    if (text == r.item) return;
    r.item = text;
    Books& b = books();
    // Only empty fields are filled in. The first godown is set even when the table has no godown
    // column, as with a single godown.
    if (r.godown.empty() && !b.godowns.empty()) r.godown = b.godowns.front().name;
    if (r.rate.empty()) items[n].rate = suggested_rate(text);
    // A physical count has no rate column, so a suggested rate is not kept.
    if (mode == kModePhysical) items[n].rate.clear();
}

// Tries several sources, and the first that gives a rate wins: a profit margin on cost (sales
// only, if switched on), the last rate used, the average value of the stock in hand, and finally
// the item's standard rate. An unknown item, or one without any of these, gives an empty text and
// the cell stays blank.
std::string VoucherScreen::suggested_rate(const std::string& item_name) {
    Books& b = books();
    const StockItem* it = b.item_by_name(item_name);
    if (!it) return {};
    // Working on a copy means that the calls into the store below do not depend on the pointer
    // staying valid.
    const StockItem item = *it;
    if (base == "Sales" && b.get_meta("profit_suggest", "0") == "1") {
        StockValue sv = b.stock_value(item.id, b.company.books_from, voucher_date());
        // Average cost is taken over opening plus inward stock, without deducting what has gone
        // out. Both quantity and value must be positive, or the next source is tried.
        const double q = sv.opening_qty + sv.inward_qty;
        const std::int64_t val = sv.opening_value + sv.inward_value;
        if (q > 0 && val > 0) {
            const double cost = static_cast<double>(val) / 100 / q;
            double p = 10;
            const std::string pm = b.get_meta("profit_mode", "same");
            const std::string own = b.get_meta("profit_i_" + std::to_string(item.id), "");
            // The item's own margin is used only in "item" mode and when one is stored; otherwise
            // the general margin applies, 10 by default.
            if (pm == "item" && !trim(own).empty())
                p = parse_double(own);
            else
                p = parse_double(b.get_meta("profit_margin", "10"));
            // The basis decides what the percentage refers to: at cost 100 and margin 20, a margin
            // on cost gives 120, while a margin on the sale price gives 100 / 0.8 = 125. From 99%
            // upwards the cost formula is used, because the divisor would approach zero or turn
            // negative.
            const double rate = (b.get_meta("profit_basis", "cost") == "sale" && p < 99) ? cost / (1 - p / 100)
                                                                                          : cost * (1 + p / 100);
            return amount_text(rate);
        }
    }
    {
        // Looks for the item's latest rate in vouchers of the same base, whatever their type, by
        // date and then by id. Zero rates are skipped, so a free supply does not become the
        // suggestion.
        db::Statement st(b.db,
                         "SELECT i.rate FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype "
                         "WHERE i.item=? AND t.base=? AND i.rate>0 ORDER BY v.date DESC, v.id DESC LIMIT 1");
        st.bind_int(item.id).bind_text(base);
        if (st.step()) return amount_text(parse_double(db::column_text(st, 0)));
    }
    if (mode == kModeStockJnl || base == "Sales" || base == "Delivery Note") {
        StockValue sv = b.stock_value(item.id, b.company.books_from, working_date());
        // The value is in paise, hence the division by 100. A zero or negative closing quantity
        // has no usable average and falls through to the standard rate.
        if (sv.closing_qty > 0) return amount_text(static_cast<double>(sv.closing_value) / 100 / sv.closing_qty);
    }
    return item.std_rate != 0 ? amount_text(item.std_rate) : std::string();
}

// The inclusive rate is not stored; it is worked out from the plain rate whenever it is shown. A
// rate of 100.00 with 18% GST reads 118.00, and an unknown item counts as 0%.
std::string VoucherScreen::incl_rate_text(int i) const {
    if (i < 0 || i >= static_cast<int>(items.size())) return {};
    const ItemRow& r = items[static_cast<std::size_t>(i)];
    if (trim(r.rate).empty()) return {};
    const StockItem* it = books().item_by_name(r.item);
    const double g = it ? books().item_gst_rate(*it, voucher_date()) : 0;
    return format_paise(round_paise(static_cast<double>(parse_amount(r.rate)) * (1 + g / 100)), true);
}

void VoucherScreen::set_incl_rate(int i, const std::string& text) {
    // A blank entry is ignored and the rate stays, since the cell shows a derived figure and has
    // nothing of its own to clear.
    if (i < 0 || i >= static_cast<int>(items.size()) || trim(text).empty()) return;
    ItemRow& r = items[static_cast<std::size_t>(i)];
    const StockItem* it = books().item_by_name(r.item);
    const double g = it ? books().item_gst_rate(*it, voucher_date()) : 0;
    const std::int64_t typed = parse_amount(text);
    // The reverse of incl_rate_text(): 118.00 typed at 18% gives a rate of 100.00, and 100.00
    // typed gives 84.75.
    const std::string candidate = format_paise(round_paise(static_cast<double>(typed) / (1 + g / 100)), true);
    // Compared with what the cell already showed, so that merely passing over it neither rewrites
    // the rate nor releases an amount the user typed.
    if (incl_rate_text(i) != format_paise(typed, true)) {
        r.rate = candidate;
        r.amount_manual = false;
    }
}

void VoucherScreen::set_item_amount(int i, const std::string& text) {
    if (i < 0 || i >= static_cast<int>(items.size())) return;
    ItemRow& r = items[static_cast<std::size_t>(i)];
    const std::int64_t b = parse_amount(text);
    std::int64_t c;
    // The typed figure is compared with what the row would show by itself: the present amount if
    // it was typed before or has no quantity, else quantity times rate less discount, by the same
    // formula as in recompute().
    if (r.amount_manual || trim(r.qty).empty())
        c = parse_amount(r.amount);
    else
        c = round_paise((1 - num(r.disc) / 100) * num(r.qty) * static_cast<double>(parse_amount(r.rate)));
    if (b != c) {
        r.amount_manual = true;
        // Without a discount the rate is adjusted to the typed amount: 1,000.00 for a quantity of
        // 4 gives 250. With a discount the rate stays, and the amount stands on its own.
        if (num(r.qty) > 0 && trim(r.disc).empty()) r.rate = amount_text(static_cast<double>(b) / 100 / num(r.qty));
    }
    r.amount = format_paise(b, true);
}

// Fills an item row from a pending tracking note or order chosen in the link list. If the party is
// unknown or nothing matches the chosen text, the row is left as it was.
void VoucherScreen::apply_link(ItemRow& row, const std::string& text) {
    Books& b = books();
    // "Not Applicable" is stored as the link text, which lets add_item_lines() show the item cell,
    // while an empty link does not. On an order voucher the row's own order number is not touched.
    if (text.empty() || text == "Not Applicable") {
        row.link = text;
        row.tracking_no.clear();
        if (!is_order_base(base)) row.order_no.clear();
        return;
    }
    const Ledger* p = b.ledger_by_name(party);
    if (!p) return;
    const bool tracking = text.rfind("Tracking ", 0) == 0;
    // The number and the item are cut out of the list text: "Tracking 12 | Rice" gives number "12"
    // and item "Rice". The min() keeps substr() from throwing on a text shorter than the prefix.
    std::string rest = text.substr(tracking ? 9 : std::min<std::size_t>(6, text.size()));
    const std::size_t bar = rest.find(" | ");
    const std::string no = bar == std::string::npos ? rest : rest.substr(0, bar);
    const std::string item = bar == std::string::npos ? std::string() : rest.substr(bar + 3);
    std::vector<PendingOrder> pend;
    if (tracking)
        pend = b.pending_tracking((base == "Sales" || base == "Credit Note") ? "Delivery Note" : "Receipt Note", p->id,
                                  30000101);
    else
        pend = b.pending_orders((base == "Sales" || base == "Delivery Note") ? "Sales Order" : "Purchase Order", p->id,
                                30000101);
    for (const PendingOrder& o : pend) {
        const StockItem* it = b.item_by_id(o.item);
        // One number can cover several items, so both the number and the item name have to match.
        // The null test comes before the name is read.
        if (o.number != no || !it || it->name != item) continue;
        row.link = text;
        row.item = it->name;
        // Only the open part is offered: of 10 with 4 done, the row gets 6.
        row.qty = format_qty(o.qty - o.done);
        row.rate = amount_text(o.rate);
        const Godown* g = b.godown_by_id(o.godown);
        row.godown = g ? g->name : std::string();
        if (tracking) {
            // A tracking link brings the entry's order number along as well, so the row refers to
            // both documents. The due date is taken from orders only.
            row.tracking_no = no;
            row.order_no = o.order_no;
        } else {
            row.order_no = no;
            row.due = o.due ? date_text(o.due) : std::string();
        }
        if (row.godown.empty() && !b.godowns.empty()) row.godown = b.godowns.front().name;
        // The amount becomes automatic again, so the next recompute() derives it from the new
        // quantity and rate.
        row.amount_manual = false;
        return;
    }
}

void VoucherScreen::set_consignee(const std::string& text) {
    std::string t = trim(text);
    // "Same as Party", in any case, is treated like a blank name and clears the consignee.
    if (lower(t) == "same as party") t.clear();
    // An unchanged name returns here, so an address or state corrected in the pop-up is not
    // overwritten when the cell is accepted again.
    if (lower(t) == lower(ship_name)) return;
    ship_name = t;
    // The old details are wiped first, as they belong to the previous name. A consignee who is not
    // a ledger is accepted and starts with empty details; a ledger brings its own. The state
    // matters beyond printing: tax_line_applies() decides by it.
    ship_addr.clear();
    ship_state.clear();
    ship_gstin.clear();
    if (t.empty()) return;
    if (const Ledger* l = books().ledger_by_name(t)) {
        ship_name = l->name;
        ship_addr = l->address;
        ship_state = l->state;
        ship_gstin = l->gstin;
    }
}

void VoucherScreen::set_eco_gstin(const std::string& text) {
    // Spaces are dropped and a to z are raised to capitals by the ASCII distance of 32 before the
    // check, so a number typed in groups or in small letters is accepted.
    std::string g;
    for (char ch : text)
        if (ch != ' ') g += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
    if (g.empty()) {
        eco_gstin.clear();
        return;
    }
    // Throws before the member is written, so the earlier value survives a wrong entry. A blank
    // entry was already taken above as clearing it.
    if (g.size() != 15 || !gstin_check_ok(g)) throw std::runtime_error("Not a valid GSTIN of the e-commerce operator");
    eco_gstin = g;
}

// The trailing blank Dr/Cr line takes the side that balances the lines above
// it, also when an amount above changed after the line was added.
void VoucherScreen::settle_blank_side() {
    if (mode != kModeDouble || lines.empty()) return;
    AcctRow& last = lines.back();
    // Only a completely blank last line is adjusted; once it has a ledger or an amount, its side
    // is the user's choice.
    if (!trim(last.ledger).empty() || !trim(last.amount).empty()) return;
    // Debits count as positive: Dr 500.00 and Cr 300.00 leave 200.00, so the blank line turns to
    // Cr. A balanced voucher gives Dr.
    std::int64_t sum = 0;
    for (const AcctRow& r : lines)
        if (!trim(r.ledger).empty()) sum += r.side == "Cr" ? -parse_amount(r.amount) : parse_amount(r.amount);
    last.side = sum > 0 ? "Cr" : "Dr";
}

// The group proposed for a new ledger depends on the cell it is wanted for and on the side of the
// trade. A debit note counts as buying, because it goes to a supplier. Cells not named here get no
// proposal.
std::string VoucherScreen::new_ledger_group(const std::string& cell_key) const {
    const bool buying = base == "Purchase" || base == "Debit Note";
    if (cell_key == "party") return buying ? "Sundry Creditors" : "Sundry Debtors";
    if (cell_key == "sl") return buying ? "Purchase Accounts" : "Sales Accounts";
    if (cell_key == "acct") return "Bank Accounts";
    return {};
}

// ---- the layout ------------------------------------------------------------------------------

void VoucherScreen::add_extra_line(std::vector<Cell>& out, int i, int& y, int name_width, int amt_x, int amt_w) {
    // The key holds the index in lines and not the position on the screen, because the caller
    // draws the user's lines and the automatic ones in separate passes. y is moved on for the next
    // line.
    const AcctRow& r = lines[static_cast<std::size_t>(i)];
    const std::string p = "x" + std::to_string(i) + ":";
    Cell& led = add_cell(
        out, p + "led", kList, 46, y, std::max(60, name_width - 30), [this, i] { return lines[static_cast<std::size_t>(i)].ledger; },
        [this, i](const std::string& t) { set_line_ledger(i, t); }, 'l');
    led.master = "ledger";
    led.list_title = acct_invoice ? "List of Ledger Accounts (Particulars)" : "Taxes, Discounts, Freight, Round Off";
    if (acct_invoice)
        led.list = [this] {
            Books& b = books();
            return ledger_list("extra_acct", [&b](const Ledger& l) {
                return l.grp != 0 && !b.group_is_under(l.grp, "Sundry Debtors") &&
                       !b.group_is_under(l.grp, "Sundry Creditors");
            });
        };
    else
        led.list = [this] {
            Books& b = books();
            return ledger_list("extra_item", [&b](const Ledger& l) {
                return l.roundoff || under_any(b, l,
                                               {"Direct Expenses", "Duties & Taxes", "Indirect Incomes", "Direct Incomes",
                                                "Indirect Expenses"});
            });
        };
    // The ledger of an automatic line is fixed, and the line stays outside the "extra" group with
    // its end-of-list entry. Its amount can still be typed over.
    if (r.auto_line) {
        led.editable = false;
    } else {
        led.group = "extra";
        led.end_list = true;
    }
    // The amount cell appears once a ledger is chosen, so the blank entry line consists of the
    // ledger cell alone.
    if (!trim(r.ledger).empty()) {
        Cell& amt = add_cell(
            out, p + "amt", kAmount, amt_x, y, amt_w, [this, i] { return lines[static_cast<std::size_t>(i)].amount; },
            [this, i](const std::string& t) { set_extra_amount(i, t); }, 'r');
        amt.then = [this, i] { cc_popup(i); };
    }
    y += 22;
    // Leaves room below a duty line for its HSN-wise breakdown, 17 for each row: three rows take
    // 51. A single row gets no extra room.
    if (!acct_invoice && option_yes("hsnrows", true)) {
        const Ledger* l = books().ledger_by_name(r.ledger);
        if (l && !l->duty_head.empty() && l->duty_head != "Cess" && tax_line_applies(r)) {
            const std::size_t n = hsn_rows().size();
            if (n >= 2) y += 17 * static_cast<int>(n);
        }
    }
}

// Lays out the rows of one role and keeps a blank one at the end for the next entry. Cells capture
// the row's index and not its address, because adding a row can move the whole vector.
void VoucherScreen::add_item_lines(std::vector<Cell>& out, int role, const std::string& group, int& y, int W) {
    Books& b = books();
    y += 28;
    std::vector<int> idx;
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (items[static_cast<std::size_t>(i)].role == role) idx.push_back(i);
    // The blank row is added at the end of the vector whatever its role, so rows of two roles may
    // be mixed there; idx gives the order within this table.
    if (idx.empty() || !trim(items[static_cast<std::size_t>(idx.back())].item).empty()) {
        ItemRow blank;
        blank.role = role;
        items.push_back(blank);
        idx.push_back(static_cast<int>(items.size()) - 1);
    }
    const bool links = mode == kModeInvoice && !link_list().empty();
    const ItemColumn* C = column("item");
    const int cx = C ? C->x : 12, cw = C ? C->width : 180;
    for (int i : idx) {
        const ItemRow& r = items[static_cast<std::size_t>(i)];
        const std::string p = "i" + std::to_string(i) + ":";
        bool link_cell = false;
        // The link cell goes above a blank row or a row that already has a link. An item entered
        // without a link gets none, so it is not asked for again.
        if (links && (trim(r.item).empty() || !r.link.empty())) {
            Cell& lk = add_cell(
                out, p + "link", kList, cx, y, cw, [this, i] { return items[static_cast<std::size_t>(i)].link; },
                [this, i](const std::string& t) {
                    apply_link(items[static_cast<std::size_t>(i)], t);
                    // Emptying the link removes the row altogether, unless it is the last one.
                    if (t.empty() && i + 1 < static_cast<int>(items.size())) items.erase(items.begin() + i);
                },
                'l');
            lk.group = group;
            lk.end_list = true;
            lk.list_title = "Pending Tracking / Orders";
            lk.list = [this] { return link_list(); };
            link_cell = true;
            y += 22;
            // While orders are pending, the item cell waits until a link or "Not Applicable" has
            // been chosen.
            if (r.link.empty() && trim(r.item).empty()) continue;
        }
        Cell& it = add_cell(
            out, p + "item", kList, link_cell ? cx + 12 : cx, y, link_cell ? cw - 12 : cw,
            [this, i] { return items[static_cast<std::size_t>(i)].item; }, [this, i](const std::string& t) { set_item(i, t); },
            'l');
        it.master = "item";
        it.list_title = "List of Stock Items";
        it.list = [this] { return item_list(); };
        // Only the first cell of a row belongs to the group and offers the end of the list; with a
        // link cell above, that one has done it already.
        if (!link_cell) {
            it.group = group;
            it.end_list = true;
        }
        if (!trim(r.item).empty()) {
            auto at = [&](const std::string& key) { return column(key); };
            // A cell is made only if its column is in the present table, so layout() decides in
            // one place which fields a row has.
            if (const ItemColumn* c = at("god")) {
                Cell& g = add_cell(
                    out, p + "god", kList, c->x, y, c->width, [this, i] { return items[static_cast<std::size_t>(i)].godown; },
                    [this, i](const std::string& t) { items[static_cast<std::size_t>(i)].godown = t; }, c->align);
                g.list_title = "List of Godowns";
                g.master = "godown";
                g.list = [this] {
                    std::vector<Opt> gl = masters::master_list(app_, "godown");
                    // An order need not name a godown yet, so "Any" is put ahead of the real ones.
                    if (is_order_base(base)) gl.insert(gl.begin(), make_opts({"Any"}).front());
                    return gl;
                };
            }
            const StockItem* item = b.item_by_name(r.item);
            // The column may be there because of another item; the cell is made just for items
            // that keep batches, and not on orders.
            if (const ItemColumn* c = at("batch"); c && item && item->batches && !is_order_base(base)) {
                Cell& bt = add_cell(
                    out, p + "batch", kListOrNew, c->x, y, c->width,
                    [this, i] { return items[static_cast<std::size_t>(i)].batch; },
                    [this, i](const std::string& t) { items[static_cast<std::size_t>(i)].batch = t; }, c->align);
                bt.list_title = "List of Active Batches";
                bt.list = [this, i] { return batch_list(i); };
            }
            // The cell is 34 narrower than its column, which leaves room for the unit beside the
            // figure.
            if (const ItemColumn* c = at("qty"))
                add_cell(
                    out, p + "qty", kNumber, c->x, y, c->width - 34, [this, i] { return items[static_cast<std::size_t>(i)].qty; },
                    [this, i](const std::string& t) {
                        items[static_cast<std::size_t>(i)].qty = t;
                        // A new quantity makes the amount automatic again. The rate and discount
                        // cells do the same, so the last change decides.
                        items[static_cast<std::size_t>(i)].amount_manual = false;
                    },
                    c->align);
            if (mode != kModePhysical) {
                if (const ItemColumn* c = at("irate"))
                    add_cell(
                        out, p + "irate", kAmount, c->x, y, c->width, [this, i] { return incl_rate_text(i); },
                        [this, i](const std::string& t) { set_incl_rate(i, t); }, c->align);
                if (const ItemColumn* c = at("rate"))
                    add_cell(
                        out, p + "rate", kAmount, c->x, y, c->width,
                        [this, i] { return items[static_cast<std::size_t>(i)].rate; },
                        [this, i](const std::string& t) {
                            items[static_cast<std::size_t>(i)].rate = amount_norm(t);
                            items[static_cast<std::size_t>(i)].amount_manual = false;
                        },
                        c->align);
                if (const ItemColumn* c = at("disc"))
                    add_cell(
                        out, p + "disc", kNumber, c->x, y, c->width,
                        [this, i] { return items[static_cast<std::size_t>(i)].disc; },
                        [this, i](const std::string& t) {
                            items[static_cast<std::size_t>(i)].disc = t;
                            items[static_cast<std::size_t>(i)].amount_manual = false;
                        },
                        c->align);
                if (const ItemColumn* c = at("due"))
                    add_cell(
                        out, p + "due", kDate, c->x, y, c->width, [this, i] { return items[static_cast<std::size_t>(i)].due; },
                        [this, i](const std::string& t) { items[static_cast<std::size_t>(i)].due = t; }, c->align);
                if (const ItemColumn* c = at("amt"))
                    add_cell(
                        out, p + "amt", kAmount, c->x, y, c->width,
                        [this, i] { return items[static_cast<std::size_t>(i)].amount; },
                        [this, i](const std::string& t) { set_item_amount(i, t); }, 'r');
                // The description takes a line of its own under the item, so y moves on before the
                // cell is placed.
                if (mode == kModeInvoice && option_yes("descr", false)) {
                    y += 22;
                    Cell& d = add_cell(
                        out, p + "descr", kText, cx + 120, y, std::max(100, W - cx - 160),
                        [this, i] { return items[static_cast<std::size_t>(i)].descr; },
                        [this, i](const std::string& t) { items[static_cast<std::size_t>(i)].descr = t; }, 'l');
                    d.label = "Description";
                    d.label_x = cx + 24;
                }
            }
        }
        y += 22;
    }
}

// Rebuilds the cells from the voucher's data, working downwards with y, and notes in members where
// each section starts. It also changes the data: the entry tables get the blank last row that the
// next entry goes into.
void VoucherScreen::layout(std::vector<Cell>& out) {
    Books& b = books();
    list_cache.clear();
    balance_cache.clear();
    stock_cache.clear();
    // Amounts are brought up to date before any cell is made, because which lines appear can
    // depend on them, as with Cess in tax_line_applies().
    recompute();
    const int W = form_width();
    laid_width = W;
    const int rh = area.y2 - area.y1;
    // A height of 200 or less falls back to 640, in the way form_width() treats a narrow area.
    const int H = rh > 200 ? rh : 640;
    form_height = H;
    const VoucherType* vt = b.vtype_by_id(vtype_id);
    const std::string numbering = vt ? vt->numbering : std::string();

    // Number and date.
    {
        // The number can be typed only with these two numbering methods; with others the cell just
        // displays it.
        const bool typed = numbering == "Manual" || numbering == "Automatic (Manual Override)";
        // The cell starts behind the voucher type's name, at 8 for each character: "Sales" puts it
        // at 80 + 40 = 120.
        Cell& c = add_cell(
            out, "no", typed ? kText : kReadOnly, 80 + 8 * static_cast<int>(type_name().size()), 6, 160,
            [this] { return number; }, [this](const std::string& t) { number = t; }, 'l');
        c.editable = typed;
    }
    {
        Cell& c = add_cell(
            out, "date", kDate, W - 130, 6, 110, [this] { return vdate_text; },
            [this](const std::string& t) {
                const int d = parse_date_text(t, working_date());
                // A period limit of zero counts as open, and a text that gives no date is not
                // checked here. The exception comes before the assignment, so the old date stays
                // when the new one is refused.
                if (d != 0 && ((app_.period_from && d < app_.period_from) || (app_.period_to && d > app_.period_to)))
                    throw std::runtime_error("Date is outside the current period " + date_text(app_.period_from) + " to " +
                                             date_text(app_.period_to) + " (Alt+F2 to change)");
                vdate_text = t;
            },
            'r');
        c.font = 1;
        // Skipping concerns new vouchers only; in alteration the date can still be edited in
        // place.
        if (!altering && option_yes("skipdate", false)) c.editable = false;
    }

    int y = 52;
    // The same bases as for the "ref" option in config_options(). The row sits at 30 in the
    // header, so the body starts at 58 instead of 52.
    if (mode == kModeInvoice &&
        (base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note" ||
         base == "Receipt Note" || base == "Delivery Note") &&
        option_yes("ref", true)) {
        Cell& r = add_cell(
            out, "ref", kText, 170, 30, 160, [this] { return ref_no; }, [this](const std::string& t) { ref_no = t; }, 'l');
        r.label = (base == "Purchase" || base == "Debit Note") ? "Supplier Inv No." : "Reference No.";
        r.label_x = 12;
        Cell& d = add_cell(
            out, "refdate", kDate, 420, 30, 100, [this] { return ref_date_text; },
            [this](const std::string& t) { ref_date_text = t; }, 'l');
        d.label = "Date";
        d.label_x = 360;
        y = 58;
    }
    head_y = y;

    if (mode == kModeSingle || mode == kModePayroll) {
        Cell& c = add_cell(
            out, "acct", kList, 120, y, 300, [this] { return account; }, [this](const std::string& t) { account = t; }, 'l');
        c.label = (mode == kModeSingle && base == "Contra") ? "To (Dr)" : "Account";
        c.label_x = 12;
        c.list_title = "List of Ledger Accounts";
        c.master = "ledger";
        const bool payroll = mode == kModePayroll;
        c.list = [this, payroll] {
            Books& bb = books();
            // Payroll may also be credited to a liability, such as salaries payable, so its list
            // is wider. Lists with different filters pass different keys to ledger_list(); a new
            // filter needs a key of its own.
            return ledger_list(payroll ? "acct_pay" : "acct", [this, &bb, payroll](const Ledger& l) {
                return is_cash_or_bank(l) || (payroll && bb.group_is_under(l.grp, "Current Liabilities"));
            });
        };
        y += 54;
    }
    if (mode == kModeInvoice) {
        Cell& c = add_cell(
            out, "party", kList, 170, y, 320, [this] { return party; },
            [this](const std::string& t) {
                // Bill allocations refer to the party's bills, so storing the party discards them.
                party = t;
                party_bills.clear();
                party_bills_set = false;
            },
            'l');
        c.label = "Party A/c name";
        c.label_x = 12;
        c.list_title = "List of Ledger Accounts";
        c.master = "ledger";
        c.list = [this] {
            Books& bb = books();
            return ledger_list("party", [&bb](const Ledger& l) {
                return under_any(bb, l, {"Sundry Debtors", "Sundry Creditors", "Cash-in-Hand"});
            });
        };
        y += 40;
        if (ship_to_on()) {
            Cell& s = add_cell(
                out, "ship", kListOrNew, 170, y, 320, [this] { return ship_name; },
                [this](const std::string& t) { set_consignee(t); }, 'l');
            s.label = "Ship to (consignee)";
            s.label_x = 12;
            s.list_title = "Ship To (blank = same as party)";
            s.list = [this] { return ship_to_list(); };
            // Accepting the consignee leads straight on to the details pop-up, the same one that
            // Alt+S opens.
            s.then = [this] { ship_popup(); };
            y += 40;
        }
        // An item invoice posts its items to one sales or purchase ledger chosen here. An
        // accounting invoice names its ledgers line by line and needs no such cell.
        if (!is_inventory_base(base) && !acct_invoice) {
            const bool purchase = base == "Purchase" || base == "Debit Note";
            Cell& s = add_cell(
                out, "sl", kList, 170, y, 320, [this] { return sales_ledger; },
                [this](const std::string& t) { sales_ledger = t; }, 'l');
            s.label = purchase ? "Purchase ledger" : "Sales ledger";
            s.label_x = 12;
            s.list_title = "List of Ledger Accounts";
            s.master = "ledger";
            s.list = [this, purchase] {
                Books& bb = books();
                return ledger_list(purchase ? "sl_p" : "sl_s", [&bb, purchase](const Ledger& l) {
                    return bb.group_is_under(l.grp, purchase ? "Purchase Accounts" : "Sales Accounts");
                });
            };
            y += 40;
        }
    }
    lines_y = y;
    // The columns and section positions of the previous layout are cleared, so a section missing
    // from this mode leaves a zero and column() finds nothing there.
    columns.clear();
    src_y = dst_y = extra_y = extra_head_y = rcm_y = 0;

    // A Contra moves money between cash and bank, so its lines offer just those ledgers. The
    // "acct" key may be shared with the account cell, as outside payroll both use the same filter.
    auto all_ledgers = [this]() {
        if (base == "Contra") return ledger_list("acct", [this](const Ledger& l) { return is_cash_or_bank(l); });
        return ledger_list("all", [](const Ledger&) { return true; });
    };
    // Builds what follows an amount: the bill-wise pop-up and then the cost centres. If the bills
    // were already set, only the cost centres are asked for. The line may be gone by the time this
    // runs, hence the index test.
    auto allocations = [this](int i) {
        return [this, i] {
            if (i >= static_cast<int>(lines.size())) return;
            if (lines[static_cast<std::size_t>(i)].bills_set) {
                cc_popup(i);
                return;
            }
            bill_popup(i, false);
            cc_popup(i);
        };
    };

    if (mode == kModeSingle) {
        y += 28;
        // A single-entry Contra has one counter ledger, so once that is filled further lines are
        // cut off. In other cases a blank line follows the last filled one.
        if (base == "Contra" && !lines.empty() && !trim(lines.front().ledger).empty()) {
            lines.resize(1);
        } else if (lines.empty() || !trim(lines.back().ledger).empty()) {
            lines.emplace_back();
        }
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const std::string p = "l" + std::to_string(i) + ":";
            Cell& led = add_cell(
                out, p + "led", kList, 16, y, W - 420, [this, i] { return lines[static_cast<std::size_t>(i)].ledger; },
                [this, i](const std::string& t) { set_line_ledger(i, t); }, 'l');
            led.master = "ledger";
            led.list_title = "List of Ledger Accounts";
            led.list = all_ledgers;
            const bool has = !trim(lines[static_cast<std::size_t>(i)].ledger).empty();
            // The filled Contra line has no blank line after it, so it is kept out of the group
            // and offers no end of list.
            if (!(base == "Contra" && has)) {
                led.group = "lines";
                led.end_list = true;
            }
            if (has) {
                Cell& amt = add_cell(
                    out, p + "amt", kAmount, W - 200, y, 170, [this, i] { return lines[static_cast<std::size_t>(i)].amount; },
                    [this, i](const std::string& t) { lines[static_cast<std::size_t>(i)].amount = amount_norm(t); }, 'r');
                amt.then = allocations(i);
            }
            y += 22;
        }
    } else if (mode == kModeDouble) {
        y += 28;
        int with_ledger = 0;
        for (const AcctRow& r : lines)
            if (!trim(r.ledger).empty()) ++with_ledger;
        if (lines.empty()) {
            AcctRow r;
            // Receipts and credit notes begin with the credit line, the others with the debit
            // line.
            r.side = (base == "Receipt" || base == "Credit Note") ? "Cr" : "Dr";
            lines.push_back(r);
        } else if (base == "Contra" && with_ledger > 1) {
            while (!lines.empty() && trim(lines.back().ledger).empty()) lines.pop_back();
        } else if (!trim(lines.back().ledger).empty()) {
            // The new line takes the side that balances the voucher so far: after Dr 500.00 it is
            // Cr. A Contra with two ledgers is complete, so the branch above removes its blank
            // lines instead of adding one.
            std::int64_t sum = 0;
            for (const AcctRow& r : lines)
                if (!trim(r.ledger).empty()) sum += r.side == "Cr" ? -parse_amount(r.amount) : parse_amount(r.amount);
            AcctRow r;
            r.side = sum > 0 ? "Cr" : "Dr";
            lines.push_back(r);
        }
        // "By" and "To" are a matter of display: the line itself keeps "Dr" or "Cr", and the store
        // function translates back.
        const bool toby = b.get_meta("f_toby", "0") == "1";
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const std::string p = "l" + std::to_string(i) + ":";
            Cell& side = add_cell(
                out, p + "side", kList, 16, y, 30,
                [this, i, toby] {
                    const AcctRow& r = lines[static_cast<std::size_t>(i)];
                    if (toby) return std::string(r.side == "Cr" ? "To" : "By");
                    return r.side;
                },
                [this, i](const std::string& t) { lines[static_cast<std::size_t>(i)].side = (t == "Cr" || t == "To") ? "Cr" : "Dr"; },
                'l');
            side.list_title = toby ? "By (Dr) / To (Cr)" : "Dr/Cr";
            side.list = [toby] { return toby ? make_opts({"By", "To"}) : make_opts({"Dr", "Cr"}); };
            Cell& led = add_cell(
                out, p + "led", kList, 56, y, W - 480, [this, i] { return lines[static_cast<std::size_t>(i)].ledger; },
                [this, i](const std::string& t) { set_line_ledger(i, t); }, 'l');
            led.group = "lines";
            led.end_list = true;
            led.master = "ledger";
            led.list_title = "List of Ledger Accounts";
            led.list = all_ledgers;
            const AcctRow& r = lines[static_cast<std::size_t>(i)];
            if (!trim(r.ledger).empty()) {
                // Debit and credit amounts stand in separate columns, so the x position follows
                // the line's side.
                Cell& amt = add_cell(
                    out, p + "amt", kAmount, r.side == "Cr" ? W - 190 : W - 380, y, 170,
                    [this, i] { return lines[static_cast<std::size_t>(i)].amount; },
                    [this, i](const std::string& t) {
                        lines[static_cast<std::size_t>(i)].amount = amount_norm(t);
                        // The blank last line already has a side by now, so a changed amount above
                        // has to correct it.
                        settle_blank_side();
                    },
                    'r');
                amt.then = allocations(i);
            }
            y += 22;
        }
    } else if (mode == kModePayroll) {
        y += 28;
        if (pay_lines.empty() || !trim(pay_lines.back().employee).empty()) pay_lines.emplace_back();
        for (int i = 0; i < static_cast<int>(pay_lines.size()); ++i) {
            const std::string p = "p" + std::to_string(i) + ":";
            Cell& emp = add_cell(
                out, p + "emp", kList, 16, y, 260, [this, i] { return pay_lines[static_cast<std::size_t>(i)].employee; },
                [this, i](const std::string& t) {
                    // An emptied employee removes the row, but the last row stays, because it is
                    // the one for the next entry.
                    if (trim(t).empty() && i + 1 < static_cast<int>(pay_lines.size()))
                        pay_lines.erase(pay_lines.begin() + i);
                    else
                        pay_lines[static_cast<std::size_t>(i)].employee = t;
                },
                'l');
            emp.group = "pay";
            emp.end_list = true;
            emp.master = "employee";
            emp.list_title = "List of Employees";
            emp.list = [this] { return masters::master_list(app_, "employee"); };
            if (!trim(pay_lines[static_cast<std::size_t>(i)].employee).empty()) {
                Cell& head = add_cell(
                    out, p + "head", kList, 300, y, 260, [this, i] { return pay_lines[static_cast<std::size_t>(i)].pay_head; },
                    [this, i](const std::string& t) { pay_lines[static_cast<std::size_t>(i)].pay_head = t; }, 'l');
                head.master = "payhead";
                head.list_title = "List of Pay Heads";
                head.list = [this] { return masters::master_list(app_, "payhead"); };
                add_cell(
                    out, p + "amt", kAmount, W - 200, y, 170, [this, i] { return pay_lines[static_cast<std::size_t>(i)].amount; },
                    [this, i](const std::string& t) { pay_lines[static_cast<std::size_t>(i)].amount = amount_norm(t); }, 'r');
            }
            y += 22;
        }
    } else {
        // Item table columns (invoices, stock journals, physical stock).
        if (!(mode == kModeInvoice && acct_invoice)) {
            // The fourth and fifth values, x and width, start at zero and are filled in by
            // fit_columns(). A want of 0, as for the item name, marks the column that takes the
            // remaining width.
            auto add_column = [this](const std::string& key, const std::string& title, int want, int least,
                                     char align) { columns.push_back({key, title, 0, 0, align, want, least}); };
            // A voucher that holds a batch-keeping item shows the batch column even with the
            // company feature off, so that its batches remain visible.
            bool any_batches = false;
            for (const ItemRow& r : items)
                if (const StockItem* it = b.item_by_name(r.item); it && it->batches) any_batches = true;
            const bool inv_trade = mode == kModeInvoice && !is_inventory_base(base) && !acct_invoice;
            // The least widths hold the column's title (narrowed if need be)
            // and a figure of ordinary size: 8 HSN digits, "28%", "99,999"
            // beside its unit, "9,99,999.00", "99,99,999.00".
            add_column("sr", "Sr", 34, 24, 'c');
            add_column("item", mode == kModeStockJnl ? "" : "Name of Item", 0, 0, 'l');
            // With a single godown there is nothing to choose, and set_item() has already filled
            // it in.
            if (b.godowns.size() > 1) add_column("god", "Godown", 120, 84, 'c');
            if (!is_order_base(base) && (company_feature("batches") || any_batches))
                add_column("batch", "Batch", 100, 70, 'c');
            if (mode == kModeInvoice && company_feature("gst")) {
                add_column("hsn", "HSN/SAC", 84, 64, 'c');
                add_column("gst", "GST %", 56, 40, 'c');
            }
            add_column("qty", mode == kModePhysical ? "Counted Qty" : "Quantity", 104, 84, 'c');
            if (inv_trade && option_yes("inclrate", true)) add_column("irate", "Rate (incl. tax)", 104, 88, 'c');
            if (mode != kModePhysical) add_column("rate", "Rate", 100, 80, 'c');
            if (inv_trade && option_yes("disc", true)) add_column("disc", "Disc %", 60, 44, 'c');
            if (mode != kModePhysical && is_order_base(base)) add_column("due", "Due on", 92, 74, 'c');
            if (mode != kModePhysical) add_column("amt", "Amount", 130, 100, 'r');
            // The widths can be shared out only after the last column has been added.
            fit_columns(columns, 12, W - 12);
        }
        // Two tables one below the other: what is consumed or moved out first, then what is
        // produced or received. Their different groups keep the end of one list apart from that of
        // the other.
        if (mode == kModeStockJnl) {
            src_y = y;
            add_item_lines(out, kRoleSource, "src", y, W);
            y += 10;
            dst_y = y;
            add_item_lines(out, kRoleDest, "dst", y, W);
            if (base == "Manufacturing Journal") {
                y += 12;
                // This percentage feeds the unit cost in recompute(): 10 raises the consumption by
                // a tenth before it is divided by the quantity produced.
                Cell& a = add_cell(
                    out, "addl", kNumber, 270, y, 80, [this] { return addl_text; },
                    [this](const std::string& t) { addl_text = t; }, 'r');
                a.label = "Additional cost (% of consumption)";
                a.label_x = 16;
                y += 24;
            }
        } else if (mode == kModeInvoice && acct_invoice) {
            y += 20;
        } else {
            add_item_lines(out, kRoleItem, "items", y, W);
        }

        if (mode == kModeInvoice && !is_inventory_base(base)) {
            y += 8;
            if (!acct_invoice) {
                extra_head_y = y;
                y += 22;
            }
            extra_y = y;
            int k = -1;
            for (int i = 0; i < static_cast<int>(lines.size()); ++i)
                if (!lines[static_cast<std::size_t>(i)].auto_line) k = i;
            if (k < 0)
                lines.insert(lines.begin(), AcctRow{});
            else if (!trim(lines[static_cast<std::size_t>(k)].ledger).empty())
                lines.insert(lines.begin() + k + 1, AcctRow{});
            // Amounts below the items line up with the table's amount column. An accounting
            // invoice has no table and uses fixed places at the right edge.
            const ItemColumn* ac = column("amt");
            const int amt_x = ac ? ac->x : W - 160, amt_w = ac ? ac->width : 140;
            // Below the items the ledger boxes reach at least to the end of
            // the item name, and further (up to kExtraNameRight) when the
            // item name is narrow, so that a duty ledger's balance and
            // HSN-wise rate find room beside its name.
            int name_w = 300;
            // columns[2] is the column after the item name, since "sr" and "item" are added first;
            // keep that order, or this width no longer follows the name.
            if (acct_invoice)
                name_w = W - 420;
            else if (columns.size() > 2)
                name_w = std::max(columns[2].x - 30, std::min(amt_x - 24, kExtraNameRight) - 16);
            // The user's lines are drawn first and the automatic ones after them, whatever their
            // order in the vector. Automatic lines that do not apply are just not drawn; they stay
            // in lines and can return when the party or the consignee's state changes.
            for (int i = 0; i < static_cast<int>(lines.size()); ++i)
                if (!lines[static_cast<std::size_t>(i)].auto_line) add_extra_line(out, i, y, name_w, amt_x, amt_w);
            for (int i = 0; i < static_cast<int>(lines.size()); ++i)
                if (lines[static_cast<std::size_t>(i)].auto_line && tax_line_applies(lines[static_cast<std::size_t>(i)]))
                    add_extra_line(out, i, y, name_w, amt_x, amt_w);
            if (rcm_on()) {
                rcm_y = y + 6;
                Cell& c = add_cell(
                    out, "rcm", kYesNo, 230, y + 6, 60, [this] { return std::string(rcm ? "Yes" : "No"); },
                    [this](const std::string& t) { set_rcm(t); }, 'l');
                c.label = "Reverse Charge (RCM)";
                c.label_x = 46;
                y += 30;
            }
            // The operator's GSTIN belongs to the selling side, so purchases do not show it even
            // with the feature on.
            if (company_feature("eco") && (base == "Sales" || base == "Credit Note")) {
                Cell& c = add_cell(
                    out, "eco", kListOrNew, 230, y + 4, 200, [this] { return eco_gstin; },
                    [this](const std::string& t) { set_eco_gstin(t); }, 'l');
                c.label = "E-commerce operator GSTIN";
                c.label_x = 46;
                c.upper = true;
                c.list_title = "E-commerce Operators";
                c.list = [this] { return eco_operator_list(); };
                y += 28;
            }
        }
    }
    body_end_y = y;
    footer_height = kFooterHeight;
    // The footer is placed from the form's height and not from y, so the narration keeps its place
    // however many lines the body has.
    footer_y = H - kFooterHeight;
    // At a width of 1150 the cell gets 1150 - 580 = 570; at 600 the first term falls to 20, and
    // the second gives 600 - 382 = 218.
    if (option_yes("narr", true)) {
        // 300 wide, or wider on a wide form; on a narrow one it leaves the
        // invoice's taxable value and tax beside it their room.
        Cell& c = add_cell(
            out, "narr", kText, 100, footer_y + 34, std::max(W - 580, std::min(300, W - 382)), [this] { return narration; },
            [this](const std::string& t) { narration = t; }, 'l');
        c.label = "Narration";
        c.label_x = 12;
        c.pinned = true;
    }
}

}  // namespace classic
