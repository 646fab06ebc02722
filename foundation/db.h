#pragma once
// Thin layer over SQLite: one connection with a cache of prepared statements,
// a guard for a statement in use and a savepoint guard.
//
// Callers write plain SQL with ? parameters, bind by position and read columns
// with SQLite's own column functions (include <sqlite3.h> for those) or with
// db::column_text. Every failure is a std::runtime_error carrying the message.
//
// Every connection is bounded, since a company file may come from anyone: one
// value or row holds at most Database::max_value_bytes, SQLite's heap as a
// whole at most Database::heap_limit_bytes, and a statement that runs too long
// (past the connection's time limit, or when the user presses Esc) is stopped
// with db::Stopped.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_backup;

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
enum class CopyCheck;

// A statement stopped before its end: the user pressed Esc, or it ran past its
// connection's time limit. The message starts with
// "Stopped: ". Any transaction open on the connection has been rolled back.
class Stopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Installs the check through which the user stops a long statement (the
// program looks for a pressed Esc there). While a statement started through
// this layer runs on the calling thread for longer than stop_poll_after, its
// connection calls poll at most every stop_poll_interval; true stops the
// statement. Statements on other threads never call it. An empty function
// removes it.
void set_stop_poll(std::function<bool()> poll);
inline constexpr std::chrono::milliseconds stop_poll_after{250};
inline constexpr std::chrono::milliseconds stop_poll_interval{50};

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
    // Closes any open connection, then opens the existing file for reading
    // only, without touching it: no setting is changed, and when no -wal file
    // lies beside it the file is read as immutable (no lock, no -shm or -wal
    // file made). A -wal file that cannot be read (its -shm index can be
    // neither opened nor made: a read-only disk or folder) is passed over and
    // the file read as immutable. Throws "cannot open " + path.
    void open_read_only(const std::string& path);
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

    // Rows inserted, changed or deleted through this connection since it was
    // opened, less those written to tables that only keep figures worked out
    // from the others (a stored cache): those change no figure, so caches of
    // what the tables hold compare this count rather than SQLite's own.
    std::int64_t changes() const;
    // Counts `n` rows written to such a table.
    void add_quiet_changes(std::int64_t n) { quiet_changes_ += n; }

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

    // ---- The write-ahead log ----
    // A commit is written and synced to the log (the -wal file) and is safe
    // there; a checkpoint later copies the log's pages into the file itself.
    // SQLite's own checkpoint runs inside the commit that takes the log past
    // 1,000 pages, so every so many saves one waits for it (a third of a
    // second on a large company). On a connection of open() a commit
    // checkpoints only once the log holds wal_ceiling_pages (a bound for work
    // that writes many rows in a row: the log never grows past about that
    // size), and the program checkpoints while the user is idle
    // (checkpoint_idle). Closing the last connection copies and removes the
    // log as before.
    static constexpr int wal_ceiling_pages = 20000;
    // The idle checkpoint leaves a log of fewer pages than this alone.
    static constexpr int wal_idle_pages = 1000;
    // Pages of the log not yet copied into the file as far as this
    // connection knows: the log's size after its last commit, less what its
    // last checkpoint copied. Commits of other connections are not counted.
    int wal_pages() const { return wal_pages_; }
    // A passive checkpoint when wal_pages() is at least min_pages: copies
    // what no reader still needs, never waits for or blocks another
    // connection, and loses nothing (each commit is already synced in the
    // log). Skipped (false) with no open file, a read-only one, or while a
    // transaction or savepoint guard is open on this connection. True when
    // it ran; a failure leaves the log as it is, for the next try.
    bool checkpoint_idle(int min_pages = wal_idle_pages);

    // ---- Limits ----
    // The longest one step of a statement (or one exec_sql script) may run
    // before it is stopped; zero: no limit. Kept across open and close.
    void set_time_limit(std::chrono::milliseconds limit) { time_limit_ = limit; }
    std::chrono::milliseconds time_limit() const { return time_limit_; }

    // Longer than any step of the program's own work on large books (an
    // index over millions of entries, a backup copy of a big file).
    static constexpr std::chrono::milliseconds default_time_limit = std::chrono::minutes(10);
    // The largest string, blob or row one connection makes or reads. The
    // program's own values are short texts; a file holding bigger ones is
    // refused where it is read.
    static constexpr int max_value_bytes = 64 * 1024 * 1024;
    // SQLite's heap in the whole process (set with the first connection). The
    // program's own work needs a few MB of page cache and sorter memory per
    // connection; the margin is wide, and no file can take the machine's memory.
    static constexpr std::int64_t heap_limit_bytes = std::int64_t{512} * 1024 * 1024;

private:
    friend class Statement;
    friend class Transaction;
    friend int exec_sql(Database& db, const std::string& sql);
    friend class BackupRun;
    friend void backup_to(Database& from, const std::string& path, CopyCheck check);
    struct Run;  // marks a step as running, for its time limit
    void give_back(sqlite3_stmt* stmt);
    void set_up(sqlite3* handle);
    static int on_progress(void* self);
    static int on_wal_commit(void* self, sqlite3* handle, const char* schema, int pages);
    bool stop_now();
    enum class Stop { none, by_user, by_time };
    // After a step failed with rc: a stop rolls the transaction back and
    // throws db::Stopped; anything else returns.
    void throw_if_stopped(int rc);

    sqlite3* handle_ = nullptr;
    std::uint64_t generation_ = 0;
    std::uint64_t rollbacks_ = 0;
    std::int64_t quiet_changes_ = 0;  // of add_quiet_changes, since the open
    int open_guards_ = 0;  // savepoint guards open on this connection
    int wal_pages_ = 0;    // see wal_pages()
    bool writable_ = false;  // opened by open(), not open_read_only()
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> cache_;
    std::chrono::milliseconds time_limit_ = default_time_limit;
    int running_ = 0;  // steps running (nested only through SQLite callbacks)
    // When the progress handler first saw the running step (zero before).
    std::chrono::steady_clock::time_point run_started_{};
    Stop stop_ = Stop::none;  // why the progress handler stopped the step
};

// Lowers the connection's time limit for the life of the guard (a limit of
// zero, or one above the connection's, leaves it as it is), then puts the
// earlier limit back.
class TimeLimit {
public:
    TimeLimit(Database& db, std::chrono::milliseconds limit);
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;
    ~TimeLimit();

private:
    Database& db_;
    std::chrono::milliseconds earlier_;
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

    // One step: true for a row, false at the end. Throws "step: " + message,
    // or db::Stopped when the step was stopped.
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
    // The bytes as a blob (copied by SQLite).
    Statement& bind_blob(const void* data, std::size_t size);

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

// Same as ::exec_sql on the database's connection, under its time limit; a
// stopped script throws db::Stopped.
int exec_sql(Database& db, const std::string& sql);

// How a backup copy is checked before it is kept: quick (PRAGMA quick_check:
// every page and record of the file reads and its b-trees are whole) or full
// (also every index holds exactly its table's rows: all that PRAGMA
// integrity_check finds, spread over several connections; see
// foundation/copy_check.h).
enum class CopyCheck { quick, full };

// A copy of the whole database open on `from`, page by page (SQLite's online
// backup), into the existing empty file at path, as it stood at one moment:
// other connections may write meanwhile. Made a step at a time: the pages in
// steps of backup_step_pages under one read transaction of `from` (no
// savepoint of `from` may be open: a half-done change would be copied), then
// the copy is turned into an ordinary single file (not WAL), closed, and
// checked on threads with connections of their own while another flushes it
// to the disk. The full check is planned on `from` before the copy begins
// and reads each page as soon as a step has written it, so that little of
// it is left once the copy is closed (see copy_check.h). A step throws "The backup was not kept: the copy failed its
// integrity check: " + the first finding when the copy is damaged, "cannot
// write " + path when it cannot be written or flushed, and SQLite's message
// otherwise. Destroying an unfinished run stops it (the check is interrupted
// and waited for, and the flush) and leaves the file for the caller to remove.
class BackupRun {
public:
    BackupRun(Database& from, std::string path, CopyCheck check);
    ~BackupRun();
    BackupRun(const BackupRun&) = delete;
    BackupRun& operator=(const BackupRun&) = delete;

    // One piece of the work: a step of pages, or a wait of at most `wait`
    // for the check. True while more remains.
    bool step(std::chrono::milliseconds wait = std::chrono::milliseconds(20));
    int pages_copied() const { return copied_; }
    int page_count() const { return pages_; }
    bool checking() const { return copied_whole_; }

private:
    struct Check;
    void end_copy();
    Database& from_;
    std::string path_;
    CopyCheck kind_;
    sqlite3* copy_ = nullptr;
    sqlite3_backup* backup_ = nullptr;
    bool reading_ = false;  // the read transaction on `from` is open
    int copied_ = 0, pages_ = 0;
    std::int64_t changes_ = 0;  // made through `from` when the copy began
    std::unique_ptr<Check> check_;
    bool copied_whole_ = false;  // the copy is closed, its check and flush under way
    bool done_ = false;
};

// A whole BackupRun on the calling thread under the connection's time limit
// and stop poll (db::Stopped, the copy left for the caller to remove); the
// copy is closed on return.
void backup_to(Database& from, const std::string& path, CopyCheck check = CopyCheck::full);
inline constexpr int backup_step_pages = 512;

// One 64-bit number from a one-row query: column 0 of the first row (NULL reads
// as 0), or 0 when there is no row. With bind set, value is bound to parameter 1.
std::int64_t query_int(Database& db, const std::string& sql, std::int64_t value = 0,
                       bool bind = false);

// The path as an SQLite file URI ("%", "?" and "#" escaped; an absolute path
// gets an empty authority, so "//x" is never a host) with the query after
// "?" (none when empty), for opening with SQLITE_OPEN_URI.
std::string file_uri(const std::string& path, const std::string& query);

// A column of the current row as text; empty for NULL.
std::string column_text(sqlite3_stmt* stmt, int column);
inline std::string column_text(const Statement& st, int column) {
    return column_text(st.get(), column);
}

}  // namespace db
