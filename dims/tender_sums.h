#pragma once
// Sums of paise in the tender figures: worked out 128 bits wide so that no
// sum of many amounts wraps round, then held within plus or minus 9e18 paise
// (the bound of a typed or converted amount).
#include <cstdint>

namespace dims {

using Wide = __int128;
inline constexpr std::int64_t kHeld = 9'000'000'000'000'000'000LL;

// The sum held within plus or minus 9e18.
inline std::int64_t held(Wide sum) {
    if (sum > kHeld) return kHeld;
    if (sum < -kHeld) return -kHeld;
    return static_cast<std::int64_t>(sum);
}

// num / den (den above 0) rounded half away from zero.
inline Wide div_round(Wide num, Wide den) {
    const Wide half = den / 2;
    const bool odd = den % 2 != 0;
    if (num >= 0) {
        const Wide q = num / den, r = num % den;
        return (r > half || (r == half && !odd)) ? q + 1 : q;
    }
    const Wide q = (-num) / den, r = (-num) % den;
    return -((r > half || (r == half && !odd)) ? q + 1 : q);
}

}  // namespace dims
