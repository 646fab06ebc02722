// Backups and restored companies read back by the sqlite3 command-line tool:
// the file it opens is whole (integrity_check ok) and holds the company.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell_ops.h"
#include "tests/app/shell/slow/slow_util.h"
#include "tests/support/app_harness.h"

namespace fs = std::filesystem;

// Each file is read by a separate sqlite3 process, so the answers do not rest on the App's own
// connection; sqlite3 must be on the PATH, or the helper returns empty text and the comparisons
// fail.
TEST(BackupCrossCheck, Sqlite3ToolReadsTheBackupAndTheRestoredCompany) {
    testsupport::AppHarness h;
    App& app = h.app();
    const std::string path = shelltest::bulky_company(app.data_dir, "Psi's Traders", 2);
    app.load_company(path);
    ASSERT_TRUE(app.company_open);
    // Spaces, quotes and non-ASCII letters in the folder name must survive both the backup and the
    // restore.
    const fs::path dest = h.home() / "Backups of 'Psi' - संग्रह";
    const std::string label = "Psi's Traders (" + fs::path(path).parent_path().filename().string() + ")";
    const std::string file = backup_to(app, label, dest.string());

    EXPECT_EQ(shelltest::sqlite3_cli(file, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(shelltest::sqlite3_cli(file, "SELECT v FROM meta WHERE k='name'"), "Psi's Traders");
    // 2 megabytes * 256 rows each = 512 filler rows.
    EXPECT_EQ(shelltest::sqlite3_cli(file, "SELECT COUNT(*) FROM filler"), "512");

    const int number = restore_file(app, file);
    // The path below is built on this number, so any other result ends the test.
    ASSERT_EQ(number, 500000) << h.status();
    const std::string restored = (fs::path(app.data_dir) / "500000" / "books.db").string();
    EXPECT_EQ(shelltest::sqlite3_cli(restored, "PRAGMA integrity_check"), "ok");
    // A missing table would give empty text, not "0".
    EXPECT_EQ(shelltest::sqlite3_cli(restored, "SELECT COUNT(*) FROM sync_outbox"), "0");
}
