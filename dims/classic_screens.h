#pragma once
// The classic screens of branches and tenders: the "Branches & Tenders" menu,
// the branch / tender form, the openings split by branch or tender, and the
// money and goods transfer forms. Each builder returns or pushes classic form
// toolkit screens; the saves go through Books and the transfers.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/classic/form_editor.h"

class App;

namespace dims {

// The "Branches & Tenders" popup menu, pushed.
void open_dims_tally(App& app);
// The create (id 0) or alter form of a branch or tender ("Branch" / "Tender").
std::unique_ptr<FormEditor> dim_form(App& app, const std::string& kind, std::int64_t id);
// The chooser of ledgers with an opening, then the grid of its split by the
// kind ("Branch" / "Tender"); pushed.
void dim_openings(App& app, const std::string& kind);
// The money transfer between places.
std::unique_ptr<FormEditor> money_form(App& app);
// The header of a goods transfer; accepting it opens the item grid.
std::unique_ptr<FormEditor> goods_form(App& app);

// Sets the classic home menu's "Branches & Tenders" join.
void install_classic_screens();

}  // namespace dims
