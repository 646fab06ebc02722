// The limits of every connection: a statement stopped by the user's stop
// check or by the time limit (its transaction undone), the largest value one
// connection makes or reads, the heap limit, and the read-only open.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/db.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A query that never ends by itself.
const char* const kForever =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT COUNT(*) FROM c";

// Message of the exception thrown by f ("" when none), and how long f ran.
struct Outcome {
    std::string message;
    bool stopped = false;  // the exception was db::Stopped
    Clock::duration took{};
};

Outcome timed_run(const std::function<void()>& f) {
    Outcome out;
    const auto start = Clock::now();
    try {
        f();
    } catch (const db::Stopped& e) {
        out.message = e.what();
        out.stopped = true;
    } catch (const std::runtime_error& e) {
        out.message = e.what();
    }
    out.took = Clock::now() - start;
    return out;
}

// Installs a stop check for the life of the object.
struct PollGuard {
    explicit PollGuard(std::function<bool()> poll) { db::set_stop_poll(std::move(poll)); }
    ~PollGuard() { db::set_stop_poll({}); }
};

class DbLimits : public ::testing::Test {
protected:
    void SetUp() override {
        db.open(dir.str("books.db"));
        exec_sql(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)");
    }
    testsupport::TempDir dir;
    db::Database db;
};

TEST_F(DbLimits, ANeverEndingStatementStopsAtTheTimeLimitThroughEveryWayOfRunningIt) {
    db.set_time_limit(300ms);
    struct Case {
        const char* name;
        std::function<void()> work;
    };
    const Case cases[] = {
        {"statement", [this] { db::Statement(db, kForever).step(); }},
        {"script", [this] { exec_sql(db, std::string(kForever) + ";"); }},
        {"one number", [this] { db::query_int(db, kForever); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = timed_run(c.work);
        EXPECT_TRUE(o.stopped);
        EXPECT_EQ(o.message, "Stopped: the work took longer than 300 ms");
        EXPECT_GE(o.took, 300ms);
        // The connection works on.
        EXPECT_EQ(db::query_int(db, "SELECT 7"), 7);
    }
}

TEST_F(DbLimits, EveryConnectionHasATimeLimitAndAGuardLowersItForAWhile) {
    EXPECT_EQ(db.time_limit(), db::Database::default_time_limit);
    {
        db::TimeLimit bound(db, 200ms);
        EXPECT_EQ(db.time_limit(), 200ms);
        {
            db::TimeLimit looser(db, 5s);  // never raises it
            EXPECT_EQ(db.time_limit(), 200ms);
        }
        EXPECT_EQ(timed_run([this] { db::query_int(db, kForever); }).message, "Stopped: the work took longer than 200 ms");
    }
    EXPECT_EQ(db.time_limit(), db::Database::default_time_limit);
    db.close();
    db.open(dir.str("other.db"));
    EXPECT_EQ(db.time_limit(), db::Database::default_time_limit);
}

TEST_F(DbLimits, TheStopCheckStopsALongStatementAndIsNotAskedDuringShortOnes) {
    int asked = 0;
    int yes_from = std::numeric_limits<int>::max();  // the asking that answers yes
    PollGuard guard([&] { return ++asked >= yes_from; });
    // Short statements never ask: a key typed meanwhile stays the screen's.
    for (int i = 0; i < 200; ++i) db::Statement(db, "INSERT INTO t(name) VALUES('x')").run();
    EXPECT_EQ(db::query_int(db, "SELECT COUNT(*) FROM t"), 200);
    EXPECT_EQ(asked, 0);

    // A long one asks, once per interval at most, until the answer is yes.
    db.set_time_limit(0ms);
    yes_from = 3;
    const Outcome o = timed_run([this] { db::query_int(db, kForever); });
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.message, "Stopped: Esc was pressed before the work was done");
    EXPECT_EQ(asked, 3);
    EXPECT_GE(o.took, db::stop_poll_after + 2 * db::stop_poll_interval);
    const auto intervals = (o.took - db::stop_poll_after) / db::stop_poll_interval;
    EXPECT_LE(asked, intervals + 1);
}

TEST_F(DbLimits, TheStopCheckIsAskedOnlyOnTheThreadThatInstalledIt) {
    int asked = 0;
    PollGuard guard([&] {
        ++asked;
        return true;
    });
    Outcome o;
    std::thread worker([&] {
        db::Database other;
        other.open(dir.str("books.db"));
        other.set_time_limit(500ms);
        o = timed_run([&] { db::query_int(other, kForever); });
    });
    worker.join();
    EXPECT_EQ(o.message, "Stopped: the work took longer than 500 ms");
    EXPECT_EQ(asked, 0);
}

TEST_F(DbLimits, AStopUndoesTheWholeTransaction) {
    db.set_time_limit(300ms);
    {
        db::Transaction outer(db);
        exec_sql(db, "INSERT INTO t(name) VALUES('kept only if committed')");
        db::Transaction inner(db);
        exec_sql(db, "INSERT INTO t(name) VALUES('inner')");
        // A read is stopped: SQLite alone would leave the transaction open.
        EXPECT_TRUE(timed_run([this] { db::query_int(db, kForever); }).stopped);
        EXPECT_TRUE(db.transaction_lost());
        EXPECT_THROW(inner.commit(), std::runtime_error);
        EXPECT_THROW(outer.commit(), std::runtime_error);
    }
    EXPECT_FALSE(db.transaction_lost());
    EXPECT_EQ(db::query_int(db, "SELECT COUNT(*) FROM t"), 0);
    {
        // A stopped write the same.
        db::Transaction tx(db);
        exec_sql(db, "INSERT INTO t(name) VALUES('first')");
        const Outcome o = timed_run([this] {
            exec_sql(db,
                     "INSERT INTO t(name) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) "
                     "SELECT 'row ' || x FROM c");
        });
        EXPECT_TRUE(o.stopped) << o.message;
    }
    EXPECT_EQ(db::query_int(db, "SELECT COUNT(*) FROM t"), 0);
}

TEST_F(DbLimits, NoValueBeyondTheLimitIsMadeOrRead) {
    EXPECT_EQ(db::query_int(db, "SELECT length(randomblob(1000000))"), 1000000);
    const std::string too_big = "SELECT length(randomblob(" + std::to_string(db::Database::max_value_bytes + 1) + "))";
    EXPECT_EQ(timed_run([&] { db::query_int(db, too_big); }).message, "step: string or blob too big");
    EXPECT_EQ(timed_run([&] { exec_sql(db, "CREATE TABLE big AS " + too_big.substr(0, 6) + " randomblob(100000000)"); })
                  .message,
              "string or blob too big");

    // A value written by a connection without the limit cannot be read back.
    const std::string big = dir.str("big.db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(big.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE t(v);"
                           "INSERT INTO t VALUES(zeroblob(70000000))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    db::Database reader;
    reader.open_read_only(big);
    EXPECT_EQ(timed_run([&] { db::Statement(reader, "SELECT quote(substr(v,1,1)) FROM t").step(); }).message,
              "step: string or blob too big");
    // The whole of SQLite's heap is bounded too.
    EXPECT_EQ(sqlite3_hard_heap_limit64(-1), db::Database::heap_limit_bytes);
}

TEST_F(DbLimits, AReadOnlyOpenLeavesTheFileAsItIs) {
    exec_sql(db, "INSERT INTO t(name) VALUES('one')");
    db.close();  // the last connection folds the -wal file in and removes it
    const std::string path = dir.str("books.db");
    const std::string before = testsupport::read_file(path);
    {
        db::Database ro;
        ro.open_read_only(path);
        EXPECT_EQ(db::query_int(ro, "SELECT COUNT(*) FROM t"), 1);
        // Refused as a disk fault, in the user's words.
        EXPECT_NE(timed_run([&] { exec_sql(ro, "INSERT INTO t(name) VALUES('two')"); }).message.find("is read-only"),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
    }
    EXPECT_EQ(testsupport::read_file(path), before);

    // While another connection writes, the -wal file's rows are read too.
    db::Database writer;
    writer.open(path);
    exec_sql(writer, "INSERT INTO t(name) VALUES('two')");
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    db::Database ro;
    ro.open_read_only(path);
    EXPECT_EQ(db::query_int(ro, "SELECT COUNT(*) FROM t"), 2);
    // A missing file is not made.
    EXPECT_EQ(timed_run([&] { ro.open_read_only(dir.str("missing.db")); }).message, "cannot open " + dir.str("missing.db"));
    EXPECT_FALSE(std::filesystem::exists(dir.str("missing.db")));
    EXPECT_FALSE(ro.is_open());
}

}  // namespace
