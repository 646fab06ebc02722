// The Modern expense and asset bill form: its ten fields and their lists
// (read once per form, again after a master is saved from it), the paid-from
// default, the live GST summary, the keys, saving, deleting, printing and
// sharing, and the hook that opens it.
#include "ui/modern/expense_form.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "print/entry/voucher_print.h"
#include "quick/conventions.h"
#include "quick/expense.h"
#include "quick/heads.h"
#include "quick/items.h"
#include "quick/labels.h"
#include "ui/modern/helpers.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/money_form_common.h"
#include "ui/modern/openers.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

// Runs the popup for a single expense or asset purchase bill, new or saved. The constructor fills
// a quick::Expense, from the books or from defaults, and add_fields turns it into keyed fields;
// after that the fields hold the entry, with branch, tender, voucher and number_ kept beside them.
// collect turns all of this back into a record, and saving, sharing and the summary in draw each
// call it afresh, so they agree on what was typed. It throws on input that does not read, so its
// callers catch. The pick lists are read when first opened and kept until a master created from
// here resets them.
constexpr int kFontTitle = 6;
constexpr int kPrimary = 0, kPlain = 3, kGreen = 4, kDanger = 5;

// Offered with id 0, so choosing it leaves the paid-from account at 0, which is how this form
// records a bill not yet paid.
const char* const kOnCredit = "On credit (pay later)";

Option plain_option(const std::string& label, std::int64_t id = 0, const std::string& hint = {}) {
    Option o;
    o.label = label;
    o.id = id;
    o.hint = hint;
    return o;
}

}  // namespace

// ---- opening -------------------------------------------------------------------

ExpenseForm::ExpenseForm(App& a, bool is_asset, std::int64_t id) : asset(is_asset), voucher(id), lists_(&a) {
    // The popup is attached first because everything below, from the fields to the focus, works
    // through app and kit. An exception from loading the bill leaves the constructor, and the
    // opening hook shows its text.
    attach(a);
    popup = true;
    popup_w = 820;
    popup_h = 590;
    quick::Expense e;
    if (voucher != 0) {
        e = quick::load_expense(a.books, voucher);
        // The saved record decides between expense and asset; the is_asset argument counts only
        // for a new bill.
        asset = e.asset;
        branch = e.branch;
        tender = e.tender;
        // Kept because no field holds it: collect puts it back into the record and share prints
        // it.
        number_ = e.number;
    } else {
        e.asset = asset;
        e.claim_itc = true;
        // A new bill starts on the date of the last one saved when that was not the default date;
        // 0 means there is none to carry over.
        e.date = a.last_entry_date != 0 ? a.last_entry_date : default_date(a);
    }
    title_text = std::string(asset ? "Asset Purchase" : "Expense") + (voucher == 0 ? " - New" : "");
    add_fields(e);
    want_save([this] { do_save(); });
    // Cleared after the fields are filled, so that a form just opened does not count as edited.
    changed = false;
    if (voucher != 0)
        view_first();
    else
        kit.focus_key("head");
}

// Builds the fields once, from the constructor. The keys given here are the ones collect, draw,
// share and the callbacks look up, so a renamed key must change in all of them. The callbacks
// outlive this call: they capture the form, not e, which is a local of the constructor, and find
// their field by key when they run.
void ExpenseForm::add_fields(const quick::Expense& e) {
    Books& books = app->books;
    const auto add = [this](const std::string& key, FK kind_of, const std::string& label,
                             const std::string& text) -> Field& { return add_marked_field(*this, key, kind_of, label, text); };
    // Paise to rupees for the field: 125050 becomes 1250.5. Zero gives a blank field, so a new
    // bill does not open with a 0 to erase.
    const auto amount_text = [](std::int64_t paise) {
        return paise != 0 ? num_text(static_cast<double>(paise) / 100.0) : std::string();
    };

    // Stays 0 when the head is blank or no ledger has that name. collect saves the head by its
    // text, not by this id.
    std::int64_t head_id = 0;
    if (!e.head.empty())
        if (const Ledger* l = books.ledger_by_name(e.head)) head_id = l->id;
    Field& head = add("head", FK_LIST_NEW, asset ? "Asset" : "Expense category", e.head);
    head.id = head_id;
    head.placeholder = asset ? "Computer, Furniture, Vehicle ... (or type a new one)"
                             : "Rent, Electricity, Repairs ... (or type a new one)";
    head.list_title = asset ? "Fixed Assets" : "List of Expense Ledgers";
    head.create_label = asset ? "Create asset" : "Create expense ledger";
    head.options = [this] {
        // The heads are read at the first opening and copied from heads_ after that; the create
        // callback clears the flag so that a new head is listed next time.
        if (!heads_read_) {
            heads_.clear();
            const std::vector<std::string> names =
                asset ? quick::asset_heads(app->books) : quick::expense_heads(app->books);
            for (const std::string& name : names) {
                const Ledger* l = app->books.ledger_by_name(name);
                heads_.push_back(plain_option(name, l ? l->id : 0));
            }
            heads_read_ = true;
        }
        return heads_;
    };
    head.on_change = [this](Field&) { head_changed(); };
    head.create = [this](const std::string& name) {
        open_head_form(*app, asset, name, [this](std::int64_t id) {
            heads_read_ = false;
            if (Field* f = kit.find("head")) {
                // Id and text are set together, then head_changed runs by hand so that a new
                // asset's depreciation rate is filled in just as for a picked one.
                f->id = id;
                f->text = app->books.ledger_name(id);
            }
            head_changed();
            kit.focus_key("supplier");
        });
    };

    Field& supplier = add("supplier", FK_LIST, "Supplier (optional)",
                          e.supplier != 0 ? books.ledger_name(e.supplier) : std::string());
    supplier.id = e.supplier;
    supplier.placeholder = "Name or mobile no. - blank: bought for cash";
    supplier.list_title = "List of Ledgers (parties)";
    supplier.create_label = "Add Party";
    supplier.end_first = true;
    supplier.options = [this] { return lists_.parties(); };
    // Hands out the kept list itself, where options above copies it, which matters when there are
    // many parties.
    supplier.shared_options = [this] { return lists_.shared_parties(); };
    supplier.create = [this](const std::string& name) {
        open_party_form(*app, 0, name, [this](std::int64_t id) {
            // The kept lists go first, so the next opening includes the new party. This drops the
            // accounts list too, which is then read again when needed.
            lists_.drop();
            if (Field* f = kit.find("supplier")) {
                f->id = id;
                f->text = app->books.ledger_name(id);
            }
            // A new party in the field is typed input like any other.
            changed = true;
            kit.focus_key("bill");
        });
    };

    add("bill", FK_TEXT, "Supplier's bill no.", e.bill_number);
    add("amount", FK_NUMBER, "Amount (before GST)", amount_text(e.amount)).align = 'r';

    Field& rate = add("rate", FK_LIST, "GST %", voucher != 0 ? num_text(e.gst_rate) : "0");
    rate.panel = false;
    rate.relayout = true;  // the ITC field shows before the focus moves on
    rate.options = [this] {
        // Read once for the life of the form: unlike the heads, nothing here clears this flag.
        if (!rates_read_) {
            rates_.clear();
            for (double r : quick::gst_rates(app->books)) rates_.push_back(plain_option(quick::format_g(r)));
            rates_read_ = true;
        }
        return rates_;
    };

    // collect compares this text with "Yes" exactly, so the option labels and the starting text
    // must keep that spelling; anything else reads as no claim.
    Field& itc = add("itc", FK_LIST, "Claim ITC (input tax credit)", e.claim_itc ? "Yes" : "No");
    itc.panel = false;
    itc.options = [] {
        return std::vector<Option>{plain_option("Yes", 0, "the GST comes back in GSTR-3B"),
                                   plain_option("No", 0, "the GST is part of the cost")};
    };

    // Where it was paid from: the saved account; a saved bill with a
    // supplier and no payment is on credit; else Cash when there is one.
    std::int64_t paid = 0;
    // Text and id change together from here: "On credit" goes with id 0. A new bill starts on
    // Cash. A saved bill with supplier 12 and paid_from 0 skips both branches and stays on credit;
    // with supplier 0 it falls to Cash. Without a ledger named Cash, the credit text remains.
    std::string paid_text = kOnCredit;
    const Ledger* cash = books.ledger_by_name("Cash");
    if (e.paid_from != 0) {
        paid = e.paid_from;
        paid_text = books.ledger_name(paid);
    } else if (!(e.supplier != 0 && voucher != 0) && cash) {
        paid = cash->id;
        paid_text = cash->name;
    }
    Field& from = add("paid", FK_LIST, "Paid from", paid_text);
    from.id = paid;
    from.list_title = "Cash / Bank";
    from.panel = false;
    from.options = [this] { return paid_choices(); };

    Field& dep = add("dep", FK_NUMBER, "Depreciation % a year", e.dep_rate != 0 ? num_text(e.dep_rate) : "");
    dep.align = 'r';
    dep.placeholder = "e.g. 15";
    add("date", FK_DATE, "Date", date_text(e.date));
    add("note", FK_TEXT, "Description", e.narration);
}

// Worked out at each call, since it depends on the supplier at that moment: credit is offered only
// when there is someone to owe. An emptied supplier field counts as none even if it still holds an
// id.
std::vector<Option> ExpenseForm::paid_choices() {
    std::vector<Option> out;
    const Field* s = kit.find("supplier");
    if (s && s->id != 0 && !trim(s->text).empty()) out.push_back(plain_option(kOnCredit));
    const std::vector<Option>& accounts = lists_.accounts();
    out.insert(out.end(), accounts.begin(), accounts.end());
    return out;
}

// Marks the form edited and, for an asset, offers the ledger's own depreciation rate. Only a blank
// field is filled, so a typed rate is kept. A rate filled in earlier is kept too: after a 15%
// asset, changing to a 40% one leaves 15.
void ExpenseForm::head_changed() {
    changed = true;
    if (!asset) return;
    Field* dep = kit.find("dep");
    if (!dep || !trim(dep->text).empty()) return;
    const Ledger* l = app->books.ledger_by_name(trim(kit.value("head")));
    if (l && l->dep_rate > 0) dep->text = num_text(l->dep_rate);
}

// Decides whether draw shows the ITC field. It runs at each drawing, so a rate that does not read
// counts as untaxed instead of throwing; the summary names the error.
bool ExpenseForm::taxed() {
    try {
        return typed_number(kit.value("rate")) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- the record ------------------------------------------------------------------

quick::Expense ExpenseForm::collect() {
    Books& books = app->books;
    quick::Expense e;
    e.id = voucher;
    e.asset = asset;
    e.head = trim(kit.value("head"));
    // The id counts only while the field has text, the same rule paid_choices uses.
    if (const Field* s = kit.find("supplier"); s && !trim(s->text).empty()) e.supplier = s->id;
    e.bill_number = trim(kit.value("bill"));
    e.number = number_;
    e.narration = trim(kit.value("note"));
    e.amount = typed_paise(kit.value("amount"));
    e.gst_rate = typed_number(kit.value("rate"));
    e.claim_itc = kit.value("itc") == "Yes";
    if (const Field* f = kit.find("paid")) e.paid_from = f->id;
    // With no supplier there is nobody to owe, so an unpaid bill is taken as paid from Cash. With
    // a supplier, 0 stays and means on credit.
    if (e.supplier == 0 && e.paid_from == 0)
        if (const Ledger* cash = books.ledger_by_name("Cash")) e.paid_from = cash->id;
    e.date = parse_date_text(kit.value("date"), default_date(*app));
    // The field exists on an expense too but is not drawn there, so its text is ignored.
    e.dep_rate = asset ? typed_number(kit.value("dep")) : 0;
    e.branch = branch;
    e.tender = tender;
    return e;
}

// ---- keys, saving, deleting, sharing ------------------------------------------------

bool ExpenseForm::on_key(const Key& k) {
    return entry_keys(*this, k);
}

// Nothing is saved until collect has read every field and the head is not blank. An exception from
// any step goes to refuse_save, so saved_and_closed is reached only when all went through.
void ExpenseForm::do_save() {
    try {
        Books& books = app->books;
        quick::Expense e = collect();
        if (e.head.empty()) throw std::runtime_error(asset ? "Type the asset" : "Choose or type the expense category");
        quick::save_expense_bill(books, e);
        // The default date is stored as 0, not as itself, so later new bills follow the default
        // when it moves. Another date is carried to the next new bill.
        app->last_entry_date = e.date == default_date(*app) ? 0 : e.date;
        const quick::ExpenseTax tax = quick::expense_tax(books, e);
        std::string message = std::string(asset ? "Asset purchase" : "Expense") + " of " + money_text(tax.total) + " saved";
        // The rate is tested too because the ITC choice keeps its "Yes" even while the field is
        // hidden at 0%.
        if (e.claim_itc && e.gst_rate > 0) message += " - ITC " + money_text(tax.cgst + tax.sgst + tax.igst);
        saved_and_closed(*this, message);
    } catch (const std::exception& ex) {
        refuse_save(*this, ex);
    }
}

void ExpenseForm::confirm_delete() {
    delete_entry(*this, std::string("Delete this ") + (asset ? "asset purchase" : "expense") + " (and its payment)?",
                 [this] { quick::delete_expense(app->books, voucher); });
}

// Offered only on a saved bill, but the text is made from the fields as they stand now, not from
// the saved record.
void ExpenseForm::share() {
    Books& books = app->books;
    std::string total;
    try {
        total = money_text(quick::expense_tax(books, collect()).total);
    } catch (const std::exception&) {
        // When the fields do not read, the amount is sent as typed, before GST, rather than
        // stopping the share.
        total = kit.value("amount");
    }
    std::string phone;
    // The phone stays empty without a supplier; share_whatsapp is called all the same.
    if (const Field* s = kit.find("supplier"); s && s->id != 0)
        if (const Ledger* l = books.ledger_by_id(s->id)) phone = l->phone;
    std::string text = "*" + books.company.name + "*\n" + (asset ? "Asset Purchase" : "Expense") + " No. " + number_ +
                       " dated " + kit.value("date") + "\n" + kit.value("head") + ": " + total + "\n";
    const std::string bill = trim(kit.value("bill"));
    if (!bill.empty()) text += "Your bill no. " + bill + "\n";
    text += "\nThank you!";
    share_whatsapp(*app, phone, text, "");
}

// ---- drawing -------------------------------------------------------------------------

void ExpenseForm::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = card_rect(rc);
    const int x0 = card.x1 + 28, y0 = card.y1, W = card.width(), R = card.x2, B = card.y2;
    // Two columns, or four, inside margins of 28 with gaps of 16: 72 is 56 + 16 and 104 is 56 +
    // 48. A card 820 wide gives G = 374 and Q = 179, and 28 + 374 + 16 + 374 + 28 is 820 again.
    const int G = (W - 72) / 2, Q = (W - 104) / 4;
    p.text(x0, y0 + 22, W - 56, 30, title_text, theme::text, kFontTitle, 'l');
    // The chip holds on to branch, tender and changed by address and its click writes them later,
    // so these must be members of the form, not locals.
    place_chip(kit, p, app, R - 28, y0 + 24, branch, tender, changed);
    kit.draw_field(p, "head", x0, y0 + 68, G, 34);
    kit.draw_field(p, "supplier", x0 + G + 16, y0 + 68, G, 34);
    kit.draw_field(p, "bill", x0, y0 + 140, Q, 34);
    kit.draw_field(p, "amount", x0 + Q + 16, y0 + 140, Q, 34);
    kit.draw_field(p, "rate", x0 + 2 * Q + 32, y0 + 140, Q, 34);
    if (taxed()) kit.draw_field(p, "itc", x0 + 3 * Q + 48, y0 + 140, Q, 34);
    kit.draw_field(p, "paid", x0, y0 + 212, G, 34);
    kit.draw_field(p, "date", x0 + G + 16, y0 + 212, asset ? Q : G, 34);
    // An asset's date narrows to Q to make room for this field, which takes the rest of the
    // column: 374 - 179 - 16 = 179.
    if (asset) kit.draw_field(p, "dep", x0 + G + Q + 32, y0 + 212, G - Q - 16, 34);
    kit.draw_field(p, "note", x0, y0 + 284, W - 56, 34);

    draw_card(p, x0, y0 + 358, W - 56, 70);
    const int half = (W - 56) / 2;
    try {
        // The summary follows the typing because the record is collected at each drawing. Both
        // calls that work out the figures come before the first text, so an error there replaces
        // the whole summary.
        const quick::Expense e = collect();
        const quick::ExpenseTax t = quick::expense_tax(app->books, e);
        const std::string tax = t.inter_state ? "IGST " + money_text(t.igst)
                                              : "CGST " + money_text(t.cgst) + "   SGST " + money_text(t.sgst);
        p.text(x0 + 16, y0 + 366, W - 88, 24, "Amount " + money_text(t.taxable) + "     " + tax, theme::muted, 0, 'l');
        p.text(x0 + 16, y0 + 392, half, 28, "Total " + money_text(t.total), theme::text, 4, 'l');
        if (e.claim_itc && e.gst_rate > 0)
            p.text(x0 + half, y0 + 392, half - 16, 28, "ITC claimed " + money_text(t.cgst + t.sgst + t.igst),
                   good_colour(), 1, 'r');
        else
            p.text(x0 + half, y0 + 392, half - 16, 28,
                   e.gst_rate > 0 ? "No ITC: cost " + money_text(t.total) : std::string("No GST"), theme::muted, 1, 'r');
    } catch (const std::exception& ex) {
        // A field that does not read (or a total too large) is named in the
        // summary's place until it is mended.
        p.text(x0 + 16, y0 + 366, W - 88, 24, ex.what(), bad_colour(), 0, 'l');
    }

    kit.button(p, R - 168, B - 66, 140, 42, "Save", kPrimary, [this] { do_save(); });
    kit.button(p, R - 288, B - 66, 110, 42, "Cancel", kPlain, [this] { back(); });
    // These need a voucher in the books to act on, so a new bill does not show them.
    if (voucher != 0) {
        kit.button(p, x0, B - 66, 110, 42, "Delete", kDanger, [this] { confirm_delete(); });
        kit.button(p, card.x1 + 150, B - 66, 110, 42, "Print", kPlain,
                   [this] { prt::print_saved_voucher(*app, voucher); });
        kit.button(p, card.x1 + 272, B - 66, 120, 42, "WhatsApp", kGreen, [this] { share(); });
    }
}

// ---- the hook ----------------------------------------------------------------------------

void install_expense_form() {
    // The right is checked before the form is built. An exception from the check or from loading
    // the bill means nothing is pushed, and its text is shown instead.
    hooks().open_expense = [](App& app, bool asset, std::int64_t id) {
        try {
            app.require_right("expenses");
            app.push(std::make_unique<ExpenseForm>(app, asset, id));
        } catch (const std::exception& ex) {
            app.show_message(ex.what(), true);
        }
    };
}

}  // namespace mui
