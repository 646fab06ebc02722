// The install function of the Tally exchange: each area adds its own line here.
#include "tally/install.h"

#include "app/joins.h"
#include "tally/export.h"
#include "tally/import_form.h"
#include "tally/live_import.h"

namespace tally {

void install() {
    joins().export_tally_files = [](App& app) { tally::export_tally_files(app); };
    joins().tally_xml_import = [](App& app) { tally::open_tally_xml_import(app); };
    joins().new_company_from_xml = [](App& app) { tally::new_company_from_xml(app); };
    joins().tally_live_import = [](App& app, bool new_company) { tally::tally_live_import(app, new_company); };
}

}  // namespace tally
