#include "app/period.h"

#include <algorithm>

#include "foundation/dates.h"

namespace {

// The month and day md (mmdd) in the year y, moved back to the month's last
// day when the month is shorter.
int date_in_year(int y, int md) {
    const int first = y * 10000 + (md / 100) * 100 + 1;
    return std::min(y * 10000 + md, month_end(first));
}

}  // namespace

WorkingPeriod financial_year_of(int fy_from, int books_from, int working_date) {
    int md = fy_from % 10000;
    const int month = md / 100, day = md % 100;
    if (fy_from <= 0 || month < 1 || month > 12 || day < 1 || day > 31) md = 401;

    const int r = std::max(books_from, working_date);
    const int y = r / 10000;
    int start = date_in_year(y, md);
    if (start > r) start = date_in_year(y - 1, md);

    WorkingPeriod p;
    p.from = std::max(start, books_from);
    // The year ends where the next one begins, counted from the year's own
    // beginning (books begun late in a year still end with that year).
    p.to = add_days(date_in_year(start / 10000 + 1, md), -1);
    return p;
}
