#pragma once
// Join points: the places where the shell calls into parts of the program
// that are built separately (the company list, the Modern side bar and its
// sections, the HSN/SAC code list). Each is one function in joins.cpp that
// does the nearest honest thing until its real part replaces it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class App;
class Painter;
class Screen;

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
    std::function<std::unique_ptr<Screen>(App&)> login;           // login_form
    // Master forms, voucher entry, printing, configuration form.
    std::function<void(App&, Screen&)> config_form;               // open_config_form (make_config)
    std::function<std::unique_ptr<Screen>(App&, const std::string&, std::int64_t)> voucher_screen;  // make_voucher_screen
    std::function<void(App&)> print_settings;                     // print_settings_menu
    // Reports.
    std::function<std::unique_ptr<Screen>(App&, const ReportOpen&)> report_screen;  // classic_report_screen
    std::function<void(App&, const std::string&)> open_register;  // open_register
    std::function<const std::vector<ReportEntry>&()> report_menu; // report_menu
    // GST compliance.
    std::function<void(const std::string&)> hsn_list;             // load_hsn_list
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

// Hands the text of the built-in HSN/SAC list to the code list.
void load_hsn_list(const std::string& text);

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
