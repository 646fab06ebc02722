// What the classic salary forms share: the twenty salary months offered in
// their month lists, the strict readers of typed amounts, numbers and dates
// (a text that does not read is refused, never taken as 0) and the employee
// pick list.
#include <charconv>
#include <stdexcept>

#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "payroll/classic_screens.h"
#include "payroll/payroll.h"
#include "quick/salary_month.h"
#include "ui/classic/masters/amounts.h"

namespace payroll {

// Counts down from the month after date (yyyymmdd), so the newest month comes first. For 20251215
// the month starts at 13 and wraps to January, and the list runs 202601, 202512 and so on down to
// 202406.
std::vector<int> salary_months(int date) {
    int y = date / 10000, m = date / 100 % 100 + 1;
    if (m > 12) {
        m = 1;
        ++y;
    }
    std::vector<int> out;
    for (int i = 0; i < 20; ++i) {
        out.push_back(y * 100 + m);
        if (--m < 1) {
            m = 12;
            --y;
        }
    }
    return out;
}

// Matches the shown label exactly after trimming and does not parse a month. A real month outside
// the twenty therefore gives 0 as well, and the caller must pass the same date that its list was
// built from.
int salary_month_from_text(const std::string& text, int date) {
    const std::string t = trim(text);
    for (int m : salary_months(date))
        if (salary_month_text(m) == t) return m;
    return 0;
}

std::string amount_refusal(const std::string& label, const std::string& text) {
    bool ok = false;
    classic::parse_amount(text, &ok);
    // Blank text is let through whatever the parser says of it, because read_amount takes a blank
    // as 0.
    if (ok || trim(text).empty()) return {};
    return label + ": not an amount: " + trim(text);
}

std::string number_refusal(const std::string& label, const std::string& text) {
    const std::string t = trim(text);
    if (t.empty()) return {};
    double value = 0;
    const char* end = t.data() + t.size();
    // Digits with at most one decimal point: no sign, exponent, "inf" or "nan".
    bool plain = t.find_first_not_of("0123456789.") == std::string::npos && t.find_first_of("0123456789") != std::string::npos &&
                 t.find('.') == t.rfind('.');
    // The character test comes first, and the conversion must then use up the whole text: 12.5
    // passes, while -1, 1.2.3 and a lone point never reach from_chars. A run of digits too large
    // for a double is refused through ec.
    if (plain) {
        auto [p, ec] = std::from_chars(t.data(), end, value, std::chars_format::fixed);
        plain = ec == std::errc() && p == end;
    }
    return plain ? std::string{} : label + ": not a number: " + t;
}

std::string date_refusal(const std::string& label, const std::string& text, int reference) {
    const std::string t = trim(text);
    // A result of 0 from parse_date_text counts as unreadable; a blank is let through before the
    // parser is asked.
    if (t.empty() || classic::parse_date_text(t, reference) != 0) return {};
    return label + ": not a date: " + t;
}

std::int64_t read_amount(const std::string& label, const std::string& text) {
    const std::string why = amount_refusal(label, text);
    if (!why.empty()) throw std::runtime_error(why);
    return trim(text).empty() ? 0 : classic::parse_amount(text);
}

double read_number(const std::string& label, const std::string& text) {
    const std::string why = number_refusal(label, text);
    if (!why.empty()) throw std::runtime_error(why);
    const std::string t = trim(text);
    double value = 0;
    // The result code can be ignored: number_refusal has just run the same conversion on the same
    // trimmed text, and a failure there has already thrown.
    if (!t.empty()) std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::fixed);
    return value;
}

int read_date(const std::string& label, const std::string& text, int reference) {
    const std::string why = date_refusal(label, text, reference);
    if (!why.empty()) throw std::runtime_error(why);
    return trim(text).empty() ? 0 : classic::parse_date_text(trim(text), reference);
}

std::vector<Opt> employee_opts(Books& books) {
    std::vector<Opt> out;
    for (const sal::Employee& e : sal::list_employees(books, 0)) {
        Opt o{e.name, e.designation};
        if (e.salary != 0) o.columns.push_back(format_paise(e.salary) + " a month");
        out.push_back(o);
    }
    return out;
}

}  // namespace payroll
