// Stand-in for the configuration form's opener until the configuration form
// lands: it says the form is not available yet.
#include "ui/modern/hooks.h"
#include "ui/modern/openers.h"

namespace mui {

// Weak, so that the real opener wins wherever it is linked in.
__attribute__((weak)) void open_config_form(App& app, const std::string& kind) {
    not_available(app, kind == "item" ? "Item Configuration" : "Voucher Configuration");
}

}  // namespace mui
