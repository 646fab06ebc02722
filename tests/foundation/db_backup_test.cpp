// db::backup_to, SQLite's page copy of a whole database: a copy taken while
// another connection saves vouchers holds one committed state, and a copy
// that fails SQLite's integrity check is refused.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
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

// An empty file for the copy, as the backup's part file is made.
std::string empty_copy_file(const testsupport::TempDir& dir, const std::string& name) {
    std::ofstream(dir.str(name)).flush();
    return dir.str(name);
}

TEST(DbBackupCopy, CopyTakenWhileAnotherConnectionSavesHoldsOneCommittedState) {
    testsupport::TempDir dir;
    db::Database source;
    source.open(dir.str("books.db"));
    exec_sql(source, kCopySchema);
    {
        db::Transaction tx(source);
        for (int i = 1; i <= 60000; ++i) save_copy_voucher(source, i);
        tx.commit();
    }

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

}  // namespace
