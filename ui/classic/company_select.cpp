// The company list. Every rebuild reads the data folder again, so the list is
// always what the folder holds; a filter rebuilds it on each typed character.
#include "ui/classic/company_select.h"

#include <algorithm>
#include <map>

#include "app/app.h"
#include "app/joins.h"
#include "app/shell_ops.h"
#include "app/theme.h"
#include "books/company_create.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/company_form.h"
#include "ui/classic/form_editor.h"

namespace classic {

namespace {

// The order is shared with company_columns and with col_weights in make_company_select.
// column_header and refill also overwrite entries by position (5 for the branch, 6 for the data
// range), so a moved caption means changing all of these together.
const char* const kCaptions[] = {"Data Name", "Proprietor", "City", "GSTIN", "State", "Branch", "Data Range",
                                 "Data No."};

// A heading has no action, so its hotkey field is used to carry the kind of heading instead.
// is_section_heading reads it back to tell a section title from the pinned folder and search rows.
MenuItem heading(const std::string& label, char kind = kHeadingText) {
    MenuItem m;
    m.label = label;
    m.heading = true;
    m.hotkey = kind;
    return m;
}

// The label is a single space, not an empty string: the clean-up at the end of refill recognises a
// column header by exactly that label together with filled columns.
MenuItem column_header(bool groups_on) {
    MenuItem m = heading(" ");
    m.cols.assign(std::begin(kCaptions), std::end(kCaptions));
    if (groups_on) m.cols[5] = "Branch / Parties";
    return m;
}

// A heading row that starts a section (not a pinned row, not the message row).
bool is_section_heading(const MenuItem& m) {
    // rfind with position 0 can match only at the start, so this is a prefix test. The two message
    // rows built in refill must keep beginning with "NO COMPANY", or they would be taken for
    // sections.
    return m.heading && !m.label.empty() && m.hotkey == kHeadingText && m.cols.empty() &&
           m.label.rfind("NO COMPANY", 0) != 0;
}

// One note per kind of sub-folder left out, naming its folders, e.g.
// "Folder 10003 is not listed: its books.db is not a company file."
std::vector<std::string> unlisted_notes(const std::vector<Unlisted>& unlisted) {
    std::vector<std::string> out;
    // The outer loop fixes the order of the notes, and a kind with no folders adds none. With
    // folders 10003 and 10004 of one kind, the inner loop builds "10003, 10004" with count 2 and
    // the plural sentence is used.
    for (const auto& [why, what] : {std::pair{Unlisted::not_file, "not a file"},
                                    std::pair{Unlisted::not_company, "not a company file"}}) {
        std::string folders;
        int count = 0;
        for (const Unlisted& u : unlisted) {
            if (u.why != why) continue;
            folders += (count++ == 0 ? "" : ", ") + u.folder;
        }
        if (count == 1) out.push_back("Folder " + folders + " is not listed: its books.db is " + what + ".");
        if (count > 1) out.push_back("Folders " + folders + " are not listed: their books.db is " + what + ".");
    }
    return out;
}

// The name column of a company row: the name with the mark of an older data
// structure or of a file that cannot be written (opened for viewing only), or
// the mark of a file the program refuses (its name unread).
std::string marked_name(const CompanyInfo& c) {
    // A refusal hides the other marks, and the row shows no name at all. The user finds the reason
    // through the company number, which refill repeats in the "[refused]" note.
    if (!c.refused.empty()) return "[refused]";
    return c.name + (c.old_data ? "  [upgrade]" : "") + (c.read_only ? "  [read-only]" : "");
}

}  // namespace

std::vector<std::string> company_columns(const CompanyInfo& c, const std::string& name_text, int number) {
    const int b = c.books_from;
    // The range ends at the last voucher only when that lies after the start of the books. With no
    // voucher (0) or an earlier one, both ends show the start date, so the range cannot run
    // backwards.
    const int e = c.last_voucher_date != 0 && c.last_voucher_date > b ? c.last_voucher_date : b;
    return {name_text, c.proprietor, c.city, c.gstin, c.state, c.branch, date_text(b) + " - " + date_text(e),
            std::to_string(number)};
}

bool company_matches(const CompanyInfo& c, const std::string& name, int number, const std::string& filter) {
    const std::string f = lower(trim(filter));
    if (f.empty()) return true;
    // Each field is searched for the filter as one piece of text, inner spaces included; the words
    // are not matched separately. The State column is not searched.
    for (const std::string* t : {&name, &c.proprietor, &c.gstin, &c.business_id, &c.city, &c.branch})
        if (lower(*t).find(f) != std::string::npos) return true;
    // The number matches on any part of its digits: the filter "003" finds company 10003, and
    // "1000" finds both 10003 and 21000.
    return std::to_string(number).find(f) != std::string::npos;
}

// Signed out or offline, anyone may create a company; online it takes an administrator. The Create
// row, the Alt+C key and the side button all ask here, so they appear and work under the same
// condition.
bool CompanySelect::creation_allowed() const {
    return !app->signed_in || app->offline || app->online_copy.admin;
}

// The join point may be left unset, and calling an empty std::function would throw, so it is
// tested first and the user gets a message instead.
void CompanySelect::refresh_online() {
    if (joins().refresh_online)
        joins().refresh_online(*app);
    else
        app->show_message("The online company list is not available in this build yet", true);
}

void CompanySelect::refill() {
    items.clear();
    // The flag is set before the request, so a rebuild that happens during it does not ask a
    // second time. Typing in the filter rebuilds the rows without a new request; F5 clears the
    // flag to force one.
    if (!online_loaded) {
        online_loaded = true;
        if (app->signed_in && !app->offline) refresh_online();
    }
    std::vector<Unlisted> unlisted;
    const std::vector<CompanyInfo> companies = list_companies(app->data_path, &unlisted);

    if (creation_allowed()) {
        MenuItem create;
        create.label = "Create Company   (Alt+C)";
        create.style = 'r';
        // The action captures the App pointer, not this screen. A null form is not pushed.
        create.action = [a = app] {
            if (auto f = classic::make_company_form(*a, false)) a->push(std::move(f));
        };
        items.push_back(create);
    }
    MenuItem folder;
    folder.label = "Select from Specify Path   (Alt+P)";
    folder.style = 'r';
    folder.action = [a = app] { change_data_path(*a); };
    items.push_back(folder);
    items.push_back(heading(""));
    items.push_back(heading(app->data_path, kHeadingFolder));
    items.push_back(heading(search, kHeadingSearch));
    // Everything before this index is the fixed top part: the action rows, the folder and the
    // search line. The clean-up and the first search for a selectable row both start here.
    pinned = static_cast<int>(items.size());

    // Both counters follow the filter. A group adds one to listed however many members it has,
    // since listed is only tested for zero, while upgrades counts every old company among the rows
    // shown.
    int upgrades = 0;
    int listed = 0;

    // Local copies of online companies belong to the online section only.
    std::vector<const CompanyInfo*> local;
    // These are pointers into companies, which stays unchanged until refill returns. Row actions
    // live longer than that, so they copy the path or the online record instead of keeping a
    // pointer.
    for (const CompanyInfo& c : companies)
        if (c.sync_company.empty()) local.push_back(&c);

    if (app->signed_in && !app->offline && !app->online_companies.empty()) {
        items.push_back(heading("ONLINE COMPANIES"));
        items.push_back(column_header(app->groups_on));
        for (const cloud::Company& oc : app->online_companies) {
            // The local copy is the last company of this PC linked to it.
            const CompanyInfo* copy = nullptr;
            for (const CompanyInfo& c : companies)
                if (!c.sync_company.empty() && c.sync_company == oc.id) copy = &c;
            CompanyInfo stand_in;
            stand_in.books_from = 0;
            const CompanyInfo& shown = copy ? *copy : stand_in;
            // The name and number come from the online list, the other searched fields from the
            // local copy when there is one.
            if (!company_matches(shown, oc.name, oc.number, search)) continue;
            const std::string suffix = !copy ? "  (first open downloads it)" : copy->old_data ? "  [upgrade]" : "";
            MenuItem m;
            m.label = oc.name;
            m.cols = company_columns(shown, oc.name + suffix, oc.number);
            if (!copy) m.cols[6] = role_title(oc.role);
            m.action = [a = app, oc] { a->open_online(oc); };
            items.push_back(m);
            ++listed;
            if (copy && copy->old_data) ++upgrades;
        }
    }

    // The label keeps the plain name, while name_text may carry marks or the indent of a group
    // member. The action clears online_company before loading, because switch_company compares its
    // id with the online rows to decide which one is open.
    auto company_row = [this](const CompanyInfo& c, const std::string& name_text) {
        MenuItem m;
        m.label = c.name;
        m.cols = company_columns(c, name_text, c.number);
        const std::string path = c.db_path;
        m.action = [a = app, path] {
            a->online_company = cloud::Company{};
            a->load_company(path);
        };
        return m;
    };

    // The map key is lowered, so companies whose group is spelt "Retail" and "RETAIL" fall into
    // one group, shown as the first of them in list order spells it. Companies without a group go
    // to rest.
    if (app->groups_on) {
        // Group name lowered -> (first spelling, members in list order).
        std::map<std::string, std::pair<std::string, std::vector<const CompanyInfo*>>> groups;
        std::vector<const CompanyInfo*> rest;
        for (const CompanyInfo* c : local) {
            if (c->mb_group.empty()) {
                rest.push_back(c);
                continue;
            }
            auto& g = groups[lower(c->mb_group)];
            if (g.second.empty()) g.first = c->mb_group;
            g.second.push_back(c);
        }
        std::vector<std::pair<std::string, std::vector<const CompanyInfo*>>> ordered;
        for (auto& [key, g] : groups) ordered.push_back(g);
        // The map is ordered by the lowered key; this sorts by the spelling shown instead. The
        // comparison is by character code, so capitals come first: "Zeta" stands before "alpha".
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The section title goes in before the filter is applied to the groups. If no group
        // passes, the clean-up below takes the title and its column header out again.
        if (!ordered.empty()) {
            items.push_back(heading("BUSINESS GROUPS  (Enter on a group: the group's data - all its businesses together)"));
            items.push_back(column_header(true));
        }
        const std::string f = lower(trim(search));
        for (const auto& [name, members] : ordered) {
            // A group is shown when its own name or at least one member matches, and then all its
            // members are listed. Filtering for one member's city therefore still shows the whole
            // group.
            const bool shown = std::any_of(members.begin(), members.end(),
                                           [this](const CompanyInfo* c) {
                                               return company_matches(*c, c->name, c->number, search);
                                           }) ||
                               lower(name).find(f) != std::string::npos;
            if (!shown) continue;
            MenuItem g;
            g.label = "GROUP: " + name;
            const std::size_t n = members.size();
            // A group row reuses the company columns by position: the count, such as "1 business"
            // or "3 businesses", stands under GSTIN, and the remark on group data under Data
            // Range.
            g.cols = {"GROUP: " + name, "", "", std::to_string(n) + (n == 1 ? " business" : " businesses"), "", "",
                      "group data (view)", ""};
            // A structured binding cannot be captured by its plain name in C++17, so name = name
            // makes a copy. The copy also outlives the ordered list.
            g.action = [a = app, name = name] { a->open_group(name); };
            items.push_back(g);
            ++listed;
            for (const CompanyInfo* c : members) {
                MenuItem m = company_row(*c, "      " + marked_name(*c));
                m.cols[5] = c->mb_common_parties ? "common parties" : "own parties";
                items.push_back(m);
                if (c->old_data) ++upgrades;
            }
        }
        // Group members already have their rows, so the last section takes only the companies
        // outside a group.
        local = rest;
    }

    if (!local.empty()) {
        const bool online = app->signed_in && !app->offline;
        // Being online decides the title first, whether groups are on or not; the other two titles
        // apply only when signed out or offline.
        items.push_back(heading(online            ? "ON THIS PC ONLY (not online)"
                                : app->groups_on ? "BUSINESSES NOT IN A GROUP"
                                                 : "LIST OF COMPANIES"));
        items.push_back(column_header(app->groups_on));
        for (const CompanyInfo* c : local) {
            if (!company_matches(*c, c->name, c->number, search)) continue;
            items.push_back(company_row(*c, marked_name(*c)));
            ++listed;
            if (c->old_data) ++upgrades;
        }
    }

    // This row is itself a heading, so it cannot be selected, and a section title with its column
    // header just above it still counts as empty in the clean-up.
    if (listed == 0)
        items.push_back(heading(trim(search).empty() ? "NO COMPANY IN THIS FOLDER"
                                                      : "NO COMPANY MATCHES \"" + search + "\""));

    // A section whose heading is followed only by its column header goes.
    for (std::size_t i = static_cast<std::size_t>(pinned); i < items.size();) {
        // A title and its column header are erased as a pair when the list ends after them or
        // another heading follows. After erasing, i stays put because the next row has moved into
        // its place. For title, header, title, header, company, the first pair goes, then the
        // second title is tested at the same index and kept.
        const bool empty_section = is_section_heading(items[i]) && i + 1 < items.size() &&
                                   items[i + 1].label == " " && !items[i + 1].cols.empty() &&
                                   (i + 2 >= items.size() || items[i + 2].heading);
        if (empty_section)
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        else
            ++i;
    }

    notes.clear();
    if (app->signed_in && !app->offline && app->online_companies.empty())
        notes.push_back(app->online_copy.admin
                            ? "No online company yet. Create one, or restore a backup (Alt+Y)."
                            : "No company is shared with you yet. Ask the office administrator to give " +
                                  app->online_copy.email + " access (Alt+K > Users and Roles).");
    if (upgrades > 0)
        notes.push_back("[upgrade] " + std::to_string(upgrades) + " compan" + (upgrades == 1 ? "y is" : "ies are") +
                        " in the older data structure: open it and choose Yes to upgrade (much faster with many "
                        "vouchers).");
    for (const std::string& note : unlisted_notes(unlisted)) notes.push_back(note);
    for (const CompanyInfo* c : local)
        if (!c->refused.empty()) notes.push_back("[refused] " + std::to_string(c->number) + ": " + c->refused);
    // Refused companies are left out here because their row shows "[refused]" and not
    // "[read-only]".
    if (std::any_of(local.begin(), local.end(), [](const CompanyInfo* c) { return c->read_only && c->refused.empty(); }))
        notes.push_back("[read-only] the file or folder cannot be written: the company opens for viewing, printing "
                        "and export only.");

    current = -1;
    // The selection goes to the first company or group, so after typing a filter Enter opens the
    // first match. With no match it falls back to the action rows at the top; the Specify Path row
    // is added on every rebuild, so there is one to find.
    for (int i = pinned; i < static_cast<int>(items.size()); ++i)
        if (!items[i].heading) {
            current = i;
            break;
        }
    if (current < 0)
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (!items[i].heading) {
                current = i;
                break;
            }
    if (current < 0) current = 0;
    top = 0;
}

bool CompanySelect::key(const Key& k) {
    const bool plain = !k.ctrl && !k.alt;
    // Printable ASCII without Ctrl or Alt goes to the filter, space and digits included. That is
    // why the letter commands of this screen need Ctrl or Alt.
    if (k.ch >= 32 && k.ch <= 126 && plain) {
        search += static_cast<char>(k.ch);
        refill();
        return true;
    }
    if (k.ch != 0) return MenuScreen::key(k);
    // In this switch a case that breaks hands the key to MenuScreen::key at the end, and one that
    // returns true keeps it. The checks on Ctrl and Alt therefore decide which combinations the
    // base menu still sees.
    switch (k.vk) {
    case plat::VK_BACK:
        if (!plain || search.empty()) break;
        search.pop_back();
        refill();
        return true;
    case plat::VK_ESCAPE:
        if (!plain) break;
        // The first Esc only clears a filter and shows the full list again; the question about
        // quitting comes when the filter is already empty.
        if (!search.empty()) {
            search.clear();
            refill();
            return true;
        }
        app->confirm("Quit Kesto ERP?", [a = app] { a->quit(); });
        return true;
    case 'Q':
        // The company list is where the program stands when no company is
        // open: Ctrl+Q asks to quit instead of leaving an empty window.
        if (!k.ctrl || k.alt) break;
        // The list closes without asking only when another screen stands first in the stack, so
        // that something is left to return to.
        if (app->screens.size() > 1 && app->screens.front().get() != this) {
            app->pop();
            return true;
        }
        app->confirm("Quit Kesto ERP?", [a = app] { a->quit(); });
        return true;
    case plat::VK_F5:
        if (k.ctrl) break;
        // Clearing the flag makes refill ask for the online companies again when signed in. Plain
        // F5 and Alt+F5 both arrive here; Ctrl+F5 goes to the base menu.
        online_loaded = false;
        refill();
        return true;
    case 'C':
        if (!k.alt || k.ctrl) break;
        // The key counts as handled even when creation is not allowed, so it does not reach the
        // base menu.
        if (creation_allowed())
            if (auto f = classic::make_company_form(*app, false)) app->push(std::move(f));
        return true;
    case 'P':
        if (!k.alt || k.ctrl) break;
        change_data_path(*app);
        return true;
    case plat::VK_F12:
        if (!plain) break;
        company_list_config(*app);
        return true;
    default: break;
    }
    return MenuScreen::key(k);
}

std::vector<KeyButton> CompanySelect::side_keys() {
    std::vector<KeyButton> out;
    if (creation_allowed()) out.push_back({"Alt+C", "Create Company", 'C', false, true, true});
    out.push_back({"Alt+P", "Specify Path", 'P', false, true, true});
    out.push_back({"Alt+F5", "Refresh", plat::VK_F5, false, true, true});
    out.push_back({"F12", "Configuration", plat::VK_F12, false, false, true});
    return out;
}

std::vector<KeyButton> CompanySelect::bottom_keys() { return {{"Esc", "Quit", plat::VK_ESCAPE, false, false, true}}; }

std::unique_ptr<CompanySelect> make_company_select(App& app) {
    auto s = std::make_unique<CompanySelect>();
    // app must be set before refill, which reads the data folder, the sign-in state and the group
    // setting through it. The first refill may also ask for the online list, before the caller has
    // pushed the screen.
    s->app = &app;
    s->title_text = "Select Company";
    s->width = 1400;
    s->popup = false;
    s->col_weights = {30, 18, 14, 22, 15, 14, 26, 9};
    s->refill();
    return s;
}

void company_list_config(App& app) {
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Configuration";
    f->popup = true;
    f->popup_width = 520;
    f->label_width = 220;
    f->prompt.clear();
    // The theme is stored under a short name but shown as a longer text. on_accept maps it back by
    // the prefix "Classic" alone, so the list texts here and the test there must change together.
    f->values["theme"] = app.theme == "Tally" ? "Classic (blue and amber)" : "Kesto (default)";
    f->values["mode"] = app.dark ? "Dark" : "Light";
    f->values["snd"] = app.sounds ? "Yes" : "No";
    f->values["grp"] = app.groups_on ? "Yes" : "No";
    f->values["abk"] = app.auto_backup;
    FormField theme("theme", "Colour theme", kList);
    theme.list = [] { return make_opts({"Kesto (default)", "Classic (blue and amber)"}); };
    theme.list_title = "Colour theme";
    FormField mode("mode", "Mode", kList);
    mode.list = [] { return make_opts({"Light", "Dark"}); };
    mode.list_title = "Mode";
    FormField abk("abk", "Automatic backup folder (Google Drive / OneDrive; blank: off)", kText);
    abk.width = 380;
    f->fields = {theme, mode, FormField("snd", "Sounds (popup, error, delete)", kYesNo),
                 FormField("grp", "Business groups (group data, common parties)", kYesNo), abk};
    f->notes = {"Applies at once and is kept for the next start (KestoPlen.ini)."};
    f->show_notes = true;
    f->on_accept = [&app](FormEditor& fe) {
        auto& v = fe.values;
        app.theme = v["theme"].rfind("Classic", 0) == 0 ? "Tally" : "Kesto";
        app.dark = v["mode"] == "Dark";
        app.sounds = v["snd"] == "Yes";
        app.groups_on = v["grp"] == "Yes";
        // Trimming turns a field of blanks into an empty string, which is the setting for no
        // automatic backup.
        app.auto_backup = trim(v["abk"]);
        apply_theme(app.theme, app.dark);
        app.pop();
        // The new values are already in use at this point. If saving throws, they stay in force
        // for this run and the message says that they were only applied for now.
        try {
            app.save_settings();
            app.show_message("Configuration saved");
        } catch (const std::exception& ex) {
            app.show_message("Applied for now; " + std::string(ex.what()), true);
        }
    };
    app.push(std::move(f));
}

}  // namespace classic
