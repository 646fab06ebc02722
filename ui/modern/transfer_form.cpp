// The Modern transfer form: two accounts, an amount, a date and a note saved
// as one Contra or Journal through Books::save_voucher; a staff account or
// an employee always makes a Journal (a saved Contra is replaced by one in
// a single savepoint). Also its keys, card layout and deleting.
#include "ui/modern/transfer_form.h"

#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "books/voucher_hooks.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "quick/conventions.h"
#include "quick/meta.h"
#include "ui/modern/money_form_common.h"
#include "ui/modern/openers.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

// Edits one two-sided entry in a pop-up: the constructor loads a saved voucher or starts blank,
// fills the fields and hooks up saving. The "from" side is the credit, stored as a negative
// amount, and the "to" side is the debit, stored as a positive one. Saving reads the fields again,
// checks them, and writes the voucher inside a savepoint. The contra flag picks the captions and
// the ledger choices, while the voucher type saved also depends on whether staff is involved.
constexpr int kPrimary = 0, kPlain = 3, kDanger = 5;

}  // namespace

TransferForm::TransferForm(App& a, std::int64_t id, bool is_contra) : voucher(id), contra(is_contra) {
    attach(a);
    popup = true;
    popup_w = 600;
    popup_h = 480;
    title_text = std::string(contra ? "Transfer" : "Journal") + (voucher == 0 ? " - New" : "");
    Books& books = a.books;

    std::int64_t from = 0, to = 0, amount = 0;
    // A remembered entry date of 0 means none is set, so the default date is used.
    int date = a.last_entry_date != 0 ? a.last_entry_date : default_date(a);
    std::string note;
    if (voucher != 0) {
        const Voucher v = books.load_voucher(voucher);
        for (const Entry& e : v.entries) {
            // The sign tells the side: a negative entry fills "from", any other fills "to" and
            // gives the amount.
            if (e.amount < 0) {
                from = e.ledger;
            } else {
                to = e.ledger;
                amount = e.amount;
            }
        }
        date = v.date;
        note = v.narration;
    }

    Field f;
    f.key = "from";
    f.kind = FK_LIST;
    f.label = contra ? "From" : "From  (credit)";
    f.placeholder = contra ? "Cash / Bank" : "Ledger";
    f.list_title = contra ? "Cash / Bank Accounts" : "List of Ledgers";
    f.panel = !contra;
    f.create_label = contra ? "Add bank account" : "Add party";
    f.options = [this] { return choices(); };
    f.on_change = [this](Field&) { changed = true; };
    f.text = books.ledger_name(from);
    f.id = from;
    // Copied before f gets its create callback and is moved away, so "to" inherits the shared
    // settings and then replaces its key, label, text, id and callback.
    Field t = f;
    f.create = [this](const std::string& name) { create("from", name); };
    kit.fields.push_back(std::move(f));
    t.key = "to";
    t.label = contra ? "To" : "To  (debit)";
    t.text = books.ledger_name(to);
    t.id = to;
    t.create = [this](const std::string& name) { create("to", name); };
    kit.fields.push_back(std::move(t));

    const auto add = [this](const char* key, FK kind, const char* label, std::string text) -> Field& {
        Field g;
        g.key = key;
        g.kind = kind;
        g.label = label;
        g.text = std::move(text);
        g.on_change = [this](Field&) { changed = true; };
        return kit.fields.push_back(std::move(g));
    };
    // Paise become rupees for the field: 12550 shows as "125.50". A new entry starts with an empty
    // amount, not 0.
    add("amount", FK_NUMBER, "Amount", voucher != 0 ? num_text(static_cast<double>(amount) / 100.0) : "").align = 'r';
    add("date", FK_DATE, "Date", date_text(date));
    add("note", FK_TEXT, "Note (optional)", note);

    want_save([this] { do_save(); });
    if (voucher != 0)
        view_first();
    else
        kit.focus_key("from");
}

std::vector<Option> TransferForm::choices() {
    // The list is built on first use and reused until create() clears the flag.
    if (!choices_read_) {
        choices_ = journal_ledger_options(*app, contra, false);
        choices_read_ = true;
    }
    return choices_;
}

void TransferForm::create(const std::string& key, const std::string& name) {
    // Runs with the new ledger's id. It drops the cached choices so that the next read includes
    // the ledger, and looks the field up by key instead of holding a pointer to it. Focus then
    // moves on to the field after the filled one.
    SavedId done = [this, key](std::int64_t id) {
        choices_read_ = false;
        Field* f = kit.find(key);
        if (!f) return;
        f->id = id;
        f->text = app->books.ledger_name(id);
        changed = true;
        kit.focus_key(key);
        kit.move_focus(+1);
    };
    if (contra)
        open_bank_form(*app, 0, name, false, std::move(done));
    else
        open_party_form(*app, 0, name, std::move(done), 0);
}

bool TransferForm::on_key(const Key& k) {
    return entry_keys(*this, k);
}

void TransferForm::do_save() {
    try {
        Books& books = app->books;
        const Field* from = kit.find("from");
        const Field* to = kit.find("to");
        // An id counts only while its field has text, so clearing the box also clears the earlier
        // pick.
        const std::int64_t from_id = from && !trim(from->text).empty() ? from->id : 0;
        const std::int64_t to_id = to && !trim(to->text).empty() ? to->id : 0;
        const std::int64_t amount = typed_paise(kit.value("amount"));
        // These checks run before the savepoint opens; a throw goes to the handler at the end,
        // which shows the refusal with nothing written.
        if (from_id == 0) throw std::runtime_error(contra ? "Pick where the money goes from" : "Pick the ledger it comes from (credit)");
        if (to_id == 0) throw std::runtime_error(contra ? "Pick where the money goes to" : "Pick the ledger it goes to (debit)");
        if (from_id == to_id) throw std::runtime_error("From and To are the same account");
        if (amount <= 0) throw std::runtime_error("Enter the amount");

        const bool staff = quick::is_staff_account(books, from_id) || quick::is_staff_account(books, to_id) ||
                           quick::is_employee(books, from_id) || quick::is_employee(books, to_id);
        // The swap of a saved Contra for a Journal deletes and saves in one
        // savepoint: a save that fails keeps the Contra as it was.
        quick::Savepoint sp(books);
        Voucher v;
        // Editing starts from the stored voucher, so its id, number and the fields this form does
        // not show are carried over.
        if (voucher != 0) v = books.load_voucher(voucher);
        bool replaced = false;
        if (staff && contra && voucher != 0) {
            // Only a voucher still saved as a Contra is swapped; one that is already a Journal is
            // edited in place.
            const VoucherType* saved = books.vtype_by_id(v.vtype);
            if (saved && lower(saved->name) == "contra") {
                books.delete_voucher(voucher);
                // Starting from a blank voucher drops the deleted one's id, so a number is drawn
                // from the Journal series below.
                v = Voucher{};
                replaced = true;
            }
        }
        const char* type = staff || !contra ? "Journal" : "Contra";
        v.vtype = vtype_named(books, type);
        v.date = parse_date_text(kit.value("date"), default_date(*app));
        v.narration = trim(kit.value("note"));
        if (contra && staff && v.narration.empty())
            v.narration = "Transfer " + books.ledger_name(from_id) + " to " + books.ledger_name(to_id) +
                          " (Kesto Modern: staff account)";
        if (v.id == 0) v.number = books.next_voucher_number(v.vtype);
        // Both lines are rebuilt from the form with opposite signs so that they sum to zero: 50000
        // paise gives +50000 on "to" and -50000 on "from".
        v.entries.clear();
        Entry debit;
        debit.ledger = to_id;
        debit.amount = amount;
        Entry credit;
        credit.ledger = from_id;
        credit.amount = -amount;
        v.entries.push_back(std::move(debit));
        v.entries.push_back(std::move(credit));
        Voucher copy = v;
        books.save_voucher(copy);
        sp.commit();
        // The old id no longer exists after a swap. It is cleared after the commit, so a failed
        // save leaves the form on the Contra.
        if (replaced) voucher = 0;

        // The default date is stored as 0, so later forms follow the default instead of a fixed
        // day.
        app->last_entry_date = v.date == default_date(*app) ? 0 : v.date;
        saved_and_closed(*this, std::string(contra ? "Transfer" : "Journal") + " saved: " +
                                    books.ledger_name(from_id) + " to " + books.ledger_name(to_id));
    } catch (const std::exception& ex) {
        refuse_save(*this, ex);
    }
}

void TransferForm::confirm_delete() {
    delete_entry(*this, voucher_delete_question(app->books, {voucher}, "Delete this entry?"),
                 [this] { app->books.delete_voucher(voucher); });
}

void TransferForm::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = card_rect(rc);
    const int x0 = card.x1 + 28, y0 = card.y1, W = card.width();
    p.text(x0, y0 + 22, W - 56, 30, title_text, theme::text, 6, 'l');
    kit.draw_field(p, "from", x0, y0 + 68, W - 56, 34);
    kit.draw_field(p, "to", x0, y0 + 138, W - 56, 34);
    // Amount and date share a row: at a card width of 600 each is 264 wide, the date starts 280
    // in, and 16 is left between them.
    kit.draw_field(p, "amount", x0, y0 + 208, (W - 72) / 2, 34);
    kit.draw_field(p, "date", x0 + (W - 40) / 2, y0 + 208, (W - 72) / 2, 34);
    kit.draw_field(p, "note", x0, y0 + 278, W - 56, 34);
    const int top = card.y2 - 66;
    kit.button(p, card.x2 - 28 - 140, top, 140, 42, "Save", kPrimary, [this] { do_save(); });
    kit.button(p, card.x2 - 298, top, 120, 42, kit.view ? "Close" : "Cancel", kPlain, [this] { back(); });
    if (voucher != 0) kit.button(p, x0, top, 110, 42, "Delete", kDanger, [this] { confirm_delete(); });
}

}  // namespace mui
