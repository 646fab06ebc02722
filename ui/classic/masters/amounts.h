#pragma once
// Reading typed amounts and dates: every amount and date field of the master
// forms, their grids and the voucher screen goes through these two functions.
// Both are pure (no state, no database, no messages); the caller decides what
// a text that does not read means.
#include <string_view>

namespace classic {

// The largest amount a typed text may stand for, in paise (1 followed by 15
// zeros: ten lakh crore rupees). Larger texts do not read, so every sum or
// product of a few typed amounts stays far from the 64-bit limit.
inline constexpr long long kMaxTypedPaise = 1'000'000'000'000'000LL;

// Paise of a typed amount. Commas and spaces are dropped (Indian or plain
// grouping); then an optional "(-)", "-" or "+" at the start, digits with at
// most one decimal point, at least one digit. Decimals beyond the second are
// rounded half away from zero (0.125 gives 13). Anything else (letters,
// "inf", "nan", hexadecimal, exponents, a second point, more than
// kMaxTypedPaise) does not read: *ok (when given) is set false and the
// result is 0. A text that reads sets *ok true.
long long parse_amount(std::string_view text, bool* ok = nullptr);

// yyyymmdd of a typed date, or 0 when it is no valid date. Parts are cut at
// "-", "." "/" and spaces: day, then month (a number or a month name of at
// least three letters, "jan" ... "dec", the rest ignored), then year (one or
// two digits mean 2000-2099). A missing month or year comes from
// `default_date`. A day above 31 or a month above 12 is refused rather than
// carried into the next part; the date must exist and lie in 1901-2999.
int parse_date_text(std::string_view text, int default_date);

}  // namespace classic
