#include "app/paths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

std::string join_path(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    bool sa = a.back() == '/', sb = b.front() == '/';
    if (sa && sb) return a + b.substr(1);
    if (sa || sb) return a + b;
    return a + "/" + b;
}

std::string kestoplen_home() {
    if (std::string h = env("KESTOPLEN_HOME"); !h.empty()) return h;
    if (std::string x = env("XDG_DATA_HOME"); !x.empty()) return join_path(x, "KestoPlen");
    std::string home = env("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) home = std::filesystem::temp_directory_path().string();
    return join_path(join_path(home, ".local/share"), "KestoPlen");
}

std::string program_file_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}
