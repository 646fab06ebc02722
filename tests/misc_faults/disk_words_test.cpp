// Failures of the disk or the file told in the user's words: a voucher save,
// a master save and a backup on a disk that is full, fails, or is held by
// another program say what was not done and what to do, keep what was typed,
// and log SQLite's own words; and a company whose file cannot be written
// opens for viewing, refuses every change in one sentence, and is never
// written.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/shell_ops.h"
#include "books/company_create.h"
#include "foundation/disk_fault.h"
#include "reports/report.h"
#include "tests/support/fault_vfs.h"
#include "tests/ui/classic/voucher/voucher_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- the words ---------------------------------------------------------------

TEST(DiskWords, EachKindSaysWhyAndWhatToDo) {
    struct Case {
        int code;
        const char* expected;
    };
    const Case cases[] = {
        {SQLITE_FULL,
         "The invoice was not saved: the disk holding this company is full. Free some space and press Ctrl+A "
         "again; nothing was lost."},
        {SQLITE_IOERR_WRITE,
         "The invoice was not saved: the disk holding this company reported an error. Check the disk and its "
         "cable or connection and press Ctrl+A again; nothing was lost."},
        {SQLITE_READONLY,
         "The invoice was not saved: the disk or folder holding this company is read-only. Make the disk or "
         "folder writable (or copy the company to one that is) and press Ctrl+A again; nothing was lost."},
        {SQLITE_BUSY,
         "The invoice was not saved: another program is using the files of this company. Close the other program "
         "and press Ctrl+A again; nothing was lost."},
        {SQLITE_READONLY_DBMOVED,
         "The invoice was not saved: the files of this company were moved or deleted while in use. Put the files "
         "back where they were and press Ctrl+A again; nothing was lost."},
        {SQLITE_PERM,
         "The invoice was not saved: the system refused access to the files of this company. Ask for permission "
         "to write there and press Ctrl+A again; nothing was lost."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto kind = db::disk_fault_kind(c.code);
        ASSERT_TRUE(kind.has_value());
        EXPECT_EQ(db::disk_fault_words(*kind, "The invoice was not saved", "this company", "press Ctrl+A again"),
                  c.expected);
    }
    // Faults of the books themselves are not the disk's.
    for (int code : {SQLITE_CONSTRAINT, SQLITE_ERROR, SQLITE_CORRUPT, SQLITE_INTERRUPT})
        EXPECT_FALSE(db::disk_fault_kind(code).has_value()) << code;
    EXPECT_EQ(db::disk_fault_kind_of_errno(ENOSPC), db::DiskFaultKind::full);
    EXPECT_EQ(db::disk_fault_kind_of_errno(EROFS), db::DiskFaultKind::read_only);
    EXPECT_FALSE(db::disk_fault_kind_of_errno(EINVAL).has_value());
}

// ---- saves and backups on a failing disk --------------------------------------

class DiskFaults : public vt::VoucherTest {
protected:
    std::unique_ptr<testsupport::FaultVfs> vfs;

    // The company opened again over the failing disk.
    void SetUp() override {
        VoucherTest::SetUp();
        const std::string path = b().db_path;
        b().db.close();
        vfs = std::make_unique<testsupport::FaultVfs>();
        b().open_company(path);
        b().working_date = 20260415;
    }
    void TearDown() override {
        b().db.close();
        vfs.reset();
    }
    int vouchers() { return static_cast<int>(db::query_int(b().db, "SELECT COUNT(*) FROM vouchers")); }
    std::string crash_log() { return read_file(h.home() / "crash.log"); }
};

TEST_F(DiskFaults, AVoucherSaveSaysWhatWasNotDoneAndKeepsWhatWasTyped) {
    struct Case {
        const char* name;
        int code;  // the write that fails; 0: another program holds the file
        const char* why;
        const char* logged;
    };
    const Case cases[] = {
        {"full disk", SQLITE_FULL, "the disk holding this company is full. Free some space and",
         "database or disk is full"},
        {"write error", SQLITE_IOERR_WRITE, "the disk holding this company reported an error", "disk I/O error"},
        {"another program", 0, "another program is using the files of this company. Close the other program and",
         "database is locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = vouchers();
        classic::VoucherScreen& s = open("Payment");
        h.script("{ENTER}{ENTER}Rent{ENTER}400{ENTER}");
        db::Database other;
        if (c.code != 0) {
            vfs->fail_write(1, c.code);
        } else {
            other.open(b().db_path);
            db::exec_sql(other, "BEGIN IMMEDIATE");
        }
        h.ctrl('A');
        ASSERT_EQ(h.top<classic::VoucherScreen>(), &s);
        EXPECT_EQ(s.error.rfind("The voucher was not saved: ", 0), 0u) << s.error;
        EXPECT_NE(s.error.find(c.why), std::string::npos) << s.error;
        EXPECT_NE(s.error.find("press Ctrl+A again; nothing was lost."), std::string::npos) << s.error;
        EXPECT_NE(crash_log().find(c.logged), std::string::npos) << crash_log();
        EXPECT_EQ(vouchers(), before);

        // The disk works again: the same screen saves the same voucher once.
        vfs->fail_write(0);
        if (other.is_open()) db::exec_sql(other, "ROLLBACK");
        other.close();
        h.ctrl('A');
        EXPECT_EQ(vouchers(), before + 1) << s.error;
        h.press(plat::VK_ESCAPE);
        for (int i = 0; i < 10 && h.top<classic::VoucherScreen>(); ++i) h.press(plat::VK_ESCAPE);
        ASSERT_EQ(h.top<classic::VoucherScreen>(), nullptr) << testing::PrintToString(h.titles());
    }
}

TEST_F(DiskFaults, ABackupOnAFullDiskSaysSoAndLeavesNothing) {
    const fs::path dest = h.home() / "Backups here";
    fs::create_directories(dest);
    const std::string target = (dest / "copy.db").string();
    vfs->fail_write(1, SQLITE_FULL);
    try {
        copy_company_file(b().db, target);
        FAIL() << "the backup was kept";
    } catch (const db::DiskFault& f) {
        EXPECT_STREQ(f.what(),
                     "The backup was not kept: the disk holding the backup folder is full. Free some space and take "
                     "the backup again; nothing was lost.");
    }
    EXPECT_TRUE(fs::is_empty(dest));
    vfs->fail_write(0);
    copy_company_file(b().db, target);
    EXPECT_TRUE(fs::exists(target));
}

// ---- a company whose file cannot be written ----------------------------------

// Marks a folder and its files so that this process cannot write them: the
// immutable mark, which stops root too (tests may run as root), else the
// permission bits. False when neither can be had here.
bool set_unwritable(const fs::path& folder, bool on) {
    std::vector<fs::path> paths;
    for (const auto& e : fs::directory_iterator(folder)) paths.push_back(e.path());
    if (on) paths.push_back(folder);
    else paths.insert(paths.begin(), folder);
    if (::geteuid() != 0) {
        for (const fs::path& p : paths)
            fs::permissions(p, on ? fs::perms::owner_write : fs::perms::owner_write,
                            on ? fs::perm_options::remove : fs::perm_options::add);
        return true;
    }
    for (const fs::path& p : paths) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        if (!ok) return false;
    }
    return true;
}

class ReadOnlyCompany : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    fs::path folder;
    std::string path;
    bool locked = false;

    void SetUp() override {
        folder = h.home() / "Data" / "10001";
        fs::create_directories(folder);
        path = (folder / "books.db").string();
        fs::copy_file(vt::template_company(), path);
    }
    void TearDown() override {
        h.app().books.db.close();
        if (locked) set_unwritable(folder, false);
    }
    // The folder made unwritable; false (and the test skipped) where that
    // cannot be done.
    bool lock() {
        locked = set_unwritable(folder, true);
        return locked;
    }
    std::vector<std::string> folder_listing() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ReadOnlyCompany, OpensForViewingRefusesChangesAndIsNeverWritten) {
    if (!lock()) GTEST_SKIP() << "this file system cannot make a folder unwritable";
    const std::string bytes = read_file(path);
    const auto listing = folder_listing();

    const std::vector<CompanyInfo> list = list_companies((h.home() / "Data").string());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].read_only);

    App& app = h.app();
    app.load_company(path);
    ASSERT_TRUE(app.company_open) << h.status();
    EXPECT_TRUE(app.books.read_only);
    EXPECT_EQ(h.status(), kReadOnlyCompanyMessage);

    // Reports read as usual.
    reports::RQuery q;
    q.key = "tb";
    q.from = 20260401;
    q.to = 20270331;
    EXPECT_NO_THROW(reports::run_report(app.books, q));

    // Every change is refused with the one sentence, before anything is tried.
    EXPECT_FALSE(app.has_right("enter_vouchers"));
    EXPECT_FALSE(app.has_right("manage_masters"));
    EXPECT_TRUE(app.has_right("view_reports"));
    Ledger l;
    l.name = "Kiran Textiles";
    l.grp = app.books.group_id_by_name("Sundry Debtors");
    try {
        app.books.save_ledger(l);
        FAIL() << "a ledger was saved";
    } catch (const std::exception& ex) {
        EXPECT_STREQ(ex.what(), kReadOnlyCompanyMessage);
    }

    app.close_company();
    EXPECT_EQ(read_file(path), bytes);
    EXPECT_EQ(folder_listing(), listing);
}

TEST_F(ReadOnlyCompany, ACopyTakenWhileOpenIsReadWithItsLog) {
    // A copy of the files as a running program leaves them: the last
    // vouchers still in the log, with its index beside it.
    {
        Books b;
        b.open_company(path);
        exec_sql(b.db, "PRAGMA wal_autocheckpoint=0");
        b.set_meta("read_only_probe", "in the log");
        const fs::path copy = h.home() / "copy";
        fs::create_directories(copy);
        for (const char* side : {"", "-wal", "-shm"}) fs::copy_file(path + side, copy / (std::string("books.db") + side));
        b.db.close();
        fs::remove(path);
        fs::remove(path + "-wal");
        fs::remove(path + "-shm");
        for (const char* side : {"", "-wal", "-shm"})
            fs::copy_file(copy / (std::string("books.db") + side), path + side);
    }
    if (!lock()) GTEST_SKIP() << "this file system cannot make a folder unwritable";
    const auto listing = folder_listing();
    App& app = h.app();
    app.load_company(path);
    ASSERT_TRUE(app.company_open) << h.status();
    EXPECT_TRUE(app.books.read_only);
    EXPECT_EQ(app.books.get_meta("read_only_probe"), "in the log");
    app.close_company();
    EXPECT_EQ(folder_listing(), listing);
}

}  // namespace
