#pragma once
// The Generate Sales form of the sales generator: opened from the Auto Entry
// menu; accepting it plans the invoices and shows them in the preview.
#include <functional>
#include <memory>

#include "autoentry/preview.h"

class App;

namespace autoentry {

// The item list editor the form's "Set the item list" opens: it edits the
// rows and calls `done` when the user leaves it. Installed by the item list
// screens; while none is installed the field says so.
using ItemListEditor = std::function<void(App&, std::shared_ptr<ItemRows>, std::function<void()> done)>;
void set_item_list_editor(ItemListEditor editor);

// Builds the form with its defaults for the open company and pushes it.
void open_generate_sales(App& app);

}  // namespace autoentry
