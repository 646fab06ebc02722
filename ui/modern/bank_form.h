#pragma once
// The Modern bank account form: a pop-up card that adds or alters a bank
// account ledger with its number, IFSC, opening balance and, when UPI or a
// merchant QR code pays into it, the UPI ID and the merchant name.
#include <cstdint>
#include <string>

#include "ui/modern/master_popup.h"

namespace mui {

class BankForm : public MasterPopup {
public:
    // id 0 adds an account named `name`, taking UPI when `upi`.
    BankForm(App& app, std::int64_t id, const std::string& name, bool upi, SavedId done);

    std::int64_t id = 0;  // the ledger altered; 0 while adding

    void draw(Painter& p, const plat::Rect& rc) override;
    void save() override;
};

}  // namespace mui
