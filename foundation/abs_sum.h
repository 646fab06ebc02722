#pragma once
// Sums of the sizes of amounts that SQLite's 64-bit SUM cannot overflow: each
// size (that of an amount below zero less one, so that the smallest 64-bit
// amount fits) is split at bit 32, the two halves are summed apart beside the
// count of amounts below zero, and the three make one 128-bit sum again.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace db {

// The three parts those columns sum, of one amount: what a sum kept outside
// SQL adds for each amount to equal them.
struct AbsSumParts {
    std::int64_t hi, lo, neg;
};
inline AbsSumParts abs_sum_parts(std::int64_t amount) {
    const std::int64_t size = amount < 0 ? -(amount + 1) : amount;
    return {size >> 32, size & 4294967295, amount < 0 ? 1 : 0};
}

// The three result columns "SUM(high half), SUM(low half), SUM(below zero)"
// of the amounts in `column`.
inline std::string abs_sum_columns(const std::string& column) {
    const std::string size = "(CASE WHEN " + column + "<0 THEN -(" + column + "+1) ELSE " + column + " END)";
    return "SUM(" + size + ">>32), SUM(" + size + "&4294967295), SUM(" + column + "<0)";
}

// The sum of sizes held by the three columns from `first` (as made by
// abs_sum_columns, or stored from them).
inline __int128 abs_sum(sqlite3_stmt* st, int first) {
    return (static_cast<__int128>(sqlite3_column_int64(st, first)) << 32) + sqlite3_column_int64(st, first + 1) +
           sqlite3_column_int64(st, first + 2);
}

}  // namespace db
