/*
 * Checks the calculator's parser and its result formatter without the App around them. Tables of
 * inputs go through calculate(), which returns success and fills a value and an error text; one
 * table holds expected values, the other exact messages. Further cases fix what the value holds
 * after a failure and how deep nesting may go. The last table covers calc_result_text(), which
 * turns a value into display text.
 */
#include "app/calculate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Good {
    const char* text;
    double value;
};

TEST(Calculate, Values) {
    // After + or - a percentage is taken of the running value: 1200*3+18% is 3600 + 648 = 4248,
    // and 100+10%+10% is 110 + 11 = 121. Alone or as a factor it is a plain hundredth, so 200*18%
    // is 36. Commas are skipped wherever they stand.
    const Good cases[] = {
        {"1200*3+18%", 4248},
        {"1200-10%", 1080},
        {"1200+18%", 1416},
        {"18%", 0.18},
        {"200 x 18%", 36},
        {"200X18%", 36},
        {"200*18%", 36},
        {"1,00,000/4", 25000},
        {"12,34,567.50 + 0.50", 1234568},
        {"1,00,000 + 1,000", 101000},
        {"  42  ", 42},
        {"\t7\r\n", 7},
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"-5+2", -3},
        {"+5", 5},
        {"--5", 5},
        {"-18%", -0.18},
        {"100-(10)%", 90},
        {"(100+100)%", 2},
        {"1000/50%", 2000},          // a divisor with the mark is a hundredth
        {"100*2+10%", 220},          // the mark applies to the running value
        {"100+10%+10%", 121},
        {"500+75", 575},
        {"1.2.3", 1.2},              // like atof: the number ends at the second point
        {".5*2", 1},
        {"10 %", 0.1},
        {"10,%", 0.1},
        {"2*3%", 0.06},
        {"5%*2", 0.1},               // after a multiplication the term has no mark
        {"999999999999999", 999999999999999.0},
        {"-999999999999999", -999999999999999.0},
    };
    for (const auto& c : cases) {
        double v = -1;
        // Starts non-empty, so a success that leaves an old message behind fails.
        std::string err = "stale";
        EXPECT_TRUE(calculate(c.text, v, err)) << c.text << ": " << err;
        EXPECT_EQ(err, "") << c.text;
        // The tolerance is relative above 1 and absolute below it, so it suits both 0.06 and
        // 999999999999999.
        EXPECT_NEAR(v, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.text;
    }
}

struct Bad {
    const char* text;
    const char* error;
};

TEST(Calculate, Errors) {
    // The limit lies between 999999999999999, accepted above, and 1000000000000000, refused here.
    // An unexpected character is quoted whole, even when it takes several bytes as ₹ does.
    const Bad cases[] = {
        {"", "Type a calculation, e.g. 1200*3+18%"},
        {"   ", "Type a calculation, e.g. 1200*3+18%"},
        {"1/0", "Cannot divide by zero"},
        {"1/0%", "Cannot divide by zero"},
        {"5/(2-2)", "Cannot divide by zero"},
        {"(5+2", "Missing )"},
        {"((5)", "Missing )"},
        {"5+", "Incomplete calculation"},
        {"5*", "Incomplete calculation"},
        {"-", "Incomplete calculation"},
        {"5#", "Unexpected '#'"},
        {"5 # 3", "Unexpected '#'"},
        {"abc", "Unexpected 'a'"},
        {"5)", "Unexpected ')'"},
        {"1e5", "Unexpected 'e'"},
        {"₹500", "Unexpected '₹'"},
        {"1000000000000000", "Too large - the calculator works up to 1,000 lakh crore"},
        {"-1000000000000000", "Too large - the calculator works up to 1,000 lakh crore"},
        {"99999999*99999999", "Too large - the calculator works up to 1,000 lakh crore"},
        // The last error met wins.
        {"(1/0", "Missing )"},
        {"1/0+#", "Unexpected '#'"},
    };
    for (const auto& c : cases) {
        double v = 0;
        std::string err;
        EXPECT_FALSE(calculate(c.text, v, err)) << c.text;
        EXPECT_EQ(err, c.error) << c.text;
    }
}

// Callers must go by the return value, not by v. The failed division counts as 0, so 1/0+7 leaves
// 7.
TEST(Calculate, ValueIsSetEvenOnError) {
    double v = 0;
    std::string err;
    EXPECT_FALSE(calculate("(2+3", v, err));
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(calculate("1/0+7", v, err));
    EXPECT_EQ(v, 7);
}

// Brackets and signs are both limited, but 50 nested brackets must still work.
TEST(Calculate, DeepNestingIsRefusedNotFatal) {
    double v = 0;
    std::string err;
    EXPECT_FALSE(calculate(std::string(100000, '(') + "1", v, err));
    EXPECT_EQ(err, "Too many brackets or signs");
    EXPECT_FALSE(calculate(std::string(100000, '-') + "1", v, err));
    EXPECT_EQ(err, "Too many brackets or signs");
    EXPECT_TRUE(calculate(std::string(50, '(') + "1" + std::string(50, ')'), v, err)) << err;
}

TEST(Calculate, ResultText) {
    // At most two decimals, without trailing zeros or a minus before zero. 1.005 gives "1" because
    // the nearest double lies just below it.
    const std::pair<double, const char*> cases[] = {
        {4248, "4248"}, {0.18, "0.18"}, {2.5, "2.5"}, {-0.001, "0"}, {-0.004, "0"},
        {0, "0"}, {-12.345, "-12.35"}, {1.005, "1"}, {100, "100"}, {999999999999999.0, "999999999999999"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(calc_result_text(v), text) << v;
}

}  // namespace
