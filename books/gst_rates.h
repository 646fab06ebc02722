#pragma once
// Dated GST history text, the GSTIN check, and the one rule by which a
// voucher's cess is shared over its lines.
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

struct StockItem;
struct Ledger;

// The cess rates that fall on one line of a voucher.
struct CessRates {
    double on_value = 0;  // percent of the line's taxable value
    double per_unit = 0;  // rupees per unit of its quantity
};

// The cess rates the books lay on a line of the item (nullptr: a ledger line)
// under the voucher's cess duty ledger (nullptr: none): the item's own rates,
// else the ledger's as its cess type names them (on value when it names none).
CessRates cess_rates(const StockItem* item, const Ledger* cess_ledger);

// One line's part in a voucher's cess.
struct CessClaim {
    long double own = 0;    // the cess its rates lay on it, rupees; 0 when it carries no cess rate
    long double value = 0;  // its taxable value, rupees
    bool taxed = true;      // it bears GST at a rate above 0
};

// The claim of a line of the taxable value (rupees), quantity and GST rate
// (percent) at the cess rates.
CessClaim cess_claim(const CessRates& rates, long double taxable, double qty, double gst_rate);

// Shares a voucher's cess (paise) over its lines. The cess stays with the
// lines that carry a cess rate, each in proportion to the cess its own rates
// lay on it; only when no line carries one is it spread by taxable value
// (over the lines taxed above 0 % when there are any).
// Whole paise, adding up to the cess exactly (largest remainders).
std::vector<std::int64_t> share_cess(std::int64_t cess, const std::vector<CessClaim>& lines);

// Whether a voucher with cess has no line carrying a cess rate, so that its
// cess can only be spread by value.
bool cess_without_carrier(std::int64_t cess, const std::vector<CessClaim>& lines);
