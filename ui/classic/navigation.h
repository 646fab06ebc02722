#pragma once
// Navigation builders of the classic mode: the go-to picker and the keyboard
// shortcuts screen as owned screens, the one-master picker with its callback,
// the master alteration picker, the business-groups switch, the table of
// master kinds, and the named joins of parts of the program that are not in
// this build (each says so plainly and opens nothing).
//
// install_menus() sets the shell's hooks for the home menu, menus, go-to,
// help and the period form.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"

class App;
struct Opt;

namespace classic {

// One kind of master: its display name and kind key.
struct MasterKind {
    std::string name;
    std::string key;
};
// The twelve kinds in their fixed order: Group, Ledger, Voucher Type, Cost
// Centre, Budget, Stock Group, Stock Category, Stock Item, Unit, Godown,
// Employee, Pay Head.
const std::vector<MasterKind>& master_kinds();

// A new go-to picker in mode "goto", "voucher" or "pick". Not pushed.
std::unique_ptr<Screen> make_goto(App& app, const std::string& mode);
// The keyboard shortcuts screen. Not pushed.
std::unique_ptr<Screen> make_help();
// Pushes a picker of one master of a kind; `picked` receives its id.
void pick_master(App& app, const std::string& kind, const std::string& title,
                 std::function<void(std::int64_t)> picked);
// pick_master titled "Select " + caption.
void select_master(App& app, const std::string& kind, const std::string& caption,
                   std::function<void(std::int64_t)> picked);
// Picks a master of the kind and opens its alteration form.
void open_alter_list(App& app, const std::string& kind);
// Asks, then switches business groups on or off (kept in the settings file).
void toggle_business_groups(App& app);

// The master forms (through master_hooks), or "... is not available in this
// build yet" and the keyboard shortcuts screen in their place.
std::unique_ptr<Screen> make_master_form(App& app, const std::string& kind, std::int64_t id,
                                         std::function<void(const std::string&)> done, const std::string& name);
// The masters of one kind for pick lists (name, detail, alias).
std::vector<Opt> master_list(App& app, const std::string& kind);

// ---- parts of the program that other modules fill --------------------------------
// Each says "<name> is not available in this build yet" and opens nothing
// until the module that builds it sets its hook.
void open_dims_tally(App& app);           // branches and tenders menu (through the hook below)
void open_salary_menu(App& app);          // payroll (through the hook below)
void import_gstr2b_dialog(App& app);      // GST returns: GSTR-2B import (through the hook below)
void pick_party_all(App& app);            // business groups: party in all businesses (through the hook below)
void open_business_group_form(App& app);  // business groups: settings form

// The GSTR-2B import dialog, set by the GST module when it installs itself;
// import_gstr2b_dialog calls it once a company is open.
std::function<void(App&)>& gstr2b_import_hook();
// The "Branches & Tenders" menu, set by the branches module (empty: "...
// is not available in this build yet").
std::function<void(App&)>& dims_tally_hook();
// The pick list of the party in all businesses, set by the business groups
// when they install themselves; pick_party_all calls it once a company is open.
std::function<void(App&)>& party_all_hook();
// Set by the business groups: pushes the business group form.
std::function<void(App&)>& business_group_form_hook();
// The "Salary" menu, set by payroll when it installs itself (empty: "Payroll
// is not available in this build yet").
std::function<void(App&)>& salary_menu_hook();

// Sets the shell's hooks of the home menu, menus, go-to, help and period form.
void install_menus();

}  // namespace classic
