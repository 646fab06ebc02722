// File names, XML escaping, the replace-by-rename file writer and opening a
// written file on the desktop.
#include "print/files/export_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "foundation/dates.h"
#include "foundation/disk_fault.h"
#include "foundation/files.h"
#include "platform/platform.h"

namespace prt {

std::string time_stamp() { return time_stamp(std::time(nullptr)); }

// The fields run from year to second at fixed widths, so stamps sorted as text stand in order of
// local time. Two calls within one second give the same text. localtime_r fills the caller's own
// tm, so threads do not share a buffer.
std::string time_stamp(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

std::string safe_file_name(const std::string& title) {
    std::string out = title;
    for (char& c : out) {
        // The test is on bytes, so a two-byte UTF-8 letter becomes two underscores.
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-';
        if (!keep) c = '_';
    }
    return out;
}

std::string readable_file_name(const std::string& title) {
    std::string out;
    bool gap = false;
    auto put = [&](const std::string& piece) {
        // A gap is remembered instead of written, and turns into "_" when another piece follows
        // existing text. That keeps underscores off both ends and folds a run into one.
        if (gap && !out.empty()) out += '_';
        gap = false;
        out += piece;
    };
    for (char c : title) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (keep)
            put(std::string(1, c));
        else if (c == '&') {
            // A gap on both sides sets the word apart even without blanks: "A&B" gives "A_and_B".
            gap = true;
            put("and");
            gap = true;
        } else
            gap = true;
    }
    return out.empty() ? std::string("Export") : out;
}

std::string period_file_part(int from, int to) {
    if (from == 0 || to == 0) return {};
    const auto month = [](int date) {
        const std::string text = date_text(date);  // "1-Dec-26"
        // Cutting after the first "-" drops the day: "1-Dec-26" becomes "Dec-26".
        return text.substr(text.find('-') + 1);
    };
    // Dates are whole numbers of the form yyyymmdd, so % 100 is the day and / 100 the year with
    // its month. 20261201 to 20261231 share 202612 and give "Dec-26". A reversed range fails from
    // <= to and is named by its days.
    if (from % 100 == 1 && to == month_end(to) && from <= to)
        return from / 100 == to / 100 ? month(from) : month(from) + "_to_" + month(to);
    if (from == to) return date_text(from);
    return date_text(from) + "_to_" + date_text(to);
}

std::string xml_escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': case '\n': case '\r': out += c; break;
            default:
                // Without the cast, UTF-8 bytes would be negative where char is signed and would
                // be dropped as controls.
                if (static_cast<unsigned char>(c) >= 0x20) out += c;  // other controls dropped
        }
    }
    return out;
}

namespace {

// err is passed in because the close and unlink before this call may change errno.
[[noreturn]] void fail(const std::string& path, int err) {
    const std::string detail = "Cannot write " + path + ": " + std::strerror(err);
    if (auto kind = db::disk_fault_kind_of_errno(err))
        db::throw_disk_fault(*kind, detail, std::filesystem::path(path).filename().string() + " was not written",
                             "the folder " + files::folder_of(path), "export it again");
    throw std::runtime_error(detail);
}

// Creates a new file beside path that no one else uses; -1 when none can be made.
int open_temp(const std::string& path, std::string& temp) {
    // The process id keeps two programs apart and the counter two threads. O_EXCL refuses a name
    // left over from an earlier run, and the next number is tried.
    static std::atomic<unsigned> counter{0};
    for (int tries = 0; tries < 100; ++tries) {
        temp = path + ".part" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

void write_file(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    const std::string folder = files::folder_of(path);
    std::filesystem::create_directories(folder, ec);  // a failure shows at the open below

    std::string temp;
    int fd = open_temp(path, temp);
    if (fd < 0) {
        // errno is still that of the last open here. EEXIST means that the hundred names were
        // taken.
        if (errno != EEXIST && db::disk_fault_kind_of_errno(errno)) fail(path, errno);
        throw std::runtime_error("Cannot write " + path + " (is it open in another program?)");
    }

    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so a full disk is reported for it.
            int err = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temp.c_str());
            fail(path, err);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The flush comes before the rename; otherwise a power loss could leave the final name on a
    // file whose bytes never reached the disk.
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        fail(path, err);
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        fail(path, err);
    }
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // swaps the file in one step.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        fail(path, err);
    }
    files::sync_folder(folder);  // the new name survives a power loss where the disk allows
}

void write_bytes(const std::string& path, const std::string& bytes) { write_file(path, bytes); }

// True means that xdg-open started, not that a program showed the file.
bool shell_open(const std::string& path) { return plat::run_xdg_open(path); }

}  // namespace prt
