// Private folders, private copies and folder syncs, with plain POSIX calls.
#include "foundation/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace files {

// Creates owner-only folders, copies files privately and flushes folder entries, reporting system
// call failures as false. The functions share no state; folder_of gives the path to hand to
// sync_folder after a rename.
bool make_private_folders(const std::string& path) {
    if (path.empty()) return false;
    // Every prefix ending before a "/", then the whole path.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        // "/a/b" makes "/a", then "/a/b"; starting at 1 avoids an empty prefix.
        if (i < path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST also covers a plain file of that name, so the last word is left to stat.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sync_folder(const std::string& path) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool copy_private(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    // Checked on the open descriptor, so the file tested is the file read.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // With O_EXCL an existing `to` fails here, before the unlink below could delete it.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = ::fchmod(out, 0600) == 0;
    std::vector<char> buf(1 << 20);
    while (ok) {
        const ssize_t got = ::read(in, buf.data(), buf.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // A write may be partial: 600 of 1000 bytes leaves 400 for the next round.
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = ::write(out, buf.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            ok = put > 0;
            if (ok) done += put;
        }
    }
    ::close(in);
    // Closing can report a delayed write error, so it comes before the verdict.
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(to.c_str());
    return ok;
}

std::string folder_of(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For "/a" the substr would be empty.
    if (slash == 0) return "/";
    return file.substr(0, slash);
}

}  // namespace files
