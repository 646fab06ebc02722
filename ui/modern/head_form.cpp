// The Modern head form: its four fields, the card's layout (the depreciation
// field on the asset form only) and the creation of the ledger through Books.
#include "ui/modern/head_form.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "books/books.h"
#include "foundation/text.h"
#include "quick/heads.h"
#include "ui/modern/helpers.h"

namespace mui {

// The hints are set by position, so the two expense names and the indexes below must change
// together. The constructor preselects "Fixed Assets" or "Indirect Expenses" by the same spelling.
std::vector<Option> head_group_options(bool asset) {
    if (asset) return plain_options({"Fixed Assets"});
    std::vector<Option> out = plain_options({"Indirect Expenses", "Direct Expenses"});
    out[0].hint = "office, rent, salary ...";
    out[1].hint = "freight, wages on goods ...";
    return out;
}

HeadForm::HeadForm(App& app, bool is_asset, const std::string& name, SavedId on_saved)
    : MasterPopup(app, is_asset ? "Create Fixed Asset Ledger" : "Create Expense Ledger", 680, 430,
                  std::move(on_saved)),
      asset(is_asset) {
    add_entry("name", asset ? "Asset name * (e.g. Furniture, Computer, Car)" : "Expense name * (e.g. Rent, Electricity)",
              name);
    add_choice("grp", "Under (group)", asset ? "Fixed Assets" : "Indirect Expenses", head_group_options(asset));
    add_choice("gst", "GST applicable (bills with GST / ITC)", "Yes", plain_options({"Yes", "No"}));
    // The field is added on both forms, but draw() places it on the asset form only and save()
    // reads it there only, so on an expense form it has no effect.
    Field& dep = add_entry("dep", "Depreciation % a year (optional)", "", FK_NUMBER);
    dep.align = 'r';
    dep.placeholder = "e.g. 15";
    want_save([this] { save(); });
    kit.focus_key("name");
}

void HeadForm::draw(Painter& p, const plat::Rect& rc) {
    const Columns g = draw_title(p, rc);
    kit.draw_field(p, "name", g.x, g.top + 68, g.w, kBoxHeight);
    kit.draw_field(p, "grp", g.x, g.top + 138, g.c, kBoxHeight);
    kit.draw_field(p, "gst", g.x2, g.top + 138, g.c, kBoxHeight);
    if (asset) kit.draw_field(p, "dep", g.x, g.top + 208, g.c, kBoxHeight);
    draw_save_cancel(p, g.card);
}

// The checks run before anything is stored, and whatever throws, from a blank name to a failed
// write, ends in refuse(). So finish() is reached only with the id of a ledger that save_ledger()
// accepted.
void HeadForm::save() {
    try {
        Books& books = app->books;
        const std::string name = trim(kit.value("name"));
        if (name.empty()) throw std::runtime_error("Enter the name");
        if (books.ledger_by_name(name)) throw std::runtime_error(name + " is already there - pick it from the list");
        Ledger l;
        l.name = name;
        l.grp = quick::group_id(books, kit.value("grp"));
        l.gst_applicable = is("gst", "Yes");
        // A blank rate reads as 0 and leaves depreciation off, while "15" sets dep_on and a rate
        // of 15. "15%" does not read whole, so fixed_number() throws and no ledger is created.
        const double rate = asset ? fixed_number(kit.value("dep")) : 0;
        if (rate > 0) {
            l.dep_on = true;
            l.dep_rate = rate;
        }
        finish(books.save_ledger(l), "Ledger created: " + name);
    } catch (const std::exception& ex) {
        refuse(ex);
    }
}

void open_head_form(App& app, bool asset, const std::string& name, SavedId done) {
    app.push(std::make_unique<HeadForm>(app, asset, name, std::move(done)));
}

}  // namespace mui
