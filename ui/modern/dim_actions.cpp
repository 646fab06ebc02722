// The branch and tender screens' actions: work here, delete after asking and
// the new godown form.
#include "ui/modern/dim_actions.h"

#include <exception>
#include <memory>
#include <string>

#include "app/app.h"
#include "books/books.h"
#include "ui/classic/navigation.h"

namespace mui {

void work_here(App& app, std::int64_t dim_id, bool tender) {
    Books& b = app.books;
    if (!app.group_name.empty()) {
        app.show_message("Group data shows every business whole - open a business for its branches and tenders");
        return;
    }
    if (app.scope_locked) {
        app.show_message("Your login works in " + b.place_caption() + " only", true);
        return;
    }
    // A row fixes one half of the place and leaves the other at 0: branch row 3 is stored as
    // "3|0", tender row 7 as "0|7". A negative tender id is folded to -1, while a branch id is
    // passed on unchanged.
    const std::int64_t branch = tender ? 0 : dim_id;
    const std::int64_t place_tender = tender ? (dim_id < 0 ? -1 : dim_id) : 0;
    // Stored first: a refused write leaves the working place as it was.
    b.set_meta("cfg.mbview", std::to_string(branch) + "|" + std::to_string(place_tender));
    // Both halves are set before place_caption is asked below, so the message names the new place
    // and not the one just left.
    b.working_branch = branch;
    b.working_tender = place_tender;
    app.show_message("Working in " + b.place_caption());
}

void confirm_delete_dim(App& app, std::int64_t dim_id) {
    const Dim* d = app.books.dim_by_id(dim_id);
    const std::string name = d ? d->name : "Head Office";
    App* a = &app;
    // The action keeps the App and the id, not d: the pointer serves only to word the question,
    // and the record may have changed by the time the answer comes.
    app.confirm("Delete " + name + "?", [a, dim_id] {
        try {
            a->books.delete_master("dim", dim_id);
        } catch (const std::exception& ex) {
            a->show_message(ex.what(), true);
            return;
        }
        a->pop();
        a->show_message("Deleted");
    });
}

void open_godown_form(App& app) {
    App* a = &app;
    auto form = classic::make_master_form(
        app, "godown", 0, [a](const std::string& name) { a->show_message("Godown " + name + " saved"); }, "");
    // A null form is not pushed, so the current screen simply stays.
    if (form) app.push(std::move(form));
}

}  // namespace mui
