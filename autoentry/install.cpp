// The install function of Auto Entry: each area adds its own line here.
#include "autoentry/install.h"

#include "app/app.h"
#include "autoentry/menu.h"
#include "ui/classic/goto.h"

namespace autoentry {

void install() {
    // Go To (Alt+G) reaches the Auto Entry menu under a "Tools" heading.
    add_goto_tool({"Tools", "Auto Entry", [](App& app) { app.push(tools_screen(app, "auto")); }});
}

}  // namespace autoentry
