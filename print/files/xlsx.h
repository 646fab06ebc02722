#pragma once
// Writing xlsx workbooks: sheets of inline-string and number cells with one
// fixed style sheet of eleven cell formats, packed as a ZIP archive of stored
// entries. Returns bytes only; callers write them with write_file.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace prt {

// Cell formats of the fixed style sheet.
enum XlsxStyle : int {
    kStylePlain = 0,
    kStyleTitleBand = 1,      // bold white on blue, thin border, left
    kStyleSummaryHead = 2,    // the same, centred and wrapped
    kStyleSummaryAmount = 3,  // bold on light blue, #,##0.00, centred
    kStyleColumnHead = 4,     // on peach, centred and wrapped
    kStyleDataText = 5,       // light-grey border
    kStyleDataNumber = 6,     // light-grey border, two decimals
    kStyleSheetHeading = 7,   // 14-point bold white on blue
    kStyleNotes = 8,          // wrapped, top-aligned
    kStyleBold = 9,
    kStyleSummaryCount = 10,  // like 3 with whole numbers
};

struct SheetCell {
    std::string text;      // UTF-8; for a numeric cell a plain decimal number
    bool numeric = false;  // written as the cell's value rather than as text
    int style = -1;        // cell format; -1 none
};

struct Sheet {
    std::string name;                          // tab name (escaped, not otherwise checked)
    std::vector<std::vector<SheetCell>> rows;  // row i is worksheet row i + 1
    std::vector<int> bold_rows;                // rows whose unstyled cells are bold (style 9)
    std::vector<int> row_styles;               // style of row i; -1 or past the end: none
    int freeze_rows = 0;                       // top rows frozen in the window
    std::vector<double> col_widths;            // columns A, B, ...; empty: computed
    std::map<int, double> row_heights;         // row index -> height in points
};

using ZipEntry = std::pair<std::string, std::string>;  // name, bytes

// CRC-32 of ZIP (reflected, polynomial 0xEDB88320).
uint32_t crc32(const std::string& data);
// An archive of the entries, stored without compression, in the given order.
std::string zip_store(const std::vector<ZipEntry>& entries);

// The xlsx package of the workbook.
std::string write_xlsx(const std::vector<Sheet>& book);
// Column letters of a 1-based column number: 1 A, 27 AA, 703 AAA.
std::string column_letters(size_t n);

// Appends a sheet in the layout of the GST offline tool's table sheets: a
// title band, two summary rows and the column-header row, frozen below it.
// Returns the new sheet's index.
int add_table_sheet(std::vector<Sheet>& book, const std::string& name, const std::string& title,
                    const std::vector<std::string>& headers);

// A one-sheet workbook of text rows, the first row the header.
std::string table_to_xlsx(const std::string& name, const std::vector<std::vector<std::string>>& rows);
std::string xlsx_of_table(const std::string& name, const std::vector<std::vector<std::string>>& rows);

}  // namespace prt
