// The value rules of form fields by kind: numbers and amounts (with sums
// worked out left to right), dates, Yes/No answers and pick lists; the
// Editor applies them on commit.
#include "ui/classic/commit_rules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/masters/amounts.h"

namespace classic {

namespace {

// In calendar order, so month m sits at index m - 1. read_date matches a typed month against these
// in lower case and stored_date_text prints them.
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of the longest leading decimal number of s from position 0:
// [sign] digits [. digits] [e [sign] digits], with at least one digit in the
// mantissa. 0 when s does not begin with a number.
size_t number_prefix(const std::string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    // The point counts as part of the number with digits on either side of it, so "5." and ".5"
    // are both taken whole, while a lone "." fails the digit test below.
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t exp_digits = 0;
        while (j < s.size() && is_digit(s[j])) ++j, ++exp_digits;
        // An exponent without digits is left out: for "2e" the prefix stays 1, so is_number_text
        // sees a leftover character and refuses the text.
        if (exp_digits > 0) i = j;
    }
    return i;
}

// The value of the leading number of s (leading blanks skipped); 0 when none.
double leading_value(const std::string& s) {
    size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
    std::string rest = s.substr(b);
    size_t n = number_prefix(rest);
    if (n == 0) return 0.0;
    // strtod is given just the measured prefix, since by itself it would also read hexadecimal,
    // "inf" and "nan". "0x10" therefore counts 0.
    return std::strtod(rest.substr(0, n).c_str(), nullptr);
}

// The leading digits of s as a number (like atoi, without overflow); 0 when
// s does not begin with a digit.
long long leading_int(const std::string& s) {
    long long v = 0;
    for (char c : s) {
        if (!is_digit(c)) break;
        // Once v has nine digits further ones are dropped, so 12345678901 gives 123456789. That is
        // far outside any day, month or year, and read_date's range check turns it down.
        if (v < 100000000) v = v * 10 + (c - '0');
    }
    return v;
}

// One step of the running sum. A number that is missing or unreadable counts 0, so "5+" gives 5
// and "5*" gives 0.
void apply(double& acc, char op, const std::string& number) {
    double v = leading_value(number);
    switch (op) {
        case '+': acc += v; break;
        case '-': acc -= v; break;
        case '*': acc *= v; break;
        case '/':
            if (v != 0.0) acc /= v;
            break;
    }
}

}  // namespace

bool is_expression(const std::string& text) {
    // A minus is not looked for, because it may be just a sign. "10-3" is thus no expression and
    // normalise_number refuses it, while "10-3+1" is worked out to 8. An operator at position 0,
    // as in "+5", is left to the plain number check.
    size_t p = text.find_first_of("*/+");
    return p != std::string::npos && p != 0;
}

double eval_left_to_right(const std::string& text) {
    double acc = 0.0;
    // Each operator waits here until the number after it is complete. Starting from 0 with '+'
    // loads the first number: 2+3*4 runs 0+2=2, 2+3=5, 5*4=20.
    char pending = '+';
    std::string number;
    for (char c : text) {
        // A minus is an operator only when a number has been collected before it; right after
        // another operator it becomes the sign of the next number, so 5*-2 multiplies by -2.
        // operands_are_amounts must keep this same test, or the two would cut a text differently.
        if (c == '*' || c == '+' || c == '/' || (c == '-' && !number.empty())) {
            apply(acc, pending, number);
            pending = c;
            number.clear();
        } else if (c == ',') {
            continue;
        } else {
            number += c;
        }
    }
    // The last number has no operator after it, so it is applied here.
    apply(acc, pending, number);
    return acc;
}

std::string number_text(double v) { return trimmed_decimal(v, 4); }

bool is_number_text(const std::string& text) {
    std::string t;
    for (char c : text)
        if (c != ',' && c != ' ' && c != '\t') t += c;
    // Blanks and commas are already gone, so "(-) 1,500" arrives as "(-)1500" and is tested as
    // "-1500". The change is made to the local copy; the text that gets stored keeps its typed
    // form.
    if (t.rfind("(-)", 0) == 0) t = '-' + t.substr(3);
    if (t.empty()) return false;
    // The number must reach the end of the text: "12abc" has a prefix of 2 against a length of 5
    // and fails.
    return number_prefix(t) == t.size();
}

Normalised normalise_number(const std::string& text) {
    if (text.empty()) return {true, ""};
    std::string t = text;
    if (is_expression(text)) {
        double v = eval_left_to_right(text);
        // Large operands can overflow a double: 1e308*10 becomes infinity and is refused before
        // number_text has to format it.
        if (!std::isfinite(v)) return {false, "Not a number: " + text};
        t = number_text(v);
    }
    if (!is_number_text(t)) return {false, "Not a number: " + t};
    return {true, t};
}

namespace {

// Whether every number of an expression reads as an amount, cut the way
// eval_left_to_right cuts it; an empty number counts 0 there and passes.
bool operands_are_amounts(const std::string& text) {
    std::string number;
    // Blank numbers pass before parse_amount is asked, because the evaluation counts them as 0.
    auto fits = [&number] {
        if (trim(number).empty()) return true;
        bool ok = false;
        parse_amount(number, &ok);
        return ok;
    };
    for (char c : text) {
        if (c == '*' || c == '+' || c == '/' || (c == '-' && !number.empty())) {
            if (!fits()) return false;
            number.clear();
        } else if (c != ',') {
            number += c;
        }
    }
    return fits();
}

}  // namespace

Normalised normalise_amount(const std::string& text) {
    // The operands are checked before the sum because the evaluation takes just the leading number
    // of each: 12abc+1 would otherwise work out to 13 and look like a good amount.
    if (!text.empty() && is_expression(text) && !operands_are_amounts(text)) return {false, "Not a number: " + text};
    Normalised n = normalise_number(text);
    if (!n.ok || n.text.empty()) return n;
    bool ok = false;
    // The result needs its own check, since operands that each read as amounts can still multiply
    // to one beyond the limit.
    parse_amount(n.text, &ok);
    if (!ok) return {false, "Not a number: " + text};
    return n;
}

int read_date(const std::string& text, int today) {
    int base = today != 0 ? today : 20260401;
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        // Empty parts are not kept, so repeated separators count as one and "1 - 4" reads like
        // "1-4". It also means that every part has a first character to look at below.
        if (c == '-' || c == '.' || c == '/' || c == ' ' || c == '\t') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    if (parts.empty() || parts.size() > 3) return 0;

    long long day = leading_int(parts[0]);
    // Whatever is not typed comes from the working date: with 20260401 the year is 2026 and the
    // month 202604 % 100 = 4, so "15" alone means 15 April 2026.
    long long year = base / 10000;
    long long month = base / 100 % 100;
    if (parts.size() >= 2) {
        const std::string& m = parts[1];
        if (is_alpha(m[0])) {
            // Month 0 marks an unknown or too short name and fails the range check below. Only the
            // first three letters count, so "April" and "apr" both give 4.
            month = 0;
            if (m.size() >= 3) {
                std::string head = lower(m.substr(0, 3));
                for (int i = 0; i < 12; ++i)
                    if (head == lower(kMonths[i])) month = i + 1;
            }
        } else {
            month = leading_int(m);
        }
    }
    if (parts.size() == 3) {
        long long y = leading_int(parts[2]);
        // Years below 100 belong to this century: 26 becomes 2026, while 1999 stays as it is.
        year = y < 100 ? 2000 + y : y;
    }
    // The ranges are checked before the date is put together, which keeps the result within an int
    // (at most 99991231). They let 31 April through, so valid_date has the last word.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || year > 9999) return 0;
    const int d = static_cast<int>(year * 10000 + month * 100 + day);
    return valid_date(d) ? d : 0;
}

std::string stored_date_text(int date) {
    // The date must be a real one: month 0 would index before the start of kMonths. normalise_date
    // turns away the 0 of read_date before it calls this.
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    if (year >= 2000 && year <= 2099) return date_text(date);
    // A two-digit year reads back as 20yy: any other century keeps all four digits.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%d-%s-%d", day, kMonths[month - 1], year);
    return buf;
}

Normalised normalise_date(const std::string& text, int today) {
    if (text.empty()) return {true, ""};
    int d = read_date(text, today);
    if (d == 0) return {false, "Invalid date: " + text};
    return {true, stored_date_text(d)};
}

std::string yes_no(const std::string& text) {
    std::string t = lower(text);
    return (t == "yes" || t == "y") ? "Yes" : "No";
}

// Works in two steps: the selected entry may first replace the typed text, then a strict list
// checks that the outcome is one of its entries.
ListOutcome resolve_list(int kind, const std::string& text, const std::vector<Opt>& entries,
                         int sel, bool fresh, bool sel_moved) {
    std::string t = text;
    const bool typed = !fresh && !t.empty();
    const Opt* e = nullptr;
    if (sel >= 0 && sel < static_cast<int>(entries.size()) && !entries[sel].heading)
        e = &entries[sel];
    // An untouched list-or-new field whose stored value is not an entry of the
    // list keeps that value: the entry selected on focus only stands in for it.
    if (e && kind == kListOrNew && fresh && !sel_moved && !t.empty() &&
        lower(e->text) != lower(t) && (e->value.empty() || lower(e->value) != lower(t)))
        e = nullptr;

    if (e && (kind == kList || typed || fresh)) {
        if (is_create_entry(*e)) {
            // The Create entry acts only when the user moved to it with the list keys. If it is
            // merely the current selection, the unknown text is refused with a hint.
            if (sel_moved) return {ListOutcome::Create, t};
            return {ListOutcome::Refuse,
                    "'" + t + "' is not in the list. Press Alt+C (or choose Create) to create it."};
        }
        if (is_end_list_entry(*e)) {
            t.clear();
        } else {
            // An entry may show one text and store another; without a separate value the shown
            // text is stored.
            const std::string& picked = e->value.empty() ? e->text : e->value;
            // A strict list takes the selected entry. A list-or-new field that was typed in takes
            // it only when the entry begins with the typed text: "ca" on "Cash" becomes Cash, but
            // "Cartage" stays as a new value.
            if (kind == kList)
                t = picked;
            else if (fresh || starts_with_nocase(e->text, t))
                t = picked;
        }
    } else if (kind == kListOrNew && !typed && !fresh) {
        t.clear();
    }

    if (kind == kList && !t.empty()) {
        const Opt* found = nullptr;
        for (const Opt& o : entries) {
            // Headings and the Create and end-of-list entries are not values, so typing their
            // captions does not match them.
            if (o.heading || is_create_entry(o) || is_end_list_entry(o)) continue;
            if (lower(o.text) == lower(t) || (!o.value.empty() && lower(o.value) == lower(t))) {
                found = &o;
                break;
            }
        }
        if (!found)
            return {ListOutcome::Refuse, "'" + t + "' is not in the list. Use Alt+C to create."};
        // A match on the shown text is turned into the entry's stored value.
        if (!found->value.empty() && lower(found->text) == lower(t)) t = found->value;
    }
    return {ListOutcome::Store, t};
}

// ---- how much a field holds --------------------------------------------------

int field_cap(int kind, const std::string& key) {
    switch (kind) {
    case kNumber:
    case kAmount:
        return kNumberChars;
    case kDate:
        return kDateChars;
    case kYesNo:
        return 3;
    case kReadOnly:
        return 0;
    case kList:
    case kListOrNew:
        return kNameChars;
    default:
        break;
    }
    static const char* const kLong[] = {"address", "addr",  "narr",  "narration", "descr", "description",
                                        "notes",   "terms", "dir",   "dst",       "src",   "path"};
    // Grid and voucher line keys carry a prefix, so just the part after the last ':' is compared,
    // as in "x:2:narr" giving "narr".
    const size_t colon = key.rfind(':');
    const std::string name = colon == std::string::npos ? key : key.substr(colon + 1);
    for (const char* k : kLong)
        if (name == k) return kLongTextChars;
    return kNameChars;
}

std::string cap_message(int cap) { return "This field holds at most " + std::to_string(cap) + " characters"; }

}  // namespace classic
