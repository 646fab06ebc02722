// The statement reader: the rows, balances and narrations of a bank statement read from the
// positioned text of its pages, with the recognisers of dates and amounts it is built from.
// Every decision is taken from the words' text and positions, never from the PDF's structure.
//
// Sections: recognisers; words, lines and rows; narration lines of a row; money in or out and
// the balance check; bank and account; read_bank_pdf.
#include "bank/statement_read.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <regex>

#include "foundation/util.h"
#include "quick/conventions.h"

namespace bank {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// The blanks of the regular expressions' \s in the classic locale.
bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool equals_nocase(std::string_view text, std::string_view low) {
    if (text.size() != low.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (fold(text[i]) != low[i]) return false;
    return true;
}

std::size_t count_letters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), is_letter));
}

// A short run of digits (at most 4, checked by the caller) as a number.
int small_number(std::string_view digits) {
    int v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

// Paise beyond which a parsed amount is clamped.
constexpr std::int64_t kClampPaise = 9'000'000'000'000'000'000LL;

}  // namespace

// ---------------------------------------------------------------------------
// Recognisers
// ---------------------------------------------------------------------------

int month_of(std::string_view text) {
    static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string_view head = text.substr(0, 3);
    for (std::size_t m = 0; m < kMonths.size(); ++m)
        if (equals_nocase(head, kMonths[m])) return static_cast<int>(m) + 1;
    return 0;
}

bool is_month_word(std::string_view text) {
    return text.size() >= 3 && text.size() <= 9 && std::all_of(text.begin(), text.end(), is_letter);
}

bool all_digits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_digit); }

bool is_short_number(std::string_view text) { return text.size() <= 4 && all_digits(text); }

bool count_letters_at_least(std::string_view text, int n) {
    return static_cast<std::int64_t>(count_letters(text)) >= n;
}

bool parse_stmt_date(std::string_view text, int& date, bool& no_year) {
    no_year = false;
    // Tokens and the separators after them; a fourth token already makes the text no date.
    std::vector<std::string> tokens;
    std::string seps;
    std::string current;
    for (char c : text) {
        if (c == ',') continue;
        if (c == '-' || c == '.' || c == '/' || c == ' ') {
            if (!current.empty()) {
                tokens.push_back(std::move(current));
                current.clear();
                seps.push_back(c);
                if (tokens.size() > 3) return false;
            } else if (!seps.empty()) {
                seps.back() = c;
            }
            continue;
        }
        current.push_back(c);
        if (current.size() > 9) return false;  // no token of a date is this long
    }
    if (!current.empty()) tokens.push_back(std::move(current));

    int year = 0, month = 0, day = 0;
    if (tokens.size() == 3 && is_short_number(tokens[0])) {
        const std::string& a = tokens[0];
        const std::string& b = tokens[1];
        const std::string& c = tokens[2];
        const bool two_or_four = is_short_number(c) && (c.size() == 2 || c.size() == 4);
        if (a.size() == 4) {
            if (!is_short_number(b) || !is_short_number(c)) return false;
            year = small_number(a), month = small_number(b), day = small_number(c);
        } else if (is_short_number(b) && b.size() <= 2 && two_or_four) {
            if (!seps.empty() && seps[0] == ' ') return false;
            day = small_number(a), month = small_number(b), year = small_number(c);
            if (year < 100) year += 2000;
        } else if (is_month_word(b) && month_of(b) != 0) {
            if (!two_or_four) return false;
            day = small_number(a), month = month_of(b), year = small_number(c);
            if (seps.size() == 2 && seps[1] == ' ' && c.size() == 2) return false;
            if (year < 100) year += 2000;
        } else {
            return false;
        }
    } else if (tokens.size() == 2 && is_short_number(tokens[0]) && tokens[0].size() <= 2 &&
               is_month_word(tokens[1]) && month_of(tokens[1]) != 0) {
        day = small_number(tokens[0]);
        month = month_of(tokens[1]);
        year = 2000;
        no_year = true;
    } else {
        return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    if (year < 1990 || year > 2099) return false;
    date = year * 10000 + month * 100 + day;
    return no_year || valid_date(date);
}

bool strip_suffix_nocase(std::string& text, std::string_view suffix) {
    if (text.size() <= suffix.size()) return false;
    if (!equals_nocase(std::string_view(text).substr(text.size() - suffix.size()), suffix)) return false;
    text.erase(text.size() - suffix.size());
    return true;
}

bool parse_stmt_amount(std::string_view text, std::int64_t& paise, int& side) {
    side = 0;
    std::string s(text);
    static constexpr std::array<std::pair<std::string_view, int>, 6> kSuffixes = {
        {{"(cr)", 1}, {"cr", 1}, {"cr.", 1}, {"(dr)", -1}, {"dr", -1}, {"dr.", -1}}};
    for (const auto& [suffix, sign] : kSuffixes)
        if (strip_suffix_nocase(s, suffix)) {
            side = sign;
            break;
        }
    std::string_view v = s;
    if (v.size() >= 3 && (equals_nocase(v.substr(0, 3), "rs.") || equals_nocase(v.substr(0, 3), "inr"))) v.remove_prefix(3);
    if (v.substr(0, 3) == "\xE2\x82\xB9") v.remove_prefix(3);
    if (v.empty()) return false;
    bool negative = false;
    if (v.front() == '(') {
        if (v.back() != ')' || v.size() < 2) return false;
        v = v.substr(1, v.size() - 2);
        negative = true;
        if (v.empty()) return false;
    }
    if (v.front() == '-') {
        v.remove_prefix(1);
        negative = true;
        if (v.empty()) return false;
    }
    if (!is_digit(v.front())) return false;
    const std::size_t point = v.find('.');
    if (point == std::string_view::npos) return false;
    const std::size_t decimals = v.size() - point - 1;
    if (decimals < 1 || decimals > 2) return false;
    // Rupees saturate far beyond the clamp, so a long run of digits cannot overflow.
    std::int64_t rupees = 0;
    for (std::size_t i = 0; i < point; ++i) {
        const char c = v[i];
        if (c == ',') continue;
        if (!is_digit(c)) return false;
        if (rupees < kClampPaise / 100) rupees = rupees * 10 + (c - '0');
    }
    std::int64_t cents = 0;
    for (std::size_t i = point + 1; i < v.size(); ++i) {
        if (!is_digit(v[i])) return false;
        cents = cents * 10 + (v[i] - '0');
    }
    if (decimals == 1) cents *= 10;
    paise = rupees >= kClampPaise / 100 ? kClampPaise : rupees * 100 + cents;
    if (paise > kClampPaise) paise = kClampPaise;
    if (negative) {
        paise = -paise;
        if (side == 0) side = -1;
    }
    return true;
}

bool is_blank_amount(std::string_view text) {
    for (std::string_view blank : {"-", "--", "na", "n/a", "nil", ".", "0", "cr", "dr"})
        if (equals_nocase(text, blank)) return true;
    return false;
}

bool is_heading_word(std::string_view text) {
    static constexpr std::array<std::string_view, 26> kHeaderWords = {
        "date",       "narration",   "description", "particulars", "remarks", "details",  "debit",
        "credit",     "withdrawal",  "withdrawals", "withdrawl",   "deposit", "deposits", "balance",
        "cheque",     "chq",         "chq.no.",     "ref",         "txn",     "value",    "amount",
        "transaction", "tran",       "sr",          "s.no",        "closing"};
    const auto strip = [](std::string_view t) {
        while (!t.empty() && (t.back() == ')' || t.back() == '.' || t.back() == ':')) t.remove_suffix(1);
        if (!t.empty() && t.front() == '(') t.remove_prefix(1);
        return t;
    };
    text = strip(text);
    // The listed words lose their closing dot the same way, so "Chq.No." is
    // a heading as "Chq.No" is.
    for (std::string_view w : kHeaderWords)
        if (equals_nocase(text, strip(w))) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Words, lines and rows
// ---------------------------------------------------------------------------

namespace {

// What a word of a line turned out to be. Only Text words can become narration; Used words were
// taken up by something else (a serial number, a Cr or Dr beside an amount, a year or a digit
// printed on the line below).
enum class WordKind { Text = 0, Date = 1, Amount = 2, Used = 3 };

// One word of a line (a piece of text_lines), positions in points growing right and down.
struct StmtWord {
    double left = 0, right = 0;  // edges; an amount's right edge takes in a Cr or Dr beside it
    double y = 0, size = 0;      // baseline and font size
    std::string text;
    WordKind kind = WordKind::Text;
    std::int64_t amount = 0;  // paise, for an amount word
    int side = 0;             // +1 Cr, -1 Dr, 0 not shown
    double centre() const { return (left + right) / 2; }
};

// One line of a page.
struct StmtLine {
    double y = 0;                 // the line's baseline from text_lines
    std::vector<StmtWord> words;  // left to right
    bool header = false;          // a column-heading line: never a row, never narration
};

// One dated row of the statement.
struct StmtRow {
    int page = 0;                     // its page's index, from 0
    std::int64_t line = 0;            // the date line's index in its page's lines
    int date = 0;                     // yyyymmdd, the year 2000 while no_year
    bool no_year = false;
    std::vector<StmtWord> amounts;    // left to right
    std::vector<std::int64_t> lines;  // the row's lines, ascending, its date line included
    bool too_large = false;           // a figure beyond the money limit was left out
};

using PageLines = std::vector<StmtLine>;

std::vector<PageLines> page_lines(const std::vector<pdf::PageText>& pages) {
    std::vector<PageLines> out;
    out.reserve(pages.size());
    for (const pdf::PageText& page : pages) {
        PageLines lines;
        for (TextLine& tl : text_lines(page.items)) {
            // A glyph without a finite position has no place among the rows.
            if (!std::isfinite(tl.y)) continue;
            StmtLine line;
            line.y = tl.y;
            line.words.reserve(tl.pieces.size());
            for (pdf::TextItem& it : tl.pieces)
                if (std::isfinite(it.x) && std::isfinite(it.x_end) && std::isfinite(it.y) && std::isfinite(it.size))
                    line.words.push_back({it.x, it.x_end, it.y, it.size, std::move(it.text)});
            if (!line.words.empty()) lines.push_back(std::move(line));
        }
        out.push_back(std::move(lines));
    }
    return out;
}

std::string joined_words(const std::vector<StmtWord>& words, std::size_t from, std::size_t count) {
    std::string s;
    for (std::size_t i = from; i < from + count; ++i) {
        if (i > from) s += ' ';
        s += words[i].text;
    }
    return s;
}

bool date_with_year(std::string_view text) {
    int d = 0;
    bool no_year = false;
    return parse_stmt_date(text, d, no_year) && !no_year;
}

// The date at the start of a line: its first word, word count, date and no_year.
struct LineDate {
    std::size_t start = 0, count = 0;
    int date = 0;
    bool no_year = false;
};

bool find_line_date(const std::vector<StmtWord>& words, LineDate& found) {
    for (std::size_t s = 0; s < 4 && s < words.size(); ++s) {
        for (std::size_t n = 3; n >= 1; --n) {
            if (s + n > words.size()) continue;
            if (parse_stmt_date(joined_words(words, s, n), found.date, found.no_year)) {
                found.start = s, found.count = n;
                return true;
            }
            const std::string& w = words[s].text;
            if (n == 1 && w.size() >= 2 && (w.back() == '-' || w.back() == '/') &&
                parse_stmt_date(std::string_view(w).substr(0, w.size() - 1), found.date, found.no_year) &&
                found.no_year) {
                found.start = s, found.count = 1;
                return true;
            }
        }
        if (words[s].text.size() > 14 || count_letters(words[s].text) > 4) return false;
    }
    return false;
}

bool is_cr_dr(std::string_view text) {
    return equals_nocase(text, "cr") || equals_nocase(text, "dr") || equals_nocase(text, "cr.") ||
           equals_nocase(text, "dr.");
}

// Examines one line: marks a heading line, or returns true with the row it starts.
bool read_line(StmtLine& line, double page_width, int page, std::int64_t index, StmtRow& row) {
    std::vector<StmtWord>& words = line.words;
    int amounts = 0, headings = 0;
    for (const StmtWord& w : words) {
        std::int64_t p = 0;
        int side = 0;
        if (parse_stmt_amount(w.text, p, side)) ++amounts;
        if (is_heading_word(w.text)) ++headings;
    }
    if (amounts == 0 && headings >= 2) {
        line.header = true;
        return false;
    }
    LineDate d;
    if (!find_line_date(words, d)) return false;
    if (page_width != 0 && words[d.start].left > 0.45 * page_width) return false;
    for (std::size_t i = d.start; i < d.start + d.count; ++i) words[i].kind = WordKind::Date;
    for (std::size_t i = 0; i < d.start; ++i)
        if (all_digits(words[i].text) && words[i].text.size() <= 6) words[i].kind = WordKind::Used;

    row = StmtRow{};
    for (std::size_t i = d.start + d.count; i < words.size(); ++i) {
        StmtWord& w = words[i];
        int dd = 0;
        bool no_year = false;
        if (date_with_year(w.text)) {
            w.kind = WordKind::Date;
            continue;
        }
        if (i + 1 < words.size() && parse_stmt_date(w.text + " " + words[i + 1].text, dd, no_year)) {
            w.kind = words[i + 1].kind = WordKind::Date;
            ++i;
            continue;
        }
        if (w.text.size() >= 2 && w.text.back() == '-' &&
            parse_stmt_date(std::string_view(w.text).substr(0, w.text.size() - 1), dd, no_year) && no_year) {
            w.kind = WordKind::Date;
            continue;
        }
        if (parse_stmt_amount(w.text, w.amount, w.side)) {
            w.kind = WordKind::Amount;
            if (i + 1 < words.size() && is_cr_dr(words[i + 1].text) && words[i + 1].left - w.right < 3 * w.size) {
                StmtWord& mark = words[i + 1];
                w.side = fold(mark.text[0]) == 'c' ? 1 : -1;
                mark.kind = WordKind::Used;
                w.right = mark.right;
                ++i;
            }
            row.amounts.push_back(w);
        }
    }
    if (row.amounts.empty()) {
        for (StmtWord& w : words) w.kind = WordKind::Text;
        return false;
    }
    row.page = page;
    row.line = index;
    row.date = d.date;
    row.no_year = d.no_year;
    return true;
}

// ---------------------------------------------------------------------------
// Narration lines of a row
// ---------------------------------------------------------------------------

bool is_text_line(const StmtLine& line) {
    if (line.header) return false;
    for (const StmtWord& w : line.words)
        if (w.kind == WordKind::Text && !is_blank_amount(w.text)) return true;
    return false;
}

// Appends a narration line's text: without a blank after or before * - / @ _, or after a long
// piece without blanks (a reference broken over two lines), else after one blank.
void append_narration(std::string& narration, std::string& last, const std::string& piece) {
    if (piece.empty()) return;
    if (narration.empty()) {
        narration = piece;
    } else {
        constexpr std::string_view kJoiners = "*-/@_";
        const bool bare = kJoiners.find(narration.back()) != std::string_view::npos ||
                          kJoiners.find(piece.front()) != std::string_view::npos ||
                          (last.find(' ') == std::string::npos && last.size() > 11);
        if (!bare) narration += ' ';
        narration += piece;
    }
    last = piece;
}

// Every blank after an '@' removed ("@ " read again from the start until none is left).
std::string close_at_signs(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == '@') continue;
        out += c;
    }
    return out;
}

// A bucket of left edges, kept finite for the int it becomes.
int bucket_of(double left) {
    const double b = left / 6;
    if (!(b > -1e9)) return -1'000'000'000;
    if (b > 1e9) return 1'000'000'000;
    return static_cast<int>(b);
}

// Two consecutive rows of one page and what stands between their date lines.
struct RowGap {
    std::size_t k = 0;                 // the upper row's index
    std::vector<std::int64_t> lines;   // the text lines between them, top to bottom
    std::vector<double> gaps;          // distances from the upper date line through these lines to the lower one
};

// Narration and reference of one row from its lines.
void row_narration(const PageLines& lines, const StmtRow& row, double column, double amount_left, std::string& narration,
                   std::string& reference) {
    std::string main, extra, last_main, last_extra;
    reference.clear();
    struct Piece {
        double left = 0;
        std::string text;
    };
    for (std::int64_t li : row.lines) {
        const StmtLine& line = lines[static_cast<std::size_t>(li)];
        std::vector<Piece> pieces;
        double prev_right = -1e9;
        for (const StmtWord& w : line.words) {
            if (w.kind != WordKind::Text) {
                prev_right = -1e9;
                continue;
            }
            if (is_blank_amount(w.text)) continue;
            if (w.left < column - 2.5 * w.size && !count_letters_at_least(w.text, 2)) continue;
            if (li == row.line && w.left >= amount_left - 1) continue;
            if (!pieces.empty() && w.left - prev_right < 1.6 * w.size) {
                pieces.back().text += ' ';
                pieces.back().text += w.text;
            } else {
                pieces.push_back({w.left, w.text});
            }
            prev_right = w.right;
        }
        std::string a, b;
        for (Piece& p : pieces) {
            if (a.empty() && b.empty() && p.left < column + 70) {
                a = std::move(p.text);
            } else if (p.text.size() > 5 && !count_letters_at_least(p.text, 2) &&
                       p.text.find(' ') == std::string::npos && reference.empty()) {
                reference = std::move(p.text);
            } else {
                if (!b.empty()) b += ' ';
                b += p.text;
            }
        }
        append_narration(main, last_main, a);
        append_narration(extra, last_extra, b);
    }
    const bool extra_counts = count_letters_at_least(extra, 3);
    if (!main.empty() && extra_counts)
        narration = main + " / " + extra;
    else if (main.empty() && extra_counts)
        narration = extra;
    else
        narration = main;
    narration = close_at_signs(narration);
}

// What the lines between rows of a page tell: how many narration lines usually stand above a date
// line, the line spacing, and the most lines given to the upper row of a pair.
struct LineSpacing {
    int above = 0;
    double spacing = 12;
    std::int64_t below_max = 0;
};

// Gives the text lines between two rows of a page to the upper or the lower row: at the one gap
// clearly wider than the others, else by the usual number of lines above a date line.
LineSpacing share_lines_between_rows(const std::vector<PageLines>& pages, std::vector<StmtRow>& rows) {
    std::vector<RowGap> pairs;
    std::vector<double> all_gaps;
    std::map<int, int> lines_above;
    double candidate = 0;
    for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
        if (rows[k].page != rows[k + 1].page) continue;
        const PageLines& lines = pages[static_cast<std::size_t>(rows[k].page)];
        RowGap g;
        g.k = k;
        double prev_y = lines[static_cast<std::size_t>(rows[k].line)].y;
        for (std::int64_t i = rows[k].line + 1; i < rows[k + 1].line; ++i) {
            const StmtLine& l = lines[static_cast<std::size_t>(i)];
            if (!is_text_line(l)) continue;
            g.lines.push_back(i);
            g.gaps.push_back(l.y - prev_y);
            prev_y = l.y;
        }
        g.gaps.push_back(lines[static_cast<std::size_t>(rows[k + 1].line)].y - prev_y);
        all_gaps.insert(all_gaps.end(), g.gaps.begin(), g.gaps.end());
        pairs.push_back(std::move(g));
    }
    std::vector<std::int64_t> splits(pairs.size(), -1);
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const RowGap& g = pairs[p];
        if (g.lines.empty()) {
            splits[p] = 0;
            continue;
        }
        std::vector<double> sorted = g.gaps;
        std::sort(sorted.begin(), sorted.end(), [](double a, double b) { return a > b; });
        if (!(sorted[0] > 1.3 * sorted[1])) continue;
        const auto at = std::find(g.gaps.begin(), g.gaps.end(), sorted[0]) - g.gaps.begin();
        splits[p] = at;
        ++lines_above[static_cast<int>(static_cast<std::int64_t>(g.lines.size()) - at)];
        for (std::size_t i = 0; i < g.gaps.size(); ++i)
            if (static_cast<std::ptrdiff_t>(i) != at) candidate = std::max(candidate, g.gaps[i]);
    }
    LineSpacing out;
    int best = 0;
    for (const auto& [key, count] : lines_above)
        if (count > best) out.above = key, best = count;
    if (!lines_above.empty() && candidate > 0) {
        out.spacing = candidate;
    } else if (!all_gaps.empty()) {
        std::vector<double> sorted = all_gaps;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        out.spacing = 1.1 * sorted[sorted.size() / 2];
    }
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const RowGap& g = pairs[p];
        const auto n = static_cast<std::int64_t>(g.lines.size());
        const std::int64_t s = splits[p] >= 0 ? splits[p] : std::max<std::int64_t>(0, n - out.above);
        out.below_max = std::max(out.below_max, s);
        for (std::int64_t i = 0; i < n; ++i) rows[g.k + (i < s ? 0 : 1)].lines.push_back(g.lines[static_cast<std::size_t>(i)]);
    }
    return out;
}

// Lines above the first row of a page and below its last, within reach of the line spacing; then
// each row's own date line among its lines.
void take_edge_lines(const std::vector<PageLines>& pages, std::vector<StmtRow>& rows, const LineSpacing& sp) {
    const double reach = 1.25 * sp.spacing;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        StmtRow& row = rows[r];
        const PageLines& lines = pages[static_cast<std::size_t>(row.page)];
        const StmtLine& date_line = lines[static_cast<std::size_t>(row.line)];
        const bool first_of_page = r == 0 || rows[r - 1].page != row.page;
        const bool last_of_page = r + 1 == rows.size() || rows[r + 1].page != row.page;
        if (first_of_page) {
            std::vector<std::int64_t> up;  // nearest first
            double below_y = date_line.y;
            for (std::int64_t i = row.line - 1; i >= 0; --i) {
                const StmtLine& l = lines[static_cast<std::size_t>(i)];
                if (l.header || !is_text_line(l) || !(below_y - l.y <= reach)) break;
                up.push_back(i);
                below_y = l.y;
            }
            if (up.size() > static_cast<std::size_t>(sp.above)) up.resize(static_cast<std::size_t>(sp.above));
            row.lines.insert(row.lines.begin(), up.rbegin(), up.rend());
        }
        row.lines.insert(std::upper_bound(row.lines.begin(), row.lines.end(), row.line), row.line);
        if (last_of_page) {
            const StmtWord* text_word = nullptr;
            for (const StmtWord& w : date_line.words)
                if (w.kind == WordKind::Text && count_letters_at_least(w.text, 2)) {
                    text_word = &w;
                    break;
                }
            double above_y = date_line.y;
            const std::int64_t most = std::max<std::int64_t>(sp.below_max, 1);
            for (std::int64_t i = row.line + 1; i < static_cast<std::int64_t>(lines.size()) && i <= row.line + most; ++i) {
                const StmtLine& l = lines[static_cast<std::size_t>(i)];
                if (l.header || !is_text_line(l) || !(l.y - above_y <= reach)) break;
                const auto lead = std::find_if(l.words.begin(), l.words.end(),
                                               [](const StmtWord& w) { return count_letters_at_least(w.text, 2); });
                if (text_word && lead != l.words.end() && lead->left < text_word->left - 2 * lead->size) break;
                row.lines.push_back(i);
                above_y = l.y;
            }
        }
    }

}

// The line below a date line: a year printed under the date, a year's digits kept out of the
// narration, and a last decimal digit wrapped under an amount.
void read_line_below(std::vector<PageLines>& pages, StmtRow& row) {
    PageLines& lines = pages[static_cast<std::size_t>(row.page)];
    const auto after = std::upper_bound(row.lines.begin(), row.lines.end(), row.line);
    if (after == row.lines.end()) return;
    const StmtLine& date_line = lines[static_cast<std::size_t>(row.line)];
    StmtLine& below = lines[static_cast<std::size_t>(*after)];
    auto year_like = [](const StmtWord& w) {
        return w.kind == WordKind::Text && all_digits(w.text) && (w.text.size() == 2 || w.text.size() == 4);
    };
    if (row.no_year) {
        double d = 0;
        for (const StmtWord& w : date_line.words)
            if (w.kind == WordKind::Date) {
                d = w.left;
                break;
            }
        for (const StmtWord& w : below.words) {
            if (!year_like(w) || !(std::fabs(w.left - d) < 3 * w.size)) continue;
            int year = small_number(w.text);
            if (year < 100) year += 2000;
            const int date = year * 10000 + row.date % 10000;
            if (year >= 1990 && year <= 2099 && valid_date(date)) {
                row.date = date;
                row.no_year = false;
            }
            break;
        }
    }
    for (StmtWord& w : below.words) {
        if (!year_like(w)) continue;
        for (const StmtWord& dw : date_line.words)
            if (dw.kind == WordKind::Date && std::fabs(w.left - dw.left) < 3 * w.size) {
                w.kind = WordKind::Used;
                break;
            }
    }
    for (StmtWord& a : row.amounts) {
        const std::size_t point = a.text.find('.');
        if (point == std::string::npos || a.text.size() - point - 1 != 1) continue;
        for (StmtWord& w : below.words) {
            if (w.kind != WordKind::Text || w.text.size() != 1 || !is_digit(w.text[0])) continue;
            if (w.left < a.left - a.size || w.left > a.right + a.size) continue;
            std::int64_t p = 0;
            int side = 0;
            if (parse_stmt_amount(a.text + w.text, p, side)) {
                if (a.amount < 0 && p > 0) p = -p;
                a.amount = p;
                w.kind = WordKind::Used;
            }
            break;
        }
    }
}

// The narration column (the most common left edge, in buckets of 6 points, of the rows' longest
// words) and the left edge of all amounts.
void narration_column(const std::vector<PageLines>& pages, const std::vector<StmtRow>& rows, double& column,
                      double& amount_left) {
    std::map<int, int> columns;
    amount_left = std::numeric_limits<double>::infinity();
    for (const StmtRow& row : rows) {
        const StmtWord* longest = nullptr;
        for (std::int64_t li : row.lines)
            for (const StmtWord& w : pages[static_cast<std::size_t>(row.page)][static_cast<std::size_t>(li)].words)
                if (w.kind == WordKind::Text && count_letters_at_least(w.text, 3) &&
                    (!longest || w.text.size() > longest->text.size()))
                    longest = &w;
        if (longest) ++columns[bucket_of(longest->left)];
        for (const StmtWord& a : row.amounts) amount_left = std::min(amount_left, a.left);
    }
    int column_bucket = 0, column_count = 0;
    for (const auto& [bucket, count] : columns)
        if (count > column_count) column_bucket = bucket, column_count = count;
    column = 6.0 * column_bucket;
}


// Decides which lines belong to which row, takes in a year or a last decimal digit printed on
// the line below a date line, and builds each row's narration and reference.
void assign_lines(std::vector<PageLines>& pages, std::vector<StmtRow>& rows, std::vector<BankTxn>& txns) {
    take_edge_lines(pages, rows, share_lines_between_rows(pages, rows));
    for (StmtRow& row : rows) read_line_below(pages, row);
    double column = 0, amount_left = 0;
    narration_column(pages, rows, column, amount_left);
    txns.clear();
    txns.reserve(rows.size());
    for (const StmtRow& row : rows) {
        BankTxn t;
        row_narration(pages[static_cast<std::size_t>(row.page)], row, column, amount_left, t.narration, t.reference);
        txns.push_back(std::move(t));
    }
}

// ---------------------------------------------------------------------------
// Money in or out and the balance check
// ---------------------------------------------------------------------------

constexpr const char* kOpeningMark = "opening";
constexpr const char* kManyAmountsMark = "more than one amount";

// Sums that stay within the 64-bit range (a statement of absurd figures is clamped, not wrapped).
std::int64_t add_clamped(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t signed_balance(const StmtWord& w) {
    const std::int64_t v = w.amount < 0 ? -w.amount : w.amount;
    return w.side == -1 ? -v : v;
}

bool is_opening_narration(const std::string& narration) {
    for (std::string_view mark : {"b/f", "opening balance", "brought forward", "balance forward"})
        if (contains_nocase(narration, mark)) return true;
    return false;
}

void money_in_or_out(BankStatement& st, std::vector<StmtRow>& rows) {
    std::vector<BankTxn>& txns = st.txns;
    const std::size_t n = txns.size();
    for (std::size_t i = 0; i < n; ++i)
        if (is_opening_narration(txns[i].narration) && rows[i].amounts.size() == 1 && !rows[i].too_large) {
            txns[i].has_balance = true;
            txns[i].balance = signed_balance(rows[i].amounts[0]);
            txns[i].amount = 0;
            txns[i].note = kOpeningMark;
        }

    std::vector<int> side(n, 0);
    std::vector<double> in_x, out_x;
    bool prev_known = false;
    std::int64_t prev_balance = 0;
    for (std::size_t i = 0; i < n; ++i) {
        BankTxn& t = txns[i];
        const std::vector<StmtWord>& words = rows[i].amounts;
        if (t.note == kOpeningMark) {
            prev_balance = t.balance;
            prev_known = true;
            if (!st.has_opening) st.opening = t.balance, st.has_opening = true;
            continue;
        }
        const std::int64_t a = t.amount < 0 ? -t.amount : t.amount;
        // The amount word that gave the amount (the balance left out), or the only word.
        const StmtWord* given = words.size() == 1 ? &words[0] : nullptr;
        for (std::size_t w = 0; !given && w + 1 < words.size(); ++w)
            if (std::llabs(words[w].amount) == a) given = &words[w];
        const double mid = given ? given->centre() : 0;
        if (t.has_balance && prev_known) {
            const std::int64_t diff = t.balance - prev_balance;  // both within the money limit
            const std::int64_t change = diff < 0 ? -diff : diff;
            if (a != 0 && a == change) {
                side[i] = diff > 0 ? 1 : -1;
                ++st.checked_rows;
                (diff > 0 ? in_x : out_x).push_back(mid);
                t.amount = a;
            } else if (a != 0) {
                const StmtWord* other = nullptr;
                for (std::size_t w = 0; !other && w + 1 < words.size(); ++w)
                    if (words[w].amount != 0 && std::llabs(words[w].amount) == change) other = &words[w];
                if (other) {
                    side[i] = diff > 0 ? 1 : -1;
                    ++st.checked_rows;
                    t.amount = change;
                } else {
                    t.note = std::string(kBalanceNotePrefix) + format_paise(change, true) + kBalanceNoteEnd;
                    ++st.mismatch_rows;
                    t.amount = a;
                }
            } else {
                t.amount = 0;
            }
            prev_balance = t.balance;
        } else {
            // Without a balance to follow, a Cr or Dr (or a minus sign) beside the amount decides.
            if (given && given->side != 0) {
                side[i] = given->side;
                t.amount = a;
            }
            if (t.has_balance) prev_balance = t.balance, prev_known = true;
        }
    }

    auto mean = [](const std::vector<double>& xs) {
        if (xs.empty()) return -1e9;
        double s = 0;
        for (double x : xs) s += x;
        return s / static_cast<double>(xs.size());
    };
    const double in_mean = mean(in_x), out_mean = mean(out_x);
    for (std::size_t i = 0; i < n; ++i) {
        BankTxn& t = txns[i];
        if (t.note == kOpeningMark) continue;
        const std::int64_t a = t.amount < 0 ? -t.amount : t.amount;
        if (side[i] == 0) {
            double mid = 0;
            for (const StmtWord& w : rows[i].amounts)
                if (std::llabs(w.amount) == a) {
                    mid = w.centre();
                    break;
                }
            if (!(in_mean > -1e8) || !(out_mean > -1e8)) {
                side[i] = 1;
                if (t.note.empty()) t.note = kDirectionNote;
            } else {
                side[i] = std::fabs(mid - in_mean) < std::fabs(mid - out_mean) ? 1 : -1;
            }
        }
        t.amount = a * side[i];
    }

    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (txns[i].note == kOpeningMark) continue;
        if (kept != i) {
            txns[kept] = std::move(txns[i]);
            rows[kept] = std::move(rows[i]);
        }
        ++kept;
    }
    txns.resize(kept);
    rows.resize(kept);
    for (BankTxn& t : txns)
        if (t.note == kManyAmountsMark) t.note.clear();
}

void statement_totals(BankStatement& st) {
    if (st.txns.empty()) return;
    const BankTxn& first = st.txns.front();
    const BankTxn& last = st.txns.back();
    if (!st.has_opening && first.has_balance) {
        st.opening = first.balance - first.amount;  // both within the money limit
        st.has_opening = true;
    }
    if (last.has_balance) {
        st.closing = last.balance;
    } else {
        std::int64_t sum = st.opening;
        for (const BankTxn& t : st.txns) sum = add_clamped(sum, t.amount);
        st.closing = sum;
    }
    st.from_date = first.date;
    st.to_date = last.date;
}

// ---------------------------------------------------------------------------
// Narration clean-up and the head text
// ---------------------------------------------------------------------------

// Regular expressions run only on this much of a narration's end, and of a statement's head:
// the standard library's matcher recurses per character and must not meet unbounded text.
constexpr std::size_t kCleanWindow = 256;
constexpr std::size_t kCleanReach = 64;
constexpr std::size_t kHeadLimit = 32 * 1024;

// Removes a trailing card number, the word AT, a terminal number and a place name. The pattern
// ends at the text's end, so it runs on the last kCleanWindow bytes only (reaching back over a
// run of digits or blanks cut by the window); a match at the window's start reaches further back
// over the rest of that run.
void clean_narration(std::string& narration) {
    static const std::regex card(R"(\s*\d{10,}\s+AT\s+\d{3,6}(\s+[A-Za-z .]+)?\s*$)");
    std::size_t from = narration.size() > kCleanWindow ? utf8_boundary(narration, narration.size() - kCleanWindow) : 0;
    for (std::size_t back = 0; back < kCleanReach && from > 0; ++back) {
        const char c = narration[from - 1];
        if (!is_digit(c) && !is_blank_char(c)) break;
        --from;
    }
    std::smatch m;
    if (!std::regex_search(narration.cbegin() + static_cast<std::ptrdiff_t>(from), narration.cend(), m, card)) return;
    std::size_t start = from + static_cast<std::size_t>(m.position(0));
    if (start == from && start > 0) {
        if (is_digit(narration[start]))
            while (start > 0 && is_digit(narration[start - 1])) --start;
        while (start > 0 && is_blank_char(narration[start - 1])) --start;
    }
    narration.erase(start);
}

// One word of the head text: every run of blanks inside it shortened to one blank, which the
// expressions read alike.
void append_head_word(std::string& head, const std::string& word) {
    for (char c : word) {
        if (is_blank_char(c) && !head.empty() && is_blank_char(head.back())) continue;
        head += c;
    }
}

// The text above the first page's topmost row (the whole first page when it has none): lines of
// words joined by blanks, each ended by "\n", cut at kHeadLimit bytes.
std::string head_text(const PageLines& first_page, std::int64_t end_line) {
    std::string head;
    for (std::int64_t i = 0; i < end_line && i < static_cast<std::int64_t>(first_page.size()); ++i) {
        const StmtLine& line = first_page[static_cast<std::size_t>(i)];
        for (std::size_t w = 0; w < line.words.size(); ++w) {
            if (w) append_head_word(head, " ");
            append_head_word(head, line.words[w].text);
            if (head.size() >= kHeadLimit) break;
        }
        if (!head.empty() && is_blank_char(head.back())) head.back() = '\n';
        else head += '\n';
        if (head.size() >= kHeadLimit) {
            head.resize(utf8_boundary(head, kHeadLimit));
            break;
        }
    }
    return head;
}

// A statement printed newest first: its last row is dated before its first. A date without a year
// holds the year 2000 here, so where only one of the two shows a year the rows that show one are
// compared instead, and with fewer than two of them the printed order stands.
bool printed_newest_first(const std::vector<StmtRow>& rows) {
    if (rows.size() < 2) return false;
    if (rows.front().no_year == rows.back().no_year) return rows.back().date < rows.front().date;
    const StmtRow* first = nullptr;
    const StmtRow* last = nullptr;
    for (const StmtRow& r : rows)
        if (!r.no_year) {
            if (!first) first = &r;
            last = &r;
        }
    return first != last && last->date < first->date;
}

int current_year_of_clock() {
    const time_t now = time(nullptr);
    struct tm tm {};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

std::function<int()>& year_clock() {
    static std::function<int()> clock;
    return clock;
}

int current_year() { return year_clock() ? year_clock()() : current_year_of_clock(); }

}  // namespace

// ---------------------------------------------------------------------------
// Bank and account
// ---------------------------------------------------------------------------

void find_bank_account(std::string_view head_view, BankStatement& st) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 34> kIfscBanks = {{
        {"SBIN", "State Bank of India"},
        {"HDFC", "HDFC Bank"},
        {"ICIC", "ICICI Bank"},
        {"BARB", "Bank of Baroda"},
        {"RMGB", "Rajasthan Gramin Bank"},
        {"PUNB", "Punjab National Bank"},
        {"UBIN", "Union Bank of India"},
        {"CNRB", "Canara Bank"},
        {"BKID", "Bank of India"},
        {"UTIB", "Axis Bank"},
        {"KKBK", "Kotak Mahindra Bank"},
        {"YESB", "Yes Bank"},
        {"IDFB", "IDFC First Bank"},
        {"INDB", "IndusInd Bank"},
        {"AUBL", "AU Small Finance Bank"},
        {"IOBA", "Indian Overseas Bank"},
        {"IDIB", "Indian Bank"},
        {"CBIN", "Central Bank of India"},
        {"MAHB", "Bank of Maharashtra"},
        {"UCBA", "UCO Bank"},
        {"PSIB", "Punjab & Sind Bank"},
        {"FDRL", "Federal Bank"},
        {"BDBL", "Bandhan Bank"},
        {"RATN", "RBL Bank"},
        {"IBKL", "IDBI Bank"},
        {"KARB", "Karnataka Bank"},
        {"SIBL", "South Indian Bank"},
        {"JAKA", "J&K Bank"},
        {"PYTM", "Paytm Payments Bank"},
        {"AIRP", "Airtel Payments Bank"},
        {"ESFB", "Equitas Small Finance Bank"},
        {"ARBL", "Aryavart Bank"},
        {"BGGB", "Baroda Gujarat Gramin Bank"},
        {"BRGB", "Baroda Rajasthan Kshetriya Gramin Bank"},
    }};
    const std::string head(head_view.substr(0, kHeadLimit));
    try {
        std::smatch m;
        const std::regex ifsc(R"(\b([A-Z]{4}0[A-Z0-9]{6})\b)");
        if (std::regex_search(head, m, ifsc)) st.ifsc = m[1].str();
        const std::regex labelled(R"((?:A/?C|Account|Acct)\.?\s*(?:No|Number|Num)\.?\s*[:.]?\s*:?\s*([0-9X*]{6,20}))",
                                  std::regex::ECMAScript | std::regex::icase);
        const std::regex bare(R"(\b([0-9]{9,18})\b)");
        if (std::regex_search(head, m, labelled))
            st.account = m[1].str();
        else if (std::regex_search(head, m, bare))
            st.account = m[1].str();
    } catch (const std::regex_error&) {
        // What was found stays.
    }
    for (const auto& [prefix, name] : kIfscBanks)
        if (st.ifsc.size() >= 4 && std::string_view(st.ifsc).substr(0, 4) == prefix) st.bank += name;
}

void set_year_clock(std::function<int()> clock) { year_clock() = std::move(clock); }

// ---------------------------------------------------------------------------
// The reader
// ---------------------------------------------------------------------------

BankStatement read_bank_pdf(const std::vector<pdf::PageText>& pages) {
    BankStatement st;
    std::vector<PageLines> lines = page_lines(pages);

    std::vector<StmtRow> rows;
    for (std::size_t p = 0; p < lines.size(); ++p)
        for (std::size_t i = 0; i < lines[p].size(); ++i) {
            if (lines[p][i].words.empty()) continue;
            StmtRow row;
            if (read_line(lines[p][i], pages[p].width, static_cast<int>(p), static_cast<std::int64_t>(i), row))
                rows.push_back(std::move(row));
        }
    if (rows.empty()) {
        st.problems.push_back(kNoTransactions);
        return st;
    }
    // The head text ends at the first page's topmost row, also in a statement printed newest first.
    const std::int64_t head_end = rows.front().page == 0 ? rows.front().line : static_cast<std::int64_t>(lines.empty() ? 0 : lines[0].size());

    assign_lines(lines, rows, st.txns);

    int too_large_rows = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        StmtRow& row = rows[r];
        BankTxn& t = st.txns[r];
        t.date = row.date;
        t.page = row.page + 1;
        bool balance_too_large = false;
        for (std::size_t w = 0; w < row.amounts.size(); ++w)
            if (row.amounts[w].amount > quick::kMaxPaise || row.amounts[w].amount < -quick::kMaxPaise) {
                row.amounts[w].amount = 0;
                row.too_large = true;
                if (w + 1 == row.amounts.size() && w > 0) balance_too_large = true;
            }
        std::size_t rest = row.amounts.size();
        if (rest >= 2) {
            --rest;
            t.has_balance = !balance_too_large;
            if (t.has_balance) t.balance = signed_balance(row.amounts.back());
        }
        int non_zero = 0;
        for (std::size_t w = 0; w < rest; ++w)
            if (row.amounts[w].amount != 0 && non_zero++ == 0) t.amount = row.amounts[w].amount;
        if (non_zero >= 2) t.note = kManyAmountsMark;
        if (row.too_large) {
            t.note = kTooLargeNote;
            ++too_large_rows;
        }
    }

    if (printed_newest_first(rows)) {
        std::reverse(rows.begin(), rows.end());
        std::reverse(st.txns.begin(), st.txns.end());
    }

    int remembered = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r].no_year) {
            remembered = rows[r].date;
            continue;
        }
        int candidate = (remembered / 10000) * 10000 + rows[r].date % 10000;
        if (remembered == 0)
            candidate = current_year() * 10000 + rows[r].date % 10000;
        else if (candidate < remembered - 200)
            candidate += 10000;
        st.txns[r].date = candidate;
        remembered = candidate;
    }

    money_in_or_out(st, rows);

    try {
        for (BankTxn& t : st.txns) clean_narration(t.narration);
    } catch (const std::regex_error&) {
        // The rows not yet cleaned stay as they are.
    }

    statement_totals(st);
    if (!lines.empty()) find_bank_account(head_text(lines[0], head_end), st);
    if (st.mismatch_rows != 0)
        st.problems.push_back(std::to_string(st.mismatch_rows) + " row(s) where the balance does not follow - check them");
    if (too_large_rows != 0)
        st.problems.push_back(std::to_string(too_large_rows) + " row(s) with an amount too large to read - check them");
    return st;
}

}  // namespace bank
