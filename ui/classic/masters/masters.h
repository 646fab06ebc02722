#pragma once
// The classic master forms: one dispatcher by master kind ("group", "ledger",
// "payhead", "vtype", "unit", "sgroup", "godown", "category", "item", "cc",
// "employee", "budget", "gstrate") opens the creation, alteration or display
// form of any master; the list sources of master pick lists and the fixed
// choice lists of the forms; the F12 field gates of the group, ledger and
// stock item forms.
//
// install_masters() sets classic::master_hooks() (Alt+C, Create and
// Ctrl+Enter in every list field) and the shell's F12 form (make_config).
//
// Files: dispatcher.cpp (dispatcher, name checks, saved/display/open by
// name, install), gates.cpp, lists.cpp (master lists and choice lists),
// group_form.cpp, stock_forms.cpp (stock group, category), unit_form.cpp,
// godown_form.cpp, cc_form.cpp, ledger_form.cpp, ledger_save.cpp,
// bill_openings.cpp, gst_history.cpp (history text, dates form, history grid).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "ui/classic/opt.h"

class App;
class FormEditor;

namespace classic::masters {

// Receives the saved master's name; may be empty.
using Done = std::function<void(const std::string&)>;

// A form builder: (app, kind, id, done, starting name) -> the form.
using Builder = std::function<std::unique_ptr<Screen>(App&, const std::string& kind, std::int64_t id, Done done,
                                                      const std::string& name)>;

// The builders by kind. The forms of this folder are registered by
// install_masters(); a kind without a builder says that its form is not in
// this build yet.
std::map<std::string, Builder>& form_builders();

// ---- dispatcher ------------------------------------------------------------------
// Creation form (id 0, the name filled in) or alteration form of a master,
// with the F12 gates, the GST rule and the name checks applied. Any other
// kind gives the keyboard shortcuts screen. Owned by the caller, who pushes it.
std::unique_ptr<Screen> make_master_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                         const std::string& name);
// After a save: pops the form; hands the name to `done` when set, else
// reports "Created: " / "Altered: " and, after a creation, opens a blank
// creation form of the kind.
void master_saved(App& app, const std::string& kind, bool created, const std::string& name, const Done& done);
// The alteration form made read-only, titled "... Display".
std::unique_ptr<Screen> make_master_display(App& app, const std::string& kind, std::int64_t id);
// Pushes the form of the master of that kind and name ("Select a master first" when none).
void open_master_by_name(App& app, const std::string& kind, const std::string& name);
// The refusal of a name or alias already used by another master, or "".
std::string name_in_use(App& app, const std::string& kind, std::int64_t id, const std::string& text,
                        const std::string& unchanged);

// ---- F12 field gates --------------------------------------------------------------
struct GateRow {
    const char* key;      // option key
    const char* caption;  // shown in the F12 form
    const char* def;      // "Yes"
    std::vector<const char*> fields;  // form fields it shows or hides
};
const std::map<std::string, std::vector<GateRow>>& gate_table();
// Sets the form's F12 scope "master." + kind and options, and gives every
// governed field a rule that also asks the stored switch.
void apply_gates(App& app, FormEditor* form, const std::string& kind);

// ---- lists ---------------------------------------------------------------------------
// The masters of a kind (or "group+primary", "sgroup+primary",
// "category+primary", "cc+primary"), sorted case-insensitively, "Primary" first.
std::vector<Opt> master_list(App& app, const std::string& kind);
// The budget grid's group-or-ledger list and budget-type list.
std::vector<Opt> budget_account_list(App& app);
std::vector<Opt> budget_type_list();
// The GST unit quantity codes, "Not Applicable" first, each code with its name as detail.
const std::vector<Opt>& uqc_choices();

// Fixed choices of the master forms (fresh entries at each call).
std::vector<Opt> dr_cr_opts();
std::vector<Opt> dep_method_opts();
std::vector<Opt> reg_type_opts();
std::vector<Opt> cess_type_opts();
std::vector<Opt> duty_head_opts();
std::vector<Opt> tax_type_opts();
std::vector<Opt> payhead_calc_opts();
std::vector<Opt> payhead_type_opts();
std::vector<Opt> gst_applicability_opts();
std::vector<Opt> yes_no_opts();

// Sets the master hooks of the toolkit and the shell's F12 form.
void install_masters();

}  // namespace classic::masters
