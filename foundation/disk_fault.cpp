// Disk and file failures told in the user's words (see disk_fault.h).
#include "foundation/disk_fault.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>

namespace db {

namespace {

// Sorts SQLite result codes and errno values into a DiskFaultKind and builds the user's sentence
// from that kind. A failure is classified first; throw_disk_fault then logs the technical detail
// and throws, and a catcher can reword the fault with rethrow_told or failure_words, neither of
// which logs. The log pointer is the one piece of shared mutable state, atomic so that it can be
// set while another thread is throwing; null means no logging.
std::atomic<void (*)(std::string_view)> g_log{nullptr};

// Why, in a clause that follows "<not done>: ".
std::string why(DiskFaultKind kind, std::string_view place) {
    const std::string p(place);
    switch (kind) {
    case DiskFaultKind::full: return "the disk holding " + p + " is full";
    case DiskFaultKind::read_only: return "the disk or folder holding " + p + " is read-only";
    case DiskFaultKind::removed: return "the files of " + p + " were moved or deleted while in use";
    case DiskFaultKind::locked: return "another program is using the files of " + p;
    case DiskFaultKind::permission: return "the system refused access to the files of " + p;
    case DiskFaultKind::io: return "the disk holding " + p + " reported an error";
    }
    // Reached only by a value outside the enumerators. With no default in the switch, compilers
    // can warn when a new kind lacks its words here or in remedy.
    return "the disk failed";
}

// What the user can do, a sentence that the retry ends.
std::string remedy(DiskFaultKind kind) {
    switch (kind) {
    case DiskFaultKind::full: return "Free some space and ";
    case DiskFaultKind::read_only: return "Make the disk or folder writable (or copy the company to one that is) and ";
    case DiskFaultKind::removed: return "Put the files back where they were and ";
    case DiskFaultKind::locked: return "Close the other program and ";
    case DiskFaultKind::permission: return "Ask for permission to write there and ";
    case DiskFaultKind::io: return "Check the disk and its cable or connection and ";
    }
    return "";
}

}  // namespace

std::optional<DiskFaultKind> disk_fault_kind(int code) {
    // The two extended codes must be tested before the mask below drops their upper bits:
    // SQLITE_READONLY_DBMOVED is 1032, and 1032 & 0xff is 8, plain SQLITE_READONLY, which would
    // come out as read_only.
    if (code == SQLITE_READONLY_DBMOVED) return DiskFaultKind::removed;
    if (code == SQLITE_IOERR_DELETE_NOENT) return DiskFaultKind::removed;
    // The low byte is the primary code, so extended variants share its case: SQLITE_BUSY_SNAPSHOT
    // (517) gives 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_FULL: return DiskFaultKind::full;
    case SQLITE_READONLY: return DiskFaultKind::read_only;
    case SQLITE_CANTOPEN: return DiskFaultKind::read_only;
    case SQLITE_BUSY: return DiskFaultKind::locked;
    case SQLITE_PERM: return DiskFaultKind::permission;
    case SQLITE_AUTH: return DiskFaultKind::permission;
    case SQLITE_IOERR: return DiskFaultKind::io;
    default: return std::nullopt;
    }
}

std::optional<DiskFaultKind> disk_fault_kind_of_errno(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DiskFaultKind::full;
    case EROFS: return DiskFaultKind::read_only;
    case ENOENT:
    case ESTALE: return DiskFaultKind::removed;
    case EACCES:
    case EPERM: return DiskFaultKind::permission;
    case EBUSY:
    case ETXTBSY: return DiskFaultKind::locked;
    case EIO: return DiskFaultKind::io;
    default: return std::nullopt;
    }
}

std::string disk_fault_words(DiskFaultKind kind, std::string_view not_done, std::string_view place,
                             std::string_view retry) {
    // The pieces bring no closing punctuation of their own. For locked, the general words give
    // "The change was not saved: another program is using the files of this company. Close the
    // other program and try again; nothing was lost."
    return std::string(not_done) + ": " + why(kind, place) + ". " + remedy(kind) + std::string(retry) +
           "; nothing was lost.";
}

void throw_disk_fault(DiskFaultKind kind, const std::string& detail) {
    // Loaded once into a local, so the null test and the call use the same pointer even if it is
    // replaced in between.
    if (auto* log = g_log.load()) log(detail);
    throw DiskFault(kind, disk_fault_words(kind, "The change was not saved", "this company", "try again"), detail);
}

void throw_disk_fault(DiskFaultKind kind, const std::string& detail, std::string_view not_done,
                      std::string_view place, std::string_view retry) {
    if (auto* log = g_log.load()) log(detail);
    throw DiskFault(kind, disk_fault_words(kind, not_done, place, retry), detail);
}

void rethrow_told(const DiskFault& fault, std::string_view not_done, std::string_view place, std::string_view retry) {
    // A new object is needed because the message is fixed at construction; kind and detail carry
    // over, so the fault can be reworded again.
    throw DiskFault(fault.kind(), disk_fault_words(fault.kind(), not_done, place, retry), fault.detail());
}

void set_disk_fault_log(void (*log)(std::string_view)) { g_log.store(log); }

}  // namespace db

namespace db {

std::string failure_words(const std::exception& failure, std::string_view not_done, std::string_view place,
                          std::string_view retry) {
    // The pointer form of the cast yields null for other exceptions instead of throwing.
    if (const auto* fault = dynamic_cast<const DiskFault*>(&failure))
        return disk_fault_words(fault->kind(), not_done, place, retry);
    return failure.what();
}

}  // namespace db
