/*
 * Checks how the working period is found from three dates written as yyyymmdd numbers. Only the
 * month and day of the financial-year date matter: they are placed in the year that holds the
 * working date, the start is moved up to the day the books begin if that is later, and the end is
 * the day before the next year starts.
 */
#include "app/period.h"

#include <gtest/gtest.h>

namespace {

// The first three are the arguments, from and to the expected period, both days included.
struct Case {
    int fy_from, books_from, today;
    int from, to;
    const char* what;
};

TEST(WorkingPeriod, FinancialYearWindow) {
    // For 20240401, 20240715 and 20240501 the year starts on 20240401, the books move that to
    // 20240715, and the end stays 20250331, even though the working date lies before the period.
    const Case cases[] = {
        {20240401, 20240401, 20250115, 20240401, 20250331, "January belongs to the year begun last April"},
        {20240401, 20240401, 20240401, 20240401, 20250331, "first day of the year"},
        {20240401, 20240401, 20250331, 20240401, 20250331, "last day of the year"},
        {20240401, 20240401, 20250401, 20250401, 20260331, "the next year begins"},
        {20240401, 20240715, 20240801, 20240715, 20250331, "books begun mid-year"},
        {20240401, 20240715, 20240501, 20240715, 20250331, "working date before the books begin"},
        {20240401, 20250201, 20250101, 20250201, 20250331, "books begun in February end with that year"},
        {20240401, 20250201, 20250315, 20250201, 20250331, "books begun in February, later date"},
        {20240301, 20240301, 20240915, 20240301, 20250228, "March years end in February"},
        {20230301, 20230301, 20230915, 20230301, 20240229, "... on the 29th before a leap year's March"},
        {20000101, 20000101, 20241231, 20240101, 20241231, "calendar years"},
        {20000101, 20000101, 20240101, 20240101, 20241231, "calendar year, New Year's day"},
        {20231001, 20231001, 20240930, 20231001, 20240930, "October years"},
        {20231001, 20231001, 20241001, 20241001, 20250930, "October years, next one"},
        {20240229, 20240229, 20250601, 20250228, 20260227, "a 29 February start falls back to the 28th"},
        {20240229, 20240229, 20240601, 20240229, 20250227, "a 29 February start in the leap year itself"},
        {20241231, 20241231, 20250101, 20241231, 20251230, "a year from 31 December"},
        {0, 20240401, 20240601, 20240401, 20250331, "no financial-year date: April"},
        {20241301, 20240401, 20240601, 20240401, 20250331, "an impossible month: April"},
    };
    for (const auto& c : cases) {
        const WorkingPeriod p = financial_year_of(c.fy_from, c.books_from, c.today);
        EXPECT_EQ(p.from, c.from) << c.what;
        EXPECT_EQ(p.to, c.to) << c.what;
    }
}

TEST(WorkingPeriod, NoDatesGiveNoCrash) {
    const WorkingPeriod p = financial_year_of(0, 0, 0);
    // No particular dates are expected, only that the start is at most one past the end.
    EXPECT_LE(p.from, p.to + 1);
}

}  // namespace
