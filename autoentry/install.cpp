// The install function of Auto Entry: each area adds its own line here.
#include "autoentry/install.h"

#include "app/app.h"
#include "autoentry/generate_form.h"
#include "autoentry/generated.h"
#include "autoentry/item_list_editor.h"
#include "autoentry/menu.h"
#include "books/schema.h"
#include "ui/classic/goto.h"

namespace autoentry {

void install() {
    // The record of generated vouchers belongs to the company schema.
    static const bool generated_tables = (add_schema_maker(make_generated_tables), true);
    (void)generated_tables;
    // Go To (Alt+G) reaches the Auto Entry menu under a "Tools" heading.
    add_goto_tool({"Tools", "Auto Entry", [](App& app) { app.push(tools_screen(app, "auto")); }});
    // The Generate Sales form's "Set the item list" opens the item list editor.
    set_item_list_editor(open_item_list_editor);
}

}  // namespace autoentry
