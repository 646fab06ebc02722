// read_bank_pdf on statement pages made by hand: which lines are rows, their dates and amounts,
// money in or out and the balance check, opening rows, the order of the statement, missing
// years, narration lines above and below a date line, the head text, figures beyond the money
// limit and narrations of a megabyte.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bank/statement_read.h"
#include "tests/bank/br_pages.h"

namespace {

using brtest::br_at;
using brtest::br_right;

// A page of a two-column statement: date at 36, narration at 100, withdrawal ending at 420,
// deposit ending at 480, balance ending at 560.
struct BrSheet {
    brtest::Page p;
    double y = 120;

    BrSheet() { p.line(60, {br_at(36, "Date"), br_at(100, "Narration"), br_right(420, "Withdrawal"), br_right(480, "Deposit"), br_right(560, "Balance")}); }

    BrSheet& row(const std::string& date, const std::string& narration, const std::string& out, const std::string& in,
                 const std::string& balance) {
        p.add(y, br_at(36, date));
        if (!narration.empty()) p.add(y, br_at(100, narration));
        if (!out.empty()) p.add(y, br_right(420, out));
        if (!in.empty()) p.add(y, br_right(480, in));
        if (!balance.empty()) p.add(y, br_right(560, balance));
        y += 14;
        return *this;
    }

    bank::BankStatement read() const { return bank::read_bank_pdf({p.page}); }
};

std::vector<std::int64_t> br_amounts(const bank::BankStatement& st) {
    std::vector<std::int64_t> out;
    for (const auto& t : st.txns) out.push_back(t.amount);
    return out;
}

std::vector<int> br_dates(const bank::BankStatement& st) {
    std::vector<int> out;
    for (const auto& t : st.txns) out.push_back(t.date);
    return out;
}

std::string br_balance_note(const std::string& change) {
    return std::string(bank::kBalanceNotePrefix) + change + bank::kBalanceNoteEnd;
}

TEST(BrRead, NothingDatedGivesOnlyTheProblem) {
    brtest::Page p;
    p.line(50, {br_at(36, "Statement of account")}).line(70, {br_at(36, "Balance 1,000.00")});
    p.line(90, {br_at(36, "05-04-2025 NEFT without any amount")});
    const bank::BankStatement st = bank::read_bank_pdf({p.page});
    EXPECT_EQ(st.problems, std::vector<std::string>{bank::kNoTransactions});
    EXPECT_TRUE(st.txns.empty());
    EXPECT_EQ(st.from_date, 0);
    EXPECT_EQ(st.to_date, 0);
    EXPECT_EQ(st.account, "");
    EXPECT_FALSE(st.has_opening);
    EXPECT_TRUE(bank::read_bank_pdf({}).problems == std::vector<std::string>{bank::kNoTransactions});
}

struct BrLineCase {
    const char* name;
    std::vector<brtest::Cell> cells;
    int date;  // 0: no row
    std::int64_t amount;
    std::int64_t balance;
    const char* narration;
};

TEST(BrRead, WhichLinesAreRows) {
    const BrLineCase cases[] = {
        {"serial, date, value date, narration, amount, balance",
         {br_at(20, "1"), br_at(36, "05/04/2025"), br_at(80, "05/04/2025"), br_at(130, "NEFT TO RAMESH"), br_right(420, "5,000.00"),
          br_right(560, "12,000.00")},
         20250405, 500000, 1200000, "NEFT TO RAMESH"},
        {"a date in three words", {br_at(36, "05 Apr 2025 CASH"), br_right(480, "100.00")}, 20250405, 10000, 0, "CASH"},
        {"a date at the fourth word", {br_at(20, "A B C 05-04-2025 CASH"), br_right(480, "100.00")}, 20250405, 10000, 0, "CASH"},
        {"a date at the fifth word is none", {br_at(20, "A B C D 05-04-2025 CASH"), br_right(480, "100.00")}, 0, 0, 0, ""},
        {"a long reference first stops the search", {br_at(20, "UTR1234567890123456 05-04-2025"), br_right(480, "1.00")}, 0, 0, 0, ""},
        {"a word of letters first stops it", {br_at(20, "Total 05-04-2025"), br_right(480, "1.00")}, 0, 0, 0, ""},
        {"a date right of the page's middle is none", {br_at(300, "05-04-2025 CASH"), br_right(480, "1.00")}, 0, 0, 0, ""},
        {"a trailing hyphen after a day and month", {br_at(36, "05-Apr-"), br_at(100, "CASH"), br_right(480, "1.00")}, 20000405, 100, 0, "CASH"},
        {"Cr written apart from the amount", {br_at(36, "05-04-2025 CASH"), br_right(470, "100.00"), br_at(474, "Cr")}, 20250405, 10000, 0, "CASH"},
        {"Dr written apart from the amount", {br_at(36, "05-04-2025 CASH"), br_right(470, "100.00"), br_at(474, "DR.")}, 20250405, -10000, 0, "CASH"},
        {"a value date of two words", {br_at(36, "05-04-2025 06 Apr CASH"), br_right(480, "1.00")}, 20250405, 100, 0, "CASH"},
    };
    for (const BrLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        bank::set_year_clock([] { return 2000; });
        brtest::Page p;
        for (const brtest::Cell& cell : c.cells) p.add(100, cell);
        const bank::BankStatement st = bank::read_bank_pdf({p.page});
        bank::set_year_clock({});
        if (c.date == 0) {
            EXPECT_TRUE(st.txns.empty());
            continue;
        }
        ASSERT_EQ(st.txns.size(), 1u);
        EXPECT_EQ(st.txns[0].date, c.date);
        EXPECT_EQ(st.txns[0].narration, c.narration);
        EXPECT_EQ(st.txns[0].has_balance, c.balance != 0);
        EXPECT_EQ(st.txns[0].balance, c.balance);
        // A lone row's direction is its Cr or Dr, else a guess with the note.
        EXPECT_EQ(st.txns[0].amount, c.amount);
    }
}

TEST(BrRead, TwoColumnsFollowTheBalance) {
    BrSheet s;
    s.row("01-04-2025", "NEFT SHARMA", "", "1,000.00", "11,000.00")
        .row("02-04-2025", "ATM CASH", "500.00", "", "10,500.00")
        .row("03-04-2025", "CHQ DEPOSIT", "", "2,000.00", "12,500.00")
        .row("04-04-2025", "SMS CHARGES", "100.00", "", "12,400.00");
    const bank::BankStatement st = s.read();
    EXPECT_EQ(br_amounts(st), (std::vector<std::int64_t>{100000, -50000, 200000, -10000}));
    EXPECT_EQ(st.checked_rows, 3);
    EXPECT_EQ(st.mismatch_rows, 0);
    EXPECT_TRUE(st.has_opening);
    EXPECT_EQ(st.opening, 1000000);
    EXPECT_EQ(st.closing, 1240000);
    EXPECT_EQ(st.from_date, 20250401);
    EXPECT_EQ(st.to_date, 20250404);
    EXPECT_TRUE(st.problems.empty());
    for (const auto& t : st.txns) EXPECT_EQ(t.note, "");
}

TEST(BrRead, ZeroInTheOtherColumnAndTheOtherColumnsFigure) {
    BrSheet s;
    s.row("01-04-2025", "NEFT SHARMA", "0.00", "1,000.00", "11,000.00")
        .row("02-04-2025", "TWO FIGURES", "100.00", "500.00", "11,500.00")
        .row("03-04-2025", "NO CHANGE", "0.00", "0.00", "11,500.00");
    const bank::BankStatement st = s.read();
    ASSERT_EQ(st.txns.size(), 3u);
    EXPECT_EQ(st.txns[1].amount, 50000);  // the balance shows the deposit was the real amount
    EXPECT_EQ(st.txns[1].note, "");       // the mark of two figures never reaches the caller
    EXPECT_EQ(st.txns[2].amount, 0);
    EXPECT_TRUE(st.txns[2].has_balance);
    EXPECT_EQ(st.checked_rows, 1);
}

TEST(BrRead, BalanceNotesAndTheirProblem) {
    BrSheet s;
    s.row("01-04-2025", "NEFT SHARMA", "", "1,000.00", "11,000.00")
        .row("02-04-2025", "WRONG FIGURE", "100.00", "", "10,000.00")
        .row("03-04-2025", "CHQ DEPOSIT", "", "500.00", "10,500.00")
        .row("04-04-2025", "ATM CASH", "200.00", "", "10,300.00")
        .row("05-04-2025", "NO CHANGE", "", "50.00", "10,300.00");
    const bank::BankStatement st = s.read();
    ASSERT_EQ(st.txns.size(), 5u);
    EXPECT_EQ(st.txns[1].note, br_balance_note("1,000.00"));
    EXPECT_EQ(st.txns[1].amount, -10000);  // placed by the withdrawal column
    EXPECT_EQ(st.txns[4].note, br_balance_note(""));
    EXPECT_EQ(st.txns[4].amount, 5000);
    EXPECT_EQ(st.mismatch_rows, 2);
    EXPECT_EQ(st.checked_rows, 2);
    EXPECT_EQ(st.problems, std::vector<std::string>{"2 row(s) where the balance does not follow - check them"});
    EXPECT_EQ(st.closing, 1030000);
}

TEST(BrRead, CrOrDrDecideRowsWithoutABalance) {
    brtest::Page p;
    p.line(100, {br_at(36, "01-04-2025 SALARY"), br_right(470, "500.00"), br_at(474, "Cr")});
    p.line(114, {br_at(36, "02-04-2025 RENT"), br_right(470, "200.00"), br_at(474, "Dr")});
    p.line(128, {br_at(36, "03-04-2025 FEE"), br_right(470, "(50.00)")});
    const bank::BankStatement st = bank::read_bank_pdf({p.page});
    EXPECT_EQ(br_amounts(st), (std::vector<std::int64_t>{50000, -20000, -5000}));
    EXPECT_FALSE(st.has_opening);
    EXPECT_EQ(st.opening, 0);
    EXPECT_EQ(st.closing, 25000);
    for (const auto& t : st.txns) EXPECT_EQ(t.note, "");

    brtest::Page bare;
    bare.line(100, {br_at(36, "01-04-2025 SALARY"), br_right(470, "500.00")});
    bare.line(114, {br_at(36, "02-04-2025 RENT"), br_right(470, "200.00")});
    const bank::BankStatement guessed = bank::read_bank_pdf({bare.page});
    EXPECT_EQ(br_amounts(guessed), (std::vector<std::int64_t>{50000, 20000}));
    for (const auto& t : guessed.txns) EXPECT_EQ(t.note, bank::kDirectionNote);
}

// One amount column with Cr or Dr beside each amount and a balance: the first row has no
// earlier balance, so its own Cr decides it (the column centres cannot, all amounts share one).
TEST(BrRead, FirstRowOfOneAmountColumnTakesItsCr) {
    brtest::Page p;
    p.line(100, {br_at(36, "01-04-2025 NEFT SHARMA"), br_right(420, "1,000.00"), br_at(424, "Cr"), br_right(560, "11,000.00")});
    p.line(114, {br_at(36, "02-04-2025 ATM CASH"), br_right(420, "500.00"), br_at(424, "Dr"), br_right(560, "10,500.00")});
    p.line(128, {br_at(36, "03-04-2025 INTEREST"), br_right(420, "200.00"), br_at(424, "Cr"), br_right(560, "10,700.00")});
    const bank::BankStatement st = bank::read_bank_pdf({p.page});
    EXPECT_EQ(br_amounts(st), (std::vector<std::int64_t>{100000, -50000, 20000}));
    EXPECT_EQ(st.opening, 1000000);
    EXPECT_EQ(st.txns[0].note, "");
}

TEST(BrRead, ClosingWithoutALastBalanceAddsTheAmounts) {
    BrSheet s;
    s.row("01-04-2025", "NEFT SHARMA", "", "500.00", "1,500.00")
        .row("02-04-2025", "ATM CASH", "200.00", "", "1,300.00")
        .row("03-04-2025", "CHQ DEPOSIT", "", "100.00", "1,400.00")
        .row("04-04-2025", "SMS CHARGES", "50.00", "", "");
    const bank::BankStatement st = s.read();
    EXPECT_EQ(br_amounts(st), (std::vector<std::int64_t>{50000, -20000, 10000, -5000}));
    EXPECT_EQ(st.opening, 100000);
    EXPECT_EQ(st.closing, 135000);
}

struct BrOpeningCase {
    const char* name;
    std::vector<brtest::Cell> opening_line;
    const char* balance;  // of the row after it, which deposits 500.00
    std::int64_t opening;
};

TEST(BrRead, OpeningRows) {
    const BrOpeningCase cases[] = {
        {"an opening balance row", {br_at(36, "01-04-2025 Opening Balance"), br_right(560, "10,000.00")}, "10,500.00", 1000000},
        {"brought forward, overdrawn", {br_at(36, "01-04-2025 B/F"), br_right(550, "10,000.00"), br_at(552, "Dr")}, "9,500.00Dr",
         -1000000},
        {"without a date it is no row", {br_at(36, "Opening Balance"), br_right(560, "10,000.00")}, "1,500.00", 100000},
    };
    for (const BrOpeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        BrSheet s;
        for (const brtest::Cell& cell : c.opening_line) s.p.add(s.y, cell);
        s.y += 14;
        s.row("02-04-2025", "NEFT SHARMA", "", "500.00", c.balance);
        const bank::BankStatement st = s.read();
        ASSERT_EQ(st.txns.size(), 1u);
        EXPECT_EQ(st.txns[0].amount, 50000);
        EXPECT_TRUE(st.has_opening);
        EXPECT_EQ(st.opening, c.opening);
        EXPECT_EQ(st.from_date, 20250402);
    }
}

// Printed newest first: the rows come back oldest first, and the bank and account are looked for
// only above the first page's topmost row, never in the rows' own numbers.
TEST(BrRead, NewestFirstAndItsHeadText) {
    for (bool labelled : {false, true}) {
        SCOPED_TRACE(labelled ? "head with an account" : "head without an account");
        BrSheet s;
        s.p.line(30, {br_at(36, "LAKSHMI STORES")});
        if (labelled) s.p.line(42, {br_at(36, "A/C No: 1234567890 IFSC: BARB0SECTOR")});
        s.row("03-04-2025", "NEFT 987654321012 HDFC0001234", "100.00", "", "10,400.00")
            .row("02-04-2025", "ATM CASH", "", "200.00", "10,500.00")
            .row("01-04-2025", "OPENING DEPOSIT", "", "300.00", "10,300.00");
        const bank::BankStatement st = s.read();
        EXPECT_EQ(br_dates(st), (std::vector<int>{20250401, 20250402, 20250403}));
        EXPECT_EQ(br_amounts(st), (std::vector<std::int64_t>{30000, 20000, -10000}));
        EXPECT_EQ(st.opening, 1000000);
        EXPECT_EQ(st.closing, 1040000);
        EXPECT_EQ(st.account, labelled ? "1234567890" : "");
        EXPECT_EQ(st.ifsc, labelled ? "BARB0SECTOR" : "");
        EXPECT_EQ(st.bank, labelled ? "Bank of Baroda" : "");
    }
    BrSheet out_of_order;
    out_of_order.row("01-04-2025", "A ROW", "", "1.00", "1.00")
        .row("03-04-2025", "B ROW", "", "1.00", "2.00")
        .row("02-04-2025", "C ROW", "", "1.00", "3.00")
        .row("05-04-2025", "D ROW", "", "1.00", "4.00");
    EXPECT_EQ(br_dates(out_of_order.read()), (std::vector<int>{20250401, 20250403, 20250402, 20250405}));
}

struct BrYearCase {
    const char* name;
    std::vector<std::string> dates;
    std::vector<int> expected;
};

TEST(BrRead, MissingYears) {
    const BrYearCase cases[] = {
        {"over the new year", {"15 Dec 2024", "28 Dec", "30 Dec", "02 Jan"}, {20241215, 20241228, 20241230, 20250102}},
        {"an earlier day of the same year", {"15 Mar 2025", "01 Mar", "20 Mar"}, {20250315, 20250301, 20250320}},
        {"no year anywhere: the clock's", {"15 Mar", "01 Apr"}, {20310315, 20310401}},
        {"newest first, told by the rows that show a year", {"05 Jan 2025", "02 Jan", "30 Dec 2024"},
         {20241230, 20250102, 20250105}},
    };
    bank::set_year_clock([] { return 2031; });
    for (const BrYearCase& c : cases) {
        SCOPED_TRACE(c.name);
        BrSheet s;
        for (const std::string& d : c.dates) s.row(d, "CASH DEPOSIT", "", "1.00", "");
        EXPECT_EQ(br_dates(s.read()), c.expected);
    }
    bank::set_year_clock({});
}

// A year printed under the date and a last decimal digit under the amount, on the line that
// continues the narration.
TEST(BrRead, YearAndLastDigitOnTheLineBelow) {
    brtest::Page p;
    p.line(100, {br_at(36, "11 Jan"), br_at(100, "Opening Balance"), br_right(560, "10,000.00")});
    p.line(109, {br_at(36, "2025")});
    p.line(123, {br_at(36, "12 Jan"), br_at(100, "NEFT TO"), br_right(420, "1,234.5"), br_right(560, "8,765.44")});
    p.line(132, {br_at(36, "2025"), br_at(100, "RAMESH KUMAR"), br_at(421, "6")});
    p.line(170, {br_at(36, "Page 1 of 1")});
    const bank::BankStatement st = bank::read_bank_pdf({p.page});
    ASSERT_EQ(st.txns.size(), 1u);
    EXPECT_EQ(st.txns[0].date, 20250112);
    EXPECT_EQ(st.txns[0].amount, -123456);
    EXPECT_EQ(st.txns[0].narration, "NEFT TO RAMESH KUMAR");
    EXPECT_EQ(st.opening, 1000000);
    EXPECT_EQ(st.checked_rows, 1);
}

// Narration printed one line above, on and below each date line, a reference column, a long UPI
// piece joined to the next line without a blank, and a footer close under the last row.
TEST(BrRead, NarrationAboveAndBelowTheDateLine) {
    brtest::Page p;
    p.line(60, {br_at(36, "Date"), br_at(100, "Remarks"), br_right(420, "Withdrawal"), br_right(480, "Deposit"), br_right(560, "Balance")});
    p.line(91, {br_at(100, "UPI/CR/512345678901")});
    p.line(100, {br_at(36, "01-04-2025"), br_at(100, "RAMESH KUMAR/SBIN/"), br_right(480, "1,000.00"), br_right(560, "11,000.00")});
    p.line(109, {br_at(100, "ramesh@ okaxis")});
    p.line(125, {br_at(100, "NEFT CREDIT")});
    p.line(134, {br_at(36, "02-04-2025"), br_at(100, "SHARMA"), br_at(300, "000123456789"), br_right(420, "500.00"), br_right(560, "10,500.00")});
    p.line(143, {br_at(100, "TEXTILES")});
    p.line(159, {br_at(100, "CASH")});
    p.line(168, {br_at(36, "03-04-2025"), br_at(100, "DEPOSIT"), br_right(480, "200.00"), br_right(560, "10,700.00")});
    p.line(177, {br_at(20, "Generated on 05-04-2025")});
    const bank::BankStatement st = bank::read_bank_pdf({p.page});
    ASSERT_EQ(st.txns.size(), 3u);
    EXPECT_EQ(st.txns[0].narration, "UPI/CR/512345678901RAMESH KUMAR/SBIN/ramesh@okaxis");
    EXPECT_EQ(st.txns[1].narration, "NEFT CREDIT SHARMA TEXTILES");
    EXPECT_EQ(st.txns[1].reference, "000123456789");
    EXPECT_EQ(st.txns[2].narration, "CASH DEPOSIT");
    EXPECT_EQ(br_amounts(st), (std::vector<std::int64_t>{100000, -50000, 20000}));
}

TEST(BrRead, NarrationBelowOnlyAndTheCardCleanUp) {
    BrSheet s;
    s.row("01-04-2025", "POS 4111111111111111 AT 123456 BIG BAZAAR", "345.67", "", "9,654.33");
    s.p.line(s.y - 4, {br_at(100, "SECOND LINE 42")});
    s.y += 4;
    s.row("02-04-2025", "BY CLEARING", "", "100.00", "9,754.33");
    s.p.line(s.y - 4, {br_at(100, "MORE TEXT")});
    const bank::BankStatement st = s.read();
    ASSERT_EQ(st.txns.size(), 2u);
    EXPECT_EQ(st.txns[0].narration, "POS 4111111111111111 AT 123456 BIG BAZAAR SECOND LINE 42");
    EXPECT_EQ(st.txns[1].narration, "BY CLEARING MORE TEXT");

    BrSheet card;
    card.row("01-04-2025", "POS 4111111111111111 AT 123456 BIG BAZAAR", "345.67", "", "9,654.33")
        .row("02-04-2025", "ATM 123456789012 AT 1234", "100.00", "", "9,554.33")
        .row("03-04-2025", "NO CARD 12345 AT 1234", "100.00", "", "9,454.33");
    const bank::BankStatement cleaned = card.read();
    ASSERT_EQ(cleaned.txns.size(), 3u);
    EXPECT_EQ(cleaned.txns[0].narration, "POS");
    EXPECT_EQ(cleaned.txns[1].narration, "ATM");
    EXPECT_EQ(cleaned.txns[2].narration, "NO CARD 12345 AT 1234");
}

// A figure beyond the money limit never becomes an amount or a balance: its row stays, marked,
// the statement says how many, and the rows around it are read as usual.
TEST(BrRead, FiguresBeyondTheMoneyLimit) {
    BrSheet s;
    s.row("01-04-2025", "Opening Balance", "", "", "10,000.00")
        .row("02-04-2025", "NEFT SHARMA", "", "500.00", "10,500.00")
        .row("03-04-2025", "HUGE FIGURE", "12,00,00,00,00,00,000.00", "", "10,500.00")
        .row("04-04-2025", "ATM CASH", "100.00", "", "10,400.00")
        .row("05-04-2025", "HUGE BALANCE", "", "100.00", "9999999999999999.00");
    const bank::BankStatement st = s.read();
    ASSERT_EQ(st.txns.size(), 4u);
    EXPECT_EQ(br_amounts(st), (std::vector<std::int64_t>{50000, 0, -10000, 10000}));
    EXPECT_EQ(st.txns[1].note, bank::kTooLargeNote);
    EXPECT_EQ(st.txns[3].note, bank::kTooLargeNote);
    EXPECT_FALSE(st.txns[3].has_balance);
    EXPECT_EQ(st.closing, 1050000);
    EXPECT_EQ(st.problems, std::vector<std::string>{"2 row(s) with an amount too large to read - check them"});
    EXPECT_EQ(st.mismatch_rows, 0);
}

// The page of the long-line test: lines of `n` characters (one word, or n / 10 words), in the
// head and in a narration ending in a card number, and glyph texts holding n blanks, as a font's
// own text may.
std::vector<pdf::PageText> br_long_lines(std::size_t n) {
    const std::string word(n, 'W');
    std::string words;
    for (std::size_t i = 0; i < n / 10; ++i) words += "AB@ CD ";
    const std::string digits(n, '7');
    BrSheet s;
    s.p.page.items.push_back({36, 60, 30, 8, "A/C No" + std::string(n, ' ') + ": 123456789"});
    s.p.page.items.push_back({36, 60, 42, 8, std::string(n, ' ')});
    s.p.line(48, {br_at(36, word)});
    s.row("01-04-2025", "ONE WORD", "", "1.00", "1.00");
    s.p.line(s.y - 4, {br_at(100, word)});
    s.y += 8;
    s.row("02-04-2025", "MANY WORDS", "", "1.00", "2.00");
    s.p.line(s.y - 4, {br_at(100, words)});
    s.y += 8;
    s.row("03-04-2025", "CARD", "1.00", "", "1.00");
    s.p.line(s.y - 4, {br_at(100, "POS " + digits + " AT 123456 MUMBAI")});
    return {s.p.page};
}

// Reads the pages into `out`; the processor time it took, in seconds.
double br_read_seconds(const std::vector<pdf::PageText>& pages, bank::BankStatement& out) {
    const std::clock_t start = std::clock();
    out = bank::read_bank_pdf(pages);
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// A megabyte in one line (one word, or a hundred thousand words), in the head and in a narration
// ending in a card number: read whole, no regular expression on all of it. A reader whose work
// grows with the square of a line would take hours on a megabyte and never reach the checks;
// the time is only printed, beside that of the same page with lines a sixteenth as long (about
// sixteen times as long when the work grows with the line), since a bound on it would depend on
// the machine.
TEST(BrRead, MegabyteLinesFinishFast) {
    constexpr std::size_t kLong = std::size_t{1} << 20, kShort = kLong / 16;
    bank::BankStatement st, short_st;
    const double short_seconds = br_read_seconds(br_long_lines(kShort), short_st);
    const double long_seconds = br_read_seconds(br_long_lines(kLong), st);
    ASSERT_EQ(st.txns.size(), 3u);
    EXPECT_EQ(st.txns[0].narration.size(), std::string("ONE WORD ").size() + kLong);
    EXPECT_EQ(st.txns[1].narration.substr(0, 24), "MANY WORDS AB@CD AB@CD A");
    EXPECT_EQ(st.txns[2].narration, "CARD POS");
    EXPECT_EQ(st.account, "123456789");
    ASSERT_EQ(short_st.txns.size(), 3u);
    EXPECT_EQ(short_st.txns[0].narration.size(), std::string("ONE WORD ").size() + kShort);
    std::printf("[ measure  ] %.3f s, %.1f times the lines a sixteenth as long\n", long_seconds,
                short_seconds > 0 ? long_seconds / short_seconds : 0.0);
}

}  // namespace

namespace {

// Pages of random words drawn from what statements hold (dates, amounts with Cr or Dr, heading
// words, years, single digits, narration) at random places, fixed seed: the reader never fails,
// and what it returns keeps its promises.
TEST(BrReadCrash, RandomPagesKeepThePromises) {
    const std::vector<std::string> words = {
        "01-04-2025", "1 Apr", "2025", "31 Dec", "05/04/25", "29-02-2023", "Apr", "1,000.00", "(50.00)", "-5.5",
        "12,34,567.89Cr", "0.00", "Cr", "Dr", "DR.", "-", "0", "7", "Date", "Balance", "Withdrawal", "Opening",
        "Balance", "B/F", "UPI/CR/123456789012/", "NEFT", "@", "ramesh@", "okaxis", "4111111111111111", "AT",
        "123456", "IFSC", "SBIN0001234", "A/c", "No.", "XXXX1234", "99999999999999999.99", "1,00,00,00,00,00,000.00",
        "9.99Dr", "Rs.10.00", "\xE2\x82\xB9" "5.00", ""};
    std::uint64_t seed = 12345;
    auto next = [&seed](std::uint64_t n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 33) % n;
    };
    constexpr std::int64_t kLimit = 1'000'000'000'000'000;
    std::size_t rows_seen = 0;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        std::vector<pdf::PageText> pages(1 + next(3));
        for (pdf::PageText& page : pages) {
            page.width = next(5) == 0 ? 0 : 595;
            const int lines = static_cast<int>(next(40));
            for (int l = 0; l < lines; ++l) {
                const double y = 40 + 9.0 * l + static_cast<double>(next(5));
                double x = static_cast<double>(next(60));
                const int count = static_cast<int>(1 + next(8));
                for (int w = 0; w < count; ++w) {
                    const std::string& text = words[next(words.size())];
                    const double size = 6 + static_cast<double>(next(6));
                    page.items.push_back({x, x + 0.5 * size * static_cast<double>(text.size()), y, size, text});
                    x += 0.5 * size * static_cast<double>(text.size()) + static_cast<double>(next(80));
                }
            }
        }
        const bank::BankStatement st = bank::read_bank_pdf(pages);
        if (st.txns.empty()) continue;
        rows_seen += st.txns.size();
        EXPECT_EQ(st.from_date, st.txns.front().date);
        EXPECT_EQ(st.to_date, st.txns.back().date);
        EXPECT_LE(st.mismatch_rows + st.checked_rows, static_cast<int>(st.txns.size()));
        for (const bank::BankTxn& t : st.txns) {
            EXPECT_LE(std::llabs(t.amount), kLimit);
            if (t.has_balance) {
                EXPECT_LE(std::llabs(t.balance), kLimit);
            }
            EXPECT_GE(t.page, 1);
            EXPECT_LE(t.page, static_cast<int>(pages.size()));
        }
        if (st.txns.back().has_balance) {
            EXPECT_EQ(st.closing, st.txns.back().balance);
        }
    }
    EXPECT_GT(rows_seen, 3000u);  // the pages do hold rows
    std::printf("[ measure  ] %zu rows read\n", rows_seen);
}

}  // namespace
