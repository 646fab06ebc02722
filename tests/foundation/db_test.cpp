/*
 * Exercises the db layer against real SQLite files: the cache of prepared statements, binding and
 * stepping, error texts, nested savepoints, and what happens when a connection closes under live
 * guards. Most tests share a fixture that opens a new database with two tables, while the
 * commit-fault test builds its own on a VFS that can refuse a chosen write. Statement guards take
 * a prepared statement from the cache and hand it back when they end, so block scopes decide when
 * the idle counts change. Transaction guards nest as savepoints and undo their level unless
 * commit() ran, so the order in which guards end is part of what is checked.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "foundation/db.h"
#include "tests/support/fault_vfs.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Message of the std::runtime_error thrown by f, or "" when nothing is thrown.
template <class F>
std::string db_error(F&& f) {
    // Only std::runtime_error and its subclasses are turned into text. Another kind of exception
    // passes through and fails the test, so "" really means that f returned normally.
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.open(dir.str("books.db"));
        // UNIQUE on name is what the constraint tests trip over, so tests that add several rows
        // need distinct names. n stays NULL for rows added through insert().
        exec_sql(db.handle(),
                 "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT UNIQUE, n INTEGER);"
                 "CREATE TABLE vouchers(id INTEGER PRIMARY KEY, vtype INTEGER, date INTEGER);");
    }
    // Runs through the Database, not the raw handle, so it is refused like other work once a
    // transaction is lost. One case below relies on that.
    std::int64_t rows() { return db::query_int(db, "SELECT COUNT(*) FROM t"); }
    void insert(const std::string& name) {
        db::Statement st(db, db.prepare("INSERT INTO t(name) VALUES(?)"));
        st.bind_text(name).run();
    }

    // Declared before db because members are destroyed in reverse order: the connection goes
    // first, then the directory its file lies in.
    testsupport::TempDir dir;
    db::Database db;
};

const std::string kSel = "SELECT id FROM t ORDER BY id";

TEST_F(DbTest, PrepareReusesIdleStatementAndNestedUseMakesAnother) {
    sqlite3_stmt* first;
    {
        db::Statement a(db, db.prepare(kSel));
        // Kept only to compare addresses later. The guard still owns the use of the statement and
        // gives it back at the end of this block.
        first = a.get();
    }
    EXPECT_EQ(db.idle_statements(kSel), 1u);
    {
        db::Statement a(db, db.prepare(kSel));
        EXPECT_EQ(a.get(), first);  // the idle one comes back
        EXPECT_EQ(db.idle_statements(kSel), 0u);
        db::Statement b(db, db.prepare(kSel));  // in use meanwhile: a new one
        EXPECT_NE(b.get(), first);
    }
    // Both guards have ended, so the reused statement and the extra one now lie idle under the
    // same text.
    EXPECT_EQ(db.idle_statements(kSel), 2u);
    // The text is the key byte for byte: another spelling is another entry.
    { db::Statement c(db, "select id FROM t ORDER BY id"); }
    EXPECT_EQ(db.idle_statements(kSel), 2u);
}

TEST_F(DbTest, NestedUseOfTheSameTextIteratesIndependently) {
    for (const char* n : {"a", "b", "c"}) insert(n);
    int pairs = 0;
    // Three outer rows times three inner rows give 9. If the inner guard were handed the statement
    // the outer one is stepping, the two loops would share one cursor and the count would differ.
    db::Statement outer(db, kSel);
    while (outer.step()) {
        db::Statement inner(db, kSel);
        while (inner.step()) ++pairs;
    }
    EXPECT_EQ(pairs, 9);
}

TEST_F(DbTest, CacheKeepsAtMostFourIdlePerText) {
    {
        std::array<std::unique_ptr<db::Statement>, 6> held;
        // Six guards alive at once force six separate statements, since none is idle to be reused.
        for (auto& h : held) h = std::make_unique<db::Statement>(db, db.prepare(kSel));
        EXPECT_EQ(db.idle_statements(kSel), 0u);
        for (int i = 0; i < 4; ++i) held[i].reset();
        EXPECT_EQ(db.idle_statements(kSel), 4u);
        held[4].reset();  // entry full: finalized instead
        EXPECT_EQ(db.idle_statements(kSel), 4u);
    }
    // The sixth guard ended with the array and also found the entry full, so the count stays at
    // four.
    EXPECT_EQ(db.idle_statements(kSel), 4u);
}

TEST_F(DbTest, ReturnedStatementIsResetAndUnbound) {
    insert("x");
    {
        db::Statement st(db, "SELECT COUNT(*) FROM t WHERE name=?");
        st.bind_text("x");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(sqlite3_column_int64(st, 0), 1);
    }
    // Same statement again: binding cleared, so name=NULL matches nothing.
    EXPECT_EQ(db::query_int(db, "SELECT COUNT(*) FROM t WHERE name=?"), 0);
}

TEST_F(DbTest, RunRebindsFromPositionOneInALoop) {
    db::Statement st(db, "INSERT INTO t(name, n) VALUES(?, ?)");
    for (int i = 0; i < 50; ++i) {
        // A char plus a std::string makes a string, so the names are "n0" to "n49" and stay
        // distinct, as the UNIQUE column demands. The binds carry no position: the first fills
        // parameter 1, the next parameter 2.
        st.bind_text('n' + std::to_string(i)).bind_int(i);
        EXPECT_EQ(st.bound(), 2);
        st.run();
        // run() sets the position back to zero. Without that, the second round would bind to
        // parameter 3, which this statement does not have.
        EXPECT_EQ(st.bound(), 0);
    }
    EXPECT_EQ(rows(), 50);
    EXPECT_EQ(db::query_int(db, "SELECT SUM(n) FROM t"), 49 * 50 / 2);
}

TEST_F(DbTest, BindTextKeepsExactBytes) {
    // The length is given because the literal holds a zero byte: a, zero, b and three bytes above
    // 0x7F make 6. Without it the string would end after "a", and the test would no longer cover
    // embedded zeros.
    const std::string bytes("a\0b\xE0\xA4\x95", 6);
    insert(bytes);
    db::Statement st(db, "SELECT name, n FROM t");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(db::column_text(st, 0), bytes);
    EXPECT_EQ(db::column_text(st, 1), "");  // NULL column
    EXPECT_FALSE(st.step());                 // after the last row
}

TEST_F(DbTest, BindBeyondTheParametersIsReported) {
    db::Statement st(db, "INSERT INTO t(name) VALUES(?)");
    st.bind_text("a");
    // rfind with start 0 returns 0 only when the message begins with "bind: ". What follows the
    // prefix is left open.
    EXPECT_EQ(db_error([&] { st.bind_int(5); }).rfind("bind: ", 0), 0u);
}

TEST_F(DbTest, ErrorMessages) {
    insert("dup");
    struct Case {
        const char* what;
        std::function<void()> f;
        std::string expected;
    };
    const std::string bad = "SELECT nmae FROM t";
    // The prefix tells which stage failed: "step: " for running, "prepare: " with the SQL text
    // after "::" for compiling, and none for exec_sql, which passes on SQLite's bare message.
    const Case cases[] = {
        {"constraint in run", [&] { insert("dup"); }, "step: UNIQUE constraint failed: t.name"},
        {"constraint in step",
         [&] {
             db::Statement st(db, "INSERT INTO t(name) VALUES('dup')");
             st.step();
         },
         "step: UNIQUE constraint failed: t.name"},
        {"misspelt column", [&] { db.prepare(bad); }, "prepare: no such column: nmae :: " + bad},
        {"exec_sql", [&] { exec_sql(db.handle(), "DELETE FROM nowhere"); }, "no such table: nowhere"},
        {"release without savepoint", [&] { exec_sql(db.handle(), "RELEASE tx"); },
         "no such savepoint: tx"},
    };
    for (const auto& c : cases) EXPECT_EQ(db_error(c.f), c.expected) << c.what;
    // The cases ran one after another on the same connection, so this also shows that it still
    // works after the errors and that neither duplicate was stored.
    EXPECT_EQ(rows(), 1);
}

TEST_F(DbTest, ForeignKeysAreEnforced) {
    // SQLite normally leaves foreign keys unchecked until a connection turns them on, so the
    // refusal below depends on open() having done so. Table t is empty, so 999 has no parent row.
    exec_sql(db.handle(), "CREATE TABLE child(id INTEGER PRIMARY KEY, t_id INTEGER REFERENCES t(id))");
    std::string e = db_error([&] {
        db::Statement st(db, "INSERT INTO child(t_id) VALUES(?)");
        st.bind_int(999).run();
    });
    EXPECT_EQ(e, "step: FOREIGN KEY constraint failed");
}

TEST_F(DbTest, QueryInt) {
    EXPECT_EQ(db::query_int(db, "SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(db::query_int(db, "SELECT id FROM vouchers"), 0);  // no row
    EXPECT_EQ(db::query_int(db, "SELECT NULL"), 0);
    exec_sql(db.handle(), "INSERT INTO vouchers(id, vtype, date) VALUES(7,1,20240401),(9,2,20250105)");
    // Voucher 7 is the only one with vtype 1, so the bound 1 selects it. With 3 no row matches,
    // MAX gives NULL and COALESCE turns it into 0.
    EXPECT_EQ(db::query_int(db, "SELECT COALESCE(MAX(id),0) FROM vouchers WHERE vtype=?", 1, true), 7);
    EXPECT_EQ(db::query_int(db, "SELECT COALESCE(MAX(id),0) FROM vouchers WHERE vtype=?", 3, true), 0);
    EXPECT_EQ(db::query_int(db, "SELECT COALESCE(MAX(date),0) FROM vouchers"), 20250105);
    // The largest 64-bit value would be damaged by a detour through int or double.
    EXPECT_EQ(db::query_int(db, "SELECT 9223372036854775807"), INT64_MAX);
    // query_int gives its statement back as well: the two uses of this text leave one idle
    // statement.
    EXPECT_EQ(db.idle_statements("SELECT COUNT(*) FROM vouchers"), 1u);
}

TEST_F(DbTest, TransactionRollsBackOnException) {
    insert("before");
    EXPECT_THROW(
        {
            db::Transaction tx(db);
            insert("inside");
            throw std::runtime_error("stop");
        },
        std::runtime_error);
    // The throw unwinds tx before commit(), so "inside" is undone while "before", saved outside
    // the guard, stays.
    EXPECT_EQ(rows(), 1);
    {
        db::Transaction tx(db);
        insert("kept");
        tx.commit();
        EXPECT_TRUE(tx.committed());
    }
    EXPECT_EQ(rows(), 2);
}

TEST_F(DbTest, NestedTransactionRollsBackOnlyItsOwnLevel) {
    {
        db::Transaction outer(db);
        insert("outer1");
        {
            db::Transaction inner(db);
            insert("inner");
        }  // rolled back
        {
            db::Transaction inner(db);
            insert("inner-kept");
            inner.commit();
        }
        insert("outer2");
        outer.commit();
    }
    db::Statement st(db, "SELECT name FROM t ORDER BY id");
    std::string all;
    while (st.step()) all += db::column_text(st, 0) + ";";
    EXPECT_EQ(all, "outer1;inner-kept;outer2;");
    // The whole savepoint stack is gone: nothing is left to release.
    EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 1);
}

TEST_F(DbTest, OuterRollbackUndoesCommittedInnerWork) {
    {
        auto outer = std::make_unique<db::Transaction>(db);  // a batch held across steps
        for (int i = 0; i < 3; ++i) {
            db::Transaction inner(db);
            insert('v' + std::to_string(i));
            // Committing an inner level only merges its rows into the outer one. They are visible
            // on this connection at once, but last only if the outer guard commits too.
            inner.commit();
        }
        EXPECT_EQ(rows(), 3);
    }
    EXPECT_EQ(rows(), 0);
}

// SQLite may roll a whole transaction back by itself (a full disk, an I/O
// error; here a plain ROLLBACK behind the guards' back does the same). While
// any guard is still open nothing may then run in autocommit: statements, new
// guards and commits are refused until the guards are dropped.
TEST_F(DbTest, WorkAfterSqliteRolledTheTransactionBackIsRefused) {
    const std::string lost = db::Database::lost_transaction_message;
    {
        auto outer = std::make_unique<db::Transaction>(db);
        auto inner = std::make_unique<db::Transaction>(db);
        insert("a");
        EXPECT_TRUE(inner->active());
        EXPECT_FALSE(db.transaction_lost());
        // Goes to the raw handle, so the guards are not told: they must find out from the state of
        // the connection that their transaction is gone.
        exec_sql(db.handle(), "ROLLBACK");
        EXPECT_TRUE(db.transaction_lost());
        EXPECT_FALSE(outer->active());
        struct Case {
            const char* name;
            std::function<void()> work;
        };
        const Case cases[] = {
            {"insert", [&] { insert("b"); }},
            {"read", [&] { rows(); }},
            {"exec", [&] { exec_sql(db, "INSERT INTO t(name) VALUES('c')"); }},
            {"new guard", [&] { db::Transaction again(db); }},
            {"inner commit", [&] { inner->commit(); }},
            {"outer commit", [&] { outer->commit(); }},
        };
        // Each case must fail with the same message and change nothing, because a statement let
        // through here would be saved by itself at once, outside the transaction its caller counts
        // on.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(db_error(c.work), lost);
        }
        inner.reset();
        EXPECT_EQ(db_error([&] { insert("d"); }), lost);  // the outer guard is still open
        const std::uint64_t before = db.rollbacks();
        outer.reset();
        EXPECT_GT(db.rollbacks(), before);
    }
    EXPECT_FALSE(db.transaction_lost());
    // The row "a" went with the ROLLBACK, and none of the refused inserts slipped in.
    EXPECT_EQ(rows(), 0);
    insert("after");
    EXPECT_EQ(rows(), 1);
    // A committed guard no longer counts as open.
    {
        db::Transaction tx(db);
        insert("x");
        tx.commit();
        EXPECT_FALSE(tx.active());
    }
    insert("y");
    EXPECT_EQ(rows(), 3);
}

// A commit the disk refuses, at each write the commit makes: the guard's
// changes are either saved whole (reported as saved) or gone, and the
// connection is left outside any transaction, so the next unit of work cannot
// commit on top of the one that failed.
TEST(DbCommitFault, RefusedCommitLeavesNoHalfOpenTransaction) {
    testsupport::TempDir dir;
    // Declared before db, so it exists when the file is opened and outlives the connection.
    testsupport::FaultVfs vfs;
    db::Database db;
    db.open(dir.str("books.db"));
    exec_sql(db.handle(), "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)");
    auto count = [&] { return db::query_int(db, "SELECT COUNT(*) FROM t"); };
    auto add_rows = [&](int n, const std::string& name) {
        for (int i = 0; i < n; ++i) {
            db::Statement st(db, db.prepare("INSERT INTO t(name) VALUES(?)"));
            // The padding spreads a batch over several pages: 30 names of about 405 bytes are some
            // 12,000 bytes, so one commit needs more than one write.
            st.bind_text(name + std::string(400, 'x')).run();
        }
    };
    // The writes one commit of this size makes on a healthy disk.
    long writes = 0;
    {
        db::Transaction tx(db);
        add_rows(30, "first");
        const long before = vfs.writes;
        tx.commit();
        writes = vfs.writes - before;
    }
    // With a single write the loop below would try just one point of failure, not the middle of a
    // commit.
    ASSERT_GT(writes, 1);
    std::int64_t expected = count();
    int refused = 0;
    for (long k = 1; k <= writes; ++k) {
        SCOPED_TRACE("write " + std::to_string(k) + " of the commit fails");
        {
            db::Transaction tx(db);
            add_rows(30, "batch");
            // Armed only after the rows are added, so that the fault falls within the commit, and
            // disarmed right after it so that the counts and the next batch meet a healthy disk.
            vfs.fail_write(k);
            const std::string error = db_error([&] { tx.commit(); });
            vfs.fail_write(0);
            // No error means the commit claimed success, so its 30 rows must be there. After an
            // error the expected count stays put, and count() below shows whether any row leaked
            // through.
            if (error.empty()) {
                expected += 30;
            } else {
                ++refused;
                EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 1);
                EXPECT_FALSE(tx.active());
            }
        }
        EXPECT_EQ(count(), expected);
        // The next unit of work saves just its own row.
        {
            db::Transaction tx(db);
            add_rows(1, "next");
            tx.commit();
        }
        ++expected;
        EXPECT_EQ(count(), expected);
    }
    // Guards against a loop that proves nothing because no fault ever reached a commit.
    EXPECT_GT(refused, 0);
    db.close();
}

TEST_F(DbTest, OpenSetsWalAndFileIsReadableBySqliteTool) {
    insert("seen");
    db.close();
    std::string cmd = "sqlite3 '" + dir.str("books.db") + "' 'PRAGMA journal_mode; SELECT name FROM t;'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) GTEST_SKIP() << "sqlite3 tool not available";
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // popen starts a shell, so it succeeds even where the tool is missing. That shows only in the
    // exit status, and the test is then skipped.
    if (pclose(p) != 0) GTEST_SKIP() << "sqlite3 tool not available";
    // WAL mode is recorded in the database file itself, which is why a separate process reports it
    // too.
    EXPECT_EQ(out, "wal\nseen\n");
}

TEST_F(DbTest, OpenOfMissingFolderThrowsAndLeavesClosed) {
    std::string path = dir.str("no/such/folder/books.db");
    EXPECT_EQ(db_error([&] { db.open(path); }), "cannot open " + path);
    EXPECT_FALSE(db.is_open());
}

TEST_F(DbTest, OpenOfAFileThatIsNotADatabaseThrowsAndLeavesClosed) {
    std::string path = dir.str("junk.db");
    // SQLite looks at a file's contents only when it first needs them, so opening junk can succeed
    // at first and fail on a later step. The Database must still end up closed.
    testsupport::write_file(path, std::string(4096, 'x'));
    EXPECT_EQ(db_error([&] { db.open(path); }), "file is not a database");
    EXPECT_FALSE(db.is_open());
}

TEST_F(DbTest, OpenCreatesAndReopenClosesThePrevious) {
    std::string other = dir.str("other.db");
    ASSERT_FALSE(fs::exists(other));
    db.open(other);
    EXPECT_TRUE(fs::exists(other));
    // An empty schema proves that queries now reach the new file, since books.db already holds the
    // fixture's tables.
    EXPECT_EQ(db::query_int(db, "SELECT COUNT(*) FROM sqlite_master"), 0);
    db.close();
    db.close();  // nothing the second time
    EXPECT_FALSE(db.is_open());
    EXPECT_EQ(db_error([&] { db.prepare(kSel); }), "prepare: no database is open :: " + kSel);
}

// ---- guards that outlive their connection ----

TEST_F(DbTest, GuardEndingAfterCloseFinalizesAndReleasesTheConnection) {
    insert("w");
    const fs::path wal = dir.path() / "books.db-wal";
    // The later check that the log has vanished means something only if it was there to begin
    // with.
    ASSERT_TRUE(fs::exists(wal));
    {
        auto held = std::make_unique<db::Statement>(db, db.prepare(kSel));
        ASSERT_TRUE(held->step());
        db.close();
        EXPECT_EQ(db.idle_statements(kSel), 0u);
        // SQLite keeps the connection while the statement lives ...
        EXPECT_TRUE(fs::exists(wal));
        EXPECT_EQ(db_error([&] { held->step(); }), "step: the database was closed");
        held.reset();
    }
    // ... and closes it for good (checkpointing the log away) once it is finalized.
    EXPECT_FALSE(fs::exists(wal));
    EXPECT_EQ(db.idle_statements(kSel), 0u);
}

TEST_F(DbTest, GuardEndingAfterReopenDoesNotEnterTheNewCache) {
    // Taken from the first connection under the same text the second one will use. If it entered
    // the new cache, a later prepare would hand out a statement bound to the wrong database.
    auto held = std::make_unique<db::Statement>(db, db.prepare(kSel));
    db.open(dir.str("second.db"));
    exec_sql(db.handle(), "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT UNIQUE, n INTEGER)");
    held.reset();
    EXPECT_EQ(db.idle_statements(kSel), 0u);
    { db::Statement fresh(db, kSel); EXPECT_FALSE(fresh.step()); }
    EXPECT_EQ(db.idle_statements(kSel), 1u);
}

TEST_F(DbTest, SavepointGuardOfAnEarlierConnectionLeavesTheNewOneAlone) {
    auto stale = std::make_unique<db::Transaction>(db);
    insert("lost with the old connection");
    db.open(dir.str("second.db"));
    exec_sql(db.handle(), "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT UNIQUE, n INTEGER)");
    db::Transaction current(db);
    insert("new");
    // A stale guard reports failure, as its work was never saved; a quiet return would tell the
    // caller otherwise.
    EXPECT_THROW(stale->commit(), std::runtime_error);
    stale.reset();  // must not roll back "new" on the second file
    current.commit();
    EXPECT_EQ(rows(), 1);
    db.open(dir.str("books.db"));
    EXPECT_EQ(rows(), 0);  // the uncommitted work of the first connection is gone
}

}  // namespace
