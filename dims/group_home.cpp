// The business-group home and the shell's business-group joins: the kept data
// folder, the first business of a group, sharing after a party or item save,
// and setting up (and finishing) the sharing when a company is entered.
#include "dims/group_home.h"

#include "app/app.h"
#include "app/joins.h"
#include "app/notes.h"
#include "books/text_util.h"
#include "dims/bgroup_intent.h"
#include "dims/bgroup_members.h"
#include "dims/bgroup_share.h"
#include "dims/group_form.h"
#include "ui/classic/company_form.h"
#include "ui/classic/navigation.h"

namespace bgroup {

namespace {

constexpr int kGateWidth = 560;

std::function<void()> open_group_report(App* app, const std::string& key, const std::string& sub = {}) {
    return [app, key, sub] {
        ReportOpen q;
        q.key = key;
        q.sub = sub;
        q.from = app->period_from;
        q.to = app->period_to;
        if (auto s = classic_report_screen(*app, q)) app->push(std::move(s));
    };
}

// The businesses of the App's group, in the company list's order.
std::vector<CompanyInfo> group_businesses(App& app) {
    const std::string key = bk::ascii_lower(app.group_name);
    for (auto& [name, list] : list_groups(app.data_path))
        if (bk::ascii_lower(name) == key) return list;
    return {};
}

// What sharing did after a save is a note: the save's own message ("Created:
// ...") shows it too. A business that refused or could not take the master
// is named in a note that stays until the user has pressed a key.
void share_saved(App& app, bool item, std::int64_t id, const std::string& old_name) {
    std::string errors;
    const int n = item ? share_item(data_path(), app.books, id, old_name, &errors)
                       : share_party(data_path(), app.books, id, old_name, &errors);
    const std::string label = item ? "Common item: " : "Common party: ";
    if (!errors.empty()) {
        add_note(app, label + errors, true, true);
    } else if (n > 0) {
        const StockItem* it = item ? app.books.item_by_id(id) : nullptr;
        const std::string name = item ? (it ? it->name : std::string()) : app.books.ledger_name(id);
        add_note(app, name + ": also in " + std::to_string(n) +
                         (n == 1 ? " other business" : " other businesses") + " of the group",
                     false);
    }
}

// A company entered: for entries its saves write intents from now on; for
// entries or for the group's view, whatever any business of its group left
// unshared or unjoined is finished now, whoever entered (the intents record
// changes an entitled user made). What cannot be finished yet is a lasting
// note. A company never in a group holds nothing to finish.
void company_entered(App& app) {
    Books& b = app.books;
    try {
        const bool grouped = !group_name(b).empty();
        if (!grouped && !holds_intents(b)) return;
        if (grouped && app.group_name.empty()) arm_sharing(data_path(), b);
        std::string errors;
        finish_group_intents(data_path(), b, &errors);
        if (!errors.empty()) add_note(app, "Business group: " + errors, true, true);
    } catch (const std::exception& ex) {
        add_note(app, "Business group: " + std::string(ex.what()), true, true);
    }
}

}  // namespace

bool GroupGate::key(const Key& k) {
    if (k.vk == plat::VK_ESCAPE && k.ch == 0 && !k.ctrl && !k.alt) {
        App* a = app;
        a->confirm("Close group " + a->group_name + "?", [a] { a->close_company(); });
        return true;
    }
    return MenuScreen::key(k);
}

std::vector<KeyButton> GroupGate::bottom_keys() {
    KeyButton close;
    close.key = "Esc";
    close.caption = "Close Group";
    close.vk = plat::VK_ESCAPE;
    KeyButton period;
    period.key = "Alt+F2";
    period.caption = "Period";
    period.vk = plat::VK_F2;
    period.alt = true;
    return {close, period};
}

std::unique_ptr<Screen> make_group_gate(App& app) {
    App* a = &app;
    MenuRows rows = {
        {"#GROUP REPORTS", nullptr},
        {"Group Balance Sheet", open_group_report(a, "grpbs")},
        {"Group Profit & Loss", open_group_report(a, "grppl")},
        {"Business-wise Summary", open_group_report(a, "grpsum")},
        {"Branch-wise (all businesses)", open_group_report(a, "grpdim", "Branch")},
        {"Tender-wise (all businesses)", open_group_report(a, "grpdim", "Tender")},
        {"Party in all Businesses", [a] { classic::pick_party_all(*a); }},
        {"All Parties (who owes how much)", open_group_report(a, "grpparty")},
        {"All Items (stock everywhere)", open_group_report(a, "grpitem")},
        {"Who Bought What (party / branch / item)", open_group_report(a, "grpbuy")},
        {"#BUSINESSES OF THE GROUP (Enter: open it for entries)", nullptr},
    };
    for (const CompanyInfo& c : group_businesses(app)) {
        const std::string path = c.db_path;
        rows.emplace_back(c.gstin.empty() ? c.name : c.name + "   " + c.gstin, [a, path] {
            a->online_company = {};
            a->load_company(path);
        });
    }
    rows.emplace_back("#", nullptr);
    rows.emplace_back("Business Group settings", [a] {
        if (auto f = business_group_form(*a)) a->push(std::move(f));
    });
    rows.emplace_back("Close Group", [a] { a->close_company(); });

    std::unique_ptr<MenuScreen> menu = classic::make_menu("Group: " + app.group_name, rows, false);
    auto gate = std::make_unique<GroupGate>();
    gate->title_text = menu->title_text;
    gate->items = std::move(menu->items);
    gate->current = menu->current;
    gate->width = kGateWidth;
    return gate;
}

}  // namespace bgroup

namespace dims {

void install_groups() {
    bgroup::know_intent_tables();
    Joins& j = joins();
    j.group_gate = [](App& app) { return bgroup::make_group_gate(app); };
    j.bgroup_set_data_path = [](const std::string& path) { bgroup::set_data_path(path); };
    j.bgroup_first_business = [](App& app, const std::string& group) -> std::string {
        const auto groups = bgroup::list_groups(app.data_path);
        const auto it = groups.find(group);
        return it == groups.end() || it->second.empty() ? std::string() : it->second.front().db_path;
    };
    j.bgroup_share = bgroup::share_saved;
    j.bgroup_entered = bgroup::company_entered;
    classic::business_group_form_hook() = [](App& app) {
        if (auto f = bgroup::business_group_form(app)) app.push(std::move(f));
    };
    classic::join_group_hook() = [](App& app, Books& books, const std::string& group, bool parties, bool items,
                                    std::string* errors) {
        const int copied = bgroup::join_group(app.data_path, books, group, parties, items, errors);
        if (&books == &app.books && app.company_open && app.group_name.empty())
            bgroup::arm_sharing(app.data_path, books);  // the group or its members may have changed
        return copied;
    };
}

}  // namespace dims
