// The godown form: name, parent godown, address and, in a company with
// branches or tenders, the branch and tender the godown belongs to.
#include "app/app.h"
#include "ui/classic/masters/forms.h"

namespace classic::masters {

// Builds the form for a new or stored godown and saves it. References to other records are turned
// into names for the fields and looked up by name again on saving, with "Primary", "Head Office"
// and "Not Applicable" standing for id 0. A new godown starts in the branch and tender being
// worked in. Branch and tender are asked only when the company has such dimensions; otherwise the
// save carries the stored ones over.
std::unique_ptr<Screen> godown_form(App& app, const std::string&, std::int64_t id, Done done, const std::string& name) {
    Books& b = app.books;
    auto form = std::make_unique<FormEditor>();
    form->title_text = id ? "Godown Alteration" : "Godown Creation";
    Godown g;
    if (id) {
        const Godown* stored = b.godown_by_id(id);
        if (!stored) throw std::runtime_error("Godown not found");
        g = *stored;
    } else {
        g.name = name;
        if (b.working_branch > 0) g.branch = b.working_branch;
        // Comes after the branch on purpose: the tender's own branch replaces the working branch
        // when the tender is found.
        if (b.working_tender > 0) {
            g.tender = b.working_tender;
            if (const Dim* t = b.dim_by_id(g.tender)) g.branch = t->branch;
        }
    }
    auto& v = form->values;
    const Godown* parent = g.parent ? b.godown_by_id(g.parent) : nullptr;
    const Dim* branch = g.branch ? b.dim_by_id(g.branch) : nullptr;
    const Dim* tender = g.tender ? b.dim_by_id(g.tender) : nullptr;
    v["name"] = g.name;
    v["under"] = g.parent == 0 ? "Primary" : (parent ? parent->name : std::string());
    v["address"] = g.address;
    v["branch"] = branch ? branch->name : "Head Office";
    v["tender"] = g.tender == 0 ? "Not Applicable" : (tender ? tender->name : std::string());

    App* a = &app;
    form->fields.push_back(FormField("name", "Name", kText));
    form->fields.push_back(list_field("under", "Under", [a] {
        // "Primary" is put in by hand, as the plain godown list is asked for here. The list is
        // built anew on each call, so godowns added meanwhile can appear.
        std::vector<Opt> v{Opt{"Primary"}};
        for (Opt& o : master_list(*a, "godown")) v.push_back(std::move(o));
        return v;
    }));
    form->fields.back().master = "godown";
    FormField address("address", "Address", kText);
    address.width = 400;
    form->fields.push_back(address);
    // Decided once at the opening and captured by the save, so that the save agrees with the
    // fields that were laid out.
    const bool has_dims = !b.dims.empty();
    if (has_dims) {
        form->fields.push_back(list_field("branch", "Branch", [a] {
            std::vector<Opt> v{Opt{"Head Office"}};
            for (const Dim& d : a->books.dims_of_kind("Branch")) v.push_back(Opt{d.name});
            return v;
        }));
        form->fields.push_back(list_field("tender", "Tender / site", [a] {
            std::vector<Opt> v{Opt{"Not Applicable"}};
            for (const Dim& d : a->books.dims_of_kind("Tender")) {
                Opt o{d.name};
                // Shows the tender's branch beside its name, when it has one that can be found.
                if (const Dim* br = d.branch ? a->books.dim_by_id(d.branch) : nullptr) o.detail = br->name;
                v.push_back(o);
            }
            return v;
        }));
    }
    form->on_accept = [a, id, done, has_dims](FormEditor& fe) {
        Books& bk = a->books;
        // The record is built from the form, not from the stored one, so a member added to Godown
        // has to be filled here as well or an alteration resets it.
        Godown r;
        r.id = id;
        r.name = fe.values["name"];
        r.address = fe.values["address"];
        // "Head Office" is no branch record as a rule, so the lookup finds nothing and the branch
        // stays 0.
        if (const Dim* d = bk.dim_by_name("Branch", fe.values["branch"])) r.branch = d->id;
        if (const Dim* t = bk.dim_by_name("Tender", fe.values["tender"])) {
            r.tender = t->id;
            // A tender supplies its branch only where none was chosen: with branch 0 and a tender
            // of branch 7 the godown gets 7, while a chosen branch 3 stays 3.
            if (r.branch == 0) r.branch = t->branch;
        }
        // The fields were not shown, so their texts say nothing about the user's choice; the
        // stored ids are kept instead.
        if (id && !has_dims) {
            if (const Godown* stored = bk.godown_by_id(id)) {
                r.branch = stored->branch;
                r.tender = stored->tender;
            }
        }
        const std::string under = fe.values["under"];
        if (!under.empty() && under != "Primary") {
            const Godown* p = bk.godown_by_name(under);
            // Thrown before save_godown, so a parent that cannot be found leaves the books
            // unchanged.
            if (!p) throw std::runtime_error("Godown '" + under + "' not found");
            r.parent = p->id;
        }
        bk.save_godown(r);
        master_saved(*a, "godown", id == 0, fe.values["name"], done);
    };
    if (id) form->on_delete = [a, id] { a->books.delete_master("godown", id); };
    return form;
}

}  // namespace classic::masters
