#pragma once
// The crash log: an append-only text file (crash.log in the program's home
// folder) that receives one entry for every crash, failed paint and exception
// a key handler did not catch, each with the last thing the user did.
//
// Entry: "[%Y-%m-%d %H:%M:%S] <message> code=0x%08lX addr=%p offset=0x%llx\n"
//        "  last action: <text>\n"
// Crashes add "  thread <id> (window|background), stack: <offsets>\n".
//
// Everything the signal handler uses is prepared beforehand (paths, module
// range, time-zone offset), and the handler writes with plain system calls
// from an alternate stack: no allocation, no stdio.
#include <cstdint>
#include <string>
#include <string_view>

// Appends one entry. Safe to call from any thread; entries written by two
// threads at once may interleave. A log that cannot be opened loses the entry.
void crash_log_line(std::string_view message, std::uint32_t code, const void* address);

namespace crash {

// Sets the crash log path (kept in a fixed buffer for the handlers).
void set_log_path(const std::string& path);
std::string log_path();

// Records the calling thread as the window (UI) thread.
void set_ui_thread();

// Installs the handlers of SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (on an
// alternate stack) and the std::terminate handler. Also captures the program
// image's address range and the local time-zone offset.
void install_handlers();

// Gives the calling (non-UI) thread its own alternate signal stack, so that a
// stack overflow there is still logged. Optional; safe to call more than once.
void prepare_thread();

// The last action text written into every entry. Longer texts are cut.
void set_last_action(std::string_view text);
std::string last_action();

// The text shown on standard error after a crash.
inline constexpr const char* stopped_message =
    "Kesto ERP Plenar stopped unexpectedly. Details were saved to ";

// The fixed message of the terminate handler.
inline constexpr const char* uncaught_message = "UNCAUGHT EXCEPTION";

}  // namespace crash
