// The blank import templates: a one-sheet workbook of the import's headings
// and one filled-in sample row, written to the Exports folder and opened in
// the desktop's spreadsheet program.
#include <stdexcept>

#include "app/app.h"
#include "import_xl/plan.h"
#include "print/files/export_files.h"
#include "print/files/xlsx.h"

namespace import_xl {

// Fifteen headings; the ledger sample row in template_table has a value or an empty string for
// each of them, in this order.
std::vector<std::string> ledger_template_columns() {
    return {"Name",    "Alias", "Group", "Maintain Bill by Bill (Yes/No)", "Default Credit Period (days)",
            "Address", "State", "Pincode", "Phone", "Email", "Registration Type", "GSTIN", "PAN",
            "Opening Balance", "Dr/Cr"};
}

std::vector<std::string> item_template_columns() {
    return {"Name",       "Alias",         "Group",         "Category",     "Unit",
            "Type (Goods/Services)", "HSN/SAC", "GST Rate %", "Cess %", "Cess per Unit",
            "Opening Quantity", "Opening Rate", "Opening Value", "Selling Price", "Part No"};
}

// Two rows, headings first and the sample second. Cells are matched by position, so a heading
// added to a column list needs a cell in the sample at the same place. The item sample is
// consistent in itself: quantity 100 at rate 40 gives value 4000.
std::vector<std::vector<std::string>> template_table(bool items) {
    if (items)
        return {item_template_columns(),
                {"Sugar 1 Kg", "", "Grocery", "", "Kg", "Goods", "1701", "5", "", "", "100", "40", "4000", "45", ""}};
    return {ledger_template_columns(),
            {"Marudhar Traders", "MT", "Sundry Debtors", "Yes", "30", "Main Road", "Rajasthan", "344001", "9876543210",
             "accounts@marudhartraders.in", "Regular", "", "", "5000", "Dr"}};
}

std::string template_file_name(bool items) { return items ? "StockItems-Template.xlsx" : "Ledgers-Template.xlsx"; }

void save_import_template(App& app, bool items) {
    // Without an exports folder the data folder is used. The slash is added only where the folder
    // lacks one; if both folders are empty, the path is the bare file name.
    std::string path = app.exports_dir.empty() ? app.data_dir : app.exports_dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += template_file_name(items);
    try {
        prt::write_bytes(path, prt::xlsx_of_table(items ? "Stock Items" : "Ledgers", template_table(items)));
    } catch (const std::exception& e) {
        // Leaving here keeps the program from opening, or reporting as saved, a file that was not
        // written.
        app.show_message(e.what(), true);
        return;
    }
    prt::shell_open(path);
    app.show_message("Template saved: " + path);
}

}  // namespace import_xl
