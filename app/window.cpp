// The window procedure of the one program window: platform events become
// paints, keys for App::on_key, clicks, pointer moves and wheel turns for the
// frame and the top screen, and timer ticks.
#include <cstdio>
#include <stdexcept>

#include "app/app.h"
#include "app/crashlog.h"
#include "app/frames.h"
#include "app/joins.h"
#include "app/notes.h"
#include "app/painter.h"
#include "app/progress_screen.h"

namespace {

// Keys that arrive again as characters when typed without Ctrl and Alt.
bool types_a_character(int vk) {
    return vk == plat::VK_SPACE || (vk >= 0x30 && vk <= 0x5A) || (vk >= 0x60 && vk <= 0x6F) ||
           (vk >= 0xBA && vk <= 0xDF) || vk == 0xE2;
}

}  // namespace

void App::handle_event(const plat::Event& e) {
    // Nothing a screen or a completion throws may end the event loop: what
    // the handlers below do not catch themselves becomes an error message.
    try {
        dispatch_event(e);
        // What the event left for the screens to do is done now, before
        // the paint it asked for.
        if (e.type != plat::EventType::Paint) run_pending_work();
    } catch (const std::exception& ex) {
        crash_log_line(std::string("ERROR ") + ex.what(), 0, nullptr);
        show_message(ex.what(), true);
    }
}

void App::dispatch_event(const plat::Event& e) {
    using T = plat::EventType;
    switch (e.type) {
    case T::KeyDown: key_down(e); break;
    case T::Char: char_typed(e); break;
    case T::MouseDown:
        click(static_cast<int>(e.x / scale), static_cast<int>(e.y / scale));
        break;
    case T::DoubleClick: double_click(e); break;
    case T::CaptionDoubleClick: set_maximized(true); break;
    case T::MouseMove: mouse_move(e); break;
    case T::Wheel: mouse_wheel(e); break;
    case T::Resize: invalidate(); break;
    case T::Paint: paint_window(); break;
    case T::Close:
        // Closing the window ends the loop (the desktop's close, Alt+F4).
        if (window) window->post_quit();
        break;
    case T::WorkAreaChanged:
        if (maximized) set_maximized(true);
        break;
    case T::JobDone: on_job_done(e.token); break;
    case T::Timer: on_timer(e.timer_id); break;
    case T::Quit:
    case T::None: break;
    }
}

void App::paint_window() {
    if (!window) return;
    // Screens pushed outside any event (at start-up) have their work done
    // here, before the paint begins.
    run_pending_work();
    plat::Canvas& canvas = window->begin_paint();
    painting = true;
    const plat::Rect client{0, 0, canvas.width(), canvas.height()};
    try {
        // Parts apart from one another are drawn one after the other, each
        // through its own bounds, unless one of them found it had to draw all.
        const std::vector<plat::Rect> parts = window->paint_parts();
        if (parts.empty()) {
            paint(canvas, client);
        } else {
            for (std::size_t i = 0; i < parts.size(); ++i) {
                // Every walk draws the same calls: a tracing canvas keeps one.
                if (i > 0) canvas.clear_trace();
                const plat::Rect& part = parts[i];
                canvas.reset_state();
                canvas.set_bounds(part);
                paint(canvas, client);
                if (canvas.bounds() == client) break;
            }
        }
    } catch (const std::exception& ex) {
        crash::set_last_action(std::string("paint: ") + ex.what());
        crash_log_line("PAINT ERROR", 0, nullptr);
    }
    canvas.reset_state();
    painting = false;
    window->end_paint();
    // Freeing a long report can take tens of milliseconds: it is done once
    // the frame without it is on the screen and no input waits, not when the
    // next key or click comes (which frees what is still left first).
    if (!retired.empty() || !free_parts.empty()) window->set_timer(kTimerFreeScreens, 1);
}

// A paint of part of the window draws everything through the canvas's
// bounds; when the chrome around the screens turns out to draw something
// else than at the last paint, the whole window is painted instead.
void App::paint(plat::Canvas& canvas, const plat::Rect& client) {
    chrome_changed = false;
    paint_once(canvas, client);
    if (!chrome_changed) return;
    canvas.reset_bounds();
    chrome_changed = false;
    paint_once(canvas, client);
}

void App::paint_once(plat::Canvas& canvas, const plat::Rect& client) {
    bool want_sidebar = company_open && !screens.empty() && screens.front()->is_modern();
    sidebar_w = want_sidebar ? kSidebarWidth : 0;
    content_x = 0;
    sidebar_targets.clear();
    canvas.reset_state();
    if (!classic_mode) {
        plat::Rect rc = client;
        int offset = 0;
        if (want_sidebar) {
            offset = static_cast<int>(kSidebarWidth * scale + 0.5);
            {
                Painter p(canvas, scale);
                canvas.restart_digest();
                draw_sidebar(*this, p, static_cast<int>(client.height() / scale));
            }
            if (!chrome_same(canvas, sidebar_digest, {client.x1, client.y1, client.x1 + offset, client.y2})) return;
            canvas.set_origin(offset, 0);
            rc.x2 -= offset;
        }
        draw_modern_frame(*this, canvas, rc, offset);
        canvas.reset_state();
    } else {
        draw_classic_frame(*this, canvas, client);
    }
}

void App::key_down(const plat::Event& e) {
    int vk = e.vk;
    if (vk == plat::VK_F4 && e.alt) {  // Alt+F4 closes the window
        if (window) window->post_quit();
        return;
    }
    if (vk == plat::VK_SHIFT || vk == plat::VK_CONTROL || vk == plat::VK_MENU) return;
    Key k;
    k.vk = vk;
    k.ctrl = e.ctrl;
    k.alt = e.alt;
    k.shift = e.shift;
    if (e.ctrl) {
        if (e.alt && vk == 'T') {
            destroy_retired();
            toggle_mode();
            invalidate();
            return;
        }
        // Ctrl+Alt is AltGr on many layouts: the key goes on without both.
        if (e.alt) k.ctrl = k.alt = false;
    }
    if (!e.ctrl && !e.alt && types_a_character(vk)) return;
    on_key(k);
}

void App::char_typed(const plat::Event& e) {
    char16_t c = e.ch;
    if (c < 32 || c == 127) return;
    if (e.ctrl && !e.alt) return;  // Ctrl+letter arrives as a key
    Key k;
    k.ch = c;
    on_key(k);
}

void App::record_key_action(const Key& k) {
    Screen* top = top_screen();
    char buf[96];
    if (k.ch && top->is_masked_input()) {
        // What is typed into a hidden field never reaches the crash log.
        std::snprintf(buf, sizeof buf, "key vk=%d ch=[masked] ctrl=%d alt=%d on ", k.vk, k.ctrl ? 1 : 0,
                      k.alt ? 1 : 0);
    } else {
        std::snprintf(buf, sizeof buf, "key vk=%d ch=%d ctrl=%d alt=%d on ", k.vk, static_cast<int>(k.ch),
                      k.ctrl ? 1 : 0, k.alt ? 1 : 0);
    }
    crash::set_last_action(buf + top->title());
}

void App::on_key(const Key& k) {
    ++input_events;
    end_notes(*this);
    destroy_retired();
    if (screens.empty()) return;
    record_key_action(k);
    Screen* const keyed = top_screen();
    try {
        if (calc_open) {
            calc_key(k);
            invalidate();
            return;
        }
        if (k.ch == 0 && k.vk == 'N' && k.ctrl && !k.alt && !step_run_showing(*this)) {
            open_calculator(nullptr, "", "");
            return;
        }
        if (!top_screen()->key(k)) global_key(k);
    } catch (const std::exception& ex) {
        crash_log_line(std::string("ERROR ") + ex.what(), 0, nullptr);
        show_message(std::string("Error: ") + ex.what(), true);
    }
    const std::int64_t unsent = sync_unsent;
    try {
        after_key();
    } catch (const std::exception& ex) {
        sync_error = ex.what();
    }
    invalidate_changed(keyed);
    // The frame counts the changes waiting to be sent, whatever the screen
    // says its key changed.
    if (sync_unsent != unsent) invalidate();
    run_pending_work();
}

// What `s`, still on top, says its key or wheel turn changed; all of the
// screens when it says nothing or another screen came on top; no part when
// it says only an empty one.
void App::invalidate_changed(Screen* s) {
    Screen* top = top_screen();
    std::vector<plat::Rect> parts;
    if (top && top == s) parts = top->take_changed_parts();
    if (parts.empty()) {
        invalidate_screens();
        return;
    }
    const int x0 = sidebar_w + content_x;
    for (const plat::Rect& r : parts)
        if (!r.empty()) invalidate_area({r.x1 + x0, r.y1, r.x2 + x0, r.y2});
}

void App::click(int x, int y) {
    ++input_events;
    end_notes(*this);
    // While a step run is under way only its own screens (and the window's
    // minimise, size and key buttons) answer a click.
    const bool held = step_run_showing(*this);
    if (sidebar_w != 0 && x < sidebar_w) {
        if (held) return;
        for (const auto& t : sidebar_targets) {
            if (t.contains(x, y)) {
                std::string key = t.section;  // the targets may be rebuilt meanwhile
                try {
                    open_section(*this, key);
                } catch (const std::exception& ex) {
                    show_message(ex.what(), true);
                }
                invalidate();
                break;
            }
        }
        return;
    }
    if (sidebar_w != 0) x -= sidebar_w;
    for (const auto& t : titlebar_targets) {
        if (!t.contains(x, y)) continue;
        ClickArea area = t;  // painting may rebuild the list
        if (held && (area.action == -2 || area.action == -4 || area.action == -5)) return;
        try {
            switch (area.action) {
            case -1:
                if (window) window->minimize();
                return;
            case -2:
                confirm("Quit Kesto ERP?", [this] { quit(); });
                break;
            case -3: set_maximized(!maximized); return;
            case -4: toggle_mode(); break;
            case -5: pick_view(); break;
            default: {
                Key k;
                k.vk = area.action;
                k.ctrl = area.ctrl;
                k.alt = area.alt;
                on_key(k);
                return;
            }
            }
        } catch (const std::exception& ex) {
            show_message(ex.what(), true);
        }
        invalidate();
        return;
    }
    destroy_retired();
    if (Screen* top = top_screen()) {
        try {
            top->click(x - content_x, y);
        } catch (const std::exception& ex) {
            show_message(ex.what(), true);
        }
    }
    invalidate_screens();
}

void App::mouse_move(const plat::Event& e) {
    mouse_x = static_cast<int>(e.x / scale);
    mouse_y = static_cast<int>(e.y / scale);
    const bool over_sidebar = sidebar_w != 0 && mouse_x < sidebar_w;
    bool hover = over_sidebar;
    if (!hover && classic_mode) hover = titlebar_hit(mouse_x, mouse_y);
    if (hover || hover_flag) {
        // The side bar lights the row under the pointer: it alone is
        // redrawn while the pointer is on it or has just left it.
        const bool sidebar_only = (over_sidebar || !classic_mode) && !titlebar_hit(mouse_x, mouse_y);
        if (sidebar_only && sidebar_w != 0)
            invalidate_area({0, 0, sidebar_w, static_cast<int>(window ? window->client_height() / scale : 0)});
        else
            invalidate();
    }
    hover_flag = hover;
    if (Screen* top = top_screen()) {
        const int x0 = sidebar_w + content_x;
        if (top->hover(mouse_x - x0, mouse_y)) {
            // What the pointer lit or left, in the screen's coordinates.
            const std::vector<plat::Rect> parts = classic_mode ? std::vector<plat::Rect>{} : top->hover_parts();
            if (parts.empty()) invalidate();
            for (const plat::Rect& r : parts) invalidate_area({r.x1 + x0, r.y1, r.x2 + x0, r.y2});
        }
    }
}

void App::double_click(const plat::Event& e) {
    ++input_events;
    int x = static_cast<int>(e.x / scale);
    int y = static_cast<int>(e.y / scale);
    int cx = x - sidebar_w - content_x;
    if (cx < 0 || screens.empty() || !top_screen()->is_modern()) {
        click(x, y);
        return;
    }
    destroy_retired();
    try {
        top_screen()->double_click(cx, y);
    } catch (const std::exception& ex) {
        show_message(ex.what(), true);
    }
    invalidate();
}

void App::mouse_wheel(const plat::Event& e) {
    int delta = e.wheel;
    if (Screen* top = top_screen(); top && top->wheel(delta)) {
        invalidate_changed(top);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        Key k;
        k.vk = delta < 1 ? plat::VK_DOWN : plat::VK_UP;
        on_key(k);
    }
}

void App::set_maximized(bool m) {
    if (!window) return;
    plat::Rect wa = window->work_area();
    if (wa.empty()) return;
    maximized = m;
    int W = wa.width(), H = wa.height();
    if (m) {
        window->set_window_rect(wa);
    } else {
        int w = W * 85 / 100, h = H * 85 / 100;
        int left = wa.x1 + (W - w) / 2, top = wa.y1 + (H - h) / 2;
        window->set_window_rect({left, top, left + w, top + h});
    }
    invalidate();
}

bool App::titlebar_hit(int x, int y) const {
    for (const auto& t : titlebar_targets)
        if (t.contains(x, y)) return true;
    return false;
}

plat::HitArea App::hit_test(int x, int y) const {
    if (maximized || !window) return plat::HitArea::Client;
    using H = plat::HitArea;
    int w = window->client_width(), h = window->client_height();
    // Thin edges of the restored window resize it.
    const int edge = static_cast<int>(4 * scale);
    bool left = x < edge, right = x >= w - edge, top = y < edge, bottom = y >= h - edge;
    if (top && left) return H::ResizeTopLeft;
    if (top && right) return H::ResizeTopRight;
    if (bottom && left) return H::ResizeBottomLeft;
    if (bottom && right) return H::ResizeBottomRight;
    if (left) return H::ResizeLeft;
    if (right) return H::ResizeRight;
    if (top) return H::ResizeTop;
    if (bottom) return H::ResizeBottom;
    // The top band moves the window, except where the window buttons are drawn
    // and over the frame's own click areas (chips), which stay clickable.
    if (y >= 0 && y < static_cast<int>(kCaptionHeight * scale) &&
        x < w - static_cast<int>(kCaptionButtonsWidth * scale)) {
        int lx = static_cast<int>(x / scale) - sidebar_w, ly = static_cast<int>(y / scale);
        if (titlebar_hit(lx, ly)) return H::Client;
        return H::Caption;
    }
    return H::Client;
}
