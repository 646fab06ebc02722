// The shared Modern helpers: money texts (also against python3-babel when it
// is installed), strict reading of typed amounts, periods, column widths,
// bounded formatting and link encoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/app.h"
#include "app/shell_ops.h"
#include "tests/support/app_harness.h"
#include "ui/modern/helpers.h"

namespace mkit_helpers_test {
namespace {

// Checks the shared Modern helpers directly, mostly through tables of inputs and expected results
// that run in a loop under SCOPED_TRACE, so a failure names its row. Amounts are whole paise in
// 64-bit integers and dates are yyyymmdd integers. Money texts are compared with fixed strings
// and, where Python can import babel, with that library's output. The default-date test alone
// needs an application, because that helper takes its dates from the open books.
struct MoneyCase {
    const char* name;
    std::int64_t paise;
    // False drops the sign of a negative amount; true puts a minus and a space before the rupee
    // sign.
    bool minus;
    const char* text;
};

// The last three rupee digits form one group and the rest go in pairs: 10000000 paise are 100000
// rupees, so 1,00,000.00. The smallest value's magnitude is one above the largest and does not fit
// a signed 64-bit integer, hence 758.08 against 758.07.
TEST(ModernHelpers, MoneyTextGroupsIndianAndSignsOnlyWhenAsked) {
    const MoneyCase cases[] = {
        {"negative with minus", -123456789, true, "- \u20b9 12,34,567.89"},
        {"negative without minus", -123456789, false, "\u20b9 12,34,567.89"},
        {"zero", 0, true, "\u20b9 0.00"},
        {"one paisa", 1, false, "\u20b9 0.01"},
        {"thousand", 100000, false, "\u20b9 1,000.00"},
        {"lakh", 10000000, false, "\u20b9 1,00,000.00"},
        {"crore", 1000000000, false, "\u20b9 1,00,00,000.00"},
        {"positive with minus", 5050, true, "\u20b9 50.50"},
        {"largest", std::numeric_limits<std::int64_t>::max(), false, "\u20b9 92,23,37,20,36,85,47,758.07"},
        {"smallest", std::numeric_limits<std::int64_t>::min(), true, "- \u20b9 92,23,37,20,36,85,47,758.08"},
    };
    for (const MoneyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mui::money_text(c.paise, c.minus), c.text);
    }
}

// Babel's Indian number pattern (#,##,##0.###) with two decimals forced.
TEST(ModernHelpersOutside, MoneyTextMatchesBabelIndianGrouping) {
    if (std::system("/usr/bin/python3 -c 'import babel' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-babel is not installed";
    const std::int64_t amounts[] = {0, 7, 99, 100, 123456, 99999999, 10000000000, 123456789012345, 900000000000000000};
    std::string script = "from decimal import Decimal\nfrom babel.numbers import format_decimal\n";
    // One print per amount, in array order, because the loop below pairs lines with amounts by
    // position. Decimal keeps the paise exact.
    for (std::int64_t p : amounts)
        script += "print(format_decimal(Decimal(" + std::to_string(p) + ")/100, format='#,##,##0.00', locale='en_IN'))\n";
    const std::string path = testing::TempDir() + "mkit_babel.py";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs(script.c_str(), f);
    // Closing flushes the buffered script to disk before Python opens it.
    std::fclose(f);
    FILE* p = popen(("/usr/bin/python3 " + path).c_str(), "r");
    ASSERT_TRUE(p);
    char line[128];
    for (std::int64_t a : amounts) {
        ASSERT_TRUE(std::fgets(line, sizeof line, p));
        std::string want = line;
        // fgets keeps the line end. For a line of nothing else the search gives npos, and npos + 1
        // is 0, so the whole text goes.
        want.erase(want.find_last_not_of("\r\n") + 1);
        EXPECT_EQ(mui::money_text(a), "\u20b9 " + want) << a;
    }
    EXPECT_EQ(pclose(p), 0);
}

struct AmountCase {
    const char* text;
    // False means parse_paise must throw BadAmount; paise is then not looked at.
    bool reads;
    std::int64_t paise;
};

// Blank text reads as zero and grouping commas are ignored. 0.125 is 12.5 paise and rounds to 13.
// The limit is 10000000000000 rupees: one paisa more is refused. Exponents are refused even in
// range, as 1e3 shows.
TEST(ModernHelpers, ParsePaiseReadsLikeTheClassicFieldsAndRefusesTheRest) {
    const AmountCase cases[] = {
        {"", true, 0},
        {"   ", true, 0},
        {"1,500", true, 150000},
        {"1,00,000.50", true, 10000050},
        {"-2.5", true, -250},
        {"+3", true, 300},
        {"0.125", true, 13},
        {"10000000000000", true, 1000000000000000},
        {"10000000000000.01", false, 0},
        {"1e30", false, 0},
        {"1e3", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"0x10", false, 0},
        {"abc", false, 0},
        {"1.2.3", false, 0},
        {"12abc", false, 0},
    };
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.reads) {
            EXPECT_EQ(mui::parse_paise(c.text), c.paise);
            continue;
        }
        try {
            mui::parse_paise(c.text);
            ADD_FAILURE() << "read as an amount";
        } catch (const mui::BadAmount& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Not an amount: ") + c.text);
        }
    }
}

struct PeriodCase {
    const char* period;
    int anchor;
    int from, to;
};

TEST(ModernHelpers, PeriodDatesCountFromTheAnchor) {
    const int books = 20230401, fy = 20230401;
    // The anchor picks the year, not fy: January 2026 still lies in the year from 20250401, and
    // its last month is December 2025. Names are matched by case, and an unknown one gives the
    // same range as All.
    const PeriodCase cases[] = {
        {"This Month", 20250814, 20250801, 20250831},
        {"Last Month", 20250814, 20250701, 20250731},
        {"This Quarter", 20250814, 20250701, 20250930},
        {"This Financial Year", 20250814, 20250401, 20260331},
        {"All", 20250814, books, 99991231},
        {"Last Month", 20260115, 20251201, 20251231},
        {"This Financial Year", 20260115, 20250401, 20260331},
        {"This Quarter", 20260115, 20260101, 20260331},
        {"Last Month", 20240315, 20240201, 20240229},
        {"This Quarter", 20241231, 20241001, 20241231},
        {"This Financial Year", 20250401, 20250401, 20260331},
        {"this month", 20250814, books, 99991231},
        {"Custom", 20250814, books, 99991231},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " at " + std::to_string(c.anchor));
        int from = -1, to = -1;
        mui::period_dates(c.period, c.anchor, books, fy, from, to);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
    ASSERT_EQ(mui::period_options().size(), 5u);
    EXPECT_EQ(mui::period_options()[3].label, "This Financial Year");
}

TEST(ModernHelpers, DefaultDateIsTheWorkingDateNeverBeforeTheBooks) {
    testsupport::AppHarness h;
    Books& b = h.app().books;
    b.company.books_from = 20240401;
    b.company.fy_from = 20240401;
    b.working_date = 20250814;
    EXPECT_EQ(mui::default_date(h.app()), 20250814);
    int from = 0, to = 0;
    // This overload takes its anchor from the working date, so 20250814 gives the year from April
    // 2025 although the company's fy_from is in 2024.
    mui::period_dates(h.app(), "This Financial Year", from, to);
    EXPECT_EQ(from, 20250401);
    EXPECT_EQ(to, 20260331);
    b.working_date = 20240101;
    EXPECT_EQ(mui::default_date(h.app()), 20240401);
    b.working_date = 0;
    const int today = std::atoi(local_time_text("%Y%m%d").c_str());
    // With no working date, today is used, still raised to the start of the books.
    EXPECT_EQ(mui::default_date(h.app()), std::max(today, 20240401));
    b.company.books_from = 29990101;
    EXPECT_EQ(mui::default_date(h.app()), 29990101);
}

TEST(ModernHelpers, FitColumnsSharesTheRoomLeftOver) {
    std::vector<mui::Column> cols = {{"A", 100, 'l'}, {"B", 0, 'l'}, {"C", 0, 'r'}, {"D", 80, 'r'}};
    mui::fit_columns(cols, 500);
    // Width 0 asks for a share: 500 - 100 - 80 leaves 320, halved to 160.
    EXPECT_EQ(cols[1].width, 160);
    EXPECT_EQ(cols[2].width, 160);
    // The last call wrote real widths, which would now count as fixed, so both go back to 0.
    cols[1].width = cols[2].width = 0;
    mui::fit_columns(cols, 200);
    // Only 20 is left for two columns, but a share does not fall below 60, even if the table
    // outgrows its room.
    EXPECT_EQ(cols[1].width, 60);
    EXPECT_EQ(cols[2].width, 60);
    std::vector<mui::Column> none;
    mui::fit_columns(none, 300);
    EXPECT_TRUE(none.empty());
}

TEST(ModernHelpers, FormatIntoCutsAndReportsTheFullLength) {
    char buf[6];
    // The full text 12345-abc has 9 characters; six bytes hold five of them and the terminator.
    EXPECT_EQ(mui::format_into(buf, sizeof buf, "%d-%s", 12345, "abc"), 9);
    EXPECT_STREQ(buf, "12345");
    EXPECT_EQ(mui::format_into(buf, 0, "%s", "x"), 1);
}

TEST(ModernHelpers, UrlEncodeKeepsOnlyUnreservedBytes) {
    EXPECT_EQ(mui::url_encode(" "), "%20");
    EXPECT_EQ(mui::url_encode("/"), "%2F");
    EXPECT_EQ(mui::url_encode("\u20b9"), "%E2%82%B9");
    EXPECT_EQ(mui::url_encode("a~b_c.d-e"), "a~b_c.d-e");
    EXPECT_EQ(mui::url_encode("Hi\n5"), "Hi%0A5");
}

}  // namespace
}  // namespace mkit_helpers_test
