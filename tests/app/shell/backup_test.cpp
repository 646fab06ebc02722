// Backup (behind the progress screen from the form), automatic backup with
// pruning, the files killed backups leave, restore as a new company, the
// rights they need, and the data folder change.
#include <algorithm>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/popups.h"
#include "app/progress_screen.h"
#include "books/sync_log.h"
#include "foundation/db.h"
#include "tests/app/shell/shell_fixture.h"
#include "tests/support/sqlite_leftovers.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string label_of(const std::string& name, const std::string& path) {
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

TEST_F(ShellTest, BackupNames) {
    EXPECT_EQ(backup_company_part("Shree Ganesh & Co.", "/d/10002/books.db"), "Shree_Ganesh___Co_-10002");
    EXPECT_EQ(backup_company_part("गणेश", "/d/10003/books.db"), std::string(12, '_') + "-10003");
    EXPECT_EQ(backup_file_name("A1", "/d/10004/books.db", "20261214-101500"), "A1-10004-20261214-101500.db");
}

// A destination with an apostrophe, spaces and Devanagari is a value, never
// SQL; the copy is a whole company.
TEST_F(ShellTest, BackupToAnAwkwardFolderOpensAsACompany) {
    const std::string path = make_company("Omicron's Goods");
    const fs::path dest = h.home() / "it's my बैकअप folder";
    app().load_company(path);
    const std::string file = backup_to(app(), label_of("Omicron's Goods", path), dest.string());
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::path(file).parent_path(), dest);
    EXPECT_EQ(files_in(dest).size(), 1u);  // no ".part" left behind
    Books copy;
    copy.open_company(file);
    EXPECT_EQ(copy.company.name, "Omicron's Goods");
    EXPECT_EQ(app().backups_dir, dest.string());

    // A copy whose name is taken (the same second again) is refused and the
    // file there stays as it was. The names of the seconds from now on are
    // taken, all counted from one reading of the clock (a clock that ticks
    // while they are made must leave no second out). A machine that stalls
    // past them makes a copy under a name that was free: it is put aside and
    // more names are taken, so that only an overwrite of a taken name fails.
    const std::string first = testsupport::read_file(file);
    struct Case {
        const char* name;
        int seconds;  // names taken from now on
        bool stall;   // the clock passes them before the copy is asked for
    } cases[] = {
        {"names for the next seconds are taken", 5, false},
        {"the clock passes the taken names before the copy", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool stall = c.stall;
        std::vector<std::string> taken;
        for (int attempt = 0; attempt < 10; ++attempt) {
            const std::time_t now = std::time(nullptr);
            for (int ahead = 0; ahead < c.seconds; ++ahead) {
                const std::time_t t = now + ahead;
                std::tm tm{};
                localtime_r(&t, &tm);
                char stamp[32];
                std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
                const fs::path name = dest / backup_file_name("Omicron's Goods", path, stamp);
                taken.push_back(name.string());
                if (!fs::exists(name)) testsupport::write_file(name, "taken");
            }
            if (stall) {
                while (std::time(nullptr) < now + c.seconds) ::usleep(20000);
                stall = false;
            }
            try {
                const std::string made = backup_to(app(), label_of("Omicron's Goods", path), dest.string());
                if (std::find(taken.begin(), taken.end(), made) != taken.end()) {
                    ADD_FAILURE() << "a taken name was overwritten";
                    break;
                }
                ASSERT_EQ(testsupport::read_file(made).rfind("SQLite format 3", 0), 0u);
                fs::remove(made);  // the clock had passed the taken names
                ASSERT_LT(attempt, 9) << "the clock passed the taken names every time";
            } catch (const std::runtime_error& ex) {
                EXPECT_STREQ(ex.what(), "output file already exists");
                break;
            }
        }
        for (const std::string& name : taken)
            if (name != file) fs::remove(name);
    }
    EXPECT_EQ(testsupport::read_file(file), first);
    EXPECT_THROW(backup_to(app(), "Nobody (1)", dest.string()), std::runtime_error);
}

TEST_F(ShellTest, BackupAndRestoreNeedTheirRights) {
    const std::string mine = make_company("Pi Open");
    const std::string other = make_company("Rho Other");
    const fs::path dest = h.home() / "Backups";
    app().load_company(mine);
    app().set_user("v", "viewer");
    for (const auto& [name, path] : {std::pair{"Pi Open", mine}, std::pair{"Rho Other", other}}) {
        SCOPED_TRACE(name);
        try {
            backup_to(app(), label_of(name, path), dest.string());
            FAIL() << "not refused";
        } catch (const std::runtime_error& ex) {
            EXPECT_STREQ(ex.what(), "Your role (Viewer (reports only)) cannot take backups in this company");
        }
    }
    EXPECT_FALSE(fs::exists(dest) && !files_in(dest).empty());

    app().set_user("a", "accountant");  // may back up, may not restore
    const std::string file = backup_to(app(), label_of("Rho Other", other), dest.string());
    EXPECT_EQ(restore_file(app(), file), 0);
    EXPECT_EQ(h.status(), "Your role (Accountant) cannot restore data in this company");
    EXPECT_FALSE(fs::exists(fs::path(data()) / "500000"));
}

TEST_F(ShellTest, RestoreMakesANewCompanyCutLooseFromTheOnlineOne) {
    const std::string path = make_company("Sigma Online");
    {
        Books b;
        b.open_company(path);
        b.set_meta("sync_company", "co-9");
        b.set_meta("sync_rev", "12");
        b.set_meta("note", "kept");
        db::exec_sql(b.db, "INSERT INTO sync_outbox(kind,uid) VALUES('ledger','u1')");
    }
    fs::create_directories(fs::path(data()) / "500000");
    testsupport::write_file(fs::path(data()) / "500001", "a file takes the number too");
    app().load_company(path);
    const std::string file = backup_to(app(), label_of("Sigma Online", path), (h.home() / "Backups").string());
    testsupport::write_file(h.home() / "Backups" / "upper.DB", "not listed");
    testsupport::write_file(h.home() / "Backups" / "notes.txt", "not listed");

    h.alt('Y');
    ASSERT_TRUE(menu());
    menu()->choose("Restore (as a new company)");
    // The Restore form lists the .db files of the folder as menu rows.
    ASSERT_TRUE(joins().form);
    ASSERT_EQ(h.top_title(), "Restore");
    h.press('A', true);                     // Ctrl+A accepts the form
    ASSERT_TRUE(menu()) << h.top_title();
    EXPECT_EQ(menu()->heading, "Select backup to restore");
    EXPECT_FALSE(menu()->popup);
    EXPECT_EQ(menu()->labels(), std::vector<std::string>{fs::path(file).filename().string()});
    menu()->choose(fs::path(file).filename().string());
    auto* ask = h.top<ConfirmBox>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->question, "Restore this backup as a new company?");
    h.type("y");

    EXPECT_EQ(h.status(), "Restored as a new company (500002). Nothing existing was overwritten.");
    EXPECT_FALSE(app().company_open);  // the open company was closed
    EXPECT_EQ(h.top_title(), "Select Company");
    const fs::path restored = fs::path(data()) / "500002" / "books.db";
    ASSERT_TRUE(fs::exists(restored));
    EXPECT_EQ(files_in(restored.parent_path()), std::vector<std::string>{"books.db"});
    Books b;
    b.open_company(restored.string());
    EXPECT_EQ(b.company.name, "Sigma Online");
    EXPECT_EQ(b.get_meta("note"), "kept");
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM meta WHERE substr(k,1,5)='sync_'"), 0);
    EXPECT_EQ(outbox_count(b), 0);
}

TEST_F(ShellTest, RestoreRefusesAFileThatIsNoWholeCompany) {
    const std::string path = make_company("Tau Source");
    const std::string file = backup_to(app(), label_of("Tau Source", path), (h.home() / "Backups").string());
    const std::string bytes = testsupport::read_file(file);
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"text", "hello"},
        {"cut short", bytes.substr(0, bytes.size() / 2)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = h.home() / (std::string(c.name) + ".db");
        testsupport::write_file(bad, c.content);
        EXPECT_EQ(restore_file(app(), bad.string()), 0);
        EXPECT_TRUE(h.status_error());
        EXPECT_TRUE(list_companies(data()).size() == 1);
        EXPECT_FALSE(fs::exists(fs::path(data()) / "500000"));
    }
    EXPECT_EQ(restore_file(app(), file), 500000);
}

// The backup the user points at is only read: a WAL beside it (committed
// changes) and a hot journal (a change that never finished) are taken into
// the new company's copy, and every byte of the backup's folder stays as it
// was. The new company is its owner's only, whatever the backup's mode and
// the umask.
TEST_F(ShellTest, RestoreOnlyReadsTheBackupAndKeepsTheCopyPrivate) {
    const std::string path = make_company("Chi Source");
    struct Case {
        const char* name;
        bool wal;  // else a hot journal
        mode_t source_mode;
        mode_t mask;
        const char* city;  // what the restored company holds
    };
    const Case cases[] = {
        {"WAL, 0644 backup, umask 022", true, 0644, 022, "Committed In WAL"},
        {"WAL, 0666 backup, umask 0", true, 0666, 0, "Committed In WAL"},
        {"hot journal, 0644 backup, umask 0", false, 0644, 0, ""},
        {"hot journal, 0666 backup, umask 022", false, 0666, 022, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = h.home() / ("Backups " + std::to_string(++n)) / "chi.db";
        if (c.wal) {
            const fs::path scratch = h.home() / "scratch.db";
            fs::copy_file(path, scratch, fs::copy_options::overwrite_existing);
            testsupport::copy_with_wal(scratch, source, "UPDATE meta SET v='Committed In WAL' WHERE k='city'");
        } else {
            testsupport::copy_with_hot_journal(path, source, "UPDATE meta SET v='Half Done' WHERE k='city'");
        }
        for (const auto& f : fs::directory_iterator(source.parent_path())) ::chmod(f.path().c_str(), c.source_mode);
        const auto before = testsupport::folder_digests(source.parent_path());

        const mode_t old_mask = ::umask(c.mask);
        const int number = restore_file(app(), source.string());
        ::umask(old_mask);
        ASSERT_NE(number, 0) << h.status();
        EXPECT_EQ(testsupport::folder_digests(source.parent_path()), before);
        const fs::path restored = fs::path(data()) / std::to_string(number) / "books.db";
        EXPECT_EQ(files_in(restored.parent_path()), std::vector<std::string>{"books.db"});
        EXPECT_EQ(static_cast<unsigned>(fs::status(restored).permissions()), 0600u);
        EXPECT_EQ(static_cast<unsigned>(fs::status(restored.parent_path()).permissions()), 0700u);
        Books b;
        b.open_company(restored.string());
        EXPECT_EQ(b.company.name, "Chi Source");
        EXPECT_EQ(b.company.city, c.city);
        EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM sqlite_master WHERE name='spill_pad'"), 0);
    }
}

TEST_F(ShellTest, AutomaticBackupOnceADayAndOnCloseWithPruning) {
    const std::string path = make_company("Upsilon Daily");
    const fs::path dir = h.home() / "Auto";
    const fs::path folder = dir / backup_company_part("Upsilon Daily", path);

    app().auto_backup = "   ";  // blanks: off
    app().load_company(path);
    app().close_company();
    EXPECT_FALSE(fs::exists(folder));
    {
        Books b;
        b.open_company(path);
        EXPECT_EQ(b.get_meta("cfg.autobackup_day", "<none>"), "<none>");
    }

    app().auto_backup = dir.string();
    app().auto_backup_keep = 3;
    fs::create_directories(folder);
    const std::string part = backup_company_part("Upsilon Daily", path);
    auto old = [&](int day) { return part + "-2020010" + std::to_string(day) + "-000000.db"; };
    for (int day = 1; day <= 5; ++day) testsupport::write_file(folder / old(day), "old");
    for (const char* other : {"keep.txt", "b.db.part", "zz-older-name.DB"}) testsupport::write_file(folder / other, "x");
    app().load_company(path);  // the daily copy
    std::vector<std::string> after = files_in(folder);
    ASSERT_EQ(after.size(), 6u) << ::testing::PrintToString(after);
    EXPECT_EQ(after[0], old(4));
    EXPECT_EQ(after[1], old(5));
    const std::string daily = after[2];
    EXPECT_EQ(daily.rfind(part + "-" + local_time_text("%Y%m%d"), 0), 0u);
    EXPECT_EQ(after[3], "b.db.part");
    EXPECT_EQ(after[4], "keep.txt");
    EXPECT_EQ(after[5], "zz-older-name.DB");
    EXPECT_EQ(app().books.get_meta("cfg.autobackup_day"), local_time_text("%Y%m%d"));

    app().close_company();     // the close copy, even within the same second
    app().load_company(path);  // same day: no second daily copy
    std::vector<std::string> dbs_now;
    for (const auto& f : files_in(folder))
        if (fs::path(f).extension() == ".db") dbs_now.push_back(f);
    ASSERT_EQ(dbs_now.size(), 3u) << ::testing::PrintToString(dbs_now);
    EXPECT_EQ(dbs_now[0], old(5));
    EXPECT_EQ(dbs_now[1], daily);
    EXPECT_EQ(dbs_now[2].rfind(part + "-" + local_time_text("%Y%m%d"), 0), 0u);  // the closing copy
    int dbs = 0;

    // A copy that fails prunes nothing.
    app().auto_backup_keep = 1;
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {
        app().close_company();
        EXPECT_EQ(h.status().rfind("Auto backup: ", 0), 0u) << h.status();
        dbs = 0;
        for (const auto& f : files_in(folder)) dbs += fs::path(f).extension() == ".db";
        EXPECT_EQ(dbs, 3);
    }
    fs::permissions(folder, fs::perms::owner_all);
}

// Part files that killed backups left are removed by the next backup into
// the folder: only the program's own names, and never one that a running
// backup (here: this test) holds locked. Automatic pruning counts finished
// copies only.
TEST_F(ShellTest, StalePartFilesGoAndRunningOnesStay) {
    const std::string path = make_company("Psi Parts");
    const std::string part = backup_company_part("Psi Parts", path);
    const fs::path manual = h.home() / "Backups";
    const fs::path automatic = h.home() / "Auto";
    const fs::path auto_folder = automatic / part;
    const std::string stale = part + "-20200101-000000.db.part";
    const std::string stale_2 = part + "-20200101-000000_2.db.part";
    const std::string orphan_journal = part + "-20200102-000000.db.part-journal";
    const std::string running = part + "-20200103-000000.db.part";
    const std::vector<std::string> foreign = {"notes.db.part", "x-2020-01-01.db.part", "keep.txt"};
    std::vector<int> locks;
    for (const fs::path& folder : {manual, auto_folder}) {
        fs::create_directories(folder);
        for (const std::string& name : {stale, stale + "-journal", stale_2, orphan_journal, running,
                                        running + "-journal"})
            testsupport::write_file(folder / name, std::string(4096, 'p'));
        for (const std::string& name : foreign) testsupport::write_file(folder / name, "x");
        // A backup still writing: its part file is open and locked.
        const int fd = ::open((folder / running).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        locks.push_back(fd);
    }
    for (int day = 1; day <= 4; ++day)
        testsupport::write_file(auto_folder / (part + "-2019010" + std::to_string(day) + "-000000.db"), "old");

    app().load_company(path);
    const std::string file = backup_to(app(), label_of("Psi Parts", path), manual.string());
    std::vector<std::string> expected = {fs::path(file).filename().string(), running, running + "-journal"};
    expected.insert(expected.end(), foreign.begin(), foreign.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_in(manual), expected);
    EXPECT_EQ(static_cast<unsigned>(fs::status(file).permissions()), 0600u);  // the owner's only, like the books

    app().auto_backup = automatic.string();
    app().auto_backup_keep = 2;
    app().close_company();  // the copy on closing, then pruning
    std::vector<std::string> left = files_in(auto_folder);
    std::vector<std::string> copies;
    for (const std::string& f : left)
        if (fs::path(f).extension() == ".db") copies.push_back(f);
    ASSERT_EQ(copies.size(), 2u) << ::testing::PrintToString(left);
    EXPECT_EQ(copies[0], part + "-20190104-000000.db");
    EXPECT_EQ(copies[1].rfind(part + "-" + local_time_text("%Y%m%d"), 0), 0u);
    expected = {copies[0], copies[1], running, running + "-journal"};
    expected.insert(expected.end(), foreign.begin(), foreign.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    for (int fd : locks) ::close(fd);
}

TEST_F(ShellTest, DataFolderChange) {
    const std::string path = make_company("Phi Here");
    const fs::path file = h.home() / "a file";
    testsupport::write_file(file, "x");
    EXPECT_THROW(use_data_path(app(), "  ", true), std::runtime_error);
    try {
        use_data_path(app(), file.string(), true);
        FAIL();
    } catch (const std::runtime_error& ex) {
        EXPECT_EQ(ex.what(), "Cannot use this folder: " + file.string());
    }

    app().auto_backup = (h.home() / "Auto").string();
    app().load_company(path);  // makes the daily copy
    const auto auto_files = files_in(h.home() / "Auto" / backup_company_part("Phi Here", path));
    app().set_user("v", "viewer");
    EXPECT_THROW(use_data_path(app(), (h.home() / "Other").string(), true), std::runtime_error);
    app().set_user("a", "admin");

    const fs::path other = h.home() / "Other" / "Data";
    const std::string ini = testsupport::read_file(h.home() / "KestoPlen.ini");
    use_data_path(app(), other.string(), false);
    EXPECT_TRUE(fs::is_directory(other));
    EXPECT_FALSE(app().company_open);
    EXPECT_EQ(app().data_dir, other.string());
    EXPECT_EQ(h.status(), "Showing companies in: " + other.string());
    EXPECT_EQ(h.top_title(), "Select Company");
    // No automatic backup on this close.
    EXPECT_EQ(files_in(h.home() / "Auto" / backup_company_part("Phi Here", path)), auto_files);
    EXPECT_EQ(testsupport::read_file(h.home() / "KestoPlen.ini"), ini);

    use_data_path(app(), other.string(), true);
    EXPECT_EQ(h.status(), "Default data path set: " + other.string());
    EXPECT_NE(testsupport::read_file(h.home() / "KestoPlen.ini").find("Data=" + other.string()), std::string::npos);
}

// The Backup form's copy runs behind the progress screen and saves a whole,
// fully checked copy; Esc while the pages are copied or while the copy is
// checked keeps nothing (no part file, no journal, WAL or shared-memory file
// beside it).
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
            const std::vector<std::string> files = files_in(dest);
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
        EXPECT_FALSE(files_in(dest).empty());  // the part file is there while it runs
        h.press(plat::VK_ESCAPE);
        h.type("y");
        EXPECT_EQ(h.find<ProgressScreen>(), nullptr);
        EXPECT_EQ(files_in(dest), std::vector<std::string>{});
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
        const std::string file = backup_to(app(), label_of("Lambda Killed", path), dest.string());
        std::vector<std::string> expected = foreign;
        expected.push_back(fs::path(file).filename().string());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files_in(dest), expected);
    }
}
