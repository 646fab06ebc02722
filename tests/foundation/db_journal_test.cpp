// Savepoint journals stay in memory: a long run of savepoints inside one
// outer savepoint (as a Tally import saves every voucher in its own) must not
// send each savepoint's pages to a temporary file. A file system over the
// default one notes every file SQLite opens as a sub-journal.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "foundation/db.h"
#include "tests/support/test_support.h"

namespace db_journal_test {
namespace {

// Counts the sub-journal files opened while it is the default file system.
class SubjournalCount {
public:
    SubjournalCount() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "kp_subjournal_count";
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SubjournalCount() { sqlite3_vfs_unregister(&vfs_); }
    SubjournalCount(const SubjournalCount&) = delete;
    SubjournalCount& operator=(const SubjournalCount&) = delete;

    int opened = 0;

private:
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
        auto* self = static_cast<SubjournalCount*>(vfs->pAppData);
        if (flags & SQLITE_OPEN_SUBJOURNAL) ++self->opened;
        return self->real_->xOpen(self->real_, name, file, flags, out_flags);
    }
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

TEST(DbJournal, SavepointsInsideOneRunKeepTheirJournalInMemory) {
    testsupport::TempDir dir;
    SubjournalCount count;
    db::Database d;
    d.open(dir.str("j.db"));
    exec_sql(d, "CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB)");
    {
        db::Transaction fill(d);
        db::Statement ins(d, "INSERT INTO t(b) VALUES(zeroblob(1000))");
        for (int i = 0; i < 60; ++i) ins.run();  // about 20 pages
        fill.commit();
    }
    // One outer savepoint; inside it each change rewrites every page in a
    // savepoint of its own, about 80 KiB of journal each time.
    db::Transaction run(d);
    for (int round = 0; round < 20; ++round) {
        db::Transaction one(d);
        exec_sql(d, "UPDATE t SET b=zeroblob(1000 + " + std::to_string(round) + ")");
        one.commit();
    }
    run.commit();
    EXPECT_EQ(db::query_int(d, "SELECT COUNT(*) FROM t WHERE length(b)=1019"), 60);
    EXPECT_EQ(count.opened, 0);
}

// A savepoint whose journal outgrows memory goes on in a temporary file, and
// rolling it back still restores every row: a journal of several MiB inside
// an outer transaction (a big batch saved in one savepoint).
TEST(DbJournal, ASavepointJournalLargerThanMemorySpillsAndRollsBack) {
    testsupport::TempDir dir;
    db::Database d;
    d.open(dir.str("big.db"));
    exec_sql(d, "CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB)");
    {
        db::Transaction fill(d);
        db::Statement ins(d, "INSERT INTO t(b) VALUES(zeroblob(3000))");
        for (int i = 0; i < 3000; ++i) ins.run();  // about 9 MiB
        fill.commit();
    }
    db::Transaction run(d);
    {
        db::Transaction kept(d);
        exec_sql(d, "UPDATE t SET b=zeroblob(3001)");
        kept.commit();
    }
    {
        db::Transaction dropped(d);
        exec_sql(d, "UPDATE t SET b=zeroblob(2999)");
        // Not committed: rolled back when it goes.
    }
    run.commit();
    EXPECT_EQ(db::query_int(d, "SELECT COUNT(*) FROM t WHERE length(b)=3001"), 3000);
    EXPECT_EQ(db::query_int(d, "SELECT COUNT(*) FROM t"), 3000);
}

}  // namespace
}  // namespace db_journal_test
