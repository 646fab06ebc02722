#pragma once
// Thin layer over SQLite: one connection with a cache of prepared statements,
// a guard for a statement in use and a savepoint guard.
//
// Callers write plain SQL with ? parameters, bind by position and read columns
// with SQLite's own column functions (include <sqlite3.h> for those) or with
// db::column_text. Every failure is a std::runtime_error carrying the message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Runs a script of one or more SQL statements. Returns 0; on failure throws
// std::runtime_error with SQLite's message (or "sql error" when it gives none).
int exec_sql(sqlite3* handle, const std::string& sql);

// SQLite's current error message of the connection.
std::string db_error_text(sqlite3* handle);

namespace db {

using ::db_error_text;
using ::exec_sql;

class Statement;
class Transaction;

// One SQLite connection and its cache of idle prepared statements, keyed by
// their exact SQL text. Used on one thread only.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Closes any open connection, then opens (creating when missing) the file.
    // Throws "cannot open " + path, or the message of the connection settings.
    void open(const std::string& path);
    // Finalizes the idle statements and closes the connection. A statement still
    // held by a guard keeps SQLite's connection alive until the guard ends.
    void close();

    bool is_open() const { return handle_ != nullptr; }
    sqlite3* handle() const { return handle_; }

    // A prepared statement for exactly this text: an idle one from the cache
    // (the most recently returned first) or a new one. Wrap it at once in a
    // db::Statement. Throws "prepare: " + message + " :: " + sql.
    sqlite3_stmt* prepare(const std::string& sql);

    // Counts idle statements cached for this exact text.
    std::size_t idle_statements(const std::string& sql) const;

    // Changes on every open and close; guards made under one generation leave
    // a later connection alone.
    std::uint64_t generation() const { return generation_; }

    // Counts the savepoints rolled back on this object. SQLite's change count
    // does not go back on a rollback, so caches of what the tables held check
    // this too.
    std::uint64_t rollbacks() const { return rollbacks_; }

    // True when a savepoint guard is open but SQLite has already rolled its
    // whole transaction back by itself (a full disk, an I/O error): what the
    // guards began is gone, and anything run now would commit on its own.
    bool transaction_lost() const;
    // Throws lost_transaction_message when transaction_lost().
    void check_transaction() const;
    static constexpr const char* lost_transaction_message =
        "The changes were undone after a write error; nothing more is saved until the work is started again";

    // At most this many idle statements stay cached per SQL text.
    static constexpr std::size_t max_idle_per_text = 4;

private:
    friend class Statement;
    friend class Transaction;
    void give_back(sqlite3_stmt* stmt);

    sqlite3* handle_ = nullptr;
    std::uint64_t generation_ = 0;
    std::uint64_t rollbacks_ = 0;
    int open_guards_ = 0;  // savepoint guards open on this connection
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> cache_;
};

// Guard of one prepared statement in use; hands it back to the cache at its end.
class Statement {
public:
    Statement(Database& db, sqlite3_stmt* stmt);
    // Shorthand for Statement(db, db.prepare(sql)).
    Statement(Database& db, const std::string& sql);
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    // One step: true for a row, false at the end. Throws "step: " + message.
    bool step();
    // Steps to the end ignoring rows, then resets the statement and clears its
    // bindings so it can be bound from position 1 and run again.
    void run();

    // Bind the next parameter (position = count bound so far + 1). Chainable.
    Statement& bind_text(const char* data, int length);
    Statement& bind_text(std::string_view text);
    Statement& bind_int(std::int64_t value);
    Statement& bind_double(double value);
    Statement& bind_null();

    sqlite3_stmt* get() const { return stmt_; }
    operator sqlite3_stmt*() const { return stmt_; }
    Database& database() const { return db_; }
    int bound() const { return bound_; }

private:
    bool belongs_to_open_db() const;
    void check_bind(int rc);

    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::uint64_t generation_ = 0;
    int bound_ = 0;
};

// Savepoint guard: "SAVEPOINT tx" when made, "RELEASE tx" on commit, and
// "ROLLBACK TO tx; RELEASE tx" when it ends uncommitted. Guards nest.
//
// After some write errors SQLite rolls the whole transaction back at once and
// goes on in autocommit. While any guard is open the database then refuses
// every further statement, new guard and commit with
// Database::lost_transaction_message, so nothing after the error is saved
// piecemeal outside the unit it belonged to; the guards' owners stop and drop
// them, and the connection works normally again.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // Throws lost_transaction_message (nothing saved) when the transaction
    // was already rolled back. A commit the disk refuses rolls the whole
    // transaction back before its error is thrown.
    void commit();
    bool committed() const { return committed_; }
    // False once committed, after the database was closed, or when SQLite
    // rolled the transaction back by itself.
    bool active() const;

private:
    Database& db_;
    std::uint64_t generation_ = 0;
    bool committed_ = false;
};

// Same as ::exec_sql on the database's connection.
int exec_sql(Database& db, const std::string& sql);

// One 64-bit number from a one-row query: column 0 of the first row (NULL reads
// as 0), or 0 when there is no row. With bind set, value is bound to parameter 1.
std::int64_t query_int(Database& db, const std::string& sql, std::int64_t value = 0,
                       bool bind = false);

// A column of the current row as text; empty for NULL.
std::string column_text(sqlite3_stmt* stmt, int column);
inline std::string column_text(const Statement& st, int column) {
    return column_text(st.get(), column);
}

}  // namespace db
