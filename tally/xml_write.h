#pragma once
// Tally XML writing: the texts both export documents share (escaping, amounts,
// numbers, quantities, the Import Data envelope and the GST rate block) and the
// two writers, one for the masters and one for the vouchers of a company.
// Every element name, value and piece of punctuation is what TallyPrime's
// Import Data reads, so nothing here is indented or reordered.
#include <cstdint>
#include <string>
#include <string_view>

class Books;

namespace tally {

// The text with & < > " and ' replaced by their XML entities; every other byte
// (UTF-8 sequences, tabs and line breaks included) is copied unchanged.
std::string xml_escape(std::string_view text);
// The same, appended to `out`.
void append_escaped(std::string& out, std::string_view text);
// "<tag>" + value + "</tag>"; the value goes in unchanged (escape data first).
std::string xml_element(std::string_view tag, std::string_view value);
// The same element appended to `out`, its value escaped when `escape` is set.
void append_element(std::string& out, std::string_view tag, std::string_view value, bool escape);
// Tally's sign is the reverse of ours: a debit is written with a leading "-",
// a credit and zero without sign; always two decimals, no grouping.
std::string tally_amount(std::int64_t paise);
// The shortest fixed-point text with at most four decimals (2.5, 3, 0.3333, -0).
std::string tally_number(double value);
// " " + quantity + " " + the item's unit symbol (escaped; empty without unit).
std::string tally_quantity(const Books& books, std::int64_t item_id, double qty);
// The same text for a unit symbol already escaped (the writers look the unit
// up once per item or line).
std::string tally_quantity_text(double qty, std::string_view escaped_symbol);
// The whole Import Data document around a body of TALLYMESSAGE wrappers.
std::string tally_import_envelope(std::string_view report_name, std::string_view company_name, std::string_view body);
// The GSTDETAILS.LIST block of one rate (percent) applicable from a date.
std::string tally_gst_details(double rate, int applicable_from);

// One master or voucher element wrapped as Tally's import expects it.
std::string tally_message(std::string_view element);

// Every master of the open company as one "All Masters" document.
std::string tally_masters_xml(Books& books, const std::string& company_name);
// The vouchers dated from..to (0 and 0: every voucher) as one "Vouchers" document.
std::string tally_vouchers_xml(Books& books, const std::string& company_name, int from, int to);

// The file stem of a company's export files: every byte that is not an ASCII
// letter or digit becomes "_".
std::string tally_file_stem(std::string_view company_name);

}  // namespace tally
