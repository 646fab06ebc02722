#pragma once
// Dated GST history text and the GSTIN check.
//
// A history text holds rows separated by ';' and fields separated by '|'
// (no escaping). Field 0 of a row is the date from which it applies (yyyymmdd,
// 0 from the beginning). For items and ledgers the fields after the date are:
// rate in percent, HSN/SAC, the party's registration type, the party's GSTIN;
// for the company's registration history: the registration type.
// Example: "0|12|8471;20260401|18|8471".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One parsed row of a history text.
struct GstHistRow {
    int date = 0;                     // field 0 read as a decimal number (0 when not a number)
    std::vector<std::string> fields;  // fields 1 onwards, in order
};

// The rows of a history text sorted by date (rows of equal dates keep their
// text order); empty rows are skipped.
std::vector<GstHistRow> parse_gst_hist(std::string_view text);

// The field (counted from the first field after the date) of the row in force
// on the date: the last row dated on or before it, else the first row. The
// fallback when the history has no rows or that row lacks the field; a field
// that is present but empty is answered as the empty text.
std::string gst_hist_field(std::string_view history, int date, int field, const std::string& fallback);

// Whether a GSTIN is 15 characters long and ends with the right check
// character. Digits and capital letters only count: anything else fails.
bool gstin_check_ok(std::string_view gstin);

// A voucher's GST split per duty head, in paise.
struct GstSplit {
    std::int64_t igst = 0;
    std::int64_t cgst = 0;
    std::int64_t sgst = 0;
};
