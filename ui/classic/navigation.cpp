// Navigation builders (go-to, help, master pickers, the master alteration
// picker, the business-groups switch), the table of master kinds, the named
// joins of parts not in this build, and install_menus(), which hands the
// shell the home menu, menus, go-to, help and the period form.
#include "ui/classic/navigation.h"

#include "app/app.h"
#include "app/help_screen.h"
#include "app/joins.h"
#include "books/books.h"
#include "ui/classic/editor.h"
#include "ui/classic/gateway.h"
#include "ui/classic/input_forms.h"
#include "ui/classic/menu.h"
#include "ui/classic/pickers.h"

namespace classic {

// Supplies the pickers, master forms and lists that the menus share, the openers of optional
// parts, and the factories the shell calls. select_master and open_alter_list prepare a title and
// callback for pick_master, which pushes a PickOne that hands back an id. Optional parts sit
// behind function-local static hooks: an opener looks at its hook on every call, so a hook may be
// set at any time before use, and an empty one leads to a message. install_menus has to run before
// the shell uses the joins it fills.
const std::vector<MasterKind>& master_kinds() {
    // The order is a contract with masters_menu, which picks rows by index: five accounting kinds,
    // five inventory kinds, then two for payroll. The first string is shown to the user; the
    // second is the key passed between functions. Being static, the table keeps references to it
    // valid.
    static const std::vector<MasterKind> kinds = {
        {"Group", "group"},        {"Ledger", "ledger"},           {"Voucher Type", "vtype"},
        {"Cost Centre", "cc"},     {"Budget", "budget"},           {"Stock Group", "sgroup"},
        {"Stock Category", "category"}, {"Stock Item", "item"},    {"Unit", "unit"},
        {"Godown", "godown"},      {"Employee", "employee"},       {"Pay Head", "payhead"},
    };
    return kinds;
}

std::unique_ptr<Screen> make_goto(App& app, const std::string& mode) {
    (void)app;
    return std::make_unique<GoTo>(mode);
}

std::unique_ptr<Screen> make_help() { return std::make_unique<Help>(); }

void pick_master(App& app, const std::string& kind, const std::string& title, std::function<void(std::int64_t)> picked) {
    auto p = std::make_unique<PickOne>();
    p->kind = kind;
    p->title_text = title;
    // The title, kind and callback are set before the push, because ownership then moves to the
    // app and p is null.
    p->on_pick = std::move(picked);
    app.push(std::move(p));
}

void select_master(App& app, const std::string& kind, const std::string& caption,
                   std::function<void(std::int64_t)> picked) {
    pick_master(app, kind, "Select " + caption, std::move(picked));
}

void open_alter_list(App& app, const std::string& kind) {
    std::string title = "Select ";
    // Key "cc" gives "Select Cost Centre". A key missing from the table leaves just "Select ".
    for (const MasterKind& k : master_kinds())
        if (k.key == kind) title += k.name;
    App* a = &app;
    pick_master(app, kind, title, [a, kind](std::int64_t id) {
        // The picked id reaches the form, whereas creation passes 0. The lambda holds its own copy
        // of the kind, since it runs after this function has returned.
        if (auto s = make_master_form(*a, kind, id, {}, {})) a->push(std::move(s));
    });
}

void toggle_business_groups(App& app) {
    const bool on = app.groups_on;
    const std::string q = std::string("Business groups are ") + (on ? "ON" : "OFF") + ". Switch them " +
                          (on ? "off" : "on") + "?";
    App* a = &app;
    app.confirm(q, [a] {
        // Flips the flag as it stands when the callback runs; the earlier copy served only to word
        // the question.
        a->groups_on = !a->groups_on;
        try {
            a->save_settings();
        } catch (const std::exception&) {
            // The switch holds for the running program.
        }
        // Shown even if saving threw, since the new value is already in force.
        a->show_message(std::string("Business groups ") + (a->groups_on ? "on" : "off") + " (Select Company F12 too)");
    });
}

std::unique_ptr<Screen> make_master_form(App& app, const std::string& kind, std::int64_t id,
                                         std::function<void(const std::string&)> done, const std::string& name) {
    // Without a form hook the result is the help screen, not null, so callers that push any
    // non-null form will push help. The done callback is then dropped without being called.
    if (master_hooks().make_form) return master_hooks().make_form(app, kind, id, std::move(done), name);
    app.show_message("Master forms are not available in this build yet", true);
    return make_help();
}

std::vector<Opt> master_list(App& app, const std::string& kind) {
    // An installed hook replaces the built-in lists entirely, including the check for an open
    // company below.
    if (master_hooks().master_list) return master_hooks().master_list(app, kind);
    // Until the master forms hand their lists: the names held in memory.
    std::vector<Opt> out;
    if (!app.company_open) return out;
    const Books& b = app.books;
    auto add = [&out](const std::string& text, const std::string& alias = {}) {
        Opt o;
        o.text = text;
        o.alias = alias;
        out.push_back(std::move(o));
    };
    // Both kinds list every ledger, with its alias.
    if (kind == "ledger" || kind == "payhead")
        for (const Ledger& l : b.ledgers) add(l.name, l.alias);
    else if (kind == "group")
        for (const Group& g : b.groups) add(g.name, g.alias);
    else if (kind == "item")
        for (const StockItem& i : b.items) add(i.name, i.alias);
    else if (kind == "cc" || kind == "employee")
        for (const CostCentre& c : b.cost_centres) {
            // Cost centres and employees share one table, split by the flag. For kind "cc" the
            // right side is false, so only entries not marked as employees pass; for "employee" it
            // is true and only those pass.
            if (c.employee == (kind == "employee")) add(c.name);
        }
    else if (kind == "unit")
        for (const Unit& u : b.units) add(u.symbol);
    else if (kind == "godown")
        for (const Godown& g : b.godowns) add(g.name);
    else if (kind == "sgroup")
        for (const StockGroup& g : b.stock_groups) add(g.name);
    else if (kind == "category")
        for (const StockCategory& c : b.stock_cats) add(c.name);
    else if (kind == "vtype")
        for (const VoucherType& t : b.vtypes) add(t.name, {});
    // A kind without a branch above, such as "budget", gives an empty list.
    return out;
}

// ---- parts of the program that are not in this build ---------------------------------

namespace {
void not_available(App& app, const std::string& what) {
    app.show_message(what + " is not available in this build yet", true);
}
}  // namespace

// Returns a reference so that another part can assign the hook. The static is created on first
// use, so assigning it from another file's start-up code does not depend on initialisation order.
std::function<void(App&)>& dims_tally_hook() {
    static std::function<void(App&)> hook;
    return hook;
}
void open_dims_tally(App& app) {
    if (!require_company(app)) return;
    // Calling an empty std::function throws std::bad_function_call, so it is tested first.
    if (dims_tally_hook())
        dims_tally_hook()(app);
    else
        not_available(app, "Branches and tenders");
}
std::function<void(App&)>& salary_menu_hook() {
    static std::function<void(App&)> hook;
    return hook;
}
void open_salary_menu(App& app) {
    if (!require_company(app)) return;
    if (salary_menu_hook())
        salary_menu_hook()(app);
    else
        not_available(app, "Payroll");
}
std::function<void(App&)>& gstr2b_import_hook() {
    static std::function<void(App&)> hook;
    return hook;
}
void import_gstr2b_dialog(App& app) {
    if (!require_company(app)) return;
    if (gstr2b_import_hook())
        gstr2b_import_hook()(app);
    else
        not_available(app, "GSTR-2B import");
}
std::function<void(App&)>& party_all_hook() {
    static std::function<void(App&)> hook;
    return hook;
}
void pick_party_all(App& app) {
    if (!require_company(app)) return;
    if (party_all_hook())
        party_all_hook()(app);
    else
        not_available(app, "Party in all Businesses");
}
std::function<void(App&)>& business_group_form_hook() {
    static std::function<void(App&)> hook;
    return hook;
}
void open_business_group_form(App& app) {
    if (!require_company(app)) return;
    // Returning the void call ends the function here, so the message below is reached only when
    // the hook is empty.
    if (business_group_form_hook()) return business_group_form_hook()(app);
    not_available(app, "Business group settings");
}

// ---- hooks of the shell ------------------------------------------------------------------

void install_menus() {
    // A reference, so the assignments below change the shared joins and not a copy. Running this
    // again simply replaces the entries.
    Joins& j = joins();
    j.gateway = [](App& app) -> std::unique_ptr<Screen> { return classic::make_gateway(app); };
    // The return type is spelled out because make_menu gives a unique_ptr to MenuScreen, which
    // must convert to one to Screen. The help and go-to builders already return the base type.
    j.menu = [](App&, const std::string& title, MenuRows rows, bool popup) -> std::unique_ptr<Screen> {
        return classic::make_menu(title, rows, popup);
    };
    j.help = [](App&) { return classic::make_help(); };
    j.go_to = [](App& app, const std::string& mode) { return classic::make_goto(app, mode); };
    // The two pointers are passed on unchanged, so the caller's variables must live as long as the
    // form uses them.
    j.period = [](App& app, int* from, int* to, std::function<void()> done) -> std::unique_ptr<Screen> {
        return classic::make_period(app, from, to, std::move(done));
    };
}

}  // namespace classic
