// db::backup_to, SQLite's page copy of a whole database: a copy taken while
// another connection saves vouchers holds one committed state, a copy that
// fails its check is refused (the quick check reads pages, the full one also
// every index entry), and a stopped copy leaves the source as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/db.h"
#include "tests/support/test_support.h"

namespace {

// Vouchers of two entries each, +amount and -amount, as a save writes them.
constexpr const char* kCopySchema =
    "CREATE TABLE bv(id INTEGER PRIMARY KEY, note TEXT);"
    "CREATE TABLE be(id INTEGER PRIMARY KEY, v INTEGER NOT NULL, amount INTEGER NOT NULL);"
    "CREATE INDEX ix_be_v ON be(v);";

void save_copy_voucher(db::Database& d, std::int64_t amount) {
    db::Transaction tx(d);
    db::Statement v(d, "INSERT INTO bv(note) VALUES(?)");
    v.bind_text(std::string(120, 'n'));
    v.run();
    const std::int64_t id = sqlite3_last_insert_rowid(d.handle());
    for (const std::int64_t side : {1, -1}) {
        db::Statement e(d, "INSERT INTO be(v, amount) VALUES(?, ?)");
        e.bind_int(id).bind_int(side * amount);
        e.run();
    }
    tx.commit();
}

// A new database at path holding `vouchers` saved vouchers.
void open_copy_source(db::Database& source, const std::string& path, int vouchers) {
    source.open(path);
    exec_sql(source, kCopySchema);
    db::Transaction tx(source);
    for (int i = 1; i <= vouchers; ++i) save_copy_voucher(source, i);
    tx.commit();
}

// An empty file for the copy, as the backup's part file is made.
std::string empty_copy_file(const testsupport::TempDir& dir, const std::string& name) {
    std::ofstream(dir.str(name)).flush();
    return dir.str(name);
}

TEST(DbBackupCopy, CopyTakenWhileAnotherConnectionSavesHoldsOneCommittedState) {
    testsupport::TempDir dir;
    db::Database source;
    open_copy_source(source, dir.str("books.db"), 60000);

    // The writer saves vouchers on its own connection until the copy is done.
    std::atomic<std::int64_t> saved{0};
    std::atomic<bool> done{false};
    std::string writer_error;
    std::thread writer([&] {
        try {
            db::Database w;
            w.open(dir.str("books.db"));
            exec_sql(w, "PRAGMA synchronous=OFF");
            while (!done.load()) {
                save_copy_voucher(w, 7 + saved.load());
                saved.fetch_add(1);
            }
        } catch (const std::exception& e) {
            writer_error = e.what();
        }
    });
    while (saved.load() < 50) std::this_thread::yield();

    const std::int64_t before = 60000 + saved.load();
    const std::string copy_path = empty_copy_file(dir, "copy.db");
    db::backup_to(source, copy_path);
    const std::int64_t after = 60000 + saved.load();
    done.store(true);
    writer.join();
    EXPECT_EQ(writer_error, "");
    EXPECT_GT(after, before) << "the writer saved nothing while the copy was made";

    db::Database copy;
    copy.open_read_only(copy_path);
    EXPECT_EQ(db::query_int(copy, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
    const std::int64_t vouchers = db::query_int(copy, "SELECT count(*) FROM bv");
    EXPECT_GE(vouchers, before);
    EXPECT_LE(vouchers, after);
    // Every voucher whole: two entries that sum to zero, and no entry without its voucher.
    EXPECT_EQ(db::query_int(copy,
                            "SELECT count(*) FROM bv WHERE (SELECT count(*) FROM be WHERE be.v = bv.id) <> 2 "
                            "OR (SELECT sum(amount) FROM be WHERE be.v = bv.id) <> 0"),
              0);
    EXPECT_EQ(db::query_int(copy, "SELECT count(*) FROM be WHERE v NOT IN (SELECT id FROM bv)"), 0);
    // The copy is one plain file, not in write-ahead mode (header bytes 18 and 19).
    std::ifstream raw(copy_path, std::ios::binary);
    char header[20] = {};
    raw.read(header, sizeof header);
    EXPECT_EQ(header[18], 1);
    EXPECT_EQ(header[19], 1);
}

TEST(DbBackupCopy, ACopyThatFailsTheIntegrityCheckIsRefused) {
    testsupport::TempDir dir;
    {
        // An index whose entries no longer match its definition: every page
        // reads, but the books are damaged, and a page copy copies the damage.
        db::Database d;
        d.open(dir.str("damaged.db"));
        exec_sql(d,
                 "CREATE TABLE ct(x INTEGER);"
                 "CREATE INDEX ix_ct ON ct(x);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                 "INSERT INTO ct SELECT i FROM n;"
                 "PRAGMA writable_schema=ON;"
                 "UPDATE sqlite_schema SET sql = 'CREATE INDEX ix_ct ON ct(-x)' WHERE name = 'ix_ct';"
                 "PRAGMA writable_schema=OFF;");
    }
    db::Database source;
    source.open(dir.str("damaged.db"));
    const std::string copy_path = empty_copy_file(dir, "copy.db");
    std::string message;
    try {
        db::backup_to(source, copy_path);
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_EQ(message.rfind("The backup was not kept: the copy failed its integrity check: ", 0), 0u) << message;
    // The source connection is left as it was: no transaction open, still usable.
    EXPECT_EQ(db::query_int(source, "SELECT count(*) FROM ct"), 300);
}

// A database whose index no longer matches its definition: every page
// reads, but the rows and their index entries disagree.
void make_damaged_index_db(const std::string& path) {
    db::Database d;
    d.open(path);
    exec_sql(d,
             "CREATE TABLE dq(x INTEGER);"
             "CREATE INDEX ix_dq ON dq(x);"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
             "INSERT INTO dq SELECT i FROM n;"
             "PRAGMA writable_schema=ON;"
             "UPDATE sqlite_schema SET sql = 'CREATE INDEX ix_dq ON dq(-x)' WHERE name = 'ix_dq';"
             "PRAGMA writable_schema=OFF;");
}

TEST(DbBackupCopy, TheQuickCheckReadsThePagesAndTheFullCheckEveryIndexEntry) {
    struct Case {
        const char* name;
        db::CopyCheck check;
        bool kept;
    };
    const Case cases[] = {
        {"full check: the index that disagrees with its table is found", db::CopyCheck::full, false},
        {"quick check: every page reads, so the copy passes", db::CopyCheck::quick, true},
    };
    testsupport::TempDir dir;
    make_damaged_index_db(dir.str("damaged.db"));
    db::Database source;
    source.open(dir.str("damaged.db"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy_path = empty_copy_file(dir, "copy" + std::to_string(++n) + ".db");
        std::string message;
        try {
            db::backup_to(source, copy_path, c.check);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        if (c.kept) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(message.rfind("The backup was not kept: the copy failed its integrity check: ", 0), 0u) << message;
        }
    }
}

// A copy stopped part way (the time limit here, as Esc through the stop
// check) or dropped while its copy is being checked ends its read of the
// source: the source's own connection writes and commits at once after.
TEST(DbBackupCopy, AStoppedCopyEndsItsReadOfTheSource) {
    testsupport::TempDir dir;
    db::Database source;
    open_copy_source(source, dir.str("books.db"), 30000);
    ASSERT_GT(db::query_int(source, "PRAGMA page_count"), 2 * db::backup_step_pages);

    struct Case {
        const char* name;
        bool checking;  // dropped once the check of the copy has begun
    };
    const Case cases[] = {{"stopped by the time limit", false}, {"dropped while the copy is checked", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy_path = empty_copy_file(dir, "stopped" + std::to_string(++n) + ".db");
        if (c.checking) {
            auto run = std::make_unique<db::BackupRun>(source, copy_path, db::CopyCheck::full);
            while (!run->checking()) ASSERT_TRUE(run->step());
            EXPECT_EQ(run->pages_copied(), run->page_count());
            run.reset();
        } else {
            const db::TimeLimit bound(source, std::chrono::milliseconds(1));
            EXPECT_THROW(db::backup_to(source, copy_path), db::Stopped);
        }
        EXPECT_NE(sqlite3_get_autocommit(source.handle()), 0) << "the read transaction is still open";
        save_copy_voucher(source, 5);
        EXPECT_EQ(db::query_int(source, "SELECT count(*) FROM bv"), 30000 + n);
    }
}

}  // namespace
