#pragma once
// The Modern transfer form: an entry between two accounts as a pop-up card,
// money moved between cash, bank and staff accounts (a Contra, "Transfer")
// or a two-line journal from one ledger to another. A staff account or an
// employee makes it a Journal; a saved Contra that comes to involve one is
// replaced by a Journal in the same savepoint, so a failed save keeps it.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/modern/screen.h"

namespace mui {

class TransferForm : public MScreen {
public:
    TransferForm(App& app, std::int64_t voucher, bool contra);

    std::int64_t voucher = 0;  // 0 for a new entry
    bool contra = true;        // the contra variant ("Transfer")

    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;
    // Opens the bank account form (contra) or the party form (journal) for
    // a new ledger named `name`, which then fills the field `key`.
    void create(const std::string& key, const std::string& name);
    void do_save();
    void confirm_delete();

private:
    std::vector<Option> choices();
    std::vector<Option> choices_;  // read once; again after a ledger is made here
    bool choices_read_ = false;
};

}  // namespace mui
