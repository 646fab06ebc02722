// The write-ahead log of a company file: commits leave the copying into the
// file to the idle checkpoint, the log stays under its ceiling however many
// saves come in a row, and a process killed with the log full of saves that
// were never copied loses none of them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/db.h"
#include "tests/support/test_support.h"

namespace db_wal_test {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kLinesPerSave = 40;
constexpr int kFrameBytes = 4096 + 24;  // a page and its frame header in the log

std::uintmax_t file_size(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

void make_table(db::Database& d) {
    exec_sql(d, "CREATE TABLE line(id INTEGER PRIMARY KEY, save INTEGER, paise INTEGER, note BLOB)");
}

// One save: kLinesPerSave lines of about 1 KiB each (some ten pages of the
// log), amounts that tell the save and the line apart to the paisa.
void save(db::Database& d, std::int64_t n) {
    db::Transaction tx(d);
    db::Statement ins(d, "INSERT INTO line(save, paise, note) VALUES(?, ?, zeroblob(1000))");
    for (std::int64_t k = 0; k < kLinesPerSave; ++k) ins.bind_int(n).bind_int(n * 1000 + k + 1).run();
    tx.commit();
}

std::int64_t expected_paise(std::int64_t saves) {
    std::int64_t sum = 0;
    for (std::int64_t n = 0; n < saves; ++n)
        for (std::int64_t k = 0; k < kLinesPerSave; ++k) sum += n * 1000 + k + 1;
    return sum;
}

// What PRAGMA wal_checkpoint(PASSIVE) reports on a connection of its own:
// busy, pages in the log, pages of it already copied into the file.
struct CheckpointRow {
    int busy = -1, log = -1, copied = -1;
};
CheckpointRow passive_checkpoint(const std::string& path) {
    db::Database other;
    other.open(path);
    db::Statement st(other, "PRAGMA wal_checkpoint(PASSIVE)");
    CheckpointRow r;
    if (st.step()) {
        r.busy = sqlite3_column_int(st, 0);
        r.log = sqlite3_column_int(st, 1);
        r.copied = sqlite3_column_int(st, 2);
    }
    return r;
}

TEST(DbWal, CommitsLeaveTheLogUncopiedUntilTheCeilingAndNeverPassIt) {
    testsupport::TempDir dir;
    const std::string path = dir.str("w.db");
    db::Database d;
    d.open(path);
    make_table(d);
    d.checkpoint_idle(0);
    const std::uintmax_t file_before = file_size(path);

    // Saves until well past SQLite's own checkpoint at 1,000 pages: nothing
    // reaches the file yet, every save sits in the log.
    std::int64_t n = 0;
    while (d.wal_pages() < 3 * db::Database::wal_idle_pages) save(d, n++);
    EXPECT_EQ(file_size(path), file_before) << "a commit copied the log into the file";
    EXPECT_GE(file_size(path + "-wal"), std::uintmax_t{3} * db::Database::wal_idle_pages * kFrameBytes);

    // A save's pages, then enough saves to pass the ceiling twice over: the
    // commit that reaches it checkpoints, and the log (reused from its start
    // once copied) never grows much past it.
    const int before = d.wal_pages();
    save(d, n++);
    const int per_save = d.wal_pages() - before;
    ASSERT_GT(per_save, 0);
    const std::uintmax_t bound =
        std::uintmax_t(db::Database::wal_ceiling_pages + 2 * per_save) * kFrameBytes + 32;
    int highest = 0, drops = 0, last = d.wal_pages();
    const std::int64_t stop = n + 2 * (db::Database::wal_ceiling_pages / per_save) + 10;
    while (n < stop) {
        save(d, n++);
        ASSERT_LE(file_size(path + "-wal"), bound) << "after save " << n;
        ASSERT_LT(d.wal_pages(), db::Database::wal_ceiling_pages);
        if (d.wal_pages() < last) ++drops;
        last = d.wal_pages();
        highest = std::max(highest, last);
    }
    EXPECT_GE(drops, 2) << "the ceiling's checkpoint ran once for each ceiling's worth of saves";
    EXPECT_GT(highest, db::Database::wal_ceiling_pages - 2 * per_save);
    EXPECT_GT(file_size(path), file_before);

    d.close();
    db::Database again;
    again.open(path);
    EXPECT_EQ(db::query_int(again, "SELECT count(*) FROM line"), n * kLinesPerSave);
    EXPECT_EQ(db::query_int(again, "SELECT sum(paise) FROM line"), expected_paise(n));
}

TEST(DbWal, IdleCheckpointCopiesTheLogWithoutWaitingForReaders) {
    testsupport::TempDir dir;
    const std::string path = dir.str("w.db");
    db::Database d;
    d.open(path);
    make_table(d);
    std::int64_t n = 0;
    save(d, n++);

    // A small log is left for later; so is everything inside a savepoint.
    ASSERT_LT(d.wal_pages(), db::Database::wal_idle_pages);
    EXPECT_FALSE(d.checkpoint_idle());
    while (d.wal_pages() < db::Database::wal_idle_pages) save(d, n++);
    {
        db::Transaction open_guard(d);
        EXPECT_FALSE(d.checkpoint_idle()) << "checkpoint inside a savepoint";
    }
    EXPECT_GE(d.wal_pages(), db::Database::wal_idle_pages);

    // A reader keeps its snapshot: the checkpoint copies what the reader
    // does not need and returns at once instead of waiting for it.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
    exec_sql(reader, "BEGIN; SELECT count(*) FROM line;");
    const std::int64_t seen_by_reader = n;
    while (d.wal_pages() < 2 * db::Database::wal_idle_pages) save(d, n++);
    EXPECT_TRUE(d.checkpoint_idle());
    EXPECT_GT(d.wal_pages(), 0) << "pages the reader's snapshot still needs were copied";
    {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT count(*) FROM line", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int64(st, 0), seen_by_reader * kLinesPerSave);
        sqlite3_finalize(st);
    }
    exec_sql(reader, "COMMIT");
    sqlite3_close(reader);

    // Once the reader is gone the whole log is copied.
    EXPECT_TRUE(d.checkpoint_idle(1));
    EXPECT_EQ(d.wal_pages(), 0);
    const CheckpointRow r = passive_checkpoint(path);
    EXPECT_EQ(r.busy, 0);
    EXPECT_EQ(r.log, r.copied) << "the log holds pages not in the file";
    EXPECT_FALSE(d.checkpoint_idle(1)) << "nothing left to copy";

    // The file alone (no log) holds every save.
    d.close();
    EXPECT_FALSE(fs::exists(path + "-wal"));
    db::Database ro;
    ro.open_read_only(path);
    EXPECT_EQ(db::query_int(ro, "SELECT sum(paise) FROM line"), expected_paise(n));
    EXPECT_FALSE(ro.checkpoint_idle(0)) << "a read-only connection never checkpoints";
}

// A child saves, reports each commit down a pipe, and is killed with
// SIGKILL while every save is still only in the log: opening the file again
// finds all of them, and the file is sound.
TEST(DbWal, KillAfterSavesThatWereNeverCheckpointedLosesNothing) {
    testsupport::TempDir dir;
    const std::string path = dir.str("w.db");
    {
        db::Database d;
        d.open(path);
        make_table(d);
    }
    const std::uintmax_t file_before = file_size(path);
    constexpr std::int64_t kSaves = 150;  // some 1,500 pages of log
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        int status = 0;
        try {
            db::Database d;
            d.open(path);
            for (std::int64_t n = 0; n < kSaves; ++n) {
                save(d, n);
                const char one = 's';
                if (write(fds[1], &one, 1) != 1) status = 3;
            }
            const char end = d.wal_pages() >= db::Database::wal_idle_pages ? 'w' : 'c';
            if (write(fds[1], &end, 1) != 1) status = 3;
            for (;;) pause();  // killed here, the connection still open
        } catch (...) {
            status = 4;
        }
        _exit(status);
    }
    close(fds[1]);
    std::int64_t acked = 0;
    char c = 0, last = 0;
    while (read(fds[0], &c, 1) == 1) {
        if (c == 's') ++acked;
        else {
            last = c;
            break;
        }
    }
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    ASSERT_EQ(acked, kSaves);
    EXPECT_EQ(last, 'w') << "the child's log was checkpointed before the kill";
    EXPECT_EQ(file_size(path), file_before) << "the file was written before the kill";
    EXPECT_GT(file_size(path + "-wal"), std::uintmax_t{0});

    db::Database d;
    d.open(path);
    EXPECT_EQ(db::query_int(d, "SELECT count(*) FROM line"), kSaves * kLinesPerSave);
    EXPECT_EQ(db::query_int(d, "SELECT sum(paise) FROM line"), expected_paise(kSaves));
    EXPECT_EQ(db::query_int(d, "SELECT count(DISTINCT save) FROM line"), kSaves);
    db::Statement check(d, "PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(db::column_text(check, 0), "ok");
}

}  // namespace
}  // namespace db_wal_test
