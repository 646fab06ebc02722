#include "platform/session_protect.h"

#include <sodium.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "foundation/files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "KPS1";  // sealed session, format 1
constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;

bool sodium_ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Wipes a fixed buffer when it goes out of scope.
struct SecretKey {
    unsigned char bytes[kKeyBytes];
    ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
};

bool write_all(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool read_all(int fd, std::string& out, size_t limit) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > limit) return false;
    }
}

// Creates `dir` (and its parents) when missing; a folder this call creates gets
// mode 0700. True when the folder exists afterwards.
bool ensure_private_dir(const fs::path& dir) {
    if (dir.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    if (!ensure_private_dir(dir.parent_path())) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return fs::is_directory(dir, ec);
}

// Writes `size` bytes into a new file beside `target` (mode 0600), flushes it
// and returns its path; empty on failure (nothing left behind).
std::string write_temp_beside(const fs::path& target, const void* data, size_t size) {
    std::string tmpl = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return {};
    const bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, data, size) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok) {
        ::unlink(tmpl.c_str());
        return {};
    }
    return tmpl;
}

// Reads the key when it exists as a private regular file of this user.
// 1 = read, 0 = missing or not private (to be replaced), -1 = unusable.
int read_key(const std::string& path, SecretKey& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ELOOP ? 0 : -1;
    struct stat st {};
    int result = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
            st.st_size != static_cast<off_t>(kKeyBytes)) {
            result = 0;  // someone else could have read or changed it: make a new one
        } else {
            std::string raw;
            if (read_all(fd, raw, kKeyBytes) && raw.size() == kKeyBytes) {
                std::memcpy(key.bytes, raw.data(), kKeyBytes);
                result = 1;
            }
            sodium_memzero(raw.data(), raw.size());
        }
    }
    ::close(fd);
    return result;
}

// Loads this user's key, making a new one when there is none (or when the old
// one was not private).
bool load_or_make_key(SecretKey& key) {
    const std::string path = session_key_path();
    if (path.empty() || !ensure_private_dir(fs::path(path).parent_path())) return false;
    const int got = read_key(path, key);
    if (got == 1) return true;
    if (got < 0) return false;

    randombytes_buf(key.bytes, kKeyBytes);
    const std::string tmp = write_temp_beside(path, key.bytes, kKeyBytes);
    if (tmp.empty()) return false;
    // link() never replaces: when another process made a key meanwhile, use that one.
    struct stat st {};
    const bool stale = ::lstat(path.c_str(), &st) == 0;
    if (!stale && ::link(tmp.c_str(), path.c_str()) == 0) {
        ::unlink(tmp.c_str());
        files::sync_folder(fs::path(path).parent_path().string());
        return true;
    }
    if (stale) {
        // The old key was not private: replace it.
        const bool ok = ::rename(tmp.c_str(), path.c_str()) == 0;
        if (!ok) ::unlink(tmp.c_str());
        if (ok) files::sync_folder(fs::path(path).parent_path().string());
        return ok;
    }
    ::unlink(tmp.c_str());
    return read_key(path, key) == 1;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

std::string session_home_dir() {
    if (std::string home = env("KESTOPLEN_HOME"); !home.empty()) return home;
    if (std::string data = env("XDG_DATA_HOME"); !data.empty()) return (fs::path(data) / "KestoPlen").string();
    std::string home = env("HOME");
    // Never a folder relative to wherever the program was started from.
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    // Never a shared folder such as /tmp: without a home there is no key.
    if (home.empty()) return {};
    return (fs::path(home) / ".local" / "share" / "KestoPlen").string();
}

std::string session_key_path() {
    const std::string home = session_home_dir();
    return home.empty() ? std::string() : (fs::path(home) / "session.key").string();
}

bool protect_session(const std::string& path, const std::string& bytes) {
    try {
        if (path.empty() || !sodium_ready()) return false;
        SecretKey key;
        if (!load_or_make_key(key)) return false;

        std::string blob(kMagic.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + bytes.size(), '\0');
        auto* out = reinterpret_cast<unsigned char*>(blob.data());
        std::memcpy(out, kMagic.data(), kMagic.size());
        unsigned char* nonce = out + kMagic.size();
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                                  reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                  nonce, key.bytes) != 0) {
            return false;
        }

        const fs::path target(path);
        if (!ensure_private_dir(target.parent_path())) return false;
        const std::string tmp = write_temp_beside(target, blob.data(), blob.size());
        if (tmp.empty()) return false;
        if (::rename(tmp.c_str(), path.c_str()) != 0) {
            ::unlink(tmp.c_str());
            return false;
        }
        // The new name is on the disk only once its folder is synced.
        return files::sync_folder(target.parent_path().empty() ? "." : target.parent_path().string());
    } catch (...) {
        return false;
    }
}

bool unprotect_session(const std::string& path, std::string& bytes) {
    try {
        if (!sodium_ready()) return false;
        SecretKey key;
        if (read_key(session_key_path(), key) != 1) return false;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        std::string blob;
        const bool read_ok = read_all(fd, blob, 64u << 20);
        ::close(fd);
        const size_t head = kMagic.size() + crypto_secretbox_NONCEBYTES;
        if (!read_ok || blob.size() < head + crypto_secretbox_MACBYTES ||
            blob.compare(0, kMagic.size(), kMagic) != 0) {
            return false;
        }
        const auto* in = reinterpret_cast<const unsigned char*>(blob.data());
        std::string plain(blob.size() - head - crypto_secretbox_MACBYTES, '\0');
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + head,
                                       blob.size() - head, in + kMagic.size(), key.bytes) != 0) {
            return false;
        }
        bytes = std::move(plain);
        return true;
    } catch (...) {
        return false;
    }
}
