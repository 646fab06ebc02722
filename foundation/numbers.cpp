/*
 * Converts between numbers and text, for money counted in whole paise, quantities and plain
 * decimals, and splits a total into whole shares. Out-of-range input is clamped to a limit and
 * text without a number yields 0, so the parsers here report no errors. Money is rounded once, on
 * the way from rupees to paise; after that it is formatted with integer arithmetic, so no digit
 * can drift. Negative amounts and quantities are marked with a leading (-), while plain integers
 * and decimals keep the minus sign.
 */
#include "foundation/numbers.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>

namespace {

// printf into a string of whatever length the value needs.
template <class... A>
std::string print(const char* format, A... args) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, format, args...);
    if (n < 0) return {};
    // snprintf returns the length the full text needs, so n below the buffer size means nothing
    // was cut. Longer values, such as a huge quantity printed with %.0f, are printed again into a
    // string of the right size.
    if (static_cast<std::size_t>(n) < sizeof buf) return std::string(buf, static_cast<std::size_t>(n));
    // One extra character for the terminating zero that snprintf writes; the resize removes it
    // again.
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), format, args...);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// Magnitude of a signed value without overflow (the smallest int64 included).
std::uint64_t magnitude(std::int64_t v) {
    // Negation is done on the unsigned value, where wrapping is defined. For the smallest int64 it
    // gives 2^63, which int64 cannot hold.
    return v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
}

// Room for the longest grouped value: 20 digits and 9 commas.
constexpr std::size_t kGroupedRoom = 32;

// Writes the value's digits in Indian grouping (12,34,567) to out, which has
// kGroupedRoom characters of room; returns how many it wrote.
std::size_t write_grouped(char* out, std::uint64_t value) {
    char digits[24];
    const auto n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        out[k++] = digits[i];
        const std::size_t rest = n - 1 - i;
        // A comma follows a digit when 3, 5, 7 and so on digits remain. For 1234567 that is after
        // the 2 (5 remain) and after the 4 (3 remain), giving 12,34,567.
        if (rest == 3 || (rest > 3 && rest % 2 == 1)) out[k++] = ',';
    }
    return k;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string indian_grouping(std::uint64_t value) {
    char out[kGroupedRoom];
    return std::string(out, write_grouped(out, value));
}

std::int64_t to_paise(double rupees) {
    if (std::isnan(rupees)) return 0;
    double p = rupees * 100.0;
    // Converting a double outside the int64 range is undefined, so both ends are clamped to a
    // round value just inside it. Infinities end here too.
    if (p > 9e18) return 9000000000000000000LL;
    if (p < -9e18) return -9000000000000000000LL;
    // Halves round away from zero: 0.125 rupees is 12.5 and becomes 13, and -0.125 becomes -13.
    return static_cast<std::int64_t>(std::round(p));
}

// With blank set, zero gives an empty string instead of 0.00. As an example, -123456789 gives
// (-)12,34,567.89.
std::string format_paise(std::int64_t paise, bool blank) {
    if (blank && paise == 0) return {};
    const std::uint64_t m = magnitude(paise);
    // Made in one buffer: the day book formats two amounts per voucher.
    char out[3 + kGroupedRoom + 3];
    std::size_t n = 0;
    if (paise < 0) {
        std::memcpy(out, "(-)", 3);
        n = 3;
    }
    n += write_grouped(out + n, m / 100);
    const unsigned cents = static_cast<unsigned>(m % 100);
    out[n++] = '.';
    // Both digits are written separately so that 5 paise shows as .05.
    out[n++] = static_cast<char>('0' + cents / 10);
    out[n++] = static_cast<char>('0' + cents % 10);
    return std::string(out, n);
}

std::string amount_text(double rupees) {
    if (rupees == 0 || std::isnan(rupees)) return {};
    // An amount that rounds to zero paise, such as 0.001, also comes out empty because blank is
    // passed as true.
    return format_paise(to_paise(rupees), true);
}

std::string int_text(std::int64_t value) {
    std::string s = value < 0 ? "-" : "";
    return s + indian_grouping(magnitude(value));
}

std::string format_qty(double qty, std::string_view unit) {
    // Zero gives an empty string even when a unit is named.
    if (qty == 0) return {};
    std::string s;
    double r = std::round(qty);
    // Absorbs the noise of floating-point sums: 2.9999999999 prints as 3.
    if (std::fabs(qty - r) < 1e-9) {
        // A whole number; beyond the int64 range it still prints whole.
        if (std::fabs(r) < 9.2e18)
            s = print("%lld", static_cast<long long>(r));
        else
            s = print("%.0f", r);
    } else {
        // At most three decimals, with trailing zeros and a bare point removed: 2.5 is printed as
        // 2.500 and cut to 2.5.
        s = print("%.3f", qty);
        if (s.find('.') != std::string::npos) {
            while (!s.empty() && s.back() == '0') s.pop_back();
            if (!s.empty() && s.back() == '.') s.pop_back();
        }
    }
    if (!s.empty() && s[0] == '-') s.replace(0, 1, "(-)");
    if (!unit.empty()) {
        s += ' ';
        s += unit;
    }
    return s;
}

// Reads leading white space, one optional sign and then digits up to the first other byte: "12abc"
// gives 12, and no digits at all gives 0.
std::int64_t parse_int64(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    // The negative side reaches one further than the positive, so the limit depends on the sign.
    const std::uint64_t limit = neg ? static_cast<std::uint64_t>(INT64_MAX) + 1 : INT64_MAX;
    std::uint64_t v = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        unsigned d = static_cast<unsigned>(text[i] - '0');
        // Tests v * 10 + d > limit without computing it, since the product itself could wrap.
        if (v > (limit - d) / 10) {
            v = limit;  // clamp; the remaining digits change nothing
            break;
        }
        v = v * 10 + d;
    }
    if (!neg) return static_cast<std::int64_t>(v);
    // 2^63 does not fit in int64 and cannot be negated after the cast, so it is mapped to
    // INT64_MIN directly.
    return v == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<std::int64_t>(v);
}

int parse_int(std::string_view text) {
    std::int64_t v = parse_int64(text);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double parse_double(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    bool neg = false;
    // The sign is taken here because from_chars does not accept a leading '+'. A second sign fails
    // the next test, so "--5" gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    // Only plain decimal numbers: no "inf", "nan" or hexadecimal forms.
    if (i >= text.size() || !(is_digit(text[i]) || text[i] == '.')) return 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double v = 0;
    auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return 0;
    // from_chars leaves v untouched here and gives the same code for overflow and underflow, but
    // end still marks where the number stops.
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: tell which from the position of
        // the first significant digit and the exponent.
        std::int64_t lead = 0;  // value is about 0.d * 10^(lead + exponent)
        bool seen_point = false, seen_digit = false;
        const char* p = first;
        for (; p < end && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') {
                seen_point = true;
            } else if (!seen_digit && *p == '0') {
                // Zeros between the point and the first significant digit lower the scale. 0.001
                // gives lead -2, as it equals 0.1 * 10^-2, while 123 gives lead 3.
                if (seen_point) --lead;
            } else {
                seen_digit = true;
                if (!seen_point) ++lead;
            }
        }
        std::int64_t exp = 0;
        if (p < end) {
            exp = parse_int64(std::string_view(p + 1, static_cast<std::size_t>(end - p - 1)));
            // parse_int64 may return a value at the int64 limits; cutting it to a quarter leaves
            // room to add lead without overflow.
            if (exp > INT64_MAX / 4) exp = INT64_MAX / 4;
            if (exp < INT64_MIN / 4) exp = INT64_MIN / 4;
        }
        // "123e400" has 3 + 400 > 0 and becomes DBL_MAX; "0.001e-400" has -2 - 400 and becomes 0.
        v = seen_digit && lead + exp > 0 ? DBL_MAX : 0.0;
    }
    return neg ? -v : v;
}

std::string trimmed_decimal(double value, int places) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", places, value);
    std::string s = buf;
    // Without this test, zeros of a whole number would be stripped: 100 with places 0 would turn
    // into 1.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative value can round to nothing: -0.001 with two places prints as -0.00 and is
    // trimmed to -0.
    if (s == "-0") s = "0";
    return s;
}

// Splits total in proportion to the weights so that the shares add up to it exactly. Each gets its
// share rounded down, then leftover units go to the largest fractions. For 10 over weights 1, 2, 4
// the exact shares are 1.43, 2.86 and 5.71; rounding down gives 1, 2, 5, and the two missing units
// make it 1, 3, 6.
std::vector<std::int64_t> largest_remainder_shares(std::int64_t total, const std::vector<long double>& weights) {
    std::vector<std::int64_t> out(weights.size(), 0);
    if (weights.empty() || total == 0) return out;
    long double sum = 0;
    // Negative weights count as zero, here and in the division below, so they cannot distort the
    // others' proportions.
    for (long double w : weights) sum += std::max<long double>(w, 0);
    const bool negative = total < 0;
    const std::int64_t t = negative ? -total : total;
    // With no positive weight there is no proportion to follow and the division would be by zero,
    // so the first entry takes everything.
    if (sum <= 0) {
        out[0] = total;
        return out;
    }
    std::vector<long double> rest(weights.size(), 0);
    std::int64_t given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const long double exact = static_cast<long double>(t) * std::max<long double>(weights[i], 0) / sum;
        const long double whole = std::floor(exact);
        out[i] = static_cast<std::int64_t>(whole);
        rest[i] = exact - whole;
        given += out[i];
    }
    std::vector<size_t> order(weights.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Stable, so equal fractions favour the earlier entry: 100 over three equal weights gives 34,
    // 33, 33.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rest[a] > rest[b]; });
    // Rounding of the exact shares may leave a paisa too many or too few.
    for (size_t k = 0; given < t; k = (k + 1) % order.size(), ++given) ++out[order[k]];
    for (size_t k = order.size(); given > t; ++k) {
        // Walks from the smallest fraction upwards, the reverse of the loop above. Shares already
        // at zero are passed over so that none turns negative.
        size_t i = order[order.size() - 1 - (k % order.size())];
        if (out[i] > 0) --out[i], --given;
    }
    if (negative)
        for (std::int64_t& s : out) s = -s;
    return out;
}
