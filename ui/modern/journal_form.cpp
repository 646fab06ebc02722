// The Modern journal form: the grid of ledger rows of a saved Journal or
// Contra, its strict and wide column totals, saving and deleting, its keys
// (the save keys do nothing in view mode) and its page layout; and
// open_journal, which sends new and two-line entries to the transfer form.
#include "ui/modern/journal_form.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "books/voucher_hooks.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "quick/conventions.h"
#include "ui/modern/doc_pieces.h"
#include "ui/modern/look.h"
#include "ui/modern/money_form_common.h"
#include "ui/modern/text.h"
#include "ui/modern/transfer_form.h"

namespace mui {

namespace {

// Shows a saved voucher as a grid of ledger, debit and credit fields and turns the grid back into
// entries on saving. Each row is three neighbouring kit fields made by add_row, and each_row finds
// them again by that position, so column_total and do_save both depend on the order of insertion.
// Stored amounts are signed, debit positive, and are split into two columns on loading and joined
// again on saving. open_journal decides by the number of entries whether this form is used at all.
// The constants are style numbers of Kit::button.
constexpr int kPrimary = 0, kPlain = 3, kDanger = 5;

// Column sums are kept in 128 bits, while the formatting functions take 64. The cap of 9 * 10^18
// lies just below the 64-bit limit of about 9.22 * 10^18, so the cast cannot overflow. It is meant
// for showing a sum; comparing clamped sums could make two different totals look equal.
std::int64_t clamp_sum(__int128 v) {
    constexpr __int128 kCap = 9'000'000'000'000'000'000LL;
    return static_cast<std::int64_t>(v > kCap ? kCap : v < -kCap ? -kCap : v);
}

}  // namespace

void open_journal(App& app, bool contra, std::int64_t voucher) {
    // The voucher is loaded here just to count its entries. Id 0 skips the load and goes to the
    // transfer form, so JournalForm always gets a saved voucher from here.
    if (voucher != 0 && app.books.load_voucher(voucher).entries.size() != 2) {
        app.push(std::make_unique<JournalForm>(app, contra, voucher));
        return;
    }
    app.push(std::make_unique<TransferForm>(app, voucher, contra));
}

JournalForm::JournalForm(App& a, bool is_contra, std::int64_t id) : contra(is_contra), voucher(id) {
    attach(a);
    title_text = contra ? "Transfer (Contra)" : "Journal";
    const Voucher v = a.books.load_voucher(voucher);
    Field date;
    date.key = "date";
    date.kind = FK_DATE;
    date.label = "Date";
    date.text = date_text(v.date);
    date.on_change = [this](Field&) { changed = true; };
    kit.fields.push_back(std::move(date));
    Field number;
    number.key = "number";
    number.label = "No.";
    number.text = v.number;
    kit.fields.push_back(std::move(number));
    // The rows go in before the narration exists, so add_row appends them after the number. The
    // empty row that follows is the place for a further ledger.
    for (const Entry& e : v.entries) add_row(e.ledger, e.amount);
    add_row(0, 0);
    Field note;
    note.key = "note";
    note.label = "Narration";
    note.text = v.narration;
    note.on_change = [this](Field&) { changed = true; };
    kit.fields.push_back(std::move(note));
    want_save([this] { do_save(); });
    view_first();
}

// Reads the ledgers on the first call; all rows share the result, each caller getting a copy.
std::vector<Option> JournalForm::choices() {
    if (!choices_read_) {
        choices_ = journal_ledger_options(*app, contra, true);
        choices_read_ = true;
    }
    return choices_;
}

void JournalForm::add_row(std::int64_t ledger, std::int64_t amount) {
    // The number comes from a counter that never goes back, so the keys stay unique. It names the
    // row and is not its position in the kit.
    const int n = row_counter++;
    Field l;
    l.key = row_key("l", n);
    l.kind = FK_LIST;
    l.placeholder = "Ledger";
    l.list_title = contra ? "Cash / Bank Accounts" : "List of Ledgers";
    // Enter or Tab on an empty ledger passes over the row's debit and credit. With the last, empty
    // row at fields 8 to 10 and the narration at 11, Enter on field 8 goes straight to 11.
    l.skip = 2;
    // The group and its head make a backward move from another row land on this ledger and not on
    // the credit.
    l.group = row_key("r", n);
    l.group_head = true;
    l.options = [this] { return choices(); };
    // Filling the last row adds a new empty one, so there is room to go on; a change in an earlier
    // row adds none.
    l.on_change = [this, n](Field&) {
        changed = true;
        if (!rows.empty() && rows.back() == n) add_row(0, 0);
    };
    Field dr;
    dr.key = row_key("dr", n);
    dr.kind = FK_NUMBER;
    dr.align = 'r';
    dr.placeholder = "Debit";
    dr.group = l.group;
    dr.on_change = [this](Field&) { changed = true; };
    // Copied before any amount is set, so the credit takes over the kind, alignment, group and
    // action but no text.
    Field cr = dr;
    cr.key = row_key("cr", n);
    cr.placeholder = "Credit";
    if (ledger != 0) {
        l.text = app->books.ledger_name(ledger);
        l.id = ledger;
        // A stored amount of 50000 shows as a debit of 500, and -50000 as a credit of 500.
        if (amount >= 1)
            dr.text = num_text(static_cast<double>(amount) / 100.0);
        else
            cr.text = num_text(static_cast<double>(-amount) / 100.0);
    }
    // Before the narration, which is the last field once it is there.
    const std::size_t at = !kit.fields.empty() && kit.fields.back().key == "note" ? kit.fields.size() - 1
                                                                                 : kit.fields.size();
    // The three must go in side by side and in this order, because each_row takes the two fields
    // after a ledger as its debit and credit.
    kit.insert_field(at, std::move(l));
    kit.insert_field(at + 1, std::move(dr));
    kit.insert_field(at + 2, std::move(cr));
    rows.push_back(n);
}

void JournalForm::each_row(const std::function<void(const Field&, const Field&, const Field&)>& fn) {
    // A row's three fields stand together in the kit, its ledger first, in
    // the order of the rows.
    for (std::size_t i = 0; i + 2 < kit.fields.size(); ++i) {
        if (!kit.fields[i].group_head) continue;
        fn(kit.fields[i], kit.fields[i + 1], kit.fields[i + 2]);
        // Together with the loop's own step this moves to the next row: from a ledger at field 2
        // to the one at field 5. The date and number are passed over because they head no group.
        i += 2;
    }
}

// Throws when an amount in a row with a ledger does not read, so both callers run it inside a try.
// Amounts beside an empty ledger are left out of the sum.
__int128 JournalForm::column_total(const char* prefix) {
    const bool debit = std::string(prefix) == "dr";
    __int128 sum = 0;
    each_row([&](const Field& l, const Field& dr, const Field& cr) {
        if (l.id != 0) sum += typed_paise(debit ? dr.text : cr.text);
    });
    return sum;
}

bool JournalForm::on_key(const Key& k) {
    return entry_keys(*this, k);
}

void JournalForm::do_save() {
    try {
        Books& books = app->books;
        Voucher v;
        // Carrying the id makes the save replace the stored voucher instead of adding one.
        v.id = voucher;
        v.vtype = vtype_named(books, contra ? "Contra" : "Journal");
        v.date = parse_date_text(kit.value("date"), default_date(*app));
        v.number = trim(kit.value("number"));
        v.narration = trim(kit.value("note"));
        each_row([&](const Field& l, const Field& dr, const Field& cr) {
            if (l.id == 0 || trim(l.text).empty()) return;
            // A row with both columns filled gives one entry of the difference: debit 500 and
            // credit 200 become 30000 paise on the debit side. Rows that come to zero are dropped
            // and do not count towards the two ledgers needed.
            const std::int64_t amount = typed_paise(dr.text) - typed_paise(cr.text);
            quick::check_paise(amount, "The amount");
            if (amount == 0) return;
            Entry e;
            e.ledger = l.id;
            e.amount = amount;
            v.entries.push_back(std::move(e));
        });
        if (v.entries.size() < 2) throw std::runtime_error("Enter at least two ledgers");
        // The full 128-bit sums are compared; clamping is left to the text of the message.
        const __int128 debit = column_total("dr"), credit = column_total("cr");
        if (debit != credit)
            throw std::runtime_error("Debit " + format_paise(clamp_sum(debit), false) + " and Credit " +
                                     format_paise(clamp_sum(credit), false) + " are not equal");
        Voucher copy = v;
        books.save_voucher(copy);
        saved_and_closed(*this, std::string(contra ? "Transfer" : "Journal") + " saved");
    } catch (const std::exception& ex) {
        refuse_save(*this, ex);
    }
}

// delete_entry gets the question and the deletion as a function, so nothing is deleted by this
// call's own lines.
void JournalForm::confirm_delete() {
    delete_entry(*this, voucher_delete_question(app->books, {voucher}, "Delete this voucher?"),
                 [this] { app->books.delete_voucher(voucher); });
}

void JournalForm::draw(Painter& p, const plat::Rect& rc) {
    const int X = rc.x1, T = rc.y1, B = rc.y2, W = rc.width();
    kit.draw_field(p, "date", X + 20, T + 14, 170, 34);
    kit.draw_field(p, "number", X + 206, T + 14, 140, 34);

    draw_card(p, X + 20, T + 90, W - 40, B - 150 - (T + 90));
    p.fill(X + 21, T + 91, W - 42, 34, theme::panel);
    std::vector<Column> cols = {{"PARTICULARS (LEDGER)", 0, 'l'}, {"DEBIT", 200, 'r'}, {"CREDIT", 200, 'r'}};
    fit_columns(cols, W - 40);
    draw_header(p, X + 20, T + 92, cols);
    const int c0 = cols[0].width;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Rows are 42 apart, and B - 150 is the bottom edge of the grid's card. Rows that do not
        // fit are not drawn, but they still count in the totals and in the save.
        const int y = T + 132 + 42 * static_cast<int>(k);
        if (y + 39 >= B - 150) break;
        const int n = rows[k];
        kit.draw_box(p, row_key("l", n), X + 28, y, c0 - 16, 36);
        // A box is 192 wide in a column of 200, with 4 free on either side; the credit starts one
        // column of 200 further right.
        kit.draw_box(p, row_key("dr", n), X + c0 + 24, y, 192, 36);
        kit.draw_box(p, row_key("cr", n), X + c0 + 224, y, 192, 36);
    }

    kit.draw_field(p, "note", X + 20, B - 138, W - 500, 34);
    std::string totals;
    // The colour starts as the bad one and turns good only when both sums were read and are equal.
    // An amount that does not read shows its message in place of the totals, and the exception
    // does not leave the drawing.
    std::uint32_t colour = bad_colour();
    try {
        const __int128 debit = column_total("dr"), credit = column_total("cr");
        totals = "Debit " + money_text(clamp_sum(debit)) + "   Credit " + money_text(clamp_sum(credit));
        if (debit == credit) colour = good_colour();
    } catch (const std::exception& ex) {
        totals = ex.what();
    }
    p.text(X + W - 460, B - 118, 440, 34, totals, colour, 1, 'r');
    p.hline(X, X + W, B - 64, border_colour());
    kit.button(p, X + W - 170, B - 56, 150, 42, "Save", kPrimary, [this] { do_save(); });
    kit.button(p, X + W - 300, B - 56, 120, 42, "Cancel", kPlain, [this] { back(); });
    if (voucher != 0) kit.button(p, X + 20, B - 56, 110, 42, "Delete", kDanger, [this] { confirm_delete(); });
}

}  // namespace mui
