// The Modern party form: its fields and their starting values, the card's
// layout, the save through quick::save_party, the GSTIN fill and the delete.
#include "ui/modern/party_form.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/states.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "quick/masters.h"
#include "ui/modern/text.h"
#include "ui/classic/company_gst.h"

namespace mui {

namespace {

// Shows one party as a form for adding or editing and writes it back to the books. The constructor
// turns a stored or blank quick::Party into text fields, and save() reads those texts back into a
// record, so the field keys and the choice labels below must agree in both directions. A GSTIN
// lookup can fill several fields in between, but nothing is stored until save() runs. Deleting
// goes straight to the books after a confirmation.
constexpr const char* kToPay = "To Pay (supplier)";
constexpr const char* kToReceive = "To Receive (customer)";
// These three labels are also the values compared: save() and party_hint() recognise the party
// type by its full text.
constexpr const char* kNormal = "Normal (customer / supplier)";
constexpr const char* kFinance = "Finance company";
constexpr const char* kEmployee = "Employee / Salesman";

// The kind matters only for a new party; an existing one gets the same title whatever kind is
// passed.
std::string party_title(std::int64_t id, int kind) {
    if (id != 0) return "Edit Party";
    switch (kind) {
    case 1: return "Add Finance Company";
    case 2: return "Add Employee / Salesman";
    case 3: return "Add Staff Payment Account";
    default: return "Add Party";
    }
}

std::vector<Option> state_options() {
    std::vector<Option> out;
    for (const std::string& name : state_names()) {
        Option o;
        o.label = name;
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<Option> party_type_options() {
    std::vector<Option> out = plain_options({kNormal, kFinance, kEmployee});
    // The indexes follow the order of the list above, so a label inserted there moves these hints
    // to the wrong option.
    out[1].hint = "pays for customers (Bajaj Finance, HDB Financial ...)";
    out[2].hint = "staff: salesman on bills";
    return out;
}

std::vector<Option> payment_account_options() {
    std::vector<Option> out = plain_options({"No", "Yes"});
    out[1].hint = "money is paid / received through it (as a bank)";
    return out;
}

// The portal's address with its city and PIN added where it lacks them.
std::string fetched_address(const GstinDetails& d) {
    // With address "12 MG Road", city "Pune" and PIN "411001" the result is "12 MG Road, Pune
    // 411001". A city or PIN already found anywhere in the address is not added again, and the
    // city is matched with its exact case.
    std::string address = d.address;
    if (!d.city.empty() && address.find(d.city) == std::string::npos) {
        if (!address.empty()) address += ", ";
        address += d.city;
    }
    if (!d.pin.empty() && address.find(d.pin) == std::string::npos) {
        if (!address.empty()) address += " ";
        address += d.pin;
    }
    return address;
}

}  // namespace

// The two parts are independent and are joined by a full stop when both apply, as for an employee
// used as a payment account. A normal party that is no payment account gives an empty hint.
std::string party_hint(const std::string& ptype, const std::string& payac) {
    std::string hint;
    if (ptype == kFinance)
        hint = "Shown under Finance in the bill's payments";
    else if (ptype == kEmployee)
        hint = "Offered as Salesman on bills";
    if (payac == "Yes") {
        if (!hint.empty()) hint += ".  ";
        hint += "Payments through it are Journals (Tally), listed as Payment-In / Out";
    }
    return hint;
}

PartyForm::PartyForm(App& app, std::int64_t party, const std::string& name, SavedId on_saved, int kind)
    : MasterPopup(app, party_title(party, kind), 760, 600, std::move(on_saved)), id(party) {
    quick::Party rec;
    if (id != 0) {
        rec = quick::party_info(app.books, id);
    } else {
        rec.name = name;
        rec.reg_type = "Regular";
        rec.finance_company = kind == 1;
        // A staff payment account starts as an employee too, so the form opens with both choices
        // set.
        rec.employee = kind == 2 || kind == 3;
        rec.staff_account = kind == 3;
    }
    // The sign of the opening balance is shown by the "Opening is" choice and the box holds only
    // the size in rupees: -150050 paise becomes 1500.5 with "To Pay". Zero leaves the box empty.
    const std::int64_t size = rec.opening < 0 ? -rec.opening : rec.opening;
    add_entry("name", "Party name *", rec.name);
    add_entry("phone", "Phone", rec.phone);
    add_entry("gstin", "GSTIN (Alt+L: fill the details from it)", rec.gstin, FK_TEXT, true).on_change =
        [this](Field& f) {
            changed = true;
            // The State follows the GSTIN's first two digits as they are typed.
            const std::string state = gstin_state_name(trim(f.text));
            // The State field is added after this one, so it is looked up when the text changes. A
            // GSTIN that gives no state name leaves the State as it was.
            if (Field* st = kit.find("state"); st && !state.empty()) st->text = state;
        };
    add_entry("email", "E-mail", rec.email);
    // A party stored without a state is shown with the company's, and saving the form then stores
    // that one.
    add_choice("state", "State", rec.state.empty() ? app.books.company.state : rec.state, state_options(), true);
    add_entry("address", "Billing address", rec.address);
    add_entry("opening", "Opening balance", size != 0 ? num_text(static_cast<double>(size) / 100) : "", FK_NUMBER)
        .align = 'r';
    add_choice("side", "Opening is", rec.opening < 0 ? kToPay : kToReceive, plain_options({kToReceive, kToPay}));
    // The form holds one type only: a record flagged both finance company and employee shows as
    // finance company, and saving it clears the employee flag.
    add_choice("ptype", "Party type", rec.finance_company ? kFinance : rec.employee ? kEmployee : kNormal,
               party_type_options());
    add_choice("payac", "Use as a payment account", rec.staff_account ? "Yes" : "No", payment_account_options());
    want_save([this] { save(); });
    kit.focus_key("name");
}

void PartyForm::draw(Painter& p, const plat::Rect& rc) {
    const Columns g = draw_title(p, rc);
    const struct {
        const char* left;
        const char* right;
        // The GSTIN box has its own width to leave room for the Fetch button at the right end of
        // the left column.
        int left_w;
    } rows[] = {
        {"name", "phone", g.c}, {"gstin", "email", g.w / 2 - 104}, {"state", "address", g.c},
        {"opening", "side", g.c}, {"ptype", "payac", g.c},
    };
    // The five rows start at 68, 138, 208, 278 and 348 below g.top. The Fetch button at 160
    // belongs to the second row and the hint at 412 lies under the last, so both must move when
    // rows are added or reordered.
    int y = g.top + 68;
    for (const auto& row : rows) {
        kit.draw_field(p, row.left, g.x, y, row.left_w, kBoxHeight);
        kit.draw_field(p, row.right, g.x2, y, g.c, kBoxHeight);
        y += 70;
    }
    kit.button(p, g.x + g.c - 88, g.top + 160, 88, kBoxHeight, "Fetch", kAccentOutline, [this] { fetch(); });
    p.text(g.x, g.top + 412, g.w, 20, party_hint(kit.value("ptype"), kit.value("payac")), theme::muted, kFontNote,
           'l');
    draw_save_cancel(p, g.card);
    if (id != 0)
        kit.button(p, g.x, g.card.y2 - 66, 110, 42, "Delete", kDangerOutline, [this] { confirm_delete(); });
}

bool PartyForm::on_key(const Key& k) {
    // Ctrl must be up, so that AltGr, which Windows reports as Ctrl+Alt, does not start a fetch.
    if (k.ch == 0 && k.alt && !k.ctrl && k.vk == 'L') {
        kit.commit();
        fetch();
        return true;
    }
    return MasterPopup::on_key(k);
}

void PartyForm::save() {
    try {
        quick::Party rec;
        if (id != 0) {
            // What the form does not show (the registration type) stays.
            rec = quick::party_info(app->books, id);
        } else {
            rec.reg_type = "Regular";
        }
        rec.id = id;
        rec.name = kit.value("name");
        rec.phone = kit.value("phone");
        rec.email = kit.value("email");
        rec.gstin = kit.value("gstin");
        rec.state = kit.value("state");
        rec.address = kit.value("address");
        rec.opening = parse_paise(kit.value("opening"));
        // The match is on the beginning of the label, so kToPay must keep starting with "To Pay".
        // An amount of 1500.50 to pay is stored as -150050 paise.
        if (kit.value("side").rfind("To Pay", 0) == 0) rec.opening = -rec.opening;
        rec.finance_company = is("ptype", kFinance);
        rec.employee = is("ptype", kEmployee);
        rec.staff_account = is("payac", "Yes");
        const std::string name = trim(rec.name);
        if (name.empty()) throw std::runtime_error("Enter the party name");
        // The state found from the GSTIN wins over the one chosen in the State field, even if that
        // was changed afterwards.
        if (!trim(rec.gstin).empty()) {
            const std::string state = gstin_state_name(trim(rec.gstin));
            if (!state.empty()) rec.state = state;
        }
        const std::int64_t saved = quick::save_party(app->books, rec);
        finish(saved, "Party saved: " + name);
    } catch (const std::exception& ex) {
        // A missing name and an error thrown while reading or saving both end here, before
        // finish() is reached.
        refuse(ex);
    }
}

void PartyForm::fetch() {
    kit.commit();
    const std::string gstin = trim(kit.value("gstin"));
    // Only the length is checked here, after trimming.
    if (gstin.size() != 15) {
        kit.error = "Type the 15-character GSTIN first";
        return;
    }
    App* a = app;
    open_gstin_fetch(*a, gstin, [a, this](const GstinDetails& d) {
        // The lookup may answer after the form was closed.
        if (classic::screen_on_stack(*a, this)) fill(d);
    });
}

// Empty name, address and state in the answer leave what was typed, while the GSTIN is always
// replaced. The trade name is preferred to the legal name.
void PartyForm::fill(const GstinDetails& d) {
    const std::string name = d.trade_name.empty() ? d.legal_name : d.trade_name;
    if (!name.empty()) kit.find("name")->text = name;
    kit.find("gstin")->text = d.gstin;
    const std::string address = fetched_address(d);
    if (!address.empty()) kit.find("address")->text = address;
    if (!d.state.empty()) kit.find("state")->text = d.state;
    // The texts above are written directly into the fields, so the form is marked as changed here.
    changed = true;
    kit.focus_key("phone");
}

void PartyForm::confirm_delete() {
    App* a = app;
    const std::int64_t party = id;
    a->confirm("Delete this party?", [a, party, this] {
        try {
            a->books.delete_master("ledger", party);
        } catch (const std::exception& ex) {
            // When the books refuse the delete, the reason is shown and the form stays open.
            a->show_message(ex.what(), true);
            return;
        }
        // The message after this goes through the copied App pointer, so no member of the form is
        // read once it has been removed.
        a->remove_screen(this);
        a->show_message("Party deleted");
    });
}

void open_party_form(App& app, std::int64_t id, const std::string& name, SavedId done, int kind) {
    app.push(std::make_unique<PartyForm>(app, id, name, std::move(done), kind));
}

}  // namespace mui
