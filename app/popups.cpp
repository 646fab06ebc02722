/*
 * Draws the Yes/No question and the waiting box, and turns input on the question into one answer.
 * A click is translated into the matching letter key, so mouse and keyboard both end in answer(),
 * which closes the box and then runs the callback. The button areas come from the last paint, so
 * clicks depend on it.
 */
#include "app/popups.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "platform/keys.h"

ConfirmBox::ConfirmBox(std::string q, std::function<void()> yes, std::function<void()> no, bool esc)
    : question(std::move(q)), on_yes(std::move(yes)), on_no(std::move(no)), esc_yes(esc) {}

std::string ConfirmBox::hint() const {
    return std::string("Enter = Yes   Esc = ") + (esc_yes ? "Yes" : "No");
}

void ConfirmBox::answer(bool yes) {
    // The box leaves the stack before the callback runs, so the callback may
    // push a new screen or pop further.
    auto y = on_yes;
    // Both callbacks are copied because pop() may end this box's life; no member is used after it.
    auto n = on_no;
    app->pop();
    if (yes) {
        if (y) y();
    } else if (n) {
        n();
    }
}

bool ConfirmBox::key(const Key& k) {
    if (k.ch) {
        if (k.ch == u'y' || k.ch == u'Y') answer(true);
        else if (k.ch == u'n' || k.ch == u'N') answer(false);
        // Other characters are swallowed, and the box stays open.
        return true;
    }
    bool plain = !k.ctrl && !k.alt;
    if (k.vk == plat::VK_RETURN && plain) answer(true);
    else if (k.vk == 'A' && k.ctrl && !k.alt) answer(true);
    else if (k.vk == plat::VK_ESCAPE && plain) answer(esc_yes);
    else if (k.vk == plat::VK_BACK && plain) answer(false);
    return true;
}

bool ConfirmBox::click(int x, int y) {
    Key k;
    if (yes_area.contains(x, y)) k.ch = u'y';
    else if (no_area.contains(x, y)) k.ch = u'n';
    else return false;
    // The box may be gone once key() returns, so no member is touched afterwards.
    key(k);
    return true;
}

void ConfirmBox::paint(Painter& p, const plat::Rect& rc) {
    p.shade(rc.x1, rc.y1, rc.x2, rc.y2);
    // A question 400 wide gives 480; one of 300 gives 380, raised to 420. The next line then
    // leaves at least 20 on each side in a narrow window.
    int w = std::clamp(p.text_width(question, 4) + 80, 420, 640);
    w = std::min(w, rc.width() - 40);
    int x = (rc.x1 + rc.x2 - w) / 2;
    int y = (rc.y1 + rc.y2 - 160) / 2;
    p.round_rect(x + 2, y - 16, w, 160, 12, plat::rgb(5, 10, 20));
    p.round_rect(x, y - 20, w, 160, 12, theme_card, theme_border);
    p.wrap_text(x + 28, y + 6, w - 56, 24, 2, question, theme_text, 4);
    p.round_rect(x + w - 280, y + 78, 120, 42, 6, theme_card, theme_border);
    p.text(x + w - 280, y + 78, 120, 42, "No", theme_text, 1, 'c');
    p.round_rect(x + w - 148, y + 78, 120, 42, 6, theme_accent);
    p.text(x + w - 148, y + 78, 120, 42, "Yes", plat::rgb(255, 255, 255), 1, 'c');
    // These must match the buttons drawn above, or clicks would miss them.
    no_area = {x + w - 280, y + 78, x + w - 160, y + 120};
    yes_area = {x + w - 148, y + 78, x + w - 28, y + 120};
    p.text(x + 28, y + 78, w - 320, 42, hint(), theme_faint, 2, 'l');
}

WaitScreen::WaitScreen(std::string t, std::uint32_t start) : text(std::move(t)), start_tick(start) {}

std::string WaitScreen::headline(std::uint32_t now) const {
    // Unsigned subtraction stays right when the tick counter wraps. After 1300 ms it gives 3 dots,
    // after 1600 ms none again.
    int dots = static_cast<int>(((now - start_tick) / 400) % 4);
    return text + std::string(static_cast<size_t>(dots), '.');
}

void WaitScreen::paint(Painter& p, const plat::Rect& rc) {
    int x = (rc.width() - 460) / 2;
    int top = rc.y1 + 120;
    p.fill(x + 3, top + 3, 460, 90, theme_shadow);
    p.fill(x, top, 460, 90, theme_card);
    p.frame(x, top, 460, 90, theme_accent);
    // Painted after the frame so that it covers the frame's top edge.
    p.fill(x, top, 460, 4, theme_amber);
    p.text(x, top + 18, 460, 26, headline(app->tick_count()), theme_text, 4, 'c');
    p.text(x, top + 50, 460, 22, "Working online - this can take a moment", theme_muted, 2, 'c');
}
