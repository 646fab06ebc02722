// Editor: drawing of cells, the list pane and the message line.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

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
        // The message line stops short of the list pane.
        const int right = list ? std::min(r.x2, list_left) : r.x2;
        p.fill(r.x1, r.y2 - 28, right - r.x1, 28, theme_error_fill);
        p.text(r.x1 + 12, r.y2 - 28, right - r.x1 - 24, 28, error, theme_error, 1, 'l');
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
        // A folder too long for its box keeps its end in view, the folder the
        // file goes into, as it does while being typed.
        if (c.keep_end && a == 'l') {
            const std::size_t dropped = p.fitting_end(text, "\xE2\x80\xA6", c.font, w);
            if (dropped != 0) text = "\xE2\x80\xA6" + text.substr(dropped);
        }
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

namespace {

// Indexes of at most `most` entries of `source` with the largest `size`, in
// no set order; every entry when there are no more than `most`. Heads and
// other special entries are left out.
template <class Size>
std::vector<std::size_t> longest(const std::vector<Opt>& source, std::size_t most, Size size) {
    std::vector<std::size_t> out;
    out.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
        if (!is_heads_entry(source[i]) && !is_create_entry(source[i]) && !is_end_list_entry(source[i]))
            out.push_back(i);
    if (out.size() <= most) return out;
    std::nth_element(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(most), out.end(),
                     [&](std::size_t a, std::size_t b) { return size(source[a]) > size(source[b]); });
    out.resize(most);
    return out;
}

}  // namespace

void Editor::measure_list(Painter& p, const std::string& title) {
    ListCache& lc = list_cache_;
    if (lc.text_need >= 0) return;
    // Widths follow the bytes closely enough that the few dozen longest
    // entries hold the widest one; a row a little too wide is still drawn
    // whole, narrowed by the painter.
    constexpr std::size_t kMeasured = 48, kMeasuredPerColumn = 12;
    int need = 0, wide = p.text_width(title, 1) + 20;
    const auto text_size = [](const Opt& o) { return o.text.size() + o.alias.size() + o.detail.size(); };
    for (std::size_t i : longest(lc.source, kMeasured, text_size)) {
        const Opt& o = lc.source[i];
        if (o.heading) {
            wide = std::max(wide, p.text_width(o.text, 3) + 17);
            continue;
        }
        const int alias = o.alias.empty() ? 0 : p.text_width("(" + o.alias + ")", 2) + 10;
        const int detail = o.detail.empty() ? 0 : p.text_width(o.detail, 2) + 6;
        need = std::max({need, 22 + p.text_width(o.text, 0) + alias + detail, 2 * detail});
    }
    lc.column_need.assign(lc.heads.size(), 0);
    for (std::size_t k = 0; k < lc.heads.size(); ++k) {
        int w = p.text_width(lc.heads[k], 3) + 14;
        const auto column_size = [k](const Opt& o) { return k < o.columns.size() ? o.columns[k].size() : 0; };
        for (std::size_t i : longest(lc.source, kMeasuredPerColumn, column_size))
            if (k < lc.source[i].columns.size()) w = std::max(w, p.text_width(lc.source[i].columns[k], 2) + 14);
        lc.column_need[k] = w;
    }
    // The whole pane holds the title and the headings; text_need is what
    // stands left of the columns.
    lc.text_need = need;
    lc.wide_need = wide;
}

std::vector<int> Editor::list_column_widths(Painter& p) {
    (void)list_entries();  // the cell's list read into the kept one, for measure_list
    const Cell* cell = current();
    const std::string title = cell && !cell->list_title.empty() ? cell->list_title : std::string("List");
    measure_list(p, title);
    const ListCache& lc = list_cache_;
    std::vector<int> widths = head_widths;
    for (std::size_t k = 0; k < widths.size() && k < lc.column_need.size(); ++k)
        widths[k] = std::max(widths[k], lc.column_need[k]);
    return widths;
}

int Editor::list_pane_width(Painter& p) {
    // The pane stands at the right of the box the clip really allows (not
    // the window's edge: a frame may move the origin or clip short of it),
    // as wide as its widest entry and columns need, never narrower than
    // the classic kListPaneLeast beside the columns, and at most that whole box.
    int C = 0;
    for (int wdt : list_column_widths(p)) C += wdt;
    const ListCache& lc = list_cache_;
    const int room = std::max(p.clip_right() - p.clip_left(), 200);
    return std::min(std::max({C + kListPaneLeast, lc.text_need + C + 8, lc.wide_need}), room);
}

void Editor::paint_list(Painter& p, const plat::Rect& r) {
    const std::vector<int> widths = list_column_widths(p);
    const int P = list_pane_width(p);
    const std::vector<Opt>& entries = list_entries();
    const Cell* cell = current();
    const std::string title = cell && !cell->list_title.empty() ? cell->list_title : std::string("List");
    int C = 0;
    for (int wdt : widths) C += wdt;
    const int R = p.clip_right();
    const int x = R - P;
    list_left = x - 2;
    const int h = r.height();

    p.fill(x - 2, r.y1, P + 2, h, theme_border);
    p.fill(x, r.y1, P, h, theme_tint);
    p.fill(x, r.y1, P, 24, theme_accent_dark);
    p.text(x + 10, r.y1, P - 20, 24, title, theme_on_accent, 1, 'l');

    const int S = x + P - 8 - C;
    int rows_top = r.y1 + 28;
    if (!heads.empty()) {
        p.fill(x, r.y1 + 24, P, 20, theme_hover);
        int hx = S;
        for (size_t i = 0; i < heads.size() && i < widths.size(); ++i) {
            p.text(hx, r.y1 + 24, widths[i] - 6, 20, heads[i], theme_accent_dark, 3, 'r');
            hx += widths[i];
        }
        rows_top = r.y1 + 48;
    }

    const int n = (h - (rows_top - r.y1) - 2) / 20;
    if (sel < list_top) list_top = sel;
    if (sel >= list_top + n) list_top = sel - n + 1;

    const int size = static_cast<int>(entries.size());
    list_right_ = x + P;
    list_rows_top_ = rows_top;
    list_rows_shown_ = std::max(0, std::min(n, size - list_top));
    for (int i = list_top, drawn = 0; drawn < n && i < size; ++i, ++drawn) {
        const Opt& o = entries[static_cast<size_t>(i)];
        const int ry = rows_top + (i - list_top) * 20;
        const bool selected = i == sel;
        if (selected) p.fill(x + 2, ry, P - 4, 20, theme_select);
        const std::uint32_t main = selected ? theme_on_select : theme_text;
        const std::uint32_t soft = selected ? theme_on_select_muted : theme_muted;
        if (is_create_entry(o)) {
            p.text(x + 10, ry, P - 20, 20, "Create  (Alt+C)", selected ? theme_on_select : theme_accent_dark, 3, 'r');
        } else if (is_end_list_entry(o)) {
            p.text(x + 10, ry, P - 20, 20, "End of List", selected ? theme_on_select : theme_muted, 5, 'l');
        } else if (o.heading) {
            p.text(x + 8, ry, P - 16, 20, o.text, selected ? theme_on_select : theme_accent_dark, 3, 'l');
        } else {
            int cx = S;
            for (size_t k = 0; k < widths.size(); ++k) {
                if (k < o.columns.size()) p.text(cx, ry, widths[k] - 6, 20, o.columns[k], main, 2, 'r');
                cx += widths[k];
            }
            int D = o.detail.empty() ? 0 : std::min(p.text_width(o.detail, 2) + 6, (S - x) / 2);
            p.text(x + 14, ry, S - x - 20 - D, 20, o.text, main, 0, 'l');
            if (!o.alias.empty()) {
                int ax = x + 20 + p.text_width(o.text, 0);
                if (ax < S - D - 30) p.text(ax, ry, S - D - 10 - ax, 20, "(" + o.alias + ")", soft, 2, 'l');
            }
            if (D != 0) p.text(S - D - 4, ry, D, 20, o.detail, soft, 2, 'r');
        }
    }
    if (entries.empty()) p.text(x + 10, r.y1 + 30, P - 20, 20, "(no match)", theme_faint, 5, 'l');
}
