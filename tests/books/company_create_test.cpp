// The company list of a data folder, and new companies with their seed data.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "books/company_create.h"
#include "books/schema.h"
#include "books/seed_data.h"
#include "books/schema.h"
#include "books/sync_log.h"
#include "books/vbase.h"
#include "tests/books/books_test_util.h"
#include "tests/support/run_command.h"
#include "tests/support/sqlite_leftovers.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using bt::error_of;

CompanyInfo named(const std::string& name) {
    CompanyInfo info;
    info.name = name;
    return info;
}

// Every entry under the folder, as relative paths.
std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> out;
    std::error_code ec;
    if (!fs::exists(folder, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) out.insert(fs::relative(e.path(), folder).string());
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> names(const std::vector<CompanyInfo>& list) {
    std::vector<std::string> out;
    for (const CompanyInfo& c : list) out.push_back(c.name);
    return out;
}

// The left-out folders as "10101 not a company; 10104 not a file".
std::string unlisted_text(const std::vector<Unlisted>& unlisted) {
    std::string out;
    for (const Unlisted& u : unlisted)
        out += (out.empty() ? "" : "; ") + u.folder + (u.why == Unlisted::not_file ? " not a file" : " not a company");
    return out;
}

class CompanyList : public ::testing::Test {
public:
    testsupport::TempDir dir;
    fs::path data = dir.path() / "Data";
};

// ---------------------------------------------------------------------------
// Listing.

TEST_F(CompanyList, MissingOrEmptyFolderGivesNoCompanies) {
    EXPECT_TRUE(list_companies(data.string()).empty());
    EXPECT_TRUE(list_companies("").empty());
    fs::create_directories(data);
    EXPECT_TRUE(list_companies(data.string()).empty());
    testsupport::write_file(dir.path() / "plain-file", "x");
    EXPECT_TRUE(list_companies((dir.path() / "plain-file").string()).empty());
}

TEST_F(CompanyList, ListsEveryReadableCompanySortedByNameAndSkipsTheRest) {
    new_company(data.string(), named("zeta Agencies"), 0);
    new_company(data.string(), named("Alpha Traders"), 0);
    new_company(data.string(), named("beta Stores"), 10500);

    // Not companies: a folder without books.db, a text file, a damaged
    // database, an SQLite file without the company tables, a folder named
    // books.db.
    fs::create_directories(data / "10100");
    fs::create_directories(data / "10101");
    testsupport::write_file(data / "10101" / "books.db", "these are not the books");
    fs::create_directories(data / "10102");
    {
        std::string head = "SQLite format 3";
        head.push_back('\0');
        testsupport::write_file(data / "10102" / "books.db", head + std::string(100, '\x7f'));
    }
    fs::create_directories(data / "10103");
    {
        db::Database other;
        other.open((data / "10103" / "books.db").string());
        exec_sql(other, "CREATE TABLE notes(x)");
    }
    fs::create_directories(data / "10104" / "books.db");
    const std::string text_before = testsupport::read_file(data / "10101" / "books.db");

    std::vector<Unlisted> unlisted;
    const std::vector<CompanyInfo> list = list_companies(data.string(), &unlisted);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Alpha Traders", "beta Stores", "zeta Agencies"}));
    EXPECT_EQ(unlisted_text(unlisted), "10101 not a company; 10102 not a company; 10103 not a company; 10104 not a file");
    EXPECT_EQ(list[0].number, 10001);
    EXPECT_EQ(list[1].number, 10500);
    EXPECT_EQ(list[2].number, 10000);
    EXPECT_EQ(list[1].db_path, (data / "10500" / "books.db").string());
    EXPECT_EQ(testsupport::read_file(data / "10101" / "books.db"), text_before);
}

TEST_F(CompanyList, ReadsTheListedSettings) {
    CompanyInfo info = named("Kesar Foods");
    info.gstin = "08ABCDE1234F1Z0";
    info.state = "Gujarat";
    info.proprietor = "K. Shah";
    info.city = "Surat";
    info.fy_from = 20250401;
    info.books_from = 20250601;
    const std::string path = new_company(data.string(), info, 0);
    {
        Books b;
        b.open_company(path);
        b.set_meta("mb_group", " \tGroup One\r\n");
        b.set_meta("mb_common_parties", "0");
        b.set_meta("sync_company", "77");
        exec_sql(b.db,
                 "INSERT INTO vouchers(vtype,number,date) VALUES((SELECT id FROM vtypes WHERE name='Sales'),'1',20250705),"
                 "((SELECT id FROM vtypes WHERE name='Sales'),'2',20250703)");
    }
    std::vector<CompanyInfo> list = list_companies(data.string());
    ASSERT_EQ(list.size(), 1u);
    const CompanyInfo& c = list[0];
    EXPECT_EQ(c.name, "Kesar Foods");
    EXPECT_EQ(c.gstin, info.gstin);
    EXPECT_EQ(c.state, "Gujarat");
    EXPECT_EQ(c.proprietor, "K. Shah");
    EXPECT_EQ(c.city, "Surat");
    EXPECT_EQ(c.fy_from, 20250401);
    EXPECT_EQ(c.books_from, 20250601);
    EXPECT_EQ(c.mb_group, "Group One");
    EXPECT_FALSE(c.mb_common_parties);
    EXPECT_EQ(c.sync_company, "77");
    EXPECT_EQ(c.last_voucher_date, 20250705);
    EXPECT_FALSE(c.old_data);
    EXPECT_EQ(c.number, 10000);

    // Without cfg.data_ver the company is in the old data structure.
    {
        db::Database d;
        d.open(path);
        exec_sql(d, "DELETE FROM meta WHERE k='cfg.data_ver'");
    }
    list = list_companies(data.string());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].old_data);
    EXPECT_TRUE(list[0].mb_group.size() > 0);
}

// The list reads a company the way opening it does: the folder number, the
// data version and the dates agree; only an absent state differs (the list
// keeps the record default, opening reads it as empty).
TEST_F(CompanyList, ListAndOpenReadACompanyAlike) {
    const fs::path keep = dir.path() / "template.db";
    fs::copy_file(new_company(data.string(), named("Kesar Foods"), 0), keep);
    struct Case {
        const char* folder;
        const char* data_ver;
        int number;
        bool old_data;
    } cases[] = {
        {"10007", "4", 10007, false},
        {"0010008", "4junk", 10008, false},
        {"10009 copy", " 4", 0, true},
        {"-10010", "+4", 0, true},
        {"1234567890", "3", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        fs::remove_all(data);
        fs::create_directories(data / c.folder);
        const fs::path path = data / c.folder / "books.db";
        fs::copy_file(keep, path);
        {
            db::Database d;
            d.open(path.string());
            exec_sql(d, "DELETE FROM meta WHERE k='state'");
            db::Statement st(d, "UPDATE meta SET v=? WHERE k='cfg.data_ver'");
            st.bind_text(c.data_ver);
            st.run();
        }
        const std::vector<CompanyInfo> list = list_companies(data.string());
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].number, c.number);
        EXPECT_EQ(list[0].old_data, c.old_data);
        EXPECT_EQ(list[0].state, "Rajasthan");
        Books b;
        b.open_company(path.string());
        EXPECT_EQ(b.company.number, c.number);
        EXPECT_EQ(b.data_version() < 4, c.old_data);
        EXPECT_EQ(b.company.fy_from, list[0].fy_from);
        EXPECT_EQ(b.company.books_from, list[0].books_from);
        EXPECT_EQ(b.company.state, "");
    }
}

// Something named books.db that is not a regular file is never opened: a
// FIFO would hold the list, and so the program's start, until a writer came.
// A guard thread plays that writer after a time no listing comes near on any
// machine, so a list that waits fails here instead of hanging.
TEST_F(CompanyList, NonFilesNamedBooksDbAreLeftOutWithoutWaiting) {
    new_company(data.string(), named("Real Co"), 0);
    for (const char* folder : {"20001", "20002", "20003", "20004"}) fs::create_directories(data / folder);
    const fs::path fifo = data / "20001" / "books.db";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock_path = (data / "20002" / "books.db").string();
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    fs::create_symlink("/dev/zero", data / "20003" / "books.db");        // a device
    fs::create_symlink(data / "nowhere.db", data / "20004" / "books.db");  // a broken link

    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool rescued = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> lock(m);
        if (cv.wait_for(lock, testsupport::kBlowUpLimit, [&] { return done; })) return;
        rescued = true;
        while (!done) {
            lock.unlock();
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            lock.lock();
        }
    });
    std::vector<Unlisted> unlisted;
    const std::vector<CompanyInfo> list = list_companies(data.string(), &unlisted);
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    guard.join();
    ::close(sock);
    EXPECT_FALSE(rescued) << "the list waited on the FIFO";
    EXPECT_EQ(names(list), std::vector<std::string>{"Real Co"});
    EXPECT_EQ(unlisted_text(unlisted), "20001 not a file; 20002 not a file; 20003 not a file; 20004 not a file");
}

// Listing only reads. A file with the company tables' names but other
// columns, a company or a look-alike with a WAL or a hot journal left beside
// it, and one that another connection holds open: every byte of every file
// beside them stays as it was and no file appears.
TEST_F(CompanyList, ListingWritesToNoFile) {
    const fs::path tmpl = dir.path() / "Templates" / "10000" / "books.db";
    new_company(tmpl.parent_path().parent_path().string(), named("Template Co"), 0);
    const fs::path look_alike = dir.path() / "look-alike.db";
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(look_alike.c_str(), &h), SQLITE_OK);
        testsupport::run_sql(h, "CREATE TABLE meta(a,b); CREATE TABLE groups(x); CREATE TABLE ledgers(x); "
                                "CREATE TABLE vtypes(x); CREATE TABLE vouchers(x); INSERT INTO meta VALUES('name','Fake')");
        sqlite3_close(h);
    }
    sqlite3* live = nullptr;  // the connection of another program, while the list is read
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // puts the files at the path given
        const char* listed;                         // the name listed; nullptr: listed as refused
    };
    const Case cases[] = {
        {"look-alike", [&](const fs::path& p) { fs::copy_file(look_alike, p); }, nullptr},
        {"look-alike with a WAL", [&](const fs::path& p) {
             const fs::path src = dir.path() / "wal-look-alike.db";
             fs::copy_file(look_alike, src, fs::copy_options::overwrite_existing);
             testsupport::copy_with_wal(src, p, "INSERT INTO meta VALUES('city','X')");
         }, nullptr},
        {"look-alike open elsewhere", [&](const fs::path& p) {
             fs::copy_file(look_alike, p);
             ASSERT_EQ(sqlite3_open(p.c_str(), &live), SQLITE_OK);
             testsupport::run_sql(live, "PRAGMA journal_mode=WAL; INSERT INTO meta VALUES('city','X')");
         }, nullptr},
        {"company with a WAL", [&](const fs::path& p) {
             const fs::path src = dir.path() / "wal-company.db";
             fs::copy_file(tmpl, src, fs::copy_options::overwrite_existing);
             testsupport::copy_with_wal(src, p, "UPDATE meta SET v='Renamed Co' WHERE k='name'");
         }, "Renamed Co"},  // the name in the WAL
        {"company with a hot journal", [&](const fs::path& p) {
             testsupport::copy_with_hot_journal(tmpl, p, "UPDATE meta SET v='Half Done' WHERE k='name'");
         }, "Template Co"},  // as it was before the transaction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        const fs::path path = data / "10000" / "books.db";
        fs::create_directories(path.parent_path());
        c.make(path);
        auto before = testsupport::folder_digests(path.parent_path());
        std::vector<Unlisted> unlisted;
        const std::vector<CompanyInfo> list = list_companies(data.string(), &unlisted);
        auto after = testsupport::folder_digests(path.parent_path());
        if (live) {
            // The -shm is the open connection's lock table, shared by every reader.
            before.erase("books.db-shm");
            after.erase("books.db-shm");
            sqlite3_close(live);
            live = nullptr;
        }
        EXPECT_EQ(after, before);
        if (c.listed) {
            EXPECT_EQ(names(list), std::vector<std::string>{c.listed});
            EXPECT_TRUE(unlisted.empty());
        } else {
            // A look-alike is shown as a file the program refuses, naming the
            // table it does not make, and its settings stay unread.
            ASSERT_EQ(list.size(), 1u);
            EXPECT_NE(list[0].refused.find("a table that KestoPlen does not make"), std::string::npos)
                << list[0].refused;
            EXPECT_TRUE(list[0].name.empty());
            EXPECT_TRUE(unlisted.empty());
        }
    }
}

// A company this program has open stays locked while the list is read:
// another program (the sqlite3 tool here) that opens and closes the file
// must see the open connection and leave its WAL alone, so that what this
// program writes afterwards reaches the file.
class CompanyListOutside : public CompanyList {};

TEST_F(CompanyListOutside, ListingKeepsTheLocksOfACompanyThisProgramHasOpen) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    const std::string path = new_company(data.string(), named("Open Co"), 0);
    db::Database open;
    open.open(path);
    db::exec_sql(open, "UPDATE meta SET v='First Name' WHERE k='name'");
    EXPECT_EQ(names(list_companies(data.string())), std::vector<std::string>{"First Name"});
    const std::string read_name = "sqlite3 '" + path + "' \"SELECT v FROM meta WHERE k='name'\"";
    EXPECT_EQ(testsupport::run_command(read_name).output, "First Name\n");
    db::exec_sql(open, "UPDATE meta SET v='Second Name' WHERE k='name'");
    EXPECT_EQ(testsupport::run_command(read_name).output, "Second Name\n");
    EXPECT_EQ(names(list_companies(data.string())), std::vector<std::string>{"Second Name"});
}

// ---------------------------------------------------------------------------
// Choosing the folder.

TEST_F(CompanyList, NumbersStartAt10000AndSkipEveryExistingFolder) {
    EXPECT_EQ(new_company(data.string(), named("A"), 0), (data / "10000" / "books.db").string());
    EXPECT_EQ(new_company(data.string(), named("B"), 0), (data / "10001" / "books.db").string());
    EXPECT_EQ(new_company(data.string(), named("C"), 0), (data / "10002" / "books.db").string());
    fs::create_directories(data / "10003");  // a stray empty folder is skipped
    EXPECT_EQ(new_company(data.string(), named("D"), 0), (data / "10004" / "books.db").string());
    EXPECT_TRUE(fs::is_empty(data / "10003"));
}

TEST_F(CompanyList, RequestedNumber) {
    // An empty folder of that number is used.
    fs::create_directories(data / "20000");
    EXPECT_EQ(new_company(data.string(), named("Empty Folder Co"), 20000), (data / "20000" / "books.db").string());

    // A folder with a company is refused, and nothing is touched.
    const auto before = entries(data);
    EXPECT_EQ(error_of([&] { new_company(data.string(), named("Again"), 20000); }), "Data folder 20000 is already in use");
    EXPECT_EQ(entries(data), before);

    // So is a folder that holds anything else: it is never reused.
    fs::create_directories(data / "20001");
    testsupport::write_file(data / "20001" / "notes.txt", "keep me");
    EXPECT_EQ(error_of([&] { new_company(data.string(), named("Other"), 20001); }),
              "Data folder 20001 is already in use");
    EXPECT_EQ(entries(data / "20001"), (std::set<std::string>{"notes.txt"}));
    EXPECT_EQ(testsupport::read_file(data / "20001" / "notes.txt"), "keep me");

    // A free number gets a new folder.
    EXPECT_EQ(new_company(data.string(), named("Free"), 30000), (data / "30000" / "books.db").string());
    EXPECT_EQ(names(list_companies(data.string())), (std::vector<std::string>{"Empty Folder Co", "Free"}));
}

// A new company is the user's own: the folders made for it are 0700 and its
// file (and the WAL beside it once opened) 0600, whatever the umask; a data
// folder that exists keeps its mode.
TEST_F(CompanyList, NewCompanyFilesAreTheOwnersOnly) {
    const auto mode_of = [](const fs::path& p) { return static_cast<unsigned>(fs::status(p).permissions()); };
    const mode_t old_mask = ::umask(022);
    const std::string path = new_company(data.string(), named("Private Co"), 0);
    fs::create_directories(dir.path() / "Shared");
    fs::permissions(dir.path() / "Shared", fs::perms(0755));
    const std::string second = new_company((dir.path() / "Shared").string(), named("Second Co"), 0);
    ::umask(old_mask);
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_EQ(mode_of(fs::path(path).parent_path()), 0700u);
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(mode_of(dir.path() / "Shared"), 0755u);
    EXPECT_EQ(mode_of(fs::path(second).parent_path()), 0700u);
    Books b;
    b.open_company(path);
    EXPECT_EQ(mode_of(path + "-wal"), 0600u);
    EXPECT_EQ(bt::rows(b.db, "PRAGMA synchronous"), "2\n");  // FULL
}

TEST_F(CompanyList, BlankNameCreatesNothing) {
    EXPECT_EQ(error_of([&] { new_company(data.string(), named(" \t\r\n"), 0); }), "Company name cannot be blank");
    EXPECT_FALSE(fs::exists(data));
    // The name itself is saved untrimmed.
    const std::string path = new_company(data.string(), named("  Spaced Co "), 0);
    Books b;
    b.open_company(path);
    EXPECT_EQ(b.company.name, "  Spaced Co ");
    EXPECT_EQ(b.company.number, 10000);
    EXPECT_EQ(b.company.db_path, path);
}

// A creation that fails at any point leaves no company folder behind.
TEST_F(CompanyList, FailedCreationLeavesNothingThatLooksLikeACompany) {
    fs::create_directories(data);
    new_company(data.string(), named("Existing"), 0);
    int failures = 0, successes = 0;
    // SQLite gets this much more memory than it holds: the smaller limits fail
    // the creation at different steps (opening, schema, seeding, settings,
    // standard ledgers), the largest let it finish.
    for (sqlite3_int64 room : {20'000LL, 300'000LL, 700'000LL, 800'000LL, 900'000LL, 1'000'000LL, 1'100'000LL,
                               1'200'000LL, 1'300'000LL, 64'000'000LL}) {
        const auto folders_before = entries(data);
        const std::size_t companies_before = list_companies(data.string()).size();
        sqlite3_hard_heap_limit64(sqlite3_memory_used() + room);
        std::string error;
        try {
            new_company(data.string(), named("Limited " + std::to_string(room)), 0);
        } catch (const std::exception& e) {
            error = e.what();
        }
        sqlite3_hard_heap_limit64(0);
        if (error.empty()) {
            ++successes;
            EXPECT_EQ(list_companies(data.string()).size(), companies_before + 1) << room;
        } else {
            ++failures;
            EXPECT_EQ(entries(data), folders_before) << room << ": " << error;
            EXPECT_EQ(list_companies(data.string()).size(), companies_before) << room;
        }
    }
    EXPECT_GT(failures, 0);
    EXPECT_GT(successes, 0);
    // Whatever was made is whole.
    for (const CompanyInfo& c : list_companies(data.string())) {
        Books b;
        b.open_company(c.db_path);
        EXPECT_EQ(b.groups.size(), 28u) << c.name;
        EXPECT_EQ(bt::integrity(b.db), "ok\n");
    }
}

// ---------------------------------------------------------------------------
// Seed data.

class SeededCompany : public CompanyList {
public:
    std::string path;
    db::Database d;
    void SetUp() override {
        CompanyInfo info = named("Seed Check");
        path = new_company(data.string(), info, 0);
        d.open(path);
    }
    std::string rows(const std::string& sql) { return bt::rows(d, sql); }
    std::int64_t count(const std::string& sql) { return db::query_int(d, sql); }
};

TEST_F(SeededCompany, OnlyTheFinishedDatabaseIsLeftInTheFolder) {
    d.close();
    EXPECT_EQ(entries(data), (std::set<std::string>{"10000", "10000/books.db"}));
}

TEST_F(SeededCompany, TheStandardGroupsWithTheirFixedUids) {
    std::string expected;
    for (const bt::GroupSeed& g : bt::standard_groups())
        expected += std::string(g.name) + "|" + g.parent + "|" + g.nature + "|" + std::to_string(g.gross) + "|1|" +
                    std::to_string(g.subledger) + "|" + std::to_string(g.sortkey) + "|sys-g-" + lower(g.name) + "\n";
    EXPECT_EQ(rows("SELECT g.name, COALESCE(p.name,''), g.nature, g.gross, g.reserved, g.subledger, g.sortkey, g.uid "
                   "FROM groups g LEFT JOIN groups p ON p.id=g.parent ORDER BY g.id"),
              expected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM groups WHERE parent<>0 AND parent NOT IN (SELECT id FROM groups)"), 0);

    // Loaded, each primary is followed by its own sub-groups.
    Books b;
    b.open_company(path);
    std::vector<std::string> order;
    for (const Group& g : b.groups) order.push_back(g.name);
    EXPECT_EQ(order[0], "Capital Account");
    EXPECT_EQ(order[1], "Reserves & Surplus");
    EXPECT_EQ(order[2], "Loans (Liability)");
    EXPECT_EQ(order.back(), "Indirect Expenses");
}

TEST_F(SeededCompany, LedgersVoucherTypesGodownAndUnits) {
    EXPECT_EQ(rows("SELECT l.name, COALESCE(g.name,''), l.reserved, l.uid, COALESCE(l.duty_head,''), l.inventory, "
                   "l.roundoff FROM ledgers l LEFT JOIN groups g ON g.id=l.grp ORDER BY l.id"),
              "Cash|Cash-in-Hand|0|sys-l-cash||0|0\n"
              "Profit & Loss A/c||1|sys-l-profit & loss a/c||0|0\n"
              "Sales|Sales Accounts|0|sys-l-sales||1|0\n"
              "Purchase|Purchase Accounts|0|sys-l-purchase||1|0\n"
              "CGST|Duties & Taxes|0|sys-l-cgst|CGST|0|0\n"
              "SGST|Duties & Taxes|0|sys-l-sgst|SGST/UTGST|0|0\n"
              "IGST|Duties & Taxes|0|sys-l-igst|IGST|0|0\n"
              "Round Off|Indirect Expenses|0|sys-l-round off||0|1\n");

    std::string expected;
    for (const std::string& base : voucher_base_types()) {
        const std::string abbr = base.substr(0, 4);
        const bool single = base == "Payment" || base == "Receipt" || base == "Contra";
        expected += base + "|" + base + "|" + abbr + "|Automatic|" + (single ? "1" : "0") + "|sys-v-" + lower(base) + "\n";
    }
    expected += "Asset Purchase|Purchase|APur|Automatic|0|sys-v-asset purchase\n";
    expected += "Expense Purchase|Purchase|EPur|Automatic|0|sys-v-expense purchase\n";
    EXPECT_EQ(rows("SELECT name, base, abbr, numbering, single_entry, uid FROM vtypes ORDER BY id"), expected);
    EXPECT_EQ(voucher_base_types().size(), 21u);

    EXPECT_EQ(rows("SELECT name, uid, branch, tender FROM godowns"), "Main Location|sys-gd-main|0|0\n");
    EXPECT_EQ(count("SELECT COUNT(*) FROM units"), 45);
    EXPECT_EQ(count("SELECT COUNT(*) FROM units WHERE uid='sys-u-'||lower(symbol)"), 45);
    EXPECT_EQ(rows("SELECT symbol, formal, decimals, uqc FROM units WHERE symbol IN ('Kg','Sq.Ft','Oth') ORDER BY id"),
              "Kg|Kilograms|3|KGS\nSq.Ft|Square Feet|2|SQF\nOth|Others|0|OTH\n");
    for (const char* table : {"stock_groups", "stock_cats", "items", "cost_centres", "dims", "budgets", "vouchers",
                              "bills", "history"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
}

TEST_F(SeededCompany, FeatureSwitchesSettingsAndDataVersion) {
    EXPECT_EQ(rows("SELECT k||'='||v FROM meta WHERE k LIKE 'f\\_%' ESCAPE '\\' ORDER BY k"),
              "f_batches=0\nf_billwise=1\nf_cdnotes=1\nf_costcentre=0\nf_discount=0\nf_godowns=0\nf_gst=1\n"
              "f_interest=0\nf_inventory=1\nf_optional=1\nf_orders=0\nf_payroll=0\nf_rejections=0\nf_tcs=0\n"
              "f_tds=0\nf_tracking=0\n");
    EXPECT_EQ(rows("SELECT v FROM meta WHERE k IN ('seed_units','seed_types2','cfg.data_ver','name') ORDER BY k"),
              std::to_string(current_data_version) + "\nSeed Check\n1\n1\n");
}

TEST_F(SeededCompany, NothingWaitsInTheOutboxAndTheFileIsSound) {
    EXPECT_EQ(outbox_count(d), 0);
    EXPECT_EQ(rows("SELECT applying FROM sync_ctl"), "0\n");
    EXPECT_EQ(bt::integrity(d), "ok\n");
    EXPECT_EQ(bt::foreign_key_problems(d), "");
    // Every synchronised row has a uid, and the change log is live again.
    for (const SyncTable& t : sync_tables())
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t.table + " WHERE uid IS NULL"), 0) << t.table;
    exec_sql(d, "INSERT INTO godowns(name) VALUES('Yard')");
    EXPECT_EQ(outbox_count(d), 1);
}

TEST_F(SeededCompany, OpeningTheNewCompanyWritesNothing) {
    const std::string before = bt::dump(d);
    d.close();
    Books b;
    b.open_company(path);
    EXPECT_EQ(bt::dump(b.db), before);
    EXPECT_EQ(b.vtypes.size(), 23u);
    EXPECT_EQ(b.units.size(), 45u);
    EXPECT_EQ(b.company.name, "Seed Check");

    // A company that lost a base voucher type gets it back at the next open,
    // with the same fixed uid.
    exec_sql(b.db, "DELETE FROM vtypes WHERE name='Memorandum'");
    Books again;
    again.open_company(path);
    EXPECT_EQ(bt::rows(again.db, "SELECT uid FROM vtypes WHERE name='Memorandum'"), "sys-v-memorandum\n");
}

}  // namespace
