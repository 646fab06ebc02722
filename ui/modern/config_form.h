#pragma once
// The voucher and item configuration: per kind of Modern document (and for
// the item form) which optional fields the forms ask and how documents are
// numbered. The option tables, the reading of a stored option ("mcfg." +
// kind + "." + key in meta) and the pop-up that edits one kind's options.
#include <string>
#include <vector>

#include "ui/modern/fields.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

// One option of a configuration table, fixed when the program is built.
struct CfgOption {
    std::string key;                   // last part of the stored key; unique within its table
    std::string caption;               // the row's text
    std::string fallback;              // used while nothing usable is stored
    std::vector<std::string> choices;  // empty: "Yes" and "No"; {"@text"}: free text
    std::string only_kind;             // non-empty: the option exists on that kind's form alone

    bool free_text() const { return choices.size() == 1 && choices[0] == "@text"; }
};

// The table of a kind: the payment options for "payin" and "payout", the
// item options for "item", the voucher options for every other kind.
const std::vector<CfgOption>& cfg_options(const std::string& kind);
// "Sale Invoice", "Purchase Bill", ..., "Items"; any other kind is its own label.
std::string cfg_kind_label(const std::string& kind);
// The option's value in the open company: the stored text, or (when it is
// empty or "As All vouchers") "Yes" for "ref" of purchases and purchase
// returns, else the table's default, else "No".
std::string cfg_value(App& app, const std::string& kind, const std::string& key);
// cfg_value is exactly "Yes".
bool cfg_on(App& app, const std::string& kind, const std::string& key);
// The choices of the "Voucher type" field: the six document kinds' labels.
std::vector<Option> cfg_kind_options();
// One choice per choice text of the option, or "Yes" and "No".
std::vector<Option> cfg_choice_options(const CfgOption& option);

// The pop-up that edits the options of one kind.
class ConfigForm : public MScreen {
public:
    ConfigForm(App& app, const std::string& kind);

    std::string kind;  // the kind being edited

    // (Re)makes the fields from the table and the stored values; focuses the first.
    void build();
    // Writes every shown option of the kind in one savepoint and closes.
    // Needs the right to alter the company.
    void save();
    // The change action of "Voucher type": asks before dropping changed
    // options, then edits the kind picked.
    void switch_kind();

    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

private:
    void take_kind(const std::string& next);
};

}  // namespace mui
