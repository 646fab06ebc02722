/*
 * Plays the desktop for a test: input, resizes and finished jobs become events in one locked
 * queue, and painting, timers and quitting are derived from flags and a clock that only the test
 * moves. One internal step picks the next event by fixed priority; pump() hands such events to the
 * handler, while wait_event() and poll_event() give them to a caller that runs its own loop.
 * Painting is a begin_paint()/end_paint() pair that consumes the invalidated parts and records
 * what was redrawn.
 */
#include "platform/headless.h"

#include <algorithm>

namespace plat {

Headless::Headless(int width, int height, std::uint32_t start_tick)
    : canvas_(width, height), now_(start_tick), rect_{0, 0, width, height} {}

Headless::~Headless() = default;

void Headless::set_handler(Handler h) { handler_ = std::move(h); }

// The lock covers only the push, and take() releases it before the handler runs, so a handler may
// inject further events.
void Headless::inject(const Event& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(e);
}

void Headless::inject_key(int vk, bool ctrl, bool alt, bool shift) {
    Event e;
    e.type = EventType::KeyDown;
    e.vk = vk;
    e.ctrl = ctrl;
    e.alt = alt;
    e.shift = shift;
    e.system = alt;
    inject(e);
}

void Headless::inject_char(char16_t ch, bool ctrl, bool alt) {
    Event e;
    e.type = EventType::Char;
    e.ch = ch;
    e.ctrl = ctrl;
    e.alt = alt;
    inject(e);
}

// Decodes by lead byte: C3 A9 gives (3 << 6) | 0x29 = U+00E9. A lead byte that fits no pattern, or
// has too few bytes after it, becomes U+FFFD and uses up one byte only.
void Headless::inject_text(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        int len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 6 && i + 1 < s.size()) {
            cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((b >> 4) == 14 && i + 2 < s.size()) {
            cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((b >> 3) == 30 && i + 3 < s.size()) {
            cp = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
        }
        i += static_cast<std::size_t>(len);
        // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower bits 0x200 give the pair D83D
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            inject_char(static_cast<char16_t>(0xD800 + (cp >> 10)));
            inject_char(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            inject_char(static_cast<char16_t>(cp));
        }
    }
}

void Headless::inject_click(int x, int y, bool double_click) {
    Event e;
    e.type = double_click ? EventType::DoubleClick : EventType::MouseDown;
    e.x = x;
    e.y = y;
    e.ctrl = mods_.ctrl;
    e.alt = mods_.alt;
    e.shift = mods_.shift;
    inject(e);
}

void Headless::inject_move(int x, int y) {
    Event e;
    e.type = EventType::MouseMove;
    e.x = x;
    e.y = y;
    inject(e);
}

void Headless::inject_wheel(int delta) {
    Event e;
    e.type = EventType::Wheel;
    e.wheel = delta;
    inject(e);
}

// Queued events come first, then Quit, Paint and due timers. Quit thus waits for the queue to
// empty but overtakes a pending Paint, and once it is delivered nothing more comes out.
bool Headless::take(Event& out) {
    if (quit_delivered_) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!queue_.empty()) {
            out = queue_.front();
            queue_.pop_front();
            return true;
        }
    }
    if (quit_posted_) {
        out = Event{};
        out.type = EventType::Quit;
        quit_delivered_ = true;
        return true;
    }
    if (invalid_) {
        // Cleared before delivery, so a handler that ignores Paint does not get it again without a
        // new invalidation.
        invalid_ = false;
        out = Event{};
        out.type = EventType::Paint;
        return true;
    }
    if (auto id = timers_.take_due(now_)) {
        out = Event{};
        out.type = EventType::Timer;
        out.timer_id = *id;
        return true;
    }
    return false;
}

int Headless::pump() {
    if (!handler_) return 0;
    int n = 0;
    Event e;
    while (take(e)) {
        ++n;
        handler_(e);
        if (e.type == EventType::Quit) break;
    }
    return n;
}

// With a handler, a 1000 ms timer set at tick 100000 and advance(2500) stop the clock at 101000
// and 102000, then leave it at 102500. Without one, the clock jumps first and the due timers are
// queued as events.
void Headless::advance(std::uint32_t ms) {
    std::uint64_t target = now_ + ms;
    if (!handler_) {
        now_ = target;
        while (auto id = timers_.take_due(now_)) {
            Event e;
            e.type = EventType::Timer;
            e.timer_id = *id;
            inject(e);
        }
        return;
    }
    for (;;) {
        pump();
        if (quit_delivered_) break;
        auto due = timers_.next_due();
        if (!due || *due > target) break;
        // A due time already behind the clock must not turn it back.
        now_ = std::max(now_, *due);
    }
    now_ = target;
    pump();
}

void Headless::resize(int width, int height) {
    canvas_.resize(width, height);
    // The top-left corner stays; the size is read back from the canvas, so window and canvas
    // agree.
    rect_.x2 = rect_.x1 + canvas_.width();
    rect_.y2 = rect_.y1 + canvas_.height();
    Event e;
    e.type = EventType::Resize;
    e.width = canvas_.width();
    e.height = canvas_.height();
    inject(e);
    invalidate();
}

void Headless::set_work_area(const Rect& r) {
    work_ = r;
    Event e;
    e.type = EventType::WorkAreaChanged;
    inject(e);
}

// Removes just the first queued Escape press, wherever it stands; the other events keep their
// order.
bool Headless::take_escape() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
        if (it->type == EventType::KeyDown && it->vk == VK_ESCAPE) {
            queue_.erase(it);
            return true;
        }
    return false;
}

bool Headless::input_waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(queue_.begin(), queue_.end(), [](const Event& e) { return is_user_input(e.type); });
}

// Neither call blocks: false means that nothing is pending at the current tick.
bool Headless::wait_event(Event& out) { return take(out); }
bool Headless::poll_event(Event& out) { return take(out); }

void Headless::post_quit() { quit_posted_ = true; }

void Headless::post_job_done(std::uint64_t token) {
    Event e;
    e.type = EventType::JobDone;
    e.token = token;
    inject(e);
}

void Headless::set_timer(int id, unsigned ms) { timers_.set(id, ms, now_); }
void Headless::kill_timer(int id) { timers_.kill(id); }

void Headless::create_window(const WindowSpec& ws) {
    created_ = true;
    title_ = ws.title;
    set_window_rect(ws.rect);
}

void Headless::show_window(bool minimized) {
    shown_ = true;
    minimized_ = minimized;
    invalidate();
}

void Headless::set_window_rect(const Rect& r) {
    // Compared before rect_ is overwritten, which in turn must precede resize(), as that builds on
    // the new corner. An empty rectangle is stored but leaves the canvas at its old size.
    bool resized = r.width() != rect_.width() || r.height() != rect_.height();
    rect_ = r;
    if (resized && !r.empty()) resize(r.width(), r.height());
    invalidate();
}

Canvas& Headless::begin_paint() {
    invalid_ = false;  // invalidating while painting asks for another paint
    const Rect all{0, 0, canvas_.width(), canvas_.height()};
    painting_ = parts_.take(all, whole_);
    last_area_ = Rect{};
    for (const Rect& r : painting_) last_area_ = united(last_area_, r);
    // Reset only after parts_.take() has read it, so that later invalidate_rect() calls can lead
    // to a partial paint.
    whole_ = false;
    canvas_.reset_state();
    canvas_.set_bounds(painting_.front());
    return canvas_;
}

void Headless::end_paint() {
    ++paints_;
    // The whole frame when the paint found it had to draw all.
    const Rect all{0, 0, canvas_.width(), canvas_.height()};
    PaintParts::settle(painting_, canvas_.bounds(), all);
    last_parts_ = painting_;
    // Computed again because settle() may have changed the parts; the canvas bounds it reads are
    // reset only afterwards.
    last_area_ = Rect{};
    for (const Rect& r : painting_) last_area_ = united(last_area_, r);
    canvas_.reset_bounds();
    canvas_.reset_state();
}

void Headless::beep(Beep kind) {
    Sound s;
    s.beep = kind;
    sounds_.push_back(std::move(s));
}

void Headless::play_wav(std::span<const std::uint8_t> wav) {
    Sound s;
    s.is_wav = true;
    s.wav.assign(wav.begin(), wav.end());
    sounds_.push_back(std::move(s));
}

bool Headless::open_external(const std::string& target) {
    opened_.push_back(target);
    return open_works_;
}

bool Headless::set_clipboard_files(const std::vector<std::string>& paths) {
    if (!files_clipboard_works_ || paths.empty()) return false;
    clipboard_files_ = uri_list(paths);
    clipboard_.clear();
    return true;
}

}  // namespace plat
