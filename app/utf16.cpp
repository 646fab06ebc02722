/*
 * Converts text between UTF-8 and UTF-16 and measures UTF-16 text in characters. Both converters
 * replace what they cannot read and carry on, so neither reports an error. The two measuring
 * functions step over surrogate pairs by the same rule, so the counts of one can be used with the
 * other.
 */
#include "app/utf16.h"

#include "foundation/text.h"

#include <cstdint>

std::u16string to_wide(std::string_view s) {
    std::u16string out;
    // Enough for the whole result: no sequence gives more units than it has bytes.
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        int len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Tested first, so a sequence cut off by the end of the text is not read past it.
        bool ok = i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cb & 0x3F);
        }
        // Smallest value each length may carry: C0 80 decodes to 0, below 0x80, and is refused as
        // overlong.
        static const std::uint32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += u'\uFFFD';
            // Skips one byte, not `len`, so a good character after a broken sequence survives: E2
            // 82 41 gives two U+FFFD, then "A".
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string to_utf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        std::uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        append_utf8(out, cp);
    }
    return out;
}

std::size_t code_points(std::u16string_view s) {
    std::size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i, ++n)
        if (is_high_surrogate(s[i]) && i + 1 < s.size() && is_low_surrogate(s[i + 1])) ++i;
    return n;
}

std::size_t units_of_first(std::u16string_view s, std::size_t count) {
    size_t i = 0;
    // For "a", U+1F600, "b" and a count of 2 the result is 3 units.
    for (std::size_t n = 0; n < count && i < s.size(); ++n, ++i)
        if (is_high_surrogate(s[i]) && i + 1 < s.size() && is_low_surrogate(s[i + 1])) ++i;
    return i;
}
