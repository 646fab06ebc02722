// Report rows of the keyboard menus (R opens a report, RP first asks for a
// master) and the "Display More Reports" tree with its seven submenus. Every
// row reads the working period when it runs, never when the menu was built.
#include <utility>

#include "app/app.h"
#include "books/books.h"
#include "ui/classic/gateway.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"

namespace classic {

// Turns the rows of the report menus into calls that open report and register screens. Plain rows
// come from R, and rows that need a master first come from RP; both lead to open_report, except
// that R sends the "register" key to open_register. display_more_reports hands its menu back
// unpushed, whereas the submenu functions push theirs through open_submenu. Which optional rows
// appear is decided when a menu is built, from the company's inventory flag, its features or its
// GST registration.
void open_report(App& app, const std::string& key, const std::string& sub, std::int64_t id) {
    if (!require_company(app)) return;
    ReportOpen q;
    q.key = key;
    q.sub = sub;
    q.id = id;
    // The period is copied into the request here, so the request keeps these dates even if the
    // app's period changes afterwards.
    q.from = app.period_from;
    q.to = app.period_to;
    // A null screen leaves the stack as it was.
    if (auto s = classic_report_screen(app, q)) app.push(std::move(s));
}

std::function<void()> R(App* app, const std::string& key, const std::string& sub) {
    // The strings are captured by copy because the row runs long after the caller's arguments are
    // gone. The app is held as a bare pointer and must outlive the menu.
    return [app, key, sub] {
        // "register" is a routing word, not a report key: R(a, "register", "Sales") ends in
        // open_register(app, "Sales"). This branch checks for a company itself because it bypasses
        // open_report, which does so for the other keys.
        if (key == "register") {
            if (require_company(*app)) open_register(*app, sub);
            return;
        }
        open_report(*app, key, sub);
    };
}

std::function<void()> RP(App* app, const std::string& kind, const std::string& caption, const std::string& key) {
    return [app, kind, caption, key] {
        // pick_master makes no company check of its own, so it is done before the picker opens.
        // open_report checks once more after the pick.
        if (!require_company(*app)) return;
        // The kind selects what is listed and the key selects the report, and the two may differ.
        // The "Ledger Outstanding" row picks a "ledger" under the title "Select Ledger", then
        // opens "receivable" with that ledger's id and an empty sub-key.
        pick_master(*app, kind, "Select " + caption, [app, key](std::int64_t id) { open_report(*app, key, {}, id); });
    };
}

std::unique_ptr<MenuScreen> display_more_reports(App& app) {
    App* a = &app;
    // Read once, so a menu already on the stack keeps its rows if the inventory setting changes.
    const bool inventory = app.books.company.f_inventory;
    MenuRows rows;
    // A row whose label starts with "#" is a heading, so it carries an empty action.
    rows.push_back({"#Accounting", {}});
    rows.push_back({"Trial Balance", R(a, "tb", "")});
    rows.push_back({"Day Book", R(a, "daybook", "")});
    // The submenu is built when the row is chosen, not together with this menu, so its
    // feature-dependent rows follow the settings of that moment.
    rows.push_back({"Account Books", [a] { account_books_menu(*a); }});
    rows.push_back({"Statements of Accounts", [a] { account_statements_menu(*a); }});
    if (inventory) {
        rows.push_back({"#Inventory", {}});
        rows.push_back({"Inventory Books", [a] { inventory_books_menu(*a); }});
        rows.push_back({"Statements of Inventory", [a] { inventory_statements_menu(*a); }});
    }
    rows.push_back({"#Analysis", {}});
    rows.push_back({"Cash/Funds Flow", [a] { funds_flow_menu(*a); }});
    rows.push_back({"#Statutory", {}});
    rows.push_back({"GST Reports", [a] { gst_reports_menu(*a); }});
    rows.push_back({"#Exception", {}});
    rows.push_back({"Exception Reports", R(a, "exceptions", "")});
    rows.push_back({"List of Accounts", [a] { accounts_list_menu(*a); }});
    auto m = make_menu("Display More Reports", rows, false);
    // Matches the width of the menus made by open_submenu, which this one does not go through
    // because its caller does the pushing.
    m->width = 380;
    return m;
}

void account_books_menu(App& app) {
    App* a = &app;
    MenuRows rows = {
        {"#Books", {}},
        {"Cash/Bank Book(s)", R(a, "cashbank", "")},
        {"Ledger", RP(a, "ledger", "Ledger", "ledger")},
        {"Group Summary", RP(a, "group", "Group", "group")},
        {"#Registers", {}},
        {"Sales Register", R(a, "register", "Sales")},
        {"Purchase Register", R(a, "register", "Purchase")},
        {"Journal Register", R(a, "register", "Journal")},
        {"Payment Register", R(a, "register", "Payment")},
        {"Receipt Register", R(a, "register", "Receipt")},
        {"Contra Register", R(a, "register", "Contra")},
        {"Credit Note Register", R(a, "register", "Credit Note")},
        {"Debit Note Register", R(a, "register", "Debit Note")},
        {"Voucher Register (any voucher type)",
         [a] {
             // This row does not use RP, since the picked id has to become a type name for
             // open_register instead of going to open_report.
             if (!require_company(*a)) return;
             pick_master(*a, "vtype", "Select Voucher Type", [a](std::int64_t id) {
                 // vtype_ids maps an id to an index into vtypes. If id 7 maps to index 2, the
                 // register opens for vtypes[2].name. The name is looked up after the pick, and an
                 // id that is not in the map opens nothing.
                 auto it = a->books.vtype_ids.find(id);
                 if (it != a->books.vtype_ids.end()) open_register(*a, a->books.vtypes[it->second].name);
             });
         }},
    };
    open_submenu(app, "Account Books", rows);
}

void account_statements_menu(App& app) {
    App* a = &app;
    MenuRows rows = {
        {"#Outstandings", {}},
        {"Receivables", R(a, "receivable", "")},
        {"Payables", R(a, "payable", "")},
        {"Ledger Outstanding", RP(a, "ledger", "Ledger", "receivable")},
        {"#Others", {}},
        {"Statistics (vouchers by type)", R(a, "stats", "")},
        {"Interest Calculation", R(a, "interestlist", "")},
        {"Budgets", R(a, "budgets", "")},
    };
    // Rows show in vector order, so the list is built in two parts to let this optional row close
    // the "Others" section. Adding it after the second part would put it under a later heading.
    if (feature_on(app.books, "costcentre")) rows.push_back({"Cost Centre Summary", R(a, "ccsum", "")});
    MenuRows more = {
        {"#Branches and Tenders", {}},
        {"Branch-wise Summary", R(a, "dimsum", "Branch")},
        {"Tender-wise Summary", R(a, "dimsum", "Tender")},
        {"#Salary", {}},
        {"Salary Register", R(a, "salreg", "")},
        {"Audit Trail", R(a, "audit", "")},
        {"#Business Group", {}},
        {"Group Balance Sheet", R(a, "grpbs", "")},
        {"Group Profit & Loss", R(a, "grppl", "")},
        {"Party in all Businesses", [a] { pick_party_all(*a); }},
    };
    rows.insert(rows.end(), more.begin(), more.end());
    if (feature_on(app.books, "payroll")) rows.push_back({"Pay Sheet", R(a, "paysheet", "")});
    open_submenu(app, "Statements of Accounts", rows);
}

void inventory_books_menu(App& app) {
    App* a = &app;
    // Only "Stock Item" asks for a master first. The two rows under "Registers" go to
    // open_register with a voucher type name, while the stock and godown summaries open directly
    // as reports.
    open_submenu(app, "Inventory Books",
                 {
                     {"#Stock", {}},
                     {"Stock Item", RP(a, "item", "Stock Item", "item")},
                     {"Stock Summary", R(a, "stock", "")},
                     {"Godown Summary", R(a, "godown", "")},
                     {"#Registers", {}},
                     {"Stock Transfers (Stock Journal Register)", R(a, "register", "Stock Journal")},
                     {"Physical Stock Register", R(a, "register", "Physical Stock")},
                 });
}

void inventory_statements_menu(App& app) {
    App* a = &app;
    open_submenu(app, "Statements of Inventory",
                 {
                     {"#Orders", {}},
                     {"Sales Order Outstanding", R(a, "so_os", "")},
                     {"Purchase Order Outstanding", R(a, "po_os", "")},
                     {"#Pending Bills", {}},
                     {"Sales Bills Pending (Delivery Notes)", R(a, "dn_os", "")},
                     {"Purchase Bills Pending (Receipt Notes)", R(a, "rn_os", "")},
                     {"#Lists", {}},
                     {"List of Stock Items", R(a, "items", "")},
                 });
}

void funds_flow_menu(App& app) {
    App* a = &app;
    open_submenu(app, "Cash/Funds Flow",
                 {
                     {"#Flow", {}},
                     {"Cash Flow", R(a, "cashflow", "")},
                     {"Funds Flow", R(a, "fundsflow", "")},
                     {"#Projection", {}},
                     {"Cash Flow Projection", R(a, "cfproj", "")},
                 });
}

void accounts_list_menu(App& app) {
    App* a = &app;
    // "List of Stock Items" uses the same "items" key as the row in "Statements of Inventory", so
    // both open the same report.
    open_submenu(app, "List of Accounts",
                 {
                     {"#Accounts", {}},
                     {"Chart of Accounts", R(a, "coa", "")},
                     {"List of Ledgers", R(a, "ledgers", "")},
                     {"List of Voucher Types", R(a, "vtypes", "")},
                     {"#Inventory", {}},
                     {"List of Stock Items", R(a, "items", "")},
                 });
}

void gst_reports_menu(App& app) {
    App* a = &app;
    // A non-empty result means that this registration type applies somewhere in the working
    // period. A period that starts as Regular and ends as Composition sets both flags and shows
    // both sections. The flags are fixed at build time: after a period change the rows stay,
    // though the reports they open use the new dates.
    const bool regular = !app.books.reg_type_periods(app.period_from, app.period_to, "Regular").empty();
    const bool composition = !app.books.reg_type_periods(app.period_from, app.period_to, "Composition").empty();
    MenuRows rows;
    if (regular) {
        rows.push_back({"#Regular", {}});
        rows.push_back({"GSTR-1", R(a, "gstr1", "")});
        rows.push_back({"GSTR-3B", R(a, "gstr3b", "")});
    }
    if (composition) {
        rows.push_back({"#Composition", {}});
        rows.push_back({"CMP-08 (quarterly statement)", R(a, "cmp08", "")});
    }
    // Added whatever the registration, so with neither type in the period the menu still offers
    // this row and the setup row.
    rows.push_back({"Correction Needed (entries to fix before filing)", R(a, "gstfix", "")});
    rows.push_back({"#Setup", {}});
    rows.push_back({"GST Rate Setup (items and ledgers)", R(a, "gstsetup", "")});
    std::vector<std::string> notes;
    // The note matters only when both kinds of return are listed, because then neither covers the
    // whole period.
    if (regular && composition)
        notes.push_back("Registration changed inside this period: each return covers only its own dates.");
    open_submenu(app, "GST Reports", rows, notes);
}

}  // namespace classic
