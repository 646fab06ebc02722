#pragma once
// The GSTR-1 JSON file for upload on the GST portal, written from a period's
// GSTR-1 data, and the number texts that the GST return files share.
#include <string>
#include <vector>

#include "gst/gstr1.h"

class Books;

namespace reports {
struct RTable;
}

namespace gst {

// Rupees as the return files write them: rounded to paise with halves away
// from zero, two decimals, "-" before a negative amount and never "-0.00".
std::string rounded2_text(double rupees);
// A rate: a whole number without a point, else up to three decimals with the
// trailing zeros dropped (18, 0.25, 12.5, 0).
std::string rate_text(double rate);
// The text as valid UTF-8: a byte that begins no whole character becomes U+FFFD.
std::string utf8_text(const std::string& text);

// The "itms" array of one document: one item per rate line, in order.
std::string items_json(const GstDoc& doc);
// One HSN summary array ("hsn_b2b" or "hsn_b2c").
std::string hsn_json(const std::vector<HsnRow>& lines);

// The whole file: one compact JSON text (no white space outside the texts,
// no line break at the end). Texts go through the JSON string writer, invalid
// UTF-8 replaced. Throws std::runtime_error naming the voucher when a place of
// supply does not begin with a two-digit state code. Reads only.
std::string write_gstr1_json(Books& books, const Gstr1Data& data);

// The export form's "JSON - upload on the portal": the file of the GSTR-1
// report's period, its data collected once.
std::string gstr1_json_file(Books& books, const reports::RTable& table);

}  // namespace gst
