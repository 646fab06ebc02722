/*
 * Turns a table of text rows into editable cells and draws it as a panel. The rows hold the text:
 * layout builds cells whose closures read and write rows by index, the base Editor runs the
 * editing, and a store may trigger on_change. accept trims the rows, passes the grid to on_accept,
 * then closes it or shows the exception's text in a band at the bottom. layout, paint_back and
 * grid_width step through the columns by width plus 16, so a change to that gap must be made in
 * all three.
 */
#include "ui/classic/grid_popup.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "app/utf16.h"
#include "foundation/numbers.h"
#include "platform/keys.h"
#include "ui/classic/masters/amounts.h"

std::string GridPopup::cell_text(int row, const std::string& key) const {
    if (row < 0 || row >= static_cast<int>(rows.size())) return {};
    auto it = rows[static_cast<size_t>(row)].find(key);
    return it == rows[static_cast<size_t>(row)].end() ? std::string() : it->second;
}

// Columns of 180, 110, 140 and 50 give 40 + 480 + 4 * 16 = 584.
int GridPopup::grid_width() const {
    int gw = 40;
    for (const GridCol& c : cols) gw += c.width + 16;
    return gw;
}

void GridPopup::layout(std::vector<Cell>& out) {
    if (cols.empty()) return;
    const std::string first_key = cols[0].key;
    // Building the cells can change the data: a line is added once the last one has text in its
    // first column. Testing the last line keeps repeated calls from piling up empty ones.
    if (rows.empty() || !cell_text(static_cast<int>(rows.size()) - 1, first_key).empty())
        rows.emplace_back();
    const int n = static_cast<int>(rows.size());
    for (int i = 0; i < n; ++i) {
        const int y = 76 + 22 * i;
        int x = 60;
        for (size_t ci = 0; ci < cols.size(); ++ci) {
            const GridCol& col = cols[ci];
            const bool first = ci == 0;
            const bool last_row = i == n - 1;
            bool make = true;
            // skip is not asked about the first cell of the last line, so there is always a place
            // to type a new one. The other cells of that line appear once its first column is
            // filled and the next layout adds a line below.
            if (skip && !(first && last_row) && skip(i, col.key)) make = false;
            if (last_row && !first) make = false;
            if (make) {
                Cell c;
                c.key = std::to_string(i) + ":" + col.key;
                c.kind = col.kind;
                c.x = x;
                c.y = y;
                c.width = col.width;
                c.align = col.align;
                const std::string ck = col.key;
                // The closures hold the row's index, not a reference, because adding a line can
                // move the rows in memory. The index is checked at each call, as accept may have
                // removed lines since the cell was built.
                c.text = [this, i, ck]() -> std::string {
                    if (i >= static_cast<int>(rows.size())) return {};
                    return rows[static_cast<size_t>(i)][ck];
                };
                c.store = [this, i, ck, kind = col.kind](const std::string& v) {
                    if (i >= static_cast<int>(rows.size())) return;
                    std::string t = v;
                    if (kind == classic::kAmount && !t.empty())
                        t = format_paise(classic::parse_amount(t), true);
                    rows[static_cast<size_t>(i)][ck] = t;
                    // Runs after the row holds the new text, so the callback sees it. The local
                    // copy keeps the callable alive even if the callback assigns a new on_change.
                    if (on_change) {
                        auto changed = on_change;
                        changed(*this, i, ck);
                    }
                };
                if (col.list) c.list = [list = col.list, i] { return list(i); };
                c.list_title = col.list_title;
                c.master = col.master;
                if (first) {
                    c.group = 'g';
                    c.end_list = true;
                }
                out.push_back(std::move(c));
            }
            // Advances even when no cell was made, so the cells after a skipped one stay under
            // their headings.
            x += col.width + 16;
        }
    }
}

void GridPopup::accept() {
    if (!cols.empty()) {
        const std::string first_key = cols[0].key;
        std::vector<std::map<std::string, std::string>> kept;
        // Trimming comes before on_accept, so the callback never sees the empty line that layout
        // added. Lines dropped here do not come back if the callback then throws.
        for (auto& r : rows) {
            auto it = r.find(first_key);
            if (it != r.end() && !it->second.empty()) kept.push_back(std::move(r));
        }
        rows = std::move(kept);
    }
    if (on_accept) {
        auto done = on_accept;
        try {
            done(*this);
        } catch (const std::exception& ex) {
            // The grid stays open with the message. The cells still carry the row numbers from
            // before the trimming, so they are rebuilt.
            error = ex.what();
            rebuild();
            return;
        }
    }
    // Close the grid unless the accept action already did; never a screen
    // the action opened above it.
    close_self();
}

void GridPopup::escape() {
    if (esc == EscAction::Discard)
        Editor::escape();
    else
        accept();
}

bool GridPopup::extra_key(const Key& k) {
    // Events that carry a character are left alone. A matching key counts as handled even when its
    // action is empty.
    if (k.ch != 0) return false;
    for (const FormKey& fk : keys) {
        if (fk.vk != k.vk || fk.ctrl != k.ctrl || fk.alt != k.alt) continue;
        auto action = fk.action;
        if (action) action();
        return true;
    }
    return false;
}

std::vector<KeyButton> GridPopup::side_keys() {
    std::vector<KeyButton> out;
    for (const FormKey& fk : keys) out.push_back(static_cast<const KeyButton&>(fk));
    return out;
}

std::vector<KeyButton> GridPopup::bottom_keys() {
    return {KeyButton{"Enter", "Next", 0, false, false, true},
            KeyButton{"Ctrl+A", "Accept", 'A', true, false, true}};
}

// ---- drawing --------------------------------------------------------------------

void GridPopup::paint(Painter& p, const plat::Rect& r) {
    area = r;
    if (cells.empty()) focus_first();
    // The order matters: the list covers the cells, and the error band comes last so that nothing
    // drawn here hides it.
    paint_back(p, r);
    for (const Cell& c : cells) paint_grid_cell(p, c, r.y1 + c.y - scroll);
    if (showing_list()) paint_list(p, r);
    if (!error.empty()) {
        const int gw = grid_width();
        p.fill(40, r.y2 - 30, gw, 28, theme_error_fill);
        p.text(52, r.y2 - 30, gw - 24, 28, error, theme_error, 1, 'l');
    }
}

void GridPopup::paint_back(Painter& p, const plat::Rect& r) {
    const int T = r.y1;
    const int gw = grid_width();
    const int n = static_cast<int>(rows.size());
    // With 3 rows the panel is 110 + 66 = 176 high; unscrolled rows end at T + 142 and the footer
    // starts at T + 166.
    const int ph = 110 + 22 * n;
    p.fill(40, T + 20, gw, ph, theme_card);
    p.frame(40, T + 20, gw, ph, theme_accent);
    p.fill(40, T + 20, gw, 26, theme_accent);
    p.text(52, T + 20, gw - 24, 26, title_text, theme_on_accent, 1, 'l');
    int x = 60;
    for (const GridCol& c : cols) {
        p.text(x, T + 50, c.width, 22, c.title, theme_muted, 3, c.align);
        x += c.width + 16;
    }
    p.hline(52, gw + 28, T + 72, theme_border);
    if (footer) p.text(60, T + 20 + ph - 30, gw - 40, 22, footer(), theme_accent_dark, 1, 'l');
}

void GridPopup::paint_grid_cell(Painter& p, const Cell& c, int y) {
    const int x = c.x, w = c.width;
    if (c.key != cur_key) {
        std::string text = c.text ? c.text() : std::string();
        p.text(x, y, w, 22, text, theme_text, 0, c.align);
        return;
    }
    p.fill(x - 3, y + 1, w + 6, 20, theme_edit_fill);
    p.hline(x - 3, x + w + 3, y + 20, theme_edit_line);
    const std::string text = to_utf8(edit);
    p.text(x, y, w, 22, text, theme_text, 0, c.align);
    if (fresh && !edit.empty()) return;
    const int len = static_cast<int>(edit.size());
    // A cursor outside the text counts as being at its end. It is an index into edit, so the text
    // is cut first and converted to UTF-8 afterwards.
    const int pos = (cursor >= 0 && cursor <= len) ? cursor : len;
    int cx;
    if (c.align == 'r') {
        // Right-aligned text ends at the cell's right edge, so the caret is placed by measuring
        // back over the text after it.
        cx = x + w - p.text_width(to_utf8(edit.substr(static_cast<size_t>(pos))), 0);
    } else {
        cx = x + std::min(w, p.text_width(to_utf8(edit.substr(0, static_cast<size_t>(pos))), 0)) + 1;
    }
    p.fill(cx, y + 4, 1, 14, theme_text);
}
