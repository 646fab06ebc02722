// GST portal details on a party ledger: the portal values built from a
// lookup's details, the silent apply when nothing disagrees, and the
// comparison form with its accept.
#include "ui/classic/masters/gst_portal.h"

#include <functional>

#include "app/app.h"
#include "app/joins.h"
#include "foundation/text.h"
#include "ui/classic/company_gst.h"
#include "ui/classic/masters/ledger_form.h"
#include "ui/classic/masters/masters.h"

namespace classic::masters {

namespace {

// The rows of the comparison form, in order: form key and label.
struct PortalRow {
    // Fills a party ledger form from a GSTIN lookup. fetch_gstin_details first gets the ledger
    // under a party group and opens the lookup, whose details go to take_portal_details. There
    // they become form texts, which are written at once or shown in a comparison form first. Both
    // ways end in write_into, which changes and marks the form but saves nothing. The ledger form
    // is held by plain pointer meanwhile, so it is looked up on the screen stack before it is
    // written to.
    const char* key;
    const char* label;
};
// Walked both to build the comparison and to read it back, so a key must match one in
// portal_values; otherwise its right-hand field starts blank.
const PortalRow kRows[] = {{"name", "Name"},         {"address", "Address"}, {"state", "State"},
                           {"regtype", "Registration"}, {"gstin", "GSTIN"},    {"pan", "PAN"}};

// The values a lookup may disagree on; GSTIN and registration type are taken as they come.
const char* const kCompared[] = {"name", "address", "state", "pan"};

// An empty part is found in every text, so callers that care test for it first.
bool contains_lower(const std::string& text, const std::string& part) {
    return lower(text).find(lower(part)) != std::string::npos;
}

// Writes the non-empty values into the ledger form, marks it changed,
// rebuilds it and puts the cursor on the name.
void write_into(FormEditor& ledger, const PortalValues& values) {
    // An empty text leaves the ledger's value in place, so clearing a right-hand field in the
    // comparison keeps what the ledger had.
    for (const auto& [key, text] : values)
        if (!text.empty()) ledger.values[key] = text;
    ledger.dirty = true;
    ledger.rebuild();
    ledger.focus("name");
}

std::string form_value(const std::map<std::string, std::string>& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

}  // namespace

PortalValues portal_values(const GstinDetails& d) {
    PortalValues v;
    v["name"] = d.trade_name.empty() ? d.legal_name : d.trade_name;
    v["gstin"] = d.gstin;
    // The PAN is the ten characters after the two-digit state code: "27ABCDE1234F1Z5" gives
    // "ABCDE1234F". A shorter GSTIN gives an empty PAN.
    v["pan"] = d.gstin.size() >= 12 ? d.gstin.substr(2, 10) : std::string();
    std::string address = d.address;
    // The check sees the address as it grows, so a city and district of the same name are added
    // once. "12 Park Road" with "Pune" for both and pin 411001 becomes "12 Park Road, Pune -
    // 411001".
    for (const std::string* part : {&d.city, &d.district})
        if (!part->empty() && !contains_lower(address, *part)) address += (address.empty() ? "" : ", ") + *part;
    if (!d.pin.empty() && !address.empty()) address += " - " + d.pin;
    v["address"] = address;
    v["state"] = d.state;
    // Whatever does not mention composition, an empty type included, becomes "Regular", so this
    // value is never empty.
    v["regtype"] = contains_lower(d.taxpayer_type, "composition") ? "Composition" : "Regular";
    return v;
}

std::vector<std::string> portal_disagreements(const std::map<std::string, std::string>& form_values,
                                              const PortalValues& portal) {
    std::vector<std::string> out;
    for (const char* key : kCompared) {
        const std::string mine = trim(form_value(form_values, key));
        const std::string theirs = form_value(portal, key);
        // A blank on either side is no disagreement, so a new ledger is filled without a question.
        // "asha traders" and "ASHA TRADERS" agree too, and the portal's spelling is then written.
        if (!mine.empty() && !theirs.empty() && lower(mine) != lower(theirs)) out.emplace_back(key);
    }
    return out;
}

void take_portal_details(App& app, FormEditor& ledger, const GstinDetails& d) {
    // The details arrive through a callback, and the ledger form may have been closed by then.
    if (!screen_on_stack(app, &ledger)) return;
    const PortalValues portal = portal_values(d);
    if (portal_disagreements(ledger.values, portal).empty()) {
        write_into(ledger, portal);
        return;
    }
    auto form = make_portal_compare(app, ledger, portal);
    FormEditor* compare = form.get();
    app.push(std::move(form));
    // The left-hand fields are read-only, so the cursor starts on the first one that can be
    // corrected.
    compare->focus("new_name");
}

// Gives every row a read-only "was_" field and an editable "new_" field beside it. The ledger's
// texts stay as they are until the form is accepted.
std::unique_ptr<FormEditor> make_portal_compare(App& app, FormEditor& ledger, const PortalValues& portal) {
    auto form = std::make_unique<FormEditor>();
    form->title_text = "Details: now and from the GST portal";
    form->popup = true;
    form->popup_width = 1040;
    form->label_width = 150;
    form->right_x = 560;
    form->right_label_width = 150;
    form->prompt.clear();
    bool first = true;
    for (const PortalRow& row : kRows) {
        const std::string key = row.key;
        const std::string now = trim(ledger.values[key]);
        FormField was("was_" + key, row.label, kReadOnly, 0);
        was.width = 360;
        FormField fresh("new_" + key, row.label, kText, 1);
        fresh.width = key == "address" ? 360 : 320;
        if (key == "state") {
            fresh.kind = kList;
            fresh.list = state_list;
            fresh.list_title = "List of States";
        } else if (key == "regtype") {
            fresh.kind = kList;
            fresh.list = reg_type_opts;
            fresh.list_title = "Registration Types";
        } else if (key == "gstin" || key == "pan") {
            fresh.upper = true;  // as the ledger form keeps them
        }
        if (first) {
            was.heading = "Now in the ledger";
            fresh.heading = "From the GST portal (correct it if needed)";
            first = false;
        }
        // "(blank)" is for display only; the accept reads just the "new_" values.
        form->values[was.key] = now.empty() ? "(blank)" : now;
        form->values[fresh.key] = form_value(portal, key);
        form->fields.push_back(std::move(was));
        form->fields.push_back(std::move(fresh));
    }
    App* a = &app;
    FormEditor* target = &ledger;
    form->on_accept = [a, target](FormEditor& fe) {
        PortalValues taken;
        // The texts are copied out before the pop, since the comparison form need not outlive it.
        for (const PortalRow& row : kRows) taken[row.key] = trim(fe.values["new_" + std::string(row.key)]);
        a->pop();
        if (!screen_on_stack(*a, target)) return;
        write_into(*target, taken);
        a->show_message("Details taken from the GST portal");
    };
    return form;
}

void fetch_gstin_details(App& app, FormEditor& ledger) {
    App* a = &app;
    FormEditor* f = &ledger;
    // Reads the GSTIN when it runs, not when it is made, so it can also serve the delayed menu
    // choice below.
    auto fetch = [a, f] {
        open_gstin_fetch(*a, f->values["gstin"], [a, f](const GstinDetails& d) { take_portal_details(*a, *f, d); });
    };
    if (under_any(app, ledger, kPartyGroups)) {
        fetch();
        return;
    }
    // Makes the menu action for one group. The captured pointer stays valid because the groups
    // passed are string literals.
    auto choose = [a, f, fetch](const char* group) {
        return [a, f, fetch, group] {
            a->pop();
            f->values["under"] = group;
            if (f->on_change) {
                // Called through a copy, so the handler stays alive even if the change replaces
                // the form's on_change.
                auto changed = f->on_change;
                changed(*f, "under");
            }
            f->rebuild();
            fetch();
        };
    };
    MenuRows rows;
    rows.emplace_back("Sundry Debtors (customer)", choose("Sundry Debtors"));
    rows.emplace_back("Sundry Creditors (supplier)", choose("Sundry Creditors"));
    // When make_menu gives no menu, nothing is pushed and the ledger stays under its group.
    if (auto menu = make_menu(app, "The GSTIN is of", std::move(rows), true)) app.push(std::move(menu));
}

}  // namespace classic::masters
