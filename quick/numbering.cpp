// Numbering of quick documents by series (the highest count in use among the
// voucher type's numbers, plus one) and the stored branch and tender of a
// voucher.
#include "quick/numbering.h"

#include <sqlite3.h>

#include <limits>

#include "books/books.h"
#include "foundation/text.h"
#include "quick/conventions.h"

namespace quick {

namespace {

// The count of a number's digits-only rest; false when the rest is empty,
// holds anything but the digits 0-9, or stands for a count whose successor
// would not fit in 64 bits (such a count is never wrapped into a small one).
bool series_count(std::string_view rest, std::int64_t& count) {
    if (rest.empty()) return false;
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max() - 1;
    std::int64_t value = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return false;
        const int digit = c - '0';
        if (value > (most - digit) / 10) return false;
        value = value * 10 + digit;
    }
    count = value;
    return true;
}

}  // namespace

std::string next_doc_number(Books& books, Kind kind, std::string_view series) {
    const std::string prefix = trim(series);
    const std::int64_t vtype = vtype_id(books, kind);
    if (prefix.empty() || lower(prefix) == "default") return books.next_voucher_number(vtype);
    db::Statement st(books.db, "SELECT number FROM vouchers WHERE vtype=?1 AND number LIKE ?2");
    st.bind_int(vtype).bind_text(prefix + "%");
    std::int64_t highest = 0;
    while (st.step()) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) continue;
        const std::string number = db::column_text(st, 0);
        if (number.size() <= prefix.size() || number.compare(0, prefix.size(), prefix) != 0) continue;
        std::int64_t count = 0;
        if (series_count(std::string_view(number).substr(prefix.size()), count) && count > highest) highest = count;
    }
    return prefix + std::to_string(highest + 1);
}

void voucher_place(Books& books, std::int64_t voucher, std::int64_t& branch, std::int64_t& tender) {
    db::Statement st(books.db, "SELECT COALESCE(branch,0),COALESCE(tender,0) FROM vouchers WHERE id=?");
    st.bind_int(voucher);
    if (!st.step()) return;
    branch = sqlite3_column_int64(st, 0);
    tender = sqlite3_column_int64(st, 1);
}

}  // namespace quick
