/*
 * Paints the window around the screens, in a Modern and a classic layout, and lets the screens
 * paint themselves inside it. Both frame functions empty app.titlebar_targets, draw the chrome
 * from the App's fields, and append a click area for each active button or chip at the place it
 * was drawn. They then store the area left for the screens in the App and call chrome_same; only
 * when it returns true do the base screen, the popups above it and the calculator get painted.
 * Helpers work in logical units that Painter scales; only clip rectangles, canvas origins and
 * x_offset are device pixels.
 */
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
// These three are shared: they mark a set working place and a sync state with changes waiting, and
// the fill is also used for a top-screen note that is not an error.
constexpr std::uint32_t kPlaceSetFill = plat::rgb(255, 241, 214);
constexpr std::uint32_t kPlaceSetBorder = plat::rgb(232, 176, 74);
constexpr std::uint32_t kPlaceSetText = plat::rgb(138, 75, 0);

// The action is a virtual key code when the area stands for a key button. The frame's own controls
// use negative codes: -1 minimise, -2 close, -3 maximise or restore, -5 the place chip. The active
// flag is not touched here and keeps the type's default.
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

// Carries the button's key code with its Ctrl and Alt flags, so the click area describes the same
// key combination that is printed on the button.
ClickArea button_area(int x1, int y1, int x2, int y2, const KeyButton& b) {
    ClickArea a = area(x1, y1, x2, y2, b.vk, b.key, b.caption, b.ctrl, b.alt);
    a.active = b.active;
    return a;
}

// The border is the bar's last row, 51, so the screens can start at 52 without covering it.
void top_bar(Painter& p, int W) {
    p.fill(0, 0, W, 52, theme_card);
    p.hline(0, W, 51, theme_border);
}

// The three targets fill the rightmost 138 units, so whatever else is drawn in the bar has to end
// before W - 138. The close target runs to the window's edge although its glyph cell stops 2
// short, which lets a click in the very corner count.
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

// Used by the classic frame, as its last step, so the message lies over the screens and the
// calculator. The box is centred and keeps at least 20 units free on both sides: in an area 1000
// wide it is at most 960 wide and then starts at x = 20.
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

// The messages of the Modern top bar, right of the title: the status
// message and the top screen's note (its refusal, or that it is only being
// viewed). The top bar is a band of their own, so a message never covers a
// form's fields, refusal or buttons.
struct BarMessage {
    std::string text;
    std::uint32_t fill = 0, border = 0, colour = 0;
    int w = 0;           // chip width
    bool two = false;    // in two lines of the small font
};

// Gives at most two messages, the status first and the note after it, which is also their order
// from left to right. Their widths are still 0 here, so fit_bar_messages has to run before
// draw_bar_messages.
std::vector<BarMessage> bar_messages(App& app) {
    std::vector<BarMessage> out;
    Screen* top = app.top_screen();
    const Screen::Note note = top ? top->top_note() : Screen::Note{};
    if (!note.text.empty()) {
        if (note.error) out.push_back({note.text, theme_error_fill, theme_error, theme_error});
        else out.push_back({note.text, kPlaceSetFill, kPlaceSetFill, plat::rgb(180, 106, 0)});
    }
    // A status that merely repeats the note's text is dropped, so one refusal does not show twice;
    // the note's colours then stand.
    if (!app.status_text.empty() && app.status_showing() && (out.empty() || out[0].text != app.status_text)) {
        if (app.status_error) out.insert(out.begin(), {app.status_text, theme_error_fill, theme_error, theme_error});
        else out.insert(out.begin(), {app.status_text, kInfoBox, kInfoBox, kWhite});
    }
    return out;
}

// Sizes the messages for `room` pixels: each on one line when all fit so,
// else the longest ones in two lines of the small font. True when they fit.
bool fit_bar_messages(Painter& p, std::vector<BarMessage>& ms, int room) {
    // The total counts 8 units of gap per message, as draw_bar_messages and the message_w sum in
    // the Modern frame do; the three must agree.
    int total = 0;
    for (BarMessage& m : ms) {
        m.two = false;
        m.w = p.text_width(m.text, 1) + 32;
        total += m.w + 8;
    }
    // Each pass folds the widest message still on one line, so the loop ends at the latest when
    // none is left. Example: widths 500 and 200 give a total of 716 for a room of 600; if the wide
    // text measures 400 in the small font, half is 260, its chip shrinks to 284 and the total of
    // 500 fits.
    while (total > room) {
        BarMessage* widest = nullptr;
        for (BarMessage& m : ms)
            if (!m.two && (!widest || m.w > widest->w)) widest = &m;
        if (!widest) return false;
        // Two lines: about half the text's width, plus a word's slack.
        const int half = (p.text_width(widest->text, 3) + 1) / 2 + 60;
        // A short text gains nothing from folding because of the added slack: one 60 wide in both
        // fonts needs 92 on one line but 114 on two. The messages keep the widths reached so far,
        // and the caller may still draw them.
        if (half + 24 >= widest->w) return false;
        total -= widest->w - (half + 24);
        widest->w = half + 24;
        widest->two = true;
    }
    return true;
}

// Walks backwards from the right edge, so the last message ends at `right` and the vector's order
// reads from left to right. Both chip heights are centred in the 52-high bar: 5 + 42 + 5 and 9 +
// 34 + 9.
void draw_bar_messages(Painter& p, const std::vector<BarMessage>& ms, int right) {
    int x = right;
    for (auto it = ms.rbegin(); it != ms.rend(); ++it) {
        const BarMessage& m = *it;
        x -= m.w;
        if (m.two) {
            p.round_rect(x, 5, m.w, 42, 10, m.fill, m.border);
            p.wrap_text(x + 12, 7, m.w - 24, 19, 2, m.text, m.colour, 3);
        } else {
            p.round_rect(x, 9, m.w, 34, 10, m.fill, m.border);
            p.text(x, 9, m.w, 34, m.text, m.colour, 1, 'c');
        }
        x -= 8;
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

// The sync state of an online company as the frame shows it, built from the
// App's fields alone (no query in a paint): a head line, the detail (the
// problem while the sync fails) and when the copy was last in step.
struct SyncLines {
    std::string head;
    std::string detail;
    std::string last;   // "Last in step 10:42"; empty before a clean pass
    char tone = 'k';    // 'k' in step, 'w' changes waiting, 'e' failing
};

// Both frames ask this before they reserve room for a sync box, so sync_lines is reached only with
// an online company open.
bool sync_state_shown(const App& app) { return app.company_open && !app.online_company.id.empty(); }

std::string unsent_text(std::int64_t n) {
    return n == 1 ? "1 change unsent" : std::to_string(n) + " changes unsent";
}

// The order of the tests is the order of importance: a sync problem hides the signed-out state,
// which hides waiting changes, which hide a missing first pass. Example: signed in without an
// error, 3 unsent and a last pass at 10:42 give "Online · 3 changes unsent" over "Last in step
// 10:42".
SyncLines sync_lines(const App& app) {
    SyncLines out;
    if (!app.sync_last_good.empty()) out.last = "Last in step " + app.sync_last_good;
    if (!app.sync_error.empty()) {
        out.tone = 'e';
        out.head = "Not in step";
        if (app.sync_unsent > 0) out.head += " \u00B7 " + std::to_string(app.sync_unsent) + " unsent";
        out.detail = app.sync_error;
        return out;
    }
    if (!app.signed_in || app.offline) {
        out.tone = 'w';
        out.head = app.sync_unsent > 0 ? "Signed out \u00B7 " + unsent_text(app.sync_unsent) : "Signed out";
        out.detail = "Alt+K: sign in to sync";
        return out;
    }
    if (app.sync_unsent > 0) {
        out.tone = 'w';
        out.head = "Online \u00B7 " + unsent_text(app.sync_unsent);
        out.detail = out.last.empty() ? "Sending" : out.last;
        return out;
    }
    if (app.sync_last_good.empty()) {
        out.tone = 'w';
        out.head = "Online \u00B7 not synced yet";
        out.detail = "Sending and fetching";
        return out;
    }
    out.head = "Online \u00B7 in step";
    out.detail = "Last sync " + app.sync_last_good;
    return out;
}

// Starts from the in-step colours and overrides them, so all three outputs are set whatever the
// tone is.
void sync_colours(char tone, std::uint32_t& fill, std::uint32_t& border, std::uint32_t& text) {
    fill = theme_tint;
    border = theme_border;
    text = theme_accent_dark;
    if (tone == 'w') {
        fill = kPlaceSetFill;
        border = kPlaceSetBorder;
        text = kPlaceSetText;
    } else if (tone == 'e') {
        fill = theme_error_fill;
        border = text = theme_error;
    }
}

// Height of the classic key column's sync box: the problem takes up to two
// wrapped lines and the time of the last clean pass one more.
int sync_column_height(const App& app) {
    // These heights belong to the row offsets in sync_column_box: two rows end at 20 + 17 = 37 of
    // 40, and with a problem the time row ends at 52 + 16 = 68 of 70. Move a row and the height
    // has to follow.
    if (!sync_state_shown(app)) return 0;
    return app.sync_error.empty() ? 40 : 70;
}

// The classic key column's box, 192 wide at (x, y).
void sync_column_box(const App& app, Painter& p, int x, int y) {
    const SyncLines s = sync_lines(app);
    std::uint32_t fill, border, colour;
    sync_colours(s.tone, fill, border, colour);
    const int h = sync_column_height(app);
    p.round_rect(x, y, 192, h, 8, fill, border);
    p.text(x + 10, y + 3, 172, 17, s.head, colour, 3, 'l');
    // The tone is 'e' exactly when sync_error is not empty, the same test that chose the height,
    // so the taller layout always gets the taller box.
    if (s.tone != 'e') {
        p.text(x + 10, y + 20, 172, 17, s.detail, colour, 2, 'l');
        return;
    }
    p.wrap_text(x + 10, y + 20, 172, 16, 2, s.detail, colour, 2);
    p.text(x + 10, y + 52, 172, 16, s.last.empty() ? "Not in step since opening" : s.last, colour, 2, 'l');
}

// The Modern top bar's box: two lines in w x 40 at (x, y); the time goes into the head.
void sync_bar_box(const App& app, Painter& p, int x, int y, int w) {
    SyncLines s = sync_lines(app);
    // The time goes in behind the leading words and before any count: "Not in step · 3 unsent"
    // becomes "Not in step since 10:42 · 3 unsent". This relies on sync_lines starting an 'e' head
    // with exactly those words; with a head shorter than that, insert would throw.
    if (s.tone == 'e' && !app.sync_last_good.empty())
        s.head.insert(std::string_view("Not in step").size(), " since " + app.sync_last_good);
    std::uint32_t fill, border, colour;
    sync_colours(s.tone, fill, border, colour);
    p.round_rect(x, y, w, 40, 8, fill, border);
    p.text(x + 10, y + 2, w - 20, 18, s.head, colour, 3, 'l');
    p.text(x + 10, y + 20, w - 20, 18, s.detail, colour, 2, 'l');
}

// Logical device rectangle helpers for clipping (absolute device pixels).
plat::Rect clip_rect(const Painter& p, int x_offset, int x1, int y1, int x2, int y2) {
    // The offset is added after scaling because it is in device pixels already.
    return {x_offset + p.dev(x1), p.dev(y1), x_offset + p.dev(x2), p.dev(y2)};
}

}  // namespace

// Finds the topmost screen that is not a popup; painting starts there and goes up, so screens
// beneath it are skipped. With a list, a form and a popup on the stack the result is 1. A stack of
// popups alone gives 0, so the base can itself be a popup, and no screens give -1.
int base_screen_index(App& app) {
    int n = static_cast<int>(app.screens.size());
    if (n == 0) return -1;
    for (int i = n - 1; i >= 0; --i)
        if (!app.screens[i]->is_popup()) return i;
    return 0;
}

// Draws one row of the key column and moves y on by r, of which the last 4 units are the gap to
// the next row. The hover test and the click area use the same rectangle as the button; an
// inactive button gets neither.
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
    // The digest restarts before the first paint call because chrome_same is asked about the
    // canvas once the chrome is complete.
    canvas.restart_digest();
    const int W = static_cast<int>(client.width() / app.scale);
    const int H = static_cast<int>(client.height() / app.scale);
    app.titlebar_targets.clear();
    int bi = base_screen_index(app);
    Screen* base = bi >= 0 ? app.screens[bi].get() : nullptr;
    bool base_modern = base && base->is_modern();
    // V is the bottom of the screens' area; an open calculator takes the 168 units below it.
    const int V = app.calc_open ? H - 168 : H;
    // A Modern screen at the base lays the page colour over all of the
    // screens' area itself, and the top bar covers its band: filled here
    // too, every frame wrote those pixels twice (nearly the whole window).
    if (base_modern && !base->is_popup()) {
        // Only the strip behind the calculator is left to fill here.
        if (V < H) p.fill(0, V, W, H - V, theme_page);
    } else {
        p.fill(0, 0, W, H, theme_page);
    }
    top_bar(p, W);
    // Before a company is open the bar names the program, unless a form is
    // being filled in (company creation): then it names the form.
    const bool form_open = base && !base_modern && base->is_editing() && !base->title().empty();
    std::string title = (app.company_open || base_modern || form_open) ? (base ? base->title() : "") : "Kesto ERP Plenar";
    int title_w = p.text_width(title, 6);
    // The rightmost x used on the left side of the bar. Chips drawn later push it on, and the sync
    // box is sized from its final value.
    int left_end = 24 + std::min(title_w, W / 2);
    // The messages take the room between the title and the window buttons
    // (the date gives way to them); when even two lines will not hold them,
    // the title gives its room too.
    std::vector<BarMessage> messages = bar_messages(app);
    const int bar_right = W - 150;
    // First try: the room beside the title, with 24 units between. With W = 1200 and a title of
    // 300 that is 1050 - 348 = 702.
    const bool fits_beside = fit_bar_messages(p, messages, bar_right - (24 + std::min(title_w, W / 2) + 24));
    const bool over_title = !messages.empty() && !fits_beside;
    // Measures again from the start, so a message folded for the narrower room can return to one
    // line. In the example above the room is now 1026. The result is not needed, as there is no
    // further room to give.
    if (over_title) fit_bar_messages(p, messages, bar_right - 24);
    if (!over_title) p.text(24, 0, W / 2, 52, title, theme_text, 6, 'l');
    int message_w = 0;
    for (const BarMessage& m : messages) message_w += m.w + 8;

    if (base && !base_modern && !over_title) {
        int x = title_w + 54;
        // The keys come from the top screen, which may be a popup, while the title comes from the
        // base.
        for (const auto& b : app.top_screen()->side_keys()) {
            if (b.key.empty() || !b.active) continue;
            std::string text = b.caption + "  " + b.key;
            int cw = p.text_width(text, 2) + 24;
            // Stops at the first chip that does not fit instead of trying narrower ones after it,
            // so the chips shown are the leading active keys. Messages tighten the limit once they
            // take more than 369 units.
            if (x + cw >= std::min(W - 519, bar_right - message_w)) break;
            p.round_rect(x, 12, cw, 28, 14, theme_tint, theme_border);
            p.text(x, 12, cw, 28, text, theme_accent_dark, 2, 'c');
            app.titlebar_targets.push_back(button_area(x, 12, x + cw, 40, b));
            x += cw + 8;
        }
        left_end = std::max(left_end, x);
    }

    window_buttons(app, p, W);

    // The place chip stays when the messages leave it room.
    if (app.company_open && base_modern && !over_title) {
        std::string label = app.place_label();
        if (!label.empty()) {
            std::string text = label + "  \u25BE";
            int width = std::min(p.text_width(text, 3) + 28, W / 2 - title_w - 60);
            // A chip cut below 80 units, or one that would come within 16 of the messages, is left
            // out together with its click area. It cannot meet the side-key chips, since those
            // need a base that is not Modern.
            if (width >= 80 && title_w + 48 + width + 16 <= bar_right - message_w) {
                std::uint32_t fill, border, colour;
                place_colours(app, fill, border, colour);
                p.round_rect(title_w + 48, 12, width, 28, 14, fill, border);
                p.text(title_w + 62, 12, width - 22, 28, text, colour, 3, 'l');
                app.titlebar_targets.push_back(area(title_w + 48, 12, title_w + 48 + width, 40, -5, "", label));
                left_end = std::max(left_end, title_w + 48 + width);
            }
        }
    }

    if (messages.empty()) {
        std::string right = app.company_open ? "Today: " + date_text(app.today) : "Ctrl+Alt+T: Tally mode";
        int rw = p.text_width(right, 2);
        bool date_shown = true;
        if (sync_state_shown(app)) {
            // Between what the left shows and the date, as wide as there is
            // room for; where a long title leaves too little, in the date's
            // place. A message in the bar takes the room while it shows.
            int right_edge = W - rw - 192;
            int width = std::min(420, right_edge - left_end - 12);
            // Example: W = 1000, a date 140 wide and left_end = 600 leave 668 - 600 - 12 = 56, too
            // little; without the date the edge moves to 840 and the box gets 228.
            if (width < 90) {
                date_shown = false;
                right_edge = W - 160;
                width = std::min(420, right_edge - left_end - 12);
            }
            if (width >= 60) sync_bar_box(app, p, right_edge - width, 6, width);
        }
        if (date_shown) p.text(W - rw - 180, 0, rw + 20, 52, right, theme_muted, 2, 'l');
    } else {
        draw_bar_messages(p, messages, bar_right);
    }

    // These sizes and the click areas are set before the chrome_same test, so they are up to date
    // even when the function returns there.
    app.content_h = V - 52;
    app.content_w = W;
    app.clip_w = W;
    app.screens_area = {app.sidebar_w, 52, app.sidebar_w + W, V};
    const plat::Rect chrome{client.x1 + x_offset, client.y1, client.x2 + x_offset, client.y2};
    // Has to stay after the last chrome call and before the first screen paints, otherwise screen
    // content would be drawn between restart_digest and this test.
    if (!app.chrome_same(canvas, app.chrome_digest, chrome)) return;
    if (bi >= 0) {
        plat::Rect rc{0, 52, W, V};
        canvas.set_clip(clip_rect(p, x_offset, 0, 52, W, V));
        // From the base upwards, so popups land on top; the clip keeps all of them off the top bar
        // and the calculator.
        for (size_t i = static_cast<size_t>(bi); i < app.screens.size(); ++i) app.screens[i]->paint(p, rc);
        canvas.reset_clip();
    }
    // Drawn after reset_clip because it lies below V, outside the screens' clip.
    if (app.calc_open) app.draw_calculator(p, H - 168, W);
}

// The classic layout adds a key column 212 wide from K and a bottom bar 36 high from B. Unlike the
// Modern frame it has no x_offset, and it shows the status as a box over the screens.
void draw_classic_frame(App& app, plat::Canvas& canvas, const plat::Rect& client) {
    Painter p(canvas, app.scale);
    canvas.restart_digest();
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
    // Until 200 is added further down, e is measured from the title's left edge at 180. Example: a
    // title of 300 ends at 480 and a place chip of 120 spans 496 to 616; e is then 436, and adding
    // 200 makes it 636, an absolute x that is 20 clear of the chip.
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
        // The company chip is centred on nothing: it sits 12 units left of the dates and is
        // dropped when it would reach the title or the place chip.
        if (e < rx - width - 12) {
            int cx = rx - width - 12;
            p.round_rect(cx, 13, width, 26, 13, theme_tint, theme_border);
            p.text(cx + 14, 13, width - 24, 26, chip, theme_accent_dark, 3, 'l');
        }
    }

    // Key column.
    p.vline(K, 52, B, theme_border);
    // A copy, because trailing spacers are cut off it; left in, they would count as gaps and make
    // the rows lower for nothing.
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
    // A screen's own key replaces the program's key of the same label. The label text is compared,
    // not the key code, so both have to be spelled alike.
    std::erase_if(app_keys, [&](const KeyButton& a) {
        return std::any_of(own.begin(), own.end(), [&](const KeyButton& b) { return b.key == a.key; });
    });
    int n = 0, s = 0;
    for (const auto& b : own) (spacer(b) ? s : n)++;
    const int g = static_cast<int>(app_keys.size());
    // The sync state of an online company sits above the company keys.
    const int sync_h = sync_state_shown(app) ? sync_column_height(app) + 12 : 0;
    // Shares the free height among the screen's keys, within 21 to 32 per row; the test for 0 also
    // avoids a division by zero. Example: H = 800, 5 program keys, 2 spacers, no sync box and 20
    // keys give 514 / 20 = 25.
    int r = n == 0 ? 32 : std::clamp((H - 28 * g - 10 * s - 126 - sync_h) / n, 21, 32);
    int y = 62;
    for (const auto& b : own) {
        if (spacer(b)) y += 10;
        else draw_key_button(app, p, K, y, b, r);
    }
    int y_end = y + 10;
    // The program keys normally sit at the bottom: with H = 800 and 5 keys they start at 614 and
    // their rows end at 754, 10 above the bottom bar. When the screen's keys reach further down,
    // y_end wins and pushes them lower, so the groups do not overlap.
    y = std::max(y_end + sync_h, H - 28 * g - 46);
    // sync_h includes a gap of 12, so the box ends at y - 14, clear of the line at y - 6.
    if (sync_h) sync_column_box(app, p, K + 10, y - sync_h - 2);
    p.hline(K + 16, W - 16, y - 6, theme_border);
    for (const auto& b : app_keys) draw_key_button(app, p, K, y, b, 28);

    // Bottom bar.
    p.fill(0, B, W, 36, theme_card);
    p.hline(0, W, B, theme_border);
    if (top) {
        int x = 12;
        for (const auto& b : top->bottom_keys()) {
            int kw = p.text_width(b.key, 3);
            // The two spaces only widen the measured width; the caption itself is drawn without
            // them, at its own offset behind the key.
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

    // 204 is the calculator's 168 plus the 36 of the bottom bar, which stays visible beneath it.
    const int C = app.calc_open ? H - 204 : B;
    app.screens_area = {0, 52, K, C};
    if (!app.chrome_same(canvas, app.chrome_digest, client)) return;
    if (base) {
        bool panel = !base->is_full_page() && !base->is_modern();
        if (panel) {
            p.round_rect(10, 66, K - 20, C - 76, 12, theme_shadow);
            p.round_rect(8, 62, K - 16, C - 74, 12, theme_card, theme_border);
            app.content_x = 16;
            app.content_w = K - 32;
            app.content_h = C - 84;
            app.clip_w = W - 2 - 16;
            // From here x = 0 means 16 in the window for whatever paints. Clip rectangles ignore
            // the origin and stay in window coordinates, which is why the clip starts at 16 while
            // the base's rectangle starts at 0.
            canvas.set_origin(p.dev(16), 0);
            canvas.set_clip(clip_rect(p, 0, 16, 68, W - 2, C - 16));
            base->paint(p, {0, 68, K - 32, C - 16});
            for (size_t i = static_cast<size_t>(bi) + 1; i < app.screens.size(); ++i) {
                canvas.set_clip(clip_rect(p, 0, 0, 52, K, C));
                // The -16 cancels the moved origin, so popups cover the full window range 0 to K
                // rather than just the panel.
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
        // Undoes the origin and the clip, which the calculator and the status message below must
        // not inherit.
        canvas.reset_state();
    }
    if (app.calc_open) app.draw_calculator(p, H - 204, K);
    status_message(app, p, 0, 52, K, C);
}
