// The Backup form's copy behind the progress screen: it saves a whole,
// fully checked copy; Esc while the pages are copied or while the copy is
// checked keeps nothing (no part file, no journal, WAL or shared-memory file
// beside it); and the side files of a backup killed while its copy was
// switched out of WAL mode are removed by the next backup.
#include <algorithm>
#include <filesystem>

#include "app/progress_screen.h"
#include "foundation/db.h"
#include "tests/app/shell/shell_fixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> backup_folder_files(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string backup_label(const std::string& name, const std::string& path) {
    return name + " (" + fs::path(path).parent_path().filename().string() + ")";
}

// Some thousand pages of ledgers, so that the copy takes several steps.
void add_many_ledgers(const std::string& path) {
    db::Database d;
    d.open(path);
    exec_sql(d,
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
             "INSERT INTO ledgers(name, grp) SELECT printf('Ledger %05d %s', i, hex(randomblob(40))), "
             "(SELECT id FROM groups WHERE name = 'Sundry Debtors') FROM n");
}

}  // namespace

TEST_F(ShellTest, BackupFormCopiesBehindTheProgressScreenAndEscKeepsNothing) {
    struct Case {
        const char* name;
        const char* stop_at;  // Esc once the progress screen says this; null: never
    };
    const Case cases[] = {
        {"left alone: the copy is saved", nullptr},
        {"Esc while the pages are copied", "Copying the books"},
        {"Esc while the copy is checked", "Checking the copy"},
    };
    const std::string path = make_company("Kappa Stop");
    add_many_ledgers(path);
    app().load_company(path);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dest = h.home() / ("Backups" + std::to_string(++n));
        app().backups_dir = dest.string();  // the form's destination
        backup_company(app());
        ASSERT_EQ(h.top_title(), "Backup");
        h.ctrl('A');
        auto* ps = h.top<ProgressScreen>();
        ASSERT_NE(ps, nullptr) << h.top_title();
        if (!c.stop_at) {
            for (int i = 0; i < 2000 && h.find<ProgressScreen>(); ++i) h.advance(20);
            ASSERT_EQ(h.find<ProgressScreen>(), nullptr);
            const std::vector<std::string> files = backup_folder_files(dest);
            ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(files);
            EXPECT_EQ(h.status(), "Backup saved: " + (dest / files[0]).string());
            db::Database copy;
            copy.open_read_only((dest / files[0]).string());
            EXPECT_EQ(db::query_int(copy, "SELECT count(*) FROM ledgers WHERE name LIKE 'Ledger %'"), 20000);
            continue;
        }
        // The steps are driven here, one at a time, to stop at the very point.
        for (int i = 0; i < 10000 && ps->state.text != c.stop_at; ++i) ASSERT_TRUE(ps->step(ps->state));
        ASSERT_EQ(ps->state.text, c.stop_at);
        if (std::string(c.stop_at) == "Copying the books") {
            EXPECT_LT(ps->state.done, ps->state.total);
        }
        EXPECT_FALSE(backup_folder_files(dest).empty());  // the part file is there while it runs
        h.press(plat::VK_ESCAPE);
        h.type("y");
        EXPECT_EQ(h.find<ProgressScreen>(), nullptr);
        EXPECT_EQ(backup_folder_files(dest), std::vector<std::string>{});
        EXPECT_EQ(h.status(), "Backup stopped - nothing was kept");
    }
    // The company's own connection was never held: it saves at once.
    exec_sql(app().books.db, "UPDATE ledgers SET name = 'Ledger renamed' WHERE name LIKE 'Ledger 00001 %'");
}

// A backup killed while its copy was being switched out of WAL mode leaves
// the part file with its -wal and -shm (or only those, once the part was
// removed); the next backup into the folder removes them, and leaves files
// whose names are not its own.
TEST_F(ShellTest, SideFilesOfAKilledBackupGoWithTheNextBackup) {
    struct Case {
        const char* name;
        std::vector<std::string> left;  // suffixes after the part file's name
    };
    const Case cases[] = {
        {"killed while switching: part, -wal and -shm", {"", "-wal", "-shm"}},
        {"part gone, its -wal and -shm left", {"-wal", "-shm"}},
        {"only -shm left", {"-shm"}},
    };
    const std::string path = make_company("Lambda Killed");
    const std::string part = backup_company_part("Lambda Killed", path) + "-20200101-000000.db.part";
    const std::vector<std::string> foreign = {"notes.db-wal", "other.db.part-shm", "keep.txt"};
    app().load_company(path);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dest = h.home() / ("Killed" + std::to_string(++n));
        fs::create_directories(dest);
        for (const std::string& suffix : c.left) testsupport::write_file(dest / (part + suffix), std::string(4096, 'w'));
        for (const std::string& name : foreign) testsupport::write_file(dest / name, "x");
        const std::string file = backup_to(app(), backup_label("Lambda Killed", path), dest.string());
        std::vector<std::string> expected = foreign;
        expected.push_back(fs::path(file).filename().string());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(backup_folder_files(dest), expected);
    }
}
