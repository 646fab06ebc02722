#pragma once
// The check of a finished backup copy before it is kept: SQLite's own page
// and record checks, and every index compared with its table, spread over
// several read-only connections on threads of their own.
#include <atomic>
#include <string>

#include "foundation/db.h"

namespace db {

// Checks the closed database file at path and returns "ok", or the first
// finding (SQLite's own words where SQLite finds it). quick: all that PRAGMA
// quick_check finds (the first part below alone). full: finds everything
// PRAGMA integrity_check finds,
// and more (an index out of its order), in a fraction of its time:
//   - SQLite's quick check, table by table (PRAGMA quick_check(table): the
//     table's b-tree and its indexes' whole, every record readable, NOT
//     NULL columns, the free-list), and what only the check of the whole
//     file does: the pages of every b-tree listed and the free-list walked,
//     so that every page is found used exactly once (an auto-vacuum file
//     keeps PRAGMA quick_check of the whole file);
//   - for each index on a plain rowid table, a pass over the index and one
//     over its table (one for all its indexes), each folding the index's
//     entries (key values and rowid) into a count and sums of 64-bit
//     hashes: equal counts and sums mean the index holds exactly its
//     table's rows; the pass over the index also checks the order of its
//     entries and, for a UNIQUE index, that no key is repeated. In a UTF-8
//     file the passes read the b-trees' pages themselves (btree_file.h),
//     and so list their pages; a partial index's rows are read by SQL,
//     which weighs its condition; otherwise all passes are SQL (dbstat
//     lists the pages);
//   - PRAGMA integrity_check(table) for any other table with an index or a
//     CHECK constraint (WITHOUT ROWID, STRICT, generated columns, an index
//     on an expression or under a collation of its own).
// Each job runs on any free connection, the largest first: `threads`
// connections at most (zero: one per core, at most eight). With fewer than
// three, SQLite's quick check stays one job over the whole file. A set
// `stop` ends the check early with "interrupted".
std::string check_copy_file(const std::string& path, CopyCheck kind, const std::atomic<bool>& stop, int threads = 0);

}  // namespace db
