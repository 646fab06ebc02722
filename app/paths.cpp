/*
 * Works out the program's home folder and the folder of its executable. kestoplen_home gathers the
 * environment values and, when HOME is empty, the account's entry; home_from then picks by
 * precedence from its arguments alone. No folder is created here.
 */
#include "app/paths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

#include <stdexcept>

namespace {

std::string env(const char* name) {
    // Unset and empty variables both come back empty, so the precedence rule treats them alike.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

std::string join_path(const std::string& a, const std::string& b) {
    // Adding a separator to an empty a would turn a relative b into an absolute path.
    if (a.empty()) return b;
    if (b.empty()) return a;
    bool sa = a.back() == '/', sb = b.front() == '/';
    if (sa && sb) return a + b.substr(1);
    if (sa || sb) return a + b;
    return a + "/" + b;
}

std::string home_from(const std::string& kestoplen_home, const std::string& xdg_data_home,
                      const std::string& home, const std::string& account_home) {
    if (!kestoplen_home.empty()) return kestoplen_home;
    if (!xdg_data_home.empty()) return join_path(xdg_data_home, "KestoPlen");
    const std::string& user = !home.empty() ? home : account_home;
    // Never a shared folder such as /tmp, where other users could read the books.
    if (user.empty())
        throw std::runtime_error("KestoPlen cannot find your home folder: set HOME (or KESTOPLEN_HOME)");
    return join_path(join_path(user, ".local/share"), "KestoPlen");
}

std::string kestoplen_home() {
    std::string account;
    if (env("HOME").empty()) {
        // The record belongs to the C library and a later call may overwrite it, so the folder
        // name is copied at once.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) account = pw->pw_dir;
    }
    return home_from(env("KESTOPLEN_HOME"), env("XDG_DATA_HOME"), env("HOME"), account);
}

std::string program_file_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}
