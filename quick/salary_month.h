#pragma once
// The display text of a payroll month, shared by payroll and by the quick
// layer's bill labels ("Salary Apr-26").
#include <string>

// "Apr-26" for 202604 (three-letter month, "-", two-digit year); "Advance"
// for 0 or less.
std::string salary_month_text(int month);
