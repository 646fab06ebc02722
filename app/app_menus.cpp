// The company, data and import menus (rows built afresh at every opening from
// the open company and the rights in force), the voucher type that a
// function key stands for, and the display title of a role key.
#include <utility>

#include "app/app.h"
#include "app/joins.h"
#include "app/shell_ops.h"

namespace {

// A row action that first pops the menu, then does its work.
std::function<void()> then_pop(App& app, std::function<void()> work) {
    // The order matters: the screen that the work pushes must land on what lay below the menu.
    // Popping afterwards would take that new screen away and leave the menu. The app is held by
    // reference, so it must outlive the rows.
    return [&app, work = std::move(work)] {
        app.pop();
        work();
    };
}

void push_if(App& app, std::unique_ptr<Screen> s) {
    // A maker that returns null has no screen to show, and the stack then stays as it is.
    if (s) app.push(std::move(s));
}

void show_menu(App& app, const std::string& title, MenuRows rows) {
    push_if(app, make_menu(app, title, std::move(rows), true));
}

}  // namespace

MenuRows company_menu_rows(App& app) {
    const bool open = app.company_open;
    // The right is looked up only while a company is open. With none open this is false, so the
    // alter and print rows are absent, while Create Company is still offered through the `!open`
    // half of its own test.
    const bool alter = open && app.has_right("alter_company");
    MenuRows rows;
    rows.push_back({"#Company", {}});
    if (!open || alter)
        rows.push_back({"Create Company", then_pop(app, [&app] { push_if(app, make_company_form(app, false)); })});
    if (open)
        rows.push_back({"Switch Company  (Alt+F1 on Home)", then_pop(app, [&app] { switch_company(app); })});
    else
        rows.push_back({"Select Company", [&app] { app.pop(); }});
    if (alter) {
        rows.push_back({"Alter Company  (Alt+F3)", then_pop(app, [&app] { push_if(app, make_company_form(app, true)); })});
        rows.push_back({"Print Settings (what to print, page, copies)", then_pop(app, [&app] { print_settings_menu(app); })});
    }
    // Only a company login role hides the users row; an online company's
    // rights do not.
    if (open && (app.role.empty() || app.has_right("manage_users")))
        rows.push_back({"Users and Passwords (company login)", then_pop(app, [&app] { open_company_users(app); })});
    // The hook is optional and an empty one is skipped. Called at this point, the rows it appends
    // stand above Shut Company and Quit.
    if (joins().company_menu_online) joins().company_menu_online(app, rows);
    // Unlike its neighbours this row does not pop first: close_company runs with the menu still on
    // the stack.
    if (open) rows.push_back({"Shut Company  (Ctrl+F3)", [&app] { app.close_company(); }});
    rows.push_back({"#", {}});
    rows.push_back({"Quit", then_pop(app, [&app] { app.confirm("Quit Kesto ERP?", [&app] { app.quit(); }); })});
    return rows;
}

MenuRows data_menu_rows(App& app) {
    const bool open = app.company_open;
    // A company waiting for its login restricts the rows like an open one.
    const bool restricted = open || app.login_pending;
    // With no company open and no login pending, every key passes without has_right being asked,
    // so Restore and the new-company imports can be reached from an empty start. The lambda refers
    // to locals of this function, so no row action may capture it.
    auto right = [&](const char* key) { return !restricted || app.has_right(key); };
    MenuRows all;
    all.push_back({"#Backup and Restore", {}});
    if (right("backup_data")) all.push_back({"Backup", then_pop(app, [&app] { backup_company(app); })});
    if (right("restore_data"))
        all.push_back({"Restore (as a new company)", then_pop(app, [&app] { restore_company(app); })});
    all.push_back({"#Data Path", {}});
    all.push_back({"Data Path / Specify Path (" + app.data_dir + ")", then_pop(app, [&app] { change_data_path(app); })});
    all.push_back({"#Import and Export", {}});
    // The test for an open company is needed as well, because right() grants everything when
    // nothing is open.
    if (open && right("import_data"))
        all.push_back({"Import into this company", then_pop(app, [&app] { import_menu(app); })});
    if (open && right("import_data"))
        all.push_back({"Import from Excel or a bank statement", then_pop(app, [&app] { import_tools_menu(app); })});
    if (open && right("view_reports"))
        all.push_back({"Export to Tally (XML for Tally's Import Data)", then_pop(app, [&app] { export_tally_files(app); })});
    if (right("import_data")) {
        all.push_back({"Import from Tally - new company (running Tally, live)",
                       then_pop(app, [&app] { tally_live_import(app, true); })});
        all.push_back({"Import from Tally - new company (XML files)", then_pop(app, [&app] { new_company_from_xml(app); })});
    }
    // A heading stays only when a row that is not a heading follows it.
    MenuRows rows;
    // Example: a user with neither backup_data nor restore_data gets "#Backup and Restore"
    // directly followed by "#Data Path", so the first heading is dropped. "#Data Path" stays, as
    // its row has no condition. Without import_data and view_reports, "#Import and Export" is the
    // last entry and goes too.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool heading = !all[i].first.empty() && all[i].first[0] == '#';
        const bool next_heading = i + 1 < all.size() && !all[i + 1].first.empty() && all[i + 1].first[0] == '#';
        if (heading && (i + 1 == all.size() || next_heading)) continue;
        // Moving the row out is harmless to the loop, which looks only at the current row and the
        // one after it.
        rows.push_back(std::move(all[i]));
    }
    return rows;
}

void company_menu(App& app) { show_menu(app, "Company", company_menu_rows(app)); }

void data_menu(App& app) { show_menu(app, "Data", data_menu_rows(app)); }

void import_menu(App& app) {
    // Both conditions are tested here again, so this menu does not rely on the row that opened it.
    // No open company ends silently; a missing right is explained to the user.
    if (!app.company_open) return;
    if (!app.has_right("import_data")) {
        app.show_message("Your role (" + role_title(app.online_company.role) + ") cannot import data into this company",
                         true);
        return;
    }
    MenuRows rows{{"From running Tally (live)", then_pop(app, [&app] { tally_live_import(app, false); })},
                  {"From Tally XML export files", then_pop(app, [&app] { tally_xml_import(app); })}};
    show_menu(app, "Import into " + app.books.company.name, std::move(rows));
}

// An empty result means the key stands for no voucher type. The current type matters for Ctrl+F6
// and Ctrl+F8 alone.
std::string voucher_type_for_key(App& app, const Key& k, const std::string& current) {
    (void)app;
    // Ctrl and Alt together are refused here, so the cases below can test Ctrl first, then Alt,
    // and take the rest as the plain key.
    if (k.ch != 0 || (k.ctrl && k.alt)) return {};
    switch (k.vk) {
    case plat::VK_F4: return k.ctrl ? "Payroll" : k.alt ? "" : "Contra";
    case plat::VK_F5: return k.ctrl ? "" : k.alt ? "Debit Note" : "Payment";
    case plat::VK_F6:
        // From a Purchase or Receipt Note the key gives Rejections Out; from any other type,
        // Purchase Order included, it gives Rejections In.
        if (k.ctrl) return current == "Purchase" || current == "Receipt Note" ? "Rejections Out" : "Rejections In";
        return k.alt ? "Credit Note" : "Receipt";
    case plat::VK_F7: return k.ctrl ? "Physical Stock" : k.alt ? "Stock Journal" : "Journal";
    case plat::VK_F8:
        // Here Purchase Order counts as the purchase side too, so pressing the key again in one
        // keeps that type instead of turning to Sales Order.
        if (k.ctrl)
            return current == "Purchase" || current == "Purchase Order" || current == "Receipt Note" ? "Purchase Order"
                                                                                                   : "Sales Order";
        return k.alt ? "Credit Note" : "Sales";
    case plat::VK_F9: return k.ctrl ? "Purchase Order" : k.alt ? "Debit Note" : "Purchase";
    case plat::VK_F10: return k.ctrl ? "Memorandum" : "";
    default: return {};
    }
}

std::string role_title(const std::string& role) {
    if (role == "owner") return "Office Administrator";
    if (role == "admin") return "Administrator";
    if (role == "accountant") return "Accountant";
    if (role == "data_entry") return "Data Entry";
    if (role == "viewer") return "Viewer (reports only)";
    // A key not listed above, matched exactly and with case, is shown as it is; an empty key gives
    // an empty title.
    return role;
}
