#pragma once
// Database files as a program that was stopped half way leaves them: a WAL
// with committed changes beside books.db, or a hot rollback journal, made by
// copying the files while a connection holds them open. And a digest of
// every file in a folder, to show that reading such files changed nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

#include "foundation/sha256.h"
#include "tests/support/test_support.h"

namespace testsupport {

// Runs SQL on a raw connection; a failure fails the test.
inline void run_sql(sqlite3* h, const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " :: " << sql;
    sqlite3_free(err);
}

// The files as they stand, copied beside `to` under its name (to, to-wal,
// to-journal), whichever exist.
inline void copy_db_files(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::create_directories(to.parent_path());
    for (const char* suffix : {"", "-wal", "-journal"}) {
        const fs::path f = from.string() + suffix;
        if (fs::exists(f)) fs::copy_file(f, to.string() + suffix, fs::copy_options::overwrite_existing);
    }
}

// Copies the database `from` to `to` while a connection in WAL mode holds
// the committed `change` in its WAL only: the copy's -wal has the change and
// its main file does not. `from` keeps the change (its connection
// checkpoints it on closing).
inline void copy_with_wal(const std::filesystem::path& from, const std::filesystem::path& to,
                          const std::string& change) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(from.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    run_sql(h, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    run_sql(h, change);
    copy_db_files(from, to);
    sqlite3_close(h);
    ASSERT_TRUE(std::filesystem::exists(to.string() + "-wal"));
    ASSERT_GT(std::filesystem::file_size(to.string() + "-wal"), 0u);
}

// Copies the database `from` to `to` half way through the transaction
// `change` (rolled back in `from` afterwards): the copy's main file already
// holds some changed pages and its hot journal the pages as they were.
inline void copy_with_hot_journal(const std::filesystem::path& from, const std::filesystem::path& to,
                                  const std::string& change) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(from.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    run_sql(h, "PRAGMA journal_mode=DELETE");
    const std::string before = read_file(from);
    // A cache of two pages spills the changed pages into the main file before
    // the commit, as a large change of a real company does.
    run_sql(h, "PRAGMA cache_size=2; BEGIN; CREATE TABLE spill_pad(x); "
               "INSERT INTO spill_pad SELECT randomblob(4000) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
               "SELECT i+1 FROM n WHERE i<40) SELECT i FROM n);");
    run_sql(h, change);
    copy_db_files(from, to);
    run_sql(h, "ROLLBACK");
    sqlite3_close(h);
    ASSERT_TRUE(std::filesystem::exists(to.string() + "-journal"));
    ASSERT_NE(read_file(to), before) << "the main file of the copy holds no spilled page";
}

// Every file directly in the folder with the SHA-256 of its bytes (hex).
inline std::map<std::string, std::string> folder_digests(const std::filesystem::path& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (!e.is_regular_file()) {
            out[e.path().filename().string()] = "<not a file>";
            continue;
        }
        static const char hex[] = "0123456789abcdef";
        std::string text;
        for (unsigned char b : sha256(read_file(e.path()))) {
            text += hex[b >> 4];
            text += hex[b & 15];
        }
        out[e.path().filename().string()] = text;
    }
    return out;
}

}  // namespace testsupport
