#pragma once
// Money (int64 paise), integers and quantities as shown to the user, and the
// reading of numbers from text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Rupees to paise: x100 rounded half away from zero; NaN gives 0; clamped to
// plus or minus 9e18 paise.
std::int64_t to_paise(double rupees);

// Rupees in Indian grouping with two decimals, "(-)" before a negative amount:
// -123456 gives "(-)1,234.56". With blank set, 0 gives an empty text.
std::string format_paise(std::int64_t paise, bool blank = false);

// format_paise(to_paise(rupees), true), and an empty text for 0 and NaN.
std::string amount_text(double rupees);

// Integer in Indian grouping with a leading "-" when negative: "12,34,567".
std::string int_text(std::int64_t value);

// Quantity with at most three decimals, "(-)" for negatives and " unit" when
// a unit is given; 0 gives an empty text.
std::string format_qty(double qty, std::string_view unit = {});

// Digits in Indian grouping: the last three together, then pairs.
std::string indian_grouping(std::uint64_t value);
// The value with the given number of decimals, trailing zeros and a bare
// point dropped, and never "-0" (2.50 -> "2.5", 3.00 -> "3", -0.001 -> "0").
std::string trimmed_decimal(double value, int places);

// A decimal integer read from the leading part of a text: white space, an
// optional sign, then digits; reading stops at the first other byte. A text
// without digits gives 0. Values beyond the type are clamped to its range.
std::int64_t parse_int64(std::string_view text);
int parse_int(std::string_view text);

// A decimal number (digits, optional fraction and exponent) read from the
// leading part of a text, independent of the locale; a text that does not
// start with one gives 0. Always finite: values beyond the range of double
// are clamped to the largest double, values too small for it give 0.
double parse_double(std::string_view text);

// Shares total over the weights in proportion, each share rounded down and the
// paise left over given one each to the largest remainders (ties: the earlier
// weight). Negative weights count as 0; all weights 0 gives all to the first.
std::vector<std::int64_t> largest_remainder_shares(std::int64_t total, const std::vector<long double>& weights);
