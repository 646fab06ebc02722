// Editor: drawing of cells, the list pane and the message line.
#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "app/utf16.h"
#include "ui/classic/editor.h"

namespace {

// One bullet per UTF-16 unit of the text.
std::string bullets(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) out += "\xE2\x80\xA2";
    return out;
}

}  // namespace

void Editor::paint(Painter& p, const plat::Rect& r) {
    area = r;
    if (cells.empty()) focus_first();
    if (!is_popup()) p.fill(r.x1, r.y1, r.width(), r.height(), theme_card);
    paint_back(p, r);
    const bool list = showing_list();
    const int L = list ? 120 : 0;
    const int F = footer_height;
    for (const Cell& c : cells) {
        if (c.pinned) continue;
        int y = r.y1 + c.y - scroll;
        if (y < r.y1 - 22 || y > r.y2) continue;
        if (F != 0 && !(y + 21 < r.y2 - F)) continue;
        paint_cell(p, c, y);
    }
    if (F != 0) {
        paint_footer(p, r);
        for (const Cell& c : cells)
            if (c.pinned) paint_cell(p, c, r.y1 + c.y);
    }
    if (list) paint_list(p, r);
    if (!error.empty()) {
        p.fill(r.x1, r.y2 - 28, r.width() - L, 28, theme_error_fill);
        p.text(r.x1 + 12, r.y2 - 28, r.width() - L - 24, 28, error, theme_error, 1, 'l');
    }
}

void Editor::paint_cell(Painter& p, const Cell& c, int y) {
    const int x = c.x, w = c.width;
    const char a = c.align;
    const bool is_current = c.key == cur_key;
    if (!c.label.empty())
        p.text(c.label_x, y, x - c.label_x - 14, 22, c.label, theme_muted, 0, 'l');
    if (c.kind != classic::kReadOnly)
        p.round_rect(x - 7, y - 1, w + 14, 24, 5, theme_card, is_current ? theme_accent : theme_border);

    if (!is_current) {
        std::string text = c.text ? c.text() : std::string();
        if (c.masked) text = bullets(to_wide(text));
        p.text(x, y, w, 22, text, c.kind == classic::kReadOnly ? theme_muted : theme_text, c.font, a);
        return;
    }

    std::string text = c.masked ? bullets(edit) : to_utf8(edit);
    // Keep the end of a long text in view while typing. Only the end that
    // shows is laid out, so a frame costs the same at any length.
    if (a == 'l') {
        const std::size_t dropped = p.fitting_end(text, "\xE2\x80\xA6", c.font, w);
        if (dropped != 0) text = "\xE2\x80\xA6" + text.substr(dropped);
    }
    const int tw = p.width_within(text, c.font, w);
    const int tx = a == 'r' ? x + w - tw : a == 'c' ? x + (w - tw) / 2 : x;
    if (fresh && !text.empty()) p.fill(tx - 1, y + 3, tw + 2, 16, theme_text_mark);
    p.text(x, y, w, 22, text, theme_text, c.font, a);
    if (!(fresh && !text.empty())) {
        int cx = tx + tw + 1;
        if (cursor != -1 && !c.masked && cursor < static_cast<int>(edit.size())) {
            // The caret stands before the characters from the cursor on; in
            // the dropped start it stands at the start of the box.
            const std::string after = to_utf8(std::u16string_view(edit).substr(static_cast<size_t>(cursor)));
            cx = std::max(tx, tx + tw - p.width_within(after, c.font, w) + 1);
        }
        if (text.empty() && a == 'c') cx = x + w / 2;
        p.fill(cx, y + 4, 1, 14, theme_text);
    }
}

void Editor::paint_list(Painter& p, const plat::Rect& r) {
    const std::vector<Opt>& entries = list_entries();
    const Cell* cell = current();
    int C = 0;
    for (int wdt : head_widths) C += wdt;
    const int P = C + 316;
    const int R = (app && app->list_right != 0) ? app->list_right : r.x2;
    const int x = R - P;
    const int h = r.height();

    p.fill(x - 2, r.y1, P + 2, h, theme_border);
    p.fill(x, r.y1, P, h, theme_tint);
    p.fill(x, r.y1, P, 24, theme_accent_dark);
    std::string title = cell && !cell->list_title.empty() ? cell->list_title : std::string("List");
    p.text(x + 10, r.y1, C + 296, 24, title, theme_on_accent, 1, 'l');

    const int S = x + P - 8 - C;
    int rows_top = r.y1 + 28;
    if (!heads.empty()) {
        p.fill(x, r.y1 + 24, P, 20, theme_hover);
        int hx = S;
        for (size_t i = 0; i < heads.size(); ++i) {
            p.text(hx, r.y1 + 24, head_widths[i] - 6, 20, heads[i], theme_accent_dark, 3, 'r');
            hx += head_widths[i];
        }
        rows_top = r.y1 + 48;
    }

    const int n = (h - (rows_top - r.y1) - 2) / 20;
    if (sel < list_top) list_top = sel;
    if (sel >= list_top + n) list_top = sel - n + 1;

    const int size = static_cast<int>(entries.size());
    for (int i = list_top, drawn = 0; drawn < n && i < size; ++i, ++drawn) {
        const Opt& o = entries[static_cast<size_t>(i)];
        const int ry = rows_top + (i - list_top) * 20;
        const bool selected = i == sel;
        if (selected) p.fill(x + 2, ry, C + 312, 20, theme_select);
        const std::uint32_t main = selected ? theme_on_select : theme_text;
        const std::uint32_t soft = selected ? theme_on_select_muted : theme_muted;
        if (is_create_entry(o)) {
            p.text(x + 10, ry, C + 296, 20, "Create  (Alt+C)", selected ? theme_on_select : theme_accent_dark, 3, 'r');
        } else if (is_end_list_entry(o)) {
            p.text(x + 10, ry, C + 296, 20, "End of List", selected ? theme_on_select : theme_muted, 5, 'l');
        } else if (o.heading) {
            p.text(x + 8, ry, C + 300, 20, o.text, selected ? theme_on_select : theme_accent_dark, 3, 'l');
        } else {
            int cx = S;
            for (size_t k = 0; k < head_widths.size(); ++k) {
                if (k < o.columns.size()) p.text(cx, ry, head_widths[k] - 6, 20, o.columns[k], main, 2, 'r');
                cx += head_widths[k];
            }
            int D = o.detail.empty() ? 0 : std::min(p.text_width(o.detail, 2) + 6, 140);
            p.text(x + 14, ry, S - x - 20 - D, 20, o.text, main, 0, 'l');
            if (!o.alias.empty()) {
                int ax = x + 20 + p.text_width(o.text, 0);
                if (ax < S - D - 30) p.text(ax, ry, S - D - 10 - ax, 20, "(" + o.alias + ")", soft, 2, 'l');
            }
            if (D != 0) p.text(S - D - 4, ry, D, 20, o.detail, soft, 2, 'r');
        }
    }
    if (entries.empty()) p.text(x + 10, r.y1 + 30, C + 296, 20, "(no match)", theme_faint, 5, 'l');
}
