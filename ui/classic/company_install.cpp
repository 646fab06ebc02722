// The company screens take over the shell's join points for the company list,
// creation and alteration, features and switching.
#include "ui/classic/company_install.h"

#include "app/joins.h"
#include "ui/classic/company_features.h"
#include "ui/classic/company_form.h"
#include "ui/classic/company_select.h"
#include "ui/classic/company_switch.h"

namespace classic {

void install_company() {
    Joins& j = joins();
    j.company_select = [](App& app) -> std::unique_ptr<Screen> { return classic::make_company_select(app); };
    j.company_form = [](App& app, bool alter) -> std::unique_ptr<Screen> { return classic::make_company_form(app, alter); };
    j.features = [](App& app) -> std::unique_ptr<Screen> { return classic::make_features(app); };
    j.switch_company = [](App& app) { classic::switch_company(app); };
}

}  // namespace classic
