#pragma once
// The Modern head form: a small pop-up card that creates an expense ledger or
// a fixed-asset ledger (with an optional yearly depreciation rate) while an
// expense or asset bill is being filled in. It never alters a ledger.
#include <string>

#include "ui/modern/master_popup.h"

namespace mui {

class HeadForm : public MasterPopup {
public:
    HeadForm(App& app, bool asset, const std::string& name, SavedId done);

    bool asset = false;  // a fixed-asset ledger; else an expense ledger

    void draw(Painter& p, const plat::Rect& rc) override;
    void save() override;
};

// The choices of the "Under (group)" field of an asset or expense head.
std::vector<Option> head_group_options(bool asset);

}  // namespace mui
