#include "app/frames.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/dates.h"
#include "foundation/text.h"

namespace {

constexpr std::uint32_t kWhite = plat::rgb(255, 255, 255);
constexpr std::uint32_t kModeOrange = plat::rgb(217, 138, 11);
constexpr std::uint32_t kInfoBox = plat::rgb(13, 27, 52);
constexpr std::uint32_t kPlaceSetFill = plat::rgb(255, 241, 214);
constexpr std::uint32_t kPlaceSetBorder = plat::rgb(232, 176, 74);
constexpr std::uint32_t kPlaceSetText = plat::rgb(138, 75, 0);

ClickArea area(int x1, int y1, int x2, int y2, int action, const std::string& key = {},
               const std::string& caption = {}, bool ctrl = false, bool alt = false) {
    ClickArea a;
    a.x1 = x1;
    a.y1 = y1;
    a.x2 = x2;
    a.y2 = y2;
    a.action = action;
    a.key = key;
    a.caption = caption;
    a.ctrl = ctrl;
    a.alt = alt;
    return a;
}

ClickArea button_area(int x1, int y1, int x2, int y2, const KeyButton& b) {
    ClickArea a = area(x1, y1, x2, y2, b.vk, b.key, b.caption, b.ctrl, b.alt);
    a.active = b.active;
    return a;
}

void top_bar(Painter& p, int W) {
    p.fill(0, 0, W, 52, theme_card);
    p.hline(0, W, 51, theme_border);
}

void window_buttons(App& app, Painter& p, int W) {
    p.text(W - 138, 0, 44, 52, "\u2014", theme_muted, 1, 'c');
    app.titlebar_targets.push_back(area(W - 138, 0, W - 94, 52, -1, "", "Minimise"));
    if (app.maximized) {
        p.frame(W - 76, 23, 9, 9, theme_muted);
        p.frame(W - 73, 20, 9, 9, theme_muted);
    } else {
        p.frame(W - 75, 21, 11, 11, theme_muted);
    }
    app.titlebar_targets.push_back(area(W - 92, 0, W - 48, 52, -3, "", app.maximized ? "Restore" : "Maximise"));
    p.text(W - 46, 0, 44, 52, "\u2715", theme_muted, 1, 'c');
    app.titlebar_targets.push_back(area(W - 46, 0, W, 52, -2, "", "Close"));
}

void status_message(App& app, Painter& p, int x1, int y1, int x2, int y2) {
    (void)y1;
    if (app.status_text.empty() || !app.status_showing()) return;
    int aw = x2 - x1;
    int w = std::min(p.text_width(app.status_text, 1) + 48, aw - 40);
    int x = x1 + (aw - w) / 2;
    int top = y2 - 56;
    if (app.status_error) {
        p.round_rect(x, top, w, 38, 10, theme_error_fill, theme_error);
        p.text(x, top, w, 38, app.status_text, theme_error, 1, 'c');
    } else {
        p.round_rect(x, top, w, 38, 10, kInfoBox);
        p.text(x, top, w, 38, app.status_text, kWhite, 1, 'c');
    }
}

// Working-place chip colours: highlighted while a branch or tender is set.
void place_colours(App& app, std::uint32_t& fill, std::uint32_t& border, std::uint32_t& text) {
    if (app.place_set()) {
        fill = kPlaceSetFill;
        border = kPlaceSetBorder;
        text = kPlaceSetText;
    } else {
        fill = theme_card;
        border = theme_border;
        text = theme_muted;
    }
}

// Logical device rectangle helpers for clipping (absolute device pixels).
plat::Rect clip_rect(const Painter& p, int x_offset, int x1, int y1, int x2, int y2) {
    return {x_offset + p.dev(x1), p.dev(y1), x_offset + p.dev(x2), p.dev(y2)};
}

}  // namespace

int base_screen_index(App& app) {
    int n = static_cast<int>(app.screens.size());
    if (n == 0) return -1;
    for (int i = n - 1; i >= 0; --i)
        if (!app.screens[i]->is_popup()) return i;
    return 0;
}

void draw_key_button(App& app, Painter& p, int K, int& y, const KeyButton& b, int r) {
    int kw = p.text_width(b.key, 3);
    if (b.active) {
        bool under = app.mouse_x >= K + 10 && app.mouse_x < K + 202 && app.mouse_y >= y && app.mouse_y < y + r - 4;
        if (under) p.round_rect(K + 10, y, 192, r - 4, 7, theme_tint, theme_accent_light);
        else p.round_rect(K + 10, y, 192, r - 4, 7, theme_card, theme_border);
    } else {
        p.round_rect(K + 10, y, 192, r - 4, 7, theme_page);
    }
    p.text(K + 20, y, kw + 2, r - 4, b.key, b.active ? theme_accent : theme_faint, 3, 'l');
    p.text(K + kw + 28, y, 166 - kw, r - 4, b.caption, b.active ? theme_text : theme_faint, 2, 'l');
    if (b.active) app.titlebar_targets.push_back(button_area(K + 10, y, K + 202, y + r - 4, b));
    y += r;
}

void draw_modern_frame(App& app, plat::Canvas& canvas, const plat::Rect& client, int x_offset) {
    Painter p(canvas, app.scale);
    const int W = static_cast<int>(client.width() / app.scale);
    const int H = static_cast<int>(client.height() / app.scale);
    app.titlebar_targets.clear();
    p.fill(0, 0, W, H, theme_page);
    top_bar(p, W);

    int bi = base_screen_index(app);
    Screen* base = bi >= 0 ? app.screens[bi].get() : nullptr;
    bool base_modern = base && base->is_modern();
    // Before a company is open the bar names the program, unless a form is
    // being filled in (company creation): then it names the form.
    const bool form_open = base && !base_modern && base->is_editing() && !base->title().empty();
    std::string title = (app.company_open || base_modern || form_open) ? (base ? base->title() : "") : "Kesto ERP Plenar";
    p.text(24, 0, W / 2, 52, title, theme_text, 6, 'l');
    int title_w = p.text_width(title, 6);

    if (base && !base_modern) {
        int x = title_w + 54;
        for (const auto& b : app.top_screen()->side_keys()) {
            if (b.key.empty() || !b.active) continue;
            std::string text = b.caption + "  " + b.key;
            int cw = p.text_width(text, 2) + 24;
            if (x + cw >= W - 519) break;
            p.round_rect(x, 12, cw, 28, 14, theme_tint, theme_border);
            p.text(x, 12, cw, 28, text, theme_accent_dark, 2, 'c');
            app.titlebar_targets.push_back(button_area(x, 12, x + cw, 40, b));
            x += cw + 8;
        }
    }

    window_buttons(app, p, W);

    if (app.company_open && base_modern) {
        std::string label = app.place_label();
        if (!label.empty()) {
            std::string text = label + "  \u25BE";
            int width = std::min(p.text_width(text, 3) + 28, W / 2 - title_w - 60);
            if (width >= 80) {
                std::uint32_t fill, border, colour;
                place_colours(app, fill, border, colour);
                p.round_rect(title_w + 48, 12, width, 28, 14, fill, border);
                p.text(title_w + 62, 12, width - 22, 28, text, colour, 3, 'l');
                app.titlebar_targets.push_back(area(title_w + 48, 12, title_w + 48 + width, 40, -5, "", label));
            }
        }
    }

    std::string right = app.company_open ? "Today: " + date_text(app.today) : "Ctrl+Alt+T: Tally mode";
    int rw = p.text_width(right, 2);
    p.text(W - rw - 180, 0, rw + 20, 52, right, theme_muted, 2, 'l');

    const int V = app.calc_open ? H - 168 : H;
    app.content_h = V - 52;
    app.content_w = W;
    app.clip_w = W;
    if (bi >= 0) {
        plat::Rect rc{0, 52, W, V};
        canvas.set_clip(clip_rect(p, x_offset, 0, 52, W, V));
        for (size_t i = static_cast<size_t>(bi); i < app.screens.size(); ++i) app.screens[i]->paint(p, rc);
        canvas.reset_clip();
    }
    if (app.calc_open) app.draw_calculator(p, H - 168, W);
    status_message(app, p, 0, 52, W, V);
}

void draw_classic_frame(App& app, plat::Canvas& canvas, const plat::Rect& client) {
    Painter p(canvas, app.scale);
    const int W = static_cast<int>(client.width() / app.scale);
    const int H = static_cast<int>(client.height() / app.scale);
    const int K = W - 212;
    const int B = H - 36;
    app.titlebar_targets.clear();
    p.fill(0, 0, W, H, theme_page);
    top_bar(p, W);

    // Logo tile and product.
    p.round_rect(14, 10, 32, 32, 8, theme_tint);
    p.logo(17, 15, 0, 22, app.dark ? "LOGOD" : "LOGOC");
    p.text(54, 6, 120, 22, "Kesto ERP", theme_accent, 4, 'l');
    p.text(54, 27, 120, 18, "Tally mode", kModeOrange, 3, 'l');
    p.vline(168, 12, 40, theme_border);

    int bi = base_screen_index(app);
    Screen* base = bi >= 0 ? app.screens[bi].get() : nullptr;
    Screen* top = app.top_screen();
    std::string title = base ? base->title() : "";
    int t = std::min(W / 2 - 120, p.text_width(title, 6) + 4);
    p.text(180, 0, t, 52, title, theme_text, 6, 'l');
    int e = t;

    if (app.company_open) {
        std::string label = app.place_label();
        if (!label.empty()) {
            std::string text = label + "  \u25BE";
            int width = std::min(p.text_width(text, 3) + 28, 300);
            std::uint32_t fill, border, colour;
            place_colours(app, fill, border, colour);
            p.round_rect(e + 196, 12, width, 28, 14, fill, border);
            p.text(e + 210, 12, width - 22, 28, text, colour, 3, 'l');
            app.titlebar_targets.push_back(area(e + 196, 12, e + 196 + width, 40, -5, "", label));
            e += width + 16;
        }
    }

    window_buttons(app, p, W);
    e += 200;

    if (app.company_open) {
        std::string right = date_text(app.period_from) + " to " + date_text(app.period_to) + "   |   " +
                            date_text(app.today);
        int rw = p.text_width(right, 2);
        int rx = W - 168 - rw;
        p.text(rx, 0, rw + 8, 52, right, theme_muted, 2, 'l');
        std::string chip;
        if (!app.group_name.empty()) {
            chip = "Group: " + app.group_name;
        } else {
            chip = app.books.company.name;
            std::string gstin = trim(app.books.company.gstin);
            if (!gstin.empty()) chip += "  \u00B7  " + app.books.company.gstin;
        }
        int width = std::min(p.text_width(chip, 3) + 28, 360);
        if (e < rx - width - 12) {
            int cx = rx - width - 12;
            p.round_rect(cx, 13, width, 26, 13, theme_tint, theme_border);
            p.text(cx + 14, 13, width - 24, 26, chip, theme_accent_dark, 3, 'l');
        }
    }

    // Key column.
    p.vline(K, 52, B, theme_border);
    std::vector<KeyButton> own = top ? top->side_keys() : std::vector<KeyButton>{};
    while (!own.empty() && own.back().key.empty() && own.back().caption.empty()) own.pop_back();
    auto spacer = [](const KeyButton& b) { return b.key.empty() && b.caption.empty(); };
    std::vector<KeyButton> app_keys;
    if (app.company_open)
        app_keys.push_back(key_button("Alt+F1", app.on_home() ? "Exit Company" : "Detailed", plat::VK_F1, false, true));
    app_keys.push_back(key_button("Alt+K", "Company", 'K', false, true));
    app_keys.push_back(key_button("Alt+Y", "Data", 'Y', false, true));
    app_keys.push_back(key_button("Ctrl+N", "Calculator", 'N', true));
    app_keys.push_back(key_button("F1", "Help", plat::VK_F1));
    std::erase_if(app_keys, [&](const KeyButton& a) {
        return std::any_of(own.begin(), own.end(), [&](const KeyButton& b) { return b.key == a.key; });
    });
    int n = 0, s = 0;
    for (const auto& b : own) (spacer(b) ? s : n)++;
    const int g = static_cast<int>(app_keys.size());
    int r = n == 0 ? 32 : std::clamp((H - 28 * g - 10 * s - 126) / n, 21, 32);
    int y = 62;
    for (const auto& b : own) {
        if (spacer(b)) y += 10;
        else draw_key_button(app, p, K, y, b, r);
    }
    int y_end = y + 10;
    y = std::max(y_end, H - 28 * g - 46);
    p.hline(K + 16, W - 16, y - 6, theme_border);
    for (const auto& b : app_keys) draw_key_button(app, p, K, y, b, 28);

    // Bottom bar.
    p.fill(0, B, W, 36, theme_card);
    p.hline(0, W, B, theme_border);
    if (top) {
        int x = 12;
        for (const auto& b : top->bottom_keys()) {
            int kw = p.text_width(b.key, 3);
            std::string caption = "  " + b.caption;
            int cw = p.text_width(caption, 2);
            int width = kw + cw + 26;
            if (x + width >= W - 11) break;
            bool under = app.mouse_x >= x && app.mouse_x < x + width && app.mouse_y >= H - 31 && app.mouse_y < H - 5;
            p.round_rect(x, H - 31, width, 26, 13, under ? theme_hover : theme_tint, theme_border);
            p.text(x + 12, H - 31, kw + 2, 26, b.key, theme_accent, 3, 'l');
            p.text(x + kw + 16, H - 31, cw + 4, 26, b.caption, theme_text, 2, 'l');
            ClickArea a = button_area(x, H - 31, x + width, H - 5, b);
            a.active = true;  // every bottom chip is clickable
            app.titlebar_targets.push_back(a);
            x += width + 8;
        }
    }

    const int C = app.calc_open ? H - 204 : B;
    if (base) {
        bool panel = !base->is_full_page() && !base->is_modern();
        if (panel) {
            p.round_rect(10, 66, K - 20, C - 76, 12, theme_shadow);
            p.round_rect(8, 62, K - 16, C - 74, 12, theme_card, theme_border);
            app.content_x = 16;
            app.content_w = K - 32;
            app.content_h = C - 84;
            app.clip_w = W - 2 - 16;
            canvas.set_origin(p.dev(16), 0);
            canvas.set_clip(clip_rect(p, 0, 16, 68, W - 2, C - 16));
            base->paint(p, {0, 68, K - 32, C - 16});
            for (size_t i = static_cast<size_t>(bi) + 1; i < app.screens.size(); ++i) {
                canvas.set_clip(clip_rect(p, 0, 0, 52, K, C));
                app.screens[i]->paint(p, {-16, 52, K - 16, C});
            }
        } else {
            app.content_x = 0;
            app.content_w = K;
            app.content_h = C - 52;
            app.clip_w = W - 2;
            canvas.set_clip(clip_rect(p, 0, 0, 52, W - 2, C));
            for (size_t i = static_cast<size_t>(bi); i < app.screens.size(); ++i)
                app.screens[i]->paint(p, {0, 52, K, C});
        }
        canvas.reset_state();
    }
    if (app.calc_open) app.draw_calculator(p, H - 204, K);
    status_message(app, p, 0, 52, K, C);
}
