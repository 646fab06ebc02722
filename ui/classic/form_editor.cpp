/*
 * Lays out, draws and runs a keyboard form whose cells read and write one map of strings. rows()
 * works out the y of the visible fields, and both layout() and paint_back() take it from there, so
 * cells, labels and headings share one geometry. Before a beside_list pop-up is drawn,
 * fit_beside_list() may change the fit values that origin_x(), content_width() and stacked()
 * depend on, and then has the cells laid out again. Edits reach the map through each cell's store
 * closure, which checks before it writes. Accept and delete run the caller's callbacks and turn
 * their exceptions into messages.
 */
#include "ui/classic/form_editor.h"

#include <algorithm>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "platform/keys.h"
#include "foundation/disk_fault.h"

namespace {

bool always_upper(const std::string& key) { return key == "gstin" || key == "pan" || key == "ifsc"; }

// A row is 24 px and a heading adds 30. rows() advances by the same two numbers, so they must
// change together.
int field_height(const FormField& f) { return f.heading.empty() ? 24 : 54; }

constexpr int kLeastValueW = 120;  // the least value box the right column may keep
constexpr int kLabelRow = 20;      // a label standing above its value

}  // namespace

// A key not in the map reads as "No", and the lookup adds it with an empty value.
bool FormEditor::is_yes(const std::string& key) { return values[key] == "Yes"; }

// With the default sizes two columns need 560 + 200 + 120 + 30 = 910 px, so a 900 px page stacks
// and a 910 px page does not.
bool FormEditor::stacked() const {
    if (one_column) return true;
    // A card narrowed beside the list pane keeps one column when two do not fit.
    if (fit_width_ > 0 && right_x + right_label_width + kLeastValueW + 30 > fit_width_) return true;
    // A full page narrower than the right column's labels and a value box
    // beside them takes the right column's fields under the left one's.
    return !popup && app && app->view_width > 0 && right_x + right_label_width + kLeastValueW + 30 > app->view_width;
}

// Side-by-side columns share their height, so only the taller one counts; full-width rows add to
// it. The 60 includes the 36 px title room that rows() leaves above the first row.
int FormEditor::content_height() {
    int left = 0, right = 0, full = 0;
    for (const FormField& f : fields) {
        if (!visible(f)) continue;
        int h = field_height(f) + (labels_above_ ? kLabelRow : 0);
        if (f.column == 0 || (f.column == 1 && stacked()))
            left += h;
        else if (f.column == 1)
            right += h;
        else
            full += h;
    }
    int h = std::max(left, right) + full + 60 + extra_height;
    // note_lines comes from the last drawing, so wrapped notes enlarge the card from the next call
    // on; before that each note counts as one line.
    if (!notes.empty() && (show_notes || warning))
        h += 20 * std::max(static_cast<int>(notes.size()), note_lines) + 24;
    return h;
}

int FormEditor::origin_x() {
    if (!popup) return 0;
    if (fit_width_ > 0) return fit_x_;
    int W = app ? app->view_width : 0;
    return std::max(40, (W - content_width()) / 2 + 16);
}

// The card sits 40 px above the exact centre: 300 px of content in an 800 px view starts at 250 -
// 40 = 210. Content too tall for the view starts at 0.
int FormEditor::popup_top() {
    int H = app ? app->view_height : 0;
    return std::max(0, (H - content_height()) / 2 - 40);
}

// Columns are placed first and full-width rows second, because those start below the taller
// column. The result keeps the order of `fields`, not of y, and its pointers hold only until
// `fields` is changed.
std::vector<std::pair<const FormField*, int>> FormEditor::rows(int* bottom_out) {
    const int start = popup ? popup_top() + 36 : 50;
    // -1 marks a field that was not placed; hidden fields keep it and are left out of the result.
    std::vector<int> ys(fields.size(), -1);
    const bool under = stacked();
    int y_left = start, y_right = start;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FormField& f = fields[i];
        if (!visible(f) || f.column >= 2) continue;
        // When stacked, both columns advance the same y, so right-column fields fall between the
        // left ones in field order.
        int& y = f.column == 1 && !under ? y_right : y_left;
        if (!f.heading.empty()) y += 30;
        if (labels_above_) y += kLabelRow;
        ys[i] = y;
        y += 24;
    }
    int bottom = std::max(y_left, y_right);
    if (!popup) {
        int S = 0;
        for (const FormField& f : fields)
            if (f.column >= 2 && visible(f)) S += field_height(f);
        if (S != 0) {
            int H = app ? app->view_height : 0;
            // On a full page the full-width rows are held at the window's bottom: two plain rows
            // (48 px) in an 800 px view start at 800 - 48 - 28 = 724. They stay at least 20 px
            // under the columns when the view is short.
            bottom = std::max(bottom + 20, H - S - 28);
        }
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        const FormField& f = fields[i];
        if (f.column < 2 || !visible(f)) continue;
        if (!f.heading.empty()) bottom += 30;
        if (labels_above_) bottom += kLabelRow;
        ys[i] = bottom;
        bottom += 24;
    }
    if (bottom_out) *bottom_out = bottom;
    std::vector<std::pair<const FormField*, int>> out;
    for (size_t i = 0; i < fields.size(); ++i)
        if (ys[i] >= 0) out.emplace_back(&fields[i], ys[i]);
    return out;
}

void FormEditor::layout(std::vector<Cell>& out) {
    const int x0 = origin_x();
    const int w = content_width();
    const auto placed = rows(nullptr);
    const bool under = stacked();
    out.reserve(out.size() + placed.size());
    for (const auto& row : placed) {
        const FormField& f = *row.first;
        out.emplace_back();
        Cell& c = out.back();
        c.key = f.key;
        c.kind = f.kind;
        c.label = f.label;
        // The same test, column 1 and not stacked, decides in paint_back() which labels it draws
        // above their values; if the two differed, a label would appear twice or not at all.
        if (f.column == 1 && !under) {
            c.label_x = x0 + right_x;
            c.x = c.label_x + right_label_width;
        } else if (labels_above_) {
            // The label is drawn above the value by paint_back.
            c.label.clear();
            c.label_x = x0 + 24;
            c.x = c.label_x;
        } else {
            c.label_x = x0 + 24;
            c.x = c.label_x + label_column();
        }
        c.y = row.second;
        c.width = f.width;
        // The box ends 34 px before the content width: at 640 px with a 226 px label column, 640 -
        // 250 - 34 = 356 px are free, so a 260 px field keeps its width. It never gets below 60
        // px.
        if (popup) c.width = std::max(60, std::min(f.width, w - (c.x - x0) - 34));
        // On a Modern page, a value box never runs past the page's right edge.
        else if (app && !app->classic_mode && app->view_width > 0) c.width = std::max(60, std::min(c.width, app->view_width - c.x - 30));
        c.editable = f.kind != classic::kReadOnly;
        c.masked = f.masked;
        c.keep_end = f.keep_end;
        c.max_chars = f.max_chars;
        // The closures hold their own copy of the key and look the value up at each call, so a
        // callback that changes `values` needs no new layout to be seen.
        const std::string key = f.key;
        c.text = [this, key] { return values[key]; };
        // Upper-casing comes before the check, so the check sees exactly what would be stored. A
        // failed check throws before the map is touched and the old value stays. Only a to z are
        // changed; bytes of other letters pass through.
        c.store = [this, key, check = f.check, up = f.upper || always_upper(f.key)](const std::string& v) {
            std::string t = v;
            if (up)
                for (char& ch : t)
                    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            if (check) {
                std::string message = check(t);
                if (!message.empty()) throw std::runtime_error(message);
            }
            values[key] = t;
            if (on_change) {
                // Calling a copy keeps the running function alive even if it assigns a new
                // on_change.
                auto changed = on_change;
                changed(*this, key);
            }
        };
        c.list = f.list;
        c.list_title = f.list_title;
        c.master = f.master;
        c.then = f.then;
    }
}

// ---- accept and delete -----------------------------------------------------------

void FormEditor::accept() {
    if (!on_accept) {
        close_self();
        return;
    }
    // ctrl_accept skips the question, as does an empty prompt.
    if (prompt.empty() || ctrl_accept) {
        run_accept();
        return;
    }
    app->confirm(prompt, [this] { run_accept(); });
}

// A failed save leaves the form open with its values and the reason in the message line, ready for
// another try. Success does not close the form here; that is left to on_accept.
void FormEditor::run_accept() {
    auto save = on_accept;
    try {
        save(*this);
    } catch (const std::exception& ex) {
        error = db::failure_words(ex, "It was not saved", "this company", "press Ctrl+A again");
        if (app) app->invalidate();
        return;
    }
    if (app) app->play_sound(3);
}

// Unlike a save, a successful delete closes the form itself; a failed one shows the reason and
// keeps it open.
void FormEditor::run_delete() {
    auto remove = on_delete;
    try {
        remove();
    } catch (const std::exception& ex) {
        if (app) app->show_message(ex.what(), true);
        return;
    }
    close_self();
    if (app) app->show_message("Deleted");
}

// ---- keys ----------------------------------------------------------------------------

bool FormEditor::display_key(const Key& k) {
    // Typed characters are reported as handled, so they never reach a cell of a read-only display.
    if (k.ch != 0) return true;
    const bool no_mod = !k.ctrl && !k.alt;
    // Ctrl+A only closes here, since there is nothing to accept; on_accept is not run.
    if ((k.vk == plat::VK_ESCAPE && no_mod) || ((k.vk == 'Q' || k.vk == 'A') && k.ctrl && !k.alt)) {
        close_self();
        return true;
    }
    // These keys step to the next editable cell, passing over read-only ones, and after the last
    // one they close the display.
    if (no_mod && (k.vk == plat::VK_RETURN || k.vk == plat::VK_TAB || k.vk == plat::VK_DOWN)) {
        if (cells.empty()) rebuild();
        int i = find_cell(cur_key);
        for (int j = i + 1; j < static_cast<int>(cells.size()); ++j) {
            if (cells[j].editable && cells[j].kind != classic::kReadOnly) {
                std::string next = cells[j].key;
                focus(next);
                return true;
            }
        }
        close_self();
        return true;
    }
    if (no_mod && k.vk == plat::VK_UP) {
        move_focus(-1);
        return true;
    }
    // Any remaining key is swallowed too, so no editing key gets through.
    return true;
}

bool FormEditor::extra_key(const Key& k) {
    if (display_only) return display_key(k);
    if (k.ch != 0) return false;
    for (const FormKey& fk : keys) {
        if (fk.vk != k.vk || fk.ctrl != k.ctrl || fk.alt != k.alt) continue;
        auto action = fk.action;
        // A cell with typed changes is committed first, so the action sees the new value. If the
        // commit fails, the key counts as handled and the action does not run.
        if (current() && !fresh) {
            if (!commit(false)) return true;
        }
        if (action) action();
        return true;
    }
    // The form's own keys are tried first, so one defined as Alt+D takes the place of the delete
    // question.
    if (k.vk == 'D' && k.alt && !k.ctrl && on_delete) {
        app->confirm("Delete?", [this] { run_delete(); });
        return true;
    }
    return false;
}

std::vector<KeyButton> FormEditor::side_keys() {
    std::vector<KeyButton> out;
    if (display_only) return out;
    // Only the button part is copied; the action stays in `keys`, where extra_key() finds it.
    for (const FormKey& fk : keys) out.push_back(static_cast<const KeyButton&>(fk));
    return out;
}

std::vector<KeyButton> FormEditor::bottom_keys() {
    if (display_only) return {KeyButton{"Esc", "Back", plat::VK_ESCAPE, false, false, true}};
    std::vector<KeyButton> out = {KeyButton{"Q", "Quit", 'Q', true, false, true},
                                  KeyButton{"A", "Accept", 'A', true, false, true}};
    if (on_delete) out.push_back(KeyButton{"D", "Delete", 'D', false, true, true});
    return out;
}

// ---- drawing -------------------------------------------------------------------------

void FormEditor::paint(Painter& p, const plat::Rect& r) {
    area = r;
    // The fit runs before Editor::paint so that the cells drawn in this frame already have their
    // new places.
    if (popup && beside_list) fit_beside_list(p);
    Editor::paint(p, r);
}

void FormEditor::fit_beside_list(Painter& p) {
    if (cells.empty()) focus_first();
    // Updated only while a list shows; otherwise the last width stays reserved. The extra 2 px are
    // the pane's left border.
    if (showing_list()) pane_room_ = list_pane_width(p) + 2;
    // The card is drawn from origin - 24 to origin + width - 8; it keeps
    // 8 px from the clip's left edge and from the pane's border.
    const int pane_left = p.clip_right() - pane_room_;
    const int least_x = p.clip_left() + 32;
    const int asked = popup_width == 0 ? 640 : popup_width;
    const int W = app ? app->view_width : 0;
    const int centred = std::max(40, (W - asked) / 2 + 16);
    int x = 0, width = 0, labels = 0;
    bool above = false;
    // Example: in a 1000 px view with 300 px kept for the pane, pane_left is 700. A 640 px card
    // centred at 196 would reach 836, so it moves to 32 + (668 - 640) / 2 = 46 and keeps its full
    // width. When the centred card fits, all values stay 0, which means "as asked".
    if (centred + asked > pane_left) {
        width = std::max(240, std::min(asked, pane_left - least_x));
        x = least_x + std::max(0, (pane_left - least_x - width) / 2);
        // The label column as wide as the widest label needs (the value
        // keeps 14 px from it), never wider than asked.
        int widest = 0, value_need = 0;
        for (const FormField& f : fields) {
            if (!visible(f)) continue;
            widest = std::max(widest, p.text_width(f.label, 0));
            const auto v = values.find(f.key);
            if (v != values.end()) value_need = std::max(value_need, std::min(f.width, p.width_within(v->second, 0, f.width) + 4));
        }
        labels = std::min(label_width, widest + 24);
        // Values that do not fit beside their labels take the card's whole
        // width, each under its label.
        above = width - 58 - labels < value_need;
    }
    // Cells store their positions, so a changed fit needs a new layout; an unchanged one returns
    // here and spares that work on every frame.
    if (x == fit_x_ && width == fit_width_ && labels == fit_label_ && above == labels_above_) return;
    fit_x_ = x;
    fit_width_ = width;
    fit_label_ = labels;
    labels_above_ = above;
    if (!cells.empty()) relayout();
}

void FormEditor::paint_back(Painter& p, const plat::Rect& r) {
    const int x0 = origin_x();
    const int w = content_width();
    int bottom = 0;
    const auto placed = rows(&bottom);
    const int dy = r.y1 - scroll;  // rows and title scroll; the pop-up card does not
    if (popup) {
        p.shade(r.x1, r.y1, r.x2, r.y2);
        const int top = r.y1 + popup_top();
        const int h = content_height() + 20;
        // Drawn before the card and shifted 2 px right and 4 px down from it, so only a dark edge
        // shows as its shadow.
        p.round_rect(x0 - 22, top, w + 16, h, 12, rgb(5, 10, 20));
        p.round_rect(x0 - 24, top - 4, w + 16, h, 12, theme_card, warning ? theme_error : theme_border);
        const int tw = std::min(popup_width == 0 ? 600 : std::min(popup_width - 40, 700), w - 40);
        p.text(x0 + 24, top + 6 - scroll, tw, 28, title_text, warning ? theme_error : theme_text, 6, 'l');
    } else {
        p.fill(r.x1, r.y1, r.width(), r.height(), theme_page);
        p.round_rect(12, dy + 4, r.width() - 24, std::max(bottom + 40, 200), 12, theme_card, theme_border);
    }
    // layout() cleared these cells' own labels, so they are drawn here, starting 22 px above the
    // value and ending 2 px above it.
    if (labels_above_)
        for (const auto& [f, y] : placed)
            if (f->column != 1 || stacked())
                p.text(x0 + 24, dy + y - kLabelRow - 2, w - 58, kLabelRow, f->label, theme_muted, 0, 'l');
    for (const auto& [f, y] : placed) {
        if (f->heading.empty()) continue;
        const int colx = f->column == 1 && !stacked() ? right_x : 24;
        const int x = x0 + colx;
        const int yy = dy + y;
        const int t = popup ? std::min(w - colx - 24, 440) : 440;
        p.round_rect(x - 10, yy - 28, t + 10, 24, 6, theme_hover);
        p.fill(x - 10, yy - 24, 3, 16, theme_accent);
        p.text(x, yy - 28, t - 10, 24, f->heading, theme_accent_dark, 1, 'l');
    }
    if (!notes.empty() && (show_notes || warning)) {
        int y = dy + bottom + extra_height + 24;
        // On a full page the notes keep to the window, on a card to the
        // card (narrowed beside the list pane); one too long for it wraps (a
        // short one keeps its leading blanks).
        const int page_w = app && app->view_width > 0 ? app->view_width : r.x2 - r.x1;
        // 48 px leaves a 24 px margin on both sides; on a page wider than 948 px the notes stop at
        // 900.
        const int nw = popup ? content_width() - 48 : std::min(900, page_w - 48);
        const std::uint32_t colour = warning ? theme_error : theme_muted;
        int lines = 0;
        for (const std::string& n : notes) {
            int k = 1;
            // A pop-up that was not narrowed draws each note as one line whatever its length;
            // elsewhere only a note wider than nw is wrapped, and k is the number of lines it
            // took.
            if ((popup && fit_width_ == 0) || p.text_width(n, 2) <= nw)
                p.text(x0 + 24, y, nw, 20, n, colour, 2, 'l');
            else
                k = std::max(1, p.wrap_text(x0 + 24, y, nw, 20, 6, n, colour, 2));
            y += 20 * k;
            lines += k;
        }
        // Kept for content_height(), which sizes and centres the card by it on later calls.
        note_lines = lines;
    }
}
