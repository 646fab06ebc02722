// What a company file may hold: its schema objects are compared with those the
// program makes on a new company database in memory (the books' schema steps,
// the extra indexes, the tables made when first needed and what subsystems
// add), before any statement of the program runs on the file.
//
// Sections: SQL text as tokens; tables as pieces; the program's own schema;
// the check.
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "books/books.h"
#include "books/ledger_edges.h"
#include "books/schema.h"
#include "books/stock_edges.h"
#include "books/sync_log.h"
#include "books/text_util.h"
#include "books/users.h"
#include "foundation/db.h"

namespace {

// ---- SQL text as tokens ----

bool word_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c >= 0x80;
}

// End of the quoted run that starts at `from` (a doubled quote stays inside).
std::size_t quoted_end(std::string_view s, std::size_t from, char close) {
    for (std::size_t i = from + 1; i < s.size(); ++i) {
        if (s[i] != close) continue;
        if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return s.size();
}

// The SQL text as tokens: spacing and comments dropped, words and quoted
// names in lower case, string and blob literals as written, every other
// character a token of its own, trailing semicolons dropped. Two texts with
// the same tokens are the same statement.
std::vector<std::string> sql_tokens(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            const std::size_t nl = s.find('\n', i);
            i = nl == std::string_view::npos ? s.size() : nl + 1;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const std::size_t close = s.find("*/", i + 2);
            i = close == std::string_view::npos ? s.size() : close + 2;
        } else if (c == '\'') {
            const std::size_t end = quoted_end(s, i, '\'');
            out.emplace_back(s.substr(i, end - i));
            i = end;
        } else if (c == '"' || c == '`' || c == '[') {
            const std::size_t end = quoted_end(s, i, c == '[' ? ']' : static_cast<char>(c));
            out.push_back(bk::ascii_lower(s.substr(i, end - i)));
            i = end;
        } else if (word_char(c)) {
            std::size_t end = i;
            while (end < s.size() && word_char(static_cast<unsigned char>(s[end]))) ++end;
            if (end == i + 1 && (c == 'x' || c == 'X') && end < s.size() && s[end] == '\'') {
                end = quoted_end(s, end, '\'');  // a blob literal x'..'
                out.push_back('x' + std::string(s.substr(i + 1, end - i - 1)));
            } else {
                out.push_back(bk::ascii_lower(s.substr(i, end - i)));
            }
            i = end;
        } else {
            out.emplace_back(1, static_cast<char>(c));
            ++i;
        }
    }
    while (!out.empty() && out.back() == ";") out.pop_back();
    return out;
}

std::string joined(const std::vector<std::string>& tokens, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < tokens.size(); ++i) {
        if (i > from) out += ' ';
        out += tokens[i];
    }
    return out;
}

std::string normal_sql(std::string_view sql) {
    const std::vector<std::string> t = sql_tokens(sql);
    return joined(t, 0, t.size());
}

// ---- Tables as pieces ----

// A CREATE TABLE text cut at its top-level commas: what comes before the
// parenthesis, each column or table constraint, and what follows it.
struct TableShape {
    bool parsed = false;
    std::string head;                 // "create table ledgers"
    std::vector<std::string> pieces;  // "name text not null unique collate nocase"
    std::string tail;                 // "without rowid" or ""
};

TableShape table_shape(const std::vector<std::string>& t) {
    TableShape out;
    std::size_t i = 0;
    while (i < t.size() && t[i] != "(") ++i;
    if (i == t.size()) return out;
    out.head = joined(t, 0, i);
    const std::size_t begin = ++i;
    std::size_t piece_from = begin;
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (t[i] == "(") {
            ++depth;
        } else if (t[i] == ")") {
            if (depth == 0) break;
            --depth;
        } else if (t[i] == "," && depth == 0) {
            out.pieces.push_back(joined(t, piece_from, i));
            piece_from = i + 1;
        }
    }
    if (i == t.size()) return out;  // no closing parenthesis
    out.pieces.push_back(joined(t, piece_from, i));
    out.tail = joined(t, i + 1, t.size());
    out.parsed = true;
    return out;
}

// A table of another name holds only data: nothing in it runs when the
// program reads the file (no CHECK, generated column, reference or computed
// default; not virtual).
bool data_only_table(const std::vector<std::string>& t) {
    if (t.size() < 3 || t[0] != "create" || t[1] != "table") return false;
    for (std::size_t i = 2; i < t.size(); ++i) {
        const std::string& w = t[i];
        if (w == "check" || w == "references" || w == "as" || w == "generated") return false;
        if (w == "default" && i + 1 < t.size() && t[i + 1] == "(") return false;
    }
    return true;
}

// ---- The program's own schema ----

// One schema object the program makes.
struct OwnObject {
    std::string type;   // table, index, trigger or view
    std::string table;  // the table it belongs to, lower case
    std::string sql;    // exactly as SQLite keeps it for a new company
    std::string normal; // its tokens (indexes and triggers)
    // Tables: every piece, and those an older layout may lack.
    TableShape shape;
    std::set<std::string> pieces;
    std::set<std::string> optional;
};

struct OwnSchema {
    std::unordered_map<std::string, OwnObject> objects;  // by lower-case name
};

std::mutex& own_mutex() {
    static std::mutex m;
    return m;
}

std::vector<std::function<void(db::Database&)>>& schema_makers() {
    static std::vector<std::function<void(db::Database&)>> makers;
    return makers;
}

std::shared_ptr<const OwnSchema>& own_cache() {
    static std::shared_ptr<const OwnSchema> cache;
    return cache;
}

// Everything a company of the current layout holds once every part of the
// program has made its objects in it.
std::shared_ptr<const OwnSchema> make_own_schema() {
    Books b;
    b.db.open(":memory:");
    b.migrate_schema();
    b.add_extra_indexes();
    users::ensure_user_table(b.db);
    users::ensure_role_table(b.db);
    exec_sql(b.db, gen_links_table_sql);
    for (const auto& make : schema_makers()) make(b.db);
    // What an older layout made and this one drops on opening: the retired
    // indexes, the older ledger edges and their triggers on the summary, and
    // the stock edges' older triggers on item lines and vouchers.
    for (const std::string& sql : retired_index_statements()) exec_sql(b.db, sql);
    for (const std::string& sql : retired_ledger_edge_statements()) exec_sql(b.db, sql);
    for (const std::string& sql : summary_ledger_edge_triggers()) exec_sql(b.db, sql);
    for (const std::string& sql : older_stock_edge_triggers()) exec_sql(b.db, sql);

    // What an older layout may lack: the columns added by the migrations and
    // by the change log.
    std::unordered_map<std::string, std::set<std::string>> optional;
    for (const auto& [table, column] : migration_columns()) optional[table].insert(normal_sql(column));
    for (const SyncTable& t : sync_tables()) optional[t.table].insert(normal_sql(sync_uid_column));

    auto own = std::make_shared<OwnSchema>();
    db::Statement st(b.db, "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL");
    while (st.step()) {
        OwnObject o;
        o.type = db::column_text(st, 0);
        o.table = bk::ascii_lower(db::column_text(st, 2));
        o.sql = db::column_text(st, 3);
        const std::vector<std::string> tokens = sql_tokens(o.sql);
        o.normal = joined(tokens, 0, tokens.size());
        if (o.type == "table") {
            o.shape = table_shape(tokens);
            o.pieces.insert(o.shape.pieces.begin(), o.shape.pieces.end());
            o.optional = optional[o.table];
        }
        own->objects.emplace(bk::ascii_lower(db::column_text(st, 1)), std::move(o));
    }
    return own;
}

// Made at the first check; a check holds on to the one it began with.
std::shared_ptr<const OwnSchema> own_schema() {
    std::lock_guard<std::mutex> lock(own_mutex());
    if (!own_cache()) own_cache() = make_own_schema();
    return own_cache();
}

// ---- The check ----

// The same table as the program's, or an older layout of it.
bool same_table(const OwnObject& own, std::string_view sql) {
    const TableShape file = table_shape(sql_tokens(sql));
    if (!file.parsed || !own.shape.parsed || file.head != own.shape.head || file.tail != own.shape.tail) return false;
    std::set<std::string> seen;
    for (const std::string& p : file.pieces)
        if (!own.pieces.count(p) || !seen.insert(p).second) return false;
    for (const std::string& p : own.pieces)
        if (!seen.count(p) && !own.optional.count(p)) return false;
    return true;
}

// ASCII lower case of s into out (no allocation once out is large enough).
void lower_into(std::string_view s, std::string& out) {
    out.assign(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// One row of sqlite_master, as SQLite hands it over.
struct SchemaRow {
    std::string_view type, name, table;
    const char* sql = nullptr;  // null for SQLite's own constraint indexes
    std::size_t sql_bytes = 0;
};

// The verdict on one row of sqlite_master; `key` is scratch space.
bool allowed(const OwnSchema& own, const SchemaRow& row, std::string& key) {
    lower_into(row.name, key);
    // SQLite's own index of a UNIQUE or PRIMARY KEY constraint, which belongs
    // to its table's definition.
    if (!row.sql) return row.type == "index" && key.rfind("sqlite_autoindex_", 0) == 0;
    const std::string_view sql(row.sql, row.sql_bytes);
    const auto it = own.objects.find(key);
    if (it == own.objects.end())
        return row.type == "table" && key.rfind("sqlite_", 0) != 0 && data_only_table(sql_tokens(sql));
    const OwnObject& o = it->second;
    if (o.type != row.type) return false;
    lower_into(row.table, key);
    if (o.table != key) return false;
    if (o.sql == sql) return true;
    if (o.type == "table") return same_table(o, sql);
    return o.normal == normal_sql(sql);
}

std::string kind_words(std::string_view type) {
    if (type == "table") return "a table";
    if (type == "index") return "an index";
    if (type == "trigger") return "a trigger";
    if (type == "view") return "a view";
    return "a schema object";
}

// A raw statement that is finalized when the read ends.
struct RawStatement {
    sqlite3_stmt* stmt = nullptr;
    RawStatement(sqlite3* handle, const char* sql) {
        if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    ~RawStatement() { sqlite3_finalize(stmt); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    // The column of the current row; valid until the next step.
    std::string_view view(int column) const {
        const unsigned char* t = sqlite3_column_text(stmt, column);
        if (!t) return {};
        return {reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
    }
};

}  // namespace

void add_schema_maker(std::function<void(db::Database&)> make) {
    std::lock_guard<std::mutex> lock(own_mutex());
    schema_makers().push_back(std::move(make));
    own_cache().reset();  // made again with it at the next check
}

std::string company_file_refusal(sqlite3* handle) {
    const std::shared_ptr<const OwnSchema> held = own_schema();
    const OwnSchema& own = *held;
    std::string refusal;
    bool own_meta = false;
    {
        RawStatement st(handle, "SELECT type, name, tbl_name, sql FROM sqlite_master");
        if (!st.stmt) return "This company file cannot be read";
        std::string key;
        int rc;
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
            SchemaRow row;
            row.type = st.view(0);
            row.name = st.view(1);
            row.table = st.view(2);
            row.sql = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 3));
            row.sql_bytes = static_cast<std::size_t>(sqlite3_column_bytes(st.stmt, 3));
            const bool ok = allowed(own, row, key);
            if (ok && row.type == "table") {
                lower_into(row.name, key);
                if (key == "meta") own_meta = true;
            }
            if (!ok && refusal.empty())
                refusal = "This company file holds " + kind_words(row.type) +
                          " that KestoPlen does not make: " + std::string(row.name);
        }
        if (rc != SQLITE_DONE) return "This company file cannot be read";
    }
    // A newer program may make objects this one does not know: the version is
    // the reason then. It is read from meta only when meta is the program's.
    if (own_meta) {
        RawStatement st(handle, "SELECT v FROM meta WHERE k='cfg.data_ver'");
        if (st.stmt && sqlite3_step(st.stmt) == SQLITE_ROW && bk::leading_number(st.view(0)) > current_data_version)
            return newer_version_message;
    }
    return refusal;
}
