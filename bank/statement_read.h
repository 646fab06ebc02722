#pragma once
// Reading a bank statement's rows from the positioned text of its PDF pages: the line builder
// (`text_lines`), the statement reader (`read_bank_pdf`) and the small recognisers of dates,
// amounts and headings it is built from, declared here so tests can reach them.
//
// Index of bodies:
//   text_lines.cpp      text_lines
//   statement_read.cpp  read_bank_pdf, set_year_clock, the recognisers, find_bank_account
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/pdf/text_item.h"
#include "bank/statement.h"

namespace bank {

// ---------------------------------------------------------------------------
// Lines of a page
// ---------------------------------------------------------------------------

// One line of a page's text.
struct TextLine {
    double y = 0;                       // mean baseline of the glyphs kept in the line
    std::vector<pdf::TextItem> pieces;  // runs of glyphs that stand close together, left to right
};

// Groups a page's glyphs into lines, top to bottom: glyphs within max(1, 0.35 x the smaller size)
// of the baseline of a line's first glyph join it; a glyph drawn twice at nearly the same place is
// kept once; glyphs closer than 0.18 x their size join into one piece. Never throws for any content.
std::vector<TextLine> text_lines(const std::vector<pdf::TextItem>& items);
inline std::vector<TextLine> text_lines(const pdf::PageText& page) { return text_lines(page.items); }

// ---------------------------------------------------------------------------
// The statement reader
// ---------------------------------------------------------------------------

// The texts the reader hands on.
inline constexpr const char* kNoTransactions = "No transactions were found in this PDF";
inline constexpr const char* kDirectionNote = "money in or out could not be read - check it";
// The balance note is this text, the expected change (blank for none) and ")".
inline constexpr const char* kBalanceNotePrefix = "the balance does not follow from the amount (";
inline constexpr const char* kBalanceNoteEnd = " expected)";
// Rows holding a figure beyond the program's money limit: the figure is left out.
inline constexpr const char* kTooLargeNote = "an amount too large to read was left out - check it";

// Turns the pages of a statement (as pdf_open returns them) into its rows, oldest first, with
// the bank, account, IFSC, opening and closing found in its text. Never throws for anything in
// the text; a statement without dated rows comes back with the single problem kNoTransactions.
BankStatement read_bank_pdf(const std::vector<pdf::PageText>& pages);

// The clock giving the current year to rows printed without a year when no earlier row gave one.
// An empty function restores the computer's local clock. For tests.
void set_year_clock(std::function<int()> current_year);

// ---------------------------------------------------------------------------
// Recognisers (they never throw; they answer false)
// ---------------------------------------------------------------------------

// A date as statements print it: 31-12-2024, 31/12/24, 2024-12-31, 01-Apr-2025, 1 April 2025;
// 1 Apr or 01-Apr give no_year true and the year 2000 as a placeholder.
bool parse_stmt_date(std::string_view text, int& date, bool& no_year);
// An amount with one or two decimals: 1,23,456.78, Rs.500.00Cr, (500.00), -500.00, 500.00Dr.
// side is +1 for Cr, -1 for Dr, a minus sign or brackets, 0 when not shown.
bool parse_stmt_amount(std::string_view text, std::int64_t& paise, int& side);
// A placeholder of an empty amount cell: - -- na n/a nil . 0 cr dr.
bool is_blank_amount(std::string_view text);
// Removes the suffix (compared in lower case) when the text is longer than it.
bool strip_suffix_nocase(std::string& text, std::string_view suffix);
// 1 to 12 from the first three letters of a month's name, 0 for anything else.
int month_of(std::string_view text);
bool is_month_word(std::string_view text);    // 3 to 9 letters
bool is_short_number(std::string_view text);  // 1 to 4 digits
bool all_digits(std::string_view text);       // one digit or more, nothing else
bool count_letters_at_least(std::string_view text, int n);

// A word of a column-heading line (Date, Narration, Withdrawal Amt., (Cr) ...).
bool is_heading_word(std::string_view text);

// Fills ifsc, account and bank from the text above a statement's rows.
void find_bank_account(std::string_view head, BankStatement& statement);

}  // namespace bank
