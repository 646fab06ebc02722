/*
 * Calendar arithmetic on dates packed in an int as yyyymmdd, done through a count of days in which
 * 19700101 is 0. day_number makes the count without checking its date, and date_of turns it back,
 * giving 0 for a year below 1 or a result too large for int. Shifts, month ends and validation are
 * built on that pair.
 */
#include "foundation/dates.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using i64 = std::int64_t;

// Rounds down for negative a too, given b > 0: floor_div(-1, 400) is -1, where plain division
// gives 0.
i64 floor_div(i64 a, i64 b) { return (a >= 0 ? a : a - (b - 1)) / b; }

// Exact Gregorian arithmetic on years that begin on 1 March.
i64 day_number(int date) {
    i64 y = date / 10000;
    i64 m = date / 100 % 100;
    i64 d = date % 100;
    if (m <= 2) y -= 1;
    i64 mp = m <= 2 ? m + 9 : m - 3;
    i64 era = floor_div(y, 400);
    i64 yoe = y - era * 400;
    // Days before month mp, counted from March: 0, 31, 61, 92 and so on.
    i64 doy = (153 * mp + 2) / 5 + d - 1;
    i64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int date_of(i64 z) {
    z += 719468;
    i64 era = floor_div(z, 146097);
    i64 doe = z - era * 146097;
    // The last term keeps the 400-year cycle's final day, doe 146096, in year 399 instead of 400.
    i64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    i64 y = yoe + era * 400;
    i64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    i64 mp = (5 * doy + 2) / 153;
    i64 d = doy - (153 * mp + 2) / 5 + 1;
    i64 m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) y += 1;
    if (y < 1) return 0;
    i64 date = y * 10000 + m * 100 + d;
    return date > INT_MAX ? 0 : static_cast<int>(date);
}

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool valid_date(int date) {
    if (date <= 19009999 || date >= 30000000) return false;
    int m = date / 100 % 100;
    int d = date % 100;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    // An impossible day changes on the round trip: 20230230 comes back as 20230302.
    return date_of(day_number(date)) == date;
}

int days_from_date(int date) { return static_cast<int>(day_number(date)); }

int date_from_days(int days) { return date_of(days); }

int add_days(int date, int days) { return date_of(day_number(date) + days); }

int month_end(int date) {
    int y = date / 10000;
    int m = date / 100 % 100;
    i64 first_next = m >= 12 ? (static_cast<i64>(y) + 1) * 10000 + 101
                             : static_cast<i64>(y) * 10000 + (m + 1) * 100 + 1;
    if (first_next > INT_MAX) return 0;
    return add_days(static_cast<int>(first_next), -1);
}

// The tenth day counts date itself, hence 9: from 20240125 the month end, 20240131, comes before
// 20240203.
int ten_days_end(int date, int to) { return std::min({to, month_end(date), add_days(date, 9)}); }

std::string date_text(int date) {
    if (date == 0) return {};
    int m = date / 100 % 100;
    const char* name = (m >= 1 && m <= 12) ? kMonths[m - 1] : "???";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d-%s-%02d", std::abs(date % 100), name, std::abs(date / 10000 % 100));
    return buf;
}
