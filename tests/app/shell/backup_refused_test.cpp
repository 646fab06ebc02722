// A backup whose copy fails SQLite's integrity check is refused with a clear
// message and leaves nothing in the backup folder, neither the copy nor its
// part file.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/shell_ops.h"
#include "foundation/db.h"
#include "tests/support/test_support.h"

TEST(BackupRefused, ADamagedCopyIsRefusedAndRemoved) {
    testsupport::TempDir dir;
    db::Database source;
    source.open(dir.str("books.db"));
    // An index whose entries no longer match its definition: a page copy
    // copies the damage, and the check of the copy finds it.
    exec_sql(source,
             "CREATE TABLE dmg(x INTEGER);"
             "CREATE INDEX ix_dmg ON dmg(x);"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
             "INSERT INTO dmg SELECT i FROM n;"
             "PRAGMA writable_schema=ON;"
             "UPDATE sqlite_schema SET sql = 'CREATE INDEX ix_dmg ON dmg(-x)' WHERE name = 'ix_dmg';"
             "PRAGMA writable_schema=OFF;");
    source.open(dir.str("books.db"));  // reads the changed schema

    std::filesystem::create_directories(dir.str("Backups"));
    const std::string target = dir.str("Backups/Co-books-20260101-000000.db");
    std::string message;
    try {
        copy_company_file(source, target);
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_EQ(message.rfind("The backup was not kept: the copy failed its integrity check: ", 0), 0u) << message;
    EXPECT_TRUE(std::filesystem::is_empty(dir.str("Backups")));
}
