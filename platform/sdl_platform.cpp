// The SDL window back end.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/parts.h"
#include "platform/platform.h"
#include "platform/sdl_input.h"
#include "platform/timer_queue.h"
#include "platform/x11_pointer.h"

namespace plat {

namespace {

constexpr Uint32 kDoubleClickMs = 500;
constexpr Uint64 kWorkAreaPollMs = 2000;
constexpr int kAudioRate = 22050;

// A short tone of the given frequencies, one after the other, 16-bit mono.
std::vector<Sint16> tones(std::initializer_list<std::pair<double, double>> parts) {
    std::vector<Sint16> out;
    for (auto [hz, seconds] : parts) {
        int n = static_cast<int>(seconds * kAudioRate);
        for (int i = 0; i < n; ++i) {
            double ramp = std::min({1.0, i / 110.0, (n - i) / 440.0});
            double v = std::sin(2 * M_PI * hz * i / kAudioRate) * 7000 * ramp;
            out.push_back(static_cast<Sint16>(v));
        }
        for (int i = 0; i < kAudioRate / 50; ++i) out.push_back(0);  // 20 ms pause
    }
    return out;
}

SDL_HitTestResult to_sdl(HitArea a) {
    switch (a) {
        case HitArea::Caption: return SDL_HITTEST_DRAGGABLE;
        case HitArea::ResizeLeft: return SDL_HITTEST_RESIZE_LEFT;
        case HitArea::ResizeRight: return SDL_HITTEST_RESIZE_RIGHT;
        case HitArea::ResizeTop: return SDL_HITTEST_RESIZE_TOP;
        case HitArea::ResizeBottom: return SDL_HITTEST_RESIZE_BOTTOM;
        case HitArea::ResizeTopLeft: return SDL_HITTEST_RESIZE_TOPLEFT;
        case HitArea::ResizeTopRight: return SDL_HITTEST_RESIZE_TOPRIGHT;
        case HitArea::ResizeBottomLeft: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
        case HitArea::ResizeBottomRight: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
        case HitArea::Client: break;
    }
    return SDL_HITTEST_NORMAL;
}

// Maps every page of a freshly made pixel buffer in one call. The first frame
// writes all of the back buffer and then all of the window surface (XShm),
// each about 6 MB at 1600 x 900: page by page, the faults took about 20 ms
// of CPU of the start on a virtual machine. MADV_POPULATE_WRITE
// (Linux 5.14) does the same work at once and leaves the bytes as they are;
// where it is missing nothing changes.
void populate_pages(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

// The start-up benchmark (bench/bench_start_x11.cpp) starts the program with
// KP_FIRST_FRAME_FD naming a pipe it holds, to learn when the first frame is
// shown. -1 without the variable, as for every user.
int first_frame_pipe() {
    const char* env = std::getenv("KP_FIRST_FRAME_FD");
    if (!env || !*env) return -1;
    char* end = nullptr;
    const long fd = std::strtol(env, &end, 10);
    if (*end != '\0' || fd < 3 || fd > 1023 || ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) != 0) return -1;
    return static_cast<int>(fd);
}

// The frame benchmark (bench/bench_frames_x11.cpp) starts the program with
// KP_FRAME_TRACE_FD naming a pipe it holds: every frame shown then writes
// one line to it, "frame INPUT PAINT SHOWN CPU X Y W H PARTS HANDED": the
// CLOCK_MONOTONIC nanoseconds at which the first input event the frame answers was taken
// from the display connection (0 for a frame that answers none), at which
// the paint began and at which the X server had the frame, the processor
// time the thread spent from the paint's start to then (nanoseconds), the
// rectangle holding the parts sent and how many there were, and the
// nanoseconds at which the frame's pixels were ready and handed to the X
// server (what follows is the server's taking them). -1 without the
// variable, as for every user.
int frame_trace_pipe() {
    const char* env = std::getenv("KP_FRAME_TRACE_FD");
    if (!env || !*env) return -1;
    char* end = nullptr;
    const long fd = std::strtol(env, &end, 10);
    if (*end != '\0' || fd < 3 || fd > 1023 || ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) != 0) return -1;
    return static_cast<int>(fd);
}

long long clock_ns(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}
long long monotonic_ns() { return clock_ns(CLOCK_MONOTONIC); }
long long thread_cpu_ns() { return clock_ns(CLOCK_THREAD_CPUTIME_ID); }

// Environment variables set for SDL's start only, where the user has not set
// them, and removed again once SDL has started, so that programs started from
// here find the environment as it was. No other thread runs yet.
class StartEnvironment {
public:
    StartEnvironment() {
        if (!session_bus_exists()) set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        if (const std::string cache = compose_cache_folder(); !cache.empty()) set("XCOMPOSECACHE", cache);
    }
    ~StartEnvironment() {
        for (const char* name : set_) ::unsetenv(name);
    }
    StartEnvironment(const StartEnvironment&) = delete;
    StartEnvironment& operator=(const StartEnvironment&) = delete;

private:
    void set(const char* name, const std::string& value) {
        if (::setenv(name, value.c_str(), 1) == 0) set_.push_back(name);
    }

    // SDL connects to the D-Bus session bus while it starts (input methods,
    // the screen saver). Where the process has no DBUS_SESSION_BUS_ADDRESS and
    // there is no per-user bus at $XDG_RUNTIME_DIR/bus, libdbus takes the
    // address "autolaunch:": it looks for dbus-launch in every PATH folder and,
    // where that is installed, starts a new bus daemon just for this window,
    // which holds none of the services SDL asks for: a child process and a
    // dozen failed program starts before the first frame at best. Such a
    // process gets an address of a type libdbus does not know ("disabled:"),
    // which it refuses at once; SDL does not try the bus again in this run.
    // A session that has a bus, named or at the usual place, is left alone.
    static bool session_bus_exists() {
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
        const char* run = std::getenv("XDG_RUNTIME_DIR");
        struct stat st;
        return run && *run && ::stat((std::string(run) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    }

    // SDL opens the X input method while it starts, and libX11 then reads the
    // locale's compose table (half a megabyte of text for UTF-8 locales),
    // which took about as long as the rest of SDL's start. libX11 keeps the
    // table compiled in the folder XCOMPOSECACHE names, else in
    // ~/.compose-cache, but only where that folder exists, which it seldom
    // does. Where neither is there, the program's own cache folder
    // ($XDG_CACHE_HOME/KestoPlen/compose) serves; libX11 checks the table
    // against its file and rebuilds it when stale. It keeps no cache for root.
    static std::string compose_cache_folder() {
        if (std::getenv("XCOMPOSECACHE") || ::geteuid() == 0) return {};
        const char* home = std::getenv("HOME");
        if (!home || !*home) return {};
        std::error_code ec;
        if (std::filesystem::is_directory(std::string(home) + "/.compose-cache", ec)) return {};
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const std::string folder =
            (xdg && *xdg == '/' ? std::string(xdg) : std::string(home) + "/.cache") + "/KestoPlen/compose";
        std::filesystem::create_directories(folder, ec);
        // libX11 takes only a folder of the user's that no one else may write.
        if (ec || ::chmod(folder.c_str(), 0700) != 0) return {};
        return folder;
    }

    std::vector<const char*> set_;
};

class SdlPlatform final : public Platform {
public:
    SdlPlatform() {
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The window surface stays in plain memory: on an OpenGL renderer
        // (Mesa's software rasteriser where there is no GPU) the idle window
        // held about 100 MB more and 17 more threads, and painting is no faster.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        StartEnvironment start_environment;
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw Error(std::string("cannot start the display: ") + SDL_GetError());
        const char* driver = SDL_GetCurrentVideoDriver();
        dummy_ = driver && std::strcmp(driver, "dummy") == 0;
        own_caption_ = driver && std::strcmp(driver, "x11") == 0;
        job_event_ = SDL_RegisterEvents(1);
        SDL_StartTextInput();
        work_ = query_work_area();
        next_work_poll_ = SDL_GetTicks64() + kWorkAreaPollMs;
    }

    ~SdlPlatform() override {
        if (audio_) SDL_CloseAudioDevice(audio_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // ---- events ---------------------------------------------------------
    bool wait_event(Event& out) override {
        for (;;) {
            if (poll_event(out)) return true;
            // Every event taken so far is answered: one that drew nothing
            // has no frame to time.
            input_ns_ = 0;
            int timeout = static_cast<int>(kWorkAreaPollMs);
            if (auto due = timers_.next_due()) {
                Uint64 now = SDL_GetTicks64();
                timeout = *due <= now ? 0 : static_cast<int>(std::min<Uint64>(*due - now, timeout));
            }
            SDL_Event ev;
            if (SDL_WaitEventTimeout(&ev, timeout)) translate(ev);
        }
    }

    bool poll_event(Event& out) override {
        SDL_Event ev;
        while (pending_.empty() && SDL_PollEvent(&ev)) translate(ev);
        if (!pending_.empty()) {
            out = pending_.front();
            pending_.pop_front();
            return true;
        }
        if (quit_) {
            out = Event{};
            out.type = EventType::Quit;
            return true;
        }
        if (invalid_) {
            invalid_ = false;
            out = Event{};
            out.type = EventType::Paint;
            return true;
        }
        Uint64 now = SDL_GetTicks64();
        if (auto id = timers_.take_due(now)) {
            out = Event{};
            out.type = EventType::Timer;
            out.timer_id = *id;
            return true;
        }
        if (now >= next_work_poll_) {
            next_work_poll_ = now + kWorkAreaPollMs;
            if (check_work_area()) return poll_event(out);
        }
        return false;
    }

    void post_quit() override { quit_ = true; }

    void post_job_done(std::uint64_t token) override {
        SDL_Event ev;
        SDL_zero(ev);
        ev.type = job_event_;
        ev.user.data1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(token));
        ev.user.code = static_cast<Sint32>(token >> 32);  // high half on 32-bit pointers
        SDL_PushEvent(&ev);
    }

    Mods key_state() override { return sdlmap::KeyTranslator::mods_of(SDL_GetModState(), false); }

    bool take_escape() override {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) translate(ev);
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (it->type == EventType::KeyDown && it->vk == VK_ESCAPE) {
                pending_.erase(it);
                return true;
            }
        return false;
    }

    bool input_waiting() override {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) translate(ev);
        return std::any_of(pending_.begin(), pending_.end(), [](const Event& e) { return is_user_input(e.type); });
    }

    // ---- timers -----------------------------------------------------------
    void set_timer(int id, unsigned ms) override { timers_.set(id, ms, SDL_GetTicks64()); }
    void kill_timer(int id) override { timers_.kill(id); }
    std::uint32_t tick_count() override { return static_cast<std::uint32_t>(SDL_GetTicks64()); }

    // ---- window -------------------------------------------------------------
    double display_scale() override {
        if (const char* env = std::getenv("KP_SCALE")) {
            double s = std::atof(env);
            if (s >= 0.5 && s <= 4.0) return s;
        }
        float ddpi = 0, hdpi = 0, vdpi = 0;
        int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
        if (dummy_ || SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) != 0) return 1.0;
        if (!(vdpi >= 48 && vdpi <= 480)) return 1.0;
        // Desktop DPI figures computed from the monitor's physical size are
        // rarely exact; snap to quarter steps (96, 120, 144 ... DPI).
        return std::round(vdpi / 96.0 * 4.0) / 4.0;
    }

    Rect work_area() override { return query_work_area(); }

    void create_window(const WindowSpec& ws) override {
        if (window_) return;
        Rect r = ws.rect;
        if (r.empty()) r = Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 800};
        window_ = SDL_CreateWindow(ws.title.c_str(), r.x1, r.y1, std::max(1, r.width()),
                                   std::max(1, r.height()),
                                   SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_) throw Error(std::string("cannot create the window: ") + SDL_GetError());
        min_w_ = std::max(1, ws.min_width);
        min_h_ = std::max(1, ws.min_height);
        SDL_SetWindowMinimumSize(window_, min_w_, min_h_);
        if (ws.icon) set_icon(*ws.icon);
        if (hit_) SDL_SetWindowHitTest(window_, &SdlPlatform::hit_callback, this);
        resize_back(client_width(), client_height());
        work_ = query_work_area();
        invalidate();
    }

    void show_window(bool minimized) override {
        if (!window_) return;
        SDL_ShowWindow(window_);
        if (minimized) SDL_MinimizeWindow(window_);
        invalidate();
    }

    void set_title(const std::string& title) override {
        if (window_) SDL_SetWindowTitle(window_, title.c_str());
    }

    void set_icon(const Bitmap& icon) override {
        if (!window_) return;
        // The icon surface wants straight (not premultiplied) alpha.
        int w = icon.width(), h = icon.height();
        std::vector<Uint32> px(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Uint32 v;
                std::memcpy(&v, icon.data() + y * icon.stride() + x * 4, 4);
                Uint32 a = v >> 24;
                auto un = [&](Uint32 c) { return a ? std::min<Uint32>(255, (c * 255 + a / 2) / a) : 0; };
                px[static_cast<std::size_t>(y) * w + x] =
                    a << 24 | un((v >> 16) & 255) << 16 | un((v >> 8) & 255) << 8 | un(v & 255);
            }
        }
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
    }

    void set_window_rect(const Rect& r) override {
        if (!window_ || r.empty()) return;
        SDL_SetWindowPosition(window_, r.x1, r.y1);
        SDL_SetWindowSize(window_, r.width(), r.height());
        invalidate();
    }

    Rect window_rect() override {
        if (!window_) return {};
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        return Rect{x, y, x + w, y + h};
    }

    int client_width() override {
        int w = 0, h = 0;
        if (window_) SDL_GetWindowSize(window_, &w, &h);
        return w;
    }

    int client_height() override {
        int w = 0, h = 0;
        if (window_) SDL_GetWindowSize(window_, &w, &h);
        return h;
    }

    void minimize() override {
        if (window_) SDL_MinimizeWindow(window_);
    }

    void set_hit_test(std::function<HitArea(int x, int y)> hit) override {
        hit_ = std::move(hit);
        if (window_)
            SDL_SetWindowHitTest(window_, hit_ ? &SdlPlatform::hit_callback : nullptr,
                                 hit_ ? this : nullptr);
    }

    void invalidate() override {
        invalid_ = true;
        whole_ = true;
    }

    void invalidate_rect(const Rect& r) override {
        invalid_ = true;
        parts_.add(r);
    }

    Canvas& begin_paint() override {
        invalid_ = false;
        if (trace_fd_ >= 0) {
            paint_ns_ = monotonic_ns();
            paint_cpu_ns_ = thread_cpu_ns();
        }
        int w = std::max(1, client_width()), h = std::max(1, client_height());
        bool whole = whole_;
        if (w != back_.width() || h != back_.height()) {
            resize_back(w, h);
            whole = true;
        } else {
            back_.reset_state();
        }
        const Rect all{0, 0, back_.width(), back_.height()};
        whole_ = false;
        painting_ = parts_.take(all, whole);
        back_.set_bounds(painting_.front());
        return back_;
    }

    std::vector<Rect> paint_parts() override { return painting_.size() > 1 ? painting_ : std::vector<Rect>{}; }

    void end_paint() override {
        // The bounds as the paint left them: the whole frame when it found
        // it had to draw all.
        const Rect all{0, 0, back_.width(), back_.height()};
        PaintParts::settle(painting_, back_.bounds(), all);
        back_.reset_bounds();
        back_.reset_state();
        if (!window_) return;
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s) return;
        if (s != surface_) {
            // A new window surface holds nothing yet: all of the frame goes.
            surface_ = s;
            populate_pages(s->pixels, static_cast<std::size_t>(s->pitch) * s->h);
            painting_.assign(1, all);
        }
        // Only the rows and columns of the redrawn parts are converted and sent.
        const Rect shown{0, 0, std::min(s->w, back_.width()), std::min(s->h, back_.height())};
        SDL_Rect sent[PaintParts::kMostParts + 1];
        int count = 0;
        Rect area;
        const int bpp = s->format->BytesPerPixel;
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        for (const Rect& part : painting_) {
            const Rect r = intersected(part, shown);
            if (r.empty() || count == static_cast<int>(std::size(sent))) continue;
            SDL_ConvertPixels(r.width(), r.height(), SDL_PIXELFORMAT_RGB888,
                              back_.data() + static_cast<std::ptrdiff_t>(r.y1) * back_.stride() + r.x1 * 4,
                              back_.stride(), s->format->format,
                              static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(r.y1) * s->pitch +
                                  r.x1 * bpp,
                              s->pitch);
            sent[count++] = SDL_Rect{r.x1, r.y1, r.width(), r.height()};
            area = united(area, r);
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (count > 0) {
            if (trace_fd_ >= 0) handed_ns_ = monotonic_ns();
            SDL_UpdateWindowSurfaceRects(window_, sent, count);
            if (trace_fd_ >= 0) trace_frame(area, count);
        }
        if (first_frame_fd_ >= 0) tell_first_frame();
    }

    // ---- clipboard ----------------------------------------------------------
    void set_clipboard_text(std::string_view utf8) override {
        SDL_SetClipboardText(std::string(utf8).c_str());
    }

    // SDL offers text only; a file list goes through xclip on X11.
    bool set_clipboard_files(const std::vector<std::string>& paths) override {
        return !paths.empty() && x11_clipboard_put("text/uri-list", uri_list(paths));
    }

    std::string clipboard_text() override {
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        SDL_free(t);
        return out;
    }

    // ---- sound --------------------------------------------------------------
    void beep(Beep kind) override {
        std::vector<Sint16> pcm;
        switch (kind) {
            case Beep::Warning: pcm = tones({{440, 0.14}, {440, 0.14}}); break;
            case Beep::Information: pcm = tones({{880, 0.09}, {1175, 0.12}}); break;
            case Beep::Plain: pcm = tones({{660, 0.12}}); break;
        }
        queue_audio(reinterpret_cast<const Uint8*>(pcm.data()),
                    static_cast<Uint32>(pcm.size() * sizeof(Sint16)));
    }

    void play_wav(std::span<const std::uint8_t> wav) override {
        if (!open_audio() || wav.empty()) return;
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        if (!rw) return;
        SDL_AudioSpec fmt;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV_RW(rw, 1, &fmt, &buf, &len)) return;
        SDL_AudioCVT cvt;
        int rc = SDL_BuildAudioCVT(&cvt, fmt.format, fmt.channels, fmt.freq, audio_spec_.format,
                                   audio_spec_.channels, audio_spec_.freq);
        if (rc == 0) {
            queue_audio(buf, len);
        } else if (rc > 0) {
            std::vector<Uint8> data(static_cast<std::size_t>(len) * cvt.len_mult);
            std::memcpy(data.data(), buf, len);
            cvt.buf = data.data();
            cvt.len = static_cast<int>(len);
            if (SDL_ConvertAudio(&cvt) == 0) queue_audio(data.data(), static_cast<Uint32>(cvt.len_cvt));
        }
        SDL_FreeWAV(buf);
    }

    // ---- desktop ------------------------------------------------------------
    bool open_external(const std::string& target) override { return run_xdg_open(target); }

private:
    static SDL_HitTestResult SDLCALL hit_callback(SDL_Window*, const SDL_Point* pt, void* data) {
        auto* self = static_cast<SdlPlatform*>(data);
        if (!self->hit_) return SDL_HITTEST_NORMAL;
        HitArea a = self->hit_(pt->x, pt->y);
        self->last_hit_ = a;
        self->last_hit_x_ = pt->x;
        self->last_hit_y_ = pt->y;
        // The caption is moved by the program itself (see caption_press): a
        // move handed to the window manager on the press swallows the next
        // click, so a double click on the caption never arrived.
        if (a == HitArea::Caption && self->own_caption_) return SDL_HITTEST_NORMAL;
        return to_sdl(a);
    }

    // A left press on the caption: an even click maximises (CaptionDoubleClick),
    // any other may start moving the window. True when the press was the
    // caption's (it is not passed on as a click).
    bool caption_press(const SDL_MouseButtonEvent& b) {
        if (!own_caption_ || !hit_ || hit_(b.x, b.y) != HitArea::Caption) return false;
        if (b.clicks >= 2 && b.clicks % 2 == 0) {
            dragging_ = false;
            Event e;
            e.type = EventType::CaptionDoubleClick;
            e.x = b.x;
            e.y = b.y;
            pending_.push_back(e);
            return true;
        }
        int x = 0, y = 0;
        if (!pointer_on_screen(x, y)) return true;
        dragging_ = true;
        moved_ = false;
        SDL_GetWindowPosition(window_, &drag_win_x_, &drag_win_y_);
        drag_mouse_x_ = x;
        drag_mouse_y_ = y;
        return true;
    }

    bool pointer_on_screen(int& x, int& y) { return plat::pointer_on_screen(window_, x, y); }

    // Follows the pointer while the caption is held, once it has moved a few
    // pixels (a plain click does not move the window); the release ends it
    // where the pointer is.
    void caption_drag(bool held) {
        if (!dragging_ || !window_) return;
        if (!held) dragging_ = false;
        int x = 0, y = 0;
        if (!pointer_on_screen(x, y)) return;
        const int dx = x - drag_mouse_x_, dy = y - drag_mouse_y_;
        if (!moved_ && std::abs(dx) < 4 && std::abs(dy) < 4) return;
        moved_ = true;
        SDL_SetWindowPosition(window_, drag_win_x_ + dx, drag_win_y_ + dy);
    }

    // A window manager that ignores the size hints (or none at all) may make
    // the window smaller than its minimum: it is put back to the minimum.
    void keep_minimum_size(int w, int h) {
        if (!window_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN))) return;
        if (w >= min_w_ && h >= min_h_) return;
        SDL_SetWindowSize(window_, std::max(w, min_w_), std::max(h, min_h_));
    }

    Rect query_work_area() {
        int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
        SDL_Rect r;
        if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0) return {};
        return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
    }

    // Queues WorkAreaChanged when the work area moved; true when it did.
    bool check_work_area() {
        Rect r = query_work_area();
        if (r.empty() || r == work_) return false;
        work_ = r;
        Event e;
        e.type = EventType::WorkAreaChanged;
        pending_.push_back(e);
        return true;
    }

    void push_mouse(EventType type, int x, int y) {
        Event e;
        e.type = type;
        e.x = x;
        e.y = y;
        Mods m = key_state();
        e.ctrl = m.ctrl;
        e.alt = m.alt;
        e.shift = m.shift;
        if (type == EventType::MouseMove && !pending_.empty() &&
            pending_.back().type == EventType::MouseMove) {
            pending_.back() = e;  // only the latest position matters
            return;
        }
        pending_.push_back(e);
    }

    void translate(const SDL_Event& ev) {
        if (trace_fd_ >= 0 && input_ns_ == 0) note_input(ev.type);
        if (ev.type == job_event_) {
            Event e;
            e.type = EventType::JobDone;
            auto low = reinterpret_cast<std::uintptr_t>(ev.user.data1);
            e.token = sizeof(std::uintptr_t) >= 8
                          ? static_cast<std::uint64_t>(low)
                          : (static_cast<std::uint64_t>(static_cast<Uint32>(ev.user.code)) << 32) | low;
            pending_.push_back(e);
            return;
        }
        switch (ev.type) {
            case SDL_QUIT: {
                Event e;
                e.type = EventType::Close;
                pending_.push_back(e);
                break;
            }
            case SDL_WINDOWEVENT:
                window_event(ev.window);
                break;
            case SDL_DISPLAYEVENT:
                check_work_area();
                break;
            case SDL_KEYDOWN: {
                std::string following;
                SDL_Event next;
                if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
                    following = next.text.text;
                Event e = keys_.key_down(ev.key.keysym.sym, ev.key.keysym.scancode, ev.key.keysym.mod,
                                         following);
                if (e.type != EventType::None) pending_.push_back(e);
                break;
            }
            case SDL_TEXTINPUT: {
                std::vector<Event> chars;
                keys_.text(ev.text.text, SDL_GetModState(), chars);
                pending_.insert(pending_.end(), chars.begin(), chars.end());
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID &&
                    !caption_press(ev.button))
                    push_mouse(ev.button.clicks >= 2 && ev.button.clicks % 2 == 0
                                   ? EventType::DoubleClick
                                   : EventType::MouseDown,
                               ev.button.x, ev.button.y);
                break;
            case SDL_MOUSEMOTION:
                caption_drag((ev.motion.state & SDL_BUTTON_LMASK) != 0);
                push_mouse(EventType::MouseMove, ev.motion.x, ev.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT) caption_drag(false);
                break;
            case SDL_MOUSEWHEEL: {
                Event e;
                e.type = EventType::Wheel;
                double y = ev.wheel.preciseY != 0 ? ev.wheel.preciseY : ev.wheel.y;
                if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                e.wheel = static_cast<int>(std::lround(y * 120));
                Mods m = key_state();
                e.ctrl = m.ctrl;
                e.alt = m.alt;
                e.shift = m.shift;
                if (e.wheel != 0) pending_.push_back(e);
                break;
            }
            default:
                break;
        }
    }

    void window_event(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_CLOSE: {
                Event e;
                e.type = EventType::Close;
                pending_.push_back(e);
                break;
            }
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                Event e;
                e.type = EventType::Resize;
                e.width = w.data1;
                e.height = w.data2;
                pending_.push_back(e);
                invalidate();
                keep_minimum_size(w.data1, w.data2);
                break;
            }
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                invalidate();
                break;
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                check_work_area();
                break;
            case SDL_WINDOWEVENT_HIT_TEST: {
                // A press the desktop took for moving the window: a second one
                // on the caption soon after is a double click there.
                if (last_hit_ != HitArea::Caption) break;
                Uint64 now = SDL_GetTicks64();
                if (caption_press_ != 0 && now - caption_press_ <= kDoubleClickMs &&
                    std::abs(last_hit_x_ - caption_x_) <= 4 && std::abs(last_hit_y_ - caption_y_) <= 4) {
                    caption_press_ = 0;
                    Event e;
                    e.type = EventType::CaptionDoubleClick;
                    e.x = last_hit_x_;
                    e.y = last_hit_y_;
                    pending_.push_back(e);
                } else {
                    caption_press_ = now;
                    caption_x_ = last_hit_x_;
                    caption_y_ = last_hit_y_;
                }
                break;
            }
            default:
                break;
        }
    }

    // Once the first frame has reached the display (SDL_UpdateWindowSurface
    // waits for the X server), one line goes to the start-up benchmark's pipe.
    void tell_first_frame() {
        static const char kLine[] = "first frame\n";
        [[maybe_unused]] ssize_t n = ::write(first_frame_fd_, kLine, sizeof kLine - 1);
        ::close(first_frame_fd_);
        first_frame_fd_ = -1;
    }

    // The time of the first input event since the last frame shown, for the
    // frame trace.
    void note_input(Uint32 type) {
        switch (type) {
            case SDL_KEYDOWN:
            case SDL_TEXTINPUT:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEWHEEL: input_ns_ = monotonic_ns(); break;
            default: break;
        }
    }

    // One line of the frame trace for the frame just shown (SDL has waited
    // for the X server to take it).
    void trace_frame(const Rect& area, int parts) {
        char line[192];
        const int n = std::snprintf(line, sizeof line, "frame %lld %lld %lld %lld %d %d %d %d %d %lld\n", input_ns_,
                                    paint_ns_, monotonic_ns(), thread_cpu_ns() - paint_cpu_ns_, area.x1, area.y1,
                                    area.width(), area.height(), parts, handed_ns_);
        input_ns_ = 0;
        if (n > 0 && ::write(trace_fd_, line, static_cast<std::size_t>(n)) != n) {
            ::close(trace_fd_);  // the reader has gone
            trace_fd_ = -1;
        }
    }

    void resize_back(int w, int h) {
        back_.resize(w, h);
        populate_pages(back_.data(), static_cast<std::size_t>(back_.stride()) * back_.height());
    }

    // ALSA's library writes its own error lines to standard error when there is
    // no sound card (eight of them for one failed open). When SDL chose ALSA,
    // its messages are dropped: a missing card only means no sound.
    static void quiet_alsa() {
        const char* driver = SDL_GetCurrentAudioDriver();
        if (!driver || std::strcmp(driver, "alsa") != 0) return;
        void* lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(::dlsym(lib, "snd_lib_error_set_handler")))
            set(&silent_alsa_error);
        ::dlclose(lib);  // SDL holds its own reference
    }
    static void silent_alsa_error(const char*, int, const char*, int, const char*, ...) {}

    bool open_audio() {
        if (audio_) return true;
        if (audio_tried_) return false;
        audio_tried_ = true;
        if (dummy_) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_DEFAULT);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        quiet_alsa();
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = kAudioRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &audio_spec_, 0);
        if (!audio_) {
            // No sound here: stay silent from now on, and tried only once.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(audio_, 0);
        return true;
    }

    // A new sound replaces whatever is still playing.
    void queue_audio(const Uint8* data, Uint32 len) {
        if (!open_audio()) return;
        SDL_ClearQueuedAudio(audio_);
        SDL_QueueAudio(audio_, data, len);
    }

    SDL_Window* window_ = nullptr;
    bool dummy_ = false;
    Canvas back_{1, 1};
    SDL_Surface* surface_ = nullptr;  // the window surface last painted to
    TimerQueue timers_;
    Uint32 job_event_ = 0;
    std::deque<Event> pending_;
    bool invalid_ = false;
    bool whole_ = true;  // the next paint redraws everything
    PaintParts parts_;   // else the parts invalidated since the last paint
    std::vector<Rect> painting_;  // those of the paint under way
    bool quit_ = false;
    sdlmap::KeyTranslator keys_;
    std::function<HitArea(int, int)> hit_;
    HitArea last_hit_ = HitArea::Client;
    int min_w_ = 1, min_h_ = 1;
    // Caption presses handled here rather than by the window manager (X11).
    bool own_caption_ = false;
    bool dragging_ = false, moved_ = false;
    int drag_mouse_x_ = 0, drag_mouse_y_ = 0, drag_win_x_ = 0, drag_win_y_ = 0;
    int last_hit_x_ = 0, last_hit_y_ = 0;
    Uint64 caption_press_ = 0;
    int caption_x_ = 0, caption_y_ = 0;
    Rect work_;
    Uint64 next_work_poll_ = 0;
    SDL_AudioDeviceID audio_ = 0;
    SDL_AudioSpec audio_spec_{};
    bool audio_tried_ = false;
    int first_frame_fd_ = first_frame_pipe();
    int trace_fd_ = frame_trace_pipe();
    long long input_ns_ = 0;  // see note_input
    long long paint_ns_ = 0, paint_cpu_ns_ = 0, handed_ns_ = 0;
};

}  // namespace

std::unique_ptr<Platform> make_sdl_platform() { return std::make_unique<SdlPlatform>(); }

}  // namespace plat
