#pragma once
// Reading one sheet of an Excel workbook (.xlsx) into a grid of cell texts.
//
// There is no XML parser: parts are found by plain text search for fixed tag
// texts, so attributes are found only in double quotes and tags only without
// namespace prefixes. Dates are not recognised: a date cell gives the serial
// number the sheet stores.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/zip.h"

namespace xlsx {

// Bounds on what one sheet may make, whatever the file says.
struct Limits {
    std::size_t rows = 1048576;                       // Excel's own grid
    std::size_t columns = 16384;                      //   (A to XFD)
    std::size_t cells = 5000000;                      // cells held, empty ones included
    std::size_t text_bytes = std::size_t{256} << 20;  // cell text in all (shared strings repeat)
    std::size_t shared_strings = 5000000;             // items of the shared-strings part
    zip::Limits zip;                                  // the archive's members
};

struct SheetRef {
    std::string name;  // as the workbook shows it
    std::string path;  // member path, e.g. "xl/worksheets/sheet1.xml"; empty when unknown
};

// Rows of cell texts: row n of the sheet is entry n - 1, column A is entry 0.
// Rows the sheet does not mention are empty; a row holds as many cells as its
// highest column read, the cells it does not mention being empty texts.
using Grid = std::vector<std::vector<std::string>>;

// Reads sheet number `sheet` (from 0) of a workbook given as the bytes of the
// whole file. Throws std::runtime_error with the messages of zip::open_zip and
// "Not an Excel workbook", "The workbook has no sheet <n>" (n counted from 1),
// "The sheet could not be read", "The sheet is too large to read (more than
// ...)" when the sheet passes one of `limits`, or "The workbook is too large
// to read" when its shared strings do.
Grid read_xlsx_sheet(std::string_view file, int sheet, const Limits& limits = Limits());

// The workbook's sheets in order. Throws "Not an Excel workbook" when the
// archive has no xl/workbook.xml.
std::vector<SheetRef> workbook_sheets(const zip::Members& members);

// Replaces the XML character references (&amp; &lt; &gt; &quot; &apos;,
// &#NNN; and &#xHHH;); anything else is copied unchanged.
std::string xml_unescape(std::string_view text);

// The concatenated, unescaped contents of every <t> element of a fragment.
std::string xml_text_runs(std::string_view fragment);

// The unescaped value of attribute `name` (written name="value") in a tag's
// text, or an empty text when it is not there.
std::string xml_attr(std::string_view tag, std::string_view name);

}  // namespace xlsx
