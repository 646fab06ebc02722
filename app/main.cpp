// The kestoplen program: prepares the process, builds the App, opens the
// window and runs the event loop.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/crashlog.h"
#include "app/modules.h"
#include "app/paths.h"

int main(int argc, char** argv) {
    // Crash handlers first, so that everything after them is covered.
    std::string home = kestoplen_home();
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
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
    std::vector<std::string> args(argv + 1, argv + argc);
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
