// The check of a backup copy (see copy_check.h): a plan of jobs made from the
// copy's own schema, run largest first by a few threads, each on a read-only
// connection of its own, and the findings put together in the plan's order.
#include "foundation/copy_check.h"

#include "foundation/btree_file.h"

#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace db {

namespace {

// ---- connections and statements ----

int copy_stop_asked(void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; }

// SQLite calls the stop check after this many steps of a statement.
constexpr int kCheckProgressSteps = 10000;

// A read-only connection to the copy, used by one thread only (so without
// SQLite's lock around each call); the file is not mapped (a backup folder
// may be on a removable or network drive, where a failed read of a mapped
// page ends the program).
class CopyReader {
public:
    CopyReader(const std::string& path, const std::atomic<bool>& stop) {
        ok_ = sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
        if (!ok_) return;
        sqlite3_limit(handle_, SQLITE_LIMIT_LENGTH, Database::max_value_bytes);
        sqlite3_progress_handler(handle_, kCheckProgressSteps, &copy_stop_asked,
                                 const_cast<std::atomic<bool>*>(&stop));
    }
    ~CopyReader() { sqlite3_close_v2(handle_); }
    CopyReader(const CopyReader&) = delete;
    CopyReader& operator=(const CopyReader&) = delete;
    sqlite3* get() const { return handle_; }
    bool ok() const { return ok_; }

private:
    sqlite3* handle_ = nullptr;
    bool ok_ = false;
};

// A prepared statement, finalized when it goes.
struct Query {
    sqlite3_stmt* st = nullptr;
    Query(sqlite3* handle, const std::string& sql) { sqlite3_prepare_v2(handle, sql.c_str(), -1, &st, nullptr); }
    ~Query() { sqlite3_finalize(st); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    std::string text(int column) const {
        const unsigned char* t = sqlite3_column_text(st, column);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st, column)))
                 : std::string();
    }
};

// The first row of a check ("ok" when whole), or SQLite's message.
std::string first_row(sqlite3* handle, const std::string& sql) {
    Query q(handle, sql);
    if (!q.st) return db_error_text(handle);
    const int rc = sqlite3_step(q.st);
    return rc == SQLITE_ROW ? q.text(0) : db_error_text(handle);
}

// Text between quotes (each quote inside doubled): a name between ", a
// literal between '.
std::string quoted(const std::string& text, char quote) {
    std::string out(1, quote);
    for (char ch : text) {
        out += ch;
        if (ch == quote) out += quote;
    }
    return out + quote;
}

std::string quoted_name(const std::string& name) { return quoted(name, '"'); }
std::string quoted_text(const std::string& text) { return quoted(text, '\''); }

// ---- reading schema text ----

bool is_word_char(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '$' || static_cast<unsigned char>(ch) >= 0x80;
}

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

// Where the quoted name or literal opening at sql[i] ends (one past it).
std::size_t skip_quoted(const std::string& sql, std::size_t i) {
    const char close = sql[i] == '[' ? ']' : sql[i];
    for (std::size_t j = i + 1; j < sql.size(); ++j) {
        if (sql[j] != close) continue;
        if (close != ']' && j + 1 < sql.size() && sql[j + 1] == close) {
            ++j;  // a doubled quote stands for itself
            continue;
        }
        return j + 1;
    }
    return sql.size();
}

bool opens_quote(char ch) { return ch == '\'' || ch == '"' || ch == '`' || ch == '['; }

// True when the statement holds the keyword outside names and literals.
bool has_keyword(const std::string& sql, std::string_view word) {
    std::size_t i = 0;
    while (i < sql.size()) {
        if (opens_quote(sql[i])) {
            i = skip_quoted(sql, i);
        } else if (is_word_char(sql[i])) {
            std::size_t j = i;
            while (j < sql.size() && is_word_char(sql[j])) ++j;
            if (same_word(std::string_view(sql).substr(i, j - i), word)) return true;
            i = j;
        } else {
            ++i;
        }
    }
    return false;
}

// The condition of a partial index from its CREATE INDEX statement: the
// text after the WHERE that follows its column list. False when the
// statement is not of that shape.
bool partial_condition(const std::string& sql, std::string& condition) {
    std::size_t i = 0;
    while (i < sql.size() && sql[i] != '(') i = opens_quote(sql[i]) ? skip_quoted(sql, i) : i + 1;
    int depth = 0;
    for (; i < sql.size(); ++i) {
        if (opens_quote(sql[i])) {
            i = skip_quoted(sql, i) - 1;
        } else if (sql[i] == '(') {
            ++depth;
        } else if (sql[i] == ')' && --depth == 0) {
            break;
        }
    }
    if (i >= sql.size()) return false;
    ++i;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\n' || sql[i] == '\t' || sql[i] == '\r')) ++i;
    if (sql.size() - i < 6 || !same_word(std::string_view(sql).substr(i, 5), "WHERE") || is_word_char(sql[i + 5]))
        return false;
    condition = sql.substr(i + 5);
    return true;
}

// ---- folding entries ----

std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// One more word into an entry's running hash: a change of the word or of
// the hash before always changes the result (each step is one-to-one); the
// entry's hash is mixed whole once it is complete (Fold::add).
std::uint64_t step(std::uint64_t h, std::uint64_t word) { return (std::rotl(h, 23) ^ word) * 0x9e3779b97f4a7c15ULL; }

std::uint64_t hash_bytes(const unsigned char* p, std::size_t n, std::uint64_t h) {
    h = step(h, n);
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = step(h, word);
        p += 8;
        n -= 8;
    }
    std::uint64_t tail = 0;
    if (n) std::memcpy(&tail, p, n);
    return step(h, tail);
}

// A real holding a whole number counts as that integer, as SQLite compares
// them: a REAL column may keep such a value as an integer on the page.
bool whole_number(double d, std::int64_t& out) {
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
    out = static_cast<std::int64_t>(d);
    return static_cast<double>(out) == d;
}

// One value of a row into the row's hash.
std::uint64_t hash_column(sqlite3_stmt* st, int column, std::uint64_t h) {
    switch (sqlite3_column_type(st, column)) {
        case SQLITE_NULL:
            return step(h, 1);
        case SQLITE_INTEGER:
            return step(step(h, 2), static_cast<std::uint64_t>(sqlite3_column_int64(st, column)));
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(st, column);
            std::int64_t whole = 0;
            if (whole_number(d, whole)) return step(step(h, 2), static_cast<std::uint64_t>(whole));
            std::uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            return step(step(h, 3), bits);
        }
        case SQLITE_TEXT: {
            const unsigned char* p = sqlite3_column_text(st, column);
            return hash_bytes(p, static_cast<std::size_t>(sqlite3_column_bytes(st, column)), step(h, 4));
        }
        default: {
            const void* p = sqlite3_column_blob(st, column);
            return hash_bytes(static_cast<const unsigned char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, column)),
                              step(h, 5));
        }
    }
}

// The entries of one side (an index, or its table's rows that belong in it):
// how many, and two sums of their hashes (the second of a further mix, so
// that damage to several rows cannot cancel out in one plain sum).
struct Fold {
    std::int64_t count = 0;
    std::uint64_t sum = 0, sum_mixed = 0;
    void add(std::uint64_t h) {
        h = mix(h);
        ++count;
        sum += h;
        sum_mixed += mix(h ^ 0x5bd1e9955bd1e995ULL);
    }
};

// ---- ordering index entries as SQLite does ----

enum class Coll { binary, nocase, rtrim };
constexpr const char* kCollations[] = {"BINARY", "NOCASE", "RTRIM"};  // in Coll's order

struct Value {
    int type = SQLITE_NULL;
    std::int64_t i = 0;
    double d = 0;
    std::string s;
};

void read_value(sqlite3_stmt* st, int column, Value& v) {
    v.type = sqlite3_column_type(st, column);
    if (v.type == SQLITE_INTEGER) {
        v.i = sqlite3_column_int64(st, column);
    } else if (v.type == SQLITE_FLOAT) {
        v.d = sqlite3_column_double(st, column);
    } else if (v.type == SQLITE_TEXT) {
        const unsigned char* p = sqlite3_column_text(st, column);
        v.s.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
    } else if (v.type == SQLITE_BLOB) {
        const void* p = sqlite3_column_blob(st, column);
        v.s.assign(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
    }
}

// The same hash as hash_column, of a value read before (a Value, or a
// RecordValue read from the file).
template <class V>
std::uint64_t hash_value(const V& v, std::uint64_t h) {
    switch (v.type) {
        case SQLITE_NULL:
            return step(h, 1);
        case SQLITE_INTEGER:
            return step(step(h, 2), static_cast<std::uint64_t>(v.i));
        case SQLITE_FLOAT: {
            std::int64_t whole = 0;
            if (whole_number(v.d, whole)) return step(step(h, 2), static_cast<std::uint64_t>(whole));
            std::uint64_t bits;
            std::memcpy(&bits, &v.d, sizeof bits);
            return step(step(h, 3), bits);
        }
        default:
            return hash_bytes(reinterpret_cast<const unsigned char*>(v.s.data()), v.s.size(),
                              step(h, v.type == SQLITE_TEXT ? 4 : 5));
    }
}

int storage_class(int type) {
    switch (type) {
        case SQLITE_NULL: return 0;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return 1;
        case SQLITE_TEXT: return 2;
        default: return 3;
    }
}

int compare_bytes(std::string_view a, std::string_view b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// SQLite's order of two values under a collation: NULL, numbers, text, blobs.
template <class V>
int compare_values(const V& a, const V& b, Coll coll) {
    const int ca = storage_class(a.type), cb = storage_class(b.type);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
    if (ca == 1) {
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        const long double x = a.type == SQLITE_INTEGER ? static_cast<long double>(a.i) : a.d;
        const long double y = b.type == SQLITE_INTEGER ? static_cast<long double>(b.i) : b.d;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    std::string_view x(a.s), y(b.s);
    if (ca == 3 || coll == Coll::binary) return compare_bytes(x, y);
    if (coll == Coll::rtrim) {
        while (!x.empty() && x.back() == ' ') x.remove_suffix(1);
        while (!y.empty() && y.back() == ' ') y.remove_suffix(1);
        return compare_bytes(x, y);
    }
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t k = 0; k < n; ++k) {
        unsigned char p = static_cast<unsigned char>(x[k]), q = static_cast<unsigned char>(y[k]);
        if (p >= 'A' && p <= 'Z') p = static_cast<unsigned char>(p + 32);
        if (q >= 'A' && q <= 'Z') q = static_cast<unsigned char>(q + 32);
        if (p != q) return p < q ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

// ---- the plan ----

// A partial index's condition that a walk of its table weighs itself: a
// column of INTEGER affinity against a whole number or IS [NOT] NULL, or a
// column's length equal to 0 (see simple_condition).
struct Condition {
    enum class Op { eq, ne, lt, le, gt, ge, is, is_not, empty };  // empty: length(column) = 0
    Op op = Op::eq;
    int cid = -2;       // the column's place in the records (-1: the rowid); -2: no such condition
    bool null = false;  // against NULL (IS and IS NOT only)
    std::int64_t value = 0;
};

// True when a row whose column holds v meets the condition, as SQLite's
// WHERE takes it: the number keeps the column's values as they are (the
// column's affinity is numeric), so text and blobs rank above every number,
// and NULL meets only IS NOT.
bool meets(const Condition& c, const RecordValue& v) {
    // The length of text in characters before its first NUL, of a blob in
    // bytes; none of NULL, and at least a digit of a number.
    if (c.op == Condition::Op::empty)
        return (v.type == SQLITE_TEXT && (v.s.empty() || v.s.front() == '\0')) || (v.type == SQLITE_BLOB && v.s.empty());
    if (c.null) return (v.type == SQLITE_NULL) == (c.op == Condition::Op::is);
    if (v.type == SQLITE_NULL) return c.op == Condition::Op::is_not;
    RecordValue number;
    number.type = SQLITE_INTEGER;
    number.i = c.value;
    const int order = compare_values(v, number, Coll::binary);
    switch (c.op) {
        case Condition::Op::eq:
        case Condition::Op::is: return order == 0;
        case Condition::Op::ne:
        case Condition::Op::is_not: return order != 0;
        case Condition::Op::lt: return order < 0;
        case Condition::Op::le: return order <= 0;
        case Condition::Op::gt: return order > 0;
        case Condition::Op::ge: return order >= 0;
        case Condition::Op::empty: break;
    }
    return false;
}

// One index of a plain rowid table, compared with its table: a pass over
// the index, and a pass over its table shared with a few other indexes.
struct IndexPlan {
    std::string name;
    std::vector<Coll> coll;  // of each key column
    std::vector<bool> desc;  // of each key column
    bool unique = false;
    bool partial = false;
    std::vector<int> table_columns;  // in the table pass's rows: the key columns, then the rowid
    int condition_column = -1;       // in the table pass's rows: a partial index's condition
    Fold table_side, index_side;
    std::int64_t entries = -1;  // a partial index's entries in its b-tree
    std::vector<int> key_cids;  // read from the file: each key column's place in the table's records (-1: the rowid)
    std::uint32_t root = 0;     // read from the file: the index's b-tree
    Condition condition;        // read from the file: a partial index's, when the walk of the table weighs it
    // Of a WITHOUT ROWID table's index, each entry ends with the columns of
    // the primary key that its keys leave out (key_cids then also gives
    // their places in the records), in place of the rowid.
    bool rowid_tail = true;
    std::vector<Coll> tail_coll;
    std::vector<bool> tail_desc;
};

// pages: a b-tree's pages listed by dbstat. Read from the file: tree_index
// (an index's entries), tree_table (a table's rows for its indexes) and
// tree_pages (a b-tree's pages alone).
enum class JobKind { pragma, table_side, index_side, pages, free_pages, tree_index, tree_table, tree_pages };

struct Job {
    JobKind kind = JobKind::pragma;
    std::string sql;
    int index = -1;            // into the plan's indexes, for a pass over an index;
                               // into its page lists, for the pages of a b-tree
    std::vector<int> indexes;  // the same, for a pass over a table
    std::int64_t weight = 0;   // rough work, to start the largest first
    std::string finding;       // empty: nothing found
    std::uint32_t root = 0;    // read from the file: the b-tree walked
    int list = -1;             // read from the file: the page list the walk fills, or none
    int alias = -1;            // of a table: the column that stands for the rowid, or none
    std::size_t fields = 0;    // of a table: the values of each record its indexes need
    // Read from the file in place of SQLite's quick check of the table: each
    // page checked as SQLite checks a b-tree's, and of a table each record
    // read whole and its NOT NULL columns (place and name) holding a value.
    bool own = false;
    std::vector<std::pair<int, std::string>> not_null = {};
    // Of a walk of a table that followed the copy: the rows whose records
    // are shorter than the table, read by SQL once the copy is closed.
    std::vector<std::int64_t> later = {};
    // Of a WITHOUT ROWID table: its primary key in the plan's indexes (its
    // b-tree is the table's, the key's columns first in each record).
    int pk = -1;
};

// SQLite's quick check of the whole file is one pass on one thread, the
// longest job of all on a big file. It is split instead: PRAGMA
// quick_check(table) for each table (its b-tree and its indexes' whole,
// its records readable, its NOT NULL columns), and what only the whole
// check does: each b-tree's pages listed, the free-list walked,
// and every page of the file found used exactly once.
struct Plan {
    std::vector<IndexPlan> indexes;
    std::vector<Job> jobs;  // in the order their findings are told
    bool split = false;     // the quick check split by table
    std::int64_t page_size = 0, page_count = 0;
    std::vector<std::vector<std::uint32_t>> page_lists;  // of each b-tree, and the free-list
    // The passes read the file's b-trees themselves (see read_from_file),
    // with:
    bool from_file = false;
    std::uint32_t reserved = 0;                 // bytes at the end of each page
    std::map<std::string, std::uint32_t> roots;  // each table's and index's b-tree
};

// The index of the row a list of a table's indexes (name, "unique",
// partial, as pragma_index_list gives them) stands on.
IndexPlan listed_index(const Query& list) {
    IndexPlan ix;
    ix.name = list.text(0);
    ix.unique = sqlite3_column_int(list.st, 1) != 0;
    ix.partial = sqlite3_column_int(list.st, 2) != 0;
    return ix;
}

// A name for the rowid that no column of the table takes, or "".
std::string rowid_name(sqlite3* handle, const std::string& table) {
    std::vector<std::string> columns;
    Query q(handle, "SELECT name FROM pragma_table_xinfo(?)");
    sqlite3_bind_text(q.st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (q.st && sqlite3_step(q.st) == SQLITE_ROW) columns.push_back(q.text(0));
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        bool taken = false;
        for (const std::string& c : columns) taken = taken || same_word(c, name);
        if (!taken) return name;
    }
    return "";
}

std::int64_t single_int(sqlite3* handle, const std::string& sql, const std::string& bind = std::string()) {
    Query q(handle, sql);
    if (!q.st) return -1;
    if (!bind.empty()) sqlite3_bind_text(q.st, 1, bind.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(q.st) == SQLITE_ROW ? sqlite3_column_int64(q.st, 0) : -1;
}

std::string schema_sql(sqlite3* handle, const char* type, const std::string& name) {
    Query q(handle, "SELECT sql FROM sqlite_schema WHERE type = ? AND name = ?");
    sqlite3_bind_text(q.st, 1, type, -1, SQLITE_STATIC);
    sqlite3_bind_text(q.st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    return q.st && sqlite3_step(q.st) == SQLITE_ROW ? q.text(0) : std::string();
}

// True when the pass over the index reads the index b-tree in its own order.
bool plan_reads_index(sqlite3* handle, const std::string& sql, const std::string& index, bool covering) {
    Query q(handle, "EXPLAIN QUERY PLAN " + sql);
    if (!q.st) return false;
    bool uses = false;
    while (sqlite3_step(q.st) == SQLITE_ROW) {
        const std::string detail = q.text(3);
        if (detail.find("TEMP B-TREE") != std::string::npos) return false;
        for (const char* how : {"USING COVERING INDEX ", "USING INDEX "}) {
            if (covering && how[6] == 'I') continue;  // the values must come from the index
            const std::string named = how + index;
            const std::size_t at = detail.find(named);
            const std::size_t end = at + named.size();
            if (at != std::string::npos && (end == detail.size() || detail[end] == ' ')) uses = true;
        }
    }
    return uses;
}

// The collation of that name into out; false for one of the file's own,
// whose order the passes do not know.
bool known_collation(const std::string& name, Coll& out) {
    const auto known = std::find_if(std::begin(kCollations), std::end(kCollations),
                                    [&name](const char* c) { return same_word(name, c); });
    out = static_cast<Coll>(known - std::begin(kCollations));
    return known != std::end(kCollations);
}

// An index's key columns: into ix their collations (SQLite's own only,
// whose order the passes know), orders and places in the table's records
// (-1 for the rowid, which `alias` also stands for), and into columns each
// as SQL names it (rid for the rowid). False for an expression or a
// collation of the file's own.
bool read_keys(sqlite3* handle, const std::string& rid, int alias, IndexPlan& ix, std::vector<std::string>& columns) {
    Query info(handle, "SELECT cid, name, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key ORDER BY seqno");
    sqlite3_bind_text(info.st, 1, ix.name.c_str(), -1, SQLITE_TRANSIENT);
    while (info.st && sqlite3_step(info.st) == SQLITE_ROW) {
        const int cid = sqlite3_column_int(info.st, 0);
        if (cid == -2) return false;  // an expression
        Coll coll = Coll::binary;
        if (!known_collation(info.text(3), coll)) return false;
        ix.coll.push_back(coll);
        ix.desc.push_back(sqlite3_column_int(info.st, 2) != 0);
        ix.key_cids.push_back(cid == alias ? -1 : cid);
        columns.push_back(cid < 0 ? rid : quoted_name(info.text(1)));
    }
    return info.st && !ix.coll.empty();
}

// A partial index's condition (the text after its WHERE) of a shape the
// walk of its table weighs itself: a column of the table whose declared
// type gives it INTEGER affinity, one of = == <> != < <= > >= IS and IS NOT,
// and a whole number (NULL after IS or IS NOT); or length(column) = 0. False
// for anything else, which SQL weighs instead.
bool simple_condition(sqlite3* handle, const std::string& table, int alias, const std::string& text, Condition& out) {
    std::string_view t(text);
    auto skip_space = [&t] {
        while (!t.empty() && (t.front() == ' ' || t.front() == '\n' || t.front() == '\t' || t.front() == '\r'))
            t.remove_prefix(1);
    };
    auto word = [&t] {
        std::size_t n = 0;
        while (n < t.size() && is_word_char(t[n])) ++n;
        const std::string_view w = t.substr(0, n);
        t.remove_prefix(n);
        return w;
    };
    skip_space();
    // A bare name (one in quotes is left to SQL), or length(name).
    if (t.empty() || (t.front() >= '0' && t.front() <= '9')) return false;
    std::string column(word());
    if (column.empty()) return false;
    skip_space();
    bool length = false;
    if (same_word(column, "length") && !t.empty() && t.front() == '(') {
        t.remove_prefix(1);
        skip_space();
        if (t.empty() || (t.front() >= '0' && t.front() <= '9')) return false;
        column = std::string(word());
        skip_space();
        if (column.empty() || t.empty() || t.front() != ')') return false;
        t.remove_prefix(1);
        skip_space();
        length = true;
    }
    using Op = Condition::Op;
    static constexpr std::pair<std::string_view, Op> kSigns[] = {{"==", Op::eq}, {"<>", Op::ne}, {"!=", Op::ne},
                                                                 {"<=", Op::le}, {">=", Op::ge}, {"=", Op::eq},
                                                                 {"<", Op::lt},  {">", Op::gt}};
    bool sign = false;
    for (const auto& [text_of, op] : kSigns) {
        if (t.substr(0, text_of.size()) != text_of) continue;
        out.op = op;
        t.remove_prefix(text_of.size());
        sign = true;
        break;
    }
    if (!sign) {
        if (!same_word(word(), "IS")) return false;
        skip_space();
        const std::string_view before_not = t;
        out.op = Op::is_not;
        if (!same_word(word(), "NOT")) {
            t = before_not;
            out.op = Op::is;
        }
    }
    skip_space();
    const std::string_view before_null = t;
    out.null = same_word(word(), "NULL");
    if (out.null && sign) return false;
    if (!out.null) {
        t = before_null;
        bool negative = false;
        if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
            negative = t.front() == '-';
            t.remove_prefix(1);
        }
        const std::string_view digits = word();
        if (digits.empty() || digits.size() > 18 ||
            !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            return false;
        std::int64_t value = 0;
        for (const char ch : digits) value = value * 10 + (ch - '0');
        out.value = negative ? -value : value;
    }
    skip_space();
    if (!t.empty()) return false;
    if (length) {
        if (out.null || out.op != Op::eq || out.value != 0) return false;
        out.op = Op::empty;
    }
    Query info(handle, "SELECT cid, name, upper(type) FROM pragma_table_info(?)");
    sqlite3_bind_text(info.st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (info.st && sqlite3_step(info.st) == SQLITE_ROW) {
        if (!same_word(column, info.text(1))) continue;
        if (!length && info.text(2).find("INT") == std::string::npos) return false;
        const int cid = sqlite3_column_int(info.st, 0);
        out.cid = cid == alias ? -1 : cid;
        return true;
    }
    return false;
}

// The passes over a table (SELECT ... NOT INDEXED) for the indexes `chosen`
// of `indexes` (numbered from `base` in the plan), each with its key
// columns and rowid in `keys` and a partial index's condition in
// `conditions`. The table is read once for each group of three indexes: a
// pass for all of a table of many indexes would take the longest of all
// the jobs. False when a pass cannot be prepared.
bool add_table_sides(sqlite3* handle, const std::string& table, std::int64_t rows, const std::vector<std::size_t>& chosen,
                     std::vector<IndexPlan>& indexes, const std::vector<std::vector<std::string>>& keys,
                     const std::vector<std::string>& conditions, std::size_t base, std::vector<Job>& jobs) {
    constexpr std::size_t kIndexesPerPass = 3;
    for (std::size_t first = 0; first < chosen.size(); first += kIndexesPerPass) {
        const std::size_t end = std::min(chosen.size(), first + kIndexesPerPass);
        // Each column (or condition) is read once.
        std::vector<std::string> items;
        auto item = [&items](const std::string& expr) {
            const auto at = std::find(items.begin(), items.end(), expr);
            if (at != items.end()) return static_cast<int>(at - items.begin());
            items.push_back(expr);
            return static_cast<int>(items.size() - 1);
        };
        Job table_side{JobKind::table_side, {}, -1, {}, rows * static_cast<std::int64_t>(1 + end - first) / 2, {}};
        for (std::size_t c = first; c < end; ++c) {
            const std::size_t i = chosen[c];
            for (const std::string& k : keys[i]) indexes[i].table_columns.push_back(item(k));
            if (!conditions[i].empty()) indexes[i].condition_column = item(conditions[i]);
            table_side.indexes.push_back(static_cast<int>(base + i));
        }
        std::string select;
        for (const std::string& it : items) select += (select.empty() ? "" : ", ") + it;
        table_side.sql = "SELECT " + select + " FROM " + quoted_name(table) + " NOT INDEXED";
        Query check(handle, table_side.sql);
        if (!check.st) return false;
        jobs.push_back(std::move(table_side));
    }
    return true;
}

// The passes of one table's indexes, added to the plan; false (nothing
// added) when the table needs SQLite's own check instead.
bool plan_table_passes(sqlite3* handle, const std::string& table, std::int64_t rows, bool dbstat, Plan& plan) {
    const std::string rid = rowid_name(handle, table);
    if (rid.empty()) return false;
    std::vector<IndexPlan> indexes;
    std::vector<Job> jobs;
    std::vector<std::vector<std::string>> keys;  // of each index, for the table pass: its columns and the rowid
    std::vector<std::string> conditions;         // of each index: a partial index's condition, or ""
    Query list(handle, "SELECT name, \"unique\", partial FROM pragma_index_list(?)");
    sqlite3_bind_text(list.st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (list.st && sqlite3_step(list.st) == SQLITE_ROW) {
        IndexPlan ix = listed_index(list);
        std::string columns, order;
        keys.emplace_back();
        conditions.emplace_back();
        if (!read_keys(handle, rid, -1, ix, keys.back())) return false;
        for (std::size_t k = 0; k < ix.coll.size(); ++k) {
            columns += keys.back()[k] + ", ";
            order += keys.back()[k] + " COLLATE " + kCollations[static_cast<int>(ix.coll[k])] +
                     (ix.desc[k] ? " DESC, " : ", ");
        }
        columns += rid;
        keys.back().push_back(rid);
        order += rid;
        std::string where;
        if (ix.partial) {
            std::string condition;
            if (!dbstat || !partial_condition(schema_sql(handle, "index", ix.name), condition)) return false;
            where = " WHERE (" + condition + ")";
            conditions.back() = "(" + condition + ")";
        }
        const std::string from = " FROM " + quoted_name(table);
        Job index_side{JobKind::index_side,
                       "SELECT " + columns + from + " INDEXED BY " + quoted_name(ix.name) + where + " ORDER BY " + order,
                       static_cast<int>(plan.indexes.size() + indexes.size()), {}, rows, {}};
        // A partial index's condition may need the table's row: its pass
        // then reads each entry's values from the index and the condition
        // from the row.
        if (!plan_reads_index(handle, index_side.sql, ix.name, !ix.partial)) return false;
        jobs.push_back(std::move(index_side));
        indexes.push_back(std::move(ix));
    }
    if (!list.st) return false;
    std::vector<std::size_t> all(indexes.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    if (!add_table_sides(handle, table, rows, all, indexes, keys, conditions, plan.indexes.size(), jobs)) return false;
    for (auto& ix : indexes) plan.indexes.push_back(std::move(ix));
    for (auto& job : jobs) plan.jobs.push_back(std::move(job));
    return true;
}

// The passes of one table's indexes read from the file, added to the plan:
// a walk of each index's b-tree, and one walk of the table's for all its
// indexes but the partial ones whose conditions only SQL can weigh (see
// simple_condition: their rows are read by a pass over the table, as
// above). With own set the walks
// also do SQLite's quick check of the table (see Job::own), and the table
// is walked even with no index. False (nothing added) when the table is of
// a kind the walks do not read.
bool plan_tree_passes(sqlite3* handle, const std::string& table, std::int64_t rows, Plan& plan, bool own) {
    const std::string rid = rowid_name(handle, table);
    const auto table_root = plan.roots.find(table);
    if (!plan.from_file || rid.empty() || table_root == plan.roots.end()) return false;
    // The INTEGER PRIMARY KEY column is the rowid; its place in each record
    // holds NULL. (Declared DESC it would be a column of its own.)
    int alias = -1, keys_of_pk = 0;
    {
        Query info(handle, "SELECT cid, type FROM pragma_table_info(?) WHERE pk > 0");
        sqlite3_bind_text(info.st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (info.st && sqlite3_step(info.st) == SQLITE_ROW) {
            ++keys_of_pk;
            if (same_word(info.text(1), "INTEGER")) alias = sqlite3_column_int(info.st, 0);
        }
        if (!info.st) return false;
        if (keys_of_pk != 1) alias = -1;
        if (alias >= 0 && has_keyword(schema_sql(handle, "table", table), "DESC")) return false;
    }
    std::vector<std::pair<int, std::string>> not_null;  // but the rowid's column, which the record keeps NULL
    if (own) {
        Query info(handle, "SELECT cid, name FROM pragma_table_info(?) WHERE \"notnull\"");
        sqlite3_bind_text(info.st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (info.st && sqlite3_step(info.st) == SQLITE_ROW)
            if (sqlite3_column_int(info.st, 0) != alias)
                not_null.emplace_back(sqlite3_column_int(info.st, 0), table + "." + info.text(1));
        if (!info.st) return false;
    }
    std::vector<IndexPlan> indexes;
    std::vector<std::vector<std::string>> keys;  // of each index, for a pass by SQL: its columns and the rowid
    std::vector<std::string> conditions;         // of each index: a partial index's condition, or ""
    Query list(handle, "SELECT name, \"unique\", partial FROM pragma_index_list(?)");
    sqlite3_bind_text(list.st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (list.st && sqlite3_step(list.st) == SQLITE_ROW) {
        IndexPlan ix = listed_index(list);
        const auto root = plan.roots.find(ix.name);
        if (root == plan.roots.end()) return false;
        ix.root = root->second;
        keys.emplace_back();
        conditions.emplace_back();
        if (!read_keys(handle, rid, alias, ix, keys.back())) return false;
        keys.back().push_back(rid);
        if (ix.partial) {
            std::string condition;
            if (!partial_condition(schema_sql(handle, "index", ix.name), condition)) return false;
            conditions.back() = "(" + condition + ")";
        }
        indexes.push_back(std::move(ix));
    }
    if (!list.st) return false;
    const std::size_t base = plan.indexes.size();
    std::vector<Job> jobs;
    std::vector<std::size_t> partial;
    Job rows_walk{JobKind::tree_table, {}, -1, {}, rows, {}};
    rows_walk.root = table_root->second;
    rows_walk.alias = alias;
    rows_walk.own = own;
    rows_walk.not_null = std::move(not_null);
    std::vector<std::string> items;  // for a record shorter than its table (see run_tree_table)
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        jobs.push_back({JobKind::tree_index, {}, static_cast<int>(base + i), {}, rows / 2, {}});
        jobs.back().root = indexes[i].root;
        jobs.back().own = own;
        if (indexes[i].partial &&
            !simple_condition(handle, table, alias, conditions[i].substr(1, conditions[i].size() - 2),
                              indexes[i].condition)) {
            partial.push_back(i);
            continue;
        }
        rows_walk.indexes.push_back(static_cast<int>(base + i));
        auto item = [&items](const std::string& expr) {
            auto at = std::find(items.begin(), items.end(), expr);
            if (at == items.end()) at = items.insert(items.end(), expr);
            return static_cast<int>(at - items.begin());
        };
        for (const int cid : indexes[i].key_cids)
            rows_walk.fields = std::max(rows_walk.fields, static_cast<std::size_t>(cid + 1));
        for (const std::string& k : keys[i]) indexes[i].table_columns.push_back(item(k));
        if (indexes[i].partial) {
            rows_walk.fields = std::max(rows_walk.fields, static_cast<std::size_t>(indexes[i].condition.cid + 1));
            indexes[i].condition_column = item(conditions[i]);  // for a row read by SQL
        }
    }
    if (!rows_walk.indexes.empty()) {
        std::string select;
        for (const std::string& it : items) select += (select.empty() ? "" : ", ") + it;
        rows_walk.sql = "SELECT " + select + " FROM " + quoted_name(table) + " WHERE " + rid + " = ?";
        if (!Query(handle, rows_walk.sql).st) return false;
    }
    if (!rows_walk.indexes.empty() || own) jobs.push_back(std::move(rows_walk));
    if (!add_table_sides(handle, table, rows, partial, indexes, keys, conditions, base, jobs)) return false;
    for (auto& ix : indexes) plan.indexes.push_back(std::move(ix));
    for (auto& job : jobs) plan.jobs.push_back(std::move(job));
    return true;
}

// The passes of a WITHOUT ROWID table read from the file, added to the
// plan; they also do SQLite's quick check of the table (see Job::own). The
// table's b-tree is its primary key's index holding every column: one walk
// reads it, each record whole, its NOT NULL columns holding a value and its
// keys each after the one before, and folds each record for the table's
// other indexes; a walk of each of those reads its entries. False (nothing
// added) when a column left out of a short record could stand for anything
// but NULL (a default), or an index is of a kind the walks do not read.
bool plan_without_rowid_passes(sqlite3* handle, const std::string& table, Plan& plan) {
    const auto table_root = plan.roots.find(table);
    if (!plan.from_file || table_root == plan.roots.end()) return false;
    IndexPlan pk;
    pk.unique = true;
    pk.rowid_tail = false;
    {
        Query q(handle, "SELECT name FROM pragma_index_list(?) WHERE origin = 'pk'");
        sqlite3_bind_text(q.st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        if (!q.st || sqlite3_step(q.st) != SQLITE_ROW) return false;
        pk.name = q.text(0);
    }
    // Each column's place in the records: the primary key's index lists
    // them in that order.
    std::map<int, int> place;
    std::vector<std::pair<int, std::string>> not_null;
    {
        Query q(handle, "SELECT x.cid, x.key, x.\"desc\", x.coll, c.name, c.\"notnull\", c.dflt_value IS NULL "
                        "FROM pragma_index_xinfo(?1) x LEFT JOIN pragma_table_info(?2) c ON c.cid = x.cid ORDER BY x.seqno");
        sqlite3_bind_text(q.st, 1, pk.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(q.st, 2, table.c_str(), -1, SQLITE_TRANSIENT);
        while (q.st && sqlite3_step(q.st) == SQLITE_ROW) {
            const int cid = sqlite3_column_int(q.st, 0);
            if (cid < 0 || sqlite3_column_type(q.st, 4) == SQLITE_NULL || place.count(cid)) return false;
            const int at = static_cast<int>(place.size());
            place[cid] = at;
            if (sqlite3_column_int(q.st, 1) != 0) {
                Coll c = Coll::binary;
                if (!known_collation(q.text(3), c) || static_cast<int>(pk.coll.size()) != at) return false;
                pk.coll.push_back(c);
                pk.desc.push_back(sqlite3_column_int(q.st, 2) != 0);
            } else if (sqlite3_column_int(q.st, 6) == 0) {
                return false;  // a default a short record would leave out
            }
            if (sqlite3_column_int(q.st, 5) != 0) not_null.emplace_back(at, table + "." + q.text(4));
        }
        if (!q.st || pk.coll.empty() ||
            static_cast<std::int64_t>(place.size()) !=
                single_int(handle, "SELECT count(*) FROM pragma_table_xinfo(?)", table))
            return false;
    }
    std::vector<IndexPlan> indexes;
    Query list(handle, "SELECT name, \"unique\", partial FROM pragma_index_list(?) WHERE origin <> 'pk'");
    sqlite3_bind_text(list.st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (list.st && sqlite3_step(list.st) == SQLITE_ROW) {
        IndexPlan ix = listed_index(list);
        ix.rowid_tail = false;
        const auto root = plan.roots.find(ix.name);
        if (root == plan.roots.end()) return false;
        ix.root = root->second;
        Query info(handle, "SELECT cid, key, \"desc\", coll FROM pragma_index_xinfo(?) ORDER BY seqno");
        sqlite3_bind_text(info.st, 1, ix.name.c_str(), -1, SQLITE_TRANSIENT);
        while (info.st && sqlite3_step(info.st) == SQLITE_ROW) {
            const auto at = place.find(sqlite3_column_int(info.st, 0));
            Coll c = Coll::binary;
            if (at == place.end() || !known_collation(info.text(3), c)) return false;  // an expression, or a collation of the file's own
            const bool key = sqlite3_column_int(info.st, 1) != 0;
            if (key && !ix.tail_coll.empty()) return false;
            (key ? ix.coll : ix.tail_coll).push_back(c);
            (key ? ix.desc : ix.tail_desc).push_back(sqlite3_column_int(info.st, 2) != 0);
            ix.key_cids.push_back(at->second);
        }
        if (!info.st || ix.coll.empty()) return false;
        if (ix.partial) {
            std::string condition;
            if (!partial_condition(schema_sql(handle, "index", ix.name), condition) ||
                !simple_condition(handle, table, -3, condition, ix.condition))
                return false;
            const auto at = place.find(ix.condition.cid);
            if (at == place.end()) return false;
            ix.condition.cid = at->second;
        }
        indexes.push_back(std::move(ix));
    }
    if (!list.st) return false;
    // Rows, to start the largest walks first.
    const std::int64_t rows = std::max<std::int64_t>(1, single_int(handle, "SELECT count(*) FROM " + quoted_name(table)));
    const auto base = static_cast<int>(plan.indexes.size());
    Job rows_walk{JobKind::tree_table, {}, -1, {}, rows * 2, {}};
    rows_walk.root = table_root->second;
    rows_walk.own = true;
    rows_walk.not_null = std::move(not_null);
    rows_walk.pk = base;
    rows_walk.fields = place.size();
    plan.indexes.push_back(std::move(pk));
    for (auto& ix : indexes) {
        const int at = static_cast<int>(plan.indexes.size());
        plan.jobs.push_back({JobKind::tree_index, {}, at, {}, rows / 2, {}});
        plan.jobs.back().root = ix.root;
        plan.jobs.back().own = true;
        rows_walk.indexes.push_back(at);
        plan.indexes.push_back(std::move(ix));
    }
    plan.jobs.push_back(std::move(rows_walk));
    return true;
}

// Whether the passes read the file's b-trees themselves: a file in UTF-8
// (the order of text under NOCASE and RTRIM is taken byte by byte), with
// no pages in a write-ahead log, whose pages are all there; with the root
// page of each b-tree.
// With source set, handle is the connection the copy is made from, inside
// the read transaction the copy is made of.
void read_from_file(sqlite3* handle, Plan& plan, bool source) {
    unsigned char header[100] = {};
    if (source) {
        int reserved = -1;  // asks without setting
        if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved) != SQLITE_OK || reserved < 0 ||
            reserved > 255)
            return;
        header[20] = static_cast<unsigned char>(reserved);
    } else {
        std::ifstream file(sqlite3_db_filename(handle, "main"), std::ios::binary);
        file.read(reinterpret_cast<char*>(header), sizeof header);
        if (!file) return;
        file.seekg(0, std::ios::end);
        if (static_cast<std::int64_t>(file.tellg()) < plan.page_size * plan.page_count) return;
    }
    // A file in WAL mode may hold pages in its log newer than its own.
    std::error_code no_log;
    const std::string log = std::string(sqlite3_db_filename(handle, "main")) + "-wal";
    if (!source && (header[18] != 1 || header[19] != 1) && std::filesystem::file_size(log, no_log) > 0 && !no_log) return;
    plan.reserved = header[20];
    Query encoding(handle, "PRAGMA encoding");
    if (!encoding.st || sqlite3_step(encoding.st) != SQLITE_ROW || encoding.text(0) != "UTF-8") return;
    if (plan.page_size < 512 || plan.page_size > 65536 || plan.page_count <= 0 || plan.page_count > UINT32_MAX ||
        plan.page_size - static_cast<std::int64_t>(plan.reserved) < 480)
        return;
    Query roots(handle, "SELECT name, rootpage FROM sqlite_schema WHERE rootpage > 0");
    while (roots.st && sqlite3_step(roots.st) == SQLITE_ROW)
        plan.roots[roots.text(0)] = static_cast<std::uint32_t>(sqlite3_column_int64(roots.st, 1));
    plan.from_file = roots.st != nullptr;
}

// The plan of the full check, or with full unset of the quick one (SQLite's
// quick check alone); with split set, SQLite's quick check is split by table.
// With source set, planned on the connection a copy is made from (see
// read_from_file).
Plan make_plan(sqlite3* handle, bool full, bool split, bool source = false) {
    Plan plan;
    plan.jobs.push_back({JobKind::pragma, "PRAGMA quick_check", -1, {}, INT64_MAX, {}});
    struct Table {
        std::string name;
        bool plain;
        bool without_rowid;  // and not STRICT
    };
    std::vector<Table> tables;
    {
        Query q(handle, "SELECT name, type = 'table' AND NOT wr AND NOT strict, type = 'table' AND wr AND NOT strict "
                        "FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', 'shadow') ORDER BY name");
        while (q.st && sqlite3_step(q.st) == SQLITE_ROW)
            tables.push_back({q.text(0), sqlite3_column_int(q.st, 1) != 0, sqlite3_column_int(q.st, 2) != 0});
        if (!q.st) {
            // No list of tables to go by: SQLite's whole check.
            if (full) plan.jobs.front().sql = "PRAGMA integrity_check";
            return plan;
        }
    }
    // The pages of an auto-vacuum file also hold maps of the others: it
    // keeps SQLite's whole quick check.
    plan.page_size = single_int(handle, "PRAGMA page_size");
    plan.page_count = single_int(handle, "PRAGMA page_count");
    read_from_file(handle, plan, source);
    // Otherwise a partial index's entries and the pages of each b-tree are
    // counted with SQLite's dbstat table, when the library has it.
    const bool dbstat = Query(handle, "SELECT pageno FROM dbstat LIMIT 0").st != nullptr;
    // The full check of a file whose b-trees the walks read does SQLite's
    // quick check itself, in the same walks: each page is read once.
    plan.split = (split || (full && plan.from_file)) && (dbstat || plan.from_file) &&
                 single_int(handle, "PRAGMA auto_vacuum") == 0 && plan.page_size >= 512 && plan.page_count > 0;
    const bool own = full && plan.split && plan.from_file;
    if (plan.split) plan.jobs.clear();
    std::vector<std::pair<std::string, std::int64_t>> table_rows;  // of each table
    for (const Table& t : tables) {
        const std::int64_t indexes = single_int(handle, "SELECT count(*) FROM pragma_index_list(?)", t.name);
        const bool checks = has_keyword(schema_sql(handle, "table", t.name), "CHECK");
        const std::string rid = rowid_name(handle, t.name);
        std::int64_t rows = 1000;
        if (t.plain && !rid.empty())
            rows = std::max<std::int64_t>(1, single_int(handle, "SELECT max(" + rid + ") FROM " + quoted_name(t.name)));
        table_rows.emplace_back(t.name, rows);
        const bool generated =
            single_int(handle, "SELECT count(*) FROM pragma_table_xinfo(?) WHERE hidden IN (2, 3)", t.name) != 0;
        if (own && t.plain && !checks && !generated && plan_tree_passes(handle, t.name, rows, plan, true)) continue;
        if (own && t.without_rowid && !checks && !generated && plan_without_rowid_passes(handle, t.name, plan)) continue;
        if (!full || (indexes == 0 && !checks) ||
            (t.plain && !checks && !generated &&
             (plan_tree_passes(handle, t.name, rows, plan, false) ||
              plan_table_passes(handle, t.name, rows, dbstat, plan)))) {
            if (plan.split)
                plan.jobs.push_back({JobKind::pragma, "PRAGMA quick_check(" + quoted_text(t.name) + ")", -1, {},
                                     rows * (1 + std::max<std::int64_t>(indexes, 0)), {}});
            continue;
        }
        plan.jobs.push_back({JobKind::pragma, "PRAGMA integrity_check(" + quoted_text(t.name) + ")", -1, {},
                             rows * (2 + 6 * std::max<std::int64_t>(indexes, 0)), {}});
    }
    if (!plan.split) return plan;
    // Each b-tree's pages: listed by the walk that reads it anyway, or by a
    // walk of its own (dbstat when the passes do not read the file).
    std::map<std::uint32_t, std::size_t> walks;  // a walk's b-tree, and its job
    for (std::size_t j = 0; j < plan.jobs.size(); ++j)
        if (plan.jobs[j].kind == JobKind::tree_index || plan.jobs[j].kind == JobKind::tree_table)
            walks[plan.jobs[j].root] = j;
    Query trees(handle, "SELECT name, tbl_name, rootpage FROM sqlite_schema WHERE rootpage > 0 "
                        "UNION ALL SELECT 'sqlite_schema', 'sqlite_schema', 1");
    while (trees.st && sqlite3_step(trees.st) == SQLITE_ROW) {
        const std::string table = trees.text(1);
        std::int64_t rows = 1000;
        for (const auto& [name, n] : table_rows)
            if (name == table) rows = n;
        const auto root = static_cast<std::uint32_t>(sqlite3_column_int64(trees.st, 2));
        if (plan.from_file) {
            const int list = static_cast<int>(plan.page_lists.size());
            plan.page_lists.emplace_back();
            if (const auto walk = walks.find(root); walk != walks.end()) {
                plan.jobs[walk->second].list = list;
                walks.erase(walk);
                continue;
            }
            plan.jobs.push_back({JobKind::tree_pages, {}, -1, {}, rows / 8, {}});
            plan.jobs.back().root = root;
            plan.jobs.back().list = list;
            plan.jobs.back().own = own;
            continue;
        }
        plan.jobs.push_back({JobKind::pages, "SELECT pageno FROM dbstat WHERE name = " + quoted_text(trees.text(0)),
                             static_cast<int>(plan.page_lists.size()), {}, rows / 4, {}});
        plan.page_lists.emplace_back();
    }
    plan.jobs.push_back({JobKind::free_pages, {}, static_cast<int>(plan.page_lists.size()), {}, 0, {}});
    plan.page_lists.emplace_back();
    if (!trees.st) plan.jobs.push_back({JobKind::pragma, "PRAGMA quick_check", -1, {}, INT64_MAX, {}});
    return plan;
}

// ---- running the jobs ----

// True when a condition's value admits a row, as WHERE takes it.
bool admits(sqlite3_stmt* st, int column) {
    return sqlite3_column_type(st, column) != SQLITE_NULL && sqlite3_column_double(st, column) != 0.0;
}

void run_table_side(sqlite3* handle, Job& job, Plan& plan) {
    Query q(handle, job.sql);
    if (!q.st) {
        job.finding = db_error_text(handle);
        return;
    }
    std::vector<IndexPlan*> indexes;
    for (const int i : job.indexes) indexes.push_back(&plan.indexes[static_cast<std::size_t>(i)]);
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
        for (IndexPlan* ix : indexes) {
            if (ix->condition_column >= 0 && !admits(q.st, ix->condition_column)) continue;
            std::uint64_t h = 0x243f6a8885a308d3ULL;
            for (const int c : ix->table_columns) h = hash_column(q.st, c, h);
            ix->table_side.add(h);
        }
    }
    if (rc != SQLITE_DONE) job.finding = db_error_text(handle);
}

void run_index_side(sqlite3* handle, Job& job, IndexPlan& ix) {
    Query q(handle, job.sql);
    if (!q.st) {
        job.finding = db_error_text(handle);
        return;
    }
    const int keys = static_cast<int>(ix.coll.size());
    const int n = keys + 1;  // the key columns, then the rowid
    std::vector<Value> previous(static_cast<std::size_t>(n)), current(static_cast<std::size_t>(n));
    bool first = true;
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
        std::uint64_t h = 0x243f6a8885a308d3ULL;
        for (int c = 0; c < n; ++c) {
            Value& v = current[static_cast<std::size_t>(c)];
            read_value(q.st, c, v);
            h = hash_value(v, h);
        }
        ix.index_side.add(h);
        if (!first) {
            int order = 0;
            bool has_null = false;
            for (int c = 0; c < keys && order == 0; ++c) {
                const auto k = static_cast<std::size_t>(c);
                order = compare_values(previous[k], current[k], ix.coll[k]);
                if (ix.desc[k]) order = -order;
            }
            for (int c = 0; c < keys; ++c) has_null = has_null || current[static_cast<std::size_t>(c)].type == SQLITE_NULL;
            const auto r = static_cast<std::size_t>(keys);
            if (order == 0 && ix.unique && !has_null) {
                job.finding = "non-unique entry in index " + ix.name;
                return;
            }
            if (order > 0 || (order == 0 && compare_values(previous[r], current[r], Coll::binary) >= 0)) {
                job.finding = "index " + ix.name + " is out of order at row " +
                              std::to_string(sqlite3_column_int64(q.st, keys));
                return;
            }
        }
        first = false;
        std::swap(previous, current);
    }
    if (rc != SQLITE_DONE) {
        job.finding = db_error_text(handle);
        return;
    }
    // A partial index's pass reads only the entries whose rows meet its
    // condition: the b-tree's own count shows any other.
    if (ix.partial)
        ix.entries = single_int(handle, "SELECT ncell FROM dbstat WHERE name = ? AND aggregate = 1", ix.name);
}

void run_pages(sqlite3* handle, Job& job, Plan& plan) {
    Query q(handle, job.sql);
    if (!q.st) {
        job.finding = db_error_text(handle);
        return;
    }
    std::vector<std::uint32_t>& pages = plan.page_lists[static_cast<std::size_t>(job.index)];
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) pages.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(q.st, 0)));
    if (rc != SQLITE_DONE) job.finding = db_error_text(handle);
}

std::uint32_t big_endian(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The free-list's pages, read from the file: a chain of trunk pages, each
// naming the next trunk and its leaves. Its length must be the header's.
void run_free_pages(const std::string& path, Job& job, Plan& plan) {
    std::ifstream file(path, std::ios::binary);
    const auto size = static_cast<std::size_t>(plan.page_size);
    std::vector<unsigned char> page(size);
    auto read_page = [&](std::uint32_t number) {
        file.seekg(static_cast<std::streamoff>(number - 1) * plan.page_size);
        file.read(reinterpret_cast<char*>(page.data()), plan.page_size);
        return static_cast<bool>(file);
    };
    if (!read_page(1)) {
        job.finding = "cannot read the copy";
        return;
    }
    std::uint32_t trunk = big_endian(&page[32]);
    const std::uint32_t expected = big_endian(&page[36]);
    std::vector<std::uint32_t>& pages = plan.page_lists[static_cast<std::size_t>(job.index)];
    while (trunk != 0) {
        if (trunk > plan.page_count || pages.size() > static_cast<std::size_t>(plan.page_count)) {
            job.finding = "Main freelist: invalid page number " + std::to_string(trunk);
            return;
        }
        pages.push_back(trunk);
        if (!read_page(trunk)) {
            job.finding = "Main freelist: failed to get page " + std::to_string(trunk);
            return;
        }
        const std::uint32_t leaves = big_endian(&page[4]);
        if (leaves > size / 4 - 2) {
            job.finding = "freelist leaf count too big on page " + std::to_string(trunk);
            return;
        }
        for (std::uint32_t i = 0; i < leaves; ++i) pages.push_back(big_endian(&page[8 + 4 * i]));
        trunk = big_endian(&page[0]);
    }
    if (pages.size() != expected)
        job.finding = "Main freelist: size is " + std::to_string(pages.size()) + " but should be " + std::to_string(expected);
}

// ---- passes that read the file's b-trees ----

// The page list a walk fills: the plan's, or one thrown away.
std::vector<std::uint32_t>& walk_list(Plan& plan, const Job& job, std::vector<std::uint32_t>& spare) {
    return job.list >= 0 ? plan.page_lists[static_cast<std::size_t>(job.list)] : spare;
}

// The order of two entries by their values from `from` on, each under its
// collation and order (the first that differ decides).
int compare_entries(const std::vector<RecordValue>& a, const std::vector<RecordValue>& b, std::size_t from,
                    const std::vector<Coll>& coll, const std::vector<bool>& desc) {
    for (std::size_t k = 0; k < coll.size(); ++k) {
        const int order = compare_values(a[from + k], b[from + k], coll[k]);
        if (order != 0) return desc[k] ? -order : order;
    }
    return 0;
}

// The entry a walk reads now and the one before it, each decoded from its
// own copy of its bytes (a walk moves on from the page an entry lies on).
struct EntryPair {
    std::vector<unsigned char> held[2];
    std::vector<RecordValue> values[2];
    int now = 0;
    bool first = true;
    // The entry's first `most` values into current(); false when malformed
    // (see decode_record).
    bool read(const TreeEntry& entry, std::size_t most, bool whole) {
        held[now].assign(entry.data, entry.data + entry.size);
        return decode_record(held[now].data(), held[now].size(), most, values[now], whole);
    }
    std::vector<RecordValue>& current() { return values[now]; }
    // The entry before, or null for the first.
    const std::vector<RecordValue>* previous() const { return first ? nullptr : &values[1 - now]; }
    void next() {
        first = false;
        now = 1 - now;
    }
};

// An index's entries in the order of its b-tree: each folded as the pass
// over its table folds its row, each in order after the one before it.
void run_tree_index(const PageFile& file, Job& job, Plan& plan, const std::atomic<bool>& stop) {
    IndexPlan& ix = plan.indexes[static_cast<std::size_t>(job.index)];
    std::vector<std::uint32_t> spare;
    TreeWalk walk(file, walk_list(plan, job, spare), stop);
    if (job.own) walk.check_pages();
    const std::size_t keys = ix.coll.size();
    const std::size_t tail = ix.rowid_tail ? 1 : ix.tail_coll.size();
    EntryPair pair;
    job.finding = walk.walk(job.root, false, [&](const TreeEntry& entry) -> std::string {
        std::vector<RecordValue>& current = pair.current();
        if (!pair.read(entry, keys + tail + 1, false) || current.size() != keys + tail ||
            (ix.rowid_tail && current[keys].type != SQLITE_INTEGER))
            return "malformed entry in index " + ix.name;
        std::uint64_t h = 0x243f6a8885a308d3ULL;
        for (const RecordValue& v : current) h = hash_value(v, h);
        ix.index_side.add(h);
        if (const std::vector<RecordValue>* before = pair.previous()) {
            const std::vector<RecordValue>& previous = *before;
            const int order = compare_entries(previous, current, 0, ix.coll, ix.desc);
            bool has_null = false;
            for (std::size_t k = 0; k < keys; ++k) has_null = has_null || current[k].type == SQLITE_NULL;
            if (order == 0 && ix.unique && !has_null) return "non-unique entry in index " + ix.name;
            if (ix.rowid_tail) {
                if (order > 0 || (order == 0 && previous[keys].i >= current[keys].i))
                    return "index " + ix.name + " is out of order at row " + std::to_string(current[keys].i);
            } else if (order > 0 || (order == 0 && compare_entries(previous, current, keys, ix.tail_coll, ix.tail_desc) >= 0)) {
                return "index " + ix.name + " is out of order";
            }
        }
        pair.next();
        return {};
    });
    // The walk reads every entry of the b-tree, a partial index's too.
    if (ix.partial) ix.entries = ix.index_side.count;
}

// The records of a WITHOUT ROWID table in the order of its b-tree, each
// read whole, its NOT NULL columns holding a value (a column a short record
// leaves out holds NULL), its primary key after the one before, and folded
// for each of the table's other indexes as the index's entry for it would be.
void run_tree_without_rowid(const PageFile& file, Job& job, Plan& plan, const std::atomic<bool>& stop) {
    const IndexPlan& pk = plan.indexes[static_cast<std::size_t>(job.pk)];
    std::vector<IndexPlan*> indexes;
    for (const int i : job.indexes) indexes.push_back(&plan.indexes[static_cast<std::size_t>(i)]);
    std::vector<std::uint32_t> spare;
    TreeWalk walk(file, walk_list(plan, job, spare), stop);
    walk.check_pages();
    EntryPair pair;
    job.finding = walk.walk(job.root, false, [&](const TreeEntry& entry) -> std::string {
        std::vector<RecordValue>& current = pair.current();
        if (!pair.read(entry, job.fields, true)) return "malformed record in " + pk.name;
        current.resize(job.fields);
        for (const auto& [at, name] : job.not_null)
            if (current[static_cast<std::size_t>(at)].type == SQLITE_NULL) return "NULL value in " + name;
        if (const std::vector<RecordValue>* previous = pair.previous()) {
            const int order = compare_entries(*previous, current, 0, pk.coll, pk.desc);
            if (order == 0) return "non-unique entry in index " + pk.name;
            if (order > 0) return "index " + pk.name + " is out of order";
        }
        for (IndexPlan* ix : indexes) {
            if (ix->condition.cid != -2 && !meets(ix->condition, current[static_cast<std::size_t>(ix->condition.cid)]))
                continue;
            std::uint64_t h = 0x243f6a8885a308d3ULL;
            for (const int at : ix->key_cids) h = hash_value(current[static_cast<std::size_t>(at)], h);
            ix->table_side.add(h);
        }
        pair.next();
        return {};
    });
}

// A row read by SQL (the statement reads the columns of the table pass by
// rowid), folded for each index.
std::string fold_row_by_sql(sqlite3_stmt* st, std::int64_t rowid, const std::vector<IndexPlan*>& indexes) {
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, rowid);
    if (sqlite3_step(st) != SQLITE_ROW) return "row " + std::to_string(rowid) + " cannot be read";
    for (IndexPlan* ix : indexes) {
        if (ix->condition_column >= 0 && !admits(st, ix->condition_column)) continue;
        std::uint64_t h = 0x243f6a8885a308d3ULL;
        for (const int c : ix->table_columns) h = hash_column(st, c, h);
        ix->table_side.add(h);
    }
    return {};
}

// A table's rows, each folded for every index (but the partial ones) as
// the index's entry for the row would be: its key values and its rowid.
void run_tree_table(sqlite3* handle, const PageFile& file, Job& job, Plan& plan, const std::atomic<bool>& stop) {
    std::vector<IndexPlan*> indexes;
    for (const int i : job.indexes) indexes.push_back(&plan.indexes[static_cast<std::size_t>(i)]);
    std::vector<std::uint32_t> spare;
    TreeWalk walk(file, walk_list(plan, job, spare), stop);
    if (job.own) walk.check_pages();
    std::size_t most = job.fields;
    for (const auto& [cid, name] : job.not_null) most = std::max(most, static_cast<std::size_t>(cid + 1));
    std::vector<RecordValue> values;
    // A record written before its table had its last columns keeps their
    // default values out of the file: SQL reads that row.
    std::unique_ptr<Query> by_rowid;
    job.finding = walk.walk(job.root, true, [&](const TreeEntry& entry) -> std::string {
        if (!decode_record(entry.data, entry.size, most, values, job.own))
            return "malformed record of rowid " + std::to_string(entry.rowid);
        // A column past the end of a short record holds its default.
        for (const auto& [cid, name] : job.not_null)
            if (static_cast<std::size_t>(cid) < values.size() && values[static_cast<std::size_t>(cid)].type == SQLITE_NULL)
                return "NULL value in " + name;
        RecordValue rowid;
        rowid.type = SQLITE_INTEGER;
        rowid.i = entry.rowid;
        if (values.size() >= job.fields) {
            for (IndexPlan* ix : indexes) {
                if (ix->condition.cid != -2 &&
                    !meets(ix->condition, ix->condition.cid < 0 ? rowid : values[static_cast<std::size_t>(ix->condition.cid)]))
                    continue;
                std::uint64_t h = 0x243f6a8885a308d3ULL;
                for (const int cid : ix->key_cids)
                    h = hash_value(cid < 0 ? rowid : values[static_cast<std::size_t>(cid)], h);
                ix->table_side.add(hash_value(rowid, h));
            }
            return {};
        }
        // A copy still being written has no SQL to read it by: later.
        if (!handle) {
            job.later.push_back(entry.rowid);
            return {};
        }
        if (!by_rowid) by_rowid = std::make_unique<Query>(handle, job.sql);
        if (!by_rowid->st) return db_error_text(handle);
        return fold_row_by_sql(by_rowid->st, entry.rowid, indexes);
    });
}

// The rows a walk that followed the copy left for SQL.
void run_later_rows(sqlite3* handle, Job& job, Plan& plan) {
    std::vector<IndexPlan*> indexes;
    for (const int i : job.indexes) indexes.push_back(&plan.indexes[static_cast<std::size_t>(i)]);
    Query by_rowid(handle, job.sql);
    if (!by_rowid.st) {
        job.finding = db_error_text(handle);
        return;
    }
    for (const std::int64_t rowid : job.later) {
        job.finding = fold_row_by_sql(by_rowid.st, rowid, indexes);
        if (!job.finding.empty()) return;
    }
}

// A b-tree's pages alone.
void run_tree_pages(const PageFile& file, Job& job, Plan& plan, const std::atomic<bool>& stop) {
    std::vector<std::uint32_t> spare;
    TreeWalk walk(file, walk_list(plan, job, spare), stop);
    if (job.own) walk.check_pages();
    job.finding = walk.list_pages(job.root);
}

// Every page of the file used exactly once: by one b-tree, the free-list,
// or (in a file past 1 GiB) as the page SQLite never uses for its locks.
std::string page_use_finding(const Plan& plan) {
    const auto count = static_cast<std::uint64_t>(plan.page_count);
    std::vector<bool> used(count + 1, false);
    const std::uint64_t lock_page = 0x40000000 / static_cast<std::uint64_t>(plan.page_size) + 1;
    if (lock_page <= count) used[lock_page] = true;
    for (const auto& list : plan.page_lists) {
        for (const std::uint32_t p : list) {
            if (p < 1 || p > count) return "invalid page number " + std::to_string(p);
            if (used[p]) return "2nd reference to page " + std::to_string(p);
            used[p] = true;
        }
    }
    for (std::uint64_t p = 1; p <= count; ++p)
        if (!used[p]) return "Page " + std::to_string(p) + " is never used";
    return {};
}

void run_job(sqlite3* handle, const PageFile* file, Job& job, Plan& plan, const std::atomic<bool>& stop) {
    switch (job.kind) {
        case JobKind::pragma: {
            const std::string found = first_row(handle, job.sql);
            if (found != "ok") job.finding = found;
            break;
        }
        case JobKind::table_side:
            run_table_side(handle, job, plan);
            break;
        case JobKind::index_side:
            run_index_side(handle, job, plan.indexes[static_cast<std::size_t>(job.index)]);
            break;
        case JobKind::pages:
            run_pages(handle, job, plan);
            break;
        case JobKind::free_pages:
            run_free_pages(sqlite3_db_filename(handle, "main"), job, plan);
            break;
        case JobKind::tree_index:
        case JobKind::tree_table:
        case JobKind::tree_pages:
            if (!file || !file->ok()) {
                job.finding = "cannot read the copy";
            } else if (job.kind == JobKind::tree_index) {
                run_tree_index(*file, job, plan, stop);
            } else if (job.kind == JobKind::tree_table && job.pk >= 0) {
                run_tree_without_rowid(*file, job, plan, stop);
            } else if (job.kind == JobKind::tree_table) {
                run_tree_table(handle, *file, job, plan, stop);
            } else {
                run_tree_pages(*file, job, plan, stop);
            }
            break;
    }
}

// The jobs `order` of the plan (largest first) on `workers` threads, each
// with a connection of its own (`first` for one, when given). With progress
// set, the copy is still being written: the jobs read its pages as they
// come, with no connection.
void run_jobs(const std::string& path, Plan& plan, const std::vector<std::size_t>& order, int workers,
              const std::atomic<bool>& stop, CopyReader* first, const CopyProgress* progress) {
    workers = std::min(workers, static_cast<int>(order.size()));
    if (workers <= 0) return;
    std::atomic<std::size_t> next{0};
    auto work = [&](CopyReader* reader) {
        std::unique_ptr<PageFile> file;
        if (plan.from_file) {
            file = std::make_unique<PageFile>(path, static_cast<std::uint32_t>(plan.page_size), plan.reserved,
                                              static_cast<std::uint32_t>(plan.page_count));
            if (progress)
                file->follow([progress, &stop](std::uint32_t page) { return progress->wait_page(page, stop); });
        }
        if (progress) progress->take_turn(stop);
        for (std::size_t i = next++; i < order.size(); i = next++) {
            Job& job = plan.jobs[order[i]];
            if (progress) {
                run_job(nullptr, file.get(), job, plan, stop);
            } else if (!reader->ok()) {
                job.finding = "cannot read the copy";
            } else if (job.kind == JobKind::tree_table && !job.later.empty()) {
                run_later_rows(reader->get(), job, plan);  // the walk itself ran as the copy was written
            } else {
                run_job(reader->get(), file.get(), job, plan, stop);
            }
        }
        if (progress) progress->give_turn();
    };
    std::vector<std::thread> pool;
    try {
        for (int w = first || progress ? 1 : 0; w < workers; ++w)
            pool.emplace_back([&] {
                if (progress) {
                    work(nullptr);
                } else {
                    CopyReader reader(path, stop);
                    work(&reader);
                }
            });
    } catch (const std::system_error&) {
        // No more threads to be had: the ones running take all the jobs.
    }
    if (first || progress) work(first);
    if (pool.empty() && !first && !progress) {
        CopyReader reader(path, stop);  // not even one thread: this one takes them all
        work(&reader);
    }
    for (std::thread& t : pool) t.join();
}

// The jobs of the plan in the order to start them: the largest first.
std::vector<std::size_t> largest_first(const Plan& plan, const std::function<bool(const Job&)>& take) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < plan.jobs.size(); ++i)
        if (take(plan.jobs[i])) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&plan](std::size_t a, std::size_t b) { return plan.jobs[a].weight > plan.jobs[b].weight; });
    return order;
}

// The first finding of the run plan, or "ok".
std::string plan_finding(const Plan& plan) {
    // SQLite's own findings first: a damaged b-tree also stops a pass over
    // it, with only "database disk image is malformed" to tell.
    for (const bool sqlite_first : {true, false})
        for (const Job& job : plan.jobs)
            if (!job.finding.empty() && (job.kind == JobKind::pragma) == sqlite_first) return job.finding;
    if (plan.split) {
        const std::string found = page_use_finding(plan);
        if (!found.empty()) return found;
    }
    for (const IndexPlan& ix : plan.indexes) {
        if (ix.index_side.count != ix.table_side.count || (ix.partial && ix.entries != ix.index_side.count))
            return "wrong # of entries in index " + ix.name;
        if (ix.index_side.sum != ix.table_side.sum || ix.index_side.sum_mixed != ix.table_side.sum_mixed)
            return "index " + ix.name + " does not hold exactly its table's rows";
    }
    return "ok";
}

// The threads of a check: those asked for, or one for each core this
// program may run on, at most eight.
int check_workers(int threads) {
    if (threads > 0) return threads;
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    return std::clamp(cores, 1, 8);
}

// What a copy must share with the plan made on its source: the page size
// and count, the bytes kept at the end of each page, the text encoding and
// auto-vacuum, and the schema row by row.
std::string plan_signature(sqlite3* handle, std::uint32_t reserved) {
    std::string out = std::to_string(reserved);
    for (const char* sql : {"PRAGMA page_size", "PRAGMA page_count", "PRAGMA encoding", "PRAGMA auto_vacuum"}) {
        Query q(handle, sql);
        if (!q.st || sqlite3_step(q.st) != SQLITE_ROW) return {};
        out += "|" + q.text(0);
    }
    Query q(handle, "SELECT type, name, tbl_name, rootpage, sql FROM sqlite_schema ORDER BY rowid");
    if (!q.st) return {};
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW)
        for (int c = 0; c < 5; ++c) {
            const std::string v = sqlite3_column_type(q.st, c) == SQLITE_NULL ? std::string("\x01") : q.text(c);
            out += "|" + std::to_string(v.size()) + ":" + v;
        }
    return rc == SQLITE_DONE ? out : std::string();
}

}  // namespace

std::string check_copy_file(const std::string& path, CopyCheck kind, const std::atomic<bool>& stop, int threads) {
    std::unique_ptr<CopyReader> planner = std::make_unique<CopyReader>(path, stop);
    if (!planner->ok()) return "cannot read the copy";
    const int workers = check_workers(threads);
    // Split by table, SQLite's quick check costs a little more in all (each
    // b-tree's pages are read once more to list them), but on one connection
    // it would take longer than any other job: on the 1,000,000-voucher
    // books the split check ends a quarter sooner even with the machine's
    // cores busy with other work.
    const bool split = workers >= 3;
    Plan plan = make_plan(planner->get(), kind == CopyCheck::full, split);
    if (stop.load()) return "interrupted";
    run_jobs(path, plan, largest_first(plan, [](const Job&) { return true; }), workers, stop, planner.get(), nullptr);
    planner.reset();
    if (stop.load()) return "interrupted";
    return plan_finding(plan);
}

// ---- a check that follows the copy ----

void CopyProgress::written_through(std::uint32_t page) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        through_ = std::max(through_, page);
    }
    moved_.notify_all();
}

void CopyProgress::end(bool whole) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (state_ == 0) {
            state_ = whole ? 1 : 2;
            ++turns_;  // the copy's core is free
        }
    }
    moved_.notify_all();
}

void CopyProgress::set_turns(int cores) {
    const std::lock_guard<std::mutex> lock(mutex_);
    turns_ = std::max(1, state_ == 0 ? cores - 1 : cores);
}

void CopyProgress::take_turn(const std::atomic<bool>& stop) const {
    std::unique_lock<std::mutex> lock(mutex_);
    while (turns_ <= 0 && !stop.load()) moved_.wait_for(lock, std::chrono::milliseconds(20));
    --turns_;
}

void CopyProgress::give_turn() const {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++turns_;
    }
    moved_.notify_all();
}

bool CopyProgress::wait_page(std::uint32_t page, const std::atomic<bool>& stop) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The first page is written last, when the copy ends.
    if (state_ == 0 && (page == 1 || page > through_)) {
        ++turns_;  // another reader runs meanwhile
        moved_.notify_all();
        while (state_ == 0 && (page == 1 || page > through_) && !stop.load())
            moved_.wait_for(lock, std::chrono::milliseconds(20));
        while (turns_ <= 0 && !stop.load()) moved_.wait_for(lock, std::chrono::milliseconds(20));
        --turns_;
    }
    return state_ != 2 && !stop.load();
}

bool CopyProgress::wait_end(const std::atomic<bool>& stop) const {
    std::unique_lock<std::mutex> lock(mutex_);
    while (state_ == 0) {
        if (stop.load()) return false;
        moved_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return state_ == 1;
}

struct PlannedCopyCheck::Plan {
    db::Plan plan;
    std::string signature;
};

PlannedCopyCheck::PlannedCopyCheck(std::unique_ptr<Plan> plan) : plan_(std::move(plan)) {}
PlannedCopyCheck::~PlannedCopyCheck() = default;

std::string PlannedCopyCheck::run(const std::string& path, CopyProgress& progress, const std::atomic<bool>& stop,
                                  int threads) {
    db::Plan& plan = plan_->plan;
    const int workers = check_workers(threads);
    progress.set_turns(workers);
    // The walks of the b-trees as the pages come; the schema's, which
    // starts on the first page, once the copy is closed.
    auto early = [](const Job& job) {
        return (job.kind == JobKind::tree_index || job.kind == JobKind::tree_table || job.kind == JobKind::tree_pages) &&
               job.root != 1;
    };
    // A walk waits for its pages without holding up the others: more walks
    // than cores, taking turns.
    run_jobs(path, plan, largest_first(plan, early), std::max(workers * 4, 8), stop, nullptr, &progress);
    if (!progress.wait_end(stop) || stop.load()) return "interrupted";
    bool same = false;
    {
        CopyReader reader(path, stop);
        if (!reader.ok()) return "cannot read the copy";
        unsigned char header[21] = {};
        std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
        same = plan_signature(reader.get(), header[20]) == plan_->signature;
    }
    // Not the pages the plan was made on: the closed copy is checked whole.
    if (!same) return check_copy_file(path, CopyCheck::full, stop, threads);
    run_jobs(path, plan,
             largest_first(plan, [&early](const Job& job) {
                 return !early(job) || (job.kind == JobKind::tree_table && !job.later.empty() && job.finding.empty());
             }),
             workers, stop, nullptr, nullptr);
    if (stop.load()) return "interrupted";
    return plan_finding(plan);
}

std::unique_ptr<PlannedCopyCheck> plan_copy_check(sqlite3* source, CopyCheck kind) {
    if (kind != CopyCheck::full) return nullptr;
    auto plan = std::make_unique<PlannedCopyCheck::Plan>();
    plan->plan = make_plan(source, true, true, true);
    if (!plan->plan.split || !plan->plan.from_file) return nullptr;
    plan->signature = plan_signature(source, plan->plan.reserved);
    if (plan->signature.empty()) return nullptr;
    return std::make_unique<PlannedCopyCheck>(std::move(plan));
}

}  // namespace db
