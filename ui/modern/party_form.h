#pragma once
// The Modern party form: a pop-up card that adds or alters a customer or
// supplier, a finance company, an employee or a staff payment account, saves
// it through the quick layer, fills it from a GSTIN and deletes it.
#include <cstdint>
#include <string>

#include "ui/modern/master_popup.h"

struct GstinDetails;

namespace mui {

class PartyForm : public MasterPopup {
public:
    // id 0 adds a party named `name`; kind 0 party, 1 finance company,
    // 2 employee / salesman, 3 staff payment account (only a new party's
    // title and flags).
    PartyForm(App& app, std::int64_t id, const std::string& name, SavedId done, int kind);

    std::int64_t id = 0;  // the ledger altered; 0 while adding

    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;
    void save() override;
    // Alt+L and "Fetch": the GST portal's details of the typed GSTIN.
    void fetch();
    // Puts the portal's details into the fields.
    void fill(const GstinDetails& d);

private:
    void confirm_delete();
};

// The hint under the fields for a party type and payment-account choice.
std::string party_hint(const std::string& ptype, const std::string& payac);

}  // namespace mui
