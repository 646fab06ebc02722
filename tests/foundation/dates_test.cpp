/*
 * Checks the calendar functions on dates packed as yyyymmdd integers and on day numbers counted
 * from 1 January 1970. Small tables pin the edge cases, then a sweep from 1901 to 2999 holds the
 * conversions, validity and one-day steps against std::chrono. Where a result would leave the
 * range, the functions must return 0, which is itself no valid date.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "foundation/dates.h"

namespace {

// Century years are leap only when divisible by 400, so 20000229 is valid and 21000229 is not.
TEST(Dates, ValidDate) {
    struct Case {
        int date;
        bool valid;
    } const cases[] = {
        {20240229, true},  {20230229, false}, {19010101, true},  {19001231, false}, {29991231, true},
        {30000101, false}, {20241301, false}, {20240400, false}, {20240431, false}, {20000229, true},
        {21000229, false}, {0, false},        {-20240101, false}, {20240001, false}, {INT_MAX, false},
        {INT_MIN, false},  {19009999, false}, {20241232, false},
    };
    for (const auto& c : cases) EXPECT_EQ(valid_date(c.date), c.valid) << c.date;
}

TEST(Dates, DayArithmetic) {
    struct Case {
        int date, days, expected;
    } const cases[] = {
        {20240301, -1, 20240229}, {20241231, 1, 20250101}, {20230301, -1, 20230228},
        {19700101, 0, 19700101},  {20240101, 366, 20250101}, {21000228, 1, 21000301},
    };
    for (const auto& c : cases) EXPECT_EQ(add_days(c.date, c.days), c.expected) << c.date << " " << c.days;
    EXPECT_EQ(date_from_days(0), 19700101);
    EXPECT_EQ(date_from_days(-1), 19691231);
    EXPECT_EQ(days_from_date(19700101), 0);
    // 30 years of 365 days plus 7 leap days make 10957; January's 31 and February's 29 bring it to
    // 11017.
    EXPECT_EQ(days_from_date(20000301), 11017);
}

TEST(Dates, MonthEnd) {
    struct Case {
        int date, expected;
    } const cases[] = {
        {20240215, 20240229}, {20241210, 20241231}, {20230201, 20230228},
        {20240430, 20240430}, {21000210, 21000228}, {20000205, 20000229},
    };
    for (const auto& c : cases) EXPECT_EQ(month_end(c.date), c.expected) << c.date;
}

// Every day of the valid range against the standard library's calendar.
TEST(Dates, AgreesWithStdChronoOverTheWholeRange) {
    using namespace std::chrono;
    const sys_days first = year{1901} / January / 1, last = year{2999} / December / 31;
    int prev = 0;
    for (sys_days d = first; d <= last; d += days{1}) {
        year_month_day ymd{d};
        int date = int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
        int n = static_cast<int>(d.time_since_epoch().count());
        // ASSERT ends the sweep at the first mismatch, where EXPECT could report one for each
        // later day.
        ASSERT_EQ(date_from_days(n), date);
        ASSERT_EQ(days_from_date(date), n);
        ASSERT_TRUE(valid_date(date)) << date;
        // prev is 0 only on the first day, which has no earlier day in range to step from.
        if (prev) {
            ASSERT_EQ(add_days(prev, 1), date);
        }
        prev = date;
    }
    // And no other yyyymmdd of the range is valid.
    int count = 0;
    // Months 0 and 13 and days 0 and 32 lie just outside the calendar. The sweep has shown every
    // real day valid, so an equal count leaves no room for a false one.
    for (int y = 1901; y <= 2999; ++y)
        for (int m = 0; m <= 13; ++m)
            for (int dd = 0; dd <= 32; ++dd) count += valid_date(y * 10000 + m * 100 + dd);
    EXPECT_EQ(count, (last - first).count() + 1);
}

TEST(Dates, ExtremeInputsGiveNoDateInsteadOfOverflowing) {
    EXPECT_EQ(date_from_days(INT_MAX), 0);
    EXPECT_EQ(date_from_days(INT_MIN), 0);
    EXPECT_EQ(add_days(20240101, INT_MAX), 0);
    EXPECT_EQ(add_days(20240101, INT_MIN), 0);
    EXPECT_EQ(month_end(INT_MAX), 0);
    // INT_MIN is -2147483648: day and year both print as 48 without a sign, and month 36 as
    // question marks. The literal is split because two question marks and a dash form a trigraph.
    EXPECT_EQ(date_text(INT_MIN), "48-??" "?-48");
}

TEST(Dates, DateText) {
    struct Case {
        int date;
        const char* text;
    } const cases[] = {
        {20240401, "1-Apr-24"}, {20250105, "5-Jan-25"}, {0, ""},
        {20001231, "31-Dec-00"}, {19090915, "15-Sep-09"}, {20241301, "1-??" "?-24"},
    };
    for (const auto& c : cases) EXPECT_EQ(date_text(c.date), c.text) << c.date;
}

}  // namespace
