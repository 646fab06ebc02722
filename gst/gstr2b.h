#pragma once
// GSTR-2B statements downloaded from the GST portal: the JSON file read into
// the company's table itc_2b (one row per supplier invoice, tagged with the
// statement's return period), the table read back, and the normalised invoice
// number under which purchases and GSTR-2B invoices are compared.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"

class Books;
namespace db {
class Database;
}

namespace gst {

// The statements that make itc_2b and its indexes (supplier and invoice for
// the match, date for the register) in a company file
// (run on first use, and handed to the schema check so that a company file
// holding them is accepted).
void make_itc_2b(db::Database& database);
// make_itc_2b on the company's database.
void ensure_itc_2b(Books& books);

// One row of itc_2b as read back. Amounts are paise.
struct Gstr2bRow {
    std::string period;     // return period as the file gave it (MMYYYY); may be empty
    std::string gstin;      // supplier's GSTIN
    std::string name;       // supplier's trade name
    std::string inv_no;     // invoice number as written in the file
    int date = 0;           // invoice date yyyymmdd; 0 when it could not be read
    std::int64_t value = 0, taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
};

// Files larger than this are refused before they are read.
inline constexpr std::int64_t kGstr2bMaxBytes = 256LL * 1024 * 1024;

// Reads a GSTR-2B JSON text (the whole file) into itc_2b: the rows of the
// file's return period are replaced by its B2B invoices in one savepoint,
// with a history row; returns the number of invoices stored. Needs the right
// "import_data". Refuses a ZIP file ("This is a ZIP file: unpack it and choose
// the JSON inside"), text that is not JSON ("JSON: ..."), text after the value
// ("JSON: trailing data"), JSON without a b2b array ("This is not a
// GSTR-2B JSON (no b2b invoices)"), a statement whose gstin is not the
// company's ("This GSTR-2B is for GSTIN ..., not for this company (...)"),
// and one whose return period is no month or lies before the books begin;
// nothing is written then, not even the table. A statement replaces only the
// rows of its own period (and so of the company's own GSTIN).
int import_gstr2b(Books& books, std::string_view text);

// The rows of one return period (every period when empty), by invoice date.
std::vector<Gstr2bRow> itc_2b_rows(Books& books, const std::string& period);

// Only ASCII letters and digits, in upper case, leading zeros dropped but
// never the last character: "inv/0012-a" gives "INV0012A", "000123" "123".
std::string normalize_invoice_no(std::string_view number);

// A JSON number or numeric string as paise (x100, halves away from zero,
// clamped to +-9e18); true 100; anything else 0.
std::int64_t json_paise(const Json& value);

}  // namespace gst
