#pragma once
// Small helpers the matching files share: the part of a narration a pattern
// reads, the digits of a text, the comma-separated UPI list of a party ledger,
// and money sums that never overflow. Internal to bank/.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "bank/match.h"
#include "foundation/text.h"

namespace bank {

// The part of a narration a pattern may run on: std::regex recurses per
// character, so a long text is cut (at a character boundary) first.
inline std::string_view pattern_text(std::string_view narration) {
    if (narration.size() <= kPatternTextLimit) return narration;
    return narration.substr(0, utf8_boundary(narration, kPatternTextLimit));
}

// Only the ASCII digits of the text, in order.
inline std::string digits_of(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

// The text contains one of the words.
inline bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (text.find(w) != std::string_view::npos) return true;
    return false;
}

// The id is a whole entry of the comma-separated list.
inline bool upi_listed(std::string_view list, std::string_view id) {
    const std::string l = "," + std::string(list) + ",";
    return l.find("," + std::string(id) + ",") != std::string::npos;
}

// The list with the id appended after a comma (none before the first).
inline std::string upi_appended(const std::string& list, const std::string& id) {
    return list.empty() ? id : list + "," + id;
}

// a + b held at the int64 range instead of overflowing.
inline std::int64_t sum_held(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// |a|, the most negative amount held at the largest.
inline std::int64_t abs_held(std::int64_t a) {
    return a == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : (a < 0 ? -a : a);
}

}  // namespace bank
