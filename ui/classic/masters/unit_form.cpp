// The unit form: a simple unit's symbol, formal name, decimal places and GST
// unit quantity code.
#include "app/app.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/masters/forms.h"

namespace classic::masters {

// Loads a unit into text values, or sets defaults around the given name, and saves it from those
// values on accept. While the form is open, on_change can fill in the quantity code by looking for
// another use of the same symbol among the stored units. Saving comes before master_saved, so a
// save that throws does not report a saved unit.
std::unique_ptr<Screen> unit_form(App& app, const std::string&, std::int64_t id, Done done, const std::string& name) {
    Books& b = app.books;
    auto form = std::make_unique<FormEditor>();
    form->title_text = id ? "Unit Alteration" : "Unit Creation";
    auto& v = form->values;
    v["type"] = "Simple";
    if (id) {
        const Unit* u = b.unit_by_id(id);
        if (!u) throw std::runtime_error("Unit not found");
        v["symbol"] = u->symbol;
        v["formal"] = u->formal;
        // A unit without a code shows "Not Applicable", the same text that on_change below takes
        // to mean that no code has been chosen.
        v["uqc"] = u->uqc.empty() ? "Not Applicable" : u->uqc;
        v["dec"] = std::to_string(u->decimals);
    } else {
        v["symbol"] = name;
        v["formal"] = "";
        v["uqc"] = "Not Applicable";
        v["dec"] = '0';
    }
    App* a = &app;
    form->fields.push_back(FormField("type", "Type", kReadOnly));
    form->fields.push_back(FormField("symbol", "Symbol", kText));
    form->fields.push_back(FormField("formal", "Formal name", kText));
    form->fields.push_back(
        list_field("uqc", "Unit Quantity Code (UQC)", [] { return uqc_choices(); }, "List of UQCs"));
    form->fields.push_back(FormField("dec", "Number of decimal places", kNumber));
    form->notes.push_back("UQC is the GST unit code printed in the HSN summary of GSTR-1 (e.g. NOS, KGS, BOX).");
    form->on_change = [a](FormEditor& fe, const std::string& key) {
        // Only a change of symbol while the code is still "Not Applicable" goes further, so a code
        // the user picked is not overwritten.
        if (key != "symbol" || fe.values["uqc"] != "Not Applicable") return;
        const std::string sym = lower(fe.values["symbol"]);
        std::string uqc;
        // The comparison ignores case, so typing "nos" finds a unit "Nos". The loop does not stop
        // at a match: if several units share the symbol, the last one with a code decides.
        for (const Unit& u : a->books.units)
            if (lower(u.symbol) == sym && !u.uqc.empty()) uqc = u.uqc;
        if (!uqc.empty()) fe.values["uqc"] = uqc;
    };
    form->on_accept = [a, id, done](FormEditor& fe) {
        Unit u;
        u.id = id;
        u.symbol = fe.values["symbol"];
        u.formal = fe.values["formal"];
        u.decimals = parse_int(fe.values["dec"]);
        u.uqc = fe.values["uqc"];
        a->books.save_unit(u);
        master_saved(*a, "unit", id == 0, fe.values["symbol"], done);
    };
    if (id) form->on_delete = [a, id] { a->books.delete_master("unit", id); };
    return form;
}

}  // namespace classic::masters
