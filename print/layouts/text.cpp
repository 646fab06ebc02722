// Texts in boxes and columns, word wrapping, the page frame and amounts in words.
#include "print/layouts/text.h"

#include <algorithm>

namespace prt {

// Fits texts into boxes and table columns, breaks them into lines and spells whole numbers and
// amounts. The column helpers turn an index into a box and hand it to text_in_box, which cuts,
// aligns and draws. Measuring goes through the page passed in, so a result holds only for that
// page, weight and size. The amount functions drop the sign through magnitude and leave the
// grouping to words_of.
void text_in_box(Page& page, double x, double y, double w, const std::string& text, bool bold,
                 double size, char align, bool italic) {
    // One point stays free on each side: a box 100 wide has 98 for its text.
    const double avail = w - 2;
    std::string used = text;
    if (page.text_width(text, bold, size) > avail) {
        std::string s = text;
        // The dots are measured along with the text. If not even one character fits beside them,
        // ".." is drawn alone.
        while (!s.empty() && page.text_width(s + "..", bold, size) > avail) {
            // Drop one whole character: its continuation bytes, then its lead byte.
            while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
            // For a three-byte character the inner loop took two bytes and this takes the third;
            // stopping earlier would leave a broken character before the dots.
            if (!s.empty()) s.pop_back();
        }
        used = s + "..";
    }
    const double tw = page.text_width(used, bold, size);
    double at = x + 1;
    // With x = 100, w = 50 and a text 20 wide, right alignment starts at 129 and centring at 115.
    if (align == kAlignRight) at = x + w - tw - 1;
    else if (align == kAlignCentre) at = x + (w - tw) / 2;
    page.text(at, y, used, bold, size, italic);
}

void column_text(Page& page, const std::vector<double>& bounds, const std::vector<char>& aligns,
                 int index, double y, const std::string& text, bool bold, double size, bool italic,
                 char align) {
    // bounds has one entry more than there are columns, so index + 1 must exist too. The negative
    // test comes first because the cast would make -1 a huge number.
    if (index < 0 || static_cast<size_t>(index) + 1 >= bounds.size()) return;
    if (align == 0) align = static_cast<size_t>(index) < aligns.size() ? aligns[index] : kAlignLeft;
    // Boundaries 100 and 160 give a box from 102, 56 wide; with the point text_in_box keeps, the
    // text stands 3 inside the column.
    text_in_box(page, bounds[index] + 2, y, bounds[index + 1] - bounds[index] - 4, text, bold, size,
                align, italic);
}

void fitted_column_text(Page& page, const std::vector<double>& bounds, const std::vector<char>& aligns,
                        int index, double y, const std::string& text, bool bold, double size, double inset,
                        double min_size, bool italic, char align) {
    if (index < 0 || static_cast<size_t>(index) + 1 >= bounds.size()) return;
    if (align == 0) align = static_cast<size_t>(index) < aligns.size() ? aligns[index] : kAlignLeft;
    const double width = bounds[index + 1] - bounds[index];
    const double room = width - 2 * inset;
    double drawn = size;
    const double wide = page.text_width(text, bold, size);
    // A min_size above size would enlarge the text, and a zero width can exceed a negative room,
    // so both are ruled out before the division.
    if (wide > room && min_size < size && wide > 0) {
        // Size 9, a room of 60 and a text 80 wide give 6.75; with a min_size of 7 the text is
        // drawn at 7 and text_in_box cuts the rest.
        drawn = std::max(min_size, size * room / wide);
        // A back end whose widths are not quite in proportion to the size.
        while (drawn > min_size && page.text_width(text, bold, drawn) > room) drawn = std::max(min_size, drawn - 0.1);
    }
    // text_in_box keeps one point of its own inside the box.
    text_in_box(page, bounds[index] + (inset - 1), y, width - 2 * (inset - 1), text, bold, drawn, align, italic);
}

void cell_text(Page& page, const std::vector<double>& bounds, int index, double y,
               const std::string& text, bool bold, char align) {
    // A zero align becomes left here, so the empty list of letters is not consulted.
    column_text(page, bounds, {}, index, y, text, bold, 7.6, false, align == 0 ? kAlignLeft : align);
}

void table_header_row(Page& page, const reports::RSection& section, const ColumnLayout& layout, double& y) {
    // The shorter list decides, so x and width can both be indexed below cols.
    const std::size_t cols = std::min(layout.x.size(), layout.width.size());
    if (cols > 0) {
        const double x0 = layout.x.front();
        const double right = layout.x[cols - 1] + layout.width[cols - 1];
        // The band goes down before the headers, which would otherwise be covered. It reaches from
        // y - 9 to y + 4.5, just past the rule.
        page.fill(x0, y - 9, right - x0, 13.5, 235);
        for (std::size_t i = 0; i < section.headers.size() && i < cols; ++i) {
            const char a = i < section.align.size() ? section.align[i] : kAlignLeft;
            text_in_box(page, layout.x[i] + 2, y, layout.width[i] - 4, section.headers[i], true, 8.5, a);
        }
        page.line(x0, y + 4, right, y + 4, 0.6);
    }
    // Moves on even without columns, so the rows below start at the same height.
    y += 13.5;
}

// Fills each line greedily: a word joins the current line while the joined text still fits,
// otherwise it opens the next one.
std::vector<std::string> wrap_text(Page& page, const std::string& text, double width, bool bold,
                                   double size) {
    std::vector<std::string> lines;
    std::string line, word;
    auto take_word = [&] {
        // Leading, trailing and doubled blanks end up here with no word, so they leave no trace in
        // the lines.
        if (word.empty()) return;
        std::string candidate = line.empty() ? word : line + ' ' + word;
        // The first word of a line is taken unmeasured; that is how a word wider than width gets
        // its own line without an empty one before it.
        if (line.empty() || page.text_width(candidate, bold, size) <= width) {
            line = std::move(candidate);
        } else {
            lines.push_back(line);
            line = word;
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') take_word();
        else word += c;
    }
    // The last word has no blank after it to trigger the call.
    take_word();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> column_lines(Page& page, const std::string& text, double width, bool bold, double size) {
    if (text.empty()) return {};
    // Returned whole, so doubled blanks survive here, while wrapping reduces them to one.
    if (page.text_width(text, bold, size) <= width) return {text};
    std::vector<std::string> lines;
    for (const std::string& line : wrap_text(page, text, width, bold, size)) {
        if (page.text_width(line, bold, size) <= width) {
            lines.push_back(line);
            continue;
        }
        // A word of its own wider than the column: as many whole characters
        // to a line as fit.
        std::string part;
        for (size_t i = 0; i < line.size();) {
            // n counts the bytes of one UTF-8 character, so a break never falls inside it.
            size_t n = 1;
            while (i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
            const std::string ch = line.substr(i, n);
            // An empty part accepts a character of whatever width; without that test an empty line
            // would be added before it.
            if (!part.empty() && page.text_width(part + ch, bold, size) > width) {
                lines.push_back(part);
                part.clear();
            }
            part += ch;
            i += n;
        }
        if (!part.empty()) lines.push_back(part);
    }
    return lines;
}

double widest_word(Page& page, const std::string& text, bool bold, double size) {
    double widest = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // Without a further blank, find gives npos and min turns that into the end of the text.
        const std::size_t blank = std::min(text.find(' ', at), text.size());
        if (blank > at) widest = std::max(widest, page.text_width(text.substr(at, blank - at), bold, size));
        at = blank + 1;
    }
    return widest;
}

void page_frame(Page& page, double top, double width, double height) {
    page.line(30, top, 30 + width, top, 0.7);
    page.line(30, top + height, 30 + width, top + height, 0.7);
    page.line(30, top, 30, top + height, 0.7);
    page.line(30 + width, top, 30 + width, top + height, 0.7);
}

namespace {

// Entry 0 is empty because zero inside a larger number is not spoken.
const char* const kOnes[20] = {"",        "One",     "Two",       "Three",    "Four",
                               "Five",    "Six",     "Seven",     "Eight",    "Nine",
                               "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                               "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[10] = {"",      "",      "Twenty",  "Thirty", "Forty",
                               "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// 1 to 999: "Six Hundred Seventy Eight".
std::string hundreds(int k) {
    std::string out;
    if (k >= 100) out = std::string(kOnes[k / 100]) + " Hundred";
    // Skipped for round hundreds, so 600 gives "Six Hundred" with no blank at the end.
    if (k % 100 != 0) {
        if (!out.empty()) out += ' ';
        out += words_below_100(k % 100);
    }
    return out;
}

// Works on the magnitude, so the most negative amount has one too.
std::string words_of(uint64_t n) {
    // Only a whole value of zero is spelled; groups of zero are left out below.
    if (n == 0) return "Zero";
    // 12345678 splits into 1 crore, 23 lakh, 45 thousand and 678.
    const uint64_t crore = n / 10000000;
    const int lakh = static_cast<int>(n % 10000000 / 100000);
    const int thousand = static_cast<int>(n % 100000 / 1000);
    const int units = static_cast<int>(n % 1000);
    std::string out;
    auto add = [&out](const std::string& part) {
        if (!out.empty()) out += ' ';
        out += part;
    };
    // hundreds reads up to 999, so larger crore counts go through words_of again: 10000000000 is
    // 1000 crore and gives "One Thousand Crore".
    if (crore != 0) add((crore >= 1000 ? words_of(crore) : hundreds(static_cast<int>(crore))) + " Crore");
    if (lakh != 0) add(words_below_100(lakh) + " Lakh");
    if (thousand != 0) add(words_below_100(thousand) + " Thousand");
    if (units != 0) add(hundreds(units));
    return out;
}

// Negating after the cast is unsigned and wraps, whereas -v would overflow for the lowest int64_t.
uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

std::string words_below_100(int k) {
    // Keeps the table lookups in range.
    if (k < 0 || k > 99) return {};
    if (k < 20) return kOnes[k];
    std::string out = kTens[k / 10];
    if (k % 10 != 0) out += std::string(" ") + kOnes[k % 10];
    return out;
}

std::string number_words(int64_t n) { return words_of(magnitude(n)); }

std::string amount_in_words(int64_t paise) {
    // 12345 gives "Indian Rupees One Hundred Twenty Three and Forty Five paise Only"; 50 gives
    // "Indian Rupees Zero and Fifty paise Only".
    const uint64_t a = magnitude(paise);
    const uint64_t rupees = a / 100, rest = a % 100;
    std::string out = "Indian Rupees " + words_of(rupees);
    if (rest != 0) out += " and " + words_of(rest) + " paise";
    return out + " Only";
}

}  // namespace prt
