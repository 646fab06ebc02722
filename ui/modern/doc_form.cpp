// The quick document form: its option switches, header fields and their
// starting values, the collecting of the quick record from the fields, the
// recalculation, the save (with the referrer list in the same savepoint),
// the keys, the refresh, the opener and the hook that opens it.
#include "ui/modern/doc_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "app/app.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "print/entry/voucher_print.h"
#include "quick/conventions.h"
#include "quick/doc.h"
#include "quick/labels.h"
#include "quick/load.h"
#include "quick/meta.h"
#include "quick/numbering.h"
#include "quick/save_doc.h"
#include "books/states.h"
#include "ui/modern/config_form.h"
#include "ui/modern/helpers.h"
#include "ui/modern/hooks.h"
#include "ui/modern/openers.h"
#include "ui/modern/text.h"
#include "foundation/disk_fault.h"

namespace mui {

namespace {

const char* number_label(quick::Kind kind) {
    if (kind == quick::kSale) return "Invoice No.";
    if (kind == quick::kPurchase) return "Bill No.";
    return "Return No.";
}

// Money as the form's number fields show it: empty for 0.
std::string money_field(std::int64_t paise) {
    // The amount is divided by 100, so 12550 paise is shown as 125.5. The result is display text;
    // parse_paise turns it back when the form is read.
    return paise == 0 ? std::string() : num_text(static_cast<double>(paise) / 100.0);
}

// The lines of a text kept in meta, without carriage returns.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The test is <= so that the piece after the last newline is also taken. An empty text
    // therefore gives one empty line, and a text ending in a newline gives an empty last line;
    // callers have to cope with blank entries.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

std::vector<Option> no_yes() { return {{"No", "", 0, ""}, {"Yes", "", 0, ""}}; }

// Paise of a money field, 0 when it does not read (the figures shown while
// typing; the save reads strictly).
std::int64_t loose_paise(const std::string& text) {
    // parse_paise reports bad text by throwing. The exception is swallowed here because a
    // half-typed amount is normal while the user is still in the field.
    try {
        return parse_paise(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// Brings a 128-bit sum back to 64 bits. The limit lies a little under the largest 64-bit value and
// is the same on both sides, so a huge sum stops at the limit instead of wrapping to the opposite
// sign.
std::int64_t clamp_wide(__int128 v) {
    const __int128 top = static_cast<__int128>(9'000'000'000'000'000'000LL);
    return static_cast<std::int64_t>(std::max(-top, std::min(top, v)));
}

// A failed read of one field: the message names the text, the key says
// where the focus goes.
struct FieldError : std::runtime_error {
    // The key travels with the message so that save can focus the field at fault before the
    // message is shown.
    FieldError(const std::string& message, std::string field) : std::runtime_error(message), key(std::move(field)) {}
    std::string key;
};

// The fields of a kit by key (first of each), for reading many at once.
class FieldIndex {
public:
    explicit FieldIndex(Kit& kit) {
        // emplace keeps the first entry for a repeated key. The map holds pointers into
        // kit.fields, so an index must not outlive any adding or removing of fields; collect
        // builds a new one on each call.
        for (Field& f : kit.fields) map_.emplace(f.key, &f);
    }
    Field* find(const std::string& key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : it->second;
    }
    std::string text(const std::string& key) const {
        const Field* f = find(key);
        return f ? trim(f->text) : std::string();
    }
    // The field's picked id while its text is not blank.
    std::int64_t id(const std::string& key) const {
        // Clearing a field's text does not reset its id, so a blank text has to count as nothing
        // picked. Without this test an erased party or item would still be saved.
        const Field* f = find(key);
        return f && !trim(f->text).empty() ? f->id : 0;
    }
    double number(const std::string& key) const {
        const std::string t = text(key);
        double v = 0;
        // Strict reading: text that is not a number stops the whole collect, unlike loose_number,
        // which turns it into 0.
        if (!read_number_text(t, v)) throw FieldError("Not a number: " + t, key);
        return v;
    }
    std::int64_t paise(const std::string& key) const {
        const std::string t = text(key);
        try {
            return parse_paise(t);
        } catch (const std::exception& e) {
            // The parser's own message is kept and only the field key is added.
            throw FieldError(e.what(), key);
        }
    }

private:
    std::unordered_map<std::string, Field*> map_;
};

}  // namespace

// For figures that are shown or compared while typing, where unreadable text may count as 0.
// Values to be saved go through FieldIndex::number instead.
double loose_number(const std::string& text) {
    double v = 0;
    return read_number_text(trim(text), v) ? v : 0;
}

// The name under which this kind of document keeps its options; load_options reads with it and F12
// opens the settings with it, so both must use the same words.
const char* DocForm::scope() const {
    switch (kind) {
    case quick::kPurchase: return "purchase";
    case quick::kSaleReturn: return "salert";
    case quick::kPurchaseReturn: return "purrt";
    default: return "sale";
    }
}

bool DocForm::sale_side() const { return kind == quick::kSale || kind == quick::kSaleReturn; }

// Rebuilds the switches from the settings. An option joined with a used flag stays on when the
// opened voucher has data for it, even if the setting is now off; otherwise collect would leave
// that data out and the next save would lose it.
void DocForm::load_options() {
    App& a = *app;
    const std::string s = scope();
    const auto on = [&](const char* key) { return cfg_on(a, s, key); };
    Switches n;
    n.auto_number = cfg_value(a, s, "numbering") != "Manual";
    n.prefix = trim(cfg_value(a, s, "prefix"));
    // The setting's answer "No" means no prefix, so it must not be taken as a series called No.
    if (n.prefix == "No") n.prefix.clear();
    n.series = on("series") || used.series;
    n.rate_incl = on("rate_incl");
    n.disc_pct = on("disc_pct") || used.disc_pct;
    n.disc_amt = on("disc_amt") || used.disc_amt;
    n.zero_rate = on("zero_rate");
    n.bill_disc = on("bill_disc") || used.bill_disc;
    n.place = on("place") || used.place;
    n.ref = on("ref") || used.ref;
    n.note = on("note");
    n.salesman = on("salesman") || used.salesman;
    n.referred = on("referred") || used.referred;
    // The setting counts for sales only, but a voucher that already carries finance details keeps
    // the section whatever its kind.
    n.finance = (kind == quick::kSale && on("finance")) || used.finance;
    n.exchange = kind == quick::kSale && on("exchange");
    n.print_after = on("print_after");
    // The switches are built in a local and assigned in one go, so sw never holds a mix of old and
    // new settings.
    sw = n;
}

// Builds the form in a fixed order: options, document, fields, figures, focus. load_options works
// through app and so comes after attach. An id of 0 means a new document; any other id is loaded
// from the books.
DocForm::DocForm(App& a, quick::Kind k, std::int64_t id) : kind(k), voucher_id(id), lists(&a) {
    attach(a);
    used.note = false;
    load_options();
    title_text = std::string(quick::kind_name(kind)) + (id == 0 ? " - New" : "");
    quick::Doc doc;
    doc.kind = kind;
    if (id != 0) {
        doc = quick::load_doc(a.books, id);
        branch = doc.branch;
        tender = doc.tender;
        // These flags record which optional parts the stored voucher uses, and they must be set
        // before load_options runs again below.
        used.series = !doc.series.empty();
        used.referred = !doc.referred_by.empty();
        used.finance = doc.finance;
        used.salesman = doc.salesman != 0;
        used.bill_disc = doc.bill_discount != 0;
        used.ref = !doc.reference.empty();
        used.place = !doc.place_of_supply.empty();
        for (const quick::Line& l : doc.lines) {
            // One line with a discount is enough to keep the column for the whole document.
            used.disc_pct = used.disc_pct || l.discount_pct != 0;
            used.disc_amt = used.disc_amt || l.discount_amount != 0;
        }
        load_options();
        // A stored EMI counts as typed by the user, so recalc will not replace it with its own
        // figure.
        emi_by_hand = doc.emi_amount != 0;
        // A stored place of supply is one that differed from the party's state, because collect
        // clears it otherwise. It must therefore survive a change of party.
        place_by_hand = !doc.place_of_supply.empty();
    } else {
        // A new document continues with the date of the last entry if one was remembered; 0 means
        // there is none and the default date applies.
        doc.date = a.last_entry_date != 0 ? a.last_entry_date : default_date(a);
        doc.number = sw.prefix.empty() ? quick::next_number(a.books, kind)
                                       : quick::next_doc_number(a.books, kind, sw.prefix);
    }
    add_header(doc);
    for (const quick::Line& l : doc.lines) add_row(&l);
    // One blank row follows the stored lines for the next item. It comes back from collect as a
    // line with item 0, which save accepts as long as another line has an item.
    add_row(nullptr);
    {
        // The note is added between the item rows and the payment rows, which gives it that place
        // in the order of the fields.
        Field f;
        f.key = "note";
        f.label = "Description";
        f.placeholder = "Add a note (shown on the invoice)";
        f.text = doc.narration;
        f.on_change = [this](Field&) { changed = true; };
        kit.fields.push_back(std::move(f));
    }
    for (const quick::PayLine& pl : doc.payments) add_pay(&pl);
    add_pay(nullptr);
    want_save([this] { save(0); });
    recalc();
    // The first recalc may have left a message about a field the user has not yet touched, so the
    // form is opened without it and as unchanged.
    kit.error.clear();
    changed = false;
    if (id != 0) {
        view_first();
    } else if (sw.series) {
        kit.focus_key("series");
    } else {
        kit.focus_key(sw.auto_number ? "party" : "number");
    }
}

void DocForm::add_header(const quick::Doc& doc) {
    App* a = app;
    Books& b = a->books;
    // Appends a field and hands back a reference for further settings. Each reference below is
    // finished with before the next field is added, and the callbacks look fields up by key
    // instead of keeping it.
    const auto add = [this](const char* key, const std::string& label, FK kind, const std::string& text) -> Field& {
        Field f;
        f.key = key;
        f.label = label;
        f.kind = kind;
        f.text = text;
        if (kind == FK_NUMBER) f.align = 'r';
        return kit.fields.push_back(std::move(f));
    };
    const auto mark = [this](Field&) { changed = true; };
    // For fields that affect the totals, the finance amount or the EMI; the others only mark the
    // form as changed.
    const auto mark_recalc = [this](Field&) {
        changed = true;
        recalc();
    };

    Field& series = add("series", "Series", FK_LIST_NEW, doc.series.empty() ? "Default" : doc.series);
    series.panel = false;
    series.options = [this] {
        std::vector<Option> out = {{"Default", "the usual numbering", 0, ""}};
        for (const std::string& s : quick::series_list(app->books, kind))
            out.push_back({s, "next: " + quick::next_doc_number(app->books, kind, s), 0, ""});
        return out;
    };
    series.on_change = [this](Field& f) {
        changed = true;
        // A voucher that is already saved keeps its number when its series is changed; only a new
        // document is shown the next number of the chosen series.
        if (voucher_id != 0) return;
        const std::string s = trim(f.text);
        if (Field* num = kit.find("number"))
            num->text = quick::next_doc_number(app->books, kind, lower(s) == "default" ? std::string() : s);
    };

    Field& number = add("number", std::string(number_label(kind)) + (sw.auto_number ? "  (auto)" : ""), FK_TEXT,
                        doc.number);
    number.read_only = sw.auto_number;
    number.on_change = mark;

    Field& party = add("party", sale_side() ? "Customer" : "Supplier", FK_LIST, b.ledger_name(doc.party));
    party.id = doc.party;
    party.placeholder = "Name or mobile no.  (End of List: walk-in, paid in full)";
    party.list_title = "List of Ledgers (parties)  -  name or mobile no.";
    party.create_label = "Add Party";
    party.options = [this] { return lists.parties(); };
    party.shared_options = [this] { return lists.shared_parties(); };
    party.on_change = [this](Field&) { party_changed(); };
    party.create = [this, a](const std::string& typed) {
        open_party_form(*a, 0, typed, [this, a](std::int64_t nid) {
            if (Field* f = kit.find("party")) {
                // Text and id are set together, since the id counts only while the text is not
                // blank. party_changed follows because it finds the ledger through this id.
                f->text = a->books.ledger_name(nid);
                f->id = nid;
            }
            party_changed();
            kit.focus_key("party");
            kit.move_focus(+1);
        });
    };
    party.open = [this, a](std::int64_t pid) {
        open_party_form(*a, pid, "", [this, a](std::int64_t nid) {
            Field* f = kit.find("party");
            // The name is refreshed only if the field still holds the ledger that was opened.
            // party_changed runs in either case, so an edited phone or state reaches the form.
            if (f && f->id == nid) f->text = a->books.ledger_name(nid);
            party_changed();
        });
    };

    Field& phone = add("phone", "Phone", FK_TEXT, "");
    // Display only: recalc fills it from the party's ledger and collect never reads it.
    phone.read_only = true;

    add("date", "Date", FK_DATE, date_text(doc.date)).on_change = mark_recalc;
    add("ref", kind == quick::kPurchase ? "Supplier's bill no." : "Reference / PO No.", FK_TEXT, doc.reference)
        .on_change = mark;

    // The state shown is the document's own if it has one, then the party's, then the company's.
    // An empty stored value thus means the usual place, and collect keeps it that way.
    std::string place = doc.place_of_supply;
    if (place.empty()) {
        const Ledger* l = b.ledger_by_id(doc.party);
        place = l && !trim(l->state).empty() ? l->state : b.company.state;
    }
    Field& pos = add("place", "Place of supply", FK_LIST, place);
    pos.list_title = "States";
    pos.options = [] {
        std::vector<Option> out;
        for (const std::string& s : state_names()) out.push_back({s, "", 0, ""});
        return out;
    };
    pos.on_change = [this](Field& f) {
        const Ledger* l = app->books.ledger_by_id(kit.find("party") ? kit.find("party")->id : 0);
        const std::string own = l && !trim(l->state).empty() ? l->state : app->books.company.state;
        // The place counts as chosen by hand only while it differs from the usual state, ignoring
        // case and outer spaces. Typing the usual state again lets the field follow the party once
        // more.
        place_by_hand = lower(trim(f.text)) != lower(trim(own));
        changed = true;
        recalc();
    };

    Field& salesman = add("salesman", "Salesman", FK_LIST, b.ledger_name(doc.salesman));
    salesman.id = doc.salesman;
    salesman.list_title = "Employees / Salesmen";
    salesman.create_label = "Add employee";
    salesman.options = [this] {
        std::vector<Option> out;
        for (std::int64_t e : quick::employees(app->books)) {
            const Ledger* l = app->books.ledger_by_id(e);
            // An employee id without a ledger is left out, so the list may be shorter than the one
            // returned.
            if (l) out.push_back({l->name, l->phone, e, ""});
        }
        return out;
    };
    salesman.on_change = mark;
    salesman.create = [this, a](const std::string& typed) {
        open_party_form(*a, 0, typed, [this, a](std::int64_t nid) {
            if (Field* f = kit.find("salesman")) {
                f->text = a->books.ledger_name(nid);
                f->id = nid;
            }
            changed = true;
            kit.focus_key("salesman");
            kit.move_focus(+1);
        }, 2);
    };

    Field& refby = add("refby", "Referred by", FK_LIST, doc.referred_by.empty() ? "No" : "Yes");
    refby.panel = false;
    refby.relayout = true;
    refby.options = no_yes;
    refby.on_change = mark;

    Field& refwho = add("refwho", "Who referred", FK_LIST_NEW, doc.referred_by);
    refwho.placeholder = "Customer or a name";
    refwho.list_title = "Customers / referred before";
    refwho.options = [this] {
        std::vector<Option> out;
        // Names are compared in lower case, so "Ravi" and "ravi" appear once, in the spelling
        // stored first. Parties follow, without those already listed as referrers.
        std::vector<std::string> seen;
        for (const std::string& line : split_lines(app->books.get_meta("qreflist", ""))) {
            const std::string name = trim(line);
            if (name.empty() || std::find(seen.begin(), seen.end(), lower(name)) != seen.end()) continue;
            seen.push_back(lower(name));
            out.push_back({name, "referred before", 0, ""});
        }
        for (const Option& o : lists.parties())
            if (std::find(seen.begin(), seen.end(), lower(o.label)) == seen.end()) out.push_back(o);
        return out;
    };
    refwho.on_change = mark;

    Field& fin = add("fin", "Finance sale", FK_LIST, doc.finance ? "Yes" : "No");
    fin.panel = false;
    fin.relayout = true;
    fin.options = no_yes;
    fin.on_change = mark_recalc;

    std::string fco_name;
    if (doc.finance_company != 0) fco_name = b.ledger_name(doc.finance_company);
    Field& fco = add("fco", "Finance company", FK_LIST, fco_name);
    fco.id = doc.finance_company;
    fco.list_title = "Finance companies";
    fco.create_label = "Add finance company";
    fco.options = [this] { return pay_account_options("Finance"); };
    fco.on_change = mark_recalc;
    fco.create = [this, a](const std::string& typed) {
        open_party_form(*a, 0, typed, [this, a](std::int64_t nid) {
            try {
                // The new ledger has to be marked as a finance company as a separate step. If that
                // fails, the message is shown and the ledger is still put into the field.
                quick::set_finance_company(a->books, nid, true);
            } catch (const std::exception& e) {
                a->show_message(e.what(), true);
            }
            // The lists are dropped after the marking so that they are built again with the new
            // company.
            lists.drop();
            if (Field* f = kit.find("fco")) {
                f->text = a->books.ledger_name(nid);
                f->id = nid;
            }
            changed = true;
            recalc();
            kit.focus_key("fref");
        }, 1);
    };
    add("fref", "Loan / DO No.", FK_TEXT, doc.loan_number).on_change = mark;
    Field& fdown = add("fdown", "Down payment", FK_NUMBER, money_field(doc.down_payment));
    fdown.placeholder = "0";
    fdown.on_change = mark_recalc;
    add("fmon", "EMIs (months)", FK_NUMBER, doc.emi_months == 0 ? "" : std::to_string(doc.emi_months)).on_change =
        mark_recalc;
    add("femi", "EMI amount", FK_NUMBER, money_field(doc.emi_amount)).on_change = [this](Field& f) {
        // Any text, even 0, stops the automatic EMI. Clearing the field gives it back to recalc,
        // which fills it the next time another change runs it.
        emi_by_hand = !trim(f.text).empty();
        changed = true;
    };
    add("fchg", "File charge", FK_NUMBER, money_field(doc.file_charge)).on_change = mark;
    Field& bdisc = add("bdisc", "", FK_NUMBER, money_field(doc.bill_discount));
    bdisc.placeholder = "0";
    bdisc.on_change = mark_recalc;
}

int DocForm::index_of(const std::string& key) const {
    for (std::size_t i = 0; i < kit.fields.size(); ++i)
        if (kit.fields[i].key == key) return static_cast<int>(i);
    return -1;
}

// Both the option and the answer count: a "Yes" left in the field has no effect while the finance
// option is off.
bool DocForm::is_finance() { return sw.finance && trim(kit.value("fin")) == "Yes"; }

// Turns the fields into a document without changing any of them, so recalc can call it after every
// edit and save can use the same reading. Text that is not a number or amount throws a FieldError;
// missing items or a missing finance company are left for save to check.
quick::Doc DocForm::collect() {
    Books& b = app->books;
    const FieldIndex fx(kit);
    quick::Doc d;
    d.kind = kind;
    d.id = voucher_id;
    d.branch = branch;
    d.tender = tender;
    d.party = fx.id("party");
    d.date = parse_date_text(fx.text("date"), default_date(*app));
    d.number = fx.text("number");
    // Here and below, a field whose option is off is saved as empty or 0, whatever text it holds.
    d.reference = sw.ref ? fx.text("ref") : std::string();
    d.narration = fx.text("note");
    if (sw.place) {
        const Ledger* l = b.ledger_by_id(d.party);
        const std::string own = l && !trim(l->state).empty() ? l->state : b.company.state;
        d.place_of_supply = fx.text("place");
        // The usual state is stored as empty, so only a real departure from it is kept. The
        // constructor relies on this when it sets place_by_hand.
        if (lower(d.place_of_supply) == lower(trim(own))) d.place_of_supply.clear();
    }
    // item_rows holds the numbers used in the field keys, not positions, and its order becomes the
    // order of the lines. Blank rows are included.
    for (int n : item_rows) {
        quick::Line line;
        const std::string ik = row_key("i", n);
        line.item = fx.id(ik);
        const StockItem* item = b.item_by_id(line.item);
        double price = fx.number(row_key("p", n));
        // With tax-inclusive prices the tax is taken out, since the line keeps the rate before
        // tax: 1180 at 18 percent becomes 1180 / 1.18 = 1000. Without a known item there is no tax
        // rate, and the price stays as typed.
        if (sw.rate_incl && item) price /= 1.0 + item->gst_rate / 100.0;
        line.rate = price;
        line.quantity = fx.number(row_key("q", n));
        line.discount_pct = sw.disc_pct ? fx.number(row_key("d", n)) : 0;
        line.discount_amount = sw.disc_amt ? fx.number(row_key("a", n)) : 0;
        // A price of 0 makes the line free, but only when an item is picked; a blank row is not a
        // free item.
        line.free = line.item != 0 && price == 0;
        // Serial numbers share the batch field, so it is read for either sort of item and ignored
        // for the rest.
        if (item && (item->batches || has_serials(line.item))) line.batch = fx.text(row_key("b", n));
        if (item && item->expiry) line.expiry = parse_date_text(fx.text(row_key("x", n)), 0);
        d.lines.push_back(std::move(line));
    }
    d.bill_discount = sw.bill_disc ? fx.paise("bdisc") : 0;
    const std::string series = fx.text("series");
    if (sw.series && lower(series) != "default") d.series = series;
    if (sw.referred && fx.text("refby") == "Yes") d.referred_by = fx.text("refwho");
    if (sw.salesman) d.salesman = fx.id("salesman");
    if (is_finance()) {
        d.finance = true;
        d.finance_company = fx.id("fco");
        d.loan_number = fx.text("fref");
        d.down_payment = fx.paise("fdown");
        const double months = fx.number("fmon");
        // The range is checked before the cast, because converting a double that does not fit an
        // int is undefined. Fractions are cut off: 12.7 becomes 12.
        if (months < 0 || months > 1200) throw FieldError("Not a number: " + fx.text("fmon"), "fmon");
        d.emi_months = static_cast<int>(months);
        d.emi_amount = fx.paise("femi");
        d.file_charge = fx.paise("fchg");
    }
    const bool fin = d.finance;
    for (int n : pay_rows) {
        const std::string mode = fx.text(row_key("pm", n));
        // Rows without a mode are unused. In a finance sale the Finance rows are skipped too, as
        // the financed part is held in the finance fields and would be counted twice.
        if (mode.empty() || (fin && mode == "Finance")) continue;
        quick::PayLine pl;
        pl.mode = mode;
        pl.account = fx.id(row_key("pl", n));
        pl.note = fx.text(row_key("pr", n));
        pl.amount = fx.paise(row_key("pa", n));
        d.payments.push_back(std::move(pl));
    }
    return d;
}

// The answer is remembered per item, as collect asks for it on every recalculation. refresh
// empties the cache, so a changed item is looked up again.
bool DocForm::has_serials(std::int64_t item) {
    if (item == 0) return false;
    auto it = serial_items_.find(item);
    if (it != serial_items_.end()) return it->second;
    const bool on = quick::has_serials(app->books, item);
    serial_items_.emplace(item, on);
    return on;
}

// Recomputes what the form derives from its fields: totals, phone, financed amount, EMI, paid and
// pending. It works even when a field does not read, with the document totals at zero.
void DocForm::recalc() {
    Books& b = app->books;
    kit.error.clear();
    totals = quick::Totals{};
    bool read = true;
    try {
        const quick::Doc d = collect();
        // A failure in the totals is kept quiet and only zeroes the figures, while one from
        // collect is shown, because there the user can correct the field.
        try {
            totals = quick::doc_totals(b, d);
        } catch (const std::exception&) {
            totals = quick::Totals{};
        }
    } catch (const std::exception& e) {
        // A field that does not read: the figures show zero until it does.
        kit.error = e.what();
        read = false;
    }
    (void)read;
    const std::int64_t party = kit.find("party") && !trim(kit.value("party")).empty() ? kit.find("party")->id : 0;
    if (Field* ph = kit.find("phone")) {
        const Ledger* l = party != 0 ? b.ledger_by_id(party) : nullptr;
        // An empty phone means no party is picked; a dash means the party has no phone on record.
        ph->text = !l ? std::string() : (trim(l->phone).empty() ? std::string("-") : l->phone);
    }
    const bool fin = is_finance();
    finance_amount = 0;
    if (fin) {
        // The financed part is the total less the down payment, and never below 0 when the down
        // payment is larger.
        finance_amount = std::max<std::int64_t>(totals.total - loose_paise(kit.value("fdown")), 0);
        if (!emi_by_hand) {
            const double months = loose_number(kit.value("fmon"));
            const std::int64_t m = months >= 1 && months <= 1200 ? static_cast<std::int64_t>(months) : 0;
            Field* emi = kit.find("femi");
            if (emi) {
                if (m >= 1 && finance_amount != 0) {
                    // The amount is in paise and the EMI is shown in whole rupees, rounded up so
                    // the instalments cover it. For 1000000 paise over 12 months, per is 1200 and
                    // (1000000 + 1199) / 1200 gives 834, where the exact share is 833.33.
                    const std::int64_t per = 100 * m;
                    emi->text = std::to_string((finance_amount + per - 1) / per);
                } else {
                    emi->text.clear();
                }
            }
        }
    }
    // The financed amount counts as paid by the finance company. The sum is 128 bits wide so that
    // large typed amounts cannot overflow it before it is clamped.
    __int128 paid = finance_amount;
    for (int n : pay_rows) {
        const std::string mode = trim(kit.value(row_key("pm", n)));
        if (mode.empty() || (fin && mode == "Finance")) continue;
        paid += loose_paise(kit.value(row_key("pa", n)));
    }
    totals.paid = clamp_wide(paid);
    totals.pending = clamp_wide(static_cast<__int128>(totals.total) - paid);
    // The payment rows show what is still open as a hint. When the bill is fully paid or overpaid
    // the hint is 0.
    const std::string hint = totals.pending > 0 ? "pending " + format_paise(totals.pending) : std::string("0");
    for (int n : pay_rows)
        if (Field* f = kit.find(row_key("pa", n))) f->placeholder = hint;
}

// Called after the party is picked, created or edited. The place of supply moves to the new
// party's state unless it was chosen by hand, and it is set before recalc because collect reads
// it.
void DocForm::party_changed() {
    changed = true;
    if (!place_by_hand) {
        Field* party = kit.find("party");
        const Ledger* l =
            party && !trim(party->text).empty() ? app->books.ledger_by_id(party->id) : nullptr;
        if (Field* pos = kit.find("place"))
            pos->text = l && !trim(l->state).empty() ? l->state : app->books.company.state;
    }
    recalc();
}

// Checks and stores the document, then closes the form. after says what follows: 1 opens a new
// document of the same kind, 2 prints the saved one, and 0 does neither unless the print option is
// on.
void DocForm::save(int after) {
    App& a = *app;
    Books& b = a.books;
    kit.error.clear();
    try {
        quick::Doc d;
        try {
            d = collect();
        } catch (const FieldError& e) {
            // The focus goes to the bad field here; the rethrow takes the message to the outer
            // handler, which shows it.
            kit.focus_key(e.key);
            throw;
        }
        const auto has_item = [](const quick::Line& l) { return l.item != 0; };
        if (std::none_of(d.lines.begin(), d.lines.end(), has_item)) throw std::runtime_error("Add at least one item");
        if (d.date == 0) throw std::runtime_error("Enter a valid date");
        // Unless zero prices are allowed, a picked item at price 0 stops the save. Blank rows have
        // no item and are passed over.
        if (!sw.zero_rate)
            for (const quick::Line& l : d.lines)
                if (l.item != 0 && l.rate == 0) {
                    const StockItem* it = b.item_by_id(l.item);
                    throw std::runtime_error("The price of " + (it ? it->name : std::string()) +
                                             " is 0 - type the price (0-price / gift items: allow them in F12)");
                }
        if (d.finance && d.finance_company == 0)
            throw std::runtime_error("Choose the finance company (Alt+C: create)");
        if (sw.referred && trim(kit.value("refby")) == "Yes" && d.referred_by.empty())
            throw std::runtime_error("Type who referred (or Referred by: No)");
        if (sw.auto_number && d.id == 0) {
            // The number on screen was only worked out when the form was filled, so for a new
            // document it is cleared and save_doc assigns the final one. An existing voucher keeps
            // its number.
            d.number.clear();
            // The number shown came from the prefix's series: save in it.
            if (d.series.empty() && !sw.prefix.empty()) d.series = sw.prefix;
        }
        std::int64_t id = 0;
        {
            // The voucher and the referrer list are stored together: an exception before commit
            // leaves neither of them behind.
            quick::Savepoint sp(b);
            id = quick::save_doc(b, d);
            if (!d.referred_by.empty()) {
                std::string list = b.get_meta("qreflist", "");
                bool have = false;
                // This compares whole lines exactly, so the same name in other letter case is
                // added again; the Who referred list hides such repeats.
                for (const std::string& line : split_lines(list)) have = have || line == d.referred_by;
                if (!have) {
                    if (!list.empty()) list += "\n";
                    b.set_meta("qreflist", list + d.referred_by);
                }
            }
            sp.commit();
        }
        // 0 stands for the default date. Storing it when the dates agree lets later documents
        // follow the default instead of staying on this day.
        a.last_entry_date = d.date == default_date(a) ? 0 : d.date;
        // save_doc leaves the number it saved under in d: the voucher is not
        // read back for it.
        const std::string message = std::string(quick::kind_name(kind)) + " No. " + d.number + " saved";
        changed = false;
        // The kind, the print option and the message are copied to locals before close_self, so
        // the steps after it need nothing from the closed form.
        const quick::Kind k = kind;
        const bool print_after = sw.print_after;
        close_self();
        if (after == 1) new_doc(a, k, 0);
        a.show_message(message);
        if (after == 2 || print_after) prt::print_voucher_now(a, id);
    } catch (const std::exception& e) {
        // A failed check or save ends here with the form still open and its fields as typed, so
        // the user can correct them and try again.
        kit.error = db::failure_words(e, std::string("The ") + quick::kind_name(kind) + " was not saved", "this company",
                                      "press Ctrl+A again");
        a.play_sound(1);
    }
}

// After Enter or Tab leaves a quantity field, asks for serial numbers if their count does not
// match. The field is noted before the base class handles the key, because that may move the
// focus.
bool DocForm::key(const Key& k) {
    const int before = kit.focused;
    const std::string before_key =
        before >= 0 && before < static_cast<int>(kit.fields.size()) ? kit.fields[before].key : std::string();
    const bool leaving = k.ch == 0 && !k.ctrl && !k.alt && (k.vk == plat::VK_RETURN || k.vk == plat::VK_TAB);
    const bool was_view = kit.view;
    const bool taken = MScreen::key(k);
    if (was_view || kit.view || !leaving || before_key.size() < 2 || before_key[0] != 'q') return taken;
    int n = -1;
    const auto [end, ec] = std::from_chars(before_key.data() + 1, before_key.data() + before_key.size(), n);
    // The whole rest of the key must be a number: q12 gives row 12, while a key with other letters
    // after the q is not a quantity field.
    if (ec != std::errc() || end != before_key.data() + before_key.size()) return taken;
    // Handling the key may have removed the row, so it is looked up again before its fields are
    // used.
    if (std::find(item_rows.begin(), item_rows.end(), n) == item_rows.end()) return taken;
    Field* item = kit.find(row_key("i", n));
    if (!item || trim(item->text).empty() || !has_serials(item->id)) return taken;
    const double qty = loose_number(kit.value(row_key("q", n)));
    const std::size_t count = quick::split_serials(kit.value(row_key("b", n))).size();
    // With a quantity of 3 and two serials entered the prompt opens; with three it does not. The
    // quantity is rounded because serials are counted in whole pieces.
    if (static_cast<double>(count) != std::round(qty)) ask_serials(n);
    return taken;
}

bool DocForm::on_key(const Key& k) {
    // Typed characters are left to the fields; only shortcut keys are handled below.
    if (k.ch != 0) return false;
    if (k.ctrl && !k.alt && (k.vk == 'S' || k.vk == 'A')) {
        // In view mode the save keys are taken but do nothing.
        if (kit.view) return true;
        // The field being edited is committed first, because save reads the values from the
        // fields.
        kit.commit();
        save(0);
        return true;
    }
    if (k.alt && !k.ctrl && k.vk == 'P') {
        // Printing goes by the voucher id, which a new document does not have yet.
        if (voucher_id == 0) return false;
        prt::print_voucher_now(*app, voucher_id);
        return true;
    }
    if (k.ctrl && !k.alt && k.vk == 'Q') {
        // Clearing the mark first makes the form close as one without changes; what was typed is
        // dropped.
        changed = false;
        close_self();
        return true;
    }
    if (k.vk == plat::VK_F2 && !k.ctrl && !k.alt) {
        if (!kit.view) kit.focus_key("date");
        return true;
    }
    if (k.vk == plat::VK_F12 && !k.ctrl && !k.alt) {
        open_config_form(*app, scope());
        return true;
    }
    return false;
}

// Brings an open form up to date with changed settings or books. The typed values stay; the caches
// are emptied first and recalc comes last, since it reads both the switches and the serial
// answers.
void DocForm::refresh() {
    load_options();
    if (Field* num = kit.find("number")) {
        num->read_only = sw.auto_number;
        num->label = std::string(number_label(kind)) + (sw.auto_number ? "  (auto)" : "");
    }
    lists.drop();
    pay_lists_.clear();
    serial_items_.clear();
    recalc();
}

// The user's right is checked before the form is built. A refusal, or a failure while loading the
// voucher, ends as a message and no form is pushed.
void open_doc_form(App& app, quick::Kind kind, std::int64_t voucher_id) {
    try {
        app.require_right(quick::doc_right(kind));
        app.push(std::make_unique<DocForm>(app, kind, voucher_id));
    } catch (const std::exception& e) {
        app.show_message(e.what(), true);
    }
}

void install_doc_forms() {
    // Code that only knows the hooks can open the form through this entry, as save does for the
    // next document. An id of 0 starts a new one.
    hooks().new_doc = [](App& app, int kind, std::int64_t id) { open_doc_form(app, kind, id); };
}

}  // namespace mui
