#pragma once
// The Modern pop-up forms of branches and tenders: DimForm makes or alters
// one branch or tender (with its godown), DimOpenForm shares a ledger's
// opening balance out over the branches or over the tenders.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/modern/screen.h"

class App;

namespace mui {

class DimForm : public MScreen {
public:
    // kind "Tender" shows the tender fields, anything else the branch ones;
    // branch is a new tender's "Run by branch" (ignored when id is set).
    DimForm(App& app, std::string kind, std::int64_t id, std::int64_t branch);
    ~DimForm() override;

    std::int64_t id = 0;  // the dim altered; 0 for a new one
    std::string kind;     // "Branch" or "Tender"

    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;
    // Reads the fields into the dim and saves it; a refusal stays in the
    // kit's error line with everything typed.
    void save();

private:
    bool tender() const { return kind == "Tender"; }
};

class DimOpenForm : public MScreen {
public:
    DimOpenForm(App& app, std::string kind);
    ~DimOpenForm() override;

    std::string kind;                    // "Branch" or "Tender"
    std::vector<std::int64_t> dim_ids;   // one amount field "d<id>" each
    std::string shown_ledger;            // the ledger whose shares the fields hold

    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;
    // Fills the amount fields with the named ledger's stored shares (all
    // empty when no ledger has the name).
    void load_ledger(const std::string& name);
    // Stores the shares typed for the chosen ledger; the form stays open,
    // emptied, for the next ledger.
    void save();

private:
    void ledger_picked(Field& f);
};

}  // namespace mui
