// The master-form dispatcher: the builder of each master kind, the rules
// applied to every built form (F12 gates, GST fields, name checks), what
// follows a save, the display variant, opening a master by name, and the
// hooks through which list fields and the shell reach all of it.
#include <stdexcept>

#include "app/app.h"
#include "app/joins.h"
#include "foundation/text.h"
#include "ui/classic/config_form.h"
#include "ui/classic/editor.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/masters/forms.h"
#include "ui/classic/masters/masters.h"

namespace classic::masters {

namespace {

// The kinds the dispatcher knows, in the order it tries them, with the name
// of their form for the message of a form not in this build.
struct KnownKind {
    const char* kind;
    const char* form_name;
};
// A kind needs a row here and a builder in form_builders(). Without the row make_master_form
// returns the help screen with no message; without the builder it also names the missing form.
const KnownKind kKnownKinds[] = {
    {"group", "Group form"},         {"ledger", "Ledger form"},       {"payhead", "Pay Head form"},
    {"vtype", "Voucher Type form"},  {"unit", "Unit form"},           {"sgroup", "Stock Group form"},
    {"godown", "Godown form"},       {"category", "Stock Category form"}, {"item", "Stock Item form"},
    {"cc", "Cost Centre form"},      {"employee", "Employee form"},   {"budget", "Budget form"},
    {"gstrate", "GST Rate form"},
};

// Keys hidden in whichever form has them while the company's GST feature is off. The match is on
// the exact key, so a new GST field has to be listed here too.
const char* const kGstFields[] = {"gstapp", "hsn", "hsndesc", "gst", "gstrate", "cess", "cessq", "regtype", "gstin", "eco"};

std::unique_ptr<Screen> help_screen(App& app) { return make_help(app); }

// The refusal of a name or alias field: checked against the other masters,
// and an alias also when only the unchanged text passed.
void add_name_checks(App& app, FormEditor* form, const std::string& kind, std::int64_t id) {
    App* a = &app;
    for (FormField& f : form->fields) {
        if (f.key != "name" && f.key != "alias") continue;
        // The text as the builder filled it in. name_in_use lets it pass, so an old master can be
        // saved again without being renamed.
        const std::string unchanged = form->values[f.key];
        const std::string key = f.key;
        f.check = [a, form, kind, id, unchanged, key](const std::string& t) {
            std::string m = name_in_use(*a, kind, id, t, unchanged);
            // Second look at an alias that passed, this time with no unchanged text to excuse it.
            // An alias equal to the form's own name is left out, because the name field has its
            // own check.
            if (m.empty() && key == "alias" && !trim(t).empty() && name_key(t) != name_key(form->values["name"]))
                m = name_in_use(*a, kind, id, t, std::string());
            return m;
        };
    }
}

}  // namespace

// The map is created on the first call, so code that registers a builder finds it ready whatever
// the order of start-up. install_masters fills it and make_master_form reads it.
std::map<std::string, Builder>& form_builders() {
    static std::map<std::string, Builder> builders;
    return builders;
}

// Finds the builder, runs it, then lays the common rules over the finished form. The result can be
// the help screen instead of a form, so a caller that needs a FormEditor has to cast and test, as
// make_master_display does.
std::unique_ptr<Screen> make_master_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                         const std::string& name) {
    const KnownKind* known = nullptr;
    for (const KnownKind& k : kKnownKinds)
        if (kind == k.kind) {
            known = &k;
            break;
        }
    if (!known) return help_screen(app);
    auto it = form_builders().find(kind);
    // An entry can exist and still hold an empty function, and calling that would throw, so both
    // cases are caught here.
    if (it == form_builders().end() || !it->second) {
        app.show_message(std::string(known->form_name) + " is not available in this build yet", true);
        return help_screen(app);
    }
    std::unique_ptr<Screen> screen;
    // Builders throw when the id finds no record. The text becomes a message and the caller still
    // gets a screen to push.
    try {
        screen = it->second(app, kind, id, std::move(done), name);
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
        return help_screen(app);
    }
    // The rules below work on form fields, so a screen of another type is returned as built.
    auto* form = dynamic_cast<FormEditor*>(screen.get());
    if (!form) return screen;
    // Pay heads share the ledger's builder but not its switches: the empty kind has no entry in
    // the gate table, so apply_gates leaves the form alone.
    apply_gates(app, form, kind == "payhead" ? std::string() : kind);
    // Replaces the whole condition, gates included, so no F12 switch can bring a GST field back
    // while the feature is off. The feature is read once, when the form is built.
    if (app.company_open && !feature_on(app.books, "gst")) {
        for (FormField& f : form->fields)
            for (const char* g : kGstFields)
                if (f.key == g) f.show_if = [] { return false; };
    }
    // Has to follow the builder, because the unchanged texts are taken from the values it filled
    // in.
    add_name_checks(app, form, kind, id);
    return screen;
}

// Called by the forms after their record is written. The form is popped first, so that done, or
// the next form, acts on the screen beneath it.
void master_saved(App& app, const std::string& kind, bool created, const std::string& name, const Done& done) {
    app.pop();
    // A caller that passed done gets the name and nothing else: no message and no further form.
    if (done) {
        done(name);
        return;
    }
    app.show_message((created ? "Created: " : "Altered: ") + name);
    // After a creation a blank form of the same kind opens for the next entry. An alteration just
    // returns to the screen below.
    if (created)
        if (auto next = make_master_form(app, kind, 0, {}, {})) app.push(std::move(next));
}

// Builds the ordinary form, so gates and GST rules hold here too, and then takes away what could
// change the record.
std::unique_ptr<Screen> make_master_display(App& app, const std::string& kind, std::int64_t id) {
    std::unique_ptr<Screen> screen = make_master_form(app, kind, id, {}, {});
    if (auto* form = dynamic_cast<FormEditor*>(screen.get())) {
        form->display_only = true;
        // With both callbacks empty there is no save or delete left to run, so this does not rest
        // on the display_only flag alone.
        form->on_accept = nullptr;
        form->on_delete = nullptr;
        // "Budget Alteration" is cut at position 6 and becomes "Budget Display". A title without
        // that ending stays as it is.
        const auto at = form->title_text.rfind(" Alteration");
        if (at != std::string::npos) form->title_text = form->title_text.substr(0, at) + " Display";
    }
    return screen;
}

// An id of 0 stands for every way of not finding a master: no company open, an unknown name, or a
// kind with no lookup below.
void open_master_by_name(App& app, const std::string& kind, const std::string& name) {
    std::int64_t id = 0;
    if (app.company_open) {
        Books& b = app.books;
        // Pay heads are kept among the ledgers, so both kinds use the same lookup.
        if (kind == "ledger" || kind == "payhead") {
            if (auto* r = b.ledger_by_name(name)) id = r->id;
        } else if (kind == "group") {
            if (auto* r = b.group_by_name(name)) id = r->id;
        } else if (kind == "item") {
            if (auto* r = b.item_by_name(name)) id = r->id;
        } else if (kind == "unit") {
            if (auto* r = b.unit_by_symbol(name)) id = r->id;
        } else if (kind == "godown") {
            if (auto* r = b.godown_by_name(name)) id = r->id;
        } else if (kind == "sgroup") {
            if (auto* r = b.stock_group_by_name(name)) id = r->id;
        } else if (kind == "category") {
            if (auto* r = b.stock_category_by_name(name)) id = r->id;
        } else if (kind == "cc" || kind == "employee") {
            if (auto* r = b.cost_centre_by_name(name)) id = r->id;
        } else if (kind == "vtype") {
            if (auto* r = b.vtype_by_name(name)) id = r->id;
        }
    }
    // Must stop here, since make_master_form takes id 0 as a request for a new master and would
    // open a creation form.
    if (id == 0) {
        app.show_message("Select a master first", true);
        return;
    }
    // The right is asked for only when a user is signed in. A signed-in user without it gets the
    // display variant, everyone else the form that can be saved.
    const bool signed_in = !app.user.empty();
    std::unique_ptr<Screen> s = signed_in && !app.has_right("manage_masters") ? make_master_display(app, kind, id)
                                                                              : make_master_form(app, kind, id, {}, {});
    if (s) app.push(std::move(s));
}

// Returns the refusal text, or empty when the name may be used. Names are compared by name_key,
// not letter by letter. A ledger may not take a group's name, nor a group a ledger's: budget
// lines, for one, look a name up in both.
std::string name_in_use(App& app, const std::string& kind, std::int64_t id, const std::string& text,
                        const std::string& unchanged) {
    const std::string key = name_key(text);
    if (key.empty() || key == name_key(unchanged) || !app.company_open) return {};
    Books& b = app.books;
    std::string found;
    // Keeps the first clash and ignores later ones. The name is compared before the alias, so the
    // alias is mentioned only when it alone matches.
    auto check = [&](const std::string& rec_name, const std::string& rec_alias) {
        if (!found.empty()) return;
        if (name_key(rec_name) == key)
            found = rec_name;
        else if (!rec_alias.empty() && name_key(rec_alias) == key)
            found = rec_name + " (alias " + rec_alias + ")";
    };
    if (kind == "ledger" || kind == "payhead") {
        // The record being edited is skipped by id, or it would clash with itself. Among the
        // groups there is nothing to skip, and there only the names count, not the aliases.
        for (const Ledger& l : b.ledgers)
            if (l.id != id) check(l.name, l.alias);
        for (const Group& g : b.groups) check(g.name, {});
    } else if (kind == "group") {
        for (const Group& g : b.groups)
            if (g.id != id) check(g.name, g.alias);
        for (const Ledger& l : b.ledgers) check(l.name, {});
    } else if (kind == "item") {
        for (const StockItem& i : b.items)
            if (i.id != id) check(i.name, i.alias);
    } else if (kind == "sgroup") {
        for (const StockGroup& g : b.stock_groups)
            if (g.id != id) check(g.name, {});
    } else if (kind == "category") {
        for (const StockCategory& c : b.stock_cats)
            if (c.id != id) check(c.name, {});
    } else if (kind == "godown") {
        for (const Godown& g : b.godowns)
            if (g.id != id) check(g.name, {});
    } else if (kind == "unit") {
        for (const Unit& u : b.units)
            if (u.id != id) check(u.symbol, {});
    } else if (kind == "vtype") {
        for (const VoucherType& t : b.vtypes)
            if (t.id != id) check(t.name, {});
    } else if (kind == "cc" || kind == "employee") {
        // Employees and cost centres share this table, so an employee cannot take a cost centre's
        // name either.
        for (const CostCentre& c : b.cost_centres)
            if (c.id != id) check(c.name, {});
    }
    if (found.empty()) return {};
    // Typing "Cash" where a ledger Till has that alias gives: 'Cash' is already used: Till (alias
    // Cash). Type another name.
    return '\'' + trim(text) + "' is already used: " + found + ". Type another name.";
}

// Has to run before the first master form is asked for, or make_master_form finds no builders.
// Running it again only assigns the same entries.
void install_masters() {
    auto& builders = form_builders();
    builders["group"] = group_form;
    builders["ledger"] = ledger_form;
    // Two kinds can share a builder, because the kind is passed to it on each call.
    builders["payhead"] = ledger_form;
    builders["unit"] = unit_form;
    builders["sgroup"] = sgroup_form;
    builders["category"] = category_form;
    builders["godown"] = godown_form;
    builders["cc"] = cc_form;
    builders["employee"] = cc_form;

    MasterHooks& hooks = master_hooks();
    hooks.make_form = [](App& app, const std::string& kind, std::int64_t id, Done done, const std::string& name) {
        return make_master_form(app, kind, id, std::move(done), name);
    };
    hooks.open_by_name = [](App& app, const std::string& kind, const std::string& name) {
        open_master_by_name(app, kind, name);
    };
    hooks.master_list = [](App& app, const std::string& kind) { return master_list(app, kind); };
    joins().config_form = [](App& app, Screen& screen) { app.push(make_config(app, &screen)); };
}

}  // namespace classic::masters
