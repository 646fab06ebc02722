#pragma once
// Small text helpers used inside the company books.
#include <cstdint>
#include <string>
#include <string_view>

namespace bk {

// Without leading and trailing spaces, tabs, carriage returns and line feeds.
inline std::string_view trim_ws(std::string_view s) {
    constexpr std::string_view ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// ASCII capitals to small letters; other bytes unchanged.
inline std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// ASCII small letters to capitals; other bytes unchanged.
inline std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Whether text, ASCII case ignored, equals `lowered` (already in ASCII lower
// case); no copy is made, so list-wide scans stay cheap.
inline bool equals_lowered(std::string_view text, std::string_view lowered) {
    if (text.size() != lowered.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowered[i]) return false;
    }
    return true;
}

// The key a name look-up uses: trimmed, then ASCII lower case.
inline std::string lookup_key(std::string_view s) { return ascii_lower(trim_ws(s)); }

// The decimal number of the leading digits of a text; 0 when it starts with
// no digit. Values beyond the 64-bit range stop growing.
inline std::int64_t leading_number(std::string_view s) {
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        if (v > (INT64_MAX - 9) / 10) return INT64_MAX;
        v = v * 10 + (c - '0');
    }
    return v;
}

// A date or other int read from the leading digits (0 when none or too big).
inline int leading_int(std::string_view s) {
    std::int64_t v = leading_number(s);
    return v > INT32_MAX ? 0 : static_cast<int>(v);
}

// The number of a company folder: its name read as a decimal number when the
// name is nothing but digits (at most nine of them); 0 for any other name.
inline int folder_number(std::string_view name) {
    if (name.empty() || name.size() > 9) return 0;
    for (char c : name)
        if (c < '0' || c > '9') return 0;
    return leading_int(name);
}

}  // namespace bk
