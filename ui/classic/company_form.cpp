// The company creation and alteration form. Creating makes the company folder
// through the books layer and opens it; a creation that cannot be opened is
// removed again, so accepting the same form twice never leaves two companies.
#include "ui/classic/company_form.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "app/app.h"
#include "app/joins.h"
#include "books/company_create.h"
#include "books/company_remove.h"
#include "books/states.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/company_delete.h"
#include "ui/classic/company_features.h"
#include "ui/classic/masters/amounts.h"

namespace classic {

namespace {

// Builds the company form from defaults or from the open company, and turns its texts back into a
// CompanyInfo when it is accepted. The form's values carry the data between the steps: change
// callbacks and fetched GSTIN details edit them, and save_company_form reads them afresh on each
// accept. That function finishes its own checks before it writes to any books, then alters the
// open company, hands over to the online join, or creates one locally. A local creation gets its
// group settings before the App opens it.
constexpr int kDefaultYearStart = 20260401;
const char kKeepGroup[] = "\x01";  // apply_group_settings leaves the group alone

// The State of the company made last in the data folder (the highest
// folder number), "" when there is none: a new company starts there rather
// than in a State the user never chose.
std::string last_company_state(const std::string& data_folder) {
    // Folder names are compared as numbers, so folder 10 beats folder 9, which a text comparison
    // would turn round. A name that does not start with a number reads as 0 and still beats the
    // starting -1. On a tie the first one met stays.
    std::string state;
    long long highest = -1;
    for (const CompanyInfo& c : list_companies(data_folder)) {
        const std::string folder = std::filesystem::path(c.db_path).parent_path().filename().string();
        const long long number = std::atoll(folder.c_str());
        if (number > highest) {
            highest = number;
            state = c.state;
        }
    }
    return state;
}

// What the form starts from: a new company's defaults, or the open company.
CompanyInfo start_info(App& app, bool alter) {
    // Altering starts from a copy of the whole company, so what the form has no field for, such as
    // the PAN, survives the save. Being a copy, it also leaves the open company untouched when a
    // check refuses the form.
    if (alter) return app.books.company;
    CompanyInfo info;
    info.fy_from = kDefaultYearStart;
    info.books_from = kDefaultYearStart;
    info.state = last_company_state(app.data_path);
    return info;
}

void save_company_form(FormEditor& form, bool alter, std::shared_ptr<bool> confirmed);

// Creating on this PC with the group settings of the form, then the
// question about the company's features.
void create_local(App& app, const CompanyInfo& info, const std::string& group, bool parties, bool items) {
    // Stays empty for the keep marker, and create_and_open_company then skips its preparing step.
    // An empty group text is not the marker: it still runs, and writes that the company is in no
    // group. The group is captured by reference, which holds because prepare is called before this
    // function returns.
    std::function<void(Books&)> prepare;
    if (group != kKeepGroup)
        prepare = [&app, &group, parties, items](Books& temp) { apply_group_settings(app, temp, group, parties, items); };
    create_and_open_company(app, info, prepare);
    app.show_message("Company created: " + info.name);
    // Reached only when the company was opened, as a failed creation throws above. The answer uses
    // the App alone and so does not depend on the creation form still being there.
    app.confirm("Set GST and other features now (F11)?", [&app] {
        app.push(classic::make_features(app));
    });
}

// Runs as the form's accept, and a second time from the date question with the confirmed flag set.
// Refusals are thrown as runtime_error with the text for the user. Until the last part only the
// local info is changed, so a throw before it leaves the books as they were.
void save_company_form(FormEditor& form, bool alter, std::shared_ptr<bool> confirmed) {
    App& app = *form.app;
    auto& v = form.values;
    CompanyInfo info = start_info(app, alter);
    info.name = trim(v["name"]);
    info.mailing = v["mailing"];
    info.address = v["address"];
    info.state = v["state"];
    info.country = v["country"];
    info.pin = v["pin"];
    info.phone = clean_phones(v["phone"]);
    info.email = clean_emails(v["email"]);
    const std::string g = trim(v["gstin"]);
    if (!g.empty() && g.size() != 15) throw std::runtime_error("GSTIN/UIN has 15 characters");
    check_gstin_on_form(form, g, trim(info.state));
    // The PAN is taken over only when the GSTIN changed, so a PAN set elsewhere is not overwritten
    // by an unrelated alteration. It is characters 3 to 12 of the GSTIN: 27ABCDE1234F1Z5 gives
    // ABCDE1234F. Clearing the GSTIN keeps the PAN.
    if (g != info.gstin) {
        info.gstin = g;
        if (!g.empty()) {
            info.pan = g.substr(2, 10);
            // Only a new company takes the registration type from here, and only when fetched
            // details have filled it. Altering leaves the stored type alone.
            if (!alter && !v["regtype"].empty()) info.gst_reg_type = v["regtype"];
        }
    }
    info.proprietor = trim(v["prop"]);
    info.city = trim(v["city"]);
    if (info.name.empty()) throw std::runtime_error("Name cannot be blank");
    const int fy = parse_date_text(v["fy"], kDefaultYearStart);
    const int bb = parse_date_text(v["bb"], fy);
    // This test has to come before the comparison: an unreadable year start is 0, and any valid
    // books date would pass as later than that.
    if (fy == 0 || bb == 0) throw std::runtime_error("Enter valid dates");
    // Dates are whole numbers in year, month, day order, so they compare directly. Books from
    // 20260701 in a year from 20260401 are accepted, books from 20260331 are refused.
    if (bb < fy) throw std::runtime_error("Books cannot begin before the financial year");
    info.fy_from = fy;
    info.books_from = bb;
    info.f_inventory = v["maintain"] != "Accounts only";

    // Asked only when one of the two dates really differs from the open company's, so altering an
    // address goes straight through.
    if (alter && !*confirmed &&
        (fy != app.books.company.fy_from || bb != app.books.company.books_from)) {
        const std::int64_t n = db::query_int(app.books.db, "SELECT COUNT(*) FROM vouchers");
        const std::int64_t m = vouchers_before(app.books.db, bb);
        // With 120 vouchers, 3 of them too early, the question reads "Dates change all data (120
        // vouchers) - 3 fall before books beginning. Continue?". The middle part is left out when
        // none is too early.
        std::string q = "Dates change all data (" + std::to_string(n) + " vouchers)";
        if (m != 0) q += " - " + std::to_string(m) + " fall before books beginning";
        q += ". Continue?";
        FormEditor* f = &form;
        // A yes sets the shared flag and runs the whole save again, reading the form afresh, and
        // the flag carries it past this question. This second run happens inside the question's
        // callback, so a refusal is caught there and put in the form's error text.
        app.confirm(q, [f, confirmed] {
            *confirmed = true;
            try {
                save_company_form(*f, true, confirmed);
            } catch (const std::exception& ex) {
                f->error = ex.what();
                if (f->app) f->app->invalidate();
            }
        });
        // Nothing has been written yet. Without a yes the accept ends here and the form stays
        // open.
        return;
    }

    // With groups switched off the marker stays, and apply_group_settings returns without touching
    // the stored group. An empty text would take the company out of its group instead.
    std::string group = kKeepGroup;
    bool parties = true, items = true;
    if (app.groups_on) {
        // These texts must match the entries of group_choices letter for letter, as the choice is
        // known only by its text.
        if (v["grp"] == "New group...") {
            group = trim(v["newgrp"]);
            if (group.empty()) throw std::runtime_error("Type the new group's name");
        } else if (v["grp"] == "Not in a group") {
            group.clear();
        } else {
            group = v["grp"];
        }
        parties = v["common"] != "No";
        items = v["citems"] != "No";
    }

    if (alter) {
        // The company is saved before its group settings, so a failure in the second step leaves
        // the first one done. The pop comes last because the form may not be used after it.
        app.books.save_company(info);
        apply_group_settings(app, app.books, group, parties, items);
        app.show_message("Company altered");
        app.pop();
        return;
    }
    // A signed-in user who is not offline gets an online company, and no local folder is made
    // here. Without the join's hook the accept is refused and the form keeps its values.
    if (app.signed_in && !app.offline) {
        if (!joins().create_online_company)
            throw std::runtime_error("Creating a company online is not available in this build yet");
        joins().create_online_company(app, info, {});
        return;
    }
    create_local(app, info, group, parties, items);
}

}  // namespace

// Order matters: make the folder, prepare the books through a separate Books, then let the App
// open them. A failure in either of the last two steps removes the folder before the error goes on
// to the caller.
std::string create_and_open_company(App& app, const CompanyInfo& info, const std::function<void(Books&)>& prepare) {
    const std::string path = new_company(app.data_path, info, 0);
    // A failed removal is swallowed so that the caller gets the first error, the one that explains
    // why the company was not kept.
    auto undo = [&app, &path] {
        try {
            remove_company_folder(company_folder_for_removal(app.data_path, path));
        } catch (const std::exception&) {
        }
    };
    if (prepare) {
        try {
            // The temporary Books lives only inside this block, so it is gone before the folder is
            // removed or the App opens the same file.
            Books temp;
            temp.open_company(path);
            prepare(temp);
        } catch (...) {
            undo();
            throw;
        }
    }
    // The new company is a local one, so the App must not go on holding the online company opened
    // before it.
    app.online_company = cloud::Company{};
    if (company_hooks().open_created)
        company_hooks().open_created(app, path);
    else
        app.load_company(path);
    // Opening is judged by the result. The path is compared too, because company_open alone could
    // be true for a company that was open before.
    if (!app.company_open || app.books.db_path != path) {
        // The company it could not open goes again; the reason load_company
        // showed is kept in the message.
        const std::string why = app.status_error ? app.status_text : std::string();
        // The App may hold the new file even though opening failed. It is closed first, since an
        // open file can block the removal of its folder.
        if (app.books.db_path == path) app.books.db.close();
        undo();
        const std::string msg = "The new company could not be opened, so it was not kept" +
                                (why.empty() ? std::string() : " (" + why + ")");
        app.show_message(msg, true);
        throw std::runtime_error(msg);
    }
    return path;
}

// Names that differ only in case count as one group: "Alpha" and "ALPHA" give one entry, spelled
// as first met, with "2 businesses". The groups come out sorted by their lowered names.
std::vector<Opt> group_choices(const std::string& data_folder) {
    std::vector<Opt> out{Opt{"Not in a group"}};
    // Group name lowered -> (first spelling met, members).
    std::map<std::string, std::pair<std::string, int>> groups;
    for (const CompanyInfo& c : list_companies(data_folder)) {
        if (c.mb_group.empty()) continue;
        auto& g = groups[lower(c.mb_group)];
        // A new map entry starts with a count of 0, which marks the first company of the group.
        if (g.second == 0) g.first = c.mb_group;
        ++g.second;
    }
    for (const auto& [key, g] : groups) {
        Opt o{g.first};
        o.detail = std::to_string(g.second) + (g.second == 1 ? " business" : " businesses");
        out.push_back(o);
    }
    out.push_back(Opt{"New group..."});
    return out;
}

void apply_group_settings(App& app, Books& books, const std::string& group, bool common_parties,
                          bool common_items) {
    if (group == kKeepGroup) return;
    if (!join_group_hook()) {
        // One transaction, so the group name is never stored without its two sharing switches.
        db::Transaction tx(books.db);
        books.set_meta("mb_group", trim(group));
        books.set_meta("mb_common_parties", common_parties ? "1" : "0");
        books.set_meta("mb_common_items", common_items ? "1" : "0");
        tx.commit();
        if (!trim(group).empty() && (common_parties || common_items))
            app.show_message("Sharing parties and items across a business group is not available in this build yet");
        return;
    }
    std::string errors;
    const int copied = join_group_hook()(app, books, group, common_parties, common_items, &errors);
    // The hook may have added masters to the database, so the ones held in memory are loaded
    // again, even when it reported errors.
    books.load_masters();
    if (copied == 0 && errors.empty()) return;
    app.show_message(std::to_string(copied) + " common parties / items copied" + (errors.empty() ? "" : " - " + errors),
                     !errors.empty());
}

std::function<int(App&, Books&, const std::string&, bool, bool, std::string*)>& join_group_hook() {
    static std::function<int(App&, Books&, const std::string&, bool, bool, std::string*)> hook;
    return hook;
}

// The mailing name and the State are only filled while empty, so a later change of name or GSTIN
// keeps what is there. The books date is overwritten each time the year start changes, so a
// different one has to be entered after it.
void company_form_changed(FormEditor& form, const std::string& key) {
    auto& v = form.values;
    if (key == "name") {
        if (v["mailing"].empty()) v["mailing"] = v["name"];
    } else if (key == "gstin") {
        if (v["gstin"].size() >= 2 && v["state"].empty()) v["state"] = gstin_state_name(v["gstin"]);
    } else if (key == "fy") {
        v["bb"] = v["fy"];
    }
}

// Name, mailing name, GSTIN and registration type are replaced outright, with the legal name
// standing in for a missing trade name. The other details replace a value only when the portal
// gave one.
void apply_gstin_details(FormEditor& form, const GstinDetails& d) {
    auto& v = form.values;
    v["name"] = d.trade_name.empty() ? d.legal_name : d.trade_name;
    v["mailing"] = v["name"];
    v["gstin"] = d.gstin;
    if (!d.address.empty()) v["address"] = d.address;
    if (!d.state.empty()) v["state"] = d.state;
    if (!d.pin.empty()) v["pin"] = d.pin;
    if (!d.city.empty()) v["city"] = d.city;
    // For a proprietorship the legal name is the owner's own name, so it fills the proprietor
    // field.
    if (!d.legal_name.empty() && lower(d.constitution).find("proprietor") != std::string::npos)
        v["prop"] = d.legal_name;
    v["regtype"] = lower(d.taxpayer_type).find("composition") != std::string::npos ? "Composition" : "Regular";
    form.dirty = true;
    form.rebuild();
    form.focus("name");
}

std::unique_ptr<FormEditor> make_company_form(App& app, bool alter) {
    auto f = std::make_unique<FormEditor>();
    // The callbacks below capture this plain pointer. The form owns them, and handing over the
    // unique_ptr does not move the form itself.
    FormEditor* form = f.get();
    f->title_text = alter ? "Company Alteration" : "Company Creation";
    const CompanyInfo info = start_info(app, alter);
    auto& v = f->values;
    v["dir"] = app.data_path;
    v["name"] = info.name;
    v["mailing"] = info.mailing;
    v["address"] = info.address;
    v["state"] = info.state;
    v["country"] = info.country;
    v["pin"] = info.pin;
    v["phone"] = info.phone;
    v["email"] = info.email;
    v["gstin"] = info.gstin;
    v["fy"] = date_text(info.fy_from);
    v["bb"] = date_text(info.books_from);
    v["maintain"] = info.f_inventory ? "Accounts with Inventory" : "Accounts only";
    v["prop"] = info.proprietor;
    v["city"] = info.city;
    // No field shows this value. It is filled by fetched GSTIN details and read when a new company
    // is saved.
    v["regtype"] = "";

    auto field = [](const char* key, const char* label, int kind, int column = 0) {
        return FormField(key, label, kind, column);
    };
    FormField state = field("state", "State", kList);
    state.list = state_list;
    state.list_title = "List of States";
    FormField address = field("address", "Address", kText);
    address.width = 290;
    FormField gstin = field("gstin", "GSTIN/UIN  (Alt+L: fetch)", kText);
    gstin.upper = true;
    FormField maintain = field("maintain", "Maintain", kList, 1);
    maintain.heading = "Books and Financial Year Details";
    maintain.list = [] { return make_opts({"Accounts only", "Accounts with Inventory"}); };
    maintain.list_title = "Maintain";
    f->fields = {field("dir", "Directory", kReadOnly),
                 field("name", "Data name (in lists)", kText),
                 field("mailing", "Mailing name (on prints)", kText),
                 field("prop", "Proprietor / Owner", kText),
                 address,
                 state,
                 field("country", "Country", kText),
                 field("pin", "Pincode", kText),
                 field("city", "City", kText),
                 field("phone", "Telephone", kText),
                 field("email", "E-mail", kText),
                 gstin,
                 maintain,
                 field("fy", "Financial year beginning from", kDate, 1),
                 field("bb", "Books beginning from", kDate, 1)};
    // Relies on Directory being the first field of the list above.
    if (alter) f->fields.erase(f->fields.begin());

    if (app.groups_on) {
        if (alter) {
            const std::string grp = trim(app.books.get_meta("mb_group", ""));
            v["grp"] = grp.empty() ? "Not in a group" : grp;
            // Only a stored "0" means No, so a company without the setting shows Yes.
            v["common"] = app.books.get_meta("mb_common_parties", "1") == "0" ? "No" : "Yes";
            v["citems"] = app.books.get_meta("mb_common_items", "1") == "0" ? "No" : "Yes";
        } else {
            v["grp"] = "Not in a group";
            v["common"] = "Yes";
            v["citems"] = "Yes";
        }
        v["newgrp"] = "";
        FormField grp = field("grp", "Include in business group", kList, 1);
        grp.heading = "Business Group";
        const std::string folder = app.data_path;
        grp.list = [folder] { return group_choices(folder); };
        grp.list_title = "Business Groups";
        FormField newgrp = field("newgrp", "New group name", kText, 1);
        newgrp.show_if = [form] { return form->values["grp"] == "New group..."; };
        FormField common = field("common", "Use common party ledger", kYesNo, 1);
        common.show_if = [form] { return form->values["grp"] != "Not in a group"; };
        FormField citems = field("citems", "Use common stock items", kYesNo, 1);
        citems.show_if = common.show_if;
        f->fields.insert(f->fields.end(), {grp, newgrp, common, citems});
    }

    if (alter) {
        f->keys.push_back(alt_form_key('D', "Delete Company", [&app] { delete_company(app); }));
    }
    f->keys.push_back(alt_form_key('L', "Fetch GSTIN Details", [form, &app] {
        open_gstin_fetch(app, form->values["gstin"], [form, &app](const GstinDetails& d) {
            // The details may arrive after the form was closed, so the pointer is checked against
            // the stack before it is used.
            if (screen_on_stack(app, form)) apply_gstin_details(*form, d);
        });
    }));

    f->on_change = company_form_changed;
    // One flag per form: the accept and the date question share it, and a newly opened form asks
    // again.
    auto confirmed = std::make_shared<bool>(false);
    f->on_accept = [alter, confirmed](FormEditor& fe) { save_company_form(fe, alter, confirmed); };
    if (!alter) {
        f->notes = {"The company is kept on this PC in the Data folder, one numbered folder per company. "
                    "Take backups with Alt+Y.",
                    "GSTIN, registration type (Regular / Composition), PAN, TDS and TCS are set in F11 > "
                    "Statutory & Taxation."};
    }
    return f;
}

}  // namespace classic
