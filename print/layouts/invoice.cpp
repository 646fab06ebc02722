// The first half of the invoice layout: page geometry, the columns of the
// item table, the title, the header with logo, company block, number and date
// cells and party boxes, the item and ledger rows with the running totals the
// second half prints, the place of supply and the quantity totals, and the
// page break of the item table.
#include "print/layouts/invoice.h"

#include <algorithm>
#include <cmath>

#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "print/layouts/company_blocks.h"
#include "print/layouts/invoice_run.h"
#include "print/layouts/text.h"
#include "print/settings/print_settings.h"

namespace prt::inv {

namespace {

// A rate in rupees as money: whole paise, blank for zero.
std::string money(double rupees) { return format_paise(to_paise(rupees), true); }

// Item lines can hang on the voucher itself or on its entries, so both places count. The answer
// decides whether ledger rows are set as charges under the goods or as numbered service lines.
bool any_item_line(const Voucher& v) {
    if (!v.inv.empty()) return true;
    for (const Entry& e : v.entries)
        if (!e.inv.empty()) return true;
    return false;
}

// Visits the entries' lines first and then the voucher's own. This order is also the printed order
// and so fixes the serial numbers.
template <class Fn>
void each_item_line(const Voucher& v, Fn fn) {
    for (const Entry& e : v.entries)
        for (const InvLine& l : e.inv) fn(l);
    for (const InvLine& l : v.inv) fn(l);
}

// The "title" setting reaches only sales outside the composition scheme; a composition dealer's
// sale is a Bill of Supply whatever the setting says.
std::string invoice_title(Books& books, const VoucherType& type, bool composition) {
    const std::string& base = type.base;
    if (base == "Sales") return composition ? "Bill of Supply" : print_setting_or(books, "title", "Tax Invoice");
    if (base == "Purchase") return "Purchase Invoice";
    return base;  // Credit Note, Debit Note, Quotation, the orders and notes by their own names
}

// Collects the columns the settings allow, fits their widths to the paper and records their edges
// and indexes for the row code. It needs has_items, composition, W and right, so start_run calls
// it last. Serial number and description must stay first and second: the width code takes index 1
// as the description, and col_serial and col_descr are not set here.
void build_columns(InvoiceRun& r) {
    Books& b = *r.books;
    bool disc = false;
    // The discount column needs both its setting and at least one line with a discount, so
    // invoices without discounts give that width to the description.
    each_item_line(*r.v, [&](const InvLine& l) { disc = disc || l.disc != 0; });
    auto& c = r.columns;
    c.push_back({"Sl", "No.", 20, kAlignCentre});
    c.push_back({"Description of", r.has_items ? "Goods / Services" : "Services", 0, kAlignLeft});
    if (print_setting_on(b, "col_hsn")) c.push_back({"HSN/SAC", "", 52, kAlignLeft});
    c.push_back({"Quantity", "", 56, kAlignCentre});
    if (print_setting_on(b, "incl_rate") && !r.composition)
        c.push_back({"Rate", "(Incl. of Tax)", 54, kAlignRight});
    if (print_setting_on(b, "col_rate")) c.push_back({"Rate", "", 52, kAlignRight});
    if (print_setting_on(b, "col_per")) c.push_back({"per", "", 30, kAlignCentre});
    if (print_setting_on(b, "col_disc") && disc) c.push_back({"Disc. %", "", 34, kAlignRight});
    c.push_back({"Amount", "", 72, kAlignRight});
    // The description is still 0 wide here, so the sum covers the other columns alone. On a
    // 595-point page W is 535; with every optional column the others take 370 and leave 165 for
    // the description.
    double others = 0;
    for (const InvoiceColumn& col : c) others += col.width;
    if (r.W - others < kMinDescription) {
        // Narrow paper: the other columns shrink alike, the description keeps its readable width.
        r.scale = std::max(r.W - kMinDescription, 0.0) / others;
        for (size_t i = 0; i < c.size(); ++i)
            if (i != 1) c[i].width *= r.scale;
        others *= r.scale;
    }
    c[1].width = r.W - others;
    double x = kLeft;
    r.bounds.push_back(x);
    for (size_t i = 0; i < c.size(); ++i) {
        // The last edge is set to the right margin itself rather than summed, so rounding in the
        // widths cannot move the table's outer rule off the heading's end.
        x = i + 1 == c.size() ? r.right : x + c[i].width;
        r.bounds.push_back(x);
        r.aligns.push_back(c[i].align);
        const std::string& f = c[i].first;
        const int idx = int(i);
        // Columns are recognised by their heading text, so a changed heading must be changed here
        // too. The two rate columns share "Rate" and are told apart by the second heading line. A
        // column switched off leaves its index at the initial value, and the row code still passes
        // that index to item_cell.
        if (f == "HSN/SAC") r.col_hsn = idx;
        else if (f == "Quantity") r.col_qty = idx;
        else if (f == "Rate" && !c[i].second.empty()) r.col_rate_incl = idx;
        else if (f == "Rate") r.col_rate = idx;
        else if (f == "per") r.col_per = idx;
        else if (f == "Disc. %") r.col_disc = idx;
    }
    r.col_amount = int(c.size()) - 1;
}

// The cess a line of the given value and quantity bears by the item's own cess
// rates, else by the voucher's cess ledger, in rupees, as the books work it
// out: the weight by which the cess ledgers' tax is shared over the codes.
long double line_cess(const InvoiceRun& r, const StockItem* item, std::int64_t amount, double qty) {
    // Without a cess ledger among the entries there is no cess to share, so no weights are
    // gathered.
    if (!r.has_cess) return 0;
    const long double own = cess_claim(cess_rates(item, &r.cess), static_cast<long double>(amount) / 100, qty, 1).own;
    return amount < 0 ? -own : own;
}

// The description of an item line split at ";" into trimmed, non-empty pieces.
std::vector<std::string> description_pieces(const std::string& descr) {
    std::vector<std::string> out;
    size_t start = 0;
    // A piece that is empty or blank is dropped: "Red; ;Large" gives "Red" and "Large". After the
    // last piece start becomes size + 1, which ends the loop; a start equal to size is still a
    // valid, empty piece.
    while (start <= descr.size()) {
        size_t end = descr.find(';', start);
        if (end == std::string::npos) end = descr.size();
        std::string piece = trim(std::string_view(descr).substr(start, end - start));
        if (!piece.empty()) out.push_back(piece);
        start = end + 1;
    }
    return out;
}

// The lines a name takes in the description column, where column_text would
// place it (3 points inside the rules); at least one, so an empty name keeps its row.
std::vector<std::string> name_lines(InvoiceRun& r, const std::string& name, bool bold, double size) {
    std::vector<std::string> lines =
        column_lines(*r.page, name, r.columns[size_t(r.col_descr)].width - 6, bold, size);
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// Draws a name's lines in the description column, kRowHeight apart from y.
void draw_name(InvoiceRun& r, const std::vector<std::string>& lines, double y, bool bold, double size,
               bool italic = false, char align = 0) {
    for (const std::string& line : lines) {
        column_text(*r.page, r.bounds, r.aligns, r.col_descr, y, line, bold, size, italic, align);
        y += kRowHeight;
    }
}

// Prints one item line and adds it to the totals by unit and by HSN code. All wrapping is done
// first, because the row's full height must be known before deciding on a page break; a row is
// thus never split by this function.
void invoice_item_row(InvoiceRun& r, const InvLine& l) {
    Page& p = *r.page;
    Books& b = *r.books;
    const StockItem* item = b.item_by_id(l.item);
    const Unit* unit = item ? b.unit_by_id(item->unit) : nullptr;
    const std::string unit_symbol = unit ? unit->symbol : std::string();
    // The batch and description lines, indented under the name and wrapped to the column.
    const double dx = r.bounds[size_t(r.col_descr)] + 12;
    const double dw = r.columns[size_t(r.col_descr)].width - 14;
    std::vector<std::string> pieces, extra;
    if (!l.batch.empty()) pieces.push_back("Batch : " + l.batch);
    if (print_setting_on(b, "descr"))
        for (std::string& piece : description_pieces(l.descr)) pieces.push_back(std::move(piece));
    for (const std::string& piece : pieces)
        for (std::string& line : column_lines(p, piece, dw - 2, false, 7.8)) extra.push_back(std::move(line));
    const std::vector<std::string> name = name_lines(r, item ? item->name : std::string(), true, 9);
    // Extra lines later advance by 0.8 less than kRowHeight, so the height asked for is slightly
    // more than the row uses. The break may reset r.y, which is why y is read only after it.
    invoice_page_break(r, double(name.size() + extra.size()) * kRowHeight + 2);

    const double rate = item ? b.item_gst_rate(*item, r.v->date) : 0;
    const std::string hsn = item ? b.item_hsn(*item, r.v->date) : std::string();
    const double y = r.y;
    item_cell(r, r.col_serial, y, std::to_string(++r.serial), false, 8.2);
    draw_name(r, name, y, true, 9);
    item_cell(r, r.col_hsn, y, hsn, false, 8.2);
    std::string qty = format_qty(l.qty);
    if (!unit_symbol.empty()) qty += " " + unit_symbol;
    item_cell(r, r.col_qty, y, qty, true, 8.2);
    // The inclusive rate adds the item's GST to the line's rate: 100.00 at 18 % prints 118.00. The
    // line's discount does not enter into it.
    item_cell(r, r.col_rate_incl, y, l.rate != 0 ? money(l.rate * (1 + rate / 100)) : std::string(), false, 8.2);
    item_cell(r, r.col_rate, y, money(l.rate), false, 8.2);
    item_cell(r, r.col_per, y, unit_symbol, false, 6.8);
    item_cell(r, r.col_disc, y, l.disc != 0 ? format_qty(l.disc) + " %" : std::string(), false, 8.2);
    item_cell(r, r.col_amount, y, format_paise(l.amount, true), true, 8.2);
    // The figures stand on the first line of the name; batch and description follow below its last
    // line.
    r.y += kRowHeight * double(name.size());
    for (const std::string& line : extra) {
        text_in_box(p, dx, r.y, dw, line, false, 7.8, kAlignLeft, true);
        r.y += kRowHeight - 0.8;
    }
    r.y += 2;
    // Units are kept in a list in order of first appearance, which is the order quantity_totals
    // returns. An item without a unit is summed under the empty symbol.
    auto unit_total = std::find_if(r.qty_by_unit.begin(), r.qty_by_unit.end(),
                                   [&](const auto& u) { return u.first == unit_symbol; });
    if (unit_total == r.qty_by_unit.end())
        r.qty_by_unit.emplace_back(unit_symbol, l.qty);
    else
        unit_total->second += l.qty;
    // Items without an HSN code share the entry with the empty key. ledger_rows later spreads
    // charges over these sums.
    HsnTotal& t = r.hsn[hsn];
    t.taxable += l.amount;
    t.rate = rate;
    t.cess += line_cess(r, item, l.amount, l.qty);
}

// Prints the entries that are not item lines: charges, taxes, round-off and, on an invoice without
// items, the services themselves. It must run after the item rows, whose HSN sums it copies as the
// basis for sharing charges.
void ledger_rows(InvoiceRun& r) {
    Books& b = *r.books;
    const Voucher& v = *r.v;
    // Shares are worked out from this copy, so one charge does not change the proportions for the
    // next, and r.hsn can be written to while the copy is walked.
    const std::map<std::string, HsnTotal> snapshot = r.hsn;
    r.y += 6;
    for (const Entry& e : v.entries) {
        // The party's entry is the invoice total rather than a row, and an entry with item lines
        // has been printed through those lines already.
        if (e.ledger == v.party || !e.inv.empty() || e.amount == 0) continue;
        const Ledger* led = b.ledger_by_id(e.ledger);
        if (!led) continue;
        // sign turns the entry's amount to the invoice's point of view: on a sale an entry of
        // -5000 prints as 50.00.
        const std::int64_t amount = r.sign * e.amount;
        const bool duty = !led->duty_head.empty();
        // A charge or tax line's name stands right-aligned in italics; a
        // service line of its own is numbered like an item.
        const bool charge = r.has_items || duty || led->roundoff;
        const std::vector<std::string> name = name_lines(r, led->name, true, charge ? 8.6 : 9);
        // One line of name is covered by the fixed step, so only the further lines count as extra
        // height, both for the page break and for the advance of r.y.
        const double more = kRowHeight * double(name.size() - 1);
        invoice_page_break(r, 12.4 + more);
        if (r.has_items || duty) {
            // Duty and round-off ledgers stay out of the taxable values; so does a charge not
            // marked as GST applicable.
            if (!duty && !led->roundoff && led->gst_applicable) {
                const double rate = b.ledger_gst_rate(*led, v.date);
                if (rate > 0) {
                    HsnTotal& t = r.hsn[b.ledger_hsn(*led, v.date)];
                    t.taxable += amount;
                    t.rate = rate;
                    t.cess += line_cess(r, nullptr, amount, 0);
                } else if (r.items_total != 0) {
                    // A charge without a rate of its own follows the items' codes.
                    for (const auto& [code, s] : snapshot) {
                        HsnTotal& t = r.hsn[code];
                        // With items of 600.00 and 400.00 under two codes, freight of 100.00 adds
                        // 60000 * 10000 / 100000 = 6000 paise to the first and 4000 to the second.
                        // Each share is rounded to a whole paisa by itself. Working in long double
                        // keeps the product clear of 64-bit integer overflow.
                        t.taxable +=
                            std::llround(static_cast<long double>(s.taxable) * amount / r.items_total);
                        t.cess += s.cess * amount / r.items_total;
                    }
                }
            }
            draw_name(r, name, r.y, true, 8.6, true, kAlignRight);
        } else if (led->roundoff) {
            draw_name(r, name, r.y, true, 8.6, true, kAlignRight);
        } else {
            const std::string hsn = b.ledger_hsn(*led, v.date);
            item_cell(r, r.col_serial, r.y, std::to_string(++r.serial), false, 8.2);
            draw_name(r, name, r.y, true, 9, false, kAlignLeft);
            item_cell(r, r.col_hsn, r.y, hsn, false, 8.2);
            HsnTotal& t = r.hsn[hsn];
            t.taxable += amount;
            t.rate = b.ledger_gst_rate(*led, v.date);
            if (t.rate > 0) t.cess += line_cess(r, nullptr, amount, 0);
        }
        item_cell(r, r.col_amount, r.y, format_paise(amount, true), true, 8.2);
        // Amounts are gathered by duty head, so several ledgers of the same head end in one sum.
        if (duty) r.tax_by_head[led->duty_head] += amount;
        r.y += kLedgerStep + more;
    }
}

}  // namespace

// On paper wide enough for the columns the smallest size equals the wanted size, so text is not
// shrunk. Only when build_columns has scaled the columns may it go down to kMinFitSize, and a size
// already below that stays as it is.
double min_fit_size(const InvoiceRun& r, double size) { return r.scale < 1 ? std::min(size, kMinFitSize) : size; }

// The inset of 3 points shrinks with the columns, so narrow cells do not lose their width to
// margins.
void item_cell(InvoiceRun& r, int col, double y, const std::string& text, bool bold, double size, bool italic,
               char align) {
    fitted_column_text(*r.page, r.bounds, r.aligns, col, y, text, bold, size, 3 * r.scale, min_fit_size(r, size),
                       italic, align);
}

// The first State that is not blank wins: ship-to, then the party's, then the company's own. Each
// is trimmed because state_code_of compares whole names. Karnataka gives "Karnataka, Code : 29"; a
// name without a code is returned alone, and other voucher types give an empty text.
std::string place_of_supply_text(const InvoiceRun& r) {
    const std::string& base = r.type->base;
    if (base != "Sales" && base != "Credit Note") return {};
    const Books& b = *r.books;
    std::string state = trim(r.v->ship_state);
    if (state.empty())
        if (const Ledger* party = b.ledger_by_id(r.v->party)) state = trim(party->state);
    if (state.empty()) state = trim(b.company.state);
    if (state.empty()) return {};
    const std::string code = state_code_of(state);
    return code.empty() ? state : state + ", Code : " + code;
}

// Each unit has its own total, as different units cannot be added up. A unit whose quantities
// cancel to zero is left out.
std::vector<std::string> quantity_totals(const InvoiceRun& r) {
    std::vector<std::string> out;
    for (const auto& [unit, qty] : r.qty_by_unit) {
        if (qty == 0) continue;
        std::string q = format_qty(qty);
        if (!unit.empty()) q += " " + unit;
        out.push_back(std::move(q));
    }
    return out;
}

// Decides the wording of labels only. The sign in start_run groups the types differently, with
// Debit Note beside Sales.
bool supplier_side(const std::string& base) { return base == "Purchase" || base == "Debit Note"; }

// Fills the run from the voucher before anything is drawn. The run must be fresh, because item
// totals and columns are added to what it holds, and it keeps pointers, so page, books, voucher
// and type must outlive it.
void start_run(InvoiceRun& r, Page& page, Books& books, const Voucher& v, const VoucherType& type) {
    r.page = &page;
    r.books = &books;
    r.v = &v;
    r.type = &type;
    r.w = page.width;
    r.h = page.height;
    r.right = r.w - 30;
    r.W = r.w - 60;
    r.mid = kLeft + 0.52 * r.W;
    r.half = (r.right - r.mid) / 2;
    r.composition = books.company_reg_type(v.date) == "Composition";
    r.sign = (type.base == "Sales" || type.base == "Debit Note") ? -1 : 1;
    r.has_items = any_item_line(v);
    // The total has to be complete before the rows are drawn, since ledger_rows divides by it.
    each_item_line(v, [&](const InvLine& l) { r.items_total += l.amount; });
    for (const Entry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        // The first ledger with the duty head "Cess" is copied and serves as the fallback rate
        // source in line_cess; later ones are not looked at.
        if (!l || l->duty_head != "Cess") continue;
        r.cess = *l;
        r.has_cess = true;
        break;
    }
    r.title = invoice_title(books, type, r.composition);
    if (v.cancelled) r.title += " (Cancelled)";
    build_columns(r);
}

void table_heading(InvoiceRun& r, double top) {
    Page& p = *r.page;
    p.line(kLeft, top, r.right, top, 0.5);
    // A heading stands 2 points inside its column's rules and, on narrow
    // paper, shrinks to the column's width.
    for (size_t i = 0; i < r.columns.size(); ++i) {
        const int col = int(i);
        fitted_column_text(p, r.bounds, r.aligns, col, top + 9, r.columns[i].first, false, 7.6, 2,
                           min_fit_size(r, 7.6), false, kAlignCentre);
        if (!r.columns[i].second.empty())
            fitted_column_text(p, r.bounds, r.aligns, col, top + 18, r.columns[i].second, false, 6.6, 2,
                               min_fit_size(r, 6.6), false, kAlignCentre);
    }
    p.line(kLeft, top + 22, r.right, top + 22, 0.5);
    // Leaves the first row's baseline 12 points below the lower rule of the heading.
    r.y = top + 34;
}

// Draws the two halves of the header independently: company and party boxes run down the left with
// y and party_y, number, date and place cells down the right with c. The table starts under
// whichever half ends lower.
void draw_header(InvoiceRun& r, const std::string& copy_label) {
    Page& p = *r.page;
    Books& b = *r.books;
    const Voucher& v = *r.v;
    const bool supplier = supplier_side(r.type->base);
    text_in_box(p, kLeft, 34, r.W, r.title, true, 12, kAlignCentre);
    if (!copy_label.empty()) text_in_box(p, kLeft, 34, r.W, "(" + copy_label + ")", false, 7.4, kAlignRight, true);

    const std::string logo = logo_bytes(b);
    // The picture spans 34 to 104, so the text beside it starts 6 points further right.
    const double x0 = logo.empty() ? 34 : 110;
    if (!logo.empty()) p.image(34, 46, 70, 50, logo);
    double y = 54;
    for (const CompanyLine& line : company_lines(b)) {
        const double size = line.bold ? 8.6 : 7.8;
        for (const std::string& part : wrap_text(p, line.text, r.mid - x0 - 4, line.bold, size)) {
            p.text(x0, y, part, line.bold, size);
            y += line.bold ? 11 : 9.6;
        }
    }
    // The logo ends at 96; a short company block is pushed to 102 so that the rule does not cut
    // through the picture.
    if (!logo.empty() && y < 102) y = 102;
    p.line(kLeft, y + 2, r.mid, y + 2, 0.4);
    double party_y = y + 2;

    auto cell = [&](double x, double c, const std::string& label, const std::string& value) {
        p.text(x + 3, c + 9, label, false, 7.4);
        p.text(x + 3, c + 20, value, true, 8.6);
    };
    double c = 42;
    cell(r.mid, c, supplier ? "Voucher No." : "Invoice No.", v.number.empty() ? "-" : v.number);
    cell(r.mid + r.half, c, "Dated", date_text(v.date));
    c += 26;
    p.line(r.mid, c, r.right, c, 0.4);
    if (!v.ref_no.empty() && print_setting_on(b, "ref")) {
        cell(r.mid, c, supplier ? "Supplier's Invoice No." : "Reference No.", v.ref_no);
        cell(r.mid + r.half, c, "Reference Date", date_text(v.ref_date));
        c += 26;
        p.line(r.mid, c, r.right, c, 0.4);
    }
    // Drawn once c is final, so the divider runs through one row of cells or two, and stops above
    // the full-width place of supply.
    p.line(r.mid + r.half, 42, r.mid + r.half, c, 0.4);
    if (const std::string place = place_of_supply_text(r); !place.empty()) {
        // A long State name goes on over a second line rather than past the box.
        const std::vector<std::string> lines = wrap_text(p, place, r.right - r.mid - 6, true, 8.6);
        p.text(r.mid + 3, c + 9, "Place of Supply", false, 7.4);
        for (size_t i = 0; i < lines.size(); ++i)
            p.text(r.mid + 3, c + 20 + 10 * double(i), lines[i], true, 8.6);
        // One line takes 26 points, three take 26 + 2 * 10 = 46. The minimum of 1 keeps the
        // unsigned subtraction from wrapping round when there are no lines.
        c += 26 + 10 * double(std::max<size_t>(lines.size(), 1) - 1);
        p.line(r.mid, c, r.right, c, 0.4);
    }

    const bool show_addr = print_setting_on(b, "party_addr");
    const bool show_gst = print_setting_on(b, "party_gst");
    // The consignee's box comes first and moves party_y down, so the buyer's box follows directly
    // below, or takes its place when there is no consignee.
    if (!v.ship_name.empty() && print_setting_on(b, "consignee"))
        party_block(p, kLeft, r.mid, party_y, show_addr, show_gst, "Consignee (Ship to)", v.ship_name,
                    v.ship_addr, v.ship_gstin, v.ship_state);
    if (const Ledger* party = b.ledger_by_id(v.party)) {
        std::string addr = party->address;
        if (!party->phone.empty()) addr += (addr.empty() ? "" : ", ") + std::string("Ph ") + party->phone;
        party_block(p, kLeft, r.mid, party_y, show_addr, show_gst,
                    supplier ? "Supplier (Bill from)" : "Buyer (Bill to)", party->name, addr,
                    b.party_gstin(*party, v.date), party->state);
    }
    const double bottom = std::max(c, party_y);
    // This rule can only be drawn now, as it must reach the lower end of the longer half.
    p.line(r.mid, 42, r.mid, bottom, 0.4);
    r.table_top = bottom;
    table_heading(r, bottom);
}

// Items go first: ledger_rows needs their HSN sums, and service lines carry on the serial count.
void draw_rows(InvoiceRun& r) {
    each_item_line(*r.v, [&](const InvLine& l) { invoice_item_row(r, l); });
    ledger_rows(r);
}

// Starts at table_top, which belongs to the current page, so it has to be called before a page
// break changes that value.
void column_rules(InvoiceRun& r, double bottom) {
    Page& p = *r.page;
    for (size_t i = 0; i < r.bounds.size(); ++i) {
        const bool outer = i == 0 || i + 1 == r.bounds.size();
        p.line(r.bounds[i], r.table_top, r.bounds[i], bottom, outer ? 0.6 : 0.4);
    }
}

// Changes the page only. The caller finishes the old page's rules beforehand and sets table_top
// and r.y for the new one.
void turn_page(InvoiceRun& r) {
    Page& p = *r.page;
    text_in_box(p, kLeft, r.h - 40, r.W, "continued to page " + std::to_string(r.page_number + 1), false, 7.5,
                kAlignRight, true);
    p.end_page();
    p.begin_page();
    ++r.page_number;
    text_in_box(p, kLeft, 34, r.W, r.title + " (page " + std::to_string(r.page_number) + ")", true, 11,
                kAlignCentre);
}

// Starts a new page when need points below r.y would pass 60 points above the paper's end: on an
// 842-point page, when r.y + need exceeds 782. With force the test is skipped. Otherwise r.y stays
// unchanged, so callers must read it after this call.
void invoice_page_break(InvoiceRun& r, double need, bool force) {
    if (!force && r.h - 60 >= r.y + need) return;
    Page& p = *r.page;
    // The rules are drawn from the old table_top on the page being left, hence before turn_page.
    // table_heading then puts r.y under the new heading.
    column_rules(r, r.h - kBreakMargin);
    p.line(kLeft, r.h - kBreakMargin, r.right, r.h - kBreakMargin, 0.6);
    turn_page(r);
    r.table_top = kContinuedTop;
    table_heading(r, kContinuedTop);
}

}  // namespace prt::inv

namespace prt {

// The party's entry counts by its size without sign, since its side depends on the voucher type;
// if several entries name the party, the last one stands. Without a party, or with a zero amount
// there, the voucher's own item lines are summed.
std::int64_t invoice_grand_total(const Voucher& v) {
    std::int64_t party = 0;
    for (const Entry& e : v.entries)
        if (v.party != 0 && e.ledger == v.party) party = e.amount < 0 ? -e.amount : e.amount;
    if (party != 0) return party;
    std::int64_t sum = 0;
    for (const InvLine& l : v.inv) sum += l.amount;
    return sum;
}

// The order is fixed: start_run sets the geometry and columns, the header sets table_top and r.y,
// the rows fill the totals, and draw_closing works from the same run. The first page is not begun
// by the set-up, the header or this function.
void draw_invoice(Page& page, Books& books, const Voucher& v, const VoucherType& type,
                  const std::string& copy_label) {
    inv::InvoiceRun r;
    inv::start_run(r, page, books, v, type);
    inv::draw_header(r, copy_label);
    inv::draw_rows(r);
    inv::draw_closing(r);
}

}  // namespace prt
