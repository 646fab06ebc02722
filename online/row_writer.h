#pragma once
// Writes one received row into any table: body members become the table's
// columns as SQLite reports them (never named from the body), references
// given as uids become this copy's row ids, and the caller's fixed columns win.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/json.h"

namespace db {
class Database;
}

namespace docsync {

class UidMap;

// (column, value) pairs the caller sets whatever the body says, e.g. the
// parent's row id of a child row.
using FixedColumns = std::vector<std::pair<std::string, std::int64_t>>;

// Inserts a row: the fixed columns, then "uid" when uid is not empty, then
// every body member that names a column of the table (not id or uid, not in
// leave_out, not an array or object, each column once). Returns the new row id.
// A failing statement throws the database's error.
std::int64_t write_synced_row(db::Database& database, UidMap& uids, const std::string& table, const Json& body,
                              const FixedColumns& fixed, const std::set<std::string>& leave_out,
                              const std::string& uid);

// Updates row id from the body's members as above (never the uid); runs no
// statement when no member qualifies.
void write_synced_row(db::Database& database, UidMap& uids, const std::string& table, std::int64_t id,
                      const Json& body, const std::set<std::string>& leave_out);

}  // namespace docsync
