// The ledger and pay head form: some forty fields, most shown only for the
// group family the ledger lies in (parties, duties and taxes, income and
// expense heads, fixed assets, banks).
#include "ui/classic/masters/ledger_form.h"

#include "app/app.h"
#include "app/joins.h"
#include "books/states.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "ui/classic/masters/gst_history.h"
#include "ui/classic/masters/gst_portal.h"

namespace classic::masters {

// Returns the one map by reference: ledger_save writes the Under text into it after a creation,
// and ledger_form reads the "ledger" entry so that the next new ledger starts in the same group.
std::map<std::string, std::string>& last_parent() {
    static std::map<std::string, std::string> memory;
    return memory;
}

// Looks the group up from the form's current text on each call, so field conditions built on it
// follow Under as it changes. A blank or unknown group gives false, which hides the fields that
// ask for a group but shows those that negate the test, such as the opening balance.
bool under_any(App& app, FormEditor& form, const std::vector<std::string>& groups) {
    const Group* g = app.books.group_by_name(form.values["under"]);
    if (!g) return false;
    for (const std::string& name : groups)
        if (app.books.group_is_under(g->id, name)) return true;
    return false;
}

// With f_party_bal at "1", which is also the default passed for a missing setting, the two party
// groups are offered as one entry. With another value the master list comes back unchanged.
std::vector<Opt> ledger_group_list(App& app) {
    std::vector<Opt> list = master_list(app, "group");
    if (app.books.get_meta("f_party_bal", "1") != "1") return list;
    std::vector<Opt> out;
    for (Opt& o : list) {
        if (o.text == "Sundry Creditors") continue;
        if (o.text == "Sundry Debtors") {
            o.text = "Sundry Debtors / Creditors";
            o.detail = "Party";
            // The joined entry still puts a real group name into the field, because under_any and
            // ledger_save look the text up with group_by_name. The save then picks debtors or
            // creditors from the sign of the opening balance.
            o.value = "Sundry Debtors";
            o.search = "sundry creditors party customer supplier";
        }
        out.push_back(std::move(o));
    }
    return out;
}

namespace {

std::string number_text_of(double v) { return format_qty(v, {}); }

// The nature is read from the topmost group above grp, not from grp itself, and falls back to 'A'
// when that group is not found.
char group_nature(Books& b, std::int64_t grp) {
    const Group* top = b.group_by_id(b.primary_group(grp));
    return top ? top->nature : 'A';
}

const std::vector<std::string> kIncomeExpense = {"Sales Accounts",    "Purchase Accounts", "Indirect Expenses",
                                                 "Direct Expenses",   "Fixed Assets",      "Indirect Incomes",
                                                 "Direct Incomes"};

void set_notes(App& app, FormEditor& f) {
    // Cleared first because this runs once while the form is built and again after each change;
    // without it the notes would pile up.
    f.notes.clear();
    if (under_any(app, f, kIncomeExpense)) {
        f.notes.push_back(
            "Discount / freight in invoices: GST applicability = Applicable. Rate blank = the discount lowers each "
            "item's taxable value;");
        f.notes.push_back("a rate (e.g. 18 for freight) charges tax on the ledger amount itself.");
    }
}

}  // namespace

void ledger_gst_history(App& app, FormEditor& form, std::int64_t id, int at_date) {
    App* a = &app;
    // The column order rate, hsn, reg, gstin is the one ledger_save relies on when it joins
    // history parts and reads row fields 0 to 3, so both must change together. The loader finds
    // the ledger again by id when called instead of holding a pointer, and gives empty text if the
    // ledger is gone.
    edit_history(app, form, {{"rate", "GST rate %"}, {"hsn", "HSN/SAC"}, {"reg", "Registration"}, {"gstin", "GSTIN"}},
                 [a, id] {
                     const Ledger* l = a->books.ledger_by_id(id);
                     return l ? l->gst_hist : std::string();
                 },
                 at_date, at_date != 0 ? "reg" : "");
}

void open_party_registration(App& app, std::int64_t id, int date) {
    const Ledger* l = app.books.ledger_by_id(id);
    if (!l) return;
    const bool dated = !l->gst_hist.empty();
    std::unique_ptr<Screen> screen = make_master_form(app, "ledger", id, {}, "");
    // Taken before the move, since `screen` is empty afterwards. The cast gives null for a screen
    // that is no FormEditor, and then no history grid is opened. The form has to be pushed first
    // so that the grid lies over it.
    auto* form = dynamic_cast<FormEditor*>(screen.get());
    app.push(std::move(screen));
    // A registration that has changed over time is mended in the history,
    // at the row the voucher's date falls in, not in the ledger's latest values.
    if (form && dated) ledger_gst_history(app, *form, id, date);
}

// Copies the stored or a default ledger into text values, adds fields whose conditions read those
// values live, then attaches reactions, keys and actions. An id of 0 means creation; an id without
// a ledger throws.
std::unique_ptr<Screen> ledger_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                    const std::string& name) {
    Books& b = app.books;
    const bool payhead = kind == "payhead";
    // Held by shared_ptr because the bill grid and the accept action both capture it. The
    // allocations and the answers to the save's questions must last from one run of ledger_save to
    // the next.
    auto shared = std::make_shared<LedgerShared>();
    Ledger l;
    if (id) {
        const Ledger* stored = b.ledger_by_id(id);
        if (!stored) throw std::runtime_error("Ledger not found");
        l = *stored;
        shared->bills = b.opening_bills(id);
    } else {
        l.name = name;
        const Group* g = payhead ? b.group_by_name("Indirect Expenses") : nullptr;
        if (!payhead) {
            auto it = last_parent().find("ledger");
            // The remembered group may no longer be found by that name; g is then null, the group
            // defaults below are skipped and Under starts blank.
            if (it != last_parent().end()) g = b.group_by_name(it->second);
        }
        if (g) {
            l.grp = g->id;
            const bool trading = b.group_is_under(g->id, "Sales Accounts") || b.group_is_under(g->id, "Purchase Accounts");
            l.billwise = false;
            l.inventory = trading;
        }
        l.state = b.company.state;
    }
    auto form = std::make_unique<FormEditor>();
    // The callbacks keep this raw pointer because the unique_ptr itself is returned to the caller;
    // the form it points to stays at the same address.
    FormEditor* f = form.get();
    form->title_text = std::string(payhead ? "Pay Head" : "Ledger") + (id ? " Alteration" : " Creation");
    auto& v = form->values;
    const Group* grp = b.group_by_id(l.grp);
    v["name"] = l.name;
    v["alias"] = l.alias;
    // A reserved ledger without a group shows "Primary". The save leaves the group of reserved
    // ledgers alone, so this text is not looked up there.
    v["under"] = grp ? grp->name : (l.reserved ? "Primary" : "");
    v["billwise"] = yes_no_text(l.billwise);
    v["cc"] = yes_no_text(l.cost_centres);
    v["interest"] = yes_no_text(l.interest);
    v["inventory"] = yes_no_text(l.inventory);
    v["roundoff"] = yes_no_text(l.roundoff);
    v["dep"] = yes_no_text(l.dep_on);
    v["deph"] = yes_no_text(l.dep_half);
    v["credit"] = l.credit_days ? std::to_string(l.credit_days) : "";
    v["rate"] = number_text_of(l.int_rate);
    v["gstrate"] = number_text_of(l.gst_rate);
    v["dutyrate"] = number_text_of(l.duty_rate);
    v["cessunit"] = number_text_of(l.cess_unit);
    v["depr"] = number_text_of(l.dep_rate);
    v["gstapp"] = l.gst_applicable ? "Applicable" : "Not Applicable";
    v["taxtype"] = l.tax_type.empty() ? "GST" : l.tax_type;
    v["cesstype"] = l.cess_type.empty() ? "On Value" : l.cess_type;
    // A party without a GSTIN is unregistered until told otherwise: Regular needs one.
    v["regtype"] = !l.reg_type.empty() ? l.reg_type : trim(l.gstin).empty() ? "Unregistered" : "Regular";
    v["ptype"] = l.payhead_type.empty() ? "Earnings for Employees" : l.payhead_type;
    v["calc"] = l.payhead_calc.empty() ? "As User Defined Value" : l.payhead_calc;
    v["depm"] = l.dep_method.empty() ? "WDV" : l.dep_method;
    v["hsn"] = l.hsn;
    v["duty"] = l.duty_head;
    v["address"] = l.address;
    v["state"] = l.state;
    v["phone"] = l.phone;
    v["email"] = l.email;
    v["gstin"] = l.gstin;
    v["pan"] = l.pan;
    v["acno"] = l.bank_acno;
    v["ifsc"] = l.ifsc;
    v["eco"] = l.eco_gstin;
    v["upi"] = l.upi;
    // The amount is shown without its sign, which "side" carries instead: an opening of -25000
    // paise becomes 250 rupees with Cr, and ledger_save puts the minus back.
    v["open"] = format_paise(l.opening < 0 ? -l.opening : l.opening, true);
    const char nature = l.grp ? group_nature(b, l.grp) : 'A';
    // A zero opening has no sign to go by, so the side comes from the group's nature: Cr for 'L'
    // and 'I', otherwise Dr.
    v["side"] = l.opening < 0 || (l.opening == 0 && (nature == 'L' || nature == 'I')) ? "Cr" : "Dr";
    v["__hist"] = "";

    App* a = &app;
    // The three feature switches are read once and captured by value, so a form that is already
    // open keeps the settings it was built with.
    const bool billwise_on = feature_on(b, "billwise");
    const bool cc_on = feature_on(b, "costcentre");
    const bool interest_on = feature_on(b, "interest");
    // The group names are copied into the returned condition, which runs long after this call; a
    // reference to the argument would dangle.
    auto under = [a, f](std::vector<std::string> groups) {
        return [a, f, groups] { return under_any(*a, *f, groups); };
    };
    auto is = [f](const char* key, const char* text) { return f->values[key] == text; };
    auto add = [f](const char* key, const char* label, int k, int col, std::function<bool()> show = {},
                   const char* heading = "") -> FormField& {
        return add_field(*f, key, label, k, col, std::move(show), heading);
    };
    // Takes a plain function pointer, so it suits only lists that need no captured state. "under"
    // needs the app and sets its list by hand.
    auto add_list = [&](const char* key, const char* label, int col, std::vector<Opt> (*list)(),
                        std::function<bool()> show = {}, const char* heading = "") -> FormField& {
        FormField& fl = add(key, label, kList, col, std::move(show), heading);
        fl.list = list;
        return fl;
    };
    const std::vector<std::string> duties = {"Duties & Taxes"};

    add("name", "Name", kText, 0);
    add("alias", "(alias)", kText, 0);
    FormField& u = add("under", "Under", kList, 0);
    u.list = [a] { return ledger_group_list(*a); };
    u.list_title = "List of Groups";
    u.master = "group";
    if (payhead) {
        add_list("ptype", "Pay head type", 0, payhead_type_opts);
        add_list("calc", "Calculation type", 0, payhead_calc_opts);
    }
    add("billwise", "Maintain balances bill-by-bill", kYesNo, 0, [billwise_on, a, f] {
        return billwise_on && under_any(*a, *f, {"Sundry Debtors", "Sundry Creditors"});
    });
    add("credit", "Default credit period (days)", kNumber, 0, [is] { return is("billwise", "Yes"); });
    add("inventory", "Inventory values are affected", kYesNo, 0, under({"Sales Accounts", "Purchase Accounts"}));
    // Since the group test is negated, this field also shows while Under is blank, provided the
    // feature is on.
    add("cc", "Cost centres are applicable", kYesNo, 0, [cc_on, a, f] {
        return cc_on &&
               !under_any(*a, *f, {"Sundry Debtors", "Sundry Creditors", "Cash-in-Hand", "Bank Accounts", "Duties & Taxes"});
    });
    add("roundoff", "Use for invoice rounding", kYesNo, 0, under({"Indirect Expenses", "Indirect Incomes"}));
    add("interest", "Activate interest calculation", kYesNo, 0, [interest_on, a, f] {
        return interest_on && under_any(*a, *f,
                                        {"Sundry Debtors", "Sundry Creditors", "Loans (Liability)",
                                         "Loans & Advances (Asset)", "Capital Account", "Deposits (Asset)",
                                         "Bank OD A/c"});
    });
    add("rate", "Rate % (per 365 days)", kNumber, 0, [is] { return is("interest", "Yes"); });
    auto in_duties = under(duties);
    add_list("taxtype", "Type of duty/tax", 1, tax_type_opts, in_duties, "Statutory Details");
    add_list("duty", "Tax type", 1, duty_head_opts, [in_duties, is] { return in_duties() && is("taxtype", "GST"); });
    add_list("cesstype", "Valuation type", 1, cess_type_opts,
             [in_duties, is] { return in_duties() && is("taxtype", "GST") && is("duty", "Cess"); });
    // The valuation type decides which rate fields of a Cess ledger show: "On Value" gives only
    // the percentage, "On Quantity" only the rate per unit, and another type gives both. A CGST
    // ledger shows neither, while a tax type other than GST shows just the percentage.
    add("dutyrate", "Percentage of calculation", kNumber, 1, [in_duties, is] {
        return in_duties() && (!is("taxtype", "GST") || (is("duty", "Cess") && !is("cesstype", "On Quantity")));
    });
    add("cessunit", "Rate per unit (Rs)", kNumber, 1, [in_duties, is] {
        return in_duties() && is("taxtype", "GST") && is("duty", "Cess") && !is("cesstype", "On Value");
    });
    add_list("gstapp", "GST applicability", 1, gst_applicability_opts,
             under({"Sales Accounts", "Purchase Accounts", "Direct Expenses", "Indirect Expenses", "Direct Incomes",
                    "Indirect Incomes", "Fixed Assets"}),
             "Statutory Details");
    auto hsn_shown = [is, f] { return is("gstapp", "Applicable") && !f->values["under"].empty(); };
    add("hsn", "HSN/SAC", kText, 1, hsn_shown);
    add("gstrate", "GST Rate % (blank = as per items)", kNumber, 1, hsn_shown);
    add("eco", "E-commerce operator GSTIN (blank = none)", kText, 1, under({"Sales Accounts"})).upper = true;
    auto party = under(kPartyGroups);
    add("address", "Address", kText, 1, party, "Mailing Details").width = 300;
    FormField& st = add("state", "State", kList, 1, party);
    st.list = [] {
        std::vector<Opt> v;
        for (const std::string& s : state_names()) v.push_back(Opt{s});
        return v;
    };
    st.list_title = "List of States";
    add("phone", "Phone", kText, 1, party);
    add("email", "E-mail", kText, 1, party);
    add("upi", "UPI ID (name@bank, more with commas)", kText, 1, party).width = 300;
    add_list("regtype", "Registration type", 1, reg_type_opts, party, "Tax Registration Details");
    // Offered to unregistered parties too: a GSTIN typed makes the party Regular.
    FormField& gstin = add("gstin", "GSTIN/UIN  (Alt+L: fetch)", kText, 1,
                           [party, is] { return party() && !is("regtype", "Consumer"); });
    gstin.check = [f](const std::string& t) { return gstin_commit_check(*f, t); };
    add("pan", "PAN/IT No.", kText, 1, party);
    auto fixed = under({"Fixed Assets"});
    add("dep", "Activate depreciation", kYesNo, 1, fixed, "Depreciation");
    auto dep_on = [fixed, is] { return fixed() && is("dep", "Yes"); };
    FormField& depm = add_list("depm", "Method", 1, dep_method_opts, dep_on);
    depm.list_title = "WDV (written down) / SLM (straight line)";
    add("depr", "Rate % per year", kNumber, 1, dep_on);
    add("deph", "Half rate if used under 180 days", kYesNo, 1, dep_on);
    auto bank = [a, f] { return under_any(*a, *f, {"Bank Accounts", "Bank OD A/c"}) || under_any(*a, *f, kPartyGroups); };
    add("acno", "A/c No.", kText, 1, bank, "Bank Details");
    add("ifsc", "IFS Code", kText, 1, bank);
    FormField& open = add("open", ("Opening Balance (on " + date_text(b.company.books_from) + ")").c_str(), kAmount, 2,
                          [a, f] { return !under_any(*a, *f, {"Sales Accounts", "Purchase Accounts"}); });
    open.check = amount_check;
    // Asked only once an opening amount is entered. Leaving the field leads to the bill-wise
    // openings, which need both the amount and its side.
    FormField& side = add_list("side", "Dr/Cr", 2, dr_cr_opts, [f] { return !f->values["open"].empty(); });
    side.then = [a, f, shared] { open_bill_openings(*a, *f, shared); };

    // The change reaction has not run yet for a form just built, so the notes are set here for the
    // starting group.
    set_notes(app, *f);
    // ledger_save_reaction comes first because it may alter other values; the notes and the duty
    // guess then work on the updated form.
    form->on_change = [a](FormEditor& fe, const std::string& key) {
        ledger_save_reaction(*a, fe, key);
        set_notes(*a, fe);
        // The duty head is guessed from the name only while it is blank, so a choice already made
        // is kept. The first match wins: "Output CGST 9%" gives CGST, "UTGST Payable" gives
        // SGST/UTGST, and "IGST Cess" gives IGST because cess is tested last.
        if ((key == "name" || key == "under") && under_any(*a, fe, {"Duties & Taxes"}) && fe.values["duty"].empty()) {
            const std::string n = lower(fe.values["name"]);
            auto has = [&n](const char* s) { return n.find(s) != std::string::npos; };
            if (has("cgst"))
                fe.values["duty"] = "CGST";
            else if (has("sgst") || has("utgst"))
                fe.values["duty"] = "SGST/UTGST";
            else if (has("igst"))
                fe.values["duty"] = "IGST";
            else if (has("cess"))
                fe.values["duty"] = "Cess";
        }
    };

    form->keys.push_back(alt_form_key('L', "Fetch GSTIN Details", [a, f] { fetch_gstin_details(*a, *f); }));
    // Offered only for a stored ledger, because the history is loaded by id.
    if (id) form->keys.push_back(alt_form_key('W', "GST History", [a, f, id] { ledger_gst_history(*a, *f, id); }));
    // `done` and `kind` are captured by value, as the parameters are gone by the time the form is
    // accepted.
    form->on_accept = [a, id, done, kind, shared](FormEditor& fe) { ledger_save(*a, fe, id, done, kind, shared); };
    if (id && !l.reserved) form->on_delete = [a, id] { a->books.delete_master("ledger", id); };
    return form;
}

}  // namespace classic::masters
