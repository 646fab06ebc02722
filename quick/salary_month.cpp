// The display text of a payroll month ("Apr-26"), shared by payroll and the
// quick layer's bill labels.
#include "quick/salary_month.h"

#include <cstdio>

#include "foundation/dates.h"

std::string salary_month_text(int month) {
    if (month <= 0) return "Advance";
    // The month's name as date_text writes it ("1-Apr-00" for April; "???"
    // for a month outside 1 to 12), then the month's own two-digit year.
    const std::string day_text = date_text(20000001 + month % 100 * 100);
    const std::string name = day_text.substr(2, day_text.size() - 5);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s-%02d", name.c_str(), month / 100 % 100);
    return buf;
}
