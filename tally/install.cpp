// The install function of the Tally exchange: each area adds its own line here.
#include "tally/install.h"

#include "app/joins.h"
#include "tally/export.h"

namespace tally {

void install() { joins().export_tally_files = [](App& app) { tally::export_tally_files(app); }; }

}  // namespace tally
