// The statement reader's small parts: the line builder of a page's glyphs, the date and amount
// recognisers, heading words, and the bank and account found in a statement's head text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bank/statement_read.h"

namespace {

// Feeds hand-made glyphs and short texts to the bank statement reader's functions and compares the
// exact results, mostly through tables of named cases. Glyphs from br_glyph go through
// bank::text_lines, and br_lines_text flattens the lines into one string, so that wrong grouping,
// order or piece breaks show in a single comparison. The recognisers write into out-parameters,
// which are compared only where the text is expected to be accepted. The tests share no state and
// can run in any order.
pdf::TextItem br_glyph(double x, double x_end, double y, double size, const std::string& text) {
    pdf::TextItem it;
    it.x = x, it.x_end = x_end, it.y = y, it.size = size, it.text = text;
    return it;
}

// Lines as texts: pieces joined by "|", lines by "\n".
std::string br_lines_text(const std::vector<bank::TextLine>& lines) {
    std::string s;
    for (const bank::TextLine& l : lines) {
        // The bar goes before each piece but the first, so "ab" is one piece and "a|b" two.
        for (std::size_t i = 0; i < l.pieces.size(); ++i) s += (i ? "|" : "") + l.pieces[i].text;
        // Each line ends in a newline, also the last, so a page without lines gives "" and cannot
        // be mistaken for one with an empty line.
        s += "\n";
    }
    return s;
}

// The items stand in content order, which need not be reading order; the name only labels a
// failure.
struct BrLinesCase {
    const char* name;
    std::vector<pdf::TextItem> items;
    const char* expected;
};

// The cases fit a line tolerance of 0.35 x size but at least 1 point: 3.5 at size 10, and 1 rather
// than 0.7 at size 2. In the drifting case d is only 1.5 from c but 4.5 from a, so it starts a new
// line. A piece breaks at a gap of 0.18 x size, which is 9 at size 50: from 5 to 14 breaks, from 5
// to 13.9 joins.
TEST(BrTextLines, GroupsGlyphsIntoLinesAndPieces) {
    const BrLinesCase cases[] = {
        {"empty page", {}, ""},
        {"exactly the tolerance apart stays one line (10 pt: 3.5)",
         {br_glyph(0, 5, 100, 10, "a"), br_glyph(20, 25, 103.5, 10, "b")}, "a|b\n"},
        {"a hair more splits", {br_glyph(0, 5, 100, 10, "a"), br_glyph(20, 25, 103.51, 10, "b")}, "a\nb\n"},
        {"small text has a tolerance of 1 point", {br_glyph(0, 1, 100, 2, "a"), br_glyph(20, 21, 101, 2, "b")}, "a|b\n"},
        {"small text beyond 1 point splits", {br_glyph(0, 1, 100, 2, "a"), br_glyph(20, 21, 101.1, 2, "b")}, "a\nb\n"},
        {"a drifting baseline is cut against the line's first glyph",
         {br_glyph(0, 5, 100, 10, "a"), br_glyph(10, 15, 101.5, 10, "b"), br_glyph(20, 25, 103, 10, "c"),
          br_glyph(30, 35, 104.5, 10, "d")},
         "a|b|c\nd\n"},
        {"an overprint 0.5 apart is kept once", {br_glyph(0, 5, 100, 10, "B"), br_glyph(0.5, 5.5, 100, 10, "B")}, "B\n"},
        {"the same glyph 2 points apart stays twice",
         {br_glyph(0, 5, 100, 10, "B"), br_glyph(2, 7, 100, 10, "B")}, "BB\n"},
        {"two different glyphs at one place are both kept",
         {br_glyph(0, 5, 100, 10, "l"), br_glyph(0, 5, 100, 10, "_")}, "l_\n"},
        {"close glyphs join; a wider gap starts a piece",
         {br_glyph(0, 5, 100, 10, "1"), br_glyph(5.5, 10.5, 100, 10, "2"), br_glyph(11, 16, 100, 10, "3"),
          br_glyph(19, 24, 100, 10, "4")},
         "123|4\n"},
        {"a gap of exactly 0.18 x size starts a piece", {br_glyph(0, 5, 100, 50, "a"), br_glyph(14, 20, 100, 50, "b")},
         "a|b\n"},
        {"a gap just under it joins", {br_glyph(0, 5, 100, 50, "a"), br_glyph(13.9, 20, 100, 50, "b")}, "ab\n"},
        {"content order kept for equal places",
         {br_glyph(0, 5, 100, 10, "x"), br_glyph(0, 5, 100, 10, "y"), br_glyph(0, 5, 100, 10, "z")}, "xyz\n"},
        {"lines come top to bottom, glyphs left to right",
         {br_glyph(50, 55, 200, 10, "d"), br_glyph(0, 5, 200, 10, "c"), br_glyph(9, 14, 100, 10, "b"),
          br_glyph(0, 5, 100, 10, "a")},
         "a|b\nc|d\n"},
    };
    for (const BrLinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(br_lines_text(bank::text_lines(c.items)), c.expected);
    }
}

TEST(BrTextLines, PieceAndLineMeasures) {
    const std::vector<pdf::TextItem> items = {br_glyph(10, 15, 100.6, 10, "2"), br_glyph(4, 9.5, 100, 10, "1"),
                                              br_glyph(30, 36, 100.3, 10, "x")};
    const std::vector<bank::TextLine> lines = bank::text_lines(items);
    // Must stop the test on failure, because the checks below index into the line.
    ASSERT_EQ(lines.size(), 1u);
    // 100.3 is the mean of 100, 100.3 and 100.6, and also their middle value; a computed double is
    // compared with a small margin.
    EXPECT_NEAR(lines[0].y, 100.3, 1e-9);
    ASSERT_EQ(lines[0].pieces.size(), 2u);
    EXPECT_EQ(lines[0].pieces[0].x, 4);
    EXPECT_EQ(lines[0].pieces[0].x_end, 15);
    EXPECT_EQ(lines[0].pieces[0].y, 100);  // the first glyph's
    EXPECT_EQ(lines[0].pieces[0].text, "12");
}

// NaN compares false with everything, so a plain less-than on such coordinates is no valid order
// for std::sort. The line builder has to cope with that and still return something.
TEST(BrTextLines, NumbersThatAreNotNumbersDoNotUpsetIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<pdf::TextItem> items;
    // The four remainders mix good and bad values in many combinations. Only glyph 0 has all four
    // finite, as the next such index would be 3 x 5 x 7 x 2 = 210.
    for (int i = 0; i < 200; ++i)
        items.push_back(br_glyph(i % 3 ? nan : i, i % 5 ? inf : i, i % 7 ? nan : i, i % 2 ? nan : 10, "q"));
    const std::vector<bank::TextLine> lines = bank::text_lines(items);
    std::size_t glyphs = 0;
    for (const auto& l : lines) glyphs += l.pieces.size();
    EXPECT_GT(glyphs, 0u);
    std::vector<pdf::PageText> pages(1);
    pages[0].items = items;
    // The whole reader must also come through, with the lack of transactions as its one problem.
    EXPECT_EQ(bank::read_bank_pdf(pages).problems, std::vector<std::string>{bank::kNoTransactions});
}

// The date is a yyyymmdd number; date and no_year count only when ok is true.
struct BrDateCase {
    const char* text;
    bool ok;
    int date;
    bool no_year;
};

// Numeric dates are read day first, so 03-04-2025 is 3 April. Without a year the date gets 2000
// and no_year is set, and the day is not held against the month: "31 Feb" passes as 20000231,
// while 31-02-2024 is refused. Spaces alone serve only beside a month name with a four-digit year
// or none. A comma inside the day is dropped, so "1,5" is 15.
TEST(BrRecognise, Dates) {
    const BrDateCase cases[] = {
        {"31-12-24", true, 20241231, false},   {"31/12/2024", true, 20241231, false},
        {"31.12.2024", true, 20241231, false}, {"2024-12-31", true, 20241231, false},
        {"31 12 2024", false, 0, false},       {"01-Apr-2025", true, 20250401, false},
        {"1 April 2025", true, 20250401, false}, {"01-APR-25", true, 20250401, false},
        {"01 Apr 25", false, 0, false},        {"12-Jan 2024", true, 20240112, false},
        {"1 Apr", true, 20000401, true},       {"01-Apr", true, 20000401, true},
        {"31 Feb", true, 20000231, true},      {"31-02-2024", false, 0, false},
        {"15-13-2024", false, 0, false},       {"15-01-1989", false, 0, false},
        {"12/03/2024 10:30", false, 0, false}, {"Jan 12, 2024", false, 0, false},
        {"03-04-2025", true, 20250403, false}, {"Sept", false, 0, false},
        {"05 Sept 2025", true, 20250905, false}, {"1,5-Apr-2025", true, 20250415, false},
        {"--05//04//2025", true, 20250405, false}, {"", false, 0, false},
        {"1-2-3-4", false, 0, false},          {"99999999999-Apr-2025", false, 0, false},
    };
    for (const BrDateCase& c : cases) {
        SCOPED_TRACE(c.text);
        // No expected date is -1, so a parser that accepts a text without setting the date is
        // noticed.
        int date = -1;
        bool no_year = false;
        EXPECT_EQ(bank::parse_stmt_date(c.text, date, no_year), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(no_year, c.no_year);
    }
}

// The side is 1 for credit, -1 for debit and 0 when the text does not tell.
struct BrAmountCase {
    const char* text;
    bool ok;
    std::int64_t paise;
    int side;
};

// Sign and side are separate results. A minus or brackets make the paise negative and the side -1,
// while a Dr suffix sets the side and leaves the paise positive; in "(500.00)Cr" the suffix
// decides the side. One or two decimals are required, so "12.5" is 1250 paise and "1,234" is
// refused. Huge amounts stop at 9 x 10^18, which still fits 64 bits.
TEST(BrRecognise, Amounts) {
    const BrAmountCase cases[] = {
        {"1,23,456.78", true, 12345678, 0},
        {"123456.78", true, 12345678, 0},
        {"Rs.500.00Cr", true, 50000, 1},
        {"(500.00)", true, -50000, -1},
        {"-500.00", true, -50000, -1},
        {"500.00", true, 50000, 0},
        {"12.5", true, 1250, 0},
        {"1,234", false, 0, 0},
        {"12.345", false, 0, 0},
        {"1,234.00 Cr", false, 0, 0},
        {"1,234.00Cr", true, 123400, 1},
        {"1,234.00(Dr)", true, 123400, -1},
        {"1,234.00cr.", true, 123400, 1},
        {"INR 500.00", false, 0, 0},
        {"INR500.00", true, 50000, 0},
        {"\xE2\x82\xB9" "1,000.00", true, 100000, 0},
        {"0.00", true, 0, 0},
        {"(500.00)Cr", true, -50000, 1},
        {"()", false, 0, 0},
        {"(", false, 0, 0},
        {"-", false, 0, 0},
        {"Cr", false, 0, 0},
        {".50", false, 0, 0},
        {"1.2.3", false, 0, 0},
        {"12.3,4", false, 0, 0},
        {"99999999999999999999999999.99", true, 9'000'000'000'000'000'000LL, 0},
        {"-99999999999999999999999999.99", true, -9'000'000'000'000'000'000LL, -1},
    };
    for (const BrAmountCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t paise = -1;
        // 9 is no valid side, so an accepted text that leaves it unset fails.
        int side = 9;
        EXPECT_EQ(bank::parse_stmt_amount(c.text, paise, side), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(paise, c.paise);
        EXPECT_EQ(side, c.side);
    }
}

// The blank marks match as whole texts in either case: a space before the dash or a dot after
// "nil" spoils the match. "0" is blank, but "0.00" is an amount, and so is not.
TEST(BrRecognise, BlankAmountsAndHeadingWords) {
    for (const char* t : {"-", "--", "NA", "n/a", "Nil", ".", "0", "CR", "dr"}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(bank::is_blank_amount(t));
    }
    for (const char* t : {"0.00", " -", "00", "nil.", ""}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(bank::is_blank_amount(t));
    }
    for (const char* t : {"Date", "Narration", "Chq./Ref.No.", "Withdrawal", "Amt.", "(Cr)", "Balance:", "S.No.", "Txn", "Chq.No.", "CHQ.NO"}) {
        SCOPED_TRACE(t);
        // Three words of the list are expected to be refused and the others accepted. The
        // std::string makes this compare characters instead of pointers.
        EXPECT_EQ(bank::is_heading_word(t), std::string(t) != "Chq./Ref.No." && std::string(t) != "Amt." &&
                                                std::string(t) != "(Cr)");
    }
}

struct BrHeadCase {
    const char* name;
    const char* head;
    const char* ifsc;
    const char* account;
    const char* bank;
};

// The IFSC is found with or without a label, but only in capitals and standing alone. Its first
// four letters give the bank; an unknown prefix keeps the code and leaves the bank empty. The
// account stays text, so leading zeros and masking letters survive.
TEST(BrRecognise, BankAndAccountFromTheHead) {
    const BrHeadCase cases[] = {
        {"IFSC and bank", "Branch PUNE\nIFSC Code : SBIN0001234\n", "SBIN0001234", "", "State Bank of India"},
        {"small letters are no IFSC", "IFSC sbin0001234\n", "", "", ""},
        {"glued to more letters", "IFSCSBIN0001234\nXSBIN00012345\n", "", "", ""},
        {"masked account", "A/c No. : XXXXXXXX4321\n", "", "XXXXXXXX4321", ""},
        {"leading zeros kept", "Account Number 000012345678\n", "", "000012345678", ""},
        {"small letters of a label", "acct no 12345678\n", "", "12345678", ""},
        {"no label: the first long number", "Customer 1234567890 Phone 9876543210\n", "", "1234567890", ""},
        {"unknown prefix", "IFSC: ABCD0123456 A/C NO: 55555555\n", "ABCD0123456", "55555555", ""},
        {"Kotak", "KKBK0000958 Account No. 4512345678\n", "KKBK0000958", "4512345678", "Kotak Mahindra Bank"},
    };
    for (const BrHeadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh statement for each case, so that a field not found is empty rather than left
        // from the case before.
        bank::BankStatement st;
        bank::find_bank_account(c.head, st);
        EXPECT_EQ(st.ifsc, c.ifsc);
        EXPECT_EQ(st.account, c.account);
        EXPECT_EQ(st.bank, c.bank);
    }
}

}  // namespace
