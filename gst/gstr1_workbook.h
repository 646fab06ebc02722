#pragma once
// The GSTR-1 workbook of the government's offline tool: 22 sheets in the
// tool's order, names and column heads, filled from a period's GSTR-1 data
// with the same figures, to the paisa, as the GSTR-1 JSON file.
#include <string>
#include <utility>
#include <vector>

#include "gst/gstr1.h"
#include "print/files/xlsx.h"

class Books;

namespace reports {
struct RTable;
}

namespace gst {

// Fills rows 2 and 3 (summary labels and values) of a table sheet: one cell
// per column head, a label or value at its column (0 for A), the rest empty.
// A number value without a decimal point shows as a count (style 10).
void fill_summary_rows(std::vector<prt::Sheet>& book, int sheet,
                       const std::vector<std::pair<int, std::string>>& labels,
                       const std::vector<std::pair<int, prt::SheetCell>>& values);

// The unit quantity code as the tool's pick list shows it: "NOS-NUMBERS",
// "NA" for services; any other GST unit code as code-NAME, anything else as given.
std::string uqc_text(const std::string& code);

// Appends one HSN summary sheet ("hsn(b2b)" or "hsn(b2c)").
void add_hsn_sheet(std::vector<prt::Sheet>& book, const std::string& name, const std::vector<HsnRow>& lines);

// The bytes of the .xlsx file. Reads only.
std::string write_gstr1_workbook(const Books& books, const Gstr1Data& data);

// The export form's "Spreadsheet - GST offline tool (.xlsx)": the workbook of
// the GSTR-1 report's period, its data collected once.
std::string gstr1_workbook_file(Books& books, const reports::RTable& table);

}  // namespace gst
