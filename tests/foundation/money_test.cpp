/*
 * Checks the conversions between numbers and text for money, counts and quantities, mostly at
 * their edges: rounding halves, digit grouping, the ends of the integer range and values that are
 * not finite. Rupees are rounded to whole paise and clamped before they are formatted, and the
 * parsers clamp as well, so the expected results stay finite even for absurd input. The tests
 * share no state and each compares a table of inputs with exact results.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/numbers.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Money, ToPaise) {
    // Halves round away from zero: 0.125 is 12.5 paise and becomes 13, and -12.345 becomes -1235.
    // Results are held within 9e18 either way, so 9.1e16 rupees gives the same as 9e16, and NaN
    // gives 0.
    struct Case {
        double rupees;
        std::int64_t paise;
    } const cases[] = {
        {0.125, 13},   {-0.125, -13}, {1.005, 100},  // 100.49999999999999: no decimal correction
        {0, 0},        {12.34, 1234}, {-12.345, -1235}, {kNaN, 0},
        {9e16, 9000000000000000000LL}, {9.1e16, 9000000000000000000LL},
        {-9.1e16, -9000000000000000000LL}, {1e300, 9000000000000000000LL},
        {kInf, 9000000000000000000LL}, {-kInf, -9000000000000000000LL},
    };
    for (const auto& c : cases) EXPECT_EQ(to_paise(c.rupees), c.paise) << c.rupees;
}

TEST(Money, FormatPaise) {
    // The blank flag affects zero only; -5 still prints with it set. Commas split off three digits
    // and then pairs, so 123456789 paise is 12,34,567.89. The magnitude of INT64_MIN does not fit
    // in an int64_t, so the sign cannot simply be negated away.
    struct Case {
        std::int64_t paise;
        bool blank;
        const char* text;
    } const cases[] = {
        {0, false, "0.00"},
        {0, true, ""},
        {5, false, "0.05"},
        {-5, true, "(-)0.05"},
        {-123456, false, "(-)1,234.56"},
        {-100000000, false, "(-)10,00,000.00"},
        {123456789, false, "12,34,567.89"},
        {1234567890000LL, true, "12,34,56,78,900.00"},
        {INT64_MAX, false, "92,23,37,20,36,85,47,758.07"},
        {INT64_MIN, false, "(-)92,23,37,20,36,85,47,758.08"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_paise(c.paise, c.blank), c.text) << c.paise;
}

// Every length of the rupee part, at both ends of it: the grouping is written
// into a fixed buffer, so the longest values matter as much as the short.
TEST(Money, FormatPaiseAtEveryDigitCount) {
    // Neighbours such as 99999 and 100000 show where a comma first appears: 999.99 has none and
    // 1,000.00 has one. Further commas come at 6 digits, 8 digits and so on.
    struct Case {
        std::int64_t paise;
        const char* text;
    } const cases[] = {
        {99, "0.99"},
        {900, "9.00"},
        {99999, "999.99"},
        {100000, "1,000.00"},
        {999999, "9,999.99"},
        {1000000, "10,000.00"},
        {9999999, "99,999.99"},
        {10000000, "1,00,000.00"},
        {100000000, "10,00,000.00"},
        {1000000000, "1,00,00,000.00"},
        {99999999999LL, "99,99,99,999.99"},
        {100000000000LL, "1,00,00,00,000.00"},
        {1000000000000000000LL, "10,00,00,00,00,00,00,000.00"},
        {-1000000000000000000LL, "(-)10,00,00,00,00,00,00,000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paise);
        EXPECT_EQ(format_paise(c.paise), c.text);
    }
}

TEST(Money, AmountText) {
    // An amount is blank when it rounds to zero paise: 0.004 vanishes while 0.005 is half a paisa
    // and shows as 0.01. A huge amount prints the clamp of 9e18 paise.
    struct Case {
        double rupees;
        const char* text;
    } const cases[] = {
        {0, ""}, {kNaN, ""}, {0.004, ""}, {0.005, "0.01"}, {1234.5, "1,234.50"}, {-0.5, "(-)0.50"},
        {1e300, "90,00,00,00,00,00,00,000.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(amount_text(c.rupees), c.text) << c.rupees;
}

TEST(Numbers, IntTextAndIndianGrouping) {
    // Same grouping as for money, but with a plain minus sign, no decimals, and zero printed as 0.
    struct Case {
        std::int64_t value;
        const char* text;
    } const cases[] = {
        {0, "0"},         {999, "999"},           {1000, "1,000"},
        {100000, "1,00,000"}, {12345678, "1,23,45,678"}, {1234567, "12,34,567"},
        {-1234, "-1,234"}, {123456789012LL, "1,23,45,67,89,012"},
        {INT64_MAX, "92,23,37,20,36,85,47,75,807"},
        {INT64_MIN, "-92,23,37,20,36,85,47,75,808"},  // outside the promised range, yet sound
    };
    for (const auto& c : cases) EXPECT_EQ(int_text(c.value), c.text) << c.value;
}

TEST(Numbers, FormatQty) {
    // Up to three decimals are kept and trailing zeros dropped, so 3.0004 prints as 3. Exact zero
    // is empty, even with a unit, but 0.0004 prints as 0. The sign does not follow the rounded
    // text: -0.0004 keeps its (-), while -1e-10 loses it.
    struct Case {
        double qty;
        const char* unit;
        const char* text;
    } const cases[] = {
        {0, "", ""},           {0, "kg", ""},          {2.5, "", "2.5"},
        {2.125, "", "2.125"},  {3.0004, "", "3"},      {0.0004, "", "0"},
        {-3, "kg", "(-)3 kg"}, {-2.5, "", "(-)2.5"},   {12, "Nos", "12 Nos"},
        {-1e-10, "", "0"},     {1.9999999999, "", "2"}, {1000000, "", "1000000"},
        {-0.0004, "", "(-)0"}, {1e20, "", "100000000000000000000"},
        {-1e19, "", "(-)10000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_qty(c.qty, c.unit), c.text) << c.qty;
    // Non-finite values print without trouble.
    EXPECT_EQ(format_qty(kInf), "inf");
    EXPECT_EQ(format_qty(-kInf), "(-)inf");
    // The largest double has 309 digits before the point, and all are written out, with no
    // exponent.
    EXPECT_EQ(format_qty(DBL_MAX).size(), 309u);
}

TEST(Numbers, ParseIntClampsInsteadOfOverflowing) {
    // Leading blanks and one sign are accepted, then digits up to the first other byte, so 1e400
    // is 1 and text without digits is 0. The last column is the same input held to the range of
    // int: 2147483648 fits in 64 bits but gives INT_MAX.
    struct Case {
        const char* text;
        std::int64_t value;
        int small;
    } const cases[] = {
        {"", 0, 0},
        {"abc", 0, 0},
        {"10000", 10000, 10000},
        {"  -42xyz", -42, -42},
        {"+7", 7, 7},
        {"12 34", 12, 12},
        {"0009", 9, 9},
        {"-", 0, 0},
        {"9223372036854775807", INT64_MAX, INT_MAX},
        {"9223372036854775808", INT64_MAX, INT_MAX},
        {"-9223372036854775808", INT64_MIN, INT_MIN},
        {"-9223372036854775809", INT64_MIN, INT_MIN},
        {"123456789012345678901234567890", INT64_MAX, INT_MAX},
        {"-123456789012345678901234567890", INT64_MIN, INT_MIN},
        {"2147483648", 2147483648LL, INT_MAX},
        {"-2147483649", -2147483649LL, INT_MIN},
        {"1e400", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_int64(c.text), c.value) << c.text;
        EXPECT_EQ(parse_int(c.text), c.small) << c.text;
    }
}

TEST(Numbers, ParseDoubleIsFiniteAndLocaleFree) {
    // Parsing stops at the first byte that does not fit, so "1,5" is 1 and 0x10 is 0. Overflow
    // gives the largest finite double and underflow gives 0. Exponents too long for an integer
    // must still respect the digits before them: 0.000 stays 0 whatever follows the e.
    struct Case {
        const char* text;
        double value;
    } const cases[] = {
        {"", 0},
        {"x1", 0},
        {"18", 18},
        {" 2.5%", 2.5},
        {"-0.25", -0.25},
        {"+.5", 0.5},
        {"1,5", 1},
        {"1e3", 1000},
        {"inf", 0},
        {"nan", 0},
        {"0x10", 0},
        {"1e400", DBL_MAX},
        {"-1e400", -DBL_MAX},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"1e-400", 0},
        {"0.000e999999999999999999999", 0},
        {"1e99999999999999999999999", DBL_MAX},
        {"0.0001e-99999999999999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_double(c.text), c.value) << c.text;
    // Both clamps in a row: the parser stops at DBL_MAX and the conversion at 9e18 paise.
    EXPECT_EQ(to_paise(parse_double("1e400")), 9000000000000000000LL);
    std::string long_digits(400, '9');
    EXPECT_EQ(parse_double(long_digits), DBL_MAX);
    // This is 1e-401, far below the smallest double, so it becomes 0.
    EXPECT_EQ(parse_double("0." + std::string(400, '0') + "1"), 0);
}

TEST(Numbers, TrimmedDecimal) {
    // places is an upper limit, as zeros after the point are trimmed. Those before it must stay,
    // so 100 with no places is still 100. A negative value that rounds to zero loses its sign:
    // -0.001 gives 0.
    struct Case {
        double value;
        int places;
        const char* text;
    } cases[] = {
        {2.5, 2, "2.5"},    {3.0, 2, "3"},       {-0.001, 2, "0"},      {-0.0, 4, "0"},
        {1234.5678, 2, "1234.57"}, {0.12345, 4, "0.1235"}, {100, 0, "100"}, {-12.10, 4, "-12.1"},
        {1e15, 2, "1000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(trimmed_decimal(c.value, c.places), c.text) << c.value;
}

}  // namespace
