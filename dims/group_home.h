#pragma once
// The business-group home of the classic mode (the bottom screen while a
// group's data is open: its reports, its businesses, its settings, closing it)
// and the install function that hands the shell every business-group hook.
#include <memory>

#include "ui/classic/menu.h"

class App;

namespace bgroup {

// The group home: a MenuScreen whose Esc asks before closing the group.
class GroupGate : public MenuScreen {
public:
    bool key(const Key& k) override;
    std::vector<KeyButton> bottom_keys() override;
};

// Builds the group home for App::group_name (the App pushes it).
std::unique_ptr<Screen> make_group_gate(App& app);

}  // namespace bgroup

namespace dims {
// Sets the business groups' joins of the shell, the classic group form and
// the company form's copy of common masters.
void install_groups();
}  // namespace dims
