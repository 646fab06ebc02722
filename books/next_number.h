#pragma once
// The next voucher number of a type read from the company file alone, for
// work that has no loaded masters (the online sync's renumbering).
#include <cstdint>
#include <string>

namespace db {
class Database;
}

// One past the highest number part in use, at least the type's start, written
// with its prefix, width and suffix (as Books::next_voucher_number gives it).
// Empty for a type without numbering or with no row.
std::string next_free_voucher_number(db::Database& database, std::int64_t vtype_id);
