// db::check_copy_file, the check a backup copy passes before it is kept:
// whole files of every kind of index pass, and each kind of damage (an entry
// missing or too many, a changed byte in a table or an index page, a broken
// page, an index out of order, a repeated unique key, a page used twice or
// never, a wrong free-list) is refused, as SQLite's
// own PRAGMA integrity_check refuses it, also through db::backup_to.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/copy_check.h"
#include "foundation/db.h"
#include "tests/support/test_support.h"

namespace {

// Runs a script on a plain connection (no write-ahead log) to the file.
void run_script(const std::string& path, const std::string& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql;
}

// The first row of a query on a plain read-only connection.
std::string first_text(const std::string& path, const std::string& sql) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out = "(no row)";
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
    } else {
        out = sqlite3_errmsg(h);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

std::string check(const std::string& path, int threads) {
    std::atomic<bool> stop{false};
    return db::check_copy_file(path, db::CopyCheck::full, stop, threads);
}

// 400 rows: x 'v-00001'.. (text), y 1..400 % 50, z a real.
constexpr const char* kRows =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
    "INSERT INTO t(x, y, z) SELECT printf('v-%05d', i), i % 50, i * 0.5 FROM n;";

// Changes one byte of the text `from` (its first place on the second leaf
// page of `object`, or the first when it has only one) to `to`.
void change_on_page(const std::string& path, const std::string& object, const std::string& from, int offset, char to) {
    const std::string page = first_text(path, "SELECT pageno FROM dbstat WHERE name = '" + object +
                                                  "' AND pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET "
                                                  "(SELECT count(*) > 1 FROM dbstat WHERE name = '" + object +
                                                  "' AND pagetype = 'leaf')");
    const long page_no = std::stol(page);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes(4096, '\0');
    f.seekg((page_no - 1) * 4096);
    f.read(bytes.data(), 4096);
    const std::size_t at = bytes.find(from, 100);
    ASSERT_NE(at, std::string::npos) << object << " page " << page_no;
    bytes[at + static_cast<std::size_t>(offset)] = to;
    f.seekp((page_no - 1) * 4096);
    f.write(bytes.data(), 4096);
}

// Sets the count of cells in the header of the first leaf page of `object`.
void break_page_header(const std::string& path, const std::string& object) {
    const long page_no = std::stol(first_text(
        path, "SELECT min(pageno) FROM dbstat WHERE name = '" + object + "' AND pagetype = 'leaf'"));
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((page_no - 1) * 4096 + 3);
    const char cells[2] = {0x01, 0x70};
    f.write(cells, 2);
}

// Writes a 4-byte big-endian number at a place in the file.
void put_number(const std::string& path, long at, std::uint32_t value) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                           static_cast<char>(value)};
    f.seekp(at);
    f.write(bytes, 4);
}

std::uint32_t get_number(const std::string& path, long at) {
    std::ifstream f(path, std::ios::binary);
    unsigned char b[4] = {};
    f.seekg(at);
    f.read(reinterpret_cast<char*>(b), 4);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

// The sample with pages on the free-list (the file's header: the first
// trunk page at byte 32, the list's length at byte 36).
void make_with_free_pages(const std::string& path) {
    run_script(path, "CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT, y INTEGER, z REAL); CREATE INDEX ix ON t(x);" +
                         std::string(kRows) + "DELETE FROM t WHERE id > 100;");
    ASSERT_GT(get_number(path, 36), 2u);
}

void set_index_sql(const std::string& path, const std::string& sql) {
    run_script(path, "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = '" + sql +
                         "' WHERE name = 'ix'; PRAGMA writable_schema=OFF;");
}

TEST(DbCopyCheck, EachKindOfDamageIsRefusedAsSQLiteRefusesIt) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* finding;  // a part of the check's finding
        bool sqlite_finds = true;  // SQLite's whole check finds it too
        bool quick_finds = false;  // damage to the file's pages: the quick check finds it too
    };
    const std::string table = "CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT, y INTEGER, z REAL);";
    const Case cases[] = {
        {"an index entry missing",
         [&](const std::string& p) {
             run_script(p, table + "CREATE INDEX ix ON t(x) WHERE y <> 7;" + kRows);
             set_index_sql(p, "CREATE INDEX ix ON t(x)");
         },
         "wrong # of entries in index ix"},
        {"a partial index holding an entry too many",
         [&](const std::string& p) {
             run_script(p, table + "CREATE INDEX ix ON t(x);" + kRows);
             set_index_sql(p, "CREATE INDEX ix ON t(x) WHERE y <> 7");
         },
         "wrong # of entries in index ix"},
        {"a changed byte in a table page",
         [&](const std::string& p) {
             run_script(p, table + "CREATE INDEX ix ON t(y, x);" + kRows);
             change_on_page(p, "t", "v-00", 5, '9');
         },
         "index ix does not hold exactly its table's rows"},
        {"a changed byte in an index page",
         [&](const std::string& p) {
             run_script(p, table + "CREATE INDEX ix ON t(x);" + kRows);
             change_on_page(p, "ix", "v-00", 5, '9');
         },
         "index ix"},
        {"a changed byte in a partial index's page, in order",
         [&](const std::string& p) {
             run_script(p, table + "CREATE INDEX ix ON t(y, x) WHERE y > 3;" + kRows);
             change_on_page(p, "ix", "v-00", 2, 'w');
         },
         "index ix does not hold exactly its table's rows"},
        {"a letter's case changed in a NOCASE index",
         [&](const std::string& p) {
             run_script(p, table + "CREATE INDEX ix ON t(x COLLATE NOCASE);" + kRows);
             change_on_page(p, "ix", "v-00", 0, 'V');
         },
         "index ix does not hold exactly its table's rows", false},
        {"an index out of its order",
         [&](const std::string& p) {
             run_script(p, table + "CREATE INDEX ix ON t(x DESC);" + kRows);
             set_index_sql(p, "CREATE INDEX ix ON t(x)");
         },
         "index ix is out of order"},
        {"a repeated key in a unique index",
         [&](const std::string& p) {
             run_script(p, table + "CREATE INDEX ix ON t(y);" + kRows);
             set_index_sql(p, "CREATE UNIQUE INDEX ix ON t(y)");
         },
         "non-unique entry in index ix"},
        {"a broken page header in an index",
         [&](const std::string& p) {
             run_script(p, table + "CREATE INDEX ix ON t(x);" + kRows);
             break_page_header(p, "ix");
         },
         "page", true, true},
        {"a free page that is also a page of a table",
         [&](const std::string& p) {
             make_with_free_pages(p);
             const std::uint32_t trunk = get_number(p, 32);
             put_number(p, static_cast<long>(trunk - 1) * 4096 + 8, 2);  // its first leaf: the table's root
         },
         "2nd reference to page", true, true},
        {"free pages left off the free-list",
         [&](const std::string& p) {
             make_with_free_pages(p);
             put_number(p, 32, 0);
             put_number(p, 36, 0);
         },
         "never used", true, true},
        {"a free-list longer than the header says",
         [&](const std::string& p) {
             make_with_free_pages(p);
             put_number(p, 36, get_number(p, 36) - 1);
         },
         "freelist: size is", true, true},
        {"an index on an expression that disagrees with its table (SQLite's own check of the table)",
         [&](const std::string& p) {
             run_script(p, table + "CREATE INDEX ix ON t(y + 1);" + kRows);
             set_index_sql(p, "CREATE INDEX ix ON t(y + 2)");
         },
         "ix"},
    };
    testsupport::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.str("damaged" + std::to_string(++n) + ".db");
        c.make(path);
        if (HasFatalFailure()) return;
        EXPECT_EQ(first_text(path, "PRAGMA integrity_check") != "ok", c.sqlite_finds);
        for (const int threads : {1, 3}) {
            const std::string found = check(path, threads);
            EXPECT_NE(found.find(c.finding), std::string::npos) << found << " (" << threads << " connections)";
        }
        if (c.quick_finds) {
            EXPECT_NE(first_text(path, "PRAGMA quick_check"), "ok");
            std::atomic<bool> stop{false};
            const std::string found = db::check_copy_file(path, db::CopyCheck::quick, stop, 3);
            EXPECT_NE(found.find(c.finding), std::string::npos) << found << " (quick)";
        }
        // Through the backup itself: the page copy carries the damage over.
        db::Database source;
        source.open(path);
        const std::string copy = dir.str("copy" + std::to_string(n) + ".db");
        std::ofstream(copy).flush();
        std::string message;
        try {
            db::backup_to(source, copy);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message.rfind("The backup was not kept: the copy failed its integrity check: ", 0), 0u) << message;
    }
}

// The page number of the leaf page of `object` at `offset` in page order.
long leaf_page(const std::string& path, const std::string& object, int offset = 0) {
    return std::stol(first_text(path, "SELECT pageno FROM dbstat WHERE name = '" + object +
                                          "' AND pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET " +
                                          std::to_string(offset)));
}

// Reads a page of the file, lets `edit` change it and writes it back.
void edit_page(const std::string& path, long page_no, const std::function<void(std::string&)>& edit) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes(4096, '\0');
    f.seekg((page_no - 1) * 4096);
    f.read(bytes.data(), 4096);
    edit(bytes);
    f.seekp((page_no - 1) * 4096);
    f.write(bytes.data(), 4096);
}

unsigned get_be16(const std::string& page, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(page[at]) << 8 | static_cast<unsigned char>(page[at + 1]));
}

void put_be16(std::string& page, std::size_t at, unsigned value) {
    page[at] = static_cast<char>(value >> 8);
    page[at + 1] = static_cast<char>(value);
}

// Damage that only the check of pages and records finds (no index tells of
// it): the full check reads every page once and checks each as SQLite's own
// check does, so it must still find what PRAGMA quick_check finds.
TEST(DbCopyCheck, DamageToPagesAndRecordsIsFoundAsSQLiteFindsIt) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
        const char* finding;  // a part of the check's finding
    };
    const std::string table = "CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT, y INTEGER, z REAL, w TEXT);";
    const std::string rows = std::string(kRows) + "UPDATE t SET w = CASE WHEN id % 9 = 0 THEN NULL ELSE 'w' END;";
    const Case cases[] = {
        {"a torn page: the second half of a table page never written",
         [](const std::string& p) {
             edit_page(p, leaf_page(p, "t", 1), [](std::string& b) { std::fill(b.begin() + 2048, b.end(), '\0'); });
         },
         "page"},
        {"two cells of a page on the same bytes",
         [](const std::string& p) {
             edit_page(p, leaf_page(p, "t", 1), [](std::string& b) { put_be16(b, 10, get_be16(b, 8)); });
         },
         "page"},
        {"the fragmented bytes of a page miscounted",
         [](const std::string& p) { edit_page(p, leaf_page(p, "t", 1), [](std::string& b) { b[7] = 5; }); },
         "Fragmentation"},
        {"the rows of a table page out of order",
         [](const std::string& p) {
             edit_page(p, leaf_page(p, "t", 1), [](std::string& b) {
                 const unsigned first = get_be16(b, 8);
                 put_be16(b, 8, get_be16(b, 10));
                 put_be16(b, 10, first);
             });
         },
         "out of order"},
        {"a record longer than its cell",
         [](const std::string& p) {
             edit_page(p, leaf_page(p, "t", 1), [](std::string& b) {
                 // x is read first after the record's header of 6 bytes: its
                 // type is the third byte, 7 bytes of text (serial 27).
                 const std::size_t x = b.find("v-00", 100);
                 ASSERT_NE(x, std::string::npos);
                 ASSERT_EQ(b[x - 4], 27);
                 b[x - 4] = 29;
             });
         },
         "record"},
        {"a NULL in a NOT NULL column",
         [](const std::string& p) {
             run_script(p, "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = "
                           "'CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT, y INTEGER, z REAL, w TEXT NOT NULL)' "
                           "WHERE name = 't'; PRAGMA writable_schema=OFF;");
         },
         "NULL value in t.w"},
        {"a child page named twice",
         [](const std::string& p) {
             const long root = std::stol(first_text(p, "SELECT rootpage FROM sqlite_schema WHERE name = 't'"));
             edit_page(p, root, [](std::string& b) { put_be16(b, 14, get_be16(b, 12)); });
         },
         "page"},
        {"the file cut short",
         [](const std::string& p) {
             std::filesystem::resize_file(p, std::filesystem::file_size(p) - 4096 * 3);
         },
         ""},
        {"a page count in the header below the file's",
         [](const std::string& p) { put_number(p, 28, get_number(p, 28) - 2); },
         ""},
    };
    testsupport::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.str("pages" + std::to_string(++n) + ".db");
        run_script(path, table + "CREATE INDEX ix ON t(y);" + rows);
        if (HasFatalFailure()) return;
        ASSERT_EQ(first_text(path, "PRAGMA integrity_check"), "ok");
        c.damage(path);
        if (HasFatalFailure()) return;
        EXPECT_NE(first_text(path, "PRAGMA quick_check"), "ok");
        for (const int threads : {1, 3}) {
            const std::string found = check(path, threads);
            EXPECT_NE(found, "ok") << threads << " connections";
            EXPECT_NE(found.find(c.finding), std::string::npos) << found << " (" << threads << " connections)";
        }
        // Through the backup, whose check follows the copy.
        db::Database source;
        try {
            source.open(path);
        } catch (const std::runtime_error&) {
            continue;  // a file SQLite cannot open is never copied
        }
        const std::string copy = dir.str("pages_copy" + std::to_string(n) + ".db");
        std::ofstream(copy).flush();
        std::string message;
        try {
            db::backup_to(source, copy);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_NE(message, "") << "the damaged copy was kept";
    }
}

// Writes the pages of `from` into `to` in the order a backup writes them,
// `step` pages at a time and the first page last, telling `progress` as it
// goes; every page not yet written holds bytes no SQLite page holds.
void copy_like_a_backup(const std::string& from, const std::string& to, std::uint32_t step, db::CopyProgress& progress) {
    std::string bytes;
    {
        std::ifstream in(from, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto pages = static_cast<std::uint32_t>(bytes.size() / 4096);
    {
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        out << std::string(bytes.size(), '\xa5');
    }
    std::fstream out(to, std::ios::in | std::ios::out | std::ios::binary);
    for (std::uint32_t first = 2; first <= pages; first += step) {
        const std::uint32_t last = std::min(pages, first + step - 1);
        out.seekp(static_cast<std::streamoff>(first - 1) * 4096);
        out.write(bytes.data() + static_cast<std::size_t>(first - 1) * 4096, static_cast<std::streamsize>((last - first + 1) * 4096));
        out.flush();
        progress.written_through(last);
    }
    out.seekp(0);
    out.write(bytes.data(), 4096);
    out.flush();
}

// The check planned on the source reads each page of the copy only once it
// is written: a copy made in steps passes whole and is refused damaged; a
// copy whose schema is not the source's (the plan would read it wrongly) is
// checked whole on its own; an unfinished copy is not found whole.
TEST(DbCopyCheck, ACheckFollowingTheCopyReadsOnlyWrittenPages) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage_source, damage_copy;
        bool whole_copy;
        const char* finding;
    };
    const Case cases[] = {
        {"whole", nullptr, nullptr, true, "ok"},
        {"an index page changed",
         [](const std::string& p) { change_on_page(p, "ix", "v-00", 5, '9'); }, nullptr, true, "index ix"},
        {"a table page torn",
         [](const std::string& p) {
             edit_page(p, leaf_page(p, "t", 2), [](std::string& b) { std::fill(b.begin() + 2048, b.end(), '\0'); });
         },
         nullptr, true, "page"},
        {"an index the copy's schema puts on another column",
         nullptr,
         [](const std::string& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             std::string first(4096, '\0');
             f.read(first.data(), 4096);
             const std::size_t at = first.find("ON t(x)");
             ASSERT_NE(at, std::string::npos);
             f.seekp(static_cast<std::streamoff>(at + 5));
             f.put('y');
         },
         true, "index ix"},
        {"a copy that never ended", nullptr, nullptr, false, "interrupted"},
    };
    testsupport::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = dir.str("follow" + std::to_string(++n) + ".db");
        run_script(source, "CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT, y INTEGER, z REAL);"
                           "CREATE INDEX ix ON t(x); CREATE INDEX iy ON t(y, z) WHERE y > 5;"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO t(x, y, z) SELECT printf('v-%05d', i), i % 50, i * 0.5 FROM n;");
        if (HasFatalFailure()) return;
        if (c.damage_source) c.damage_source(source);
        if (HasFatalFailure()) return;
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(source.c_str(), &h), SQLITE_OK);
        sqlite3_exec(h, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        std::unique_ptr<db::PlannedCopyCheck> planned = db::plan_copy_check(h, db::CopyCheck::full);
        ASSERT_TRUE(planned);
        EXPECT_FALSE(db::plan_copy_check(h, db::CopyCheck::quick));
        const std::string copy = dir.str("follow_copy" + std::to_string(n) + ".db");
        db::CopyProgress progress;
        std::atomic<bool> stop{false};
        std::string found;
        std::thread checking([&] { found = planned->run(copy, progress, stop, 3); });
        copy_like_a_backup(source, copy, 7, progress);
        if (c.damage_copy) c.damage_copy(copy);
        progress.end(c.whole_copy);
        checking.join();
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        if (std::string(c.finding) == "ok") {
            EXPECT_EQ(found, "ok");
        } else {
            EXPECT_NE(found.find(c.finding), std::string::npos) << found;
        }
    }
}

// Whole files pass: every kind of index the program or a user's file may
// hold, over values of every type, including those SQLite compares as equal
// though they are stored apart (2.0 kept as the integer 2, text differing
// only in case or trailing spaces under NOCASE and RTRIM).
TEST(DbCopyCheck, WholeFilesOfEveryKindOfIndexPass) {
    testsupport::TempDir dir;
    const std::string path = dir.str("whole.db");
    run_script(path,
               "CREATE TABLE a(id INTEGER PRIMARY KEY, t TEXT, n NUMERIC, r REAL, b BLOB, u TEXT, p INTEGER);"
               "CREATE INDEX a_t ON a(t COLLATE NOCASE DESC, r);"
               "CREATE INDEX a_rt ON a(t COLLATE RTRIM, id DESC);"
               "CREATE INDEX a_nrb ON a(n, r DESC, b);"
               "CREATE UNIQUE INDEX a_u ON a(u);"
               "CREATE INDEX a_p ON a(p) WHERE p IS NOT NULL AND p > 3;"
               "CREATE INDEX a_id ON a(id, t);"
               "CREATE INDEX a_b ON a(b, u) WHERE b IS NOT NULL;"
               "CREATE TABLE \"odd \"\"name\"\"\"(rowid TEXT, \"v w\" INTEGER, UNIQUE(rowid, \"v w\"));"
               "CREATE INDEX odd_v ON \"odd \"\"name\"\"\"(\"v w\");"
               "CREATE TABLE w(k TEXT PRIMARY KEY, v) WITHOUT ROWID;"
               "CREATE INDEX w_v ON w(v);"
               "CREATE TABLE c(x INTEGER CHECK (x > 0));"
               "CREATE INDEX c_x ON c(x);"
               "CREATE TABLE e(x TEXT);"
               "CREATE INDEX e_l ON e(lower(x));"
               "CREATE TABLE plain(x);"
               "CREATE TABLE big(x);"
               "CREATE INDEX big_x ON big(x);"
               "CREATE TABLE gone(x);"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
               "INSERT INTO a(t, n, r, b, u, p) SELECT "
               "  CASE i % 5 WHEN 0 THEN 'Abc' WHEN 1 THEN 'abc  ' WHEN 2 THEN 'ABC' WHEN 3 THEN '' ELSE NULL END || "
               "    CASE WHEN i % 7 = 0 THEN '' ELSE printf('%d', i % 40) END,"
               "  CASE i % 6 WHEN 0 THEN '10' WHEN 1 THEN 'abc' WHEN 2 THEN 3.25 WHEN 3 THEN NULL WHEN 4 THEN -7 "
               "    ELSE x'01' END,"
               "  CASE i % 5 WHEN 0 THEN 2.0 WHEN 1 THEN 1.5 WHEN 2 THEN -0.0 WHEN 3 THEN 1e300 ELSE i END,"
               "  CASE WHEN i % 4 = 0 THEN NULL ELSE randomblob(i % 9) END,"
               "  CASE WHEN i % 3 = 0 THEN NULL ELSE printf('u%06d', i) END,"
               "  CASE WHEN i % 2 = 0 THEN NULL ELSE i % 11 END "
               "FROM n;"
               "INSERT INTO \"odd \"\"name\"\"\" SELECT printf('r%d', id), id % 13 FROM a;"
               "INSERT INTO w SELECT printf('k%d', id), t FROM a;"
               "INSERT INTO c SELECT id FROM a;"
               "INSERT INTO e SELECT t FROM a;"
               "INSERT INTO plain SELECT u FROM a;"
               // Values past a page, in the table and in its index, and
               // pages left free by a dropped table.
               "INSERT INTO big SELECT printf('%.*c', 9000 + id, 'b') FROM a WHERE id <= 40;"
               "INSERT INTO gone SELECT randomblob(3000) FROM a LIMIT 200;"
               "DROP TABLE gone;"
               "DELETE FROM a WHERE id % 17 = 0;");
    if (HasFatalFailure()) return;
    ASSERT_EQ(first_text(path, "PRAGMA integrity_check"), "ok");
    ASSERT_GT(std::stoi(first_text(path, "PRAGMA freelist_count")), 100);
    ASSERT_GT(std::stoi(first_text(path, "SELECT count(*) FROM dbstat WHERE pagetype = 'overflow'")), 40);
    for (const int threads : {1, 4}) EXPECT_EQ(check(path, threads), "ok") << threads << " connections";
    std::atomic<bool> stop{false};
    EXPECT_EQ(db::check_copy_file(path, db::CopyCheck::quick, stop), "ok");
}

// Partial indexes whose conditions the walk of the table weighs itself (a
// column of INTEGER affinity against a number) meet the rows SQLite puts in
// them, whatever the column holds; with the condition of the schema changed
// to another, the index no longer holds its rows. Conditions of other shapes,
// and rows written before their column was added, go through SQL.
TEST(DbCopyCheck, PartialIndexesMeetTheirRowsAsSQLiteWeighsTheirConditions) {
    const std::string values =
        "NULL, 0, 3, -2, 2, 2.0, 2.5, -0.5, '2', ' 3 ', 'abc', '', x'00', x'', 1e300, -1e300, "
        "-9223372036854775808, 9223372036854775807, 0.0, '0x10', 7";
    struct Case {
        const char* condition;
        const char* changed;  // another condition, meeting other rows
    };
    const Case cases[] = {
        {"k IS NOT 0", "k IS 0"},     {"k = 3", "k <> 3"},        {"k != -2", "k == -2"},
        {"k < 2", "k >= 2"},          {"k<=2", "k>2"},            {"k IS NULL", "k IS NOT NULL"},
        {"id > 10", "id <= 10"},      {"k >= +2", "k < +2"},      {"K is  not\n-2", "k is -2"},
        {"m > 4", "m < 5"},           {"t = 2", "t <> 2"},        {"k + 0 > 1", "k + 0 <= 1"},
    };
    testsupport::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        for (const bool changed : {false, true}) {
            const std::string path = dir.str("case" + std::to_string(++n) + ".db");
            run_script(path, "CREATE TABLE t(id INTEGER PRIMARY KEY, k INTEGER, t TEXT, x TEXT);"
                             "WITH v(k) AS (VALUES (" + [&] {
                                 std::string rows = values;
                                 for (std::size_t at = 0; (at = rows.find(", ", at)) != std::string::npos; at += 4)
                                     rows.replace(at, 2, "), (");
                                 return rows;
                             }() + ")) INSERT INTO t(k, t) SELECT k, k FROM v;"
                             "UPDATE t SET x = printf('x%d', id);"
                             "ALTER TABLE t ADD COLUMN m INTEGER DEFAULT 5;"
                             "INSERT INTO t(k, t, x, m) SELECT k, t, x || 'b', rowid % 9 FROM t;"
                             "CREATE INDEX ix ON t(x) WHERE " + std::string(c.condition) + ";");
            if (HasFatalFailure()) return;
            ASSERT_GT(std::stoi(first_text(path, "SELECT count(*) FROM t WHERE " + std::string(c.condition))), 0);
            if (changed) set_index_sql(path, "CREATE INDEX ix ON t(x) WHERE " + std::string(c.changed));
            EXPECT_EQ(first_text(path, "PRAGMA integrity_check") == "ok", !changed);
            for (const int threads : {1, 3}) {
                const std::string found = check(path, threads);
                if (changed) {
                    EXPECT_NE(found.find("index ix"), std::string::npos) << found << " (" << threads << " connections)";
                } else {
                    EXPECT_EQ(found, "ok") << threads << " connections";
                }
            }
        }
    }
}

// Sets the statement of a table or an index in the schema.
void set_schema_sql(const std::string& path, const std::string& name, const std::string& sql) {
    run_script(path, "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = '" + sql + "' WHERE name = '" + name +
                         "'; PRAGMA writable_schema=OFF;");
}

// WITHOUT ROWID tables (a primary key of several columns in its own
// collations and orders, indexes whose entries end with the key's other
// columns, partial ones, records past a page, and records written before a
// column was added): whole they pass, and each kind of damage is refused.
TEST(DbCopyCheck, WithoutRowidTablesPassWholeAndTheirDamageIsFound) {
    const std::string script =
        "CREATE TABLE w(a INTEGER, b TEXT COLLATE NOCASE, c, d BLOB, e INTEGER NOT NULL, PRIMARY KEY(b DESC, a)) "
        "WITHOUT ROWID;"
        "CREATE INDEX w_c ON w(c);"
        "CREATE UNIQUE INDEX w_e ON w(e, a);"
        "CREATE INDEX w_empty ON w(a, b) WHERE length(d)=0;"
        "CREATE INDEX w_some ON w(c, e) WHERE e IS NOT 0;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
        "INSERT INTO w(a, b, c, d, e) SELECT i % 7, printf('%s%04d', CASE i % 2 WHEN 0 THEN 'Name' ELSE 'nAME' END, i),"
        "  CASE i % 4 WHEN 0 THEN NULL WHEN 1 THEN i * 0.5 WHEN 2 THEN printf('c-%04d', i) ELSE i END,"
        "  CASE i % 3 WHEN 0 THEN x'' WHEN 1 THEN NULL ELSE randomblob(CASE WHEN i % 50 = 2 THEN 6000 ELSE 8 END) END,"
        "  i FROM n;"
        "ALTER TABLE w ADD COLUMN f INTEGER;"
        "CREATE INDEX w_f ON w(f, c);"
        "WITH RECURSIVE n(i) AS (SELECT 1201 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
        "INSERT INTO w(a, b, c, d, e, f) SELECT i % 7, printf('Name%04d', i), printf('c-%04d', i), x'',"
        "  CASE WHEN i < 1208 THEN 0 ELSE i END, i % 11 "
        "FROM n;"
        // Left to SQLite's own check: a condition of another shape, a column added with a default.
        "CREATE TABLE v(k TEXT PRIMARY KEY, x INTEGER) WITHOUT ROWID;"
        "CREATE INDEX v_x ON v(x) WHERE x + 0 > 2;"
        "INSERT INTO v SELECT b, e FROM w;"
        "CREATE TABLE u(k INTEGER PRIMARY KEY, x) WITHOUT ROWID;"
        "INSERT INTO u SELECT e + a * 100000, c FROM w;"
        "ALTER TABLE u ADD COLUMN y DEFAULT 4;"
        "CREATE INDEX u_y ON u(y);";
    // The table's statement (with the column added) with a part changed.
    auto change_table_sql = [](const std::string& path, const std::string& from, const std::string& to) {
        std::string sql = first_text(path, "SELECT sql FROM sqlite_schema WHERE name = 'w'");
        const std::size_t at = sql.find(from);
        ASSERT_NE(at, std::string::npos) << sql;
        set_schema_sql(path, "w", sql.replace(at, from.size(), to));
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
        const char* finding;       // a part of the check's finding; "ok" for a whole file
        bool sqlite_finds = true;  // SQLite's whole check finds it too
    };
    const Case cases[] = {
        {"whole", [](const std::string&) {}, "ok"},
        {"a partial index's condition changed",
         [](const std::string& p) { set_schema_sql(p, "w_some", "CREATE INDEX w_some ON w(c, e) WHERE e IS NOT 1"); },
         "wrong # of entries in index w_some"},
        {"an index of empty blobs made whole",
         [](const std::string& p) { set_schema_sql(p, "w_empty", "CREATE INDEX w_empty ON w(a, b)"); },
         "wrong # of entries in index w_empty"},
        {"a NULL in a NOT NULL column",
         [&](const std::string& p) { change_table_sql(p, " c,", " c NOT NULL,"); }, "NULL value in w.c"},
        {"the primary key's order turned", [&](const std::string& p) { change_table_sql(p, "b DESC", "b"); },
         "out of order", false},
        {"two records of a table page swapped",
         [](const std::string& p) {
             edit_page(p, leaf_page(p, "w", 1), [](std::string& b) {
                 const unsigned first = get_be16(b, 8);
                 put_be16(b, 8, get_be16(b, 10));
                 put_be16(b, 10, first);
             });
         },
         "index sqlite_autoindex_w_1 is out of order", false},
        {"a changed byte in the table's page", [](const std::string& p) { change_on_page(p, "w", "c-", 0, 'C'); },
         "index w_"},
        {"a letter's case changed in an index's NOCASE column",
         [](const std::string& p) { change_on_page(p, "w_c", "AME", 0, 'a'); }, "index w_c", false},
        {"a changed byte in an index page", [](const std::string& p) { change_on_page(p, "w_e", "AME", 0, '#'); },
         "index w_e"},
    };
    testsupport::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.str("case" + std::to_string(++n) + ".db");
        run_script(path, script);
        if (HasFatalFailure()) return;
        c.damage(path);
        if (HasFatalFailure()) return;
        const bool whole = std::string(c.finding) == "ok";
        if (whole || c.sqlite_finds) {
            EXPECT_EQ(first_text(path, "PRAGMA integrity_check") == "ok", whole);
        }
        for (const int threads : {1, 3}) {
            const std::string found = check(path, threads);
            EXPECT_NE(found.find(c.finding), std::string::npos) << found << " (" << threads << " connections)";
        }
    }
}

// Tables whose records do not hold every column their indexes take: rows
// written before a column was added (its default stands in), and the
// INTEGER PRIMARY KEY kept as the rowid (unless declared DESC, when it is a
// column of its own); whole they pass, with an index entry changed they do not.
TEST(DbCopyCheck, IndexesOnColumnsTheRecordsDoNotHoldAreComparedWithTheirRows) {
    struct Case {
        const char* name;
        const char* script;
        const char* damaged_text;  // in the index's pages: its first byte is changed
    };
    const std::string rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) ";
    const Case cases[] = {
        {"columns added after the first rows",
         "CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT);"
         "$ROWS INSERT INTO t(x) SELECT printf('x-%04d', i) FROM n;"
         "ALTER TABLE t ADD COLUMN w INTEGER DEFAULT 7;"
         "ALTER TABLE t ADD COLUMN v TEXT DEFAULT 'none';"
         "CREATE INDEX ix ON t(v, w, x);"
         "$ROWS INSERT INTO t(x, w, v) SELECT printf('y-%04d', i), i % 3, 'some' FROM n;",
         "none"},
        {"the rowid as a key column",
         "CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT);"
         "CREATE INDEX ix ON t(x, id);"
         "$ROWS INSERT INTO t(id, x) SELECT i * 3, printf('x-%04d', i % 50) FROM n;",
         "x-00"},
        {"an INTEGER PRIMARY KEY declared DESC",
         "CREATE TABLE t(id INTEGER PRIMARY KEY DESC, x TEXT);"
         "CREATE INDEX ix ON t(x, id);"
         "$ROWS INSERT INTO t(id, x) SELECT i * 3, printf('x-%04d', i % 50) FROM n;",
         "x-00"},
    };
    testsupport::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = c.script;
        for (std::size_t at; (at = script.find("$ROWS")) != std::string::npos;) script.replace(at, 5, rows);
        for (const bool damaged : {false, true}) {
            const std::string path = dir.str("case" + std::to_string(++n) + ".db");
            run_script(path, script);
            if (HasFatalFailure()) return;
            if (damaged) change_on_page(path, "ix", c.damaged_text, 0, '#');
            EXPECT_EQ(first_text(path, "PRAGMA integrity_check") == "ok", !damaged);
            for (const int threads : {1, 3}) {
                const std::string found = check(path, threads);
                if (damaged) {
                    EXPECT_NE(found.find("index ix"), std::string::npos) << found << " (" << threads << " connections)";
                } else {
                    EXPECT_EQ(found, "ok") << threads << " connections";
                }
            }
        }
    }
}

// A file in UTF-16 is not read page by page: its indexes are compared with
// their tables through SQL, to the same effect.
TEST(DbCopyCheck, AFileInUtf16IsCheckedThroughSql) {
    testsupport::TempDir dir;
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        const std::string path = dir.str(damaged ? "damaged.db" : "whole.db");
        run_script(path, "PRAGMA encoding = 'UTF-16le';"
                         "CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT, y INTEGER, z REAL);"
                         "CREATE INDEX ix ON t(x COLLATE NOCASE, y);"
                         "CREATE UNIQUE INDEX ux ON t(x);" +
                             std::string(kRows));
        if (HasFatalFailure()) return;
        ASSERT_EQ(first_text(path, "PRAGMA encoding"), "UTF-16le");
        if (damaged) change_on_page(path, "ix", std::string("v\0-\0", 4), 0, 'w');
        EXPECT_EQ(first_text(path, "PRAGMA integrity_check") == "ok", !damaged);
        for (const int threads : {1, 3}) {
            const std::string found = check(path, threads);
            if (damaged) {
                EXPECT_NE(found.find("index ix"), std::string::npos) << found << " (" << threads << " connections)";
            } else {
                EXPECT_EQ(found, "ok") << threads << " connections";
            }
        }
    }
}

TEST(DbCopyCheck, AStoppedCheckSaysSo) {
    testsupport::TempDir dir;
    const std::string path = dir.str("stopped.db");
    run_script(path, "CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT, y INTEGER, z REAL); CREATE INDEX ix ON t(x);" +
                         std::string(kRows));
    std::atomic<bool> stop{true};
    EXPECT_EQ(db::check_copy_file(path, db::CopyCheck::full, stop, 2), "interrupted");
}

}  // namespace

namespace {

// Many copies of one file, each with one byte changed at a random place past
// the header: whatever SQLite's whole check finds damaged, ours refuses too,
// and the same for the quick checks.
TEST(DbCopyCheckDamaged, EveryCopySQLiteRefusesIsRefused) {
    testsupport::TempDir dir;
    const std::string path = dir.str("sample.db");
    run_script(path,
               "CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT, y INTEGER, z REAL, w BLOB);"
               "CREATE INDEX ix_x ON t(x);"
               "CREATE INDEX ix_yz ON t(y, z DESC);"
               "CREATE INDEX ix_nc ON t(x COLLATE NOCASE);"
               "CREATE UNIQUE INDEX ux_w ON t(w) WHERE w IS NOT NULL;"
               "CREATE TABLE c(k INTEGER CHECK (k >= 0), v TEXT);"
               "CREATE INDEX c_v ON c(v);"
               "CREATE TABLE wr(k TEXT, n INTEGER NOT NULL, b BLOB, PRIMARY KEY(n, k)) WITHOUT ROWID;"
               "CREATE INDEX wr_k ON wr(k);"
               "CREATE INDEX wr_empty ON wr(n) WHERE length(b) = 0;"
               "CREATE TABLE gone(x);"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
               "INSERT INTO t(x, y, z, w) SELECT printf('Name %04d', i * 7 % 1500), i % 40, i * 0.25, "
               "  CASE WHEN i % 3 = 0 THEN NULL ELSE randomblob(6) END FROM n;"
               "INSERT INTO c SELECT id, x FROM t WHERE id <= 600;"
               "INSERT INTO wr SELECT x, id % 9, CASE WHEN id % 4 = 0 THEN x'' ELSE w END FROM t WHERE id <= 900;"
               "INSERT INTO gone SELECT randomblob(2000) FROM t LIMIT 30;"
               "DROP TABLE gone;");
    if (HasFatalFailure()) return;
    std::string pristine;
    {
        std::ifstream in(path, std::ios::binary);
        pristine.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(pristine.size(), 40000u);
    std::uint64_t seed = 0x9e3779b97f4a7c15ULL;
    auto next_random = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    int refused_by_sqlite = 0, refused_by_ours_only = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = pristine;
        const std::size_t at = 100 + next_random() % (bytes.size() - 100);
        bytes[at] = static_cast<char>(bytes[at] ^ static_cast<char>(1 + next_random() % 255));
        const std::string copy = dir.str("copy.db");
        std::ofstream(copy, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const bool sqlite_refuses = first_text(copy, "PRAGMA integrity_check") != "ok";
        refused_by_sqlite += sqlite_refuses ? 1 : 0;
        for (const int threads : {1, 3}) {
            const std::string found = check(copy, threads);
            if (sqlite_refuses) {
                EXPECT_NE(found, "ok") << "byte " << at << ", " << threads << " connections";
            } else if (found != "ok") {
                ++refused_by_ours_only;
            }
        }
        // The quick check, split by table, against SQLite's quick check of the whole file.
        if (first_text(copy, "PRAGMA quick_check") != "ok") {
            std::atomic<bool> stop{false};
            EXPECT_NE(db::check_copy_file(copy, db::CopyCheck::quick, stop, 3), "ok") << "byte " << at << ", quick";
        }
    }
    // Enough of the changes land where they matter for the comparison to mean something.
    EXPECT_GT(refused_by_sqlite, 30);
    RecordProperty("refused_by_sqlite", refused_by_sqlite);
    RecordProperty("refused_by_ours_only", refused_by_ours_only);
}

}  // namespace
