#pragma once
// The headless back end: no display, an offscreen canvas as the window, a fake
// clock that the test moves, and recordings of what the program asked of the
// desktop (clipboard, files handed over on it, sounds, opened files).
//
// Typical use in a test:
//     plat::Headless p(1280, 800);
//     p.set_handler([&](const plat::Event& e) { app.handle_event(e); });
//     p.inject_key(plat::VK_F2);   // queued
//     p.pump();                    // delivers the queue, then a Paint if needed
//     p.advance(3500);             // the clock moves; due timers fire in order
//     p.frame().write_png("/tmp/x.png");
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/parts.h"
#include "platform/platform.h"
#include "platform/timer_queue.h"

namespace plat {

class Headless : public Platform {
public:
    // The window's client size; the clock starts at start_tick.
    Headless(int width = 1280, int height = 800, std::uint32_t start_tick = 100000);
    ~Headless() override;

    // ---- driving ---------------------------------------------------------
    using Handler = std::function<void(const Event&)>;
    // Where pump() and advance() deliver events. Without a handler events stay
    // queued for wait_event/poll_event.
    void set_handler(Handler h);
    void inject(const Event& e);
    // Helpers that queue what a real keyboard or mouse would produce.
    void inject_key(int vk, bool ctrl = false, bool alt = false, bool shift = false);
    void inject_char(char16_t ch, bool ctrl = false, bool alt = false);
    // Queues the characters of a UTF-8 text (surrogate pairs for non-BMP).
    void inject_text(std::string_view utf8);
    void inject_click(int x, int y, bool double_click = false);
    void inject_move(int x, int y);
    void inject_wheel(int delta);
    // Delivers everything pending now to the handler: queued events, then a
    // Paint when invalid, then timers due at the current tick; repeats until
    // nothing is pending or a Quit was delivered. Returns the number of events.
    int pump();
    // Moves the clock forward by ms, stopping at every timer that falls due on
    // the way (in time order, equal times in the order they were set) and
    // pumping there, so periodic timers fire once per period.
    void advance(std::uint32_t ms);
    // Changes the client size and queues Resize (then Paint).
    void resize(int width, int height);
    // Changes the work area and queues WorkAreaChanged.
    void set_work_area(const Rect& r);
    void set_display_scale(double s) { scale_ = s; }
    // Whether the desktop takes what open_external and set_clipboard_files
    // are given (both do until told otherwise).
    void set_open_works(bool works) { open_works_ = works; }
    void set_files_clipboard_works(bool works) { files_clipboard_works_ = works; }

    // ---- what the program did -------------------------------------------
    bool quit_posted() const { return quit_posted_; }
    bool invalid() const { return invalid_; }
    int paints() const { return paints_; }
    // The canvas of the last painted frame.
    const Canvas& frame() const { return canvas_; }
    Canvas& frame() { return canvas_; }
    bool write_png(const std::string& path) const { return canvas_.write_png(path); }
    struct Sound {
        bool is_wav = false;
        Beep beep = Beep::Plain;
        std::vector<std::uint8_t> wav;
    };
    const std::vector<Sound>& sounds() const { return sounds_; }
    void clear_sounds() { sounds_.clear(); }
    // Every target open_external was given, taken or not.
    const std::vector<std::string>& opened() const { return opened_; }
    // The text/uri-list of the files last put on the clipboard; empty when
    // the clipboard holds text (set_clipboard_text clears it).
    const std::string& clipboard_uri_list() const { return clipboard_files_; }
    bool window_created() const { return created_; }
    bool window_shown() const { return shown_; }
    bool minimized() const { return minimized_; }
    const std::string& title() const { return title_; }
    // The hit-test callback's answer for a client point (Client without one).
    HitArea hit_test(int x, int y) const { return hit_ ? hit_(x, y) : HitArea::Client; }
    // Running timers: id -> period.
    std::map<int, unsigned> timers() const { return timers_.periods(); }

    // ---- Platform ---------------------------------------------------------
    bool wait_event(Event& out) override;
    bool poll_event(Event& out) override;
    void post_quit() override;
    void post_job_done(std::uint64_t token) override;
    Mods key_state() override { return mods_; }
    bool take_escape() override;
    bool input_waiting() override;
    void set_key_state(Mods m) { mods_ = m; }
    void set_timer(int id, unsigned ms) override;
    void kill_timer(int id) override;
    std::uint32_t tick_count() override { return static_cast<std::uint32_t>(now_); }
    double display_scale() override { return scale_; }
    Rect work_area() override { return work_; }
    void create_window(const WindowSpec& ws) override;
    void show_window(bool minimized) override;
    void set_title(const std::string& title) override { title_ = title; }
    void set_icon(const Bitmap&) override {}
    void set_window_rect(const Rect& r) override;
    Rect window_rect() override { return rect_; }
    int client_width() override { return canvas_.width(); }
    int client_height() override { return canvas_.height(); }
    void minimize() override { minimized_ = true; }
    void set_hit_test(std::function<HitArea(int x, int y)> hit) override { hit_ = std::move(hit); }
    void invalidate() override {
        invalid_ = true;
        whole_ = true;
    }
    void invalidate_rect(const Rect& r) override {
        invalid_ = true;
        parts_.add(r);
    }
    // The area the last paint redrew (device pixels; the whole frame unless
    // only parts were invalidated): the rectangle holding its parts.
    Rect last_paint_area() const { return last_area_; }
    // The parts the last paint redrew, each apart (one: the area).
    const std::vector<Rect>& last_paint_parts() const { return last_parts_; }
    Canvas& begin_paint() override;
    std::vector<Rect> paint_parts() override { return painting_.size() > 1 ? painting_ : std::vector<Rect>{}; }
    void end_paint() override;
    void set_clipboard_text(std::string_view utf8) override {
        clipboard_ = std::string(utf8);
        clipboard_files_.clear();
    }
    bool set_clipboard_files(const std::vector<std::string>& paths) override;
    std::string clipboard_text() override { return clipboard_; }
    void beep(Beep kind) override;
    void play_wav(std::span<const std::uint8_t> wav) override;
    bool open_external(const std::string& target) override;

private:
    bool take(Event& out);

    Canvas canvas_;
    std::uint64_t now_;
    TimerQueue timers_;
    std::mutex mutex_;            // guards queue_ (post_job_done)
    std::deque<Event> queue_;
    Handler handler_;
    Mods mods_;
    bool invalid_ = true;
    bool whole_ = true;      // the next paint redraws everything
    PaintParts parts_;       // else the parts invalidated since the last paint
    std::vector<Rect> painting_;  // those of the paint under way
    Rect last_area_;
    std::vector<Rect> last_parts_;
    bool quit_posted_ = false;
    bool quit_delivered_ = false;
    int paints_ = 0;
    double scale_ = 1.0;
    Rect work_{0, 0, 1920, 1040};
    Rect rect_{0, 0, 1280, 800};
    bool created_ = false, shown_ = false, minimized_ = false;
    std::string title_;
    std::function<HitArea(int, int)> hit_;
    std::string clipboard_;
    std::vector<Sound> sounds_;
    std::vector<std::string> opened_;
    std::string clipboard_files_;
    bool open_works_ = true, files_clipboard_works_ = true;
};

}  // namespace plat
