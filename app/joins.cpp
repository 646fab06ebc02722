// Join points of the shell. Each function below stands in for a part of the
// program that is built elsewhere; its comment names what will replace it.
// They do the nearest honest thing: nothing is pretended to work that does not.
#include "app/joins.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "app/app.h"
#include "app/entry_steps.h"
#include "app/help_screen.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/company_create.h"
#include "foundation/numbers.h"

Joins& joins() {
    static Joins j;
    return j;
}

std::map<std::string, std::function<void(App&)>>& company_entry_steps() {
    static std::map<std::string, std::function<void(App&)>> steps;
    return steps;
}

namespace {

// The answer of a join whose module has not landed: says so and gives nothing.
std::unique_ptr<Screen> missing(App& app, const std::string& what) {
    app.show_message(what + " is not available in this build yet", true);
    return nullptr;
}

}  // namespace

std::unique_ptr<Screen> make_gateway(App& app) {
    return joins().gateway ? joins().gateway(app) : missing(app, "The home menu");
}

std::unique_ptr<Screen> make_group_gate(App& app) {
    return joins().group_gate ? joins().group_gate(app) : missing(app, "The business-group home");
}

std::unique_ptr<Screen> make_menu(App& app, const std::string& title, MenuRows rows, bool popup) {
    if (joins().menu) return joins().menu(app, title, std::move(rows), popup);
    return missing(app, "The menu \"" + title + "\"");
}

std::unique_ptr<Screen> make_help(App& app) {
    if (joins().help) return joins().help(app);
    return std::make_unique<Help>();
}

std::unique_ptr<Screen> make_goto(App& app, const std::string& mode) {
    return joins().go_to ? joins().go_to(app, mode) : missing(app, "Go To");
}

std::unique_ptr<Screen> make_period(App& app, int* from, int* to, std::function<void()> done) {
    if (joins().period) return joins().period(app, from, to, std::move(done));
    return missing(app, "Changing the period");
}

std::unique_ptr<Screen> make_company_form(App& app, bool alter) {
    if (joins().company_form) return joins().company_form(app, alter);
    return missing(app, alter ? "Company alteration" : "Company creation");
}

std::unique_ptr<Screen> make_features(App& app) {
    return joins().features ? joins().features(app) : missing(app, "Company features");
}

void switch_company(App& app) {
    if (joins().switch_company) return joins().switch_company(app);
    missing(app, "Switching company");
}

void open_company_users(App& app) {
    if (joins().company_users) return joins().company_users(app);
    missing(app, "Users and passwords");
}

std::unique_ptr<Screen> login_form(App& app) {
    return joins().login ? joins().login(app) : missing(app, "Company login");
}

std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& vtype, std::int64_t id) {
    if (joins().voucher_screen) return joins().voucher_screen(app, vtype, id);
    return missing(app, "Voucher entry");
}

std::unique_ptr<Screen> classic_report_screen(App& app, const ReportOpen& q) {
    return joins().report_screen ? joins().report_screen(app, q) : missing(app, "Reports");
}

void open_register(App& app, const std::string& vtype_or_base) {
    if (joins().open_register) return joins().open_register(app, vtype_or_base);
    missing(app, "Voucher registers");
}

const std::vector<ReportEntry>& report_menu() {
    static const std::vector<ReportEntry> none;
    return joins().report_menu ? joins().report_menu() : none;
}

void print_settings_menu(App& app) {
    if (joins().print_settings) return joins().print_settings(app);
    missing(app, "Print settings");
}

std::unique_ptr<Screen> make_shell_form(App& app, ShellForm form) {
    if (joins().form) return joins().form(app, std::move(form));
    return missing(app, "The form \"" + form.title + "\"");
}

std::unique_ptr<Screen> modern_screen(App& app, const std::string& section) {
    if (joins().modern_screen) return joins().modern_screen(app, section);
    return missing(app, "The Modern mode");
}

bool modern_vkey(App& app, const Key& k) { return joins().modern_vkey && joins().modern_vkey(app, k); }

// ---- Parts no module builds yet ---------------------------------------------------

void bgroup_set_data_path(const std::string& data_dir) {
    if (joins().bgroup_set_data_path) joins().bgroup_set_data_path(data_dir);
}

std::string bgroup_first_business(App& app, const std::string& group) {
    if (joins().bgroup_first_business) return joins().bgroup_first_business(app, group);
    throw std::runtime_error("Business groups are not available in this build yet");
}

void bgroup_share(App& app, bool item, std::int64_t id, const std::string& old_name) {
    if (joins().bgroup_share) return joins().bgroup_share(app, item, id, old_name);
    app.show_message(std::string(item ? "Common item: " : "Common party: ") +
                         "business groups are not available in this build yet",
                     true);
}

void bgroup_entered(App& app) {
    if (joins().bgroup_entered) joins().bgroup_entered(app);
}

void upload_company(App& app) {
    if (joins().upload_company) return joins().upload_company(app);
    missing(app, "Moving a company online");
}
void export_tally_files(App& app) {
    if (joins().export_tally_files) return joins().export_tally_files(app);
    missing(app, "The Tally files export");
}
void tally_live_import(App& app, bool new_company) {
    if (joins().tally_live_import) return joins().tally_live_import(app, new_company);
    missing(app, "The import from running Tally");
}
void tally_xml_import(App& app) {
    if (joins().tally_xml_import) return joins().tally_xml_import(app);
    missing(app, "The Tally XML import");
}
void new_company_from_xml(App& app) {
    if (joins().new_company_from_xml) return joins().new_company_from_xml(app);
    missing(app, "A new company from Tally XML files");
}

void import_tools_menu(App& app) {
    if (joins().import_tools_menu) return joins().import_tools_menu(app);
    missing(app, "The import from Excel");
}

void bank_import_start(App& app) {
    if (joins().bank_import) return joins().bank_import(app);
    missing(app, "The bank statement import");
}

// The company list of the company-management screens (set by classic::install).
std::unique_ptr<Screen> make_company_select(App& app) {
    return joins().company_select ? joins().company_select(app) : missing(app, "The company list");
}

// The online client's set-up (online/session.cpp): its server and key texts
// from the settings, its HTTP hook net_request with a receive time-out of
// 120000 ms, its clock hook the current time in seconds.
void prepare_online_client(App& app) {
    if (joins().prepare_online_client) joins().prepare_online_client(app);
}

// The online account (online/session.cpp); without it nobody is signed in.
void App::save_session() {
    if (joins().save_session) joins().save_session(*this);
}
void App::sign_out() {
    if (joins().sign_out) return joins().sign_out(*this);
    signed_in = false;
    online_companies.clear();
}
void App::open_online(const cloud::Company& company) {
    if (joins().open_online) return joins().open_online(*this, company);
    missing(*this, "Opening an online company");
}

// Replaced by the HSN/SAC code list of the GST part: the reader is dropped.
void use_hsn_list(std::function<std::string()> read) {
    if (joins().hsn_list) joins().hsn_list(std::move(read));
}

// ---- App operations built with other parts of the shell ----------------------------

// The configuration form of screen options (make_config), set by the classic mode.
void open_config_form(App& app, Screen& screen) {
    if (joins().config_form) joins().config_form(app, screen);
}

// The online sync trigger (set by the online part); nothing to check without it.
void App::after_key() {
    if (joins().after_key) joins().after_key(*this);
}

// The online sync round (set by the online part); without it the program runs offline.
void App::sync_now() {
    if (joins().sync_now) joins().sync_now(*this);
}
