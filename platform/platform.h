#pragma once
// The operating-system services the program uses: one window with its raw
// input events, timers and the clock, painting, clipboard, sounds and handing
// files or addresses to the desktop.
//
// Two back ends implement `Platform`: the SDL window (make_sdl_platform) and
// the headless one of platform/headless.h (an offscreen canvas and a fake
// clock, driven by tests). Both run on one thread (the UI thread); only
// post_job_done may be called from other threads.
//
// The events are raw, close to what a desktop window receives: the program
// itself decides which key-downs it ignores because a character follows, and
// what Alt+F4 or a double click on the caption does.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/keys.h"

namespace plat {

// A failure of the platform layer itself (no display, no window).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class EventType {
    None,
    // A key went down (repeats included). vk is the virtual-key number
    // (VK_SHIFT, VK_CONTROL and VK_MENU for the modifier keys themselves);
    // `system` is set when Alt is down (the key would be a system key).
    KeyDown,
    // One typed UTF-16 unit in ch (characters outside the BMP come as two
    // events, high surrogate first). Only characters typed without Ctrl and
    // without Alt arrive, except those typed with AltGr (ctrl and alt set).
    Char,
    // Left button pressed at (x, y); the second press of a double click comes
    // as DoubleClick instead.
    MouseDown,
    DoubleClick,
    // Double click on an area the hit-test callback called Caption (those
    // presses do not arrive as MouseDown).
    CaptionDoubleClick,
    MouseMove,
    // Wheel turned: wheel is +120 per notch away from the user, -120 towards.
    Wheel,
    // The client area changed size to (width, height); a Paint follows.
    Resize,
    // The window needs painting: call begin_paint, draw, end_paint.
    Paint,
    // The user or the desktop asked the window to close.
    Close,
    // The work area of the window's monitor changed (panels moved).
    WorkAreaChanged,
    // post_job_done(token) arrived.
    JobDone,
    // Timer `timer_id` is due.
    Timer,
    // post_quit was called: leave the loop.
    Quit,
};

// What the user did: a key, a character, a press, a move of the pointer or
// the wheel, a new size of the window or asking it to close.
inline bool is_user_input(EventType t) {
    switch (t) {
    case EventType::KeyDown:
    case EventType::Char:
    case EventType::MouseDown:
    case EventType::DoubleClick:
    case EventType::CaptionDoubleClick:
    case EventType::MouseMove:
    case EventType::Wheel:
    case EventType::Resize:
    case EventType::Close:
        return true;
    default:
        return false;
    }
}

struct Event {
    EventType type = EventType::None;
    int vk = 0;          // KeyDown
    char16_t ch = 0;     // Char
    bool system = false; // KeyDown with Alt down
    // Modifier state when the event happened (keys, chars and mouse events).
    bool ctrl = false, alt = false, shift = false;
    int x = 0, y = 0;    // mouse events: client device pixels
    int wheel = 0;       // Wheel
    int width = 0, height = 0;  // Resize: new client size
    int timer_id = 0;           // Timer
    std::uint64_t token = 0;    // JobDone
};

struct Mods {
    bool ctrl = false, alt = false, shift = false;
};

// What a point of the client area is, for the desktop's window handling.
enum class HitArea {
    Client,   // ordinary clicks
    Caption,  // dragging moves the window
    ResizeLeft, ResizeRight, ResizeTop, ResizeBottom,
    ResizeTopLeft, ResizeTopRight, ResizeBottomLeft, ResizeBottomRight,
};

enum class Beep {
    Plain,        // the default beep
    Information,  // the information sound
    Warning,      // the warning sound (error messages)
};

struct WindowSpec {
    std::string title;
    Rect rect;                   // outer rectangle in desktop device pixels
    int min_width = 900;         // smallest size the user can make it
    int min_height = 600;
    const Bitmap* icon = nullptr;  // window icon (may be null)
};

class Platform {
public:
    virtual ~Platform() = default;

    // ---- events ---------------------------------------------------------
    // Waits for the next event. Input and posted events come first, then a
    // Paint when the window is invalid, then due timers. Returns false only
    // when no event can come any more (the headless back end with nothing
    // pending); the SDL back end always returns true and yields Quit after
    // post_quit.
    virtual bool wait_event(Event& out) = 0;
    // Like wait_event, but returns false at once when nothing is pending.
    virtual bool poll_event(Event& out) = 0;
    virtual void post_quit() = 0;
    // Queues a JobDone event carrying token; safe from any thread.
    virtual void post_job_done(std::uint64_t token) = 0;
    // Modifier keys down now.
    virtual Mods key_state() = 0;
    // Takes the first Esc key press out of the events not yet delivered, the
    // others staying in their order; false when none is waiting. Asked while
    // long work runs on the UI thread, so that Esc can stop it.
    virtual bool take_escape() = 0;
    // Whether the user's input (see is_user_input) waits to be delivered.
    // Asked between the steps of long work on the UI thread, so that the
    // work gives way to a key, a click or the pointer at once.
    virtual bool input_waiting() = 0;

    // ---- timers and the clock ------------------------------------------
    // Starts timer id with the period ms (at least 1); setting a running id
    // again restarts it with the new period. A timer keeps firing every
    // period until killed; a due timer is reported once however late it is.
    virtual void set_timer(int id, unsigned ms) = 0;
    virtual void kill_timer(int id) = 0;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual std::uint32_t tick_count() = 0;

    // ---- window ---------------------------------------------------------
    // Device pixels per 96-DPI pixel of the primary display (1.0 when unknown).
    virtual double display_scale() = 0;
    // Work area (desktop minus panels) of the monitor holding the window, or
    // of the primary monitor before the window exists. Empty when unknown.
    virtual Rect work_area() = 0;
    // Makes the (hidden, borderless, resizable) window. Throws plat::Error.
    virtual void create_window(const WindowSpec& ws) = 0;
    virtual void show_window(bool minimized) = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_icon(const Bitmap& icon) = 0;
    // Outer rectangle of the window in desktop device pixels.
    virtual void set_window_rect(const Rect& r) = 0;
    virtual Rect window_rect() = 0;
    virtual int client_width() = 0;
    virtual int client_height() = 0;
    virtual void minimize() = 0;
    // Called with client device pixels whenever the desktop asks what a point
    // is (at least on every left press). Null means Client everywhere.
    virtual void set_hit_test(std::function<HitArea(int x, int y)> hit) = 0;
    // Requests a Paint event that redraws the whole client area.
    virtual void invalidate() = 0;
    // Requests a Paint event that need redraw only `r` (client device
    // pixels). The areas asked for before the paint add up; a whole
    // invalidate among them makes it whole.
    virtual void invalidate_rect(const Rect& r) = 0;
    // The back buffer of the client size (origin reset; contents are the
    // previous frame) with its bounds and clip on the area to redraw (see
    // Canvas::set_bounds): the whole client area unless only parts of it were
    // invalidated. Draw all of it, then call end_paint to show that area.
    virtual Canvas& begin_paint() = 0;
    // The parts of the area to redraw, apart from one another, when the
    // invalidated rectangles lay apart (more than one): the paint then draws
    // each through its own bounds (Canvas::set_bounds) and end_paint shows
    // them all, unless the bounds it finds are the whole client area. Empty:
    // begin_paint's bounds are the one part.
    virtual std::vector<Rect> paint_parts() { return {}; }
    virtual void end_paint() = 0;

    // ---- clipboard ------------------------------------------------------
    virtual void set_clipboard_text(std::string_view utf8) = 0;
    virtual std::string clipboard_text() = 0;
    // Puts files on the clipboard as a file list (text/uri-list of file://
    // addresses), for pasting into a mail or chat program. False when the
    // desktop did not take it.
    virtual bool set_clipboard_files(const std::vector<std::string>& paths) = 0;

    // ---- sound ----------------------------------------------------------
    // Plays without waiting; silently does nothing when there is no sound.
    virtual void beep(Beep kind) = 0;
    // A complete WAV file (PCM) held in memory; the bytes are copied.
    virtual void play_wav(std::span<const std::uint8_t> wav) = 0;

    // ---- desktop --------------------------------------------------------
    // Opens a file, folder or address with the desktop's default handler.
    // The target is passed as one argument, never through a shell. False when
    // the handler could not be started.
    virtual bool open_external(const std::string& target) = 0;
};

// The SDL window back end. Works with any SDL video driver, including the
// "dummy" one (SDL_VIDEODRIVER=dummy). Throws plat::Error when SDL cannot
// start its video part.
std::unique_ptr<Platform> make_sdl_platform();

// Starts xdg-open with target as its only argument (fork and execvp, no
// shell); the child is not waited for. False when it could not be started.
bool run_xdg_open(const std::string& target);

// Percent-encoding: ASCII letters, digits, "-._~" and the bytes of `keep`
// stay, every other byte becomes "%" and two upper-case hex digits.
std::string percent_encode(std::string_view text, std::string_view keep = {});
// The file:// address of an absolute path: every byte other than ASCII
// letters, digits, "-._~" and "/" percent-encoded.
std::string file_uri(const std::string& path);
// A text/uri-list of the files' addresses, each line ended by CR LF.
std::string uri_list(const std::vector<std::string>& paths);

// The desktop file of the default handler of a link scheme ("whatsapp"),
// as `xdg-mime query default x-scheme-handler/<scheme>` answers; empty when
// there is none or xdg-mime cannot be run.
std::string default_scheme_handler(const std::string& scheme);

// Puts data of a MIME type on the X11 clipboard through xclip (which stays
// behind to serve it); false when xclip could not run or failed.
bool x11_clipboard_put(const std::string& mime, const std::string& data);

}  // namespace plat
