/*
 * Reads one worksheet of an xlsx file held in memory into a grid of cell texts. The zip is opened
 * first, then the styles, the sheet list and the shared strings are turned into tables, and a
 * reader walks the rows and cells of the chosen sheet with their help. The XML is scanned by
 * substring search instead of being parsed, so tags are recognised by their literal spelling and
 * attributes need double quotes. Views and references run between these stages, so the opened
 * members and the tables must live until the grid is done. Limits are checked as the data grows,
 * and passing one throws.
 */
#include "foundation/xlsx.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <system_error>

#include "foundation/numbers.h"
#include "foundation/text.h"

namespace xlsx {
namespace {

constexpr std::string_view kNone = {};
constexpr std::size_t npos = std::string_view::npos;

[[noreturn]] void too_large(const std::string& what) {
    throw std::runtime_error("The sheet is too large to read (more than " + what + ")");
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The number at the start of a text (after spaces, with an optional sign), as
// atoll reads it but saturating instead of overflowing; 0 when there is none.
long long leading_int(std::string_view s, bool* found = nullptr) {
    std::size_t i = 0;
    while (i < s.size() && is_space(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // The cap is tested before each multiplication, so v stays below 10^16 and cannot overflow
    // however many digits follow.
    constexpr long long kCap = 1'000'000'000'000'000LL;
    long long v = 0;
    const std::size_t digits_start = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v >= kCap ? kCap : v * 10 + (s[i] - '0');
    // Lets a caller tell a real 0 from a text without digits, which both return 0.
    if (found) *found = i > digits_start;
    return negative ? -v : v;
}

// The tag starting at `at` (its "<" included) up to, not including, the next ">".
// Returns npos for the end when there is no ">".
std::size_t tag_end(std::string_view x, std::size_t at) { return x.find('>', at); }

// Appends the replacement of the reference named `name` (the text between
// "&" and ";"); false when the name is no reference known here.
bool append_reference(std::string& out, std::string_view name) {
    // On false nothing has been added to out; xml_unescape relies on this when it then writes the
    // "&" itself.
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.size() >= 2 && name[0] == '#') {
        int base = 10;
        std::string_view digits = name.substr(1);
        if (digits[0] == 'x' || digits[0] == 'X') {
            base = 16;
            digits.remove_prefix(1);
        }
        // Reached by "#x" with nothing after it.
        if (digits.empty()) return false;
        uint32_t cp = 0;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            cp = cp * base + d;
            // Tested after every digit, so cp is at most 0x10FFFF before the next multiplication
            // and cannot wrap in 32 bits.
            if (cp > 0x10FFFF) return false;
        }
        // Zero and the surrogate range are not characters that XML allows, so such a reference
        // stays in the text as written.
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        append_utf8(out, cp);
    } else {
        return false;
    }
    return true;
}

// A cell's number: values with a point or an exponent are rewritten, whole
// numbers written without them keep their digits.
std::string number_text(std::string value) {
    // Leaves long whole numbers exact, as a double would lose digits beyond about 15 to 17, and
    // keeps leading zeros.
    if (value.find_first_of(".eE") == npos) return value;
    std::size_t i = 0;
    while (i < value.size() && is_space(value[i])) ++i;
    // std::from_chars does not accept a leading plus sign.
    if (i < value.size() && value[i] == '+') ++i;
    double d = 0;
    const std::errc ec = std::from_chars(value.data() + i, value.data() + value.size(), d).ec;
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: infinity when too large, zero when too
        // small, as the C library's conversion gives them.
        const double clamped = parse_double(value);
        d = clamped == 0 ? 0.0 : std::copysign(HUGE_VAL, clamped);
    } else if (ec != std::errc{}) {
        d = 0;
    }
    char buf[64];
    // The range is tested before the cast, since converting a double that does not fit a long long
    // is undefined; infinity fails the test as well. "1.5E2" comes out as 150, while
    // "0.30000000000000004" goes on to the ten-digit form and becomes 0.3.
    if (d > -1e15 && d < 1e15 && d == static_cast<double>(static_cast<long long>(d))) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
        return std::string(buf, r.ptr);
    }
    // As printf's "%.10g" writes it, whatever the process locale.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 10);
    return std::string(buf, r.ptr);
}

// The literal text after the last digit placeholder of a number format's
// positive section ("0.00 \"Dr\"" gives "Dr"); empty when it holds no letter.
std::string style_suffix(std::string_view code) {
    // Sections are separated by ";" and the first one is used.
    code = code.substr(0, code.find(';'));
    std::string got;
    bool after_digit = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close == npos) break;
            // Quoted text before the first digit placeholder is a prefix and is not collected.
            if (after_digit) got.append(code.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '\\') {
            if (i + 1 < code.size() && after_digit) got += code[i + 1];
            // Steps over the escaped character, so an escaped "0" is not taken for a placeholder.
            ++i;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == npos) break;
            // Bracketed parts, such as colours or conditions, are skipped whole so that their
            // letters do not end up in the suffix.
            i = close;
        } else if (c == '#' || c == '0' || c == '?') {
            // Text followed by another placeholder was not at the end, so it is thrown away. In
            // "0.00E+00" the E is collected and then cleared by the zeros after it, leaving no
            // suffix.
            got.clear();
            after_digit = true;
        } else if (after_digit && (c == ' ' || is_ascii_letter(c))) {
            got += c;
        }
    }
    bool letter = false;
    for (char c : got) letter = letter || is_ascii_letter(c);
    if (!letter) return {};
    // A letter is known to be present, so both searches find something.
    const std::size_t b = got.find_first_not_of(' ');
    const std::size_t e = got.find_last_not_of(' ');
    return got.substr(b, e - b + 1);
}

// One suffix per cell format of the styles part, in order.
std::vector<std::string> cell_format_suffixes(std::string_view styles) {
    // Holds the formats the styles part spells out, by id. An id without an entry here, as with
    // the built-in formats, gives an empty suffix below.
    std::map<long long, std::string> codes;
    for (std::size_t i = 0;;) {
        const std::size_t at = styles.find("<numFmt ", i);
        if (at == npos) break;
        const std::size_t end = tag_end(styles, at);
        if (end == npos) break;
        const std::string_view tag = styles.substr(at, end - at);
        codes[leading_int(xml_attr(tag, "numFmtId"))] = xml_attr(tag, "formatCode");
        i = end + 1;
    }
    std::vector<std::string> suffixes;
    // Only this list counts, because the "s" attribute of a cell is a position in it; <xf> tags
    // also occur in other lists of the styles part.
    const std::size_t begin = styles.find("<cellXfs");
    if (begin == npos) return suffixes;
    const std::size_t finish = styles.find("</cellXfs>", begin);
    if (finish == npos) return suffixes;
    const std::string_view xfs = styles.substr(begin, finish - begin);
    for (std::size_t i = 0;;) {
        const std::size_t at = xfs.find("<xf", i);
        if (at == npos) break;
        // "<xf" followed by an attribute or the tag's end (not a longer name).
        if (at + 3 < xfs.size() && !is_space(xfs[at + 3]) && xfs[at + 3] != '/' && xfs[at + 3] != '>') {
            i = at + 3;
            continue;
        }
        const std::size_t end = tag_end(xfs, at);
        const std::string_view tag = xfs.substr(at, end == npos ? npos : end - at);
        const auto code = codes.find(leading_int(xml_attr(tag, "numFmtId")));
        // An entry is added even when there is no suffix, otherwise the later formats would shift
        // to wrong positions.
        suffixes.push_back(code == codes.end() ? std::string() : style_suffix(code->second));
        if (end == npos) break;
        i = end + 1;
    }
    return suffixes;
}

std::vector<std::string> shared_strings(std::string_view sst, std::size_t most) {
    std::vector<std::string> items;
    for (std::size_t i = 0;;) {
        const std::size_t at = sst.find("<si", i);
        if (at == npos) break;
        const std::size_t end = sst.find("</si>", at + 3);
        if (end == npos) break;
        // Checked before adding, so exactly `most` strings are still accepted.
        if (items.size() >= most) throw std::runtime_error("The workbook is too large to read");
        // Formatted text may be split over several runs, which are joined into one string. Empty
        // results are stored too, since cells refer to strings by position.
        items.push_back(xml_text_runs(sst.substr(at + 3, end - at - 3)));
        i = end + 5;
    }
    return items;
}

// Fills the grid from a worksheet part.
class SheetReader {
public:
    // Keeps references, not copies, so all three arguments must outlive the reader.
    SheetReader(const std::vector<std::string>& shared, const std::vector<std::string>& suffixes,
                const Limits& limits)
        : shared_(shared), suffixes_(suffixes), limits_(limits) {}

    // Good for one call per reader: the grid is moved out at the end and the counters are not
    // reset.
    Grid read(std::string_view x) {
        for (std::size_t i = 0;;) {
            const std::size_t at = x.find("<row", i);
            if (at == npos) break;
            // "<row" followed by an attribute or the tag's end (not "<rowBreaks").
            if (at + 4 < x.size() && !is_space(x[at + 4]) && x[at + 4] != '/' && x[at + 4] != '>') {
                i = at + 4;
                continue;
            }
            const std::size_t end = tag_end(x, at);
            if (end == npos) break;
            const std::string_view tag = x.substr(at, end - at);
            std::string_view content;
            // A self-closing row has no cells but still takes its place in the grid.
            if (x[end - 1] == '/') {
                i = end + 1;
            } else {
                const std::size_t close = x.find("</row>", end + 1);
                if (close == npos) break;
                content = x.substr(end + 1, close - end - 1);
                i = close + 6;
            }
            const long long number = leading_int(xml_attr(tag, "r"));
            // Row numbers start at 1. A row without a usable number follows the last one so far;
            // with 2 rows present, r="5" gives index 4 and leaves rows 3 and 4 empty.
            const std::size_t index = number < 1 ? grid_.size() : static_cast<std::size_t>(number - 1);
            // Comes before the resize, so a huge row number is refused without allocating for it.
            if (index >= limits_.rows) too_large(std::to_string(limits_.rows) + " rows");
            if (index >= grid_.size()) grid_.resize(index + 1);
            read_cells(content, index);
        }
        return std::move(grid_);
    }

private:
    void read_cells(std::string_view content, std::size_t row) {
        for (std::size_t j = 0;;) {
            const std::size_t at = content.find("<c", j);
            if (at == npos) break;
            // Passes over longer names beginning with "c", such as "<col".
            if (at + 2 < content.size() && content[at + 2] != ' ' && content[at + 2] != '>') {
                j = at + 2;
                continue;
            }
            // A cell tag without its ">" ends the row.
            const std::size_t end = tag_end(content, at);
            if (end == npos) break;
            const std::string_view tag = content.substr(at, end - at);
            std::string_view body;
            if (content[end - 1] == '/') {
                j = end + 1;
            } else {
                // Without its "</c>" the cell runs to the end of the row.
                const std::size_t close = content.find("</c>", end + 1);
                body = content.substr(end + 1, close == npos ? npos : close - end - 1);
                j = close == npos ? content.size() : close + 4;
            }
            put(row, column_of(tag, row), cell_text(tag, body));
        }
    }

    // Reads the letters of a reference as a base-26 number with A as 1: "AB12" gives 1 * 26 + 2 =
    // 28, hence index 27. Without letters the cell goes after the last one in its row, which needs
    // grid_[row] to exist already; read sees to that.
    std::size_t column_of(std::string_view tag, std::size_t row) const {
        const std::string ref = xml_attr(tag, "r");
        std::size_t col = 0, k = 0;
        for (; k < ref.size() && ref[k] >= 'A' && ref[k] <= 'Z'; ++k) {
            col = col * 26 + static_cast<std::size_t>(ref[k] - 'A' + 1);
            // Inside the loop, so that a long run of letters stops before col can overflow.
            if (col > limits_.columns) too_large(std::to_string(limits_.columns) + " columns");
        }
        return k == 0 ? grid_[row].size() : col - 1;
    }

    std::string cell_text(std::string_view tag, std::string_view body) const {
        std::string value;
        const std::size_t v = body.find("<v>");
        if (v != npos) {
            const std::size_t ve = body.find("</v>", v + 3);
            if (ve != npos) value = xml_unescape(body.substr(v + 3, ve - v - 3));
        }
        const std::string type = xml_attr(tag, "t");
        // The value is a position in the shared strings; one that is missing, negative or past the
        // end gives an empty cell.
        if (type == "s") {
            bool found = false;
            const long long n = leading_int(value, &found);
            if (!found || n < 0 || static_cast<unsigned long long>(n) >= shared_.size()) return {};
            return shared_[static_cast<std::size_t>(n)];
        }
        if (type == "b") return value == "1" ? "TRUE" : "FALSE";
        if (type == "inlineStr") return xml_text_runs(body);
        // Other types, such as the text result of a formula, are returned as they stand, so a text
        // "1.50" is not rewritten as a number.
        if (!type.empty() && type != "n") return value;

        std::string text = number_text(std::move(value));
        const long long style = leading_int(xml_attr(tag, "s"));
        // Format 0 is left without a suffix, and an empty cell stays empty even if its format has
        // one. With the suffix "Dr", 1250.50 reads "1250.5 Dr".
        if (!text.empty() && style > 0 && static_cast<unsigned long long>(style) < suffixes_.size()) {
            const std::string& suffix = suffixes_[static_cast<std::size_t>(style)];
            if (!suffix.empty()) text += " " + suffix;
        }
        return text;
    }

    void put(std::size_t row, std::size_t col, std::string text) {
        // column_of checks only columns given by letters; a cell placed by position is checked
        // here.
        if (col >= limits_.columns) too_large(std::to_string(limits_.columns) + " columns");
        std::vector<std::string>& cells = grid_[row];
        if (col >= cells.size()) {
            // Counts the gap cells too: writing index 4 in a row of 2 cells adds 3. The total is
            // tested before the resize, so sparse cells far to the right cannot use up memory
            // unnoticed.
            cell_count_ += col + 1 - cells.size();
            if (cell_count_ > limits_.cells) too_large(std::to_string(limits_.cells) + " cells");
            cells.resize(col + 1);
        }
        // Counts every text written, so a cell written twice counts twice.
        text_bytes_ += text.size();
        if (text_bytes_ > limits_.text_bytes) too_large(std::to_string(limits_.text_bytes) + " bytes of text");
        cells[col] = std::move(text);
    }

    const std::vector<std::string>& shared_;
    const std::vector<std::string>& suffixes_;
    const Limits& limits_;
    Grid grid_;
    std::size_t cell_count_ = 0;
    std::size_t text_bytes_ = 0;
};

// The view points into members, which must stay alive. A member that is absent reads as empty, so
// a workbook without styles or shared strings simply yields empty tables.
std::string_view member(const zip::Members& members, const std::string& name) {
    const auto it = members.find(name);
    return it == members.end() ? kNone : std::string_view(it->second);
}

}  // namespace

std::string xml_unescape(std::string_view text) {
    // Longest reference name looked at: "#x" and hexadecimal digits with some
    // leading zeros. A longer one is no reference.
    constexpr std::size_t kLongestName = 32;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        if (amp == npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        // The search window is bounded so that a text with many stray "&" does not scan to its end
        // for each of them.
        const std::size_t semi = text.substr(amp + 1, kLongestName + 1).find(';');
        if (semi != npos && append_reference(out, text.substr(amp + 1, semi))) {
            // Continues after the semicolon: for "&amp;" at 0, semi is 3 and i becomes 5. The
            // result is not scanned again, so "&amp;lt;" gives "&lt;" and not "<".
            i = amp + 2 + semi;
        } else {
            out += '&';
            i = amp + 1;
        }
    }
    return out;
}

std::string xml_text_runs(std::string_view x) {
    std::string out;
    for (std::size_t i = 0;;) {
        const std::size_t at = x.find("<t", i);
        if (at == npos || at + 2 >= x.size()) break;
        // Passes over longer tag names that begin with "t".
        if (x[at + 2] != '>' && x[at + 2] != ' ') {
            i = at + 2;
            continue;
        }
        const std::size_t end = x.find('>', at + 2);
        if (end == npos) break;
        if (x[end - 1] == '/') {
            i = end + 1;
            continue;
        }
        const std::size_t close = x.find("</t>", end + 1);
        if (close == npos) break;
        out += xml_unescape(x.substr(end + 1, close - end - 1));
        i = close + 4;
    }
    return out;
}

std::string xml_attr(std::string_view tag, std::string_view name) {
    std::string pattern;
    pattern.reserve(name.size() + 3);
    // The leading space makes the whole name match, so "Id" is not found inside "numFmtId".
    pattern += ' ';
    pattern += name;
    pattern += "=\"";
    const std::size_t at = tag.find(pattern);
    // A missing attribute and an empty one look the same to callers, both giving an empty text.
    if (at == npos) return {};
    const std::size_t start = at + pattern.size();
    const std::size_t end = tag.find('"', start);
    if (end == npos) return {};
    return xml_unescape(tag.substr(start, end - start));
}

std::vector<SheetRef> workbook_sheets(const zip::Members& members) {
    const auto wb = members.find("xl/workbook.xml");
    if (wb == members.end()) throw std::runtime_error("Not an Excel workbook");

    // Maps relationship ids to targets, because the workbook names its sheets by id and not by
    // file.
    std::map<std::string, std::string> targets;
    const std::string_view rels = member(members, "xl/_rels/workbook.xml.rels");
    for (std::size_t i = 0;;) {
        const std::size_t at = rels.find("<Relationship ", i);
        if (at == npos) break;
        const std::size_t end = tag_end(rels, at);
        if (end == npos) break;
        const std::string_view tag = rels.substr(at, end - at);
        targets[xml_attr(tag, "Id")] = xml_attr(tag, "Target");
        i = end + 1;
    }

    std::vector<SheetRef> sheets;
    const std::string_view x = wb->second;
    for (std::size_t i = 0;;) {
        const std::size_t at = x.find("<sheet ", i);
        if (at == npos) break;
        const std::size_t end = tag_end(x, at);
        if (end == npos) break;
        const std::string_view tag = x.substr(at, end - at);
        const auto t = targets.find(xml_attr(tag, "r:id"));
        const std::string target = t == targets.end() ? std::string() : t->second;
        std::string path;
        // Targets come in several forms and are brought to the member names of the zip:
        // "/xl/worksheets/sheet1.xml" loses its slash, and "worksheets/sheet1.xml" gets "xl/" in
        // front. A sheet without a target is still listed, with an empty path, so that the
        // numbering of the others holds.
        if (target.empty()) path.clear();
        else if (target[0] == '/') path = target.substr(1);
        else if (target.compare(0, 3, "xl/") == 0) path = target;
        else path = "xl/" + target;
        sheets.push_back({xml_attr(tag, "name"), std::move(path)});
        i = end + 1;
    }
    return sheets;
}

// sheet counts from 0, while the message counts from 1 as users do; the widening there keeps the
// addition from overflowing at the largest int.
Grid read_xlsx_sheet(std::string_view file, int sheet, const Limits& limits) {
    const zip::Members members = zip::open_zip(file, limits.zip);
    const std::vector<std::string> suffixes = cell_format_suffixes(member(members, "xl/styles.xml"));
    const std::vector<SheetRef> sheets = workbook_sheets(members);
    if (sheet < 0 || static_cast<std::size_t>(sheet) >= sheets.size())
        throw std::runtime_error("The workbook has no sheet " + std::to_string(static_cast<long long>(sheet) + 1));
    const std::vector<std::string> shared = shared_strings(member(members, "xl/sharedStrings.xml"), limits.shared_strings);
    const auto part = members.find(sheets[static_cast<std::size_t>(sheet)].path);
    if (part == members.end()) throw std::runtime_error("The sheet could not be read");
    // The reader is a temporary, but the tables it refers to are locals that last until read has
    // returned the finished grid.
    return SheetReader(shared, suffixes, limits).read(part->second);
}

}  // namespace xlsx
