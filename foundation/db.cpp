#include "foundation/db.h"

#include <sqlite3.h>

#include <stdexcept>

int exec_sql(sqlite3* handle, const std::string& sql) {
    if (!handle) throw std::runtime_error("no database is open");
    char* err = nullptr;
    int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &err);
    if (rc == SQLITE_OK) {
        sqlite3_free(err);
        return 0;
    }
    std::string msg = err ? std::string(err) : std::string("sql error");
    sqlite3_free(err);
    throw std::runtime_error(msg);
}

std::string db_error_text(sqlite3* handle) {
    const char* m = sqlite3_errmsg(handle);
    return m ? std::string(m) : std::string();
}

namespace db {

// ---- Database ----

Database::~Database() { close(); }

void Database::open(const std::string& path) {
    close();
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(h);  // SQLite may hand back a handle with the failure
        throw std::runtime_error("cannot open " + path);
    }
    handle_ = h;
    ++generation_;
    try {
        // synchronous=FULL: a commit is on the disk before it is reported, so
        // a voucher shown as saved survives a power loss (NORMAL in WAL mode
        // may lose the last commits).
        exec_sql(handle_, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    } catch (...) {
        // A file that is not a database fails here; leave nothing half open.
        close();
        throw;
    }
}

void Database::close() {
    if (!handle_) return;
    for (auto& [sql, list] : cache_)
        for (sqlite3_stmt* s : list) sqlite3_finalize(s);
    cache_.clear();
    // close_v2: when a guard still holds a statement, SQLite keeps the
    // connection until that statement is finalized instead of refusing and
    // leaving it open for good.
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
    open_guards_ = 0;
    ++generation_;
}

bool Database::transaction_lost() const {
    return handle_ && open_guards_ > 0 && sqlite3_get_autocommit(handle_) != 0;
}

void Database::check_transaction() const {
    if (transaction_lost()) throw std::runtime_error(lost_transaction_message);
}

sqlite3_stmt* Database::prepare(const std::string& sql) {
    if (!handle_) throw std::runtime_error("prepare: no database is open :: " + sql);
    auto it = cache_.find(sql);
    if (it != cache_.end() && !it->second.empty()) {
        sqlite3_stmt* s = it->second.back();
        it->second.pop_back();
        return s;
    }
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(handle_, sql.c_str(), -1, &s, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = "prepare: " + db_error_text(handle_) + " :: " + sql;
        sqlite3_finalize(s);
        throw std::runtime_error(msg);
    }
    return s;
}

std::size_t Database::idle_statements(const std::string& sql) const {
    auto it = cache_.find(sql);
    return it == cache_.end() ? 0 : it->second.size();
}

void Database::give_back(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const char* text = sqlite3_sql(stmt);
    if (!text) {
        sqlite3_finalize(stmt);
        return;
    }
    try {
        auto& list = cache_[std::string(text)];
        if (list.size() >= max_idle_per_text) {
            sqlite3_finalize(stmt);
            return;
        }
        list.push_back(stmt);
    } catch (...) {
        sqlite3_finalize(stmt);  // out of memory: never leak, never throw
    }
}

// ---- Statement ----

Statement::Statement(Database& db, sqlite3_stmt* stmt)
    : db_(db), stmt_(stmt), generation_(db.generation()) {}

Statement::Statement(Database& db, const std::string& sql) : Statement(db, db.prepare(sql)) {}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), generation_(other.generation_), bound_(other.bound_) {
    other.stmt_ = nullptr;
    other.bound_ = 0;
}

Statement::~Statement() {
    if (!stmt_) return;
    if (belongs_to_open_db())
        db_.give_back(stmt_);
    else
        sqlite3_finalize(stmt_);  // its connection was closed (or replaced) meanwhile
    stmt_ = nullptr;
}

bool Statement::belongs_to_open_db() const {
    return db_.is_open() && db_.generation() == generation_;
}

bool Statement::step() {
    if (!stmt_) return false;
    if (!belongs_to_open_db()) throw std::runtime_error("step: the database was closed");
    db_.check_transaction();
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error("step: " + db_error_text(sqlite3_db_handle(stmt_)));
}

void Statement::run() {
    while (step()) {
    }
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    bound_ = 0;
}

void Statement::check_bind(int rc) {
    if (rc == SQLITE_OK) {
        ++bound_;
        return;
    }
    sqlite3* h = stmt_ ? sqlite3_db_handle(stmt_) : nullptr;
    throw std::runtime_error("bind: " + (h ? db_error_text(h) : std::string(sqlite3_errstr(rc))));
}

Statement& Statement::bind_text(const char* data, int length) {
    check_bind(sqlite3_bind_text(stmt_, bound_ + 1, data, length, SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind_text(std::string_view text) {
    // A non-null pointer even for an empty view: a null pointer would bind NULL.
    const char* p = text.data() ? text.data() : "";
    check_bind(sqlite3_bind_text64(stmt_, bound_ + 1, p, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind_int(std::int64_t value) {
    check_bind(sqlite3_bind_int64(stmt_, bound_ + 1, value));
    return *this;
}

Statement& Statement::bind_double(double value) {
    check_bind(sqlite3_bind_double(stmt_, bound_ + 1, value));
    return *this;
}

Statement& Statement::bind_null() {
    check_bind(sqlite3_bind_null(stmt_, bound_ + 1));
    return *this;
}

// ---- Transaction ----

Transaction::Transaction(Database& db) : db_(db), generation_(db.generation()) {
    // Inside a lost transaction a new savepoint would quietly begin a fresh
    // transaction that the outer guards then commit.
    db_.check_transaction();
    exec_sql(db_.handle(), "SAVEPOINT tx");
    ++db_.open_guards_;
}

Transaction::~Transaction() {
    if (committed_) return;
    // Only on the connection the savepoint was opened on: a later connection
    // may hold savepoints of its own under the same name.
    if (!db_.is_open() || db_.generation() != generation_) return;
    ++db_.rollbacks_;
    const bool lost = sqlite3_get_autocommit(db_.handle()) != 0;
    --db_.open_guards_;
    if (lost) return;  // SQLite already rolled everything back
    try {
        exec_sql(db_.handle(), "ROLLBACK TO tx; RELEASE tx");
    } catch (...) {
    }
}

bool Transaction::active() const {
    return !committed_ && db_.is_open() && db_.generation() == generation_ &&
           sqlite3_get_autocommit(db_.handle()) == 0;
}

void Transaction::commit() {
    if (!db_.is_open() || db_.generation() != generation_)
        throw std::runtime_error("the database was closed before the changes were saved");
    if (committed_) return;
    db_.check_transaction();
    try {
        exec_sql(db_.handle(), "RELEASE tx");
    } catch (...) {
        // A commit that failed on the disk can leave SQLite's transaction open
        // with its changes already dropped from the page cache: anything run
        // next would commit on top of a half-forgotten transaction. Undo it
        // all, so this guard and any outer ones see the transaction as lost.
        if (sqlite3_get_autocommit(db_.handle()) == 0) {
            try {
                exec_sql(db_.handle(), "ROLLBACK");
            } catch (...) {
            }
        }
        throw;
    }
    committed_ = true;
    --db_.open_guards_;
}

// ---- free functions ----

int exec_sql(Database& db, const std::string& sql) {
    db.check_transaction();
    return ::exec_sql(db.handle(), sql);
}

std::int64_t query_int(Database& db, const std::string& sql, std::int64_t value, bool bind) {
    Statement st(db, db.prepare(sql));
    if (bind) st.bind_int(value);
    if (!st.step()) return 0;
    return sqlite3_column_int64(st.get(), 0);
}

std::string column_text(sqlite3_stmt* stmt, int column) {
    const unsigned char* t = sqlite3_column_text(stmt, column);
    if (!t) return {};
    int n = sqlite3_column_bytes(stmt, column);
    return std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n));
}

}  // namespace db
