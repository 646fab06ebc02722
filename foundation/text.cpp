/*
 * Cleans and compares short texts and encodes code points as UTF-8. The phone and e-mail cleaners
 * share one scheme: a splitter cuts the text at separators and hands each piece to a checker,
 * which skips an empty piece, throws on a bad one and otherwise appends it to the list. The rest
 * are independent helpers without shared state.
 */
#include "foundation/text.h"

#include <stdexcept>

namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    return true;
}

void append_item(std::string& list, std::string_view item) {
    if (!list.empty()) list += ", ";
    list += item;
}

}  // namespace

std::size_t utf8_boundary(std::string_view text, std::size_t at) {
    // Also keeps text[at - back] below within the text.
    if (at >= text.size()) return text.size();
    // A character has at most three continuation bytes; past that the bytes
    // are not UTF-8 anyway and any cut will do.
    for (std::size_t back = 0; back <= 3 && back <= at; ++back)
        if ((static_cast<unsigned char>(text[at - back]) & 0xC0) != 0x80) return at - back;
    return at;
}

std::string trim(std::string_view text) {
    constexpr std::string_view ws = " \t\r\n";
    std::size_t b = text.find_first_not_of(ws);
    // A text of white space alone ends here, so the search from the end below does find a
    // character.
    if (b == std::string_view::npos) return {};
    std::size_t e = text.find_last_not_of(ws);
    return std::string(text.substr(b, e - b + 1));
}

std::string lower(std::string text) {
    for (char& c : text) c = lower_ascii(c);
    return text;
}

std::string name_key(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // u is unsigned because a plain char may be negative, which would make the test for 0x80
        // and above fail.
        if (u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
            out += c;
        else if (c >= 'A' && c <= 'Z')
            out += lower_ascii(c);
    }
    return out;
}

bool contains_nocase(std::string_view text, std::string_view search) {
    if (search.empty()) return true;
    if (search.size() > text.size()) return false;
    for (std::size_t i = 0; i + search.size() <= text.size(); ++i)
        if (equal_nocase(text.substr(i, search.size()), search)) return true;
    return false;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return prefix.size() <= text.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
}

void check_phone(std::string& list, const std::string& number) {
    // The plus sign is set aside so that only digits are counted; a lone "+" counts as an empty
    // number.
    const bool plus = !number.empty() && number[0] == '+';
    const std::string_view digits = std::string_view(number).substr(plus ? 1 : 0);
    if (digits.empty()) return;
    // Without a plus sign, 91 may simply begin a 10-digit number: 9123456789 passes by its length,
    // while +9123456789 is refused because +91 requires 12 digits in all.
    const bool india = digits.substr(0, 2) == "91";
    bool ok;
    if (plus)
        ok = india ? digits.size() == 12 : digits.size() >= 8 && digits.size() <= 15;
    else
        ok = digits.size() == 10 || (digits.size() == 11 && digits[0] == '0') || (digits.size() == 12 && india);
    if (!ok) throw std::runtime_error("Phone / mobile should have 10 digits (" + number + ")");
    append_item(list, number);
}

std::string clean_phones(std::string_view text) {
    std::string list, current;
    // current holds the number being read. Formatting characters are dropped without ending it, so
    // "98765 43210" is one number, while a separator passes it on and starts afresh.
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            current += c;
        } else if (c == ',' || c == '/' || c == ';') {
            check_phone(list, current);
            current.clear();
        } else if (c == '+' && current.empty()) {
            // Kept only as the first character, which is the one place where check_phone looks for
            // it.
            current += c;
        } else if (c == ' ' || c == '(' || c == ')' || c == '+' || c == '-') {
            continue;
        } else {
            throw std::runtime_error("Phone / mobile can have only digits");
        }
    }
    // The last number has no separator after it, so it is checked here.
    check_phone(list, current);
    return list;
}

void check_email(std::string& list, std::string_view address) {
    std::size_t b = address.find_first_not_of(' ');
    if (b == std::string_view::npos) return;
    std::size_t e = address.find_last_not_of(' ');
    std::string a = lower(std::string(address.substr(b, e - b + 1)));
    std::size_t at = a.find('@');
    // Exactly one "@" is accepted, with something before it and no space inside the address.
    bool ok = at != std::string::npos && at > 0 && a.find('@', at + 1) == std::string::npos &&
              a.find(' ') == std::string::npos;
    if (ok) {
        std::size_t dot = a.find('.', at + 2);
        ok = dot != std::string::npos && dot + 1 < a.size() && a.back() != '.';
    }
    if (!ok) throw std::runtime_error("E-mail should be like name@example.com (" + a + ")");
    append_item(list, a);
}

std::string clean_emails(std::string_view text) {
    std::string list;
    std::size_t start = 0;
    while (true) {
        std::size_t sep = text.find_first_of(",;", start);
        // start is at most text.size(), even after a trailing separator, so substr cannot throw;
        // the empty piece is skipped by check_email.
        check_email(list, text.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    return list;
}

// The first byte tells the length and each later byte carries six bits: 0x20B9 becomes E2 82 B9.
// Surrogates are not refused here, so a caller has to sort them out, as append_reference in the
// xlsx reader does.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
