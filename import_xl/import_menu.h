#pragma once
// The classic "Import" menu: ledgers and stock items from Excel, their blank
// templates and the bank statement import. The Data menu opens it through
// the shell's import_tools_menu join, which install() points here.
class App;

namespace import_xl {

// Pushes the "Import" menu; with no company open it does nothing, and a role
// without import_data gets "Your role cannot import data into this company".
void import_tools_menu(App& app);

}  // namespace import_xl
