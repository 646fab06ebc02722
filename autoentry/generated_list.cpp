// The list of generated vouchers, by run: each run's date and time, basis and
// dates, then its vouchers; Enter opens a voucher.
#include "app/app.h"
#include "autoentry/generate_form.h"
#include "autoentry/menu.h"

namespace autoentry {

void open_generated_list(App& app) { app.show_message("Generated vouchers: not available in this build yet", true); }

}  // namespace autoentry
