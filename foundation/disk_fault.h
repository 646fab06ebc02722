#pragma once
// Failures that come from the disk or the file rather than from the books: a
// full disk, a read-only file or folder, a file moved away or kept by another
// program, a refused permission, an I/O error. SQLite's and the system's
// words for these ("database or disk is full") tell the user nothing of what
// happened to the work; a DiskFault carries its kind, and its message is in
// the user's words: what was not done, why, what to do, and that nothing was
// lost. The technical detail goes to the diagnostic log once, when the fault
// is first thrown.
//
// The database layer throws a DiskFault with a general message ("The change
// was not saved: ..."); the places that know what the user was doing (a
// voucher save, a backup, an import, an export) say it again with
// rethrow_told, naming their work and the key that tries it again.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace db {

enum class DiskFaultKind {
    full,        // no space left on the disk
    read_only,   // a read-only disk or file, or a folder where no file can be made
    removed,     // the file or its folder was moved or deleted while in use
    locked,      // another program holds the file
    permission,  // the system refused access
    io,          // the disk reported an error
};

class DiskFault : public std::runtime_error {
public:
    DiskFault(DiskFaultKind kind, const std::string& message, std::string detail)
        : std::runtime_error(message), kind_(kind), detail_(std::move(detail)) {}
    DiskFaultKind kind() const { return kind_; }
    // SQLite's or the system's own words, for the log.
    const std::string& detail() const { return detail_; }

private:
    DiskFaultKind kind_;
    std::string detail_;
};

// The kind of a failed SQLite call's (extended) result code; none when the
// failure is not the disk's or the file's.
std::optional<DiskFaultKind> disk_fault_kind(int sqlite_code);
// The same for a system call's errno.
std::optional<DiskFaultKind> disk_fault_kind_of_errno(int error_number);

// The user's words: "<not_done>: <why>. <What to do> <retry>; nothing was
// lost." `place` names what lives on the disk ("this company", "the backup
// folder"), `retry` the way to try again ("press Ctrl+A again").
std::string disk_fault_words(DiskFaultKind kind, std::string_view not_done, std::string_view place,
                             std::string_view retry);

// Logs `detail` (see set_disk_fault_log) and throws a DiskFault in general
// words: "The change was not saved: ... this company ...".
[[noreturn]] void throw_disk_fault(DiskFaultKind kind, const std::string& detail);

// Logs `detail` and throws a DiskFault in the words of the work that failed.
[[noreturn]] void throw_disk_fault(DiskFaultKind kind, const std::string& detail, std::string_view not_done,
                                   std::string_view place, std::string_view retry);

// Throws `fault` again in the words of the work that failed (the detail is
// not logged twice).
[[noreturn]] void rethrow_told(const DiskFault& fault, std::string_view not_done, std::string_view place,
                               std::string_view retry);

// Where the detail of every fault goes (the program's diagnostic log); none
// by default. Called on the thread that met the fault.
void set_disk_fault_log(void (*log)(std::string_view detail));

}  // namespace db

namespace db {

// The message of a failed piece of work: a disk fault in the words of that
// work (see disk_fault_words), anything else as it is.
std::string failure_words(const std::exception& failure, std::string_view not_done, std::string_view place,
                          std::string_view retry);

}  // namespace db
