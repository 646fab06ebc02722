#pragma once
// The multiple masters grid: many groups, ledgers, stock groups or stock
// items created or altered on one full-page grid, one master per line, all
// saved together with Ctrl+A.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/classic/grid_popup.h"

class App;

namespace classic::masters {

class MultiMaster : public GridPopup {
public:
    std::string kind;    // "group", "ledger", "sgroup" or "item"
    bool alter = false;
    App* app = nullptr;

    bool is_popup() override { return false; }
    // The full page: title, a heading band with "S.No" and the column
    // titles, numbered rows clipped to the band, the summary line and the
    // message strip.
    void paint(Painter& p, const plat::Rect& r) override;
    std::vector<KeyButton> bottom_keys() override;
    void escape() override;
    // Lines that would be saved: named and, in alteration, changed.
    int pending() const;
};

// The grid of the kind ("group", "ledger", "sgroup"; any other kind: stock
// items), filled with the stored masters when altering. The caller pushes it.
std::unique_ptr<MultiMaster> make_multi_master(App& app, const std::string& kind, bool alter);

// The kinds the master menus offer the grid for, with their captions
// ("Groups", ... under the heading "Multiple Masters"); the stock kinds
// only with inventory on.
std::vector<std::pair<std::string, std::string>> multi_master_kinds(App& app);

}  // namespace classic::masters
