// The Modern money form: a Payment-In, Payment-Out or paid Expense. Its
// fields and their lists (read once per form, again after a master is
// saved from it), the opening of a new or saved entry, the keys, the save
// (the voucher and its "qby." staff record in one savepoint; a new salary
// payment through the payroll), deleting, sharing and the card's layout.
#include "ui/modern/money_form.h"

#include <algorithm>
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
#include "platform/keys.h"
#include "print/entry/voucher_print.h"
#include "quick/conventions.h"
#include "quick/expense.h"
#include "quick/heads.h"
#include "quick/labels.h"
#include "quick/load.h"
#include "quick/masters.h"
#include "quick/meta.h"
#include "quick/money.h"
#include "ui/modern/config_form.h"
#include "ui/modern/doc_pieces.h"
#include "ui/modern/expense_form.h"
#include "ui/modern/hooks.h"
#include "ui/modern/journal_form.h"
#include "ui/modern/look.h"
#include "ui/modern/money_form_common.h"
#include "ui/modern/openers.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

// Fonts and button styles of the card.
constexpr int kFontLabel = 2, kFontTitle = 6;
constexpr int kPrimary = 0, kPlain = 3, kGreen = 4, kDanger = 5;

// These labels are both what the list shows and the values the code compares, as draw does to
// decide whether the bills appear. Any new use should go through the constants so that the two
// stay equal.
const char* const kPtypeInvoice = "Against invoices";
const char* const kPtypeAdvance = "Advance";
const char* const kPtypeAccount = "On account";

// Voucher 41 gives "qby.41". do_save writes the staff ledger's id under this key, add_fields reads
// it back on opening, and confirm_delete blanks it with the voucher.
std::string qby_key(std::int64_t voucher) { return "qby." + std::to_string(voucher); }

std::string title_of(const std::string& kind) {
    // Any kind other than "in" or "out" takes the expense title, while the rest of the form tests
    // for "expense" by name.
    if (kind == "in") return "Payment-In";
    if (kind == "out") return "Payment-Out";
    return "Expense";
}

}  // namespace

// ---- opening -------------------------------------------------------------------

MoneyForm::MoneyForm(App& a, const std::string& k, std::int64_t v, std::int64_t party) : kind(k), voucher(v) {
    attach(a);
    popup = true;
    popup_w = 900;
    popup_h = 660;
    Books& books = a.books;
    quick::Money m;
    // For a saved voucher the record decides the kind, and the one passed in is overwritten. This
    // has to come before title_of and add_fields, which choose the title, labels and lists by
    // kind.
    if (voucher != 0) {
        m = quick::load_money(books, voucher);
        kind = m.direction;
        branch = m.branch;
        tender = m.tender;
        number_ = m.number;
        history_ = quick::payment_history(books, voucher);
    } else {
        m.direction = kind;
        m.party = party;
        // A last entry date of 0 stands for "use the default date"; do_save stores that 0 when an
        // entry was made on the default date.
        m.date = a.last_entry_date != 0 ? a.last_entry_date : default_date(a);
    }
    title_text = title_of(kind);
    // A saved discount keeps its field even when the option is off. do_save stores 0 whenever
    // show_discount is false, so without the second test a mere re-save would wipe the discount.
    show_discount = cfg_on(a, config_scope(), "discount") || m.discount != 0;
    bill_options = cfg_on(a, config_scope(), "billwise");
    ref_option = cfg_on(a, config_scope(), "ref");
    by_option = cfg_on(a, config_scope(), "by");
    add_fields(m);

    party_changed(false);
    // The settlements are held in hundredths while the fields hold typed amounts, so 125050 is
    // shown as 1250.50. A bill that has no "al_" field on the form is passed over.
    for (const quick::Settle& s : m.bills)
        if (Field* f = kit.find("al_" + s.bill)) f->text = num_text(static_cast<double>(s.amount) / 100.0);
    // A payment recorded against one single bill settles it by the money and the discount
    // together: an amount of 90000 with a discount of 10000 puts 1000 in the bill's field. The
    // type is set to match, whatever add_fields chose.
    if (!m.bill.empty()) {
        if (Field* f = kit.find("al_" + m.bill)) f->text = num_text(static_cast<double>(m.amount + m.discount) / 100.0);
        if (Field* f = kit.find("ptype")) f->text = kPtypeInvoice;
    }

    want_save([this] { do_save(); });
    // Loading values is not an edit, so the flag is cleared after the last step that fills the
    // form.
    changed = false;
    if (voucher != 0)
        view_first();
    else
        kit.focus_key(m.party != 0 ? "amount" : "party");
}

void MoneyForm::add_fields(const quick::Money& m) {
    Books& books = app->books;
    const bool expense = kind == "expense";
    const auto add = [this](const std::string& key, FK kind_of, const std::string& label,
                             const std::string& text) -> Field& { return add_marked_field(*this, key, kind_of, label, text); };

    Field& party = add("party", expense ? FK_LIST_NEW : FK_LIST, expense ? "Expense category" : "Party",
                       m.party != 0 ? books.ledger_name(m.party) : std::string());
    party.id = m.party;
    if (expense) {
        party.placeholder = "Rent, Electricity, Salary ... (or type a new one)";
        party.list_title = "List of Expense Ledgers";
        party.create_label = "Create expense ledger";
        // The heads are read from the books at the first call and kept in head_opts_ until
        // head_read_ is cleared, so reopening the list does not read them again.
        party.options = [this] {
            if (!head_read_) {
                head_opts_.clear();
                for (const std::string& name : quick::expense_heads(app->books)) {
                    Option o;
                    o.label = name;
                    // A head with no ledger of that name keeps the option's default id. That does
                    // no harm to a save, since do_save finds the expense head by the field's text
                    // and not by its id.
                    if (const Ledger* l = app->books.ledger_by_name(name)) o.id = l->id;
                    head_opts_.push_back(std::move(o));
                }
                head_read_ = true;
            }
            return head_opts_;
        };
        party.create = [this](const std::string& name) {
            open_head_form(*app, false, name, [this](std::int64_t id) {
                // Dropping the flag makes the next opening read the new head. The id and text are
                // set by hand here, so changed must be set by hand too.
                head_read_ = false;
                if (Field* f = kit.find("party")) {
                    f->id = id;
                    f->text = app->books.ledger_name(id);
                }
                changed = true;
                kit.focus_key("amount");
            });
        };
    } else {
        party.placeholder = "Name or mobile no. (Alt+C: create)";
        party.list_title = "List of Ledgers (parties)  -  name or mobile no.";
        party.create_label = "Add Party";
        // Both callbacks serve the one list cached by parties(): the first shares it by pointer,
        // the second returns a copy.
        party.shared_options = [this] { return parties(); };
        party.options = [this] { return *parties(); };
        party.on_change = [this](Field&) { party_changed(true); };
        party.create = [this](const std::string& name) {
            open_party_form(*app, 0, name, [this](std::int64_t id) {
                // The cached lists were read before this party existed, so they are dropped first.
                // Writing id and text directly does not run the field's on_change, hence the
                // explicit party_changed call.
                reload_lists();
                if (Field* f = kit.find("party")) {
                    f->id = id;
                    f->text = app->books.ledger_name(id);
                }
                party_changed(true);
                kit.focus_key("amount");
            }, 0);
        };
        party.open = [this](std::int64_t id) {
            open_party_form(*app, id, "", [this, id](std::int64_t) {
                reload_lists();
                // facts() rereads only when the id differs from the cached one, and an edited
                // party keeps its id. Since party_id gives 0 for no party, -1 forces the mismatch.
                facts_.id = -1;  // its phone or group may have changed: read again now, not in a paint
                facts();
                Field* f = kit.find("party");
                // The name is refreshed only if the field still holds the party that was edited.
                if (f && f->id == id) f->text = app->books.ledger_name(id);
            }, 0);
        };
    }

    Field& amount = add("amount", FK_NUMBER, "Amount", m.amount != 0 ? num_text(static_cast<double>(m.amount) / 100.0) : "");
    amount.align = 'r';
    Field& disc = add("disc", FK_NUMBER, "Discount", m.discount != 0 ? num_text(static_cast<double>(m.discount) / 100.0) : "");
    disc.align = 'r';
    disc.placeholder = "0";

    // A new entry starts against invoices. A saved one with neither a type nor a single bill reads
    // as on account, and any other unrecognised type falls back to invoices.
    std::string ptype = kPtypeInvoice;
    if (m.payment_type == "advance")
        ptype = kPtypeAdvance;
    else if (m.payment_type == "account")
        ptype = kPtypeAccount;
    else if (voucher != 0 && m.bill.empty() && m.payment_type.empty())
        ptype = kPtypeAccount;
    Field& pt = add("ptype", FK_LIST, "Payment type", ptype);
    pt.panel = false;
    pt.relayout = true;
    pt.options = [] {
        std::vector<Option> out(3);
        out[0].label = kPtypeInvoice;
        out[0].hint = "pick the bills it pays";
        out[1].label = kPtypeAdvance;
        out[1].hint = "kept apart until set against a bill";
        out[2].label = kPtypeAccount;
        out[2].hint = "clears the oldest bills";
        return out;
    };

    // An entry without a recorded mode gets one from its account. The staff test comes first, so
    // an account that passes both tests reads as "Through staff". No account at all, as in a new
    // entry, gives Cash.
    std::string mode = m.mode;
    if (mode.empty()) {
        if (m.account != 0 && quick::is_staff_account(books, m.account))
            mode = "Through staff";
        else if (m.account != 0 && books.ledger_is_under(m.account, "Bank Accounts"))
            mode = "Bank Transfer";
        else
            mode = "Cash";
    }
    Field& md = add("mode", FK_LIST, "Mode", mode);
    md.panel = false;
    md.relayout = true;
    md.options = [this] { return mode_choices(); };
    md.on_change = [this](Field&) { mode_changed(); };

    // With no account recorded, the ledger named Cash is preset, which agrees with the Cash mode
    // chosen above for that case. If the books have no such ledger, the id stays 0.
    std::int64_t account = m.account;
    if (account == 0)
        if (const Ledger* cash = books.ledger_by_name("Cash")) account = cash->id;
    Field& ledger = add("ledger", FK_LIST, kind == "in" ? "Received in" : "Paid from", books.ledger_name(account));
    ledger.id = account;
    ledger.list_title = "Accounts";
    ledger.create_label = "Create";
    ledger.options = [this] { return account_choices(); };
    ledger.create = [this](const std::string& name) { create_account(name); };

    add("ref", FK_TEXT, "Cheque / UTR / ref. no.", m.reference);
    add("date", FK_DATE, "Date", date_text(m.date));
    add("note", FK_TEXT, "Description", m.narration);

    Field& by = add("by", FK_LIST, kind == "in" ? "Received by (staff)" : "Paid by (staff)", "");
    by.placeholder = "Optional";
    by.list_title = "Employees / Salesmen";
    by.create_label = "Add employee";
    if (voucher != 0) {
        // An absent or blank record converts to 0, meaning no staff. The ledger is looked up as
        // well, because the stored id is plain text and may name a ledger that no longer exists;
        // the field is then left empty.
        const std::int64_t staff = std::atoll(books.get_meta(qby_key(voucher), "").c_str());
        if (staff != 0 && books.ledger_by_id(staff)) {
            by.id = staff;
            by.text = books.ledger_name(staff);
        }
    }
    by.options = [this] {
        // Read once and kept like the expense heads; reload_lists clears the flag after a master
        // is saved.
        if (!staff_read_) {
            staff_opts_.clear();
            for (std::int64_t id : quick::employees(app->books)) {
                Option o;
                o.label = app->books.ledger_name(id);
                o.id = id;
                staff_opts_.push_back(std::move(o));
            }
            staff_read_ = true;
        }
        return staff_opts_;
    };
    by.create = [this](const std::string& name) { open_party_form(*app, 0, name, take_new("by"), 2); };
}

// Builds the callback that a master form runs with the id it saved. It drops the cached lists,
// puts the new record in the field named by key, then focuses that field and steps one further, so
// entry goes on after it. The key is captured by value because the callback runs after this call
// has returned.
SavedId MoneyForm::take_new(const std::string& key) {
    return [this, key](std::int64_t id) {
        reload_lists();
        if (Field* f = kit.find(key)) {
            f->id = id;
            f->text = app->books.ledger_name(id);
            kit.focus_key(key);
            kit.move_focus(+1);
        }
        changed = true;
    };
}

std::shared_ptr<const std::vector<Option>> MoneyForm::parties() {
    // The list is built on first need. It is held through a shared pointer, so when reload_lists
    // lets go of it, anyone still holding the old list can finish with it.
    if (!party_opts_) party_opts_ = shared_party_options(app);
    return party_opts_;
}

void MoneyForm::reload_lists() {
    // Nothing is read here; each list is fetched again when it is next asked for.
    party_opts_.reset();
    head_read_ = staff_read_ = accounts_read_ = false;
}

void MoneyForm::refresh() {
    std::int64_t disc = 0;
    try {
        disc = typed_paise(kit.value("disc"));
    } catch (const std::exception&) {
        disc = 1;  // a typed discount that does not read stays on screen to be mended
    }
    // Works out the option flags again, by the same rule as the constructor but from the discount
    // now typed. If 12.50 stands in the field and the option is switched off, the field stays, and
    // do_save still counts it.
    show_discount = cfg_on(*app, config_scope(), "discount") || disc != 0;
    bill_options = cfg_on(*app, config_scope(), "billwise");
    ref_option = cfg_on(*app, config_scope(), "ref");
    by_option = cfg_on(*app, config_scope(), "by");
}

// ---- accounts and modes ------------------------------------------------------------

void MoneyForm::load_accounts() {
    // mode_choices and account_choices both start here, so whichever list opens first does the
    // reading. The balances in the hints are therefore as they stood at that reading, until
    // reload_lists clears the flag.
    if (accounts_read_) return;
    Books& books = app->books;
    accounts_.clear();
    for (std::int64_t id : quick::money_accounts(books)) {
        Account a;
        a.id = id;
        a.name = books.ledger_name(id);
        a.cash = books.ledger_is_under(id, "Cash-in-Hand");
        a.staff = quick::is_staff_account(books, id);
        // The hint takes the first case that fits, but both flags are stored as found, and
        // account_choices filters by the flags and not by the hint. Bank details are loaded only
        // for accounts that are neither cash nor staff.
        if (a.cash) {
            a.hint = "Cash";
        } else if (a.staff) {
            a.hint = "staff account";
        } else {
            const quick::Bank bank = quick::load_bank(books, id);
            a.hint = bank.upi ? "UPI " + bank.upi_id : bank.account_no;
        }
        a.hint += "   " + money_text(all_dates_balance(books, id), true);
        accounts_.push_back(std::move(a));
    }
    accounts_read_ = true;
}

std::vector<Option> MoneyForm::mode_choices() {
    load_accounts();
    std::vector<Option> out;
    for (const std::string& mode : quick::pay_modes(false)) {
        Option o;
        o.label = mode;
        out.push_back(std::move(o));
    }
    // "Through staff" is offered only when at least one account is a staff account, so choosing it
    // cannot lead to an empty account list. The same wording is compared in account_choices and
    // create_account, so it must be changed everywhere together.
    if (std::any_of(accounts_.begin(), accounts_.end(), [](const Account& a) { return a.staff; })) {
        Option o;
        o.label = "Through staff";
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<Option> MoneyForm::account_choices() {
    load_accounts();
    const std::string& mode = kit.value("mode");
    std::vector<Option> out;
    for (const Account& a : accounts_) {
        // Cash offers the cash accounts and "Through staff" the staff ones. Any other mode, such
        // as "Bank Transfer" or "UPI / Merchant QR", offers the accounts that are neither, so a
        // new mode added to the list falls there without a change here.
        const bool keep = mode == "Cash" ? a.cash : mode == "Through staff" ? a.staff : !a.cash && !a.staff;
        if (!keep) continue;
        Option o;
        o.label = a.name;
        o.hint = a.hint;
        o.id = a.id;
        out.push_back(std::move(o));
    }
    return out;
}

// Keeps the account in step with the mode. Going from Cash to Bank Transfer replaces the cash
// ledger by the first bank offered, while going from one bank mode to another leaves the chosen
// bank alone. When the mode has no accounts, id and text are both cleared, so no account of the
// old mode can be saved.
void MoneyForm::mode_changed() {
    changed = true;
    const std::vector<Option> offered = account_choices();
    Field* f = kit.find("ledger");
    if (!f) return;
    if (offered.empty()) {
        f->id = 0;
        f->text.clear();
        return;
    }
    for (const Option& o : offered)
        if (o.id == f->id) return;
    f->id = offered.front().id;
    f->text = offered.front().label;
}

// The mode decides which form opens, and take_new puts the saved account in the ledger field. For
// Cash no form opens and the field stays as it was.
void MoneyForm::create_account(const std::string& name) {
    const std::string mode = kit.value("mode");
    SavedId done = take_new("ledger");
    if (mode == "Through staff")
        open_party_form(*app, 0, name, std::move(done), 3);
    else if (mode == "Cash")
        app->show_message("Cash needs no new account");
    else
        open_bank_form(*app, 0, name, mode == "UPI / Merchant QR", std::move(done));
}

// ---- the party ------------------------------------------------------------------------

std::int64_t MoneyForm::party_id() {
    const Field* f = kit.find("party");
    // Blank text counts as no party, because the field may still carry the id of an earlier pick
    // after its text has been erased.
    if (!f || trim(f->text).empty()) return 0;
    return f->id;
}

// Gives what the form needs to know of the chosen party, cached by id, because draw asks at every
// paint and the books should not be read each time. The reference points at the member, so its
// contents change once another party is chosen.
const MoneyForm::PartyFacts& MoneyForm::facts() {
    const std::int64_t id = kind == "expense" ? 0 : party_id();
    if (facts_.id == id) return facts_;
    Books& books = app->books;
    // Everything is reset first, so a party that has no ledger shows nothing of the one before it:
    // exists stays false and the phone empty. The id is kept even then, which saves looking it up
    // again.
    facts_ = PartyFacts{};
    facts_.id = id;
    const Ledger* l = id != 0 ? books.ledger_by_id(id) : nullptr;
    if (l) {
        facts_.exists = true;
        facts_.billwise = l->billwise || books.is_party(id);
        facts_.employee = quick::is_employee(books, id) && books.ledger_is_under(id, "Employees");
        facts_.balance = all_dates_balance(books, id);
        facts_.phone = l->phone;
    }
    return facts_;
}

// ---- keys ------------------------------------------------------------------------------

bool MoneyForm::on_key(const Key& k) {
    // The keys shared by the entry forms come first; F12 is looked at only if they leave the key
    // alone.
    if (entry_keys(*this, k)) return true;
    if (k.ch == 0 && k.vk == plat::VK_F12 && !k.ctrl && !k.alt) {
        open_config_form(*app, config_scope());
        return true;
    }
    return false;
}

// ---- saving -------------------------------------------------------------------------------

void MoneyForm::do_save() {
    try {
        Books& books = app->books;
        // Everything the save writes, the expense head it may make and the
        // staff record included, stands or falls together.
        quick::Savepoint sp(books);
        quick::Money m;
        m.id = voucher;
        m.direction = kind;
        m.branch = branch;
        m.tender = tender;
        if (kind == "expense")
            m.party = quick::expense_head(books, kit.value("party"));
        else
            m.party = party_id();
        m.amount = typed_paise(kit.value("amount"));
        // A discount that is not on show counts as 0, and its text is not even parsed, so it
        // cannot refuse the save. The reference below follows its option in the same way.
        m.discount = show_discount ? typed_paise(kit.value("disc")) : 0;
        if (const Field* f = kit.find("ledger")) m.account = f->id;
        m.date = parse_date_text(kit.value("date"), default_date(*app));
        m.narration = trim(kit.value("note"));
        m.mode = kit.value("mode");
        m.reference = ref_option ? trim(kit.value("ref")) : std::string();
        // An expense settles no bills, so its allocations stay empty.
        if (kind != "expense") collect_allocations(m);

        // Only a new salary payment goes through the payroll; a saved voucher that is changed
        // takes the ordinary path below, whoever it pays.
        if (voucher == 0 && salary_mode()) {
            save_salary(m);
            sp.commit();
            return;
        }
        // A changed voucher keeps the number it was loaded with; for a new one the number is left
        // unset for save_money.
        if (voucher != 0) m.number = number_;
        const std::int64_t id = quick::save_money(books, m);
        const Field* by = kit.find("by");
        // The staff field counts only with its option on, a picked id and text that has not been
        // erased. In any other case a blank is written, which replaces an earlier record and is
        // read back as no staff.
        const bool staff = by_option && by && by->id != 0 && !trim(by->text).empty();
        books.set_meta(qby_key(id), staff ? std::to_string(by->id) : std::string());
        sp.commit();

        // The default date is remembered as 0, so the next new entry follows the default even if
        // that changes. Another date is kept as it is and offered again.
        app->last_entry_date = m.date == default_date(*app) ? 0 : m.date;
        saved_and_closed(*this, title_text + " of " + money_text(m.amount) + " saved");
    } catch (const std::exception& ex) {
        refuse_save(*this, ex);
    }
}

// A new payment to an employee: the salary months it covers, then the rest
// as an advance, all in the caller's savepoint.
void MoneyForm::save_salary(const quick::Money& m) {
    Books& books = app->books;
    // Amounts are whole hundredths, so 1 is the least accepted. The throw lands in do_save's
    // catch, which leaves the savepoint uncommitted.
    if (m.amount < 1) throw std::runtime_error("Enter the amount");
    const Field* by = kit.find("by");
    SalaryPayment pay;
    pay.employee = m.party;
    pay.date = m.date;
    pay.paid_from = m.account;
    pay.through = by && by->id != 0 && !trim(by->text).empty() ? by->id : 0;
    pay.reference = m.reference;
    pay.note = m.narration;
    std::int64_t remaining = m.amount;
    bool months = false;
    // The money goes to the months in the order listed, each getting no more than is left. With
    // 1000000 paid against 700000 and 600000, the first month gets 700000 and the second 300000.
    // With 1500000 both are paid in full, and the remaining 200000 becomes the advance below.
    for (const quick::Settle& s : m.bills) {
        if (s.bill.rfind("sal:", 0) != 0) continue;
        const std::int64_t part = std::min(s.amount, remaining);
        if (part <= 0) continue;
        // The month is the number after the four characters of "sal:".
        pay.month = std::atoi(s.bill.c_str() + 4);
        pay.amount = part;
        pay_salary(books, pay);
        remaining -= part;
        months = true;
    }
    // Month 0 stands for an advance. With no month paid, the whole amount goes here; otherwise
    // only what the months left over, and nothing when they used it up.
    if (!months || remaining >= 1) {
        pay.month = 0;
        pay.amount = remaining;
        pay_salary(books, pay);
    }
    app->last_entry_date = m.date == default_date(*app) ? 0 : m.date;
    std::string message = "Salary paid to " + books.ledger_name(m.party) + ": " + money_text(m.amount);
    if (!months)
        message += " (as advance)";
    else if (remaining >= 1)
        message += ", " + money_text(remaining) + " as advance";
    saved_and_closed(*this, message);
}

// ---- deleting, sharing -------------------------------------------------------------------

void MoneyForm::confirm_delete() {
    delete_entry(*this, voucher_delete_question(app->books, {voucher}, "Delete this " + title_text + "?"), [this] {
        Books& books = app->books;
        // The voucher and its staff record go in one savepoint, so a failure between the two
        // cannot leave a record for a deleted voucher.
        quick::Savepoint sp(books);
        quick::drop_payment(books, voucher);
        books.set_meta(qby_key(voucher), "");
        sp.commit();
    });
}

void MoneyForm::share() {
    Books& books = app->books;
    // The amount and date are taken from the fields as they stand on screen, while the number and
    // the related entries are those loaded at opening. An amount that does not parse is sent as 0
    // and does not stop the sharing.
    std::int64_t amount = 0;
    try {
        amount = typed_paise(kit.value("amount"));
    } catch (const std::exception&) {
    }
    std::string text = "*" + books.company.name + "*\n" + title_text + " No. " + number_ + " dated " +
                       kit.value("date") + "\nAmount: " + money_text(amount) + "\n";
    for (const std::string& line : history_) text += line + "\n";
    text += "\nThank you!";
    // For an expense facts() uses id 0, so exists is false and an empty phone is passed on.
    share_whatsapp(*app, facts().exists ? facts().phone : std::string(), text, "");
}

// ---- drawing -----------------------------------------------------------------------------

void MoneyForm::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = card_rect(rc);
    const int x0 = card.x1, y0 = card.y1, W = card.width(), R = card.x2, B = card.y2;
    // H is half the inner width and T a third of it, less two gaps of 16. At the usual 900 wide, H
    // is 422 and T is 270. The party field then runs from 28 to 442 and the amount from 458 to
    // 872, which is 28 short of the edge.
    const int H = (W - 56) / 2, T = (W - 88) / 3;
    const bool expense = kind == "expense";

    p.text(x0 + 28, y0 + 22, W - 56, 30, title_text, theme::text, kFontTitle, 'l');
    place_chip(kit, p, app, R - 28, y0 + 24, branch, tender, changed);
    kit.draw_field(p, "party", x0 + 28, y0 + 68, H - 8, 34);

    // A positive balance is money to receive and a negative one money to pay; zero gets neither
    // word and stays muted.
    if (!expense && party_id() != 0) {
        const std::int64_t bal = facts().balance;
        std::string text = "Balance: " + money_text(bal);
        std::uint32_t colour = theme::muted;
        if (bal > 0) {
            text += " to receive";
            colour = good_colour();
        } else if (bal < 0) {
            text += " to pay";
            colour = bad_colour();
        }
        p.text(x0 + 28, y0 + 124, H, 18, text, colour, kFontLabel, 'l');
    }

    if (show_discount) {
        // Amount and discount share the right half. With H at 422, D is 199: the amount spans 458
        // to 657 and the discount 673 to 872, ending where the lone amount field would.
        const int D = (H - 24) / 2;
        kit.draw_field(p, "amount", x0 + 28 + H + 8, y0 + 68, D, 34);
        kit.draw_field(p, "disc", x0 + 28 + H + D + 24, y0 + 68, D, 34);
    } else {
        kit.draw_field(p, "amount", x0 + 28 + H + 8, y0 + 68, H - 8, 34);
    }

    // Y is the top of the mode row, and the rows below are placed from it. It moves down 70 for
    // the payment type, then by the height draw_bills gives back plus 12. On a card 660 high, the
    // bills are offered 222 pixels.
    int Y = y0 + 148;
    if (bill_wise()) {
        kit.draw_field(p, "ptype", x0 + 28, y0 + 148, 260, 34);
        Y = y0 + 218;
        if (kit.value("ptype") == kPtypeInvoice) {
            draw_summary(p, x0, y0, W);
            // The mode and date rows (108) and the buttons (76) keep their room.
            Y += draw_bills(p, x0, y0, W, B - 76 - 108 - 12 - 24 - Y) + 12;
        }
    }

    kit.draw_field(p, "mode", x0 + 28, Y, T, 34);
    kit.draw_field(p, "ledger", x0 + 28 + T + 16, Y, T, 34);
    if (ref_option && kit.value("mode") != "Cash") kit.draw_field(p, "ref", x0 + 28 + 2 * T + 32, Y, T, 34);

    kit.draw_field(p, "date", x0 + 28, Y + 74, T, 34);
    // Without the staff field, the description takes two columns and the gap between them: 556
    // pixels when T is 270.
    if (expense) {
        kit.draw_field(p, "note", x0 + 28 + T + 16, Y + 74, 2 * T + 16, 34);
    } else if (by_option) {
        kit.draw_field(p, "by", x0 + 28 + T + 16, Y + 74, T, 34);
        kit.draw_field(p, "note", x0 + 28 + 2 * T + 32, Y + 74, T, 34);
    } else {
        kit.draw_field(p, "note", x0 + 28 + T + 16, Y + 74, 2 * T + 16, 34);
    }

    if (!history_.empty()) {
        p.text(x0 + 28, Y + 148, W - 56, 20, "RELATED ENTRIES", theme::muted, 3, 'l');
        int y = Y + 170;
        for (const std::string& line : history_) {
            // The list stops before the strip kept for the buttons, and further lines are left
            // out. On a card 660 high without the payment type row, 13 lines fit.
            if (y + 19 >= B - 76) break;
            p.text(x0 + 36, y, W - 64, 20, line, theme::text, kFontLabel, 'l');
            y += 20;
        }
    }

    kit.button(p, R - 168, B - 66, 140, 42, "Save", kPrimary, [this] { do_save(); });
    kit.button(p, R - 288, B - 66, 110, 42, kit.view ? "Close" : "Cancel", kPlain, [this] { back(); });
    // These three act on a stored voucher, so a new entry, whose id is 0, does not get them.
    if (voucher != 0) {
        kit.button(p, x0 + 28, B - 66, 100, 42, "Delete", kDanger, [this] { confirm_delete(); });
        kit.button(p, x0 + 138, B - 66, 100, 42, "Print", kPlain, [this] { prt::print_voucher_now(*app, voucher); });
        kit.button(p, x0 + 248, B - 66, 120, 42, "WhatsApp", kGreen, [this] { share(); });
    }
}

// ---- the hooks ----------------------------------------------------------------------------

namespace {

// Refuses with the role's message when the right is missing.
bool may_enter(App& app, const std::string& right) {
    try {
        app.require_right(right);
        return true;
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
        return false;
    }
}

}  // namespace

void install_money_forms() {
    install_expense_form();
    // Stores the openers that other screens call through hooks(), so this must run before any of
    // them is used. The right is checked before the form is built, because the constructor already
    // reads the voucher from the books.
    hooks().new_money = [](App& app, const std::string& kind, std::int64_t id, std::int64_t party) {
        if (!may_enter(app, kind == "expense" ? "expenses" : "payments")) return;
        try {
            // The constructor can throw, for instance when the voucher fails to load. The
            // exception comes before push is entered, so no half-built form reaches the screen
            // stack and the user sees the message instead.
            app.push(std::make_unique<MoneyForm>(app, kind, id, party));
        } catch (const std::exception& ex) {
            app.show_message(ex.what(), true);
        }
    };
    hooks().new_journal = [](App& app, bool transfer, std::int64_t id) {
        // Journals and transfers ask for the same right as payments.
        if (!may_enter(app, "payments")) return;
        try {
            open_journal(app, transfer, id);
        } catch (const std::exception& ex) {
            app.show_message(ex.what(), true);
        }
    };
}

}  // namespace mui
