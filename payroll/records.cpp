// The texts of the payroll records (fields split at '|', numbers and dates as
// the records hold them) and the exact salary arithmetic: paise times a
// decimal day count or percentage, in 128 bits, rounded once.
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "payroll/payroll.h"

namespace sal {

std::string clean_field(const std::string& text) {
    std::string out = trim(text);
    for (char& c : out)
        if (c == '|') c = '/';
    return out;
}

std::string number_text(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

std::vector<std::string> split_bar(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

std::string field_text(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

std::int64_t field_int(const std::vector<std::string>& f, std::size_t i) {
    return i < f.size() ? parse_int64(f[i]) : 0;
}

double field_real(const std::vector<std::string>& f, std::size_t i) {
    return i < f.size() ? parse_double(f[i]) : 0;
}

int month_last_day(int month) { return month_end(month * 100 + 1); }

std::string pay_date_text(int date) {
    if (date == 0) return {};
    const int year = date / 10000;
    if (year >= 2000 && year <= 2099) return date_text(date);
    // The month's name as date_text gives it, then the whole year.
    const std::string short_text = date_text(date);
    const std::size_t dash = short_text.rfind('-');
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", std::abs(year));
    return short_text.substr(0, dash + 1) + buf;
}

namespace {

using i128 = __int128;

// Nano-units of a decimal: the shortest decimal that prints as the double,
// times 10^9, rounded half away from zero at the ninth decimal. Magnitudes
// above 10^9 are held at 10^9 (no day count or percentage comes near), so a
// product with any int64 stays well inside 128 bits.
i128 nano_units(double x) {
    if (!(x == x) || x == 0) return 0;  // NaN and zero
    constexpr double cap = 1e9;
    if (x > cap) x = cap;
    if (x < -cap) x = -cap;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    *res.ptr = '\0';
    // d[.ddd]e[+-]xx
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    i128 digits = 0;
    int exponent = 0;
    for (; *p != 'e' && *p != '\0'; ++p) {
        if (*p == '.') continue;
        digits = digits * 10 + (*p - '0');
        --exponent;
    }
    ++exponent;  // the first digit stands before the point
    if (*p == 'e') exponent += std::atoi(p + 1);
    int shift = exponent + 9;
    if (shift >= 0) {
        while (shift-- > 0) digits *= 10;
    } else {
        i128 div = 1;
        for (; shift < 0 && div < (i128(1) << 100); ++shift) div *= 10;
        if (shift < 0) return 0;  // far below a nano-unit
        const i128 q = digits / div, r = digits % div;
        digits = 2 * r >= div ? q + 1 : q;
    }
    return negative ? -digits : digits;
}

std::int64_t held(i128 v) {
    constexpr i128 hi = std::numeric_limits<std::int64_t>::max(), lo = std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v > hi ? hi : v < lo ? lo : v);
}

}  // namespace

std::int64_t scaled_paise(std::int64_t value, double factor, double divisor) {
    i128 d = nano_units(divisor);
    i128 n = static_cast<i128>(value) * nano_units(factor);
    if (d == 0) return 0;
    if (d < 0) {
        d = -d;
        n = -n;
    }
    i128 q = n / d;
    const i128 r = n % d;
    if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
    return held(q);
}

std::int64_t add_paise(std::int64_t a, std::int64_t b) { return held(static_cast<i128>(a) + b); }

MastersKeeper::MastersKeeper(Books& books)
    : books_(books), ledgers_(books.ledgers.size()), groups_(books.groups.size()) {}

MastersKeeper::~MastersKeeper() {
    if (kept_ || (books_.ledgers.size() == ledgers_ && books_.groups.size() == groups_)) return;
    try {
        books_.load_masters();
    } catch (...) {
        // The failure that rolled the savepoint back is the one reported.
    }
}

void Slip::compute() {
    if (days <= 0) days = month != 0 ? month_last_day(month) % 100 : 30;
    if (days_paid < 0) days_paid = days;
    // Days paid beyond the month earn the month; a NaN earns nothing.
    const double counted = days_paid < days ? days_paid : days_paid >= days ? days : 0;
    earned = scaled_paise(salary, counted, days);
    gross = add_paise(earned, extra);
    credited = held(static_cast<i128>(gross) - pf - esi - tds - other);
    net = held(static_cast<i128>(credited) - advance);
}

}  // namespace sal
