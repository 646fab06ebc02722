// The open company's life in the shell: opening a company database by path,
// entering it (callbacks, masters, working place, home screen), the login
// hand-over, business-group views, the rights test and closing.
#include "app/app.h"

void App::load_company(const std::string& path) { (void)path; }
void App::enter_company() {}
void App::welcome_user(const std::string& name, const std::string& role_key) { (void)name, (void)role_key; }
void App::set_user(const std::string& name, const std::string& role_key) { (void)name, (void)role_key; }
void App::open_group(const std::string& name) { (void)name; }
void App::close_company() {}
void App::require_right(const std::string& right) const { (void)right; }
void App::check_data_version() {}
void App::offer_upgrade() {}
void App::auto_backup(bool on_close) { (void)on_close; }
void App::show_section(const std::string& key) { (void)key; }
void App::go_home() { pop_to_home(); }
void App::pick_place(const std::string& title, bool whole_business,
                     std::function<void(std::int64_t, std::int64_t)> pick) {
    (void)title, (void)whole_business, (void)pick;
}
