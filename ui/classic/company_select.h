#pragma once
// "Select Company": the first screen of the program and the screen shown
// whenever no company is open. Lists the business groups and the companies of
// the data folder in eight columns; typed characters filter the list; Enter
// opens the selected company or group; Alt+C creates a company.
#include <memory>
#include <string>
#include <vector>

#include "books/records.h"
#include "ui/classic/menu.h"

class App;

namespace classic {

// The typed filter is MenuScreen::search, which the menu draws on its search line.
class CompanySelect : public MenuScreen {
public:
    bool online_loaded = false;  // the online list was asked for by this screen

    bool key(const Key& k) override;
    std::vector<KeyButton> side_keys() override;
    std::vector<KeyButton> bottom_keys() override;
    void refresh() override { refill(); }

    // Rebuilds every row from the data folder.
    void refill();
    // Asks for the account's online companies (not in this build: says so).
    void refresh_online();
    // A company may be created from this screen.
    bool creation_allowed() const;
};

// The screen with its rows built; the caller pushes it.
std::unique_ptr<CompanySelect> make_company_select(App& app);

// The eight columns of a company row: name text, proprietor, city, GSTIN,
// State, branch, data range and number.
std::vector<std::string> company_columns(const CompanyInfo& c, const std::string& name_text, int number);

// The company matches the trimmed filter by name, proprietor, GSTIN,
// business id, city, branch or number (case ignored); an empty filter matches.
bool company_matches(const CompanyInfo& c, const std::string& name, int number, const std::string& filter);

// The "Configuration" pop-up of the company list (theme, dark, sounds,
// groups, automatic backup folder); pushed.
void company_list_config(App& app);

}  // namespace classic
