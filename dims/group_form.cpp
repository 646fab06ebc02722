// The "Business Group" form: group name, common parties, common stock items,
// and its accept (settings stored, masters synchronised, one status line).
#include "dims/group_form.h"

#include "app/app.h"
#include "dims/bgroup_intent.h"
#include "dims/bgroup_members.h"
#include "dims/bgroup_share.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/masters/masters.h"

namespace bgroup {

namespace {

constexpr int kGroupNameWidth = 360;

std::string members_line(App& app) {
    const std::vector<Member> list = members(app.data_path, app.books);
    if (list.size() < 2) return "Not in a group yet.";
    std::string line = "In this group now: ";
    for (std::size_t i = 0; i < list.size(); ++i) line += (i ? ", " : "") + list[i].name;
    return line;
}

void accept_group_form(App& app, FormEditor& form) {
    app.require_right("alter_company");
    Books& books = app.books;
    const bool parties = form.values["common"] != "No";
    const bool items = form.values["items"] != "No";
    std::string errors;
    const int copied = join_group(app.data_path, books, form.values["group"], parties, items, &errors);
    app.pop();
    books.load_masters();
    if (app.group_name.empty()) arm_sharing(app.data_path, books);  // the members owed copies changed
    const std::string name = group_name(books);
    if (name.empty()) {
        app.show_message("Not in a group");
        return;
    }
    const std::size_t n = members(app.data_path, books).size();
    std::string status = "Group " + name + ": " + std::to_string(n) + (n == 1 ? " business" : " businesses");
    if (copied != 0) status += ", " + std::to_string(copied) + " parties / items copied";
    if (!errors.empty()) status += " - " + errors;
    app.show_message(status, !errors.empty());
}

}  // namespace

std::unique_ptr<FormEditor> business_group_form(App& app) {
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Business Group";
    f->values["group"] = group_name(app.books);
    f->values["common"] = common_parties_on(app.books) ? "Yes" : "No";
    f->values["items"] = common_items_on(app.books) ? "Yes" : "No";
    FormField group("group", "Group name", classic::kText);
    group.width = kGroupNameWidth;
    FormField common("common", "Common parties in all businesses", classic::kList);
    common.list = [] { return classic::masters::yes_no_opts(); };
    FormField items("items", "Common stock items in all businesses", classic::kList);
    items.list = [] { return classic::masters::yes_no_opts(); };
    f->fields = {group, common, items};
    f->notes = {
        "Every business (its own GSTIN) is a company. Give the same group name in each of them: they become "
        "one group.",
        "Common parties: a party made or changed in one business is made / changed in all (each keeps its "
        "own opening and entries).",
        members_line(app)};
    f->show_notes = true;
    App* a = &app;
    f->on_accept = [a](FormEditor& fe) { accept_group_form(*a, fe); };
    return f;
}

}  // namespace bgroup
