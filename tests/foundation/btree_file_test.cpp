// db::TreeWalk and db::decode_record, the b-trees of a closed file read
// from its pages: the pages each walk meets are the ones SQLite's dbstat
// lists, and every value reads as SQLite reads it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/btree_file.h"
#include "tests/support/test_support.h"

namespace {

// A connection for the test's own queries, closed when it goes.
struct Conn {
    sqlite3* h = nullptr;
    // SQLite creates the file when it is missing, so each test begins with an empty database.
    explicit Conn(const std::string& path) { sqlite3_open(path.c_str(), &h); }
    ~Conn() { sqlite3_close(h); }
    void exec(const std::string& sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
        // err stays null when the statement succeeds, and sqlite3_free accepts null.
        sqlite3_free(err);
    }
    // Gives the first column of the first row, or -1 when there is no row or the statement does
    // not prepare. The checks for more than some number therefore fail on a broken query as well.
    std::int64_t number(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        const std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
};

// The file as a PageFile, as its header and size give it.
struct Opened {
    // Members are set up in the order they are declared, so the two sizes must stand before the
    // file that is built from them.
    std::uint32_t page_size, page_count;
    db::PageFile file;
    Opened(Conn& c, const std::string& path)
        : page_size(static_cast<std::uint32_t>(c.number("PRAGMA page_size"))),
          page_count(static_cast<std::uint32_t>(c.number("PRAGMA page_count"))),
          file(path, page_size, 0, page_count) {}
};

// Three levels of table and index pages, records past a page in both, and
// free pages.
constexpr const char* kSample =
    "CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT, y INTEGER);"
    "CREATE INDEX t_x ON t(x);"
    "CREATE INDEX t_y ON t(y DESC, x);"
    "CREATE TABLE plain(v);"
    "CREATE TABLE gone(v);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
    "INSERT INTO t(x, y) SELECT printf('name %06d %s', i * 7919 % 30000, "
    "  CASE WHEN i % 500 = 0 THEN printf('%.*c', 6000, 'l') ELSE '' END), i % 97 FROM n;"
    "INSERT INTO plain SELECT randomblob(9000) FROM t LIMIT 20;"
    "INSERT INTO gone SELECT randomblob(800) FROM t LIMIT 300;"
    "DROP TABLE gone;";

TEST(BtreeFile, EachWalkMeetsThePagesDbstatLists) {
    testsupport::TempDir dir;
    const std::string path = dir.str("sample.db");
    Conn c(path);
    c.exec(kSample);
    // dbstat writes a page's place in its tree as a path, where the root is "/" and each level
    // below adds three digits and a slash. A path of two such parts is a page on the third level.
    ASSERT_GT(c.number("SELECT max(pageno) FROM dbstat WHERE name = 't_x' AND path LIKE '/___/___/'"), 0);
    // These checks make sure that the sample has the shapes it is meant to have. Every 500th of
    // the 30000 names is 6000 characters longer, which gives 60 long index entries.
    ASSERT_GT(c.number("SELECT count(*) FROM dbstat WHERE name = 't_x' AND pagetype = 'overflow'"), 10);
    // The dropped table leaves its pages on the free list. They belong to no tree, so a walk that
    // met one would not match dbstat.
    ASSERT_GT(c.number("PRAGMA freelist_count"), 50);
    // Opened only now, when all rows are written, so that the page count covers the whole file.
    Opened o(c, path);
    ASSERT_TRUE(o.file.ok());
    struct Tree {
        std::string name;
        std::uint32_t root;
    };
    // The schema table does not list itself; its root is page 1 in every SQLite file.
    std::vector<Tree> trees{{"sqlite_schema", 1}};
    sqlite3_stmt* st = nullptr;
    // Views and triggers have no tree of their own and are left out by the condition on rootpage.
    sqlite3_prepare_v2(c.h, "SELECT name, rootpage FROM sqlite_schema WHERE rootpage > 0", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        trees.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                         static_cast<std::uint32_t>(sqlite3_column_int64(st, 1))});
    sqlite3_finalize(st);
    // The walks watch this flag, and it stays false so that they run to the end.
    const std::atomic<bool> stop{false};
    for (const Tree& t : trees) {
        SCOPED_TRACE(t.name);
        std::vector<std::uint32_t> listed;
        sqlite3_prepare_v2(c.h, "SELECT pageno FROM dbstat WHERE name = ? ORDER BY pageno", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, t.name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) listed.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(st, 0)));
        sqlite3_finalize(st);
        // Listed alone, and met by a walk that reads every entry.
        for (const bool entries : {false, true}) {
            std::vector<std::uint32_t> met;
            db::TreeWalk walk(o.file, met, stop);
            std::int64_t count = 0;
            // Table and index pages are laid out differently, so the walk has to be told which
            // kind of tree it reads.
            const bool table = t.name != "t_x" && t.name != "t_y";
            // The handler gives back an empty text to go on with the walk, and an empty result
            // means that nothing wrong was found.
            const std::string found = entries ? walk.walk(t.root, table,
                                                          [&count](const db::TreeEntry&) {
                                                              ++count;
                                                              return std::string();
                                                          })
                                              : walk.list_pages(t.root);
            EXPECT_EQ(found, "");
            // A walk meets pages in the order of the tree, while dbstat was asked for them by
            // number. Equal lists also show that no page was met twice.
            std::sort(met.begin(), met.end());
            EXPECT_EQ(met, listed);
            if (entries && t.name != "sqlite_schema") {
                // An index holds one entry for each row of its table, so t_x and t_y are counted
                // against t; the tables are counted against themselves.
                EXPECT_EQ(count, c.number("SELECT count(*) FROM " + std::string(t.name.rfind("t_", 0) == 0 ? "t" : t.name)));
            }
        }
    }
}

// One value of a row read through SQL, to compare with one read from the file.
struct SqlValue {
    // All readings are filled in, but the type tells which of them counts.
    int type;
    std::int64_t i;
    double d;
    std::string s;
};

SqlValue sql_value(sqlite3_stmt* st, int column) {
    // The type is asked first, since SQLite does not define it once a value has been converted by
    // another call. Values in braces are worked out from left to right, which keeps this order.
    SqlValue v{sqlite3_column_type(st, column), sqlite3_column_int64(st, column), sqlite3_column_double(st, column), {}};
    if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB)
        v.s.assign(static_cast<const char*>(sqlite3_column_blob(st, column)), static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
    return v;
}

void expect_same(const db::RecordValue& got, const SqlValue& want) {
    // This ends only the helper when the types differ, so the test goes on with the next value.
    ASSERT_EQ(got.type, want.type);
    if (want.type == SQLITE_INTEGER) {
        EXPECT_EQ(got.i, want.i);
    } else if (want.type == SQLITE_FLOAT) {
        // The bits are compared, because == takes 0.0 and -0.0 for equal and would miss a lost
        // sign.
        EXPECT_EQ(std::memcmp(&got.d, &want.d, sizeof got.d), 0) << got.d << " " << want.d;
    } else if (want.type == SQLITE_TEXT || want.type == SQLITE_BLOB) {
        EXPECT_EQ(std::string(got.s), want.s);
    }
}

TEST(BtreeFile, EveryKindOfValueReadsAsSQLiteReadsIt) {
    // Integers at each width SQLite stores (1, 2, 3, 4, 6 and 8 bytes, and
    // the 0 and 1 kept in the record's header alone) on both sides of each
    // width's edge; reals; text and blobs, short and past a page; NULL.
    const char* values[] = {"0", "1", "-1", "2", "127", "128", "-128", "-129", "32767", "32768", "-32769",
                            "8388607", "8388608", "-8388609", "2147483647", "2147483648", "-2147483649",
                            "140737488355327", "140737488355328", "-140737488355329", "9223372036854775807",
                            "-9223372036854775808", "1.5", "-0.0", "1e300", "-2.5e-300", "'text'", "''",
                            "x'00ff'", "x''", "NULL", "printf('%.*c', 7000, 'w')", "zeroblob(5000)"};
    testsupport::TempDir dir;
    const std::string path = dir.str("values.db");
    Conn c(path);
    // Column a has no type, so each value is stored as it is given. The fixed text in b follows it
    // in the record and reads right only if the length of a was worked out right.
    c.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, a, b TEXT); CREATE INDEX t_a ON t(a, b);");
    for (const char* v : values) c.exec(std::string("INSERT INTO t(a, b) VALUES (") + v + ", 'after')");
    Opened o(c, path);
    const std::atomic<bool> stop{false};
    std::vector<std::uint32_t> pages;
    for (const bool table : {true, false}) {
        SCOPED_TRACE(table ? "the table" : "the index");
        sqlite3_stmt* st = nullptr;
        // Each statement returns rows in the order in which the walk meets them: by rowid for the
        // table, by a, b and rowid for the index. The rowid is read from the statement for the
        // trace, and for the table also to check the entry.
        sqlite3_prepare_v2(c.h, table ? "SELECT id, a, b, rowid FROM t ORDER BY rowid"
                                      : "SELECT a, b, rowid FROM t INDEXED BY t_a ORDER BY a, b, rowid",
                           -1, &st, nullptr);
        db::TreeWalk walk(o.file, pages, stop);
        std::vector<db::RecordValue> got;
        const std::uint32_t root = static_cast<std::uint32_t>(
            c.number(std::string("SELECT rootpage FROM sqlite_schema WHERE name = '") + (table ? "t" : "t_a") + "'"));
        int rows = 0;
        const std::string found = walk.walk(root, table, [&](const db::TreeEntry& e) {
            // Every entry moves the statement on by one row, so the two sides stay in step and a
            // missing or extra entry shows at once.
            EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
            EXPECT_TRUE(db::decode_record(e.data, e.size, 10, got));
            EXPECT_EQ(got.size(), 3u);
            // A text that is not empty ends the walk and comes back as its result. This keeps the
            // loop below from reading past the end of got.
            if (got.size() != 3u) return std::string("stop");
            for (int k = 0; k < 3; ++k) {
                SCOPED_TRACE(sqlite3_column_int64(st, table ? 0 : 2));
                // The table's record holds NULL for the INTEGER PRIMARY KEY.
                expect_same(got[static_cast<std::size_t>(k)], table && k == 0 ? SqlValue{SQLITE_NULL, 0, 0, {}}
                                                                               : sql_value(st, k));
            }
            if (table) {
                // With NULL in the record, the key of a table row can be had only from the entry
                // itself.
                EXPECT_EQ(e.rowid, sqlite3_column_int64(st, 3));
            }
            ++rows;
            return std::string();
        });
        EXPECT_EQ(found, "");
        EXPECT_EQ(rows, static_cast<int>(std::size(values)));
        // The statement must have no row left over, or the walk has missed the last ones.
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
}

TEST(BtreeFile, MalformedRecordsAreRefused) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // The first byte of a record gives the length of its header and counts itself, so 0 can never
    // be right. Each case makes one length or type disagree with the bytes that are there.
    const Case cases[] = {
        {"a header longer than the record", {0x09, 0x01, 0x05}},
        {"a header size that reads past the record", {0x85}},
        {"a header shorter than its own size", {0x00}},
        {"a body past the record", {0x02, 0x06, 0x01, 0x02}},
        {"text past the record", {0x02, 0x1f, 'a', 'b'}},
        {"a serial type SQLite keeps for itself", {0x02, 0x0a}},
        {"a serial type that reads past the header", {0x02, 0x81, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<db::RecordValue> out;
        // Decoding must report failure by its result, without reading beyond the size it is given.
        EXPECT_FALSE(db::decode_record(c.bytes.data(), c.bytes.size(), 5, out));
    }
    // And the least whole ones: no values, and one NULL.
    std::vector<db::RecordValue> out;
    // A header of one byte is only its own length and so holds no values. A NULL needs a type in
    // the header but no bytes in the body, which makes two bytes a whole record.
    const unsigned char empty[] = {0x01}, null[] = {0x02, 0x00};
    EXPECT_TRUE(db::decode_record(empty, sizeof empty, 5, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(db::decode_record(null, sizeof null, 5, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, SQLITE_NULL);
}

}  // namespace
