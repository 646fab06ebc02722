// Typed amounts and dates read strictly: exact decimal arithmetic for amounts
// (no floating point, so 1.005 is 101 paise), each date part checked on its own.
#include "ui/classic/masters/amounts.h"

#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/numbers.h"

namespace classic {

long long parse_amount(std::string_view text, bool* ok) {
    // Cleared first, so every early return below reports failure without setting it again.
    if (ok) *ok = false;
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ',' && c != ' ') s += c;
    std::size_t i = 0;
    bool neg = false;
    // The sign is only remembered here and applied after rounding, which makes -0.125 give -13,
    // the mirror of 0.125.
    if (s.compare(0, 3, "(-)") == 0) {
        neg = true;
        i = 3;
    } else if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        i = 1;
    }
    long long whole = 0;  // paise of the digits read so far, capped just above the limit
    int digits = 0, decimals = -1;  // decimals: -1 before the point
    bool round_up = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.') {
            if (decimals >= 0) return 0;
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') return 0;
        ++digits;
        const int d = c - '0';
        if (decimals < 0) {
            if (whole > kMaxTypedPaise) continue;  // already too large; keep checking the characters
            // Each digit is added as whole rupees in paise: "12" goes 100, then 1200. The value
            // before this step is at most kMaxTypedPaise, so the multiplication cannot overflow.
            whole = whole * 10 + d * 100LL;
            if (whole > kMaxTypedPaise) whole = kMaxTypedPaise + 1;
        } else {
            ++decimals;
            if (decimals == 1) whole += d * 10LL;
            else if (decimals == 2) whole += d;
            else if (decimals == 3) round_up = d >= 5;
        }
    }
    if (digits == 0) return 0;
    if (round_up) ++whole;
    // Tested after rounding, so a text that passes the limit only by being rounded up is refused
    // too.
    if (whole > kMaxTypedPaise) return 0;
    if (ok) *ok = true;
    return neg ? -whole : whole;
}

namespace {

bool is_separator(char c) { return c == '-' || c == '.' || c == '/' || c == ' '; }

// The number of the part's leading digits (atoi-like, never overflowing).
int leading_number(const std::string& part) { return parse_int(part); }

int month_of(const std::string& part) {
    // Needs a part that is not empty, which parse_date_text ensures. A result of 0 stands for an
    // unknown name and fails the caller's month check.
    const char c = part[0];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) return leading_number(part);
    if (part.size() < 3) return 0;
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    std::string head = part.substr(0, 3);
    for (char& h : head)
        if (h >= 'A' && h <= 'Z') h = static_cast<char>(h - 'A' + 'a');
    for (int m = 0; m < 12; ++m)
        if (head == names[m]) return m + 1;
    return 0;
}

}  // namespace

int parse_date_text(std::string_view text, int default_date) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        if (is_separator(c)) {
            if (!cur.empty()) parts.push_back(std::move(cur));
            // A moved-from string has no promised content, so it is cleared before the next part.
            // Empty parts are not kept, so "5--3" reads like "5-3".
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    if (parts.empty() || parts.size() > 3) return 0;
    const int day = leading_number(parts[0]);
    // With a default of 20240415 the month is 4 and the year 2024, so the text "7" gives 20240407.
    int month = default_date / 100 % 100;
    int year = default_date / 10000;
    if (parts.size() >= 2) month = month_of(parts[1]);
    if (parts.size() == 3) {
        const int y = leading_number(parts[2]);
        // "24" becomes 2024, while a three-digit year stays as typed and fails the range check
        // below.
        year = y >= 100 ? y : y + 2000;
    }
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1901 || year > 2999) return 0;
    const int date = year * 10000 + month * 100 + day;
    // The range check lets 31 February through; valid_date turns such days away.
    return valid_date(date) ? date : 0;
}

}  // namespace classic
