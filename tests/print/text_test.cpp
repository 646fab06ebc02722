// Text placement on a recording vector page, wrapping, the page frame and
// amounts in words (also against python3-num2words' Indian English).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "print/layouts/text.h"
#include "tests/print/outside.h"
#include "tests/print/recorder.h"

using namespace prt;

using printtest::Recorder;

// The room for text is the box width less 2 points. A text that doesn't fit loses characters from
// its end until what is left fits together with "..". Every call below appends one entry to
// p.texts, so the indexes follow the order of the calls.
TEST(TextInBox, FitsShortensAndAligns) {
    Recorder p;
    // "Total" in bold at 10 points is 23.89 wide.
    text_in_box(p, 100, 50, 25.89, "Total", true, 10, 'l');       // exactly w - 2: whole
    // The room is 23.88 here. Dropping only the "l" doesn't help, as "Tota.." is wider than
    // "Total" itself, so the cut goes on to "Tot..".
    text_in_box(p, 100, 50, 25.88, "Total", true, 10, 'l');       // a little less: shortened
    text_in_box(p, 100, 50, 50, "Total", true, 10, 'r');
    text_in_box(p, 100, 50, 50, "Total", true, 10, 'c');
    // The room is negative, so even an empty text counts as too wide. The shortening has to stop
    // once nothing is left to remove, and the dots are still drawn.
    text_in_box(p, 100, 50, 1, "", false, 10, 'l');               // no room even for nothing
    // Cutting one byte at a time would leave "ab\xC3.." (measured narrower, 19.46).
    text_in_box(p, 0, 0, 2 + 20, "ab\xC3\xA9x", false, 10, 'l');
    // An assertion, not an expectation, because the indexing below needs all six entries.
    ASSERT_EQ(p.texts.size(), 6u);
    EXPECT_EQ(p.texts[0].text, "Total");
    EXPECT_DOUBLE_EQ(p.texts[0].x, 101);
    EXPECT_EQ(p.texts[1].text, "Tot..");
    EXPECT_NEAR(p.texts[2].x, 100 + 50 - 23.89 - 1, 1e-9);  // ends 1 point inside the right edge
    EXPECT_NEAR(p.texts[3].x, 100 + (50 - 23.89) / 2, 1e-9);  // centred on the full width
    EXPECT_EQ(p.texts[4].text, "..");
    EXPECT_EQ(p.texts[5].text, "ab..");  // the accented letter's two bytes went together
    EXPECT_TRUE(p.texts[0].bold);
}

TEST(TextInBox, Columns) {
    Recorder p;
    // Column i lies between bounds[i] and bounds[i + 1], so three rules make two columns and
    // column 1 runs from 130 to 230.
    const std::vector<double> bounds = {30, 130, 230};
    const std::vector<char> aligns = {'l', 'r'};
    // A negative index stands for a column that is left out: nothing is drawn, and the measuring
    // count stays at zero too.
    column_text(p, bounds, aligns, -1, 10, "left out", false, 9);
    EXPECT_EQ(p.texts.size(), 0u);
    EXPECT_EQ(p.measured, 0);
    column_text(p, bounds, aligns, 0, 10, "a", false, 9);          // 3 right of the left rule
    column_text(p, bounds, aligns, 1, 10, "a", false, 9);          // own letter: right
    column_text(p, bounds, aligns, 1, 10, "a", false, 9, true, 'l');  // given letter wins
    cell_text(p, bounds, 1, 20, "a", true, 'r');
    ASSERT_EQ(p.texts.size(), 4u);
    // An "a" is 0.556 of the type size wide, 5.004 points at size 9, so the right-aligned one
    // starts at 230 - 3 - 5.004 = 221.996.
    const double a9 = 0.556 * 9;
    EXPECT_DOUBLE_EQ(p.texts[0].x, 33);
    EXPECT_NEAR(p.texts[1].x, 230 - 3 - a9, 1e-9);  // 3 left of the right rule
    EXPECT_DOUBLE_EQ(p.texts[2].x, 133);
    EXPECT_TRUE(p.texts[2].italic);
    // cell_text is given no size; it draws at its own 7.6 points, with the same 3 point inset as
    // column_text.
    EXPECT_DOUBLE_EQ(p.texts[3].size, 7.6);
    EXPECT_NEAR(p.texts[3].x, 230 - 3 - 0.556 * 7.6, 1e-9);
}

// A text wrapped at a width at 10 points, and the lines it should give.
struct WrapCase {
    const char* name;
    std::string text;
    double width;
    // An empty list means that no line at all comes back, not one blank line.
    std::vector<std::string> want;
};

TEST(WrapText, Lines) {
    PdfPage p;
    // Measured rather than written as a number, so the cases sit right at the limit: exactly this
    // width holds both words, and 0.01 less splits them.
    const double ab = p.text_width("ab ab", false, 10);
    // Only blanks separate words. A word wider than the column is kept whole and overhangs, and a
    // tab is an ordinary character of its word.
    const WrapCase cases[] = {
        {"empty", "", 100, {}},
        {"blanks only", "   ", 100, {}},
        {"runs of blanks count as one", "  ab  ab ", ab, {"ab ab"}},
        {"no room for both", "ab ab", ab - 0.01, {"ab", "ab"}},
        {"wide word whole", "abcdefghijkl", 5, {"abcdefghijkl"}},
        {"tab inside a word", "a\tb c", 1, {"a\tb", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrap_text(p, c.text, c.width, false, 10), c.want);
    }
}

// Unlike wrap_text, column_lines breaks a word that is too wide, and hands back a text that
// already fits with its blanks untouched.
TEST(WrapText, ColumnLinesFitEveryLine) {
    PdfPage p;
    const double ab = p.text_width("ab ab", false, 10), abc = p.text_width("abc", false, 10);
    const WrapCase cases[] = {
        {"empty", "", 100, {}},
        {"a text that fits stays as it is", "  ab  ab ", 100, {"  ab  ab "}},
        {"wrapped at blanks", "ab ab", ab - 0.01, {"ab", "ab"}},
        {"a wide word broken between characters", "abcdefgh ab", abc, {"abc", "def", "gh", "ab"}},
        {"accented letters stay whole", "\xC3\xA9\xC3\xA9\xC3\xA9", p.text_width("\xC3\xA9", false, 10) * 2,
         {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"a character wider than the column", "ab", 1, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = column_lines(p, c.text, c.width, false, 10);
        EXPECT_EQ(lines, c.want);
        // The case of width 1 is left out because its lines can't fit: each line takes at least
        // one character, however wide, or the breaking would never get to the end.
        if (c.width > 1) {
            for (const std::string& line : lines) EXPECT_LE(p.text_width(line, false, 10), c.width) << line;
        }
    }
}

// Column 1 is 30 points wide, so an inset of 1.5 on both sides leaves 27 points and an inset of 3
// leaves 24.
TEST(TextInBox, FittedColumnsShrinkTheTextBeforeCuttingIt) {
    const std::vector<double> bounds = {30, 60, 90};
    const std::vector<char> aligns = {'l', 'r'};
    const std::string amount = "1,23,456.00";  // 43.32 wide at 8.2 points
    // With column_text's inset and no smaller size it draws what column_text draws.
    Recorder a, b;
    column_text(a, bounds, aligns, 1, 10, amount, true, 8.2);
    fitted_column_text(b, bounds, aligns, 1, 10, amount, true, 8.2, 3, 8.2);
    EXPECT_EQ(a.content, b.content);
    EXPECT_EQ(b.texts.at(0).text, "1,23,..");

    struct Case {
        const char* name;
        std::string text;
        // The inset is kept clear at both rules; min_size is the limit below which the text is cut
        // instead of shrunk.
        double inset, min_size;
        std::string want;
        // The size scales by room over width: 8.2 * 27 / 43.32 is about 5.11, still above the
        // least size of 5. At 7 points the amount would be about 37 wide, so that case has to be
        // cut.
        double size;
    } cases[] = {
        {"shrunk to the room", amount, 1.5, 5, amount, 8.2 * 27 / a.text_width(amount, true, 8.2)},
        {"a text that fits keeps its size", "1.00", 1.5, 5, "1.00", 8.2},
        {"no smaller than the least size, then cut", amount, 1.5, 7, "1,23,4..", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder p;
        fitted_column_text(p, bounds, aligns, 1, 10, c.text, true, 8.2, c.inset, c.min_size);
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0].text, c.want);
        EXPECT_NEAR(p.texts[0].size, c.size, 1e-9);
        // Right-aligned, inset points inside the right rule, and inside the left one.
        const double w = p.text_width(p.texts[0].text, true, p.texts[0].size);
        EXPECT_NEAR(p.texts[0].x + w, 90 - c.inset, 1e-9);
        // The shrunk amount fills the room exactly and starts at 61.5, so the tolerance absorbs
        // rounding.
        EXPECT_GE(p.texts[0].x, 60 + c.inset - 1e-9);
    }
}

TEST(PageFrame, FourLines) {
    PdfPage p;
    // The page measures y from the top and the content from the bottom, so the height decides the
    // numbers below: the top at 10 becomes 100 - 10 = 90, and the bottom at 10 + 20 becomes 70.
    p.height = 100;
    page_frame(p, 10, 50, 20);
    EXPECT_EQ(p.content,
              "0.70 w 30.00 90.00 m 80.00 90.00 l S\n"
              "0.70 w 30.00 70.00 m 80.00 70.00 l S\n"
              "0.70 w 30.00 90.00 m 30.00 70.00 l S\n"
              "0.70 w 80.00 90.00 m 80.00 70.00 l S\n");
}

// The sign is dropped, and the paise part appears only when it isn't zero: 10500 is 105 rupees
// with no "and". INT64_MIN has no positive counterpart in int64_t, so its magnitude can't be had
// by plain negation.
TEST(AmountInWords, Examples) {
    struct Case {
        int64_t paise;
        const char* want;
    } cases[] = {
        {123456789090LL, "Indian Rupees One Hundred Twenty Three Crore Forty Five Lakh Sixty Seven "
                          "Thousand Eight Hundred Ninety and Ninety paise Only"},
        {1234567890, "Indian Rupees One Crore Twenty Three Lakh Forty Five Thousand Six Hundred "
                     "Seventy Eight and Ninety paise Only"},
        {10500, "Indian Rupees One Hundred Five Only"},
        {0, "Indian Rupees Zero Only"},
        {-150, "Indian Rupees One and Fifty paise Only"},
        {50, "Indian Rupees Zero and Fifty paise Only"},
        {100LL * 10000000 * 100, "Indian Rupees One Hundred Crore Only"},
        {1000LL * 10000000 * 100, "Indian Rupees One Thousand Crore Only"},
        // The crore count of 1,000 and more is spelled with its own groups.
        {INT64_MIN, "Indian Rupees Nine Hundred Twenty Two Crore Thirty Three Lakh Seventy Two "
                    "Thousand Thirty Six Crore Eighty Five Lakh Forty Seven Thousand Seven Hundred "
                    "Fifty Eight and Eight paise Only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paise);
        EXPECT_EQ(amount_in_words(c.paise), c.want);
    }
    EXPECT_EQ(number_words(20), "Twenty");
    EXPECT_EQ(number_words(100000), "One Lakh");
    EXPECT_EQ(number_words(100000000), "Ten Crore");
    // Zero gives no words here, while an amount of zero still reads "Zero".
    EXPECT_EQ(words_below_100(0), "");
    EXPECT_EQ(words_below_100(99), "Ninety Nine");
}

// num2words writes "and" after a hundred, commas between groups and hyphens
// inside tens; with those taken out the words must be ours.
TEST(AmountInWordsOutside, AgreesWithNum2words) {
    const char* py = "/usr/bin/python3";
    if (printtest::run(std::string(py) + " -c 'import num2words'").status != 0)
        GTEST_SKIP() << "python3-num2words is not installed";
    // The values lie around the changes of group (thousand, lakh, crore) and stay below 1,000
    // crore.
    const int64_t numbers[] = {1,        7,         10,        11,         19,        20,
                               21,       99,        100,       101,        110,       999,
                               1000,     1001,      10010,     99999,      100000,    100001,
                               250075,   999999,    1000000,   9999999,    10000000,  10000001,
                               12345678, 99999999,  100000000, 123456789,  900000001, 1000000000,
                               1010101010, 9999999999};
    // Python accepts the comma left after the last number. One run prints a line for each number,
    // in this order.
    std::string list;
    for (int64_t n : numbers) list += std::to_string(n) + ",";
    auto r = printtest::run(std::string(py) +
                            " -c 'import sys\nfrom num2words import num2words\nfor n in [" + list +
                            "]: print(num2words(n, lang=\"en_IN\"))'");
    ASSERT_EQ(r.status, 0) << r.output;
    std::istringstream lines(r.output);
    auto norm = [](std::string s) {
        std::string out;
        for (char c : s) {
            // tolower is undefined for negative values other than EOF, hence the cast to unsigned
            // char first.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (c == '-') c = ' ';
            if (c != ',') out += c;
        }
        // Each " and " becomes a single blank, which keeps the words on both sides apart: "one
        // hundred and five" turns into "one hundred five".
        size_t at;
        while ((at = out.find(" and ")) != std::string::npos) out.replace(at, 5, 1, ' ');
        return out;
    };
    for (int64_t n : numbers) {
        std::string theirs;
        ASSERT_TRUE(std::getline(lines, theirs));
        EXPECT_EQ(norm(number_words(n)), norm(theirs)) << n;
        // Whole rupees leave no paise part, so only the fixed words at the start and end are
        // added.
        EXPECT_EQ(norm(amount_in_words(n * 100)), "indian rupees " + norm(theirs) + " only") << n;
    }
}
