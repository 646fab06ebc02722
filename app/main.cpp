// The kestoplen program: prepares the process, builds the App, opens the
// window and runs the event loop.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/crashlog.h"
#include "app/modules.h"
#include "app/paths.h"
#include "foundation/files.h"

namespace {

const char* const kUsage =
    "Usage: kestoplen [--play SCRIPT]\n"
    "\n"
    "KestoPlen keeps the accounts of a business.\n"
    "\n"
    "  --play SCRIPT  type the keys written in SCRIPT into the window, then\n"
    "                 write SCRIPT.done\n"
    "  --help         show this text and end\n"
    "\n"
    "The books live in $KESTOPLEN_HOME, else $XDG_DATA_HOME/KestoPlen, else\n"
    "~/.local/share/KestoPlen.\n";

// Checks the command line before anything starts. Returns -1 to go on, else
// the exit code (after printing the usage or the error).
int check_arguments(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (args[i] != "--play") continue;
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "kestoplen: --play needs the name of a key script\n%s", kUsage);
            return 2;
        }
        const std::string& path = args[++i];
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            std::fprintf(stderr, "kestoplen: cannot read the key script %s: it is a folder\n", path.c_str());
            return 2;
        }
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            std::fprintf(stderr, "kestoplen: cannot read the key script %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return 2;
        }
        std::fclose(f);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (const int rc = check_arguments(args); rc >= 0) return rc;

    // Everything the program makes from here on (the home folder, Data, the
    // company folders, Backups, Exports, their files) is for this user only:
    // folders 0700, files 0600. Folders that exist already keep their mode.
    ::umask(077);

    std::string home;
    try {
        home = kestoplen_home();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    // Crash handlers first, so that everything after them is covered.
    files::make_private_folders(home);
    crash::set_log_path(join_path(home, "crash.log"));
    crash::set_ui_thread();
    crash::install_handlers();

    install_modules();
    static App app;

    std::unique_ptr<plat::Platform> platform;
    try {
        platform = plat::make_sdl_platform();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "KestoPlen cannot open its window: %s\n", ex.what());
        return 1;
    }
    try {
        app.start(*platform, args);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "KestoPlen cannot start: %s\n", ex.what());
        app.shutdown();  // lets go of the window before it is destroyed
        return 1;
    }
    int rc = app.run();
    app.shutdown();
    return rc;
}
