// What the voucher screen answers the shell: title, key bars, F12 options
// and the option reader, and the screen's own keys (previous / next, type
// switch, optional and post-dated marks, date, narration, print, pop-ups,
// invoice mode, cancel, delete, duplicate).
#include <stdexcept>

#include "app/app.h"
#include "app/joins.h"
#include "app/shell_ops.h"
#include "books/books.h"
#include "books/voucher_hooks.h"
#include "foundation/util.h"
#include "platform/keys.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/input_forms.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/voucher/voucher_screen.h"

namespace classic {

namespace {

// Gates both the Ctrl+H button and the Ctrl+H key, so the bar and extra_key() agree on when the
// entry mode can be changed.
bool trading(const std::string& b) { return base_has_items(b) && !is_inventory_base(b); }

KeyButton spacer() { return KeyButton{}; }

}  // namespace

// ---- title, bars, options -----------------------------------------------------------------

std::string VoucherScreen::title() {
    // The marks are appended in a fixed order, so a new voucher with two of them reads "Voucher
    // Creation  (Optional)  (Post-dated)".
    std::string t = altering ? "Voucher Alteration" : "Voucher Creation";
    if (voucher.optional) t += "  (Optional)";
    if (voucher.postdated) t += "  (Post-dated)";
    if (voucher.cancelled) t += "  (Cancelled)";
    return t;
}

// Raises quick_accept just while Editor::key() handles Ctrl+A, so that code called from there can
// tell an accept in one stroke from other keys. A zero ch means a key press and not a typed
// character.
bool VoucherScreen::key(const Key& k) {
    quick_accept = k.vk == 'A' && k.ch == 0 && k.ctrl && !k.alt;
    bool r;
    try {
        r = Editor::key(k);
    } catch (...) {
        // The flag is dropped on the way out of an exception too; otherwise a failed accept would
        // leave it set after this key is done.
        quick_accept = false;
        throw;
    }
    quick_accept = false;
    return r;
}

// The bar is built from the voucher's present state. The Ctrl+L and Ctrl+T captions name what the
// key will do next ("Regular" on an optional voucher), while the Ctrl+H caption names the mode now
// in use.
std::vector<KeyButton> VoucherScreen::side_keys() {
    std::vector<KeyButton> v;
    v.push_back(key_button("F2", "Date", plat::VK_F2));
    v.push_back(key_button("F4", "Contra", plat::VK_F4));
    v.push_back(key_button("F5", "Payment", plat::VK_F5));
    v.push_back(key_button("F6", "Receipt", plat::VK_F6));
    v.push_back(key_button("F7", "Journal", plat::VK_F7));
    v.push_back(key_button("F8", "Sales", plat::VK_F8));
    v.push_back(key_button("F9", "Purchase", plat::VK_F9));
    v.push_back(key_button("Alt+F8", "Credit Note", plat::VK_F8, false, true));
    v.push_back(key_button("Alt+F9", "Debit Note", plat::VK_F9, false, true));
    v.push_back(key_button("F10", "Other Vouchers", plat::VK_F10));
    v.push_back(spacer());
    v.push_back(key_button("Ctrl+L", voucher.optional ? "Regular" : "Optional", 'L', true));
    v.push_back(key_button("Ctrl+T", voucher.postdated ? "Not Post-Dated" : "Post-Dated", 'T', true));
    v.push_back(key_button("F12", "Configure", plat::VK_F12));
    if (trading(base))
        v.push_back(key_button("Ctrl+H",
                           std::string("Mode: ") + (mode == kModeDouble ? "As Voucher"
                                                    : acct_invoice     ? "Acc. Invoice"
                                                                       : "Item Invoice"),
                           'H', true));
    v.push_back(key_button("Ctrl+R", "Repeat Narration", 'R', true));
    v.push_back(key_button("PgUp/PgDn", "Previous / Next Vch", plat::VK_PRIOR));
    v.push_back(key_button("Alt+P", "Print", 'P', false, true));
    // The conditions on Alt+B, Alt+S and the alteration keys below repeat those in extra_key();
    // change them in both places, or the bar offers a key that does nothing.
    if (mode == kModeInvoice && !is_inventory_base(base)) v.push_back(key_button("Alt+B", "Bill-wise (party)", 'B', false, true));
    if (ship_to_on()) v.push_back(key_button("Alt+S", "Ship To details", 'S', false, true));
    if (altering) {
        v.push_back(spacer());
        v.push_back(key_button("Alt+2", "Duplicate", '2', false, true));
        v.push_back(key_button("Alt+X", "Cancel Vch", 'X', false, true));
        v.push_back(key_button("Alt+D", "Delete", 'D', false, true));
    }
    return v;
}

std::vector<KeyButton> VoucherScreen::bottom_keys() {
    return {key_button("Q", "Quit", 'Q', true), key_button("A", "Accept (save now)", 'A', true),
            key_button("Alt+C", "Create Master", 'C', false, true)};
}

// Options are kept per voucher type, so two types of the same base can be configured apart; the
// base name stands in when no company is open or the type is not found. option_yes() must build
// the same scope, or what F12 stores is not read back.
std::string VoucherScreen::config_scope() {
    const VoucherType* t = app_.company_open ? books().vtype_by_id(vtype_id) : nullptr;
    return "voucher." + (t ? t->name : base);
}

// Offers just the options that matter for the present mode and base. Each default here must equal
// the one passed to option_yes() where the option is read; otherwise F12 would show one value
// while the screen acts on the other until the option is stored.
std::vector<ConfigOption> VoucherScreen::config_options() {
    std::vector<ConfigOption> o;
    auto add = [&](const char* key, const std::string& caption, const char* def) {
        o.push_back({key, caption, def, {}});
    };
    const bool inv = mode == kModeInvoice;
    const bool item_inv = inv && !is_inventory_base(base) && !acct_invoice;
    if (inv && (base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note" ||
                base == "Receipt Note" || base == "Delivery Note"))
        add("ref",
            (base == "Purchase" || base == "Debit Note") ? "Provide supplier invoice no. and date"
                                                         : "Provide reference no. and date",
            "Yes");
    if (item_inv) {
        add("disc", "Use separate discount column", "Yes");
        add("inclrate", "Allow entry of rate inclusive of tax for stock items", "Yes");
    }
    // One key with two defaults: the consignee is on for the selling side and off for purchases
    // and notes. ship_to_on() makes the same split.
    if (inv && (base == "Sales" || base == "Delivery Note" || base == "Sales Order" || base == "Quotation"))
        add("shipto", "Show Bill To / Ship To (consignee)", "Yes");
    else if (inv && (base == "Purchase" || base == "Credit Note" || base == "Debit Note"))
        add("shipto", "Show Bill To / Ship To (consignee)", "No");
    if (inv && !acct_invoice) {
        add("descr", "Allow description lines under items (printed on the invoice)", "No");
        if (!is_inventory_base(base)) add("hsnrows", "Show HSN-wise GST amounts under IGST / CGST / SGST", "Yes");
    }
    // Bill allocations belong to ledger amounts, so stock journals, physical stock and the
    // inventory bases get none of these options.
    const bool bill_rows = mode != kModeStockJnl && mode != kModePhysical && !is_inventory_base(base) &&
                           app_.company_open && company_feature("billwise");
    if (bill_rows) {
        add("billdef", "Use defaults for bill allocations (no bill-wise popup)", "No");
        if (inv) add("vchref", "Use voucher no. as bill reference", "Yes");
    }
    add("narr", "Show narration", "Yes");
    add("bal", "Show current balances", "Yes");
    if (inv || mode == kModeStockJnl) add("negwarn", "Warn on negative stock balance", "Yes");
    if (mode == kModeSingle || mode == kModeDouble) add("negcash", "Warn on negative cash balance", "Yes");
    add("skipdate", "Skip date field in new vouchers", "No");
    return o;
}

// Reads one F12 answer stored under "cfg.voucher.<type>.<key>", with def as the fallback. Exactly
// "Yes" counts as on; any other stored text reads as off.
bool VoucherScreen::option_yes(const char* key, bool def) const {
    const std::string d = def ? "Yes" : "No";
    if (!app_.company_open) return def;
    const VoucherType* t = books().vtype_by_id(vtype_id);
    // The scope is built here again because config_scope() is not const and cannot be called from
    // this method.
    const std::string scope = "voucher." + (t ? t->name : base);
    return books().get_meta("cfg." + scope + "." + key, d) == "Yes";
}

// The one test for the consignee, shared by the layout, the Alt+S key and its button. Outside
// invoice mode, and for bases not listed here, it is off whatever is stored.
bool VoucherScreen::ship_to_on() const {
    if (mode != kModeInvoice) return false;
    if (base == "Sales" || base == "Delivery Note" || base == "Sales Order" || base == "Quotation")
        return option_yes("shipto", true);
    if (base == "Purchase" || base == "Credit Note" || base == "Debit Note") return option_yes("shipto", false);
    return false;
}

// Needs the company feature, invoice mode and one of the four trading bases together; the layout
// shows the reverse charge cell on this answer.
bool VoucherScreen::rcm_on() const {
    return company_feature("rcm") && mode == kModeInvoice && !is_inventory_base(base) &&
           (base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note");
}

// Answers false with no company open, before books() is touched.
bool VoucherScreen::company_feature(const std::string& name) const {
    return app_.company_open && feature_on(books(), name);
}

// ---- the screen's keys ---------------------------------------------------------------------

bool VoucherScreen::extra_key(const Key& k) {
    // Typed characters are left to the cell being edited; only key presses are looked at.
    // Returning false tells the caller that the key was not used here.
    if (k.ch != 0) return false;
    // Ctrl and Alt together match none of these three, so such a combination does not trigger the
    // branches that test them. Shift is not looked at.
    const bool plain = !k.ctrl && !k.alt;
    const bool ctrl_only = k.ctrl && !k.alt;
    const bool alt_only = k.alt && !k.ctrl;
    if (k.vk == plat::VK_PRIOR && plain) {
        nav(-1);
        return true;
    }
    if (k.vk == plat::VK_NEXT && plain) {
        nav(+1);
        return true;
    }
    if (k.vk == 'L' && ctrl_only) {
        voucher.optional = !voucher.optional;
        dirty = true;  // the mark is part of the voucher: Esc asks before it is lost
        app_.show_message(voucher.optional ? "Marked Optional - will not affect books" : "Optional removed");
        return true;
    }
    if (k.vk == 'T' && ctrl_only) {
        voucher.postdated = !voucher.postdated;
        dirty = true;
        app_.show_message(voucher.postdated ? "Marked Post-dated" : "Post-dated removed");
        return true;
    }
    if (k.vk == plat::VK_F2 && plain) {
        open_date_form();
        return true;
    }
    if (k.vk == 'R' && ctrl_only) {
        repeat_narration();
        return true;
    }
    // The inequality is an exclusive or: Ctrl+P and Alt+P both print, Ctrl+Alt+P does not.
    if (k.vk == 'P' && (k.ctrl != k.alt)) {
        print_voucher();
        return true;
    }
    // Passing true asks for the party's bills; the ledger lines of the layout pass false with
    // their own index.
    if (k.vk == 'B' && alt_only && mode == kModeInvoice && !is_inventory_base(base)) {
        bill_popup(0, true);
        return true;
    }
    // The pop-up needs a consignee to work on, so a blank name gives a message instead. The key
    // counts as used either way.
    if (k.vk == 'S' && alt_only && ship_to_on()) {
        if (trim(ship_name).empty())
            app_.show_message("Type the consignee in 'Ship to' first", true);
        else
            ship_popup();
        return true;
    }
    if (k.vk == 'H' && ctrl_only && trading(base)) {
        switch_mode();
        return true;
    }
    // Deleting, cancelling and duplicating need a stored voucher, hence the altering test. The
    // action sits in the lambda and runs on the user's confirmation, not here.
    if (k.vk == 'D' && alt_only && altering) {
        app_.confirm(voucher_delete_question(books(), {voucher.id}, "Delete this voucher?"), [this] { delete_action(); });
        return true;
    }
    if (k.vk == 'X' && alt_only && altering) {
        app_.confirm("Cancel this voucher?", [this] { cancel_action(); });
        return true;
    }
    if (k.vk == '2' && alt_only && altering) {
        make_duplicate();
        return true;
    }
    // make_goto() may return null, in which case nothing is pushed, yet the key still counts as
    // used.
    if (k.vk == plat::VK_F10 && plain) {
        if (auto g = make_goto(app_, "voucher")) app_.push(std::move(g));
        return true;
    }
    // The voucher type keys come last, so the screen's own keys win over them. An empty name means
    // the key selects no type and is handed back unused.
    const std::string t = voucher_type_for_key(app_, k, base);
    if (t.empty()) return false;
    switch_type(t);
    return true;
}

void VoucherScreen::open_date_form() {
    // A zero date means the text could not be read; the form then opens with the raw text, so the
    // user can correct what was typed.
    const int d = parse_date_text(vdate_text, working_date());
    app_.push(make_input(app_, "Change Voucher Date", "Date", d ? date_text(d) : vdate_text,
                         [this](const std::string& text) { change_date(text); }));
}

void VoucherScreen::repeat_narration() {
    // Takes the narration of the voucher of this type with the highest id, which is the last one
    // entered and not the last by date. Blank narrations are passed over, and the id test keeps an
    // altered voucher from repeating its own.
    db::Statement st(books().db,
                     "SELECT COALESCE(narration,'') FROM vouchers WHERE vtype=? AND COALESCE(narration,'')<>'' AND id<>? "
                     "ORDER BY id DESC LIMIT 1");
    st.bind_int(vtype_id).bind_int(voucher.id);
    if (!st.step()) {
        app_.show_message("No earlier narration for " + type_name());
        return;
    }
    narration = db::column_text(st, 0);
    dirty = true;
    if (cur_key == "narr") focus("narr");
    app_.show_message("Narration repeated");
}

// Steps from Item Invoice to Accounting Invoice to As Voucher and round again. This is allowed on
// an empty voucher only, because the rows of one mode are thrown away on entering the next.
void VoucherScreen::switch_mode() {
    bool empty = true;
    for (const ItemRow& r : items)
        if (!trim(r.item).empty()) empty = false;
    // Automatic lines do not count as entries: the screen put them there itself, so they must not
    // block the switch.
    for (const AcctRow& r : lines)
        if (!trim(r.ledger).empty() && !r.auto_line) empty = false;
    if (!empty) {
        app_.show_message("Change mode on an empty voucher only", true);
        return;
    }
    const bool inventory = feature_on(books(), "inventory");
    if (mode == kModeDouble) {
        mode = kModeInvoice;
        // With the inventory feature off the item invoice is skipped, and the key just alternates
        // between As Voucher and Accounting Invoice.
        acct_invoice = !inventory;
    } else if (mode == kModeInvoice && !acct_invoice) {
        acct_invoice = true;
    } else {
        mode = kModeDouble;
        acct_invoice = false;
    }
    // The rows are cleared and type_defaults() runs after mode and acct_invoice have their new
    // values, so the defaults are set up for the new mode.
    lines.clear();
    items.clear();
    type_defaults(true);
    app_.show_message(mode == kModeDouble ? "As Voucher (Dr/Cr lines)"
                      : acct_invoice      ? "Accounting Invoice (ledgers with GST)"
                                          : "Item Invoice");
    // Cell keys such as "i0:item" may not exist in the new layout, so the old key is forgotten
    // before the first cell is focused.
    cur_key.clear();
    focus_first();
}

// Prints the form as it stands, without saving it. An incomplete voucher makes the building step
// throw, and the reason is shown as a message instead of closing the screen.
void VoucherScreen::print_voucher() {
    try {
        Voucher v = build_voucher(true);
        // The id is copied over by hand, so that the printed voucher keeps the identity of the
        // stored one in alteration.
        v.id = voucher.id;
        sign_cost_centres(v);
        print_voucher_obj(app_, v);
    } catch (const std::exception& ex) {
        app_.show_message(std::string("Cannot print yet: ") + ex.what(), true);
    }
}

}  // namespace classic
