#pragma once
// The Modern home of a business group (the group view): every business of
// the group with its figures for the App's period and their total, the group
// reports and the group settings. View only: a business is opened for its
// own entries.
#include <memory>
#include <string>
#include <vector>

#include "ui/modern/group_join.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

// One tile under "Group Reports".
struct GroupTile {
    const char* title;
    const char* key;  // report key; empty: the group settings form
    const char* sub;
    const char* description;
};
extern const GroupTile group_report_tiles[10];

class GroupHome : public MScreen {
public:
    explicit GroupHome(App& app);
    ~GroupHome() override;

    std::vector<BusinessFigures> rows;  // the businesses, then the total row
    int from = 0, to = 0;               // the period rows were loaded for

    void refresh() override { from = 0; }
    void draw(Painter& p, const plat::Rect& rc) override;

    // Asks before opening the business of a row for its entries.
    void open_business(const std::string& folder, const std::string& name);
    // Opens the business of the data folder as an ordinary company.
    void enter_business(const std::string& folder);
    void open_tile(const GroupTile& tile);

private:
    void load();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // tells the steps' callbacks the screen lives
};

// The section screen for "ghome"; the factory sets its title and section flag.
std::unique_ptr<MScreen> make_group_home(App& app);

}  // namespace mui
