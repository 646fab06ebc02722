// The sales preview: the planned invoices with their totals and the planner's
// notes, the items of one invoice, the discard, and the save of all of them in
// one savepoint behind the progress screen, recorded as a generated run; after
// the save the register of the period opens.
#include "autoentry/preview.h"

#include <sqlite3.h>

#include <cmath>
#include <set>
#include <stdexcept>

#include "app/app.h"
#include "app/joins.h"
#include "app/painter.h"
#include "app/theme.h"
#include "autoentry/generated.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/numbers.h"

namespace autoentry {

namespace {

// Shows a finished plan of sales invoices and writes all of them to the books, or none. The
// constructor sums the plan once, paint draws from those sums and the planner's list, and key
// moves the selection or leads to the items, the discard or the save. The save builds one job and
// gives the progress screen three callbacks (step, finish, stop) that share it. The record of the
// run is made after the last voucher and before the outer commit, so vouchers and record are kept
// or dropped together.
std::string ledger_name_of(Books& b, std::int64_t id) {
    const Ledger* l = b.ledger_by_id(id);
    return l ? l->name : std::string();
}

std::string item_name_of(Books& b, std::int64_t id) {
    const StockItem* it = b.item_by_id(id);
    return it ? it->name : std::string();
}

// "Widget x 2, Gadget x 1.5" for the list's Items column.
std::string items_cell(Books& b, const Voucher& v) {
    std::string out;
    for (const Entry& e : v.entries)
        for (const InvLine& l : e.inv) {
            if (!out.empty()) out += ", ";
            out += item_name_of(b, l.item) + " x " + format_qty(l.qty);
        }
    return out;
}

// Entries that only carry a ledger amount have an empty inv list and add 0, so this counts item
// lines, not entries.
int inv_line_count(const Voucher& v) {
    int n = 0;
    for (const Entry& e : v.entries) n += static_cast<int>(e.inv.size());
    return n;
}

// One save: the sync held, an outer savepoint that also takes the record of
// the run, and the saver inside it. Members end in reverse order: the saver's
// savepoint first, then the outer one, then the hold.
struct SaveJob {
    std::unique_ptr<SyncHold> hold;
    std::unique_ptr<db::Transaction> outer;
    std::unique_ptr<SalesSaver> saver;
    std::int64_t before = 0;  // the highest voucher id before the save
};

// MAX over an empty table is NULL, which COALESCE turns into 0; vouchers_after then takes every id
// above 0.
std::int64_t highest_voucher_id(Books& b) {
    db::Statement st(b.db, "SELECT COALESCE(MAX(id),0) FROM vouchers");
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

// Within the save's savepoint nothing but the saver adds vouchers, so the
// vouchers above the highest id before it are the ones it saved.
std::vector<std::int64_t> vouchers_after(Books& b, std::int64_t before) {
    std::vector<std::int64_t> ids;
    db::Statement st(b.db, "SELECT id FROM vouchers WHERE id>? ORDER BY id");
    st.bind_int(before);
    while (st.step()) ids.push_back(sqlite3_column_int64(st, 0));
    return ids;
}

}  // namespace

double profit_percent_of(std::int64_t taxable, std::int64_t cost) {
    // Without a positive cost there is no base for a percentage, and a zero would be divided by
    // below.
    if (cost <= 0) return 0;
    // The factor 10000 keeps two decimals through the rounding: taxable 11000 and cost 9000 give
    // 2222.22, rounded to 2222, so 22.22.
    return std::round(static_cast<double>(taxable - cost) * 10000.0 / static_cast<double>(cost)) / 100.0;
}

std::vector<std::string> invoice_item_rows(Books& b, const PlannedSale& sale) {
    const Voucher& v = sale.voucher;
    std::vector<std::string> rows;
    rows.push_back("#" + ledger_name_of(b, v.party) + "   " + date_text(v.date) + "   Total " +
                   format_paise(sale.total, true));
    for (const Entry& e : v.entries)
        for (const InvLine& l : e.inv) {
            // The symbol stays empty when the item or its unit is not found; the row is still
            // added.
            std::string unit;
            if (const StockItem* it = b.item_by_id(l.item))
                if (const Unit* u = b.unit_by_id(it->unit)) unit = u->symbol;
            rows.push_back(item_name_of(b, l.item) + "    " + format_qty(l.qty, unit) + " @ " + amount_text(l.rate) +
                           "  =  " + format_paise(l.amount, true));
        }
    // The entries without item lines follow the items. The party is left out because the heading
    // already shows it with the total, and the sign is dropped so that both sides read as plain
    // amounts.
    for (const Entry& e : v.entries)
        if (e.inv.empty() && e.ledger != v.party)
            rows.push_back("#" + ledger_name_of(b, e.ledger) + "   " +
                           format_paise(e.amount < 0 ? -e.amount : e.amount, true));
    return rows;
}

// The sums are taken here once and not renewed by paint, so the plan must be complete before the
// preview is made and must stay unchanged while it is open.
SalesPreview::SalesPreview(App& a, std::shared_ptr<SalesPlanner> p, SalesRequest r, std::string name, Screen* f)
    : app(a), planner(std::move(p)), request(std::move(r)), vtype_name(std::move(name)), form(f) {
    std::set<int> dates;
    for (const PlannedSale& s : planner->planned) {
        sum_taxable += s.taxable;
        sum_tax += s.tax;
        sum_total += s.total;
        // What the total holds beyond taxable value and tax: total 11900, taxable 10049 and tax
        // 1809 leave 42. It can be negative when invoices were rounded down.
        sum_round_off += s.total - s.taxable - s.tax;
        sum_cost += s.cost;
        item_lines += s.lines;
        dates.insert(s.voucher.date);
    }
    days = static_cast<int>(dates.size());
    // A note counts by its line end, so whoever adds to the planner's messages must close each
    // note with a newline.
    for (char c : planner->messages)
        if (c == '\n') ++note_count;
}

std::vector<KeyButton> SalesPreview::side_keys() {
    return {key_button("Enter", "Items", plat::VK_RETURN), key_button("Ctrl+A", "Save all", 'A', true),
            key_button("Esc", "Discard", plat::VK_ESCAPE)};
}

std::vector<KeyButton> SalesPreview::bottom_keys() {
    return {key_button("A", "Accept (save all)", 'A', true), key_button("Esc", "Discard", plat::VK_ESCAPE)};
}

void SalesPreview::paint(Painter& p, const plat::Rect& rc) {
    Books& b = app.books;
    const int T = rc.y1, B = rc.y2, W = rc.x2;
    const int n = count();
    p.fill(rc.x1, T, rc.x2 - rc.x1, B - T, palette.page);
    p.text(0, T + 6, W, 24, "Generated Sales - Preview  (not saved yet)", palette.accent_text, 4, 'c');
    p.text(0, T + 30, W, 18,
           b.company.name + "   " + vtype_name + "   " + date_text(request.from) + " to " + date_text(request.to),
           palette.text_soft, 2, 'c');

    std::string profit_label = "PROFIT";
    // With no cost known the label stays plain "PROFIT", since profit_percent_of would give a 0
    // that says nothing.
    if (sum_cost > 0) profit_label += "  " + format_qty(profit_percent_of(sum_taxable, sum_cost)) + "% ON COST";
    const std::pair<std::string, std::string> boxes[7] = {
        {"INVOICES", int_text(n)},
        {"DAYS WITH SALES", int_text(days)},
        {"TAXABLE VALUE", format_paise(sum_taxable, true)},
        {"GST", format_paise(sum_tax, true)},
        {"INVOICE TOTAL", format_paise(sum_total, true)},
        {"AVERAGE INVOICE", n == 0 ? std::string("-") : format_paise(sum_total / n, true)},
        {profit_label, format_paise(sum_taxable - sum_cost, true)},
    };
    // Seven boxes share the width left by two margins of 16 and six gaps of 10: W = 1000 gives 908
    // / 7 = 129 each, and the last box ends at 979.
    const int bw = (W - 32 - 6 * 10) / 7;
    for (int i = 0; i < 7; ++i) {
        const int x = 16 + i * (bw + 10);
        p.fill(x, T + 56, bw, 56, palette.card);
        p.frame(x, T + 56, bw, 56, palette.border);
        p.fill(x, T + 56, 3, 56, palette.accent);
        p.text(x + 12, T + 62, bw - 20, 16, boxes[i].first, palette.text_soft, 3, 'l');
        p.text(x + 12, T + 80, bw - 20, 26, boxes[i].second, palette.text, 4, 'l');
    }

    std::string info = int_text(item_lines) + " item line(s)";
    if (sum_round_off != 0) info += "    Round off " + format_paise(sum_round_off, true);
    if (note_count > 0)
        info += "    " + int_text(note_count) + " could not be made: " +
                planner->messages.substr(0, planner->messages.find('\n'));
    p.text(16, T + 120, W - 32, 18, info, note_count > 0 ? palette.error : palette.text_soft, 2, 'l');

    struct Col {
        const char* title;
        int width;
        char align;
    };
    Col cols[8] = {{"Sr", 50, 'r'},    {"Date", 90, 'l'},     {"Party", 190, 'l'}, {"Items", 0, 'l'},
                   {"Lines", 60, 'r'}, {"Taxable", 120, 'r'}, {"GST", 100, 'r'},   {"Total", 120, 'r'}};
    int fixed = 0;
    for (const Col& c : cols) fixed += c.width;
    // The Items column has width 0 in the table, so it takes what the others leave: they add up to
    // 730, and W = 1000 leaves 1000 - 32 - 730 = 238. The floor of 120 keeps it readable in a
    // narrow window.
    cols[3].width = std::max(W - 32 - fixed, 120);
    p.fill(16, T + 144, W - 32, 26, palette.card);
    for (int i = 0, x = 16; i < 8; x += cols[i].width, ++i)
        p.text(x + 4, T + 144, cols[i].width - 8, 26, cols[i].title, palette.text_soft, 3, cols[i].align);

    // How many rows of 22 fit once 204 is taken off for the parts above and below the list: a
    // height of 600 leaves 396, so 18 rows. A very low window still counts one.
    const int R = B - T - 204 > 43 ? (B - T - 204) / 22 : 1;
    // When the invoices do not all fit, one row is given up for the "more" line: with R = 18 and
    // 40 invoices, V is 17.
    const int V = R < n ? R - 1 : R;
    // The keys change only the selection; the window follows it here, because the row count is
    // known only while painting. With V = 17, first_row = 0 and row 20 selected, first_row becomes
    // 4 and rows 4 to 20 show.
    if (selected < first_row) first_row = selected;
    if (selected >= first_row + V) first_row = selected - V + 1;
    int y = T + 174;
    for (int i = first_row; i < first_row + V && i < n; ++i, y += 22) {
        const PlannedSale& s = planner->planned[static_cast<std::size_t>(i)];
        const bool sel = i == selected;
        if (sel) p.fill(18, y, W - 36, 22, palette.selection_fill);
        const std::uint32_t colour = sel ? palette.selection_text : palette.text;
        const std::string cells[8] = {std::to_string(i + 1),
                                      date_text(s.voucher.date),
                                      ledger_name_of(b, s.voucher.party),
                                      items_cell(b, s.voucher),
                                      std::to_string(inv_line_count(s.voucher)),
                                      format_paise(s.taxable, true),
                                      format_paise(s.tax, true),
                                      format_paise(s.total, true)};
        for (int c = 0, x = 16; c < 8; x += cols[c].width, ++c)
            p.text(x + 4, y, cols[c].width - 8, 22, cells[c], c == 3 && !sel ? palette.text_soft : colour, 0,
                   cols[c].align);
    }
    if (n == 0) {
        p.text(24, y, W - 48, 22, "No invoice could be made (see the reason above)", palette.error, 5, 'l');
    } else if (n > R) {
        // Rows below the window: 40 invoices, first_row 4 and V 17 leave 19. At 0 the end mark is
        // shown instead.
        const int more = n - first_row - V;
        p.text(30, y, W / 2, 22, more > 0 ? "▼ " + int_text(more) + " more" : std::string("▲ end of the list"),
               palette.accent_text, 3, 'l');
        std::string right = first_row > 0 ? int_text(first_row) + " above   |   " : std::string();
        p.text(W / 2, y, W / 2 - 30, 22, right + "Total " + int_text(n) + " invoices", palette.text_soft, 2, 'r');
    }
    p.hline(16, W - 16, B - 28, palette.border);
    p.text(16, B - 26, W - 32, 24,
           "Enter: the invoice's items      Ctrl+A: save all " + int_text(n) +
               " invoices      Esc: discard (back to the settings)",
           palette.accent_text, 1, 'l');
}

bool SalesPreview::key(const Key& k) {
    // Typed characters are swallowed; the commands below go by virtual key, so a letter must not
    // act a second time through its character.
    if (k.ch != 0) return true;
    const int n = count();
    const bool plain = !k.ctrl && !k.alt;
    switch (k.vk) {
    case plat::VK_DOWN:
        // The outer max matters for an empty plan: n - 1 is then -1, and the selection has to stay
        // at 0.
        if (plain) selected = std::max(std::min(selected + 1, n - 1), 0);
        break;
    case plat::VK_UP:
        if (plain) selected = std::max(selected - 1, 0);
        break;
    case plat::VK_NEXT:
        if (plain) selected = std::max(std::min(selected + 20, n - 1), 0);
        break;
    case plat::VK_PRIOR:
        if (plain) selected = std::max(selected - 20, 0);
        break;
    case plat::VK_HOME:
        if (!k.alt) selected = 0;
        break;
    case plat::VK_END:
        if (!k.alt) selected = std::max(n - 1, 0);
        break;
    case plat::VK_RETURN:
        // An empty plan keeps selected at 0, so this test stops show_items from indexing a list
        // without elements.
        if (plain && selected < n) show_items();
        break;
    case 'A':
        // Exactly one of Ctrl and Alt must be down. Both together, which is how Windows reports
        // AltGr, do nothing.
        if (k.ctrl != k.alt) save();
        break;
    case plat::VK_ESCAPE:
        if (plain) ask_discard();
        break;
    case 'Q':
        if (k.ctrl && !k.alt) ask_discard();
        break;
    default:
        break;
    }
    app.invalidate();
    return true;
}

void SalesPreview::show_items() {
    const PlannedSale& s = planner->planned[static_cast<std::size_t>(selected)];
    MenuRows rows;
    // The rows come from a temporary vector that lives until the loop ends, so their texts can be
    // moved out. The empty function leaves each row without an action.
    for (std::string& r : invoice_item_rows(app.books, s)) rows.emplace_back(std::move(r), std::function<void()>());
    app.push(make_menu(app, "Invoice " + std::to_string(selected + 1) + " - items", std::move(rows), true));
}

// The callback removes this very screen by pointer and leaves the form alone, which brings the
// user back to the settings. It speaks through the copied app pointer, so nothing of the preview
// is touched after its removal.
void SalesPreview::ask_discard() {
    App* a = &app;
    app.confirm("Discard the " + int_text(count()) + " invoices made?", [a, self = this] {
        a->remove_screen(self);
        a->show_message("Discarded - nothing was saved");
    });
}

void SalesPreview::save() {
    const int n = count();
    if (n == 0) {
        app.show_message("Nothing to save", true);
        return;
    }
    Books& b = app.books;
    // Shared because all three callbacks need the same job, and its unique_ptr members make the
    // job itself impossible to copy.
    auto job = std::make_shared<SaveJob>();
    // The order counts: the outer savepoint is open before the highest id is read, and the id is
    // read before the saver exists, so none of the saver's vouchers can fall below the mark.
    job->hold = std::make_unique<SyncHold>(app);
    job->outer = std::make_unique<db::Transaction>(b.db);
    job->before = highest_voucher_id(b);
    job->saver = std::make_unique<SalesSaver>(b, &planner->planned);
    App* a = &app;
    // The saver points into planner->planned; the step and finish callbacks hold this shared
    // pointer, so the list outlives the preview if need be. Request and name are copied because
    // they are used after the preview is removed.
    auto plan = planner;
    const SalesRequest req = request;
    const std::string name = vtype_name;
    Screen* self = this;
    Screen* f = form;
    app.run_steps(
        "Saving the sales invoices",
        [job, plan, req, &b, n](StepState& st) {
            // Stopping empties the saver, so a step that still arrives ends with a message instead
            // of using a null pointer.
            if (!job->saver) throw std::runtime_error("Stopped - no invoice was saved");
            const bool more = job->saver->step(100);
            st.done = static_cast<int>(job->saver->saved);
            st.total = n;
            st.text = "All are saved together: stopping saves none";
            if (more) return true;
            const std::vector<std::int64_t> ids = vouchers_after(b, job->before);
            // The ids are found only by being above the mark. If their number differs from the
            // plan, the run would be recorded with wrong vouchers, so this throws before the
            // commit is reached.
            if (ids.size() != plan->planned.size())
                throw std::runtime_error("The saved invoices could not be told apart from other vouchers");
            record_generated_run(b, req.basis, req.from, req.to, ids);
            job->outer->commit();
            return false;
        },
        [a, job, plan, req, name, self, f] {
            // Read the count first: the next line destroys the saver that keeps it.
            const std::uint64_t saved = job->saver ? job->saver->saved : 0;
            job->saver.reset();
            job->outer.reset();
            job->hold.reset();
            a->remove_screen(self);
            a->remove_screen(f);
            a->show_message(int_text(static_cast<std::int64_t>(saved)) + " sales invoice(s) saved");
            ReportOpen q;
            q.key = "daybook";
            q.sub = name;
            q.from = req.from;
            q.to = req.to;
            if (auto s = classic_report_screen(*a, q)) a->push(std::move(s));
        },
        [a, job] {
            // Taken down from the inside out: the saver's savepoint, the saver, the outer
            // savepoint, then the sync hold. The outer commit is not called on this path.
            if (job->saver) job->saver->tx.reset();
            job->saver.reset();
            job->outer.reset();
            job->hold.reset();
            a->show_message("Stopped - no invoice was saved", true);
        },
        "Stop saving? None of the invoices will be saved");
}

}  // namespace autoentry
