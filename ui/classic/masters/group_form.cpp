// The account group form: name, alias, parent, and the nature and gross
// profit question of a top-level group.
#include "app/app.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/forms.h"

namespace classic::masters {

// Holds small helpers that master forms share for building fields and lists, repeating a save and
// checking amounts, followed by the account group form itself. That form turns a group into texts,
// shows nature and gross profit only for a top-level group, and turns the texts back into a record
// on saving. Its conditions read the form's values as they stand, so choosing another parent shows
// or hides the dependent fields at once.
FormField list_field(const std::string& key, const std::string& label, std::function<std::vector<Opt>()> list,
                     const std::string& list_title, int column) {
    FormField f(key, label, kList, column);
    f.list = std::move(list);
    f.list_title = list_title;
    return f;
}

FormField& add_field(FormEditor& form, const char* key, const char* label, int kind, int column,
                     std::function<bool()> show, const char* heading) {
    FormField fl(key, label, kind, column);
    fl.show_if = std::move(show);
    fl.heading = heading;
    // The field is copied into the vector, so the reference returned is to the stored field and
    // not to the local one.
    form.fields.push_back(fl);
    return form.fields.back();
}

// The texts move into the returned function, which owns them and builds a fresh list on each call.
std::function<std::vector<Opt>()> fixed_list(std::vector<std::string> texts) {
    return [texts = std::move(texts)] {
        std::vector<Opt> out;
        for (const std::string& t : texts) out.push_back(Opt{t});
        return out;
    };
}

void run_again(App& app, FormEditor& form) {
    try {
        if (form.on_accept) {
            // Called through a copy, so the function stays alive even if the save replaces or
            // removes the form's on_accept. The form is not touched after a successful save, which
            // may have popped it.
            auto save = form.on_accept;
            save(form);
        }
    } catch (const std::exception& ex) {
        form.error = ex.what();
    }
    // Reached after success and failure alike, so a new error text gets drawn.
    app.invalidate();
}

std::string amount_check(const std::string& text) {
    bool ok = false;
    // Only the flag matters here; the amount itself is dropped. An empty text is accepted although
    // it is no amount.
    parse_amount(text, &ok);
    if (ok || text.empty()) return {};
    return "Not an amount: " + text + " (digits with at most two decimals, up to 10,00,00,00,00,00,000.00)";
}

// Throws when the id finds no group, which make_master_form turns into a message.
std::unique_ptr<Screen> group_form(App& app, const std::string&, std::int64_t id, Done done, const std::string& name) {
    Books& b = app.books;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    form->title_text = id ? "Group Alteration" : "Group Creation";
    auto& v = form->values;
    if (id) {
        const Group* g = b.group_by_id(id);
        if (!g) throw std::runtime_error("Group not found");
        const Group* parent = g->parent ? b.group_by_id(g->parent) : nullptr;
        v["name"] = g->name;
        v["alias"] = g->alias;
        v["under"] = g->parent == 0 ? "Primary" : (parent ? parent->name : std::string());
        // Any code other than I, L or E reads as "Assets", matching the fallback to 'A' in the
        // save.
        v["nature"] = g->nature == 'I' ? "Income" : g->nature == 'L' ? "Liabilities" : g->nature == 'E' ? "Expenses" : "Assets";
        v["gross"] = yes_no_text(g->gross);
        v["sub"] = yes_no_text(g->subledger);
        if (g->reserved) form->notes.push_back("Reserved group: parent and nature are fixed.");
    } else {
        v["name"] = name;
        v["alias"] = "";
        // Left empty so that a parent has to be chosen: the save refuses an empty text, and
        // "Primary" must be picked openly.
        v["under"] = "";
        v["nature"] = "Assets";
        v["gross"] = "No";
        v["sub"] = "No";
    }
    App* a = &app;
    form->fields.push_back(FormField("name", "Name", kText));
    form->fields.push_back(FormField("alias", "(alias)", kText));
    form->fields.push_back(
        list_field("under", "Under", [a] { return master_list(*a, "group+primary"); }, "List of Groups"));
    form->fields.back().master = "group";
    FormField nature = list_field("nature", "Nature of Group", [] {
        return make_opts({"Assets", "Liabilities", "Income", "Expenses"});
    });
    // The nature is asked only of a top-level group. The bare pointer is to the form that owns
    // this field, so it lasts as long as the condition does.
    nature.show_if = [f] { return f->values["under"] == "Primary"; };
    form->fields.push_back(nature);
    FormField gross("gross", "Does it affect Gross Profits", kYesNo);
    // Needs both a top-level group and a nature of Income or Expenses; switching the nature to
    // Assets hides the question again.
    gross.show_if = [f] {
        const std::string& n = f->values["nature"];
        return f->values["under"] == "Primary" && (n == "Income" || n == "Expenses");
    };
    form->fields.push_back(gross);
    form->fields.push_back(FormField("sub", "Group behaves like a sub-ledger", kYesNo));

    form->on_accept = [a, id, done](FormEditor& fe) {
        Books& bk = a->books;
        Group g;
        // An existing group starts from its stored record, so members without a field, such as
        // reserved, are carried through the save.
        if (id) {
            const Group* stored = bk.group_by_id(id);
            if (!stored) throw std::runtime_error("Group not found");
            g = *stored;
        }
        g.name = fe.values["name"];
        g.alias = fe.values["alias"];
        const std::string under = fe.values["under"];
        if (under.empty()) throw std::runtime_error("Select Under (parent group)");
        if (under == "Primary") {
            g.parent = 0;
        } else {
            // The parent is looked up again at saving, because it may have been renamed or deleted
            // since it was picked.
            const Group* p = bk.group_by_name(under);
            if (!p) throw std::runtime_error("Parent group not found");
            g.parent = p->id;
        }
        const std::string n = fe.values["nature"];
        g.nature = n == "Liabilities" ? 'L' : n == "Income" ? 'I' : n == "Expenses" ? 'E' : 'A';
        // Hidden fields are saved too, with whatever text the values hold.
        g.gross = fe.values["gross"] == "Yes";
        g.subledger = fe.values["sub"] == "Yes";
        // Written before master_saved pops the form, so a refusal by the books leaves the form in
        // place.
        bk.save_group(g);
        master_saved(*a, "group", id == 0, fe.values["name"], done);
    };
    if (id) form->on_delete = [a, id] { a->books.delete_master("group", id); };
    return form;
}

}  // namespace classic::masters
