// The ledger save: the form's values turned into a Ledger, cleaned and
// checked in a fixed order, the rename and GST-change questions, the GST
// details history kept in step, then Books::save_ledger. Also the form's
// reactions to "under" and "gstin" and the GSTIN commit check.
#include <algorithm>

#include "app/app.h"
#include "books/ledger_use.h"
#include "books/states.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/forms.h"
#include "ui/classic/masters/gst_history.h"
#include "ui/classic/masters/ledger_form.h"

namespace classic::masters {

namespace {

// These two registration types skip the GSTIN and state check in the save, and their GSTIN counts
// as blank when changes are detected.
bool unregistered(const std::string& reg) { return reg == "Consumer" || reg == "Unregistered"; }

bool is_upper_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string without_spaces(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

double number_of(const std::string& s) { return parse_double(s); }

}  // namespace

// Returns the refusal text, or an empty string to accept. Fewer than two characters hold no state
// code, and an unknown code or a blank state gives nothing to compare, so these pass. If the code
// resolves to Maharashtra while the state is Karnataka, the entry is refused.
std::string gstin_commit_check(FormEditor& form, const std::string& typed) {
    const std::string t = trim(typed);
    if (t.size() < 2) return {};
    const std::string s = gstin_state_name(t);
    const std::string state = form.values["state"];
    if (s.empty() || state.empty() || lower(state) == lower(s)) return {};
    return "GSTIN " + t.substr(0, 2) + "... is of " + s + ", but the state is " + state +
           " - check the GSTIN or change the state first";
}

void ledger_save_reaction(App& app, FormEditor& form, const std::string& key) {
    Books& b = app.books;
    auto& v = form.values;
    if (key == "under") {
        const Group* g = b.group_by_name(v["under"]);
        if (!g) return;
        // The side follows the group only while no opening is entered; otherwise choosing another
        // group would turn a debit already typed into a credit.
        if (v["open"].empty()) {
            const Group* top = b.group_by_id(b.primary_group(g->id));
            const char n = top ? top->nature : 'A';
            v["side"] = n == 'L' || n == 'I' ? "Cr" : "Dr";
        }
        // Switches inventory on for trading groups but does not switch it off again when the
        // ledger leaves them.
        if (b.group_is_under(g->id, "Sales Accounts") || b.group_is_under(g->id, "Purchase Accounts"))
            v["inventory"] = "Yes";
    } else if (key == "gstin") {
        const std::string& gstin = v["gstin"];
        if (!trim(gstin).empty() && v["regtype"] == "Unregistered") v["regtype"] = "Regular";
        // Only a blank state is filled from the GSTIN, so a state already chosen is kept.
        if (gstin.size() >= 2 && v["state"].empty()) {
            // The same 23 codes as the company's GST details form.
            const std::string s = gst_details_state(gstin);
            if (!s.empty()) v["state"] = s;
        }
    }
}

// May run several times for one accept. Each question returns without saving, and its answer
// raises shared->stage and calls run_again, which starts here again and rebuilds the ledger from
// the form. Refusals are thrown as runtime_error before anything is saved.
void ledger_save(App& app, FormEditor& form, std::int64_t id, const Done& done, const std::string& kind,
                 const std::shared_ptr<LedgerShared>& shared) {
    Books& b = app.books;
    auto& v = form.values;
    const bool payhead = kind == "payhead";
    // 1. Records.
    Ledger before;
    if (id) {
        const Ledger* stored = b.ledger_by_id(id);
        if (!stored) throw std::runtime_error("Ledger not found");
        before = *stored;
    }
    // Starting from the stored record keeps what the form does not set, such as the GST history
    // and the reserved flag.
    Ledger l = before;
    // 2. Name and alias.
    l.name = v["name"];
    l.alias = v["alias"];
    const std::string saved_name = l.name;
    // 3. Group.
    if (!l.reserved) {
        const Group* g = b.group_by_name(v["under"]);
        if (!g) throw std::runtime_error("Select Under (group)");
        l.grp = g->id;
    }
    // Reads l.grp at the time of each call, so it is usable only after step 3, and the calls after
    // step 16 see the group chosen there.
    auto under = [&](const char* group) { return l.grp != 0 && b.group_is_under(l.grp, group); };
    // 4.
    l.billwise = form.is_yes("billwise") && (under("Sundry Debtors") || under("Sundry Creditors"));
    l.credit_days = parse_int(v["credit"]);
    l.cost_centres = form.is_yes("cc");
    l.interest = form.is_yes("interest");
    l.int_rate = number_of(v["rate"]);
    l.inventory = form.is_yes("inventory");
    l.roundoff = form.is_yes("roundoff");
    // 5. Duties and taxes.
    const bool duties = under("Duties & Taxes");
    // Hidden fields may still hold values, so the tax type and duty head are blanked outside their
    // group instead of being taken from the form.
    l.tax_type = duties ? v["taxtype"] : std::string();
    l.duty_head = duties && v["taxtype"] == "GST" ? v["duty"] : std::string();
    // 6. Rates and cess.
    const bool cess = l.duty_head == "Cess";
    l.duty_rate = number_of(v["dutyrate"]);
    l.cess_type = cess ? v["cesstype"] : std::string();
    // An "On Value" cess keeps only the percentage and an "On Quantity" cess only the unit rate;
    // another valuation type keeps both.
    l.cess_unit = cess && v["cesstype"] != "On Value" ? number_of(v["cessunit"]) : 0;
    if (cess && l.cess_type == "On Quantity") l.duty_rate = 0;
    // 7.
    l.gst_applicable = v["gstapp"] == "Applicable";
    l.gst_rate = number_of(v["gstrate"]);
    l.hsn = v["hsn"];
    l.address = v["address"];
    l.state = v["state"];
    // The registration is asked of parties (unregistered without a GSTIN);
    // other ledgers keep theirs, Regular when never given.
    const bool party =
        std::any_of(kPartyGroups.begin(), kPartyGroups.end(), [&](const std::string& g) { return under(g.c_str()); });
    l.reg_type = party ? v["regtype"] : before.reg_type.empty() ? std::string("Regular") : before.reg_type;
    l.gstin = v["gstin"];
    // Repeats the rule of ledger_save_reaction at save time, because that reaction runs only when
    // a field changes.
    if (party && l.reg_type == "Unregistered" && !trim(l.gstin).empty()) l.reg_type = "Regular";  // a GSTIN given
    l.bank_acno = v["acno"];
    l.ifsc = v["ifsc"];
    // 8. UPI.
    l.upi = lower(without_spaces(v["upi"]));
    // 9. GSTIN against the state.
    if (!unregistered(l.reg_type)) {
        if (const std::string refusal = gstin_state_mismatch(l.gstin, l.state); !refusal.empty()) {
            // The focus is set before the throw, so the cursor is on the GSTIN when the message
            // appears.
            form.focus("gstin");
            throw std::runtime_error(refusal);
        }
    }
    // 10. PAN.
    {
        std::string pan = without_spaces(v["pan"]);
        for (char& c : pan)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!pan.empty()) {
            bool ok = pan.size() == 10;
            // Positions 0 to 4 and 9 must be letters, and 5 to 8 digits. A wrong length makes `ok`
            // false before the loop, so a short text is not read past its end.
            for (std::size_t i = 0; ok && i < 10; ++i)
                ok = i < 5 || i == 9 ? is_upper_letter(pan[i]) : is_digit(pan[i]);
            if (!ok) throw std::runtime_error("PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)");
        }
        l.pan = pan;
    }
    // 11. Phone.
    l.phone = clean_phones(v["phone"]);
    // 12. E-mail: each address cut at "," and ";" checked and lower-cased.
    l.email = clean_emails(v["email"]);
    // 13. E-commerce operator GSTIN.
    l.eco_gstin = under("Sales Accounts") ? trim(v["eco"]) : std::string();
    if (!l.eco_gstin.empty()) {
        std::string up = l.eco_gstin;
        for (char& c : up)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!gstin_check_ok(up)) throw std::runtime_error("E-commerce operator GSTIN is invalid (check digit mismatch)");
    }
    // 14. Pay head.
    if (payhead) {
        l.payhead_type = v["ptype"];
        l.payhead_calc = v["calc"];
        // Set for pay heads whatever the form's Yes/No says, overriding step 4.
        l.cost_centres = true;
    }
    // 15. Opening.
    bool amount_ok = false;
    const long long amount = parse_amount(v["open"], &amount_ok);
    // A blank amount is accepted, while other text that does not parse is refused with the message
    // of the field's own check.
    if (!amount_ok && !trim(v["open"]).empty()) throw std::runtime_error(amount_check(v["open"]));
    l.opening = v["side"] == "Cr" ? -amount : amount;
    // 16. Parties grouped by the sign of their balance.
    if (party_bal_on(b) && l.opening != 0) {
        const Group* dr = b.group_by_name("Sundry Debtors");
        const Group* cr = b.group_by_name("Sundry Creditors");
        // Only ledgers directly in one of the two groups are moved; those in subgroups stay. An
        // opening of 500 Cr is -500 and goes to Sundry Creditors, 500 Dr goes to Sundry Debtors,
        // and zero leaves the group as chosen.
        if (dr && cr && (l.grp == dr->id || l.grp == cr->id)) l.grp = l.opening < 0 ? cr->id : dr->id;
    }
    // 17. Depreciation.
    const bool fixed = under("Fixed Assets");
    l.dep_on = form.is_yes("dep") && fixed;
    l.dep_method = v["depm"].empty() ? "WDV" : v["depm"];
    l.dep_rate = number_of(v["depr"]);
    l.dep_half = form.is_yes("deph");
    // Written as a negated comparison so that a rate that is not a number is refused along with
    // zero and negative ones.
    if (l.dep_on && !(l.dep_rate > 0))
        throw std::runtime_error("Enter the depreciation rate % (or set Activate depreciation = No)");
    // 18. Default opening allocation.
    if (l.billwise && l.opening != 0 && shared->bills.empty()) {
        BillAlloc ba;
        ba.kind = "New Ref";
        ba.name = "Opening";
        ba.amount = l.opening;
        shared->bills.push_back(ba);
    }
    // 19. Rename question.
    App* a = &app;
    FormEditor* f = &form;
    // Compared without regard to case, so correcting capitals asks nothing. The stage test keeps
    // the question from coming back after it is confirmed, and a ledger without uses is renamed
    // without asking.
    if (id && shared->stage == 0 && lower(trim(l.name)) != lower(before.name)) {
        const std::int64_t n = b.ledger_use_count(id);
        if (n != 0) {
            app.confirm("Rename '" + before.name + "' to '" + trim(l.name) + "' in all " + std::to_string(n) +
                            " voucher(s)?",
                        [a, f, shared] {
                            shared->stage = 1;
                            run_again(*a, *f);
                        });
            return;
        }
    }
    // 20. Registration arrives.
    bool arrival = false;
    // A first GSTIN on a stored ledger is treated as a missing detail, not a dated change. Rows
    // that lack a GSTIN or show an unregistered type are completed with the new values, and rows
    // with their own GSTIN keep it.
    if (id && trim(before.gstin).empty() && !trim(l.gstin).empty() && !unregistered(l.reg_type)) {
        arrival = true;
        if (!before.gst_hist.empty()) {
            std::vector<GstHistRow> rows = gst_hist_parse(before.gst_hist);
            // Rows may hold fewer than four fields; they are padded so that indexes 2 and 3 below
            // exist.
            for (GstHistRow& r : rows) {
                while (r.fields.size() < 4) r.fields.emplace_back();
                if (trim(r.fields[3]).empty()) r.fields[3] = trim(l.gstin);
                if (r.fields[2].empty() || unregistered(r.fields[2])) r.fields[2] = l.reg_type;
            }
            l.gst_hist = gst_hist_join(rows);
        }
    }
    // 21. GST change question.
    const std::string g_new = unregistered(l.reg_type) ? std::string() : l.gstin;
    // Rates are compared as formatted text, so a difference too small to show does not count as a
    // change.
    const bool rate_changed = format_qty(l.gst_rate) != format_qty(before.gst_rate);
    const bool hsn_changed = l.hsn != before.hsn;
    const bool reg_changed =
        !arrival && ((l.reg_type != before.reg_type && !before.reg_type.empty()) || before.gstin != g_new);
    // The first registration of a ledger that no voucher before today uses
    // applies from the beginning of the books: there is nothing to date it by.
    const bool first_registration = id && reg_changed && !rate_changed && !hsn_changed && before.gst_hist.empty() &&
                                    !ledger_used_before(b, id, b.working_date);
    // The dates are asked for once, and not at all when "__hist" already carries an edited
    // history. A creation has no earlier details and skips this too.
    if (id && shared->stage < 2 && (rate_changed || hsn_changed || reg_changed) && !first_registration &&
        v["__hist"].empty()) {
        ask_applicable(app, rate_changed ? "GST rate" : hsn_changed ? "HSN/SAC" : "GST registration",
                       [a, f, shared](int from, int upto) {
                           shared->stage = 2;
                           shared->applies_from = from;
                           shared->applies_upto = upto;
                           run_again(*a, *f);
                       });
        return;
    }
    // 22. GST details history.
    const std::string reg_before = arrival ? l.reg_type : before.reg_type;
    const std::string gstin_before = arrival ? trim(l.gstin) : before.gstin;
    const std::string part_before =
        format_qty(before.gst_rate) + "|" + before.hsn + "|" + reg_before + "|" + gstin_before;
    const std::string part_new = format_qty(l.gst_rate) + "|" + l.hsn + "|" + l.reg_type + "|" + g_new;
    const std::optional<std::string> history =
        gst_hist_for_save(v["__hist"], shared->applies_from != 0, l.gst_hist, shared->applies_from,
                          shared->applies_upto, part_before, part_new);
    if (history) l.gst_hist = *history;
    if (history && !l.gst_hist.empty()) {
        // The ledger's own fields mirror the history row in force on the working date. If a rate
        // of 18 applies only from a later date, the ledger keeps the earlier rate for now. A blank
        // registration in the row is ignored, but a blank GSTIN is copied.
        const std::vector<std::string> now = gst_hist_at(l.gst_hist, b.working_date);
        if (!now.empty()) l.gst_rate = number_of(now[0]);
        if (now.size() > 1) l.hsn = now[1];
        if (now.size() > 2 && !now[2].empty()) l.reg_type = now[2];
        if (now.size() > 3) l.gstin = now[3];
    }
    // 23. Save.
    Ledger copy = l;
    if (l.billwise)
        b.save_ledger(copy, shared->bills);
    else
        b.save_ledger(copy);
    // 24. Last parent.
    if (id == 0) last_parent()[kind] = v["under"];
    // 25.
    master_saved(app, kind, id == 0, saved_name, done);
}

}  // namespace classic::masters
