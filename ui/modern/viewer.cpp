// Opening saved vouchers in the Modern mode: the choice of the form a voucher
// opens in, and the read-only voucher view with its Print and Delete.
#include "ui/modern/viewer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "books/voucher_hooks.h"
#include "foundation/util.h"
#include "print/entry/voucher_print.h"
#include "quick/labels.h"
#include "quick/money.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/payroll_join.h"

namespace mui {

namespace {

// The document form's kind of a base type; -1 when no document form edits it.
int doc_kind(const std::string& base) {
    // The numbers are the kinds new_doc() takes. Since 0 is a real kind (Sales), callers must test
    // for >= 0 and not for non-zero.
    if (base == "Sales") return 0;
    if (base == "Purchase") return 1;
    if (base == "Credit Note") return 2;
    if (base == "Debit Note") return 3;
    return -1;
}

// A type id that finds no voucher type falls back to the word "Voucher", so number 12 then reads
// "Voucher No. 12".
std::string voucher_title(const Books& books, const Voucher& v) {
    const VoucherType* t = books.vtype_by_id(v.vtype);
    return (t ? t->name : std::string("Voucher")) + " No. " + v.number;
}

}  // namespace

// Picks the form in order from the most specific test to the most general: salary, expense bill,
// money entry, then the base type. The first three go by the voucher id and return at once, so a
// voucher that meets one of them never reaches the choice by base type. Keep them ahead of it.
void open_voucher_modern(App& app, const quick::Txn& row) {
    Books& books = app.books;
    const std::int64_t id = row.id;

    // A non-zero slip selects the slip form, zero the pay form. When the maker returns null
    // nothing is pushed, and the voucher still does not fall through to another form.
    int slip = 0;
    if (is_salary_voucher(books, id, slip)) {
        std::unique_ptr<Screen> form = slip ? make_slip_form(app, 0, 0, id) : make_pay_form(app, 0, 0, id);
        if (form) app.push(std::move(form));
        return;
    }
    bool asset = false;
    if (quick::is_expense_bill(books, id, &asset)) {
        open_expense(app, asset, id);
        return;
    }
    // The meta entry alone decides this branch. The result of is_money_entry() is not looked at;
    // it is called for the direction it writes.
    if (!books.get_meta("qmoney." + std::to_string(id)).empty()) {
        std::string direction;
        quick::is_money_entry(books, id, &direction);
        new_money(app, direction, id, 0);
        return;
    }

    // By base type: the row's, else that of the voucher's type.
    std::string base = row.base;
    // Filled only when the row carries no base; have then spares the read-only view at the end a
    // second read of the same voucher.
    Voucher loaded;
    bool have = false;
    if (base.empty()) {
        loaded = books.load_voucher(id);
        have = true;
        if (const VoucherType* t = books.vtype_by_id(loaded.vtype)) base = t->base;
    }
    if (const int kind = doc_kind(base); kind >= 0) {
        new_doc(app, kind, id);
    } else if (base == "Receipt" || base == "Payment") {
        // The direction comes from the saved entry, not from whether the base is Receipt or
        // Payment.
        const quick::Money m = quick::load_money(books, id);
        new_money(app, m.direction, id, 0);
    } else if (base == "Journal" || base == "Contra") {
        new_journal(app, base == "Contra", id);
    } else {
        if (!have) loaded = books.load_voucher(id);
        app.push(std::make_unique<MVoucher>(app, id, std::move(loaded)));
    }
}

// ---- the read-only voucher view --------------------------------------------

MVoucher::MVoucher(App& app, std::int64_t id, Voucher v) : voucher_id(id), voucher(std::move(v)) {
    // The title is built from the member, because the parameter v has already been moved from.
    attach(app);
    title_text = voucher_title(app.books, voucher);
}

MVoucher::~MVoucher() = default;

// Deletion runs only from the confirm callback. If delete_voucher() throws, its text is shown and
// the view stays open. After close_self() only the captured a is used, so the last message does
// not depend on this view still existing.
void MVoucher::ask_delete() {
    App* a = app;
    const std::int64_t id = voucher_id;
    a->confirm(voucher_delete_question(a->books, {id}, "Delete this voucher?"), [this, a, id] {
        try {
            a->books.delete_voucher(id);
        } catch (const std::exception& e) {
            a->show_message(e.what(), true);
            return;
        }
        close_self();
        a->show_message("Deleted");
    });
}

void MVoucher::draw(Painter& p, const plat::Rect& rc) {
    Books& books = app->books;
    const int x0 = rc.x1, W = rc.width(), top = rc.y1, bottom = rc.y2;

    // The header card.
    draw_card(p, x0 + 20, top + 16, W - 40, 96);
    p.text(x0 + 40, top + 28, W - 80, 30, title_text, theme::text, 6);
    std::string line = "Date: " + date_text(voucher.date);
    if (const Ledger* party = voucher.party ? books.ledger_by_id(voucher.party) : nullptr)
        line += "     Party: " + party->name;
    if (!voucher.ref_no.empty()) line += "     Ref: " + voucher.ref_no;
    p.text(x0 + 40, top + 64, W - 80, 22, line, theme::muted, 0);

    // The body card with the lines.
    draw_card(p, x0 + 20, top + 128, W - 40, std::max(0, bottom - 76 - (top + 128)));
    // Particulars is declared with width 0, so the widths and the x positions derived from them
    // are read only after fit_columns().
    std::vector<Column> cols = {{"Particulars", 0, 'l'}, {"Debit", 180, 'r'}, {"Credit", 180, 'r'}};
    fit_columns(cols, W - 60);
    draw_header(p, x0 + 30, top + 134, cols);
    const int debit_x = x0 + 30 + cols[0].width, credit_x = debit_x + cols[1].width;

    // Rows between the header and the narration; a voucher of more lines
    // than fit scrolls with the wheel.
    const int first_y = top + 168, last_y = bottom - 116;
    // y starts scrolled up and fits() reads it by reference, so each call tests the current row. A
    // row that would cross either edge is left out whole, not drawn in part.
    int y = first_y - scroll;
    const auto fits = [&](int h) { return y >= first_y && y + h <= last_y; };
    const auto item_name = [&](std::int64_t item) {
        const StockItem* it = books.item_by_id(item);
        return it ? it->name : std::string();
    };
    for (const Entry& e : voucher.entries) {
        if (fits(30)) {
            const Ledger* l = books.ledger_by_id(e.ledger);
            p.text(x0 + 40, y, cols[0].width - 20, 30, l ? l->name : std::string(), theme::text, 1);
            // Positive amounts are debits. Others go to Credit with the sign turned: -50000 prints
            // as format_paise(50000), and a zero lands in Credit too.
            if (e.amount > 0)
                p.text(debit_x + 10, y, cols[1].width - 20, 30, format_paise(e.amount), theme::text, 0, 'r');
            else
                p.text(credit_x + 10, y, cols[2].width - 20, 30, format_paise(-e.amount), theme::text, 0, 'r');
        }
        // y moves on for undrawn rows as well, since its final value gives the content height
        // below.
        y += 30;
        for (const InvLine& il : e.inv) {
            if (fits(24)) {
                // Rate to whole paise, rounded to the nearest: 12.5 becomes 1250.
                const std::int64_t rate = static_cast<std::int64_t>(std::llround(il.rate * 100.0));
                p.text(x0 + 64, y, W - 104, 24, item_name(il.item) + "   " + qty_text(il.qty) + " x " + format_paise(rate),
                       theme::muted, 2);
            }
            y += 24;
        }
    }
    // Stock lines held by the voucher itself rather than under a ledger entry; they show the unit
    // and no rate.
    for (const InvLine& il : voucher.inv) {
        if (fits(26)) {
            const StockItem* it = books.item_by_id(il.item);
            const Unit* u = it ? books.unit_by_id(it->unit) : nullptr;
            p.text(x0 + 40, y, W - 80, 26,
                   item_name(il.item) + "   " + qty_text(il.qty) + " " + (u ? u->symbol : std::string()), theme::text,
                   0);
        }
        y += 26;
    }
    // Adding scroll back cancels the starting offset, so the limit is the same at every scroll
    // position. With top 0 and bottom 600, twelve entries without stock lines end at 168 + 360 =
    // 528 against last_y 484, giving 44.
    scroll_max = std::max(0, y + scroll - last_y);

    if (!voucher.narration.empty())
        p.text(x0 + 40, bottom - 110, W - 80, 26, "Narration: " + voucher.narration, theme::muted, 5);

    // The button bar.
    p.hline(x0 + 20, x0 + W - 20, bottom - 64, border_colour());
    const int by = bottom - 56;
    // Print captures the app and the id by value and does not need the view; Delete and Close
    // capture this.
    App* a = app;
    const std::int64_t id = voucher_id;
    kit.button(p, x0 + 20, by, 110, 42, "Print", 1, [a, id] { prt::print_saved_voucher(*a, id); });
    kit.button(p, x0 + 142, by, 110, 42, "Delete", 5, [this] { ask_delete(); });
    p.text(x0 + 270, by, 600, 42, "This voucher type is altered in Tally mode (Ctrl+Alt+T)", theme::faint, 2);
    kit.button(p, x0 + W - 150, by, 130, 42, "Close", 0, [this] { back(); });
}

}  // namespace mui
