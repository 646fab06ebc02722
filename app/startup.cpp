// Start-up and shutdown of the App, and the event loop of the real window.
#include <cstring>
#include <filesystem>

#include "app/app.h"
#include "app/crashlog.h"
#include "app/joins.h"
#include "app/paths.h"
#include "app/theme.h"
#include "foundation/db.h"
#include "foundation/disk_fault.h"
#include "platform/http.h"
#include "platform/resources.h"

namespace {

// The built-in HSN/SAC list: a 4-byte little-endian length of the text, then
// the text as one raw DEFLATE stream. The code list unpacks it when first
// used; any failure leaves the list empty.
void use_builtin_hsn_list() {
    use_hsn_list([] { return plat::packed_resource_text("HSNSAC").value_or(std::string()); });
}

// The window icon from the built-in image "APPICON" (null when missing).
std::shared_ptr<plat::Bitmap> app_icon() {
    auto res = plat::find_resource("APPICON");
    if (res.size() < 8) return nullptr;
    std::uint32_t w = plat::resource_u32(res, 0);
    std::uint32_t h = plat::resource_u32(res, 4);
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || res.size() < 8 + std::size_t(w) * h * 4) return nullptr;
    return plat::Bitmap::from_bgra(static_cast<int>(w), static_cast<int>(h), res.subspan(8, std::size_t(w) * h * 4));
}

}  // namespace

void App::start(plat::Platform& platform, const std::vector<std::string>& args, bool show_minimized) {
    window = &platform;
    // Esc stops a statement that runs long on this thread (see db::set_stop_poll).
    db::set_stop_poll([&platform] { return platform.take_escape(); });

    // The HSN/SAC list, unpacked on its first use rather than here: it took
    // about a tenth of the time to the first frame.
    use_builtin_hsn_list();

    // Folders and files. Only the home folder itself is made here, so that the
    // settings file and the crash log can be written; Data, Exports and Backups
    // are made by whoever first writes into them.
    home_dir = kestoplen_home();
    std::error_code ec;
    std::filesystem::create_directories(home_dir, ec);
    program_dir = program_file_dir();
    data_dir = join_path(home_dir, "Data");
    exports_dir = join_path(home_dir, "Exports");
    backups_dir = join_path(home_dir, "Backups");
    settings_path = join_path(home_dir, "KestoPlen.ini");
    crash_log_path = join_path(home_dir, "crash.log");
    crash::set_log_path(crash_log_path);
    // The user is told a disk fault in plain words; SQLite's or the system's
    // own words go to the log.
    db::set_disk_fault_log([](std::string_view detail) { crash_log_line("Disk or file: " + std::string(detail), 0, nullptr); });

    read_settings_file(settings_path, *this);
    apply_theme(theme, dark);
    session_path = join_path(home_dir, "session.dat");
    prepare_online_client(*this);

    scale = platform.display_scale();
    if (!(scale > 0)) scale = 1.0;

    // The window: borderless, over the whole work area.
    platform.set_hit_test([this](int x, int y) { return hit_test(x, y); });
    plat::WindowSpec ws;
    ws.title = "Kesto ERP Plenar";
    ws.rect = platform.work_area();
    if (ws.rect.empty()) ws.rect = {0, 0, 1280, 800};
    ws.min_width = 900;
    ws.min_height = 600;
    auto icon = app_icon();
    ws.icon = icon.get();
    platform.create_window(ws);
    maximized = true;
    offline = true;

    push(make_company_select(*this));
    platform.set_timer(kTimerSyncPeriodic, 20000);
    platform.set_timer(kTimerIdle, kIdleTickMs);

    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--play") {
            load_key_script(args[i + 1]);
            ++i;
        }
    }
    if (!script.empty()) platform.set_timer(kTimerKeyScript, 30);

    platform.show_window(show_minimized);
    invalidate();
}

int App::run() {
    plat::Event e;
    while (window && window->wait_event(e)) {
        if (e.type == plat::EventType::Quit) break;
        handle_event(e);
    }
    return 0;
}

void App::shutdown() {
    if (company_open) backup_on_close();
    books.db.close();
    // No job may post to the window once it is gone, nor run on while the
    // process ends.
    jobs.detach_window();
    // A job waiting on a slow server ends at once instead of holding the
    // program open until its time-out; what it was sending stays queued.
    set_net_stopping(true);
    jobs.join_all();
    set_net_stopping(false);
    window = nullptr;
}
