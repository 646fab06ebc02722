// Typed amounts and dates: the worked examples, and the strict refusals
// (no exponents, infinities, hexadecimal, carried days or months).
#include "ui/classic/masters/amounts.h"

#include <gtest/gtest.h>

using classic::parse_amount;
using classic::parse_date_text;

namespace {

// One row of the table: the typed text, the amount expected in paise and whether the text is
// accepted. A refused row still states an amount, 0, because the loop compares the returned value
// as well as the flag.
struct AmountCase {
    const char* typed;
    long long paise;
    bool ok;
};

// Amounts are rounded to whole paise, halves away from zero: 0.125 is 12.5 paise and gives 13,
// -0.125 gives -13, while 0.124 gives 12. A rounded amount may reach 10000000000000 rupees, but
// one paisa more is refused.
TEST(ParseAmount, TypedTexts) {
    const AmountCase cases[] = {
        {"1,23,456.78", 12345678, true},
        {"1 23 456.78", 12345678, true},
        {"123,456.78", 12345678, true},
        {"(-)500", -50000, true},
        {"-500", -50000, true},
        {"+500", 50000, true},
        {"0.125", 13, true},
        {"-0.125", -13, true},
        {"0.124", 12, true},
        {"1.005", 101, true},  // exact decimals: a double would give 100
        {"5.", 500, true},
        {".5", 50, true},
        {"0", 0, true},
        {"10000000000000", 1000000000000000LL, true},   // the largest amount
        {"9999999999999.995", 1000000000000000LL, true},  // rounds up to it
        {"10000000000000.01", 0, false},
        {"99999999999999999999999999", 0, false},
        {"", 0, false},
        {" , ", 0, false},
        {"12abc", 0, false},
        {"5(-)", 0, false},
        {"-(-)5", 0, false},
        {"1e3", 0, false},
        {"1e20", 0, false},
        {"1E3", 0, false},
        {"inf", 0, false},
        {"-infinity", 0, false},
        {"nan", 0, false},
        {"0x10", 0, false},
        {"1.2.3", 0, false},
        {"\t5", 0, false},
        {".", 0, false},
        {"-", 0, false},
        {"(-)", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts as the opposite of the expected flag, so a parser that left it unwritten would
        // fail the row.
        bool ok = !c.ok;
        EXPECT_EQ(parse_amount(c.typed, &ok), c.paise);
        EXPECT_EQ(ok, c.ok);
        // The flag is optional. Without it a refused text looks the same as a typed zero, as both
        // return 0.
        EXPECT_EQ(parse_amount(c.typed), c.paise);
    }
}

TEST(ParseDate, TypedTexts) {
    // Supplies the parts left out: "5" takes month and year and becomes 20240905, "5-1" takes just
    // the year and becomes 20240105. A two-digit year counts from 2000, so 99 is 2099. Years 1901
    // and 2999 pass, while 1900 and 3000 give 0.
    const int def = 20240915;
    const struct {
        const char* typed;
        int date;
    } cases[] = {
        {"5", 20240905},
        {"5-1", 20240105},
        {"5/Jan/25", 20250105},
        {"5.january.2025", 20250105},
        {"05 01 2025", 20250105},
        {"31-4-2025", 0},
        {"29-2-2024", 20240229},
        {"29-2-2023", 0},
        {"5-Ja-2025", 0},
        {"1-1-1900", 0},
        {"1-1-99", 20990101},
        {"1-2-3-4", 0},
        {"-/. ", 0},
        {"", 0},
        {"Jan-5", 0},
        {"--5--4--2025--", 20250405},
        // A day or month out of range is refused, never carried on.
        {"32-1-2025", 0},
        {"101-1-2025", 0},
        {"131", 0},
        {"1-13-2025", 0},
        {"1-112-2025", 0},
        {"0-1-2025", 0},
        {"1-0-2025", 0},
        {"1-1-3000", 0},
        {"1-1-99999999999", 0},
        {"99999999999-1-2025", 0},
        {"31-dec-2999", 29991231},
        {"1-jan-1901", 19010101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(parse_date_text(c.typed, def), c.date);
    }
    EXPECT_EQ(parse_date_text("5", 0), 0);  // no default to take month and year from
}

}  // namespace
