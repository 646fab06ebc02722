#pragma once
// The small actions of the branch and tender screens: working in a place,
// deleting a branch or tender after asking, and making a godown from the
// list. Each reports through the App's status line.
#include <cstdint>

class App;

namespace mui {

// "Work here" on a list row: a tender row works in that tender (-1 for the
// row without a tender) of the whole business, a branch row in that branch
// (-1 for head office) and every tender. The place is kept in meta
// "cfg.mbview" ("branch|tender") before it is taken, so a failed write
// changes nothing. A login locked to a place, and a business group's view,
// are refused.
void work_here(App& app, std::int64_t dim_id, bool tender);

// The form's Delete: asks "Delete <name>?" and on Yes deletes the branch or
// tender, pops the form and says "Deleted"; a refusal (the place is in use)
// is shown as an error and the form stays.
void confirm_delete_dim(App& app, std::int64_t dim_id);

// "+ Godown": the godown creation form; after its save the status line says
// "Godown <name> saved".
void open_godown_form(App& app);

}  // namespace mui
