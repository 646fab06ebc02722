/*
 * Turns "Key=value" lines into the fields of an AppSettings and back into text, and replaces a
 * file on disk in one step. Reading goes line by line: blanks are trimmed, the key is matched, and
 * the value is stored over what the caller's struct already holds. The writer uses the same key
 * names and Yes/No words as the reader, so a key changed in one has to change in the other. Making
 * the text and saving it are separate calls.
 */
#include "app/settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// The result is a view into the caller's characters, so it is valid only as long as they are. The
// "\r\n" that ends a line goes here too.
std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The '=' must follow the key at once, so "AutoBackup" does not match "AutoBackupKeep=7". The size
// test comes first to keep line[key.size()] in range. "Theme=" matches with an empty value;
// without a match `value` is left alone.
bool take(std::string_view line, std::string_view key, std::string_view& value) {
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=')
        return false;
    value = line.substr(key.size() + 1);
    return true;
}

// Leading decimal digits (with an optional sign) as atoi reads them; a number
// too large for an int is held at the int's limit instead of wrapping round.
int leading_int(std::string_view v) {
    // strtol needs a terminating zero, which a view need not have.
    std::string s(v);
    const long n = std::strtol(s.c_str(), nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

// write() may take only part of the data, so the loop goes on from where it stopped; a call
// interrupted by a signal is repeated.
bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

// A line that matches no key, such as the ';' heading, changes nothing; when a key is repeated,
// the last line wins.
void apply_settings_line(std::string_view raw, AppSettings& s) {
    std::string_view line = trim(raw), v;
    if (take(line, "Data", v)) {
        // An empty path keeps the folder already set.
        if (!v.empty()) s.data_dir = std::string(v);
    } else if (take(line, "Backup", v)) {
        if (!v.empty()) s.backups_dir = std::string(v);
    } else if (take(line, "Theme", v)) {
        s.theme = std::string(v);
    } else if (take(line, "Dark", v)) {
        s.dark = v == "Yes";
    } else if (take(line, "Sounds", v)) {
        // Anything but "No" means on, whereas Dark needs an exact "Yes".
        s.sounds = v != "No";
    } else if (take(line, "Groups", v)) {
        s.groups_enabled = v != "No";
    } else if (take(line, "AutoBackupKeep", v)) {
        int n = leading_int(v);
        // At least one is kept: "0", "-3" or text without digits all give 1.
        s.auto_backup_keep = n < 1 ? 1 : n;
    } else if (take(line, "AutoBackup", v)) {
        s.auto_backup = std::string(v);
    } else if (take(line, "Mode", v)) {
        s.classic_mode = v == "Tally";
    } else if (take(line, "GstPortal", v)) {
        s.gst_portal = std::string(v);
    } else if (take(line, "WhatsAppHost", v)) {
        s.whatsapp_host = std::string(v);
    } else if (take(line, "OnlineAuth", v)) {
        s.online_auth_url = std::string(v);
    } else if (take(line, "OnlineAuthKey", v)) {
        s.online_auth_key = std::string(v);
    } else if (take(line, "OnlineRpc", v)) {
        s.online_rpc_url = std::string(v);
    } else if (take(line, "OnlineRpcKey", v)) {
        s.online_rpc_key = std::string(v);
    } else if (take(line, "OnlineCA", v)) {
        s.online_ca = std::string(v);
    }
}

// A file that cannot be opened leaves `s` as the caller filled it.
void read_settings_file(const std::string& path, AppSettings& s) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    // Lines longer than the buffer are handled in pieces, each as a line.
    char buf[1024];
    while (std::fgets(buf, sizeof buf, f)) apply_settings_line(buf, s);
    std::fclose(f);
}

std::string settings_file_text(const AppSettings& s) {
    auto yn = [](bool b) { return b ? "Yes" : "No"; };
    std::string t;
    t += "; KestoPlen settings file\r\n";
    t += "Data=" + s.data_dir + "\r\n";
    t += "Backup=" + s.backups_dir + "\r\n";
    t += "Theme=" + s.theme + "\r\n";
    t += std::string("Dark=") + yn(s.dark) + "\r\n";
    t += std::string("Sounds=") + yn(s.sounds) + "\r\n";
    t += std::string("Groups=") + yn(s.groups_enabled) + "\r\n";
    t += "AutoBackup=" + s.auto_backup + "\r\n";
    t += "AutoBackupKeep=" + std::to_string(s.auto_backup_keep) + "\r\n";
    t += std::string("Mode=") + (s.classic_mode ? "Tally" : "Modern") + "\r\n";
    // From here on, empty values are left out.
    if (!s.gst_portal.empty()) t += "GstPortal=" + s.gst_portal + "\r\n";
    if (!s.whatsapp_host.empty()) t += "WhatsAppHost=" + s.whatsapp_host + "\r\n";
    if (!s.online_auth_url.empty()) t += "OnlineAuth=" + s.online_auth_url + "\r\n";
    if (!s.online_auth_key.empty()) t += "OnlineAuthKey=" + s.online_auth_key + "\r\n";
    if (!s.online_rpc_url.empty()) t += "OnlineRpc=" + s.online_rpc_url + "\r\n";
    if (!s.online_rpc_key.empty()) t += "OnlineRpcKey=" + s.online_rpc_key + "\r\n";
    if (!s.online_ca.empty()) t += "OnlineCA=" + s.online_ca + "\r\n";
    return t;
}

// The new text goes to a file beside the target, since rename() works only within one file system;
// the process id keeps two processes' files apart.
bool replace_file_atomically(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Flushed before the rename, so that the final name does not come to stand for data not yet on
    // disk.
    bool ok = write_all(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    // close() stands first so that it runs even after a failed write.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = path;
    auto slash = dir.find_last_of('/');
    // "books.ini" gives ".", "/books.ini" gives "/", and "/a/books.ini" gives "/a".
    dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a failure here does not change the result.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}
