#include "foundation/db.h"

#include "foundation/copy_check.h"
#include "foundation/disk_fault.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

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
    if (auto kind = db::disk_fault_kind(sqlite3_extended_errcode(handle))) db::throw_disk_fault(*kind, msg);
    throw std::runtime_error(msg);
}

std::string db_error_text(sqlite3* handle) {
    const char* m = sqlite3_errmsg(handle);
    return m ? std::string(m) : std::string();
}

namespace db {

namespace {

using Clock = std::chrono::steady_clock;

// SQLite calls the progress handler after this many virtual machine steps of
// a statement: a few hundred microseconds of work at most, so a stop comes at
// once, and the clock is read too rarely to show in any timing.
constexpr int kProgressSteps = 10000;
// Statement and savepoint journals stay in memory up to this size before
// SQLite moves them into a temporary file (its own default is 64 KiB). A long
// run of saves inside one savepoint (a Tally import) journals each save's
// pages afresh: in a file that was one write call per page, most of the
// run's time. SQLite takes the setting only before it starts, so it is made
// while the program loads, before any connection can open.
//
// The size is also the size of the pieces the journal is written in when it
// does spill, and SQLite's unix file layer writes at most 0x1ffff bytes in a
// call (it never needs more for a page): a larger setting makes the first
// spill write nothing, and a big savepoint then fails with "database or disk
// is full". So 128 KiB less one byte is the most it may be.
constexpr int kStatementJournalSpill = 0x1ffff;
[[maybe_unused]] const int statement_journal_configured = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kStatementJournalSpill);

// The stop check installed by set_stop_poll, used on its thread only.
struct StopPoll {
    std::function<bool()> poll;
    std::atomic<std::thread::id> thread{};
    Clock::time_point next{};  // no poll before this moment
};

StopPoll& stop_poll() {
    static StopPoll p;
    return p;
}

// "300 ms", "1 second", "60 seconds", "10 minutes".
std::string duration_text(std::chrono::milliseconds limit) {
    const auto ms = limit.count();
    if (ms % 1000 != 0) return std::to_string(ms) + " ms";
    const auto s = ms / 1000;
    if (s >= 120 && s % 60 == 0) return std::to_string(s / 60) + " minutes";
    return std::to_string(s) + (s == 1 ? " second" : " seconds");
}

}  // namespace

void set_stop_poll(std::function<bool()> poll) {
    StopPoll& p = stop_poll();
    p.thread.store(std::thread::id{});
    p.poll = std::move(poll);
    p.next = {};
    if (p.poll) p.thread.store(std::this_thread::get_id());
}

// ---- Database ----

// Marks one step (or one script) as running on the connection, so that the
// progress handler may stop it.
struct Database::Run {
    explicit Run(Database& d) : db(d) {
        if (db.running_++ > 0) return;
        db.run_started_ = {};
        db.stop_ = Stop::none;
    }
    ~Run() { --db.running_; }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    Database& db;
};

Database::~Database() { close(); }

void Database::set_up(sqlite3* h) {
    static std::once_flag heap_once;
    std::call_once(heap_once, [] { sqlite3_hard_heap_limit64(heap_limit_bytes); });
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, max_value_bytes);
    sqlite3_progress_handler(h, kProgressSteps, &Database::on_progress, this);
}

// In place of SQLite's automatic checkpoint (called after each commit with
// the log's size in pages): the same passive checkpoint, only at the ceiling.
int Database::on_wal_commit(void* self, sqlite3* handle, const char* schema, int pages) {
    auto* d = static_cast<Database*>(self);
    d->wal_pages_ = pages;
    if (pages >= wal_ceiling_pages) {
        int log = 0, copied = 0;
        if (sqlite3_wal_checkpoint_v2(handle, schema, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK)
            d->wal_pages_ = log - copied;
    }
    return SQLITE_OK;  // the commit stands whatever the checkpoint did
}

bool Database::checkpoint_idle(int min_pages) {
    if (!handle_ || !writable_ || wal_pages_ < min_pages) return false;
    if (open_guards_ > 0 || sqlite3_get_autocommit(handle_) == 0) return false;
    int log = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(handle_, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &copied) != SQLITE_OK)
        return false;
    wal_pages_ = log > 0 ? log - copied : 0;
    return true;
}

int Database::on_progress(void* self) { return static_cast<Database*>(self)->stop_now() ? 1 : 0; }

bool Database::stop_now() {
    // Only steps begun through this layer: a savepoint's own statements run
    // to their end.
    if (running_ == 0) return false;
    const Clock::time_point now = Clock::now();
    if (run_started_ == Clock::time_point{}) {
        run_started_ = now;
        return false;
    }
    const auto ran = now - run_started_;
    if (time_limit_.count() > 0 && ran > time_limit_) {
        stop_ = Stop::by_time;
        return true;
    }
    if (ran < stop_poll_after) return false;
    StopPoll& p = stop_poll();
    if (p.thread.load() != std::this_thread::get_id() || !p.poll || now < p.next) return false;
    p.next = now + stop_poll_interval;
    bool stop = false;
    try {
        stop = p.poll();
    } catch (...) {
        stop = false;  // a failing check never stops the work
    }
    if (stop) stop_ = Stop::by_user;
    return stop;
}

void Database::throw_if_stopped(int rc) {
    const Stop why = stop_;
    stop_ = Stop::none;
    if (why == Stop::none || (rc & 0xff) != SQLITE_INTERRUPT) return;
    // SQLite undoes a stopped write with its whole transaction; a stopped
    // read leaves the transaction open, and it is undone here too, so a stop
    // always ends the unit of work.
    if (handle_ && sqlite3_get_autocommit(handle_) == 0) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (why == Stop::by_user) throw Stopped("Stopped: Esc was pressed before the work was done");
    throw Stopped("Stopped: the work took longer than " + duration_text(time_limit_));
}

// A connection of this class is used by one thread at a time: the UI
// thread's, a background job's own (made and closed on the job's thread), or
// the App's books handed to a print thread while the UI thread waits for its
// turn to end. SQLite's lock around every call is then only cost (a tenth or
// more of a walk over the item lines): the connections open without it.
constexpr int kConnectionFlags = SQLITE_OPEN_NOMUTEX;

void Database::open(const std::string& path) {
    close();
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kConnectionFlags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(h);  // SQLite may hand back a handle with the failure
        throw std::runtime_error("cannot open " + path);
    }
    handle_ = h;
    ++generation_;
    quiet_changes_ = 0;
    set_up(h);
    try {
        // synchronous=FULL: a commit is on the disk before it is reported, so
        // a voucher shown as saved survives a power loss (NORMAL in WAL mode
        // may lose the last commits).
        exec_sql(handle_, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
        // Replaces SQLite's checkpoint at 1,000 pages (see wal_ceiling_pages).
        sqlite3_wal_hook(handle_, &Database::on_wal_commit, this);
        writable_ = true;
    } catch (...) {
        // A file that is not a database fails here; leave nothing half open.
        close();
        throw;
    }
}

void Database::open_read_only(const std::string& path) {
    close();
    std::error_code ec;
    bool immutable = !std::filesystem::exists(path + "-wal", ec) && !ec;
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(db::file_uri(path, immutable ? "immutable=1" : "mode=ro").c_str(), &h,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | kConnectionFlags, nullptr);
    // A write-ahead log can only be read through its -shm index, which SQLite
    // must be able to open (or make) beside the file: on a read-only disk or in
    // a folder without write permission it cannot, and the first read fails.
    // The file is then read as it is, without its log.
    if (rc == SQLITE_OK && !immutable &&
        sqlite3_exec(h, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(h);
        h = nullptr;
        immutable = true;
        rc = sqlite3_open_v2(db::file_uri(path, "immutable=1").c_str(), &h,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | kConnectionFlags, nullptr);
    }
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(h);
        throw std::runtime_error("cannot open " + path);
    }
    handle_ = h;
    ++generation_;
    quiet_changes_ = 0;
    set_up(h);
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
    wal_pages_ = 0;
    writable_ = false;
    ++generation_;
}

std::int64_t Database::changes() const {
    return handle_ ? sqlite3_total_changes64(handle_) - quiet_changes_ : 0;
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
    Database::Run run(db_);
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.throw_if_stopped(rc);
    sqlite3* h = sqlite3_db_handle(stmt_);
    if (auto kind = disk_fault_kind(sqlite3_extended_errcode(h))) throw_disk_fault(*kind, "step: " + db_error_text(h));
    throw std::runtime_error("step: " + db_error_text(h));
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

Statement& Statement::bind_blob(const void* data, std::size_t size) {
    check_bind(sqlite3_bind_blob64(stmt_, bound_ + 1, size ? data : "", size, SQLITE_TRANSIENT));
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
    Database::Run run(db);
    try {
        return ::exec_sql(db.handle(), sql);
    } catch (const std::runtime_error&) {
        if (db.handle()) db.throw_if_stopped(sqlite3_errcode(db.handle()));
        throw;
    }
}

// ---- backup ----

// The check of the copy on a thread of its own, which may start a few more
// (see copy_check.h). Planned on the books before the copy begins, it
// starts with the copy and reads each page once the copy has written it;
// otherwise it starts once the copy is closed. Then one more thread flushes
// the closed copy to the disk: the check only reads, so the two overlap,
// and the copy is on the disk by the time it is found whole.
struct BackupRun::Check {
    std::atomic<bool> stop{false};
    CopyProgress progress;
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false, flush_ended = false;
    std::string finding;
    bool flushed = false;
    std::thread thread, flush;
    int copied = 0;          // pages the copy had written at its last step
    bool restarted = false;  // the copy started over: pages written twice

    Check(const std::string& path, CopyCheck kind, std::unique_ptr<PlannedCopyCheck> planned) {
        thread = std::thread([this, path, kind, planned = std::move(planned)] {
            std::string found;
            try {
                found = planned ? planned->run(path, progress, stop) : check_copy_file(path, kind, stop);
            } catch (const std::exception& e) {
                found = e.what();  // out of memory or threads: the copy is not kept
            }
            const std::lock_guard<std::mutex> lock(mutex);
            finding = found;
            finished = true;
            ended.notify_all();
        });
    }
    ~Check() {
        stop.store(true);
        progress.end(false);  // a check still following the copy gives up
        thread.join();
        if (flush.joinable()) flush.join();
    }
    Check(const Check&) = delete;
    Check& operator=(const Check&) = delete;

    // Flushes the closed copy at path, on a thread of its own when there is one.
    void flush_copy(const std::string& path) {
        auto sync_copy = [this, path] {
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            const bool synced = fd >= 0 && ::fsync(fd) == 0;
            if (fd >= 0) ::close(fd);
            const std::lock_guard<std::mutex> lock(mutex);
            flushed = synced;
            flush_ended = true;
            ended.notify_all();
        };
        try {
            flush = std::thread(sync_copy);
        } catch (const std::system_error&) {
            sync_copy();
        }
    }

    // True once the check and the flush have ended, after waiting at most
    // `wait` for them.
    bool wait_for(std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lock(mutex);
        return ended.wait_for(lock, wait, [this] { return finished && flush_ended; });
    }
};

// A copy that the disk of its folder refused (full, read-only ...) is told
// in the user's words; anything else with SQLite's.
[[noreturn]] static void copy_failed(int code, const std::string& detail) {
    if (auto kind = disk_fault_kind(code))
        throw_disk_fault(*kind, detail, "The backup was not kept", "the backup folder", "take the backup again");
    throw std::runtime_error(detail);
}

BackupRun::BackupRun(Database& from, std::string path, CopyCheck check)
    : from_(from), path_(std::move(path)), kind_(check) {
    sqlite3* source = from.handle();
    if (!source) throw std::runtime_error("no database is open");
    from.check_transaction();
    // A savepoint of this connection still open would be copied half done.
    if (sqlite3_get_autocommit(source) == 0) throw std::runtime_error("cannot back up while a change is being saved");
    if (sqlite3_open_v2(path_.c_str(), &copy_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const int code = copy_ ? sqlite3_extended_errcode(copy_) : SQLITE_CANTOPEN;
        end_copy();
        copy_failed(code, "cannot write " + path_);
    }
    sqlite3_limit(copy_, SQLITE_LIMIT_LENGTH, Database::max_value_bytes);
    try {
        // A failed copy is thrown away and a whole one is flushed by the
        // caller, so the copy needs no journal of its own and no flush per step.
        ::exec_sql(copy_, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
        // One read transaction over the whole copy: the copy holds the books
        // as they stood when it began, and a writer on another connection
        // neither waits for it nor makes it start again.
        reading_ = true;
        ::exec_sql(source, "BEGIN; SELECT count(*) FROM sqlite_schema");
    } catch (...) {
        end_copy();
        throw;
    }
    backup_ = sqlite3_backup_init(copy_, "main", source, "main");
    if (!backup_) {
        const std::string message = db_error_text(copy_);
        end_copy();
        throw std::runtime_error(message);
    }
    // The check planned on the pages the copy is made of follows the copy.
    std::unique_ptr<PlannedCopyCheck> planned;
    try {
        planned = plan_copy_check(source, check);
    } catch (const std::exception&) {
        planned.reset();  // checked once the copy is closed instead
    }
    changes_ = sqlite3_total_changes64(source);
    try {
        if (planned) check_ = std::make_unique<Check>(path_, kind_, std::move(planned));
    } catch (const std::system_error&) {
        check_.reset();  // no thread to be had now: checked once the copy is closed
    }
}

BackupRun::~BackupRun() {
    check_.reset();  // stops an unfinished check and waits for its thread
    end_copy();
}

// Ends the page copy however far it got: the backup, the read transaction
// on the source and the copy's connection.
void BackupRun::end_copy() {
    if (backup_) sqlite3_backup_finish(backup_);
    backup_ = nullptr;
    if (reading_ && from_.handle() && sqlite3_get_autocommit(from_.handle()) == 0)
        sqlite3_exec(from_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    reading_ = false;
    sqlite3_close_v2(copy_);
    copy_ = nullptr;
}

bool BackupRun::step(std::chrono::milliseconds wait) {
    if (done_) return false;
    if (copied_whole_) {
        if (!check_->wait_for(wait)) return true;
        const std::string found = check_->finding;
        const bool flushed = check_->flushed;
        check_.reset();
        done_ = true;
        if (found != "ok")
            throw std::runtime_error("The backup was not kept: the copy failed its integrity check: " + found);
        if (!flushed) copy_failed(SQLITE_IOERR_FSYNC, "cannot write " + path_);
        return false;
    }
    const int rc = sqlite3_backup_step(backup_, backup_step_pages);
    pages_ = sqlite3_backup_pagecount(backup_);
    copied_ = pages_ - sqlite3_backup_remaining(backup_);
    if (check_) {
        check_->restarted = check_->restarted || copied_ < check_->copied;
        check_->copied = copied_;
    }
    if (rc == SQLITE_OK) {
        // The pages copied so far out to the file, for the check to read.
        if (check_ && !check_->restarted && sqlite3_db_cacheflush(copy_) == SQLITE_OK)
            check_->progress.written_through(static_cast<std::uint32_t>(copied_));
        return true;
    }
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        sqlite3_sleep(5);
        return true;
    }
    // The backup's own error is set on the copy's connection when it finishes.
    const bool finished = sqlite3_backup_finish(backup_) == SQLITE_OK;
    backup_ = nullptr;
    std::string failure = rc == SQLITE_DONE && finished ? std::string() : db_error_text(copy_);
    // The pages carry the source's WAL mark; the copy is kept as one plain
    // file, as a backup has always been.
    if (failure.empty() && sqlite3_exec(copy_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        failure = db_error_text(copy_);
    const int code = failure.empty() ? SQLITE_OK : sqlite3_extended_errcode(copy_);
    // A change made through `from` meanwhile is copied into pages already
    // written, and a copy that started over wrote them again: the check
    // that followed them starts over on the closed copy.
    const bool changed = sqlite3_total_changes64(from_.handle()) != changes_ || (check_ && check_->restarted);
    if (!failure.empty() || changed) check_.reset();
    end_copy();
    if (!failure.empty()) copy_failed(code, failure);
    if (check_) {
        check_->progress.end(true);
    } else {
        check_ = std::make_unique<Check>(path_, kind_, nullptr);
    }
    check_->flush_copy(path_);
    copied_whole_ = true;
    return true;
}

void backup_to(Database& from, const std::string& path, CopyCheck check) {
    auto run = std::make_unique<BackupRun>(from, path, check);
    Database::Run running(from);
    while (run->step()) {
        if (from.stop_now()) {
            run.reset();  // interrupts the check and ends the read transaction
            from.throw_if_stopped(SQLITE_INTERRUPT);
        }
    }
}

// ---- TimeLimit ----

TimeLimit::TimeLimit(Database& db, std::chrono::milliseconds limit) : db_(db), earlier_(db.time_limit()) {
    if (limit.count() > 0 && (earlier_.count() == 0 || limit < earlier_)) db_.set_time_limit(limit);
}

TimeLimit::~TimeLimit() { db_.set_time_limit(earlier_); }

std::int64_t query_int(Database& db, const std::string& sql, std::int64_t value, bool bind) {
    Statement st(db, db.prepare(sql));
    if (bind) st.bind_int(value);
    if (!st.step()) return 0;
    return sqlite3_column_int64(st.get(), 0);
}

std::string file_uri(const std::string& path, const std::string& query) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = !path.empty() && path[0] == '/' ? "file://" : "file:";
    for (unsigned char ch : path) {
        if (ch == '%' || ch == '?' || ch == '#') {
            uri += '%';
            uri += hex[ch >> 4];
            uri += hex[ch & 15];
        } else {
            uri += static_cast<char>(ch);
        }
    }
    return query.empty() ? uri : uri + "?" + query;
}

std::string column_text(sqlite3_stmt* stmt, int column) {
    const unsigned char* t = sqlite3_column_text(stmt, column);
    if (!t) return {};
    int n = sqlite3_column_bytes(stmt, column);
    return std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n));
}

}  // namespace db
