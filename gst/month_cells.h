#pragma once
// Two cell texts of the month-by-month GST reports (the statutory tracker and
// the ITC register) and of their forms: a month as "Apr-26" and an amount
// cell that stays empty for zero.
#include <cstdint>
#include <string>

namespace gst {

// The three-letter English name of the month of a yyyymm and the two-digit
// year: "Apr-26" for 202604.
std::string month_label(int month);

// An amount in paise as a report cell: empty for 0, else format_paise.
std::string money_cell(std::int64_t paise);

}  // namespace gst
