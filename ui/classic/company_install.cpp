// The company screens take over the shell's join points for the company list,
// creation and alteration, features and switching.
#include "ui/classic/company_install.h"

#include "app/joins.h"
#include "ui/classic/company_features.h"
#include "ui/classic/company_form.h"

namespace classic {

void install_company() {
    Joins& j = joins();
    j.company_form = [](App& app, bool alter) -> std::unique_ptr<Screen> { return classic::make_company_form(app, alter); };
    j.features = [](App& app) -> std::unique_ptr<Screen> { return classic::make_features(app); };
}

}  // namespace classic
