// Shared Modern helpers: money texts, typed amounts and dates, periods,
// table column widths and header, bounded formatting and link encoding.
// WhatsApp sharing is in share.cpp.
#include "ui/modern/helpers.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "app/shell_ops.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/platform.h"
#include "ui/classic/masters/amounts.h"
#include "ui/modern/kit.h"

namespace mui {

std::string money_text(std::int64_t paise, bool minus) {
    // The size as unsigned, so that even the smallest int64 has one.
    const std::uint64_t size = paise < 0 ? 0 - static_cast<std::uint64_t>(paise) : static_cast<std::uint64_t>(paise);
    // Four bytes hold the point, two digits and the terminator, which is enough because size % 100
    // is at most 99. For 12345678 paise the rupees are 123456 and the text is "₹ 1,23,456.78".
    char cents[4];
    format_into(cents, sizeof cents, ".%02u", static_cast<unsigned>(size % 100));
    std::string out = minus && paise < 0 ? "- \u20b9 " : "\u20b9 ";
    return out + indian_grouping(size / 100) + cents;
}

// Callers must look at the result before using out: it is 0 for a blank text, but after a refusal
// it may hold the part that was read, as 1.2 for "1.2.3".
bool read_number_text(std::string_view text, double& out) {
    std::string t;
    for (char c : trim(text))
        if (c != ',' && c != ' ' && c != '\t') t += c;
    out = 0;
    if (t.empty()) return true;
    if (t[0] == '+') t.erase(0, 1);
    // from_chars takes no leading plus, hence the erase above, but by default it does take
    // exponents, "inf" and "nan", so those letters are stopped here. A misplaced sign or second
    // point passes this test and is caught by the comparison of end below.
    if (t.empty() || t.find_first_not_of("0123456789.-") != std::string::npos) return false;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && end == t.data() + t.size() && std::isfinite(out) && std::fabs(out) <= kMaxFieldNumber;
}

double fixed_number(std::string_view text) {
    const std::string t = trim(text);
    if (t.empty()) return 0;
    double v = 0;
    // The fixed format makes the reading of "1e5" stop at the "e", and the end check then refuses
    // it. Commas are not dropped here, so "1,500" throws although read_number_text() accepts it.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        throw std::runtime_error("Not a number: " + std::string(text));
    return v;
}

std::int64_t parse_paise(std::string_view text) {
    if (trim(text).empty()) return 0;
    bool ok = false;
    const long long paise = classic::parse_amount(text, &ok);
    if (!ok) throw BadAmount("Not an amount: " + std::string(text));
    return paise;
}

int parse_date_text(std::string_view text, int default_date) { return classic::parse_date_text(text, default_date); }

// These labels must stay spelled as period_dates() compares them, since a name it does not know is
// taken as "All".
std::vector<Option> period_options() {
    std::vector<Option> out;
    for (const char* name : {"This Month", "Last Month", "This Quarter", "This Financial Year", "All"}) {
        Option o;
        o.label = name;
        out.push_back(std::move(o));
    }
    return out;
}

void period_dates(const std::string& period, int anchor, int books_from, int fy_from, int& from, int& to) {
    const int year = anchor / 10000, month = anchor / 100 % 100;
    const int m1 = year * 10000 + month * 100 + 1;
    const auto day_before = [](int date) { return date_from_days(days_from_date(date) - 1); };
    if (period == "This Month") {
        from = m1;
        to = month_end(anchor);
    } else if (period == "Last Month") {
        // Taking 100 from a yyyymmdd date goes back one month, 20250301 to 20250201, but would
        // give month 0 in January, so 20250101 goes to 20241201 instead.
        from = month == 1 ? (year - 1) * 10000 + 1201 : m1 - 100;
        to = day_before(m1);
    } else if (period == "This Quarter") {
        // The whole-number division finds the quarter's first month: August gives (8 - 1) / 3 * 3
        // + 1 = 7, so from is 20250701, and adding 200 reaches September, whose end is 20250930.
        from = year * 10000 + ((month - 1) / 3 * 3 + 1) * 100 + 1;
        to = month_end(from + 200);
    } else if (period == "This Financial Year") {
        // Only the month and day of fy_from count. With a year that begins on 1 April and the
        // anchor 20250215, s starts as 20250401, lies after the anchor and drops to 20240401, and
        // the period ends on 20250331.
        int s = year * 10000 + fy_from % 10000;
        if (anchor < s) s -= 10000;
        from = s;
        to = day_before(s + 10000);
    } else {
        from = books_from;
        to = 99991231;
    }
}

int default_date(App& app) {
    int d = app.books.working_date;
    if (d == 0) d = std::atoi(local_time_text("%Y%m%d").c_str());
    return std::max(d, app.books.company.books_from);
}

void period_dates(App& app, const std::string& period, int& from, int& to) {
    const CompanyInfo& c = app.books.company;
    period_dates(period, default_date(app), c.books_from, c.fy_from, from, to);
}

void fit_columns(std::vector<Column>& columns, int width) {
    if (columns.empty()) return;
    int sum = 0, open = 0;
    for (const Column& c : columns) {
        sum += c.width;
        open += c.width == 0 ? 1 : 0;
    }
    // The inner max keeps the division valid when no column is flexible. The floor of 60 can make
    // the table wider than the width asked for.
    const int share = std::max((width - sum) / std::max(open, 1), 60);
    for (Column& c : columns)
        if (c.width == 0) c.width = share;
}

int column_need(Painter& p, const char* title, const std::vector<std::string>& texts, int font) {
    int need = p.text_width(title, 3);
    for (const std::string& t : texts) need = std::max(need, p.text_width(t, font));
    return need + 20;
}

int fit_columns_to(std::vector<Column>& columns, int width, int least) {
    auto total = [&] {
        int sum = 0;
        for (const Column& c : columns) sum += c.width > 0 ? c.width : (c.drop >= 0 && c.width == 0 ? least : 0);
        return sum;
    };
    // Columns of width 0 are the flexible ones; one that gave way is marked
    // by a negative drop rank while fitting.
    int rank = 1;
    int max_rank = 0;
    for (const Column& c : columns) max_rank = std::max(max_rank, c.drop);
    // With a width of 500, fixed columns of 200 and 250 (the latter of rank 1) and a flexible one
    // with least 100, the total is 550. The ranked column gives way, the flexible one gets 300 and
    // 500 is returned.
    while (total() > width && rank <= max_rank) {
        for (Column& c : columns)
            if (c.drop == rank) c.width = 0, c.drop = -rank;
        ++rank;
    }
    int fixed = 0, open = 0;
    for (const Column& c : columns) {
        if (c.drop < 0) continue;
        if (c.width > 0) fixed += c.width;
        else ++open;
    }
    const int share = open ? std::max((width - fixed) / open, least) : 0;
    int used = 0;
    for (Column& c : columns) {
        if (c.drop < 0) {
            // The rank is made positive again for the caller, but the width stays 0. A second fit
            // of the same columns would take this one as flexible, so set the widths afresh before
            // fitting again.
            c.drop = -c.drop;
            continue;  // given way: width 0
        }
        if (c.width == 0) c.width = share;
        used += c.width;
    }
    return used;
}

void draw_header(Painter& p, int x, int y, const std::vector<Column>& columns) {
    for (const Column& c : columns) {
        if (c.width <= 0) continue;
        p.text(x + 10, y, c.width - 20, 32, c.title, theme::muted, 3, c.align);
        x += c.width;
    }
}

int format_into(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

std::string url_encode(const std::string& text) { return plat::percent_encode(text); }

}  // namespace mui
