// The stock group and stock category forms: a name and a parent of the same
// kind ("Primary" for the top level); stock groups also say whether the
// quantities of their items are added up.
#include "app/app.h"
#include "ui/classic/masters/forms.h"

namespace classic::masters {

// Each builder here turns a stored master into a form's text values and hands back a FormEditor
// whose callbacks do the later work. With a nonzero id the record is loaded first, and a missing
// one throws before any form is shown; with id 0 the given name is prefilled. on_accept rebuilds a
// record from the text, resolves the parent from name to id, saves it and then calls master_saved
// with done. The callbacks hold a raw App pointer, so the App must outlive the form. The two forms
// differ over an unknown parent name: one refuses it, the other creates it.
std::unique_ptr<Screen> sgroup_form(App& app, const std::string&, std::int64_t id, Done done, const std::string& name) {
    Books& b = app.books;
    auto form = std::make_unique<FormEditor>();
    form->title_text = id ? "Stock Group Alteration" : "Stock Group Creation";
    auto& v = form->values;
    if (id) {
        const StockGroup* g = b.stock_group_by_id(id);
        if (!g) throw std::runtime_error("Stock group not found");
        // Parent id 0 stands for the top level and skips the lookup. An id that finds no group is
        // shown as "Primary" as well.
        const StockGroup* p = g->parent ? b.stock_group_by_id(g->parent) : nullptr;
        v["name"] = g->name;
        v["under"] = p ? p->name : "Primary";
        v["add"] = yes_no_text(g->addable);
    } else {
        v["name"] = name;
        v["under"] = "Primary";
        v["add"] = "Yes";
    }
    App* a = &app;
    form->fields.push_back(FormField("name", "Name", kText));
    form->fields.push_back(
        list_field("under", "Under", [a] { return master_list(*a, "sgroup+primary"); }, "List of Stock Groups"));
    // back() is the "under" field just pushed, so this line has to stay ahead of the next
    // push_back.
    form->fields.back().master = "sgroup";
    form->fields.push_back(FormField("add", "Should quantities of items be added", kYesNo));
    form->on_accept = [a, id, done](FormEditor& fe) {
        Books& bk = a->books;
        // The record starts from defaults, not from the stored group, so a field added to the form
        // also needs its line here to reach the save.
        StockGroup g;
        g.id = id;
        g.name = fe.values["name"];
        g.addable = fe.values["add"] == "Yes";
        const std::string under = fe.values["under"];
        // Both an empty text and "Primary" leave the parent unset. An unknown name throws before
        // save_stock_group, so nothing has been stored by then.
        if (!under.empty() && under != "Primary") {
            const StockGroup* p = bk.stock_group_by_name(under);
            if (!p) throw std::runtime_error("Stock group '" + under + "' not found");
            g.parent = p->id;
        }
        bk.save_stock_group(g);
        // Reached only if the save did not throw; id == 0 tells master_saved that the master is
        // new.
        master_saved(*a, "sgroup", id == 0, fe.values["name"], done);
    };
    if (id) form->on_delete = [a, id] { a->books.delete_master("sgroup", id); };
    return form;
}

std::unique_ptr<Screen> category_form(App& app, const std::string&, std::int64_t id, Done done,
                                      const std::string& name) {
    Books& b = app.books;
    auto form = std::make_unique<FormEditor>();
    form->title_text = id ? "Stock Category Alteration" : "Stock Category Creation";
    auto& v = form->values;
    if (id) {
        const StockCategory* c = b.stock_category_by_id(id);
        if (!c) throw std::runtime_error("Stock category not found");
        const StockCategory* p = c->parent ? b.stock_category_by_id(c->parent) : nullptr;
        v["name"] = c->name;
        v["under"] = p ? p->name : "Primary";
    } else {
        v["name"] = name;
        v["under"] = "Primary";
    }
    App* a = &app;
    form->fields.push_back(FormField("name", "Name", kText));
    form->fields.push_back(list_field("under", "Under", [a] { return master_list(*a, "category+primary"); },
                                      "List of Stock Categories"));
    form->fields.back().master = "category";
    form->on_accept = [a, id, done](FormEditor& fe) {
        Books& bk = a->books;
        StockCategory c;
        c.id = id;
        c.name = fe.values["name"];
        const std::string under = fe.values["under"];
        if (!under.empty() && under != "Primary") {
            if (const StockCategory* p = bk.stock_category_by_name(under)) {
                c.parent = p->id;
            } else {
                // A category that so far is only the text of stock items becomes a master first.
                StockCategory parent;
                parent.name = under;
                // The parent has to be saved first because its new id goes into c.parent.
                // Accepting "Blue" under an unknown "Colours" stores "Colours" at the top level,
                // then "Blue" beneath it.
                c.parent = bk.save_stock_category(parent);
            }
        }
        bk.save_stock_category(c);
        master_saved(*a, "category", id == 0, fe.values["name"], done);
    };
    if (id) form->on_delete = [a, id] { a->books.delete_master("category", id); };
    return form;
}

}  // namespace classic::masters
