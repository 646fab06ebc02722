#pragma once
// The Generate Sales form of the sales generator: opened from the Auto Entry
// menu; accepting it plans the invoices and shows them in the preview.
class App;

namespace autoentry {

// Builds the form with its defaults for the open company and pushes it.
void open_generate_sales(App& app);

}  // namespace autoentry
