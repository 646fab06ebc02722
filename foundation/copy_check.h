#pragma once
// The check of a finished backup copy before it is kept: SQLite's own page
// and record checks, and every index compared with its table, spread over
// several read-only connections on threads of their own.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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
//     lists the pages). The walks then also do what SQLite's quick check
//     of their tables does (each page's cells and free space, rowids in
//     order, leaves at one depth, every record whole, NOT NULL columns),
//     in its place: each page of the file is read once;
//   - PRAGMA integrity_check(table) for any other table with an index or a
//     CHECK constraint (WITHOUT ROWID, STRICT, generated columns, an index
//     on an expression or under a collation of its own).
// Each job runs on any free connection, the largest first: `threads`
// connections at most (zero: one for each core the program may run on, at
// most eight). With fewer than three, SQLite's quick check, where it is
// still run, stays one job over the whole file. A set `stop` ends the
// check early with "interrupted".
std::string check_copy_file(const std::string& path, CopyCheck kind, const std::atomic<bool>& stop, int threads = 0);

// How far a copy being written has come: its pages reach the file in
// order, each once and final, but the first, which is written last.
class CopyProgress {
public:
    // Every page from the second up to `page` is in the file, final.
    void written_through(std::uint32_t page);
    // The copy's file is closed: whole (every page final) or not.
    void end(bool whole);
    // Waits until the page is final. False when it will not be: the copy
    // ended otherwise than whole, or stop is set.
    bool wait_page(std::uint32_t page, const std::atomic<bool>& stop) const;
    // Waits until the copy ends; true when it ended whole.
    bool wait_end(const std::atomic<bool>& stop) const;

    // Readers that may run at once: a reader takes a turn to start, gives it
    // up while it waits for a page and gives it back when it ends. While
    // the copy is written it keeps a core of its own: one turn fewer.
    void set_turns(int cores);
    void take_turn(const std::atomic<bool>& stop) const;
    void give_turn() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable moved_;
    std::uint32_t through_ = 0;
    int state_ = 0;  // 0 writing, 1 ended whole, 2 ended otherwise
    mutable int turns_ = 1 << 20;
};

// The full check planned on the database the copy is made from, before the
// copy begins (see plan_copy_check): the same check as check_copy_file, but
// its walks of the b-trees read each page as soon as the copy has written
// it, so that most of the check is done by the time the copy is.
class PlannedCopyCheck {
public:
    struct Plan;
    explicit PlannedCopyCheck(std::unique_ptr<Plan> plan);
    ~PlannedCopyCheck();
    PlannedCopyCheck(const PlannedCopyCheck&) = delete;
    PlannedCopyCheck& operator=(const PlannedCopyCheck&) = delete;
    // Checks the copy at path as `progress` tells its pages written; the
    // rest once it has ended whole. A copy whose schema, page size or page
    // count is not the plan's is checked whole by check_copy_file instead.
    // Returns as check_copy_file does.
    std::string run(const std::string& path, CopyProgress& progress, const std::atomic<bool>& stop,
                    int threads = 0);

private:
    std::unique_ptr<Plan> plan_;
};

// Plans the full check of a copy of the database open on `source`, inside
// a read transaction that holds the pages the copy is made of. nullptr when
// the check cannot follow the copy (a quick check, a file in UTF-16 or with
// auto-vacuum ...): the copy is then checked once it is closed.
std::unique_ptr<PlannedCopyCheck> plan_copy_check(sqlite3* source, CopyCheck kind);

}  // namespace db
