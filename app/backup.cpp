// Backups: a complete, consistent copy of one company database made by SQLite
// itself (its online backup, page by page), on demand from the Backup form or
// automatically once a day and on every close into the folder of the
// Automatic Backup form, with the oldest automatic copies pruned.
//
// A copy is written under a ".part" name, flushed to the disk and then linked
// into its final name, so a backup folder never holds a half-written ".db";
// a copy that fails its check is refused and removed. A backup from the
// Backup form runs behind the progress screen and gets the full check (all
// that SQLite's integrity check finds, spread over the cores); the automatic
// copies, made while the user waits to enter or leave a company, get the
// quick check (every page and b-tree read, not every index entry compared
// with its row: about half the time on big books).
// While it is written the part file is held under an advisory lock; a part
// file (and the journal and WAL files SQLite keeps beside it) that nobody
// holds was left by a backup that was killed, and the next backup into that
// folder removes it; so does the next copy to the same name (the copy an
// upgrade keeps beside the company has a name of its own).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "app/app.h"
#include "app/shell_ops.h"
#include "books/company_create.h"
#include "foundation/db.h"
#include "foundation/disk_fault.h"
#include "foundation/text.h"

namespace fs = std::filesystem;

namespace {

// The folder name of a company: the folder that holds its books.db.
std::string folder_of(const std::string& db_path) { return fs::path(db_path).parent_path().filename().string(); }

// The text a Backup form shows for a company.
std::string choice_label(const std::string& name, const std::string& db_path) {
    return name + " (" + folder_of(db_path) + ")";
}

// Two paths name the same file, compared component by component.
bool same_path(const std::string& a, const std::string& b) {
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// Flushes a folder's entries to the disk, as far as it can.
void sync_folder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// All bytes are ASCII digits (and there is at least one).
bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The name is one this program gives a copy while writing it: a backup file
// name ("...-YYYYMMDD-HHMMSS.db", perhaps with "_N" after the time) + ".part".
bool is_part_name(std::string_view name) {
    constexpr std::string_view kTail = ".db.part";
    if (name.size() <= kTail.size() || name.substr(name.size() - kTail.size()) != kTail) return false;
    std::string_view stem = name.substr(0, name.size() - kTail.size());
    const std::size_t underscore = stem.rfind('_');
    if (underscore != std::string_view::npos && all_digits(stem.substr(underscore + 1))) stem = stem.substr(0, underscore);
    if (stem.size() < 16) return false;
    const std::string_view stamp = stem.substr(stem.size() - 16);  // "-YYYYMMDD-HHMMSS"
    return stamp[0] == '-' && stamp[9] == '-' && all_digits(stamp.substr(1, 8)) && all_digits(stamp.substr(10));
}

// The files SQLite may keep beside a database while it writes it.
constexpr std::string_view kSideFiles[] = {"-journal", "-wal", "-shm"};

// Removes a part file and the files SQLite kept beside it.
void remove_part(const std::string& part) {
    std::error_code ec;
    for (const std::string_view side : kSideFiles) fs::remove(part + std::string(side), ec);
    fs::remove(part, ec);
}

// Removes the part files (and their side files) that killed backups left in
// the folder: only names this program gives, and only files no running
// backup holds locked. Other files are never touched.
void remove_stale_parts(const fs::path& folder) {
    std::error_code ec;
    std::vector<std::string> parts, sides;
    fs::directory_iterator it(folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!fs::is_regular_file(it->symlink_status(type_ec))) continue;
        const std::string name = it->path().filename().string();
        if (is_part_name(name)) {
            parts.push_back(it->path().string());
            continue;
        }
        for (const std::string_view side : kSideFiles)
            if (name.size() > side.size() && name.compare(name.size() - side.size(), side.size(), side) == 0 &&
                is_part_name(name.substr(0, name.size() - side.size())))
                sides.push_back(it->path().string().substr(0, it->path().string().size() - side.size()));
    }
    for (const std::string& part : parts) {
        const int fd = ::open(part.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) remove_part(part);
        ::close(fd);
    }
    // A side file outlives its part file only when its backup was killed.
    for (const std::string& part : sides)
        if (!fs::exists(fs::symlink_status(part, ec))) remove_part(part);
}

// Removes the part file of this very target, and the files SQLite kept
// beside it, when no running copy holds it: a copy killed before its link
// left it there, and under that name it would stop every later copy. A part
// name that is not a plain file (a folder, a link) is left alone.
void remove_own_leftover(const std::string& part) {
    const int fd = ::open(part.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A journal or log without its part file: the new part file must not
        // meet it, or SQLite would take it for the new file's own.
        std::error_code ec;
        if (errno == ENOENT && !fs::exists(fs::symlink_status(part, ec))) remove_part(part);
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) remove_part(part);
    ::close(fd);
}

// Links the checked part file (the backup run has flushed it to the disk)
// to its final name and removes the part name; the part file is removed
// when any of it fails.
void link_into_place(const std::string& part, const std::string& target) {
    std::error_code ec;
    // link() never replaces an existing file; folders whose file system has no
    // hard links (cloud drives, FAT) get a rename after the check made first.
    if (::link(part.c_str(), target.c_str()) == 0) {
        fs::remove(part, ec);
    } else if (errno == EEXIST) {
        remove_part(part);
        throw std::runtime_error("output file already exists");
    } else {
        fs::rename(part, target, ec);
        if (ec) {
            remove_part(part);
            throw std::runtime_error("cannot write " + target);
        }
    }
    sync_folder(fs::path(target).parent_path().string());
}

// The part file's name for a target that is not there yet, after the folder
// was cleared of part files killed copies left.
std::string part_for(const std::string& target) {
    std::error_code ec;
    if (fs::exists(target, ec)) throw std::runtime_error("output file already exists");
    remove_stale_parts(fs::path(target).parent_path());
    const std::string part = target + ".part";
    remove_own_leftover(part);
    return part;
}

}  // namespace

// The open part file of a running backup, locked for as long as it is open.
// The kernel drops the lock when the program ends, however it ends.
class CompanyCopy::PartLock {
public:
    // Creates the part file empty (the backup fills an empty file) and only
    // its owner's, and locks it. Throws "output file already exists" when a
    // running backup writes under that name.
    PartLock(const std::string& part, const std::string& target) {
        fd_ = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno == EEXIST) throw std::runtime_error("output file already exists");
        if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (fd_ >= 0) ::close(fd_);
            if (auto kind = db::disk_fault_kind_of_errno(error))
                db::throw_disk_fault(*kind, "cannot write " + target + ": " + std::strerror(error),
                                     "The backup was not kept", "the backup folder", "take the backup again");
            throw std::runtime_error("cannot write " + target);
        }
    }
    ~PartLock() { ::close(fd_); }
    PartLock(const PartLock&) = delete;
    PartLock& operator=(const PartLock&) = delete;

private:
    int fd_ = -1;
};

std::string local_time_text(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

std::string backup_company_part(const std::string& name, const std::string& db_path) {
    std::string part = name;
    for (char& c : part) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool alnum = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (!alnum) c = '_';
    }
    return part + "-" + folder_of(db_path);
}

std::string backup_file_name(const std::string& name, const std::string& db_path, const std::string& stamp) {
    return backup_company_part(name, db_path) + "-" + stamp + ".db";
}

void copy_company_file(db::Database& database, const std::string& target, db::CopyCheck check) {
    const std::string part = part_for(target);
    const CompanyCopy::PartLock held(part, target);
    try {
        db::backup_to(database, part, check);
    } catch (...) {
        remove_part(part);
        throw;
    }
    link_into_place(part, target);
}

CompanyCopy::CompanyCopy(db::Database& from, std::string target, db::CopyCheck check)
    : target_(std::move(target)), part_(part_for(target_)) {
    held_ = std::make_unique<PartLock>(part_, target_);
    try {
        run_ = std::make_unique<db::BackupRun>(from, part_, check);
    } catch (...) {
        remove_part(part_);
        throw;
    }
}

CompanyCopy::~CompanyCopy() {
    run_.reset();  // an unfinished check is stopped and waited for
    if (!kept_) remove_part(part_);
}

bool CompanyCopy::step(StepState& st) {
    if (kept_ || !run_) return false;
    bool more = false;
    try {
        more = run_->step();
    } catch (...) {
        run_.reset();
        remove_part(part_);
        throw;
    }
    st.total = run_->page_count();
    st.done = run_->pages_copied();
    st.text = run_->checking() ? "Checking the copy" : "Copying the books";
    if (more) return true;
    run_.reset();
    kept_ = true;  // link_into_place removes the part file itself when it fails
    link_into_place(part_, target_);
    return false;
}

namespace {

// Where a manual backup of the company labelled `choice` comes from and goes.
struct BackupPlan {
    std::string db_path, dest, target;
};

// Finds the company, checks the backup right and makes the destination
// folder. Throws "Select a company" or the refused right.
BackupPlan plan_backup(App& app, const std::string& choice, const std::string& dest_text) {
    const std::vector<CompanyInfo> list = list_companies(app.data_dir);
    const CompanyInfo* chosen = nullptr;
    for (const CompanyInfo& c : list)
        if (choice_label(c.name, c.db_path) == choice) chosen = &c;
    std::string name;
    BackupPlan plan;
    if (chosen) {
        plan.db_path = chosen->db_path;
        name = chosen->name;
    } else if (app.company_open && choice == choice_label(app.books.company.name, app.books.db_path)) {
        plan.db_path = app.books.db_path;
        name = app.books.company.name;
    } else {
        throw std::runtime_error("Select a company");
    }
    // Every backup is a copy of a company's whole books: while a company is
    // open, it needs the backup right of the user in force, whichever
    // company is copied.
    if (app.company_open || app.login_pending) app.require_right("backup_data");

    plan.dest = trim(dest_text);
    std::error_code ec;
    fs::create_directories(plan.dest, ec);
    plan.target =
        (fs::path(plan.dest) / backup_file_name(name, plan.db_path, local_time_text("%Y%m%d-%H%M%S"))).string();
    return plan;
}

// A connection of the backup's own to a company file, for reading it.
void open_for_backup(db::Database& source, const std::string& db_path) {
    source.open(db_path);
    exec_sql(source, "PRAGMA trusted_schema=OFF");
}

// A backup from the Backup form behind the progress screen, on a
// connection of its own: the copy holds a read transaction from its first
// page to its last, across turns of the event loop, and the company's own
// connection must stay free meanwhile.
struct FormBackup {
    BackupPlan plan;
    db::Database source;
    std::unique_ptr<CompanyCopy> copy;
};

// The backup's plan, connection and part file; throws as plan_backup and
// copy_company_file do, and then nothing is left behind.
std::shared_ptr<FormBackup> prepare_backup(App& app, const std::string& choice, const std::string& dest) {
    auto run = std::make_shared<FormBackup>();
    run->plan = plan_backup(app, choice, dest);
    open_for_backup(run->source, run->plan.db_path);
    run->copy = std::make_unique<CompanyCopy>(run->source, run->plan.target, db::CopyCheck::full);
    return run;
}

// Runs the prepared backup behind the progress screen; Esc stops it and
// nothing is kept.
void run_backup(App& app, std::shared_ptr<FormBackup> run) {
    App* a = &app;
    a->run_steps(
        "Backup", [run](StepState& st) { return run->copy->step(st); },
        [a, run] {
            run->copy.reset();
            run->source.close();
            a->backups_dir = run->plan.dest;
            a->show_message("Backup saved: " + run->plan.target);
        },
        [a, run] {
            run->copy.reset();  // stops the copy and removes its part file
            run->source.close();
            a->show_message("Backup stopped - nothing was kept", true);
        },
        "Stop the backup? Nothing will be kept");
}

}  // namespace

std::string backup_to(App& app, const std::string& choice, const std::string& dest_text) {
    const BackupPlan plan = plan_backup(app, choice, dest_text);
    if (app.company_open && same_path(plan.db_path, app.books.db_path)) {
        copy_company_file(app.books.db, plan.target);
    } else {
        db::Database other;
        open_for_backup(other, plan.db_path);
        copy_company_file(other, plan.target);  // the connection closes with `other`, also on failure
    }
    app.backups_dir = plan.dest;
    return plan.target;
}

void backup_company(App& app) {
    const std::vector<CompanyInfo> list = list_companies(app.data_dir);
    if (list.empty()) {
        app.show_message("No company in " + app.data_dir, true);
        return;
    }
    ShellForm f;
    f.title = "Backup";
    f.width = 760;
    f.values["src"] = app.data_dir;
    f.values["dst"] = app.backups_dir;
    std::string co = choice_label(list.front().name, list.front().db_path);
    if (app.company_open) {
        co = choice_label(app.books.company.name, app.books.db_path);
        for (const CompanyInfo& c : list)
            if (same_path(c.db_path, app.books.db_path)) co = choice_label(c.name, c.db_path);
    }
    f.values["co"] = co;
    ShellField src{"src", "Source (data path)", 7, 260, {}, {}};
    ShellField dst{"dst", "Destination folder", 0, 440, {}, {}};
    ShellField company{"co", "Company", 5, 440, {}, "List of Companies"};
    for (const CompanyInfo& c : list) company.list.push_back(choice_label(c.name, c.db_path));
    f.fields = {src, dst, company};
    f.accept = [&app](const std::map<std::string, std::string>& v) {
        std::shared_ptr<FormBackup> run = prepare_backup(app, v.at("co"), v.at("dst"));
        app.pop();
        run_backup(app, std::move(run));
    };
    if (auto s = make_shell_form(app, std::move(f))) app.push(std::move(s));
}

void App::auto_backup_now(bool on_close) {
    if (!company_open || trim(auto_backup).empty() || !group_name.empty()) return;
    const std::string day = local_time_text("%Y%m%d");
    if (!on_close && books.get_meta("cfg.autobackup_day") == day) return;
    try {
        const fs::path folder = fs::path(auto_backup) / backup_company_part(books.company.name, books.db_path);
        std::error_code ec;
        fs::create_directories(folder, ec);
        // Two automatic copies within one second (entering and closing at
        // once) get "_2", "_3" ... after the time stamp instead of failing;
        // such a name sorts after the first copy of that second.
        const std::string stamp = local_time_text("%Y%m%d-%H%M%S");
        std::string file = backup_file_name(books.company.name, books.db_path, stamp);
        for (int n = 2; fs::exists(folder / file, ec) && n < 100; ++n)
            file = backup_file_name(books.company.name, books.db_path, stamp + "_" + std::to_string(n));
        const fs::path target = folder / file;
        copy_company_file(books.db, target.string(), db::CopyCheck::quick);
        books.set_meta("cfg.autobackup_day", day);

        // Keep the newest copies. The copy just made always stays; the others
        // go oldest first (the time stamp in the name orders them).
        std::vector<fs::path> older;
        fs::directory_iterator it(folder, ec);
        for (const fs::directory_iterator end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".db" && it->path().filename() != file) older.push_back(it->path());
        std::sort(older.begin(), older.end());
        const std::size_t keep = static_cast<std::size_t>(std::max(1, auto_backup_keep));
        std::size_t remaining = older.size() + 1;
        for (const fs::path& p : older) {
            if (remaining <= keep) break;
            fs::remove(p, ec);
            --remaining;
        }
    } catch (const std::exception& ex) {
        show_message(std::string("Auto backup: ") + ex.what(), true);
    }
}

// At program exit: a step run still holding a savepoint is stopped (rolled
// back) first, so the copy is taken of the books as they stand.
void App::backup_on_close() {
    stop_step_runs(*this);
    auto_backup_now(true);
}

void auto_backup_settings(App& app) {
    ShellForm f;
    f.title = "Automatic Backup (Google Drive / OneDrive)";
    f.width = 800;
    f.values["dir"] = app.auto_backup;
    f.values["keep"] = std::to_string(app.auto_backup_keep);
    f.fields = {ShellField{"dir", "Backup folder (blank: off)", 0, 480, {}, {}},
                ShellField{"keep", "Copies kept per company", 1, 260, {}, {}}};
    f.notes = {"Give a folder that Google Drive for desktop (e.g. G:\\My Drive\\Kesto Backup) or OneDrive keeps online:",
               "every company is copied there when it is closed and once a day while open - so the data is safe online too."};
    f.show_notes = true;
    f.accept = [&app](const std::map<std::string, std::string>& v) {
        const std::string folder = trim(v.at("dir"));
        if (!folder.empty()) {
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (!fs::is_directory(folder, ec)) throw std::runtime_error("Cannot use the folder " + folder);
        }
        app.auto_backup = folder;
        long keep = 1;
        try {
            keep = std::stol(trim(v.at("keep")));
        } catch (const std::exception&) {
            keep = 1;
        }
        app.auto_backup_keep = static_cast<int>(std::clamp<long>(keep, 1, 1000000));
        try {
            app.save_settings();
        } catch (const std::exception&) {
            // The folder is in force for this run even when the file cannot be written.
        }
        app.pop();
        app.show_message(folder.empty() ? "Automatic backup off" : "Automatic backup to " + folder);
        if (!folder.empty()) app.auto_backup_now(true);
    };
    if (auto s = make_shell_form(app, std::move(f))) app.push(std::move(s));
}
