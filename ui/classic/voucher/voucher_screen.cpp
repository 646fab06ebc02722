// The voucher screen's openers and the life of a voucher on it: preparing a
// new voucher, loading a saved one, the type's default lines, duplicate,
// previous / next, the date change, cancel and delete; building the voucher
// from the typed texts, accepting and saving it; switching the type.
#include "ui/classic/voucher/voucher_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "app/app.h"
#include "app/joins.h"
#include "books/books.h"
#include "foundation/util.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/menu.h"
#include "foundation/disk_fault.h"

namespace classic {

namespace {

// A party's bill allocations no longer add up to what the invoice asks of
// the party; accepting opens the party's bill-wise pop-up again.
class PartyBillsMismatch : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True for bases whose items are held inside a ledger entry, as build_voucher does for invoices;
// an inventory base keeps its items in the voucher's own inv list and posts no entries.
bool trading_base(const std::string& b) { return base_has_items(b) && !is_inventory_base(b); }

// Names are compared through this, so " Cash " and "cash" count as the same ledger.
std::string lc(const std::string& s) { return lower(trim(s)); }

// Entry mode of a base.
int mode_of(Books& b, const std::string& base, bool single_entry) {
    if (base == "Payroll") return kModePayroll;
    if (base == "Stock Journal" || base == "Manufacturing Journal") return kModeStockJnl;
    if (base == "Physical Stock") return kModePhysical;
    if (base_has_items(base)) {
        // With inventory on, an item base opens as an invoice. With it off, a trading base falls
        // back to plain debit and credit lines, while an inventory base stays an invoice because
        // it has no ledger entries to show.
        if (feature_on(b, "inventory")) return kModeInvoice;
        return is_inventory_base(base) ? kModeInvoice : kModeDouble;
    }
    // The single_entry setting matters for these three bases alone; another accounting base is
    // entered as double whatever its type says.
    if (base == "Payment" || base == "Receipt" || base == "Contra") return single_entry ? kModeSingle : kModeDouble;
    return kModeDouble;
}

// The name of the ledger a one-column id query gives; empty without a row.
std::string ledger_of_query(Books& b, const std::string& sql, std::int64_t id) {
    db::Statement st(b.db, sql);
    st.bind_int(id);
    if (!st.step()) return {};
    return b.ledger_name(static_cast<std::int64_t>(std::atoll(db::column_text(st, 0).c_str())));
}

// Reads the number at the front of a typed text and ignores what follows, so "10 Nos" gives 10;
// blank text or a text without a leading number gives 0.
double leading_number(const std::string& s) { return std::atof(s.c_str()); }

}  // namespace

// ---- construction and openers ---------------------------------------------------

VoucherScreen::VoucherScreen(App& a) : app_(a) {
    app = &a;
    footer_height = kFooterHeight;
}

Books& VoucherScreen::books() const { return app_.books; }

// A working date of 0 means none is set, and the app's today takes its place.
int VoucherScreen::working_date() const {
    int d = app_.books.working_date;
    return d != 0 ? d : app_.today;
}

// Falls back to the base when the type id finds nothing, so messages still have a name to show.
std::string VoucherScreen::type_name() const {
    const VoucherType* t = app_.books.vtype_by_id(vtype_id);
    return t ? t->name : base;
}

namespace {

// A bound of 0 is open on that side. With a period of 100 to 200, a date of 250 becomes 200 and 50
// becomes 100; with period_to at 0, 250 stays as it is.
int clamp_to_period(const App& app, int date) {
    if (app.period_from != 0) date = std::max(date, app.period_from);
    if (app.period_to != 0) date = std::min(date, app.period_to);
    return date;
}

// The openers return a help screen after showing the error, so their callers still get a screen to
// push. switch_type tells this outcome apart by casting the result to VoucherScreen.
std::unique_ptr<Screen> failed_opening(App& app, const std::exception& ex) {
    app.show_message(ex.what(), true);
    return make_help(app);
}

}  // namespace

// A nonzero id loads that saved voucher and type_name is ignored, which is why nav can pass an
// empty one. With id 0 a new voucher of the named type is prepared.
std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& type_name, std::int64_t id) {
    try {
        auto s = std::make_unique<VoucherScreen>(app);
        if (id != 0) {
            s->load_saved(id);
        } else {
            // The first nonzero date wins: the working date, then today, then the start of the
            // books. It is then pulled into the current period.
            int date = app.books.working_date;
            if (date == 0) date = app.today;
            if (date == 0) date = app.books.company.books_from;
            s->new_voucher(type_name, clamp_to_period(app, date));
        }
        s->focus_first();
        return s;
    } catch (const std::exception& ex) {
        return failed_opening(app, ex);
    }
}

// Opens a new voucher on a given date, 0 meaning the working date. nav uses it to go past the last
// voucher while keeping the date on screen.
std::unique_ptr<Screen> make_dated_voucher_screen(App& app, const std::string& type_name, int date) {
    try {
        auto s = std::make_unique<VoucherScreen>(app);
        if (date == 0) date = s->working_date();
        s->new_voucher(type_name, clamp_to_period(app, date));
        s->focus_first();
        return s;
    } catch (const std::exception& ex) {
        return failed_opening(app, ex);
    }
}

std::unique_ptr<Screen> make_voucher_duplicate(App& app, std::int64_t id) {
    try {
        auto s = std::make_unique<VoucherScreen>(app);
        s->load_saved(id);
        // make_duplicate needs a loaded voucher to strip, so it comes after load_saved. It also
        // places the focus itself, on the date where there is one.
        s->make_duplicate();
        return s;
    } catch (const std::exception& ex) {
        return failed_opening(app, ex);
    }
}

void install_vouchers() {
    // Code that knows nothing of this class opens vouchers through this hook, so it has to be set
    // before the first such call.
    joins().voucher_screen = [](App& app, const std::string& type, std::int64_t id) {
        return classic::make_voucher_screen(app, type, id);
    };
}

void print_saved_voucher(App& app, std::int64_t id) {
    if (joins().print_saved_voucher)
        joins().print_saved_voucher(app, id);
    else
        app.show_message("Printing vouchers is not available in this build yet", true);
}

void print_voucher_obj(App& app, const Voucher& v) {
    if (joins().print_voucher)
        joins().print_voucher(app, v);
    else
        app.show_message("Printing vouchers is not available in this build yet", true);
}

// ---- new voucher and type defaults -------------------------------------------------

void VoucherScreen::new_voucher(const std::string& type_name_in, int date) {
    Books& b = books();
    // An exact type name wins. Failing that, the first type whose base equals the text is taken,
    // so a caller may pass a base such as "Payment" even when the types have been renamed.
    const VoucherType* t = b.vtype_by_name(type_name_in);
    if (!t)
        for (const VoucherType& v : b.vtypes)
            if (v.base == type_name_in) {
                t = &v;
                break;
            }
    if (!t) throw std::runtime_error("Voucher type not found: " + type_name_in);
    // Works on a copy, so nothing further down depends on the pointer into the books' type list
    // staying valid.
    const VoucherType type = *t;

    vtype_id = type.id;
    base = type.base;
    voucher = Voucher{};
    voucher.vtype = type.id;
    voucher.date = date;
    vdate_text = date_text(date);
    // Manual numbering starts blank for the user to fill in; other numbering methods take the next
    // number of the type.
    number = type.numbering == "Manual" ? std::string() : b.next_voucher_number(type.id);
    mode = mode_of(b, base, type.single_entry);
    acct_invoice = false;

    bool skip_defaults = false;
    if (trading_base(base)) {
        // The type's own setting overrides mode_of for trading bases. "Accounting Invoice" gives
        // an invoice without item rows even when inventory is off; "As Voucher" gives plain debit
        // and credit lines and skips the ledger defaults below.
        if (type.inv_mode == "Accounting Invoice") {
            mode = kModeInvoice;
            acct_invoice = true;
        } else if (type.inv_mode == "As Voucher") {
            mode = kModeDouble;
            skip_defaults = true;
        }
    }
    if (!skip_defaults) {
        if (mode == kModeInvoice && trading_base(base) && !acct_invoice) {
            // Proposes the ledger that held the stock lines in the latest voucher of this type,
            // latest meaning highest id and not latest date. Without such a voucher sales_ledger
            // is left alone.
            std::string l = ledger_of_query(b,
                                            "SELECT e.ledger FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN inv i "
                                            "ON i.entry=e.id WHERE v.vtype=? ORDER BY v.id DESC LIMIT 1",
                                            vtype_id);
            if (!l.empty()) sales_ledger = l;
        }
        if (mode == kModeSingle || mode == kModePayroll) {
            // Proposes the account from the party of the latest voucher of this type that has one,
            // and "Cash" when there is none.
            account = ledger_of_query(b, "SELECT party FROM vouchers WHERE vtype=? AND party<>0 ORDER BY id DESC LIMIT 1",
                                      vtype_id);
            if (account.empty()) account = "Cash";
        }
    }
    type_defaults(true);
}

void VoucherScreen::type_defaults(bool add_extras) {
    Books& b = books();
    const VoucherType* t = b.vtype_by_id(vtype_id);
    // Default lines belong to invoices that post to ledgers; in other modes and on inventory bases
    // the call does nothing, so new_voucher can make it without a check.
    if (!t || mode != kModeInvoice || is_inventory_base(base)) return;
    const VoucherType type = *t;
    std::vector<std::string> names;
    const bool gst = feature_on(b, "gst");
    for (const InvoiceExtra& e : b.invoice_extras()) {
        if (!e.enabled || e.ledger == 0) continue;
        // With GST off the three tax extras are passed over, so their ledgers are not proposed
        // from this list.
        if (!gst && (e.key == "cgst" || e.key == "sgst" || e.key == "igst")) continue;
        const std::string name = b.ledger_name(e.ledger);
        // A worked-out extra is only noted here and becomes an automatic line in the last loop.
        // The others are plain lines the user fills in.
        if (e.worked_out) {
            names.push_back(name);
            continue;
        }
        // load_saved passes false, so altering an old voucher does not bring in plain extra lines
        // it was saved without.
        if (!add_extras) continue;
        bool present = std::any_of(lines.begin(), lines.end(), [&](const AcctRow& r) { return lc(r.ledger) == lc(name); });
        if (present) continue;
        AcctRow row;
        row.ledger = name;
        // The new line goes ahead of the first blank or automatic line, which keeps plain extras
        // above taxes and round-off. Several extras keep their list order, since each insertion
        // lands after the previous one.
        auto at = std::find_if(lines.begin(), lines.end(),
                               [](const AcctRow& r) { return trim(r.ledger).empty() || r.auto_line; });
        lines.insert(at, row);
    }
    for (const std::string* n : {&type.tax_cgst, &type.tax_sgst, &type.tax_igst, &type.tax_round})
        if (!n->empty()) names.push_back(*n);
    for (const std::string& n : names) {
        const Ledger* l = b.ledger_by_name(n);
        if (!l) continue;
        bool matched = false;
        // A line already naming the ledger is turned into an automatic one instead of being added
        // again. This also makes a ledger listed both as an extra and as the type's tax ledger
        // harmless: the second pass finds the line the first one added.
        for (AcctRow& r : lines)
            if (lc(r.ledger) == lc(l->name)) {
                r.auto_line = true;
                matched = true;
            }
        if (!matched) {
            AcctRow row;
            row.ledger = l->name;
            row.auto_line = true;
            lines.push_back(row);
        }
    }
}

// ---- loading a saved voucher ----------------------------------------------------------

ItemRow VoucherScreen::row_from_line(const InvLine& l) const {
    Books& b = books();
    ItemRow r;
    if (const StockItem* it = b.item_by_id(l.item)) r.item = it->name;
    if (const Godown* g = b.godown_by_id(l.godown)) r.godown = g->name;
    r.batch = l.batch;
    r.qty = format_qty(l.qty);
    // A zero rate or discount shows as blank, and line_from_row reads a blank back as zero. The
    // rate is stored in whole currency units and goes through paise for formatting, while the
    // amount is in paise already.
    r.rate = l.rate == 0 ? std::string() : format_paise(to_paise(l.rate), true);
    r.disc = l.disc == 0 ? std::string() : format_qty(l.disc);
    r.amount = format_paise(l.amount, true);
    r.due = l.due ? date_text(l.due) : std::string();
    r.order_no = l.order_no;
    // Notes of these two bases leave the row's tracking number blank, so they get no "Tracking"
    // link below either.
    if (base != "Delivery Note" && base != "Receipt Note") r.tracking_no = l.tracking_no;
    r.role = l.role;
    r.amount_manual = true;
    r.descr = l.descr;
    // A tracking number takes precedence over an order number for the link text. On an order base
    // the order number earns no link.
    if (!r.tracking_no.empty())
        r.link = "Tracking " + r.tracking_no;
    else if (!r.order_no.empty() && !is_order_base(base))
        r.link = "Order " + r.order_no;
    return r;
}

// The reverse of build_voucher: turns the stored, signed entries back into the texts and rows the
// user types in. Both must agree on the sign and the position of the entries, so a change in one
// needs the matching change in the other.
void VoucherScreen::load_saved(std::int64_t id) {
    Books& b = books();
    voucher = b.load_voucher(id);
    altering = true;
    vtype_id = voucher.vtype;
    const VoucherType* t = b.vtype_by_id(vtype_id);
    base = t ? t->base : std::string();
    mode = mode_of(b, base, t ? t->single_entry : false);

    vdate_text = date_text(voucher.date);
    number = voucher.number;
    ref_no = voucher.ref_no;
    narration = voucher.narration;
    ref_date_text = voucher.ref_date ? date_text(voucher.ref_date) : std::string();
    addl_text = voucher.addl_pct == 0 ? std::string() : format_qty(voucher.addl_pct);
    party = voucher.party ? b.ledger_name(voucher.party) : std::string();
    ship_name = voucher.ship_name;
    ship_addr = voucher.ship_addr;
    ship_state = voucher.ship_state;
    ship_gstin = voucher.ship_gstin;
    rcm = voucher.rcm;
    eco_gstin = voucher.eco;
    lines.clear();
    items.clear();
    pay_lines.clear();
    party_bills.clear();
    party_bills_set = false;

    // Rows hold amounts without a sign, because the side or the base decides it on building. Cost
    // centre amounts lose theirs too and get it back from sign_cost_centres on accepting; bill
    // allocations keep the sign they were stored with.
    auto acct_row = [&](const Entry& e) {
        AcctRow r;
        r.ledger = b.ledger_name(e.ledger);
        r.amount = format_paise(std::llabs(e.amount), true);
        r.bills = e.bills;
        r.ccs = e.cc;
        for (CcAlloc& c : r.ccs) c.amount = std::llabs(c.amount);
        r.bills_set = !e.bills.empty();
        return r;
    };

    if (mode == kModeInvoice && trading_base(base)) {
        // Entries are positive for debit and negative for credit. Sales and Debit Note credit
        // their lines, so multiplying by -1 shows a sales entry of -100000 paise as 1,000.00.
        const int s = (base == "Sales" || base == "Debit Note") ? -1 : 1;
        bool party_taken = false, items_taken = false;
        for (const Entry& e : voucher.entries) {
            // The first entry on the party's ledger becomes the party itself and gives up its
            // bills. A later entry on the same ledger is kept as an ordinary line.
            if (!party_taken && voucher.party != 0 && e.ledger == voucher.party) {
                party_bills = e.bills;
                party_bills_set = true;
                party_taken = true;
                continue;
            }
            if (!items_taken && !e.inv.empty()) {
                sales_ledger = b.ledger_name(e.ledger);
                for (const InvLine& l : e.inv) items.push_back(row_from_line(l));
                items_taken = true;
                continue;
            }
            AcctRow r = acct_row(e);
            // Replaces the unsigned amount from acct_row, since an invoice line may run against
            // the others: a debit of 40 paise for round-off on a Sales voucher has to show as
            // -0.40, or building would turn it into a credit.
            r.amount = format_paise(e.amount * s, true);
            r.amount_manual = true;
            lines.push_back(r);
        }
        // Whether this is an accounting invoice is read from the voucher itself: no entry with
        // stock lines means there are no item rows to show.
        acct_invoice = !items_taken;
        type_defaults(false);
        // A tax or round-off line saved with the amount the screen works out
        // follows the voucher again when it is altered; one typed over stays.
        std::vector<AcctRow> stored = lines;
        for (AcctRow& r : lines)
            if (r.auto_line) r.amount_manual = false;
        recompute();
        // A stored 90.00 that is worked out as 90.00 stays automatic; a stored 91.00 is put back
        // and held. Lines just added by type_defaults have no stored amount and are skipped. Lines
        // are paired by position, so recompute must leave their number and order alone.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].auto_line && !stored[i].amount.empty() &&
                parse_amount(lines[i].amount) != parse_amount(stored[i].amount)) {
                lines[i].amount = stored[i].amount;
                lines[i].amount_manual = true;
            }
    } else if (mode == kModeInvoice || mode == kModeStockJnl || mode == kModePhysical) {
        for (const InvLine& l : voucher.inv) items.push_back(row_from_line(l));
    } else if (mode == kModeDouble) {
        for (const Entry& e : voucher.entries) {
            AcctRow r = acct_row(e);
            // The sign becomes the side; a zero amount counts as a debit.
            r.side = e.amount < 0 ? "Cr" : "Dr";
            lines.push_back(r);
        }
    } else if (mode == kModeSingle && base == "Contra" && voucher.entries.size() == 2) {
        const Entry& first = voucher.entries[0];
        const Entry& second = voucher.entries[1];
        // A Contra's account is its debit side, found by sign and not by position. With Bank at
        // +50000 and Cash at -50000 paise, Bank becomes the account and Cash the line with 500.00.
        const Entry& debit = first.amount > 0 ? first : second;
        const Entry& other = first.amount > 0 ? second : first;
        account = b.ledger_name(debit.ledger);
        lines.push_back(acct_row(other));
    } else if (!voucher.entries.empty()) {
        // build_voucher appends the balancing account entry last, so the last entry is the account
        // and the ones before it are the lines. Another order on saving would show the wrong
        // ledger as the account.
        account = b.ledger_name(voucher.entries.back().ledger);
        for (std::size_t i = 0; i + 1 < voucher.entries.size(); ++i) {
            const Entry& e = voucher.entries[i];
            if (mode == kModeSingle) {
                lines.push_back(acct_row(e));
                continue;
            }
            // An entry without cost centres becomes one row with a blank employee. Otherwise it is
            // spread into one row per cost centre, each with its own share of the amount.
            if (e.cc.empty()) {
                pay_lines.push_back({"", b.ledger_name(e.ledger), format_paise(std::llabs(e.amount), true)});
                continue;
            }
            for (const CcAlloc& c : e.cc) {
                const CostCentre* cc = b.cost_centre_by_id(c.cc);
                pay_lines.push_back(
                    {cc ? cc->name : std::string(), b.ledger_name(e.ledger), format_paise(std::llabs(c.amount), true)});
            }
        }
    }
}

// ---- duplicate, previous / next, date, cancel, delete --------------------------------------

void VoucherScreen::make_duplicate() {
    Books& b = books();
    // Clearing both the flag and the id makes the next save store a new voucher and leaves the
    // original as it is.
    altering = false;
    voucher.id = 0;
    voucher.cancelled = false;
    const VoucherType* t = b.vtype_by_id(vtype_id);
    number = (t && t->numbering == "Manual") ? std::string() : b.next_voucher_number(vtype_id);
    // Bill allocations belong to the original voucher, so the copy starts without them and they
    // have to be given again.
    for (AcctRow& r : lines) {
        r.bills.clear();
        r.bills_set = false;
    }
    party_bills.clear();
    party_bills_set = false;
    // Forgets the type and number remembered by an earlier switch, so switch_type does not take
    // the copy for the saved voucher coming back to its own type.
    own_vtype_id = 0;
    own_number.clear();
    dirty = true;
    // The cells are laid out again before the date cell is looked for, so the search sees the
    // current layout.
    rebuild();
    if (find_cell("date") >= 0) focus("date");
    app_.show_message("Duplicate - change the date or anything else, then Ctrl+A (or Enter to the end) to save");
}

void VoucherScreen::nav(int direction) {
    Books& b = books();
    // Moves from the date typed on screen, not the stored one; an unreadable text falls back to
    // the working date.
    int d = parse_date_text(vdate_text, working_date());
    if (d == 0) d = working_date();
    // A new voucher has no id yet. The large number places it after the saved ones of the same
    // date, so going back from it reaches the last voucher of that day first.
    const std::int64_t id = altering ? voucher.id : 140737488355327LL;
    if (direction > 0 && !altering) {
        app_.show_message("This is a new voucher - Page Up opens the earlier ones");
        return;
    }
    // Vouchers of one type are ordered by date and then by id. From date 20 and id 7, the previous
    // one is the latest with an earlier date, or with date 20 and an id below 7. The id comparison
    // keeps several vouchers on one day from being skipped.
    const char* sql = direction < 0 ? "SELECT id FROM vouchers WHERE vtype=? AND (date<? OR (date=? AND id<?)) "
                                      "ORDER BY date DESC, id DESC LIMIT 1"
                                    : "SELECT id FROM vouchers WHERE vtype=? AND (date>? OR (date=? AND id>?)) "
                                      "ORDER BY date, id LIMIT 1";
    std::int64_t found = 0;
    {
        // The inner block ends the statement before any other screen is opened and runs queries of
        // its own.
        db::Statement st(b.db, sql);
        st.bind_int(vtype_id).bind_int(d).bind_int(d).bind_int(id);
        if (st.step()) found = std::atoll(db::column_text(st, 0).c_str());
    }
    App* a = &app_;
    std::function<void()> action;
    if (found != 0) {
        // Takes the app pointer and the id by value because this screen leaves the stack halfway
        // through. The self pointer is there just to check that the screen is still on top.
        action = [a, self = this, found] {
            if (a->top_screen() == self) a->pop();
            if (auto s = classic::make_voucher_screen(*a, "", found)) a->push(std::move(s));
        };
    } else if (direction < 0) {
        app_.show_message("No earlier " + type_name() + " voucher");
        return;
    } else {
        // Going past the last saved voucher opens a new one of the same type and date. The name
        // and date are captured now, while this screen still holds them.
        action = [a, self = this, name = type_name(), d] {
            if (a->top_screen() == self) a->pop();
            if (auto s = make_dated_voucher_screen(*a, name, d)) a->push(std::move(s));
            a->show_message("Last voucher passed - new voucher");
        };
    }
    if (!dirty)
        action();
    else
        app_.confirm_leave("Leave this voucher without saving?", action);
}

void VoucherScreen::change_date(const std::string& text) {
    const int d = parse_date_text(text, working_date());
    if (d == 0) {
        app_.show_message("Invalid date: " + text, true);
        return;
    }
    // Unlike the openers, which pull a date into the period, a typed date outside it is refused
    // and the old date stays. A bound of 0 is not checked.
    if ((app_.period_from && d < app_.period_from) || (app_.period_to && d > app_.period_to)) {
        app_.show_message("Date is outside the current period " + date_text(app_.period_from) + " to " +
                              date_text(app_.period_to) + " (Alt+F2 to change)",
                          true);
        return;
    }
    vdate_text = date_text(d);
    dirty = true;
    // Remembers the current cell across the rebuild, so the user goes on where they were; if the
    // new layout has no such cell, the first one gets the focus.
    std::string key = cur_key.empty() ? std::string("date") : cur_key;
    rebuild();
    if (find_cell(key) >= 0)
        focus(key);
    else
        focus_first();
}

// Works on the stored voucher by its id, not on the typed texts. If the books throw, neither the
// message nor the closing is reached; delete_action follows the same order.
void VoucherScreen::cancel_action() {
    books().cancel_voucher(voucher.id);
    app_.show_message("Voucher cancelled (number kept)");
    close_self();
}

void VoucherScreen::delete_action() {
    books().delete_voucher(voucher.id);
    app_.show_message("Voucher deleted");
    close_self();
}

// ---- building ------------------------------------------------------------------------------

std::int64_t VoucherScreen::ledger_id(const std::string& name, bool strict) const {
    // A blank name gives 0 even when strict, so a missing account or party is left for
    // check_voucher to judge. An unknown name throws when strict and gives 0 otherwise.
    if (trim(name).empty()) return 0;
    if (const Ledger* l = books().ledger_by_name(name)) return l->id;
    if (strict) throw std::runtime_error("Ledger not found: " + name);
    return 0;
}

InvLine VoucherScreen::line_from_row(const ItemRow& r, const Voucher& v, bool strict) const {
    Books& b = books();
    InvLine l;
    const StockItem* it = b.item_by_name(r.item);
    // Without strict, an unknown item gives an empty line with item 0, which build_voucher leaves
    // out.
    if (!it) {
        if (strict) throw std::runtime_error("Stock item not found: " + r.item);
        return l;
    }
    l.item = it->id;
    // A blank or unknown godown falls back to the first one in the books, in strict mode too; with
    // no godowns the line keeps its default.
    if (const Godown* g = b.godown_by_name(r.godown))
        l.godown = g->id;
    else if (!b.godowns.empty())
        l.godown = b.godowns.front().id;
    l.batch = r.batch;
    l.qty = leading_number(r.qty);
    // parse_amount returns paise, so a typed rate of "12.50" is read as 1250 and stored as 12.5.
    l.rate = static_cast<double>(parse_amount(r.rate)) / 100.0;
    l.disc = leading_number(r.disc);
    l.amount = parse_amount(r.amount);
    l.role = r.role;
    l.order_no = r.order_no;
    l.tracking_no = r.tracking_no;
    // The due date is read relative to the voucher's date, so v.date has to be settled before
    // lines are built.
    l.due = parse_date_text(r.due, v.date);
    l.descr = trim(r.descr);
    return l;
}

// Strict building is for accepting and throws on unknown names. The loose form serves switch_type,
// which only wants the party's amount and has to cope with half-typed content. In both, debits are
// positive, credits negative, and amounts are in paise.
Voucher VoucherScreen::build_voucher(bool strict) {
    Books& b = books();
    // Starts from the loaded voucher, so its id and whatever the screen does not edit carry over;
    // entries and stock lines are cleared and built afresh.
    Voucher v = voucher;
    v.vtype = vtype_id;
    v.number = trim(number);
    v.ref_no = ref_no;
    v.ref_date = parse_date_text(ref_date_text, v.date);
    v.narration = narration;
    // An unreadable date text leaves the date the voucher already had.
    if (int d = parse_date_text(vdate_text, working_date())) v.date = d;
    v.addl_pct = leading_number(addl_text);
    v.entries.clear();
    v.inv.clear();
    // A ship-to name equal to the party's, ignoring case and outer spaces, is no separate address,
    // so all four ship-to fields are stored blank.
    if (ship_to_on() && !trim(ship_name).empty() && lc(party) != lc(ship_name)) {
        v.ship_name = trim(ship_name);
        v.ship_addr = ship_addr;
        v.ship_state = ship_state;
        v.ship_gstin = ship_gstin;
    } else {
        v.ship_name.clear();
        v.ship_addr.clear();
        v.ship_state.clear();
        v.ship_gstin.clear();
    }
    v.rcm = rcm && rcm_on();
    // Stored for Sales and Credit Note invoices with the feature on; elsewhere a value left over
    // on screen is dropped.
    v.eco = (company_feature("eco") && mode == kModeInvoice && !is_inventory_base(base) &&
             (base == "Sales" || base == "Credit Note"))
                ? eco_gstin
                : std::string();
    v.party = 0;
    // The entry of a ledger line, its typed amount taken with the sign.
    auto entry_of = [this, strict](const AcctRow& r, int sign) {
        Entry e;
        e.ledger = ledger_id(r.ledger, strict);
        e.amount = sign * parse_amount(r.amount);
        e.bills = r.bills;
        e.cc = r.ccs;
        return e;
    };
    // The entry of the voucher's account that balances the lines' total.
    auto account_entry = [this, strict, &v](std::int64_t total) {
        Entry acc;
        acc.ledger = ledger_id(account, strict);
        acc.amount = -total;
        v.entries.push_back(std::move(acc));
    };

    switch (mode) {
    case kModeSingle: {
        // Receipt and Contra lines are credits and the account is debited; a Payment is the other
        // way round. A Receipt line of 500.00 gives an entry of -50000 and an account entry of
        // +50000.
        const int c = (base == "Receipt" || base == "Contra") ? -1 : 1;
        std::int64_t total = 0;
        for (const AcctRow& r : lines) {
            if (trim(r.ledger).empty()) continue;
            Entry e = entry_of(r, c);
            total += e.amount;
            v.entries.push_back(std::move(e));
        }
        // Has to come after the lines: it balances their total, and load_saved recognises the
        // account by its last place.
        account_entry(total);
        break;
    }
    case kModeDouble:
        for (const AcctRow& r : lines)
            if (!trim(r.ledger).empty()) v.entries.push_back(entry_of(r, r.side == "Cr" ? -1 : 1));
        break;
    case kModePayroll: {
        std::int64_t total = 0;
        for (const PayRow& r : pay_lines) {
            // A row blank in both columns is skipped. A row with one column filled throws when
            // strict; otherwise it is dropped without a pay head and kept without an employee.
            if (trim(r.employee).empty() && trim(r.pay_head).empty()) continue;
            const Ledger* l = b.ledger_by_name(r.pay_head);
            const CostCentre* c = b.cost_centre_by_name(r.employee);
            if (strict && (!l || !c)) throw std::runtime_error("Select employee and pay head on every line");
            if (!l) continue;
            // Deductions reduce what is paid. A pay head of 10,000.00 and a deduction of 1,200.00
            // total 8,800.00, which the account entry credits.
            const int sign = l->payhead_type.find("Deduction") != std::string::npos ? -1 : 1;
            Entry e;
            e.ledger = l->id;
            e.amount = sign * parse_amount(r.amount);
            if (c) e.cc.push_back({c->id, e.amount});
            total += e.amount;
            v.entries.push_back(std::move(e));
        }
        account_entry(total);
        break;
    }
    case kModeInvoice: {
        v.party = ledger_id(party, strict);
        // Inventory bases store their rows in the voucher's own list and post no entries, so party
        // bills, sales ledger and extra lines play no part.
        if (is_inventory_base(base)) {
            for (const ItemRow& r : items) {
                if (trim(r.item).empty()) continue;
                InvLine l = line_from_row(r, v, strict);
                if (l.item != 0) v.inv.push_back(std::move(l));
            }
            break;
        }
        const int s = (base == "Sales" || base == "Debit Note") ? -1 : 1;
        Entry party_entry;
        party_entry.ledger = v.party;
        if (party_bills_set) party_entry.bills = party_bills;
        Entry item_entry;
        item_entry.ledger = acct_invoice ? 0 : ledger_id(sales_ledger, strict);
        if (!acct_invoice)
            for (const ItemRow& r : items) {
                if (trim(r.item).empty()) continue;
                InvLine l = line_from_row(r, v, strict);
                if (l.item == 0) continue;
                item_entry.amount += s * l.amount;
                item_entry.inv.push_back(std::move(l));
            }
        std::vector<Entry> extras;
        std::int64_t extra_total = 0;
        for (const AcctRow& r : lines) {
            if (trim(r.ledger).empty()) continue;
            Entry e = entry_of(r, s);
            // On accepting, lines left at zero, such as a tax that does not apply, are not stored.
            if (e.amount == 0 && strict) continue;
            extra_total += e.amount;
            extras.push_back(std::move(e));
        }
        // The party takes the opposite of all the rest, so the invoice balances. Sales items of
        // 1,000.00 and tax of 180.00 give -100000 and -18000, and the party is debited 118000
        // paise.
        party_entry.amount = -(item_entry.amount + extra_total);
        if (party_bills_set && !party_bills.empty()) {
            std::int64_t sum = 0;
            for (const BillAlloc& a : party_bills) sum += a.amount;
            // The comparison includes the sign: the bills of that 1,180.00 sale must add up to
            // +118000. The loose form drops bills that do not match instead of throwing.
            if (sum != party_entry.amount) {
                // Never dropped silently: the accept asks for them again.
                if (strict)
                    throw PartyBillsMismatch("The party's bill-wise allocations (" + format_paise(std::llabs(sum)) +
                                             ") do not match the invoice amount (" +
                                             format_paise(std::llabs(party_entry.amount)) + ") - allocate again");
                party_entry.bills.clear();
            }
        }
        v.entries.push_back(std::move(party_entry));
        // An accounting invoice has no item entry. When item rows are present but the sales ledger
        // is blank, the entry is kept with ledger 0, so that check_voucher gets to see it.
        if (item_entry.ledger != 0 || !item_entry.inv.empty()) v.entries.push_back(std::move(item_entry));
        for (Entry& e : extras) v.entries.push_back(std::move(e));
        break;
    }
    case kModeStockJnl:
    case kModePhysical:
        for (const ItemRow& r : items) {
            if (trim(r.item).empty()) continue;
            InvLine l = line_from_row(r, v, strict);
            if (l.item == 0) continue;
            // A physical stock count records quantities, so any amount on the row is discarded.
            if (mode == kModePhysical) l.amount = 0;
            v.inv.push_back(std::move(l));
        }
        break;
    default:
        break;
    }
    return v;
}

// ---- accepting and saving ------------------------------------------------------------------

void sign_cost_centres(Voucher& v) {
    // Rows hold cost centre amounts without a sign, so each one is turned to match its entry:
    // 50000 under an entry of -50000 becomes -50000.
    for (Entry& e : v.entries)
        for (CcAlloc& c : e.cc)
            if ((c.amount > 0) != (e.amount > 0)) c.amount = -c.amount;
}

// Builds, checks and then saves, at once or after the question. Any failure puts its text in error
// and returns with the typed content untouched.
void VoucherScreen::accept() {
    Voucher v;
    try {
        v = build_voucher(true);
        // Has to run before check_voucher and saving, because build_voucher copies the cost centre
        // amounts of ledger rows without their sign.
        sign_cost_centres(v);
        if ((app_.period_from && v.date < app_.period_from) || (app_.period_to && v.date > app_.period_to))
            throw std::runtime_error("Date " + date_text(v.date) + " is outside the current period " +
                                     date_text(app_.period_from) + " to " + date_text(app_.period_to) +
                                     " (Alt+F2 to change the period)");
        std::string err = books().check_voucher(v);
        if (!err.empty()) {
            error = err;
            return;
        }
    } catch (const PartyBillsMismatch& ex) {
        // This handler must stand before the one for std::exception, its base class, or the
        // bill-wise pop-up would not open.
        error = ex.what();
        bill_popup(0, true);
        return;
    } catch (const std::exception& ex) {
        error = ex.what();
        return;
    }
    if (quick_accept || ctrl_accept) {
        save_built(v);
        return;
    }
    // The built voucher is captured by value, so what is saved is what was checked, even though
    // the answer arrives after this method has returned.
    app_.confirm("Accept?", [this, v] { save_built(v); });
}

void VoucherScreen::save_built(Voucher built) {
    Books& b = books();
    // Read before altering is set to true below; the message and the choice between closing and
    // starting afresh depend on it.
    const bool was_altering = altering;
    std::int64_t id = 0;
    try {
        // The save gets its own copy, so built still has the typed number for the message.
        Voucher copy = built;
        id = b.save_voucher(copy);
    } catch (const std::exception& ex) {
        error = db::failure_words(ex, "The voucher was not saved", "this company", "press Ctrl+A again");
        app_.invalidate();
        return;
    }
    // Saved: from here on the voucher on screen is the stored one, so that a
    // failure below can never lead to a second insert.
    voucher.id = id;
    altering = true;
    dirty = false;
    error.clear();

    const VoucherType* t = b.vtype_by_id(vtype_id);
    const std::string tname = t ? t->name : base;
    const bool print_after = t && t->print_after;
    // The message is made from the typed number first, so there is something to show if reading
    // the voucher back fails.
    std::string msg = std::string(was_altering ? "Altered " : "Saved ") + tname + " No. " +
                      (trim(built.number).empty() ? std::string("(blank)") : built.number);
    try {
        app_.play_sound(3);
        // Read back because the books may have settled the number while saving.
        Voucher s = b.load_voucher(id);
        msg = std::string(was_altering ? "Altered " : "Saved ") + tname + " No. " +
              (s.number.empty() ? std::string("(blank)") : s.number);
        // A voucher dated after the working date moves that date forward, so the next new voucher
        // starts from there.
        if (s.date > working_date()) {
            b.working_date = s.date;
            app_.today = s.date;
            b.set_meta("today", std::to_string(s.date));
            if (app_.period_to && app_.period_to < s.date) app_.period_to = s.date;
        }
        // Warns when cash goes below zero as of the voucher's date, and stops at the first such
        // ledger. An opening of 1,000, debits of 500 and credits of 1,800 report 300 negative. The
        // voucher is stored either way.
        if ((mode == kModeSingle || mode == kModeDouble) && option_yes("negcash", true)) {
            for (const Entry& e : s.entries) {
                const Ledger* l = b.ledger_by_id(e.ledger);
                if (!l || !b.group_is_under(l->grp, "Cash-in-Hand")) continue;
                LedgerTotals tt = b.ledger_totals(l->id, b.company.books_from, s.date);
                if (tt.opening + tt.debit < tt.credit) {
                    msg += "   -  WARNING: " + l->name + " is negative (" +
                           format_paise(tt.credit - tt.opening - tt.debit, true) + " Cr)";
                    break;
                }
            }
        }
        // The last used type is remembered separately for inventory and accounting bases.
        b.set_meta(std::string("cfg.last_vtype.") + (is_inventory_base(base) ? "inv" : "acc"), tname);
    } catch (const std::exception& ex) {
        // The voucher is stored by now, so a failure in these follow-up steps is added to the
        // message as a warning and not reported as a failed save.
        msg += "   -  WARNING: " + std::string(ex.what());
    }
    // The word WARNING in the text decides how the message is shown, so a new kind of warning has
    // to contain it too.
    app_.show_message(msg, msg.find("WARNING") != std::string::npos);

    if (was_altering) {
        close_self();
    } else {
        try {
            int d = parse_date_text(vdate_text, working_date());
            if (d == 0) d = working_date();
            // After a new voucher the screen starts another of the same type and date. The ledgers
            // just used are kept aside because new_voucher proposes its own, and they are put back
            // after it.
            const std::string keep_sales = sales_ledger, keep_account = account;
            lines.clear();
            items.clear();
            pay_lines.clear();
            party_bills.clear();
            party_bills_set = false;
            rcm = false;
            party.clear();
            ref_no.clear();
            ref_date_text.clear();
            narration.clear();
            addl_text.clear();
            eco_gstin.clear();
            ship_name.clear();
            ship_addr.clear();
            ship_state.clear();
            ship_gstin.clear();
            altering = false;
            own_vtype_id = 0;
            own_number.clear();
            new_voucher(tname, d);
            if (!keep_sales.empty()) sales_ledger = keep_sales;
            if (!keep_account.empty()) account = keep_account;
            error.clear();
            // Cleared after new_voucher and the restored ledgers, so leaving the fresh, untouched
            // voucher asks nothing.
            dirty = false;
            scroll = 0;
            cur_key.clear();
            focus_first();
        } catch (const std::exception& ex) {
            // The saved voucher stays on screen as a saved one.
            app_.show_message(msg + "   -  WARNING: " + ex.what(), true);
        }
    }
    if (print_after) print_saved_voucher(app_, id);
    app_.invalidate();
}

// ---- switching the voucher type --------------------------------------------------------------

void VoucherScreen::switch_type(const std::string& base_text) {
    Books& b = books();
    // A snapshot of the typed content for the new screen's carry_over. It is taken by value
    // because this screen is gone from the stack once the switch is complete.
    CarryOver c;
    c.base = base;
    c.vdate_text = vdate_text;
    c.narration = narration;
    c.party = party;
    c.account = account;
    c.ref_no = ref_no;
    c.ref_date_text = ref_date_text;
    c.mode = mode;
    c.acct_invoice = acct_invoice;
    for (const AcctRow& r : lines) {
        // Automatic lines stay behind, since the new type adds its own tax and round-off lines.
        // Bill allocations are dropped below because they were made for the old type.
        if (trim(r.ledger).empty() || r.auto_line) continue;
        AcctRow x = r;
        x.bills.clear();
        x.bills_set = false;
        c.lines.push_back(x);
    }
    for (const ItemRow& r : items) {
        if (trim(r.item).empty()) continue;
        ItemRow x = r;
        // Order and tracking references do not move to another type; item, quantity and rate do.
        x.link.clear();
        x.order_no.clear();
        x.tracking_no.clear();
        c.items.push_back(x);
    }
    c.ship_name = ship_name;
    c.ship_addr = ship_addr;
    c.ship_state = ship_state;
    c.ship_gstin = ship_gstin;
    try {
        // A loose build finds the party's total for the modes that carry just one amount. Content
        // that cannot be built is no obstacle: the amount then comes from adding up the ledger
        // lines.
        Voucher v = build_voucher(false);
        if (const Ledger* p = b.ledger_by_name(party))
            for (const Entry& e : v.entries)
                if (e.ledger == p->id) c.amount = std::llabs(e.amount);
    } catch (const std::exception&) {
    }
    if (c.amount == 0)
        for (const AcctRow& r : c.lines) c.amount += parse_amount(r.amount);

    int d = parse_date_text(vdate_text, working_date());
    if (d == 0) d = working_date();
    (void)d;

    App* a = &app_;
    const bool was_altering = altering;
    // An untouched new voucher has nothing to keep: its switch says nothing.
    const bool typed = dirty || !trim(c.narration).empty() || !trim(c.party).empty() || !c.lines.empty() ||
                       !c.items.empty() || !trim(c.ref_no).empty();
    const Voucher saved = voucher;
    // Keeps the type and number the voucher was saved with through several switches in a row.
    // Payment No. 12 switched to Receipt and back to Payment gets number 12 again, not a new one.
    const std::int64_t own_type = own_vtype_id ? own_vtype_id : vtype_id;
    const std::string own_no = own_vtype_id ? own_number : number;
    Screen* old = this;
    open_vtype(app_, base_text, [a, old, c, was_altering, typed, saved, own_type, own_no](const std::string& t) {
        // The new screen is made first: the old one leaves the stack only
        // when its replacement stands ready, so typed content is never lost.
        std::unique_ptr<Screen> n = classic::make_voucher_screen(*a, t, 0);
        auto* vs = dynamic_cast<VoucherScreen*>(n.get());
        if (!vs) return;  // the opener has shown its error; the old screen stays
        vs->carry_over(c);
        bool own = false;
        if (was_altering) {
            // The number new_voucher proposed is noted before the saved voucher is copied in.
            // Copying it keeps the id, so saving alters the stored voucher and does not add a
            // second one.
            const std::string fresh_number = vs->number;
            vs->voucher = saved;
            vs->voucher.vtype = vs->vtype_id;
            vs->altering = true;
            vs->own_vtype_id = own_type;
            vs->own_number = own_no;
            own = vs->vtype_id == own_type;
            vs->number = own ? own_no : fresh_number;
            // Back at its own type the voucher counts as unchanged; under another type it has to
            // be saved for the switch to take effect.
            vs->dirty = !own;
            vs->rebuild();
            vs->focus_first();
        }
        // A switch with something typed or saved says what happened, on a
        // new voucher as on a saved one: the fresh screen can look just like
        // the old one. An untouched new voucher only shows its new type.
        if (own)
            a->show_message("Back to the voucher's own type");
        else if (was_altering || typed)
            a->show_message("Type changed to " + t + " - save (Ctrl+A) to keep it, Esc leaves the voucher as it was");
        else
            a->show_message("");
        // The old screen may be covered by another one by now, in which case it is taken out from
        // further down the stack.
        if (a->top_screen() == old)
            a->pop();
        else
            a->remove_screen(old);
        a->push(std::move(n));
    });
}

// Runs on the new screen after new_voucher and fits the old content into the new mode. What is
// carried depends on the pair of old and new mode; a pair without a branch keeps just the date and
// narration.
void VoucherScreen::carry_over(const CarryOver& c) {
    Books& b = books();
    if (!c.vdate_text.empty()) vdate_text = c.vdate_text;
    bool changed = false;
    // Blank lines the first layout added make room for the carried ones.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const AcctRow& r) { return trim(r.ledger).empty() && !r.auto_line; }),
                lines.end());
    items.erase(std::remove_if(items.begin(), items.end(), [](const ItemRow& r) { return trim(r.item).empty(); }),
                items.end());
    if (!c.narration.empty()) {
        narration = c.narration;
        changed = true;
    }
    // A ledger can serve as an invoice party if it is under debtors, creditors or cash. Unknown
    // names do not qualify, so the later lookups by name find a ledger.
    auto party_like = [&](const std::string& name) {
        const Ledger* l = b.ledger_by_name(name);
        if (!l) return false;
        for (const char* g : {"Sundry Debtors", "Sundry Creditors", "Cash-in-Hand"})
            if (b.group_is_under(l->grp, g)) return true;
        return false;
    };
    auto cash_or_bank = [&](const std::string& name) {
        const Ledger* l = b.ledger_by_name(name);
        return l && is_cash_or_bank(*l);
    };
    switch (mode) {
    case kModeInvoice:
        if (c.mode == kModeInvoice) {
            party = c.party;
            ref_no = c.ref_no;
            ref_date_text = c.ref_date_text;
            if (ship_to_on()) {
                ship_name = c.ship_name;
                ship_addr = c.ship_addr;
                ship_state = c.ship_state;
                ship_gstin = c.ship_gstin;
            }
            // Item rows need item invoices on both sides. Their role is reset below because a
            // stock journal or other screen may have given them one that an invoice does not use.
            if (!acct_invoice && !c.acct_invoice)
                for (ItemRow r : c.items) {
                    r.role = kRoleItem;
                    items.push_back(r);
                }
            // Ledger lines are left behind in one case between invoices, from an item invoice to
            // an accounting one, where they are mere extras beside the items. They go in at the
            // front, ahead of the automatic lines.
            if (!is_inventory_base(base) && (c.acct_invoice || !acct_invoice))
                lines.insert(lines.begin(), c.lines.begin(), c.lines.end());
        } else if (c.mode == kModeSingle || c.mode == kModeDouble) {
            // The first ledger line that can be a party becomes the party; if there is none, the
            // old account is tried.
            for (const AcctRow& r : c.lines)
                if (party_like(r.ledger)) {
                    party = b.ledger_by_name(r.ledger)->name;
                    break;
                }
            if (party.empty() && party_like(c.account)) party = b.ledger_by_name(c.account)->name;
        } else if (c.mode == kModeStockJnl) {
            for (ItemRow r : c.items) {
                r.role = kRoleItem;
                items.push_back(r);
            }
        }
        if (!party.empty())
            changed = true;
        else
            changed = changed || !items.empty();
        break;
    case kModeSingle:
        if (c.mode == kModeSingle) {
            // In a Contra the account is the side being debited, so it is not handed over to or
            // from one; the proposed account stays.
            if (base != "Contra" && c.base != "Contra" && !c.account.empty()) account = c.account;
            for (AcctRow r : c.lines) {
                // A Contra moves money between cash and bank, so lines on other ledgers are left
                // behind.
                if (base == "Contra" && !cash_or_bank(r.ledger)) continue;
                // Single entry takes its sign from the base, so the side is cleared.
                r.side.clear();
                lines.push_back(r);
            }
        } else if (c.mode == kModeDouble) {
            for (AcctRow r : c.lines) {
                // A cash or bank line becomes the account and is not listed as a line; with
                // several, the last one wins. A Contra keeps them as lines.
                if (cash_or_bank(r.ledger) && base != "Contra") {
                    account = b.ledger_by_name(r.ledger)->name;
                    continue;
                }
                r.side.clear();
                lines.push_back(r);
            }
        } else if (c.mode == kModeInvoice && !c.party.empty()) {
            AcctRow r;
            r.ledger = c.party;
            r.amount = format_paise(c.amount, true);
            lines.push_back(r);
        }
        changed = changed || !lines.empty();
        break;
    case kModeDouble: {
        // The side for a party coming from an invoice: Receipt and Credit Note credit it, other
        // bases debit it.
        const int e = (base == "Receipt" || base == "Credit Note") ? -1 : 1;
        // The sign the old single-entry lines had, the same rule as in build_voucher. A Receipt
        // line of 500.00 becomes Cr 500.00, and its account is added as Dr 500.00, so the voucher
        // balances as before.
        const int g = (c.base == "Receipt" || c.base == "Contra") ? -1 : 1;
        if (c.mode == kModeSingle) {
            std::int64_t sum = 0;
            for (AcctRow r : c.lines) {
                r.side = g > 0 ? "Dr" : "Cr";
                sum += parse_amount(r.amount);
                lines.push_back(r);
            }
            if (!c.account.empty()) {
                AcctRow r;
                r.side = g > 0 ? "Cr" : "Dr";
                r.ledger = c.account;
                r.amount = format_paise(sum, true);
                lines.push_back(r);
            }
        } else if (c.mode == kModeDouble) {
            lines = c.lines;
        } else if (c.mode == kModeInvoice && !c.party.empty()) {
            AcctRow r;
            r.side = e > 0 ? "Dr" : "Cr";
            r.ledger = c.party;
            r.amount = format_paise(c.amount, true);
            lines.push_back(r);
        }
        changed = changed || !lines.empty();
        break;
    }
    case kModeStockJnl:
        for (ItemRow r : c.items) {
            // Plain invoice items enter a stock journal as source rows; rows that already have
            // another role keep it.
            if (r.role == kRoleItem) r.role = kRoleSource;
            items.push_back(r);
        }
        changed = changed || !items.empty();
        break;
    default:
        break;
    }
    cur_key.clear();
    // Nothing carried over means nothing to lose, so the screen can be left without a question.
    // For a saved voucher switch_type sets this flag again afterwards.
    dirty = changed;
    focus_first();
}

}  // namespace classic
