#pragma once
// Join points: the places where the shell calls into parts of the program
// that are built separately (the company list, the Modern side bar and its
// sections, the HSN/SAC code list). Each is one function in joins.cpp that
// does the nearest honest thing until its real part replaces it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class App;
class Books;
struct CompanyInfo;
namespace cloud {
struct Company;
}
class Painter;
class Screen;
struct Key;
struct Voucher;

// One row of a menu made by make_menu: its label (a label beginning with "#"
// is a heading) and what choosing it does.
using MenuRows = std::vector<std::pair<std::string, std::function<void()>>>;

// What the shell and the menus ask of the reports: which report to open.
// A zero from or to means the working period.
struct ReportOpen {
    std::string key;      // report key ("bs", "tb", "ledger", ...)
    std::int64_t id = 0;  // the master the report is about; 0 = none
    int from = 0, to = 0; // yyyymmdd
    std::string sub;      // sub-key ("Branch", "Tender", ...)
};
// One entry of the report menu: title, key, sub-key and section heading.
struct ReportEntry {
    std::string title, key, sub, section;
};

// A small keyboard form the shell asks of the form toolkit (Backup, Restore,
// Specify Path, Automatic Backup). Field kinds are the toolkit's cell kinds.
struct ShellField {
    std::string key, label;
    int kind = 0;   // 0 text, 1 number, 4 Yes/No, 5 list, 7 read-only
    int width = 260;
    std::vector<std::string> list;  // entries of a list field
    std::string list_title;
};
struct ShellForm {
    std::string title;
    int width = 640;
    std::vector<ShellField> fields;
    std::map<std::string, std::string> values;
    std::vector<std::string> notes;
    bool show_notes = false;
    std::string prompt = "Accept?";  // empty: accepting asks nothing
    // Runs on accept with the values; throwing keeps the form open with the
    // text as its error line. The action pops the form itself.
    std::function<void(const std::map<std::string, std::string>&)> accept;
};

// Modules above the shell take over a join point by setting its hook here in
// their install function (see app/modules.h); an empty hook keeps the
// stand-in of joins.cpp. The shell calls the free functions below, never the
// hooks directly. A screen factory whose hook is empty says "... is not
// available in this build yet" and returns null: callers push only a screen.
struct Joins {
    // Company management and classic navigation.
    std::function<std::unique_ptr<Screen>(App&)> company_select;  // make_company_select
    std::function<std::unique_ptr<Screen>(App&)> gateway;         // make_gateway
    std::function<std::unique_ptr<Screen>(App&)> group_gate;      // make_group_gate
    std::function<std::unique_ptr<Screen>(App&, const std::string&, MenuRows, bool)> menu;  // make_menu
    std::function<std::unique_ptr<Screen>(App&)> help;            // make_help
    std::function<std::unique_ptr<Screen>(App&, const std::string&)> go_to;  // make_goto
    std::function<std::unique_ptr<Screen>(App&, int*, int*, std::function<void()>)> period;  // make_period
    std::function<std::unique_ptr<Screen>(App&, bool)> company_form;  // make_company_form
    std::function<std::unique_ptr<Screen>(App&)> features;        // make_features
    std::function<void(App&)> switch_company;                     // switch_company
    std::function<void(App&)> company_users;                      // open_company_users
    // Online companies: the company menu's sign-in, sign-out and users rows,
    // the users and roles screen, the online list of Select Company and
    // moving the open company online.
    std::function<void(App&, MenuRows&)> company_menu_online;     // online rows of the company menu
    std::function<void(App&)> online_members;                     // open_online_members
    std::function<void(App&)> refresh_online;                     // CompanySelect::refresh_online
    std::function<void(App&)> upload_company;                     // upload_company
    std::function<std::unique_ptr<Screen>(App&)> login;           // login_form
    // Makes the company on the online server while the user is signed in,
    // opens it here and then runs the completion (not on a failure, which it
    // shows itself). Empty: companies are made on this PC only.
    std::function<void(App&, const CompanyInfo&, std::function<void()>)> create_online_company;
    // Master forms, voucher entry, printing, configuration form.
    std::function<void(App&, Screen&)> config_form;               // open_config_form (make_config)
    std::function<std::unique_ptr<Screen>(App&, const std::string&, std::int64_t)> voucher_screen;  // make_voucher_screen
    std::function<void(App&)> print_settings;                     // print_settings_menu
    std::function<void(App&, const Voucher&)> print_voucher;      // print_voucher_obj
    std::function<void(App&, std::int64_t)> print_saved_voucher;  // print_saved_voucher
    // Reports.
    std::function<std::unique_ptr<Screen>(App&, const ReportOpen&)> report_screen;  // classic_report_screen
    std::function<void(App&, const std::string&)> open_register;  // open_register
    std::function<const std::vector<ReportEntry>&()> report_menu; // report_menu
    // GST compliance.
    std::function<void(std::function<std::string()>)> hsn_list;   // use_hsn_list
    // Form toolkit: the shell's own small forms.
    std::function<std::unique_ptr<Screen>(App&, ShellForm)> form;  // make_shell_form
    // Modern mode.
    std::function<std::unique_ptr<Screen>(App&, const std::string&)> modern_screen;  // modern_screen
    std::function<bool(App&, const Key&)> modern_vkey;            // modern_vkey
    // Business groups.
    std::function<void(const std::string&)> bgroup_set_data_path;  // bgroup_set_data_path
    std::function<std::string(App&, const std::string&)> bgroup_first_business;  // bgroup_first_business
    std::function<void(App&, bool, std::int64_t, const std::string&)> bgroup_share;  // bgroup_share
    std::function<void(App&)> bgroup_entered;                     // bgroup_entered
    // Imports: the classic "Import" menu (Excel masters, bank statements) and
    // the bank statement import it starts.
    std::function<void(App&)> import_tools_menu;                  // import_tools_menu
    std::function<void(App&)> bank_import;                        // bank_import_start
    // Tally exchange.
    std::function<void(App&)> tally_xml_import;                   // tally_xml_import
    std::function<void(App&)> new_company_from_xml;               // new_company_from_xml
    std::function<void(App&)> export_tally_files;                 // export_tally_files
    std::function<void(App&, bool)> tally_live_import;            // tally_live_import
    // Online companies: the sync round.
    std::function<void(App&)> sync_now;                           // App::sync_now
    std::function<void(App&)> after_key;                          // App::after_key
    // Online account.
    std::function<void(App&)> prepare_online_client;              // prepare_online_client
    std::function<void(App&)> save_session;                       // App::save_session
    std::function<void(App&)> sign_out;                           // App::sign_out
    std::function<void(App&, const cloud::Company&)> open_online; // App::open_online
};
Joins& joins();

// The first screen: the company list of the data folder ("Select Company").
std::unique_ptr<Screen> make_company_select(App& app);

// The Modern-mode side bar, 232 logical pixels wide; appends its click
// targets to app.sidebar_targets.
void draw_sidebar(App& app, Painter& p, int height);

// Acts on a side-bar section key.
void open_section(App& app, const std::string& section);

// Pushes the F12 form of the screen's options (Screen::config_options).
void open_config_form(App& app, Screen& screen);

// Prepares the online client at start-up (server texts, HTTP and clock hooks).
void prepare_online_client(App& app);

// Hands the code list the reader of the built-in HSN/SAC list's text, which
// it calls when the list is first used.
void use_hsn_list(std::function<std::string()> read);

// ---- Screens and actions of the modules above the shell ----------------------
// Each calls its hook; without one it says what is missing and returns null
// (or does nothing).
std::unique_ptr<Screen> make_gateway(App& app);
std::unique_ptr<Screen> make_group_gate(App& app);
std::unique_ptr<Screen> make_menu(App& app, const std::string& title, MenuRows rows, bool popup);
std::unique_ptr<Screen> make_help(App& app);
std::unique_ptr<Screen> make_goto(App& app, const std::string& mode);
std::unique_ptr<Screen> make_period(App& app, int* from, int* to, std::function<void()> done);
std::unique_ptr<Screen> make_company_form(App& app, bool alter);
std::unique_ptr<Screen> make_features(App& app);
void switch_company(App& app);
void open_company_users(App& app);
std::unique_ptr<Screen> login_form(App& app);
std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& vtype, std::int64_t id);
void print_settings_menu(App& app);
std::unique_ptr<Screen> classic_report_screen(App& app, const ReportOpen& q);
void open_register(App& app, const std::string& vtype_or_base);
// The report menu's 60 entries in display order (empty until the reports land).
const std::vector<ReportEntry>& report_menu();
// A form of the toolkit built from the description (null until the toolkit installs it).
std::unique_ptr<Screen> make_shell_form(App& app, ShellForm form);
// The Modern screen of a section key, and the Modern entry keys.
std::unique_ptr<Screen> modern_screen(App& app, const std::string& section);
bool modern_vkey(App& app, const Key& k);

// ---- Parts of the program that no module builds yet --------------------------
// Each says plainly that it is not available in this build and does nothing.
// Business groups: the data folder handed over, opening a group's first
// business (its books.db path; throws while groups are not built), sharing a
// saved party or item.
void bgroup_set_data_path(const std::string& data_dir);
std::string bgroup_first_business(App& app, const std::string& group);
void bgroup_share(App& app, bool item, std::int64_t id, const std::string& old_name);
// The open company was entered: its sharing is set up and what an earlier
// session left unshared is finished.
void bgroup_entered(App& app);
// Online companies: moving the open company online; the Tally files export;
// the Tally imports (live, into a new or the open company; XML files).
void upload_company(App& app);
void export_tally_files(App& app);
void tally_live_import(App& app, bool new_company);
void tally_xml_import(App& app);
void new_company_from_xml(App& app);
// The classic "Import" menu: ledgers and stock items from Excel, their blank
// templates, the bank statement import. Nothing when no company is open.
void import_tools_menu(App& app);
// The bank statement import: asks for the statement file and shows its
// entries before they are saved.
void bank_import_start(App& app);
