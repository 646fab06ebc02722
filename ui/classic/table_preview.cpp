// TablePreview: the keys, the paint and the two ways off the stack (saved,
// discarded) of the screen that shows rows before they are saved. A paint
// draws only the rows of the current page, however many rows there are.
#include "ui/classic/table_preview.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/numbers.h"

namespace classic {

namespace {

// The fonts the preview uses, by their Painter index.
enum PreviewFont { kRegular14 = 0, kSemibold14 = 1, kRegular12 = 2, kSemibold12 = 3, kSemibold15 = 4, kItalic14 = 5 };

// Warning rows are amber on every theme.
constexpr std::uint32_t kWarningAmber = rgb(180, 95, 6);

// Also the height of the paging line and of the "Nothing found" line, so paint can count all of
// them in rows.
constexpr int kRowHeight = 22;

}  // namespace

TablePreview::TablePreview() = default;

std::string TablePreview::title() { return title_text; }

// Accept and Discard come first; the creator's extra_keys follow in their own order.
std::vector<KeyButton> TablePreview::side_keys() {
    std::vector<KeyButton> out;
    out.push_back(key_button("Ctrl+A", accept_caption, plat::VK_A, true));
    out.push_back(key_button("Esc", "Discard", plat::VK_ESCAPE));
    out.insert(out.end(), extra_keys.begin(), extra_keys.end());
    return out;
}

std::vector<KeyButton> TablePreview::bottom_keys() {
    return {key_button("A", "Accept (" + accept_caption + ")", plat::VK_A, true),
            key_button("Esc", "Discard", plat::VK_ESCAPE)};
}

void TablePreview::close() {
    if (!app) return;
    // After a successful removal no member is touched, since the App owns this screen and may have
    // destroyed it. The refresh runs only when the preview was not on the stack.
    if (!app->remove_screen(this) && app->top_screen()) app->top_screen()->refresh();
}

void TablePreview::discard() {
    // Kept in a local because close() may end this object's life before the message is shown.
    App* a = app;
    if (!a) return;
    close();
    a->show_message("Discarded - nothing was saved");
}

// Accept and discard are tested first, so on_key cannot take them over. What on_key leaves unused
// then moves the cursor or is swallowed.
bool TablePreview::key(const Key& k) {
    const int n = static_cast<int>(rows.size());
    if (k.ch == 0) {
        // Exactly one of Ctrl and Alt must be down. With both, as AltGr reports on Windows, the
        // key is no accept and goes on to on_key.
        if (k.vk == plat::VK_A && k.ctrl != k.alt) {
            if (on_accept) {
                try {
                    // A successful save may have closed and destroyed the preview, so nothing
                    // after this call reads a member; only the error path does, where the preview
                    // is still open.
                    on_accept();
                } catch (const std::exception& ex) {
                    app->show_message(ex.what(), true);
                }
            }
            return true;
        }
        if ((k.vk == plat::VK_ESCAPE && !k.ctrl && !k.alt) || (k.vk == 'Q' && k.ctrl && !k.alt)) {
            app->confirm(discard_question, [this] { discard(); });
            return true;
        }
    }
    // Comes before the character test below, so typed characters reach on_key too. When it reports
    // the key as used, return at once: the action may have closed the preview.
    if (on_key && on_key(k, cursor)) return true;
    if (k.ch != 0) return true;
    const bool plain = !k.ctrl && !k.alt;
    switch (k.vk) {
        case plat::VK_RETURN:
            if (plain && on_enter && n > 0) on_enter(cursor);
            break;
        case plat::VK_UP:
            if (plain) --cursor;
            break;
        case plat::VK_DOWN:
            // With no rows n - 1 is -1; the check after the switch brings the cursor back to 0.
            if (plain) cursor = std::min(cursor + 1, n - 1);
            break;
        case plat::VK_PRIOR:
            // page_rows is what the last paint showed, so a page step matches the visible page.
            if (plain) cursor -= page_rows;
            break;
        case plat::VK_NEXT:
            if (plain) cursor = std::min(cursor + page_rows, n - 1);
            break;
        case plat::VK_HOME:
            // Home and End also work with Ctrl; only Alt blocks them.
            if (!k.alt) cursor = 0;
            break;
        case plat::VK_END:
            if (!k.alt) cursor = n - 1;
            break;
        default: break;
    }
    // Covers the lower end for every move above. The scroll position is left alone here: paint
    // moves top to follow the cursor.
    if (cursor < 0) cursor = 0;
    return true;
}

void TablePreview::paint(Painter& p, const plat::Rect& rc) {
    const int L = rc.x1, T = rc.y1, B = rc.y2, W = rc.width();
    const int n = static_cast<int>(rows.size());
    p.fill(L, T, W, rc.height(), palette.page);
    p.text(L, T + 6, W, 24, title_text + "  (not saved yet)", palette.accent_text, kSemibold15, 'c');
    p.text(L, T + 30, W, 18, subtitle, palette.text_soft, kRegular12, 'c');

    int y = T + 56;
    const int k = static_cast<int>(tiles.size());
    if (k > 0) {
        // Leaves 16 pixels at both sides and 10 between boxes: a width of 1000 with 4 tiles gives
        // (1000 - 32 - 30) / 4 = 234 each.
        const int w = (W - 32 - 10 * (k - 1)) / k;
        for (int i = 0; i < k; ++i) {
            const int x = L + 16 + i * (w + 10);
            p.fill(x, T + 56, w, 56, palette.soft_fill);
            p.frame(x, T + 56, w, 56, palette.border);
            p.fill(x, T + 56, 3, 56, palette.accent);
            p.text(x + 12, T + 62, w - 20, 16, tiles[i].label, palette.text_soft, kSemibold12, 'l');
            p.text(x + 12, T + 80, w - 20, 26, tiles[i].value, palette.text, kSemibold15, 'l');
        }
        // The boxes end at T + 112, which leaves a gap of 8 pixels; without tiles the note or
        // table starts at T + 56.
        y = T + 120;
    }

    if (!note.empty()) {
        std::string_view rest = note;
        // One pass per line of the note. The last line has no "\n", so substr takes all that is
        // left and the loop ends; only the first line can get the error colour.
        for (bool first = true;; first = false) {
            const std::size_t nl = rest.find('\n');
            const std::uint32_t colour = first ? (note_alert ? palette.error : palette.text_soft) : palette.accent_text;
            p.text(L + 16, y, W - 32, 18, rest.substr(0, nl), colour, kRegular12, 'l');
            y += 22;
            if (nl == std::string_view::npos) break;
            rest.remove_prefix(nl + 1);
        }
    }

    // Column places: a width of 0 shares what the fixed widths leave.
    int fixed = 0, shares = 0;
    for (const Column& c : columns) {
        fixed += c.width;
        if (c.width == 0) ++shares;
    }
    // For example, width 1000 with 500 pixels fixed and two sharing columns gives (1000 - 32 -
    // 500) / 2 = 234 each; a share is never below 100.
    const int share = shares > 0 ? std::max(100, (W - 32 - fixed) / shares) : 0;
    std::vector<int> xs, ws;
    int cx = L + 16;
    for (const Column& c : columns) {
        const int w = c.width == 0 ? share : c.width;
        xs.push_back(cx);
        ws.push_back(w);
        cx += w;
    }

    p.fill(L + 16, y + 2, W - 32, 26, palette.soft_fill);
    for (std::size_t j = 0; j < columns.size(); ++j)
        p.text(xs[j] + 4, y + 2, ws[j] - 8, 26, columns[j].heading, palette.text_soft, kSemibold12,
               columns[j].right ? 'r' : 'l');

    const int R = y + 32;
    // Keeps 30 pixels at the bottom for the rule and the key hints.
    const int avail = B - 30 - R;
    // Room for 44 pixels or more holds at least two lines; anything less counts as one.
    const int fit = avail > 43 ? avail / kRowHeight : 1;
    // The paging line takes the last line when not every row fits (at least
    // one row is always shown, so PgDn and PgUp keep moving).
    const int page = fit < n ? std::max(fit - 1, 1) : fit;
    page_rows = page;

    // Row actions may have removed rows since the last paint, so the cursor is brought into range
    // before top is worked out from it.
    if (cursor >= n) cursor = n > 0 ? n - 1 : 0;
    if (top > cursor) top = cursor;
    // Scrolls just far enough to make the cursor the last visible row: with a page of 9 and top 0,
    // cursor 9 gives top 1.
    if (cursor >= top + page) top = cursor - page + 1;

    y = R;
    // y ends just below the last row drawn, where the paging line or "Nothing found" goes.
    for (int i = top; i < top + page && i < n; ++i, y += kRowHeight) {
        const Row& row = rows[static_cast<std::size_t>(i)];
        std::uint32_t colour = palette.text;
        // The cursor's colours win over the row's tone, so a warning or error row loses its colour
        // while it is current.
        if (i == cursor) {
            p.fill(L + 18, y, W - 36, kRowHeight, palette.focus_fill);
            colour = palette.on_accent;
        } else if (row.tone == kError) {
            colour = palette.error;
        } else if (row.tone == kWarning) {
            colour = kWarningAmber;
        } else if (row.tone == kMuted) {
            colour = palette.text_soft;
        }
        // xs and ws have one entry per column, so surplus cells must not be indexed.
        const std::size_t cells = std::min(row.cells.size(), columns.size());
        for (std::size_t j = 0; j < cells; ++j)
            p.text(xs[j] + 4, y, ws[j] - 8, kRowHeight, row.cells[j], colour, kRegular14,
                   columns[j].right ? 'r' : 'l');
    }

    if (n == 0) {
        p.text(L + 24, y, W - 48, kRowHeight, "Nothing found", palette.error, kItalic14, 'l');
    } else if (fit < n) {
        // With 50 rows, top 0 and a page of 9 this is 41; at 0 or less the end of the list is
        // showing.
        const int below = n - (top + page);
        p.text(L + 30, y, W / 2, kRowHeight, below > 0 ? "\u25BC " + int_text(below) + " more" : "\u25B2 end of the list",
               palette.accent_text, kSemibold12, 'l');
        std::string total = "Total " + int_text(n);
        if (top > 0) total = "\u25B2 " + int_text(top) + " above   |   " + total;
        p.text(L + W / 2, y, W / 2 - 30, kRowHeight, total, palette.text_soft, kRegular12, 'r');
    }

    p.hline(L + 16, L + W - 16, B - 28, palette.border);
    p.text(L + 16, B - 26, W - 32, 24, "Ctrl+A: " + accept_caption + "      Esc: discard", palette.accent_text,
           kSemibold14, 'l');
}

}  // namespace classic
