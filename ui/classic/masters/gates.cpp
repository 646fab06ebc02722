// F12 field gates: "Show ..." switches of the group, ledger and stock item
// forms, stored per company under "cfg.master." + kind + "." + option.
#include "app/app.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/masters/masters.h"

namespace classic::masters {

// Lets a company switch fields of its master forms on and off. A fixed table lists, for each kind
// of master, the options and the field keys each one governs; apply_gates adds those options to a
// finished form and ties the fields' visibility to them. The setting is read whenever a field's
// condition is evaluated, so a change takes effect without rebuilding the form. The fields must
// exist before apply_gates runs, since it only changes those it finds.
const std::map<std::string, std::vector<GateRow>>& gate_table() {
    static const std::map<std::string, std::vector<GateRow>> table = {
        {"group",
         {
             {"alias", "Show alias", "Yes", {"alias"}},
             {"gross", "Ask 'affects gross profit'", "Yes", {"gross"}},
             {"sub", "Show 'behaves like sub-ledger'", "Yes", {"sub"}},
         }},
        {"ledger",
         {
             {"alias", "Show alias", "Yes", {"alias"}},
             {"mailing", "Show mailing details", "Yes", {"address", "state", "phone", "email"}},
             {"upi", "Show UPI ID", "Yes", {"upi"}},
             {"tax", "Show GSTIN / PAN details", "Yes", {"regtype", "gstin", "pan"}},
             {"bank", "Show bank details", "Yes", {"acno", "ifsc"}},
             {"gst", "Show GST on income/expense ledgers", "Yes", {"gstapp", "hsn", "gstrate"}},
             {"interest", "Show interest settings", "Yes", {"interest", "rate"}},
             {"credit", "Show default credit period", "Yes", {"credit"}},
             {"eco", "Show e-commerce operator GSTIN (sales ledgers)", "Yes", {"eco"}},
             {"opening", "Show opening balance", "Yes", {"open", "side"}},
         }},
        {"item",
         {
             {"alias", "Show alias", "Yes", {"alias"}},
             {"part", "Show part number", "Yes", {"part"}},
             {"category", "Show stock category", "Yes", {"cat"}},
             {"kind", "Show type of supply (goods / services)", "Yes", {"kind"}},
             {"gstapp", "Show GST applicability", "Yes", {"gstapp"}},
             {"gst", "Show HSN/SAC and GST rate", "Yes", {"hsn", "hsndesc", "gst"}},
             {"cess", "Show cess", "Yes", {"cess", "cessq"}},
             {"valuation", "Show costing method", "Yes", {"val", "std"}},
             {"reorder", "Show reorder level", "Yes", {"reorder"}},
             {"opening", "Show opening balance", "Yes", {"oq", "orate", "oval"}},
             {"batches", "Show batch / expiry options", "Yes", {"batches", "expiry"}},
         }},
    };
    return table;
}

// A null form or a kind without an entry in the table is left untouched.
void apply_gates(App& app, FormEditor* form, const std::string& kind) {
    const auto& table = gate_table();
    auto it = table.find(kind);
    if (it == table.end() || !form) return;
    const std::string scope = "master." + kind;
    form->cfg_scope = scope;
    App* a = &app;
    for (const GateRow& row : it->second) {
        ConfigOption opt;
        opt.key = row.key;
        opt.caption = row.caption;
        opt.default_value = row.def;
        form->cfg_options.push_back(opt);
        // For the ledger option "upi" this gives "cfg.master.ledger.upi". Changing a kind or
        // option key therefore loses the settings stored under the old one.
        const std::string meta_key = "cfg." + scope + "." + row.key;
        // Anything but "Yes" in the table counts as "No".
        const std::string def = std::string(row.def) == "Yes" ? "Yes" : "No";
        for (const char* field : row.fields) {
            for (FormField& f : form->fields) {
                // Keys the form does not have are simply passed over.
                if (f.key != field) continue;
                // The field's former condition is copied into the new one before being replaced,
                // and both must hold. The gross profit question of a group thus stays hidden under
                // a parent other than "Primary" even when its switch is on.
                f.show_if = [a, meta_key, def, before = f.show_if] {
                    // Without an open company there is no stored setting to ask for, so the
                    // default decides.
                    const std::string v = a->company_open ? a->books.get_meta(meta_key, def) : def;
                    return v == "Yes" && (!before || before());
                };
            }
        }
    }
}

}  // namespace classic::masters
