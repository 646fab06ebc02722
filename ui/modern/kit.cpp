// The field kit's focus moves, commits, keys and clicks, and the drawing of
// fields, buttons and links. The list pop-up is in kit_list.cpp.
#include "ui/modern/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/calculate.h"
#include "app/painter.h"
#include "app/shell_ops.h"
#include "app/theme.h"
#include "app/utf16.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "ui/modern/helpers.h"
#include "ui/modern/look.h"

namespace mui {

// Holds a screen's fields and carries focus, typing and clicks to them. Fields live on the heap,
// so a Field reference survives the insertion of others, which lets a field's action add rows.
// Drawing records where boxes and buttons lie, and click then searches those places, so what was
// not drawn cannot be hit. Typed text stays raw until commit, which runs when focus moves or a
// button is pressed and turns dates, sums and list filters into final values. The fields' actions
// run through change.
Field& FieldList::push_back(Field field) {
    items_.push_back(std::make_unique<Field>(std::move(field)));
    return *items_.back();
}

// A position past the end appends.
Field& FieldList::insert(std::size_t at, Field field) {
    if (at > items_.size()) at = items_.size();
    auto it = items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::make_unique<Field>(std::move(field)));
    return **it;
}

// A position out of range is ignored. The list knows nothing of the focus, so Kit's focused index
// is not moved here.
void FieldList::erase(std::size_t at) {
    if (at < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
}

namespace {

bool is_list(const Field& f) { return f.kind == FK_LIST || f.kind == FK_LIST_NEW; }

// The right and bottom edges are outside, so two areas that touch never both claim a point.
bool inside(int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

// The date that a typed day or day and month is completed from.
int kit_working_date(App* app) {
    if (app && app->today) return app->today;
    if (app) return default_date(*app);
    // Dates are whole numbers of year, month and day, so 5 March 2024 is 20240305.
    return std::atoi(local_time_text("%Y%m%d").c_str());
}

// Bytes of multi-byte UTF-8 characters lie above the ASCII range and stay as they are.
void upper_ascii(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Removes the last character (all bytes of it) of a UTF-8 text.
void drop_last_char(std::string& s) {
    if (!s.empty()) s.erase(utf8_boundary(s, s.size() - 1));
}

}  // namespace

// The first match wins, so keys have to be unique within a form. Returns null for an unknown key.
Field* Kit::find(const std::string& key) {
    for (Field& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

// A missing field reads as empty text. The result refers to the field's own text and changes with
// it, so copy it to keep the old value.
const std::string& Kit::value(const std::string& key) {
    static const std::string none;
    const Field* f = find(key);
    return f ? f->text : none;
}

// An unknown key commits the focused field and leaves no field in focus.
void Kit::focus_key(const std::string& key) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].key == key) return focus(static_cast<int>(i));
    focus(-1);
}

// Stores corners, not a size. A later target lies above an earlier one, as click searches from the
// end.
void Kit::add_target(int x, int y, int w, int h, std::function<void()> action) {
    targets.push_back(Target{x, y, x + w, y + h, std::move(action)});
}

// Differs from add_target in the last flag alone; click does not look at it, so the area can be
// pressed all the same.
void Kit::add_unlit_target(int x, int y, int w, int h, std::function<void()> action) {
    targets.push_back(Target{x, y, x + w, y + h, std::move(action), false});
}

// The focus is an index, so it moves along when a field goes in at or before it: with focus on 5,
// an insertion at 5 makes it 6. Inserting through the field list directly would leave the focus on
// a different field.
Field& Kit::insert_field(std::size_t at, Field field) {
    if (focused >= 0 && at <= static_cast<std::size_t>(focused)) ++focused;
    return fields.insert(at, std::move(field));
}

void Kit::change(Field& f) {
    if (!f.on_change) return;
    // A copy: the action may replace the field's own action.
    auto action = f.on_change;
    action(f);
}

// An index out of range means no focus. Asking for the field already in focus does nothing, so it
// neither commits nor selects the text again.
void Kit::focus(int i) {
    if (i < -1 || i >= static_cast<int>(fields.size())) i = -1;
    if (i == focused) return;
    // The commit works on the focused field, so it has to come before the index changes.
    if (focused >= 0) commit();
    focused = i;
    // While fresh is set, the first typed character replaces the text instead of adding to it.
    fresh = true;
    list_open = false;
    filter.clear();
    kept_for_ = nullptr;
    pending_high_ = 0;
    if (i >= 0 && is_list(fields[i]) && !fields[i].read_only) open_list();
}

// Fields that are read-only or not drawn are passed over. A forward move that finds no further
// field commits, leaves the focus in place and runs on_done; a backward move that finds none does
// nothing.
void Kit::move_focus(int step) {
    const int n = static_cast<int>(fields.size());
    const int f = focused;
    const auto eligible = [&](int i) { return fields[i].shown && !fields[i].read_only; };
    if (step > 0) {
        int start = f;
        // An empty field with skip 2 at index 8 starts the search from 10, so 11 is the first
        // field tried.
        if (f >= 0 && f < n && fields[f].skip != 0 && trim(fields[f].text).empty()) start += fields[f].skip;
        for (int i = start + step; i >= 0 && i < n; i += step) {
            if (!eligible(i)) continue;
            focus(i);
            return;
        }
        commit();
        list_open = false;
        if (on_done) {
            // Called through a copy, so the action may replace on_done while it runs.
            auto done = on_done;
            done();
        }
        return;
    }
    for (int i = f + step; i >= 0 && i < n; i += step) {
        if (!eligible(i)) continue;
        int target = i;
        const std::string& group = fields[i].group;
        // Coming from another group, the move goes on to the head of this one; within the group it
        // goes back field by field.
        if (!group.empty() && (f < 0 || f >= n || fields[f].group != group)) {
            for (int j = i; j >= 0 && fields[j].group == group; --j) {
                if (fields[j].group_head) {
                    target = j;
                    break;
                }
            }
        }
        focus(target);
        return;
    }
}

// Clears the last error first, so error tells of this field alone. A date or number that does not
// read keeps its text and sets error. An empty date or number is left alone, and its action does
// not run.
void Kit::commit() {
    if (focused < 0 || focused >= static_cast<int>(fields.size())) return;
    Field& f = fields[focused];
    error.clear();
    const std::string typed = trim(f.text);
    if (f.kind == FK_DATE && !typed.empty()) {
        const int date = parse_date_text(typed, kit_working_date(app));
        if (date)
            f.text = date_text(date);
        else
            error = "Invalid date: " + f.text;
        change(f);
    } else if (f.kind == FK_NUMBER && !typed.empty()) {
        std::string sum;
        // Commas and spaces are taken out before the sum is worked out: "1,200 + 50" is calculated
        // as 1200+50 and leaves 1250 in the field.
        for (char c : f.text)
            if (c != ',' && c != ' ') sum += c;
        double v = 0;
        std::string why;
        // A sum that overflows or leaves the amounts' range is no number:
        // every amount read from it must stay exact in paise.
        if (calculate(sum, v, why) && std::isfinite(v) && std::fabs(v) <= kMaxFieldNumber)
            f.text = trimmed_decimal(v, 4);
        else
            error = "Not a number: " + f.text;
        change(f);
    } else if (is_list(f) && !filter.empty()) {
        // The filter has to equal a whole label, ignoring case, for that choice to be taken with
        // its id.
        const std::string want = lower(trim(filter));
        // The choices kept when the list opened; only a field whose list
        // never opened asks its source here.
        bool taken = false;
        if (f.options || f.shared_options) {
            if (kept_for_ != &f) keep_choices(f);
            for (std::size_t i = 0; i < choices.all().size(); ++i) {
                if (folded_label(i) != want) continue;
                f.text = choices.all()[i].label;
                f.id = choices.all()[i].id;
                taken = true;
                break;
            }
        }
        // Text that matches no choice becomes the value of a FK_LIST_NEW field, with id 0 for no
        // record. A FK_LIST field drops it and keeps the value it had.
        if (!taken && f.kind == FK_LIST_NEW) {
            f.text = trim(filter);
            f.id = 0;
            taken = true;
        }
        if (taken) change(f);
    }
    filter.clear();
    list_open = false;
}

// For a list the characters go to the filter and the field's text stays until a choice is taken.
// filter_chars is on for typed keys and off for a paste, so pasted text such as "1,200" gets into
// a number field and is checked by commit.
void Kit::type_text(Field& f, const std::string& utf8, bool filter_chars) {
    if (is_list(f)) {
        filter += utf8;
        open_list();
        // A typed character highlights the first choice (or the top row).
        if (filter_chars) highlight = choices.empty() ? 0 : top_rows();
        return;
    }
    if (filter_chars && f.kind == FK_NUMBER && !std::strchr("0123456789.-+*/%()", utf8[0])) return;
    if (fresh) f.text.clear();
    f.text += utf8;
    fresh = false;
    change(f);
}

// On an empty or still selected text this goes back to the previous field. Where no earlier field
// can take the focus, a selected text is cleared instead. Once the text has been edited, one
// character is removed.
void Kit::backspace(Field& f) {
    if ((f.text.empty() || fresh) && focused > 0) {
        const int before = focused;
        move_focus(-1);
        if (focused != before) return;
    }
    if (fresh)
        f.text.clear();
    else
        drop_last_char(f.text);
    fresh = false;
    change(f);
}

// Returns whether the key was used; false leaves it to the caller. In view mode no key is used
// here. An open or closed list gets the key first, ahead of Enter and Tab.
bool Kit::field_key(const Key& k) {
    if (view || focused < 0 || focused >= static_cast<int>(fields.size())) return false;
    Field& f = fields[focused];
    if (is_list(f) && !f.read_only && list_key(f, k)) return true;
    if (k.vk == plat::VK_RETURN) {
        if (k.ctrl || k.alt) return false;
        move_focus(1);
        return true;
    }
    if (k.vk == plat::VK_TAB) {
        if (k.ctrl || k.alt) return false;
        move_focus(k.shift ? -1 : 1);
        return true;
    }
    if (k.vk == 0 && k.ch != 0) {
        if (k.ch < 32 || k.ctrl || f.read_only) return false;
        char32_t cp = k.ch;
        // A character beyond 16 bits arrives as two keys, and the first half waits here for the
        // second. D83D and then DE00 give 10000 + F400 + 200 = 1F600 in hexadecimal. A second half
        // without a first is swallowed.
        if (is_high_surrogate(k.ch)) {
            pending_high_ = k.ch;
            return true;
        }
        if (is_low_surrogate(k.ch)) {
            if (!pending_high_) return true;
            cp = 0x10000 + ((static_cast<char32_t>(pending_high_) - 0xD800) << 10) + (k.ch - 0xDC00);
        }
        pending_high_ = 0;
        std::string s;
        append_utf8(s, cp);
        if (f.upper) upper_ascii(s);
        type_text(f, s, true);
        return true;
    }
    if (k.vk == 'V' && k.ctrl && !k.alt) {
        if (f.read_only) return true;
        std::string pasted = app && app->window ? app->window->clipboard_text() : std::string();
        // A field is one line, so line breaks and tabs become spaces.
        for (char& c : pasted)
            if (c == '\t' || c == '\n' || c == '\v' || c == '\r') c = ' ';
        if (!pasted.empty()) type_text(f, pasted, false);
        return true;
    }
    if (k.vk == plat::VK_BACK) {
        if (k.ctrl || k.alt) return false;
        if (!f.read_only) backspace(f);
        return true;
    }
    return false;
}

// An open list takes the click first. A click outside it closes the list and still goes on to the
// field or button beneath.
bool Kit::click(int x, int y) {
    if (list_open) {
        if (inside(x, y, list_box[0], list_box[1], list_box[2], list_box[3])) {
            if (focused >= 0 && focused < static_cast<int>(fields.size())) list_click(y);
            return true;
        }
        list_open = false;
    }
    if (!view) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            if (!f.shown || f.read_only || !inside(x, y, f.box[0], f.box[1], f.box[2], f.box[3])) continue;
            if (static_cast<int>(i) == focused) {
                if (is_list(f)) open_list();
                // A second click on the focused field ends the selection, so typing now adds to
                // the text.
                fresh = false;
            } else {
                focus(static_cast<int>(i));
            }
            return true;
        }
    }
    const std::vector<Target> hit = targets;  // an action may redraw or change them
    // Searched backwards, so of two overlapping targets the one added last is pressed.
    for (auto t = hit.rbegin(); t != hit.rend(); ++t) {
        if (!inside(x, y, t->x0, t->y0, t->x1, t->y1)) continue;
        // The focused field is finished before the action runs, so a Save button reads the
        // worked-out values.
        commit();
        if (t->action) t->action();
        return true;
    }
    return false;
}

namespace {

// One bullet per character of the text.
std::string bullets(const std::string& text) {
    std::string out;
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a letter of two
    // bytes gives one bullet.
    for (const unsigned char c : text)
        if ((c & 0xC0) != 0x80) out += "\u2022";
    return out;
}

}  // namespace

std::string shown_text(const Field& field) { return field.masked ? bullets(field.text) : field.text; }

// The box starts 20 below y, under the label, so a field of height 34 takes 54 in all.
void Kit::draw_field(Painter& p, const std::string& key, int x, int y, int w, int h) {
    const Field* f = find(key);
    if (!f) return;
    p.text(x, y, w, 18, f->label, theme::muted, 2, 'l');
    draw_box(p, key, x, y + 20, w, h);
}

// Besides drawing, this records the box that click tests and sets shown, without which click and
// move_focus pass the field over.
void Kit::draw_box(Painter& p, const std::string& key, int x, int y, int w, int h) {
    Field* f = find(key);
    if (!f) return;
    f->box[0] = x;
    f->box[1] = y;
    f->box[2] = x + w;
    f->box[3] = y + h;
    f->shown = true;
    const bool has_focus = focused >= 0 && focused < static_cast<int>(fields.size()) && &fields[focused] == f;
    const std::uint32_t back = f->read_only ? theme::page : theme::card;
    if (has_focus) {
        p.round_rect(x - 1, y - 1, w + 2, h + 2, 7, theme::accent);
        p.round_rect(x + 1, y + 1, w - 2, h - 2, 5, back);
    } else {
        const bool hot = !f->read_only && inside(mouse_x, mouse_y, x, y, x + w, y + h);
        p.round_rect(x, y, w, h, 6, back, hot ? theme::hot_border : theme::border);
    }
    const bool list = is_list(*f);
    std::string shown = has_focus && list && !filter.empty() ? filter : f->text;
    if (f->masked) shown = bullets(shown);
    // The text gets the width less 10 at each side, and a list that can be changed gives up 16
    // more for its arrow: 203 leaves 167.
    const int tw = w - 20 - (list && !f->read_only ? 16 : 0);
    const bool right = f->align == 'r';
    if (shown.empty() && !has_focus) p.text(x + 10, y, tw, h, f->placeholder, theme::faint, 0, f->align);
    // The selection marks the field's own text; a typed filter is not selected.
    const bool selected = has_focus && fresh && !shown.empty() && f->kind != FK_LIST && !(list && !filter.empty());
    const int width = shown.empty() ? 0 : std::min(p.text_width(shown, 0), tw);
    if (selected) p.fill((right ? x + 10 + tw - width : x + 10) - 1, y + 6, width + 2, h - 12, theme::text_select);
    p.text(x + 10, y, tw, h, shown, f->read_only ? theme::muted : theme::text, 0, f->align);
    // The caret stands in for the selection, never beside it. In a right-aligned field it stays at
    // the right edge, and the text grows to the left.
    if (has_focus && !f->read_only && !selected) p.fill(right ? x + 10 + tw : x + 10 + width + 1, y + 8, 1, h - 16, theme::text);
    if (list && !f->read_only) {
        const int cx = x + w - 14, cy = y + h / 2 + 2;
        // Four lines, each shorter than the one above, form the arrow pointing down.
        for (int n = 4; n >= 1; --n) p.hline(cx - n, cx + n + 1, cy - n, theme::muted);
    }
}

// Draws the button and registers its area for click. View mode and the armed mark go by the exact
// caption, so renaming a "Save" button in a form changes how it behaves here.
void Kit::button(Painter& p, int x, int y, int w, int h, const std::string& caption, int style,
                 std::function<void()> action, char16_t icon) {
    std::string shown = caption;
    if (view) {
        if (caption == "Save & New" || caption == "Save & Print") return;
        // In view mode the Save button turns into the one that starts editing, and its own action
        // is replaced.
        if (caption == "Save" && on_edit) {
            shown = "Edit  (E)";
            action = on_edit;
        }
    }
    bool hot = inside(mouse_x, mouse_y, x, y, x + w, y + h);
    if (!armed.empty() && armed == caption) {
        p.round_rect(x - 4, y - 4, w + 8, h + 8, 9, rgb(245, 181, 68));
        hot = true;
    }
    const std::uint32_t white = rgb(255, 255, 255), none = 0xFFFFFFFFu;
    std::uint32_t fill = hot ? theme::accent_hot : theme::accent, border = none, ink = white;
    // The forms' style constants are these numbers; 0 and unknown ones keep the accent fill set
    // above.
    switch (style) {
    case 1:
        fill = hot ? theme::panel : theme::card;
        border = theme::hot_border;
        ink = theme::accent_hot;
        break;
    case 2:
        fill = hot ? rgb(196, 42, 48) : rgb(224, 56, 62);
        break;
    case 3:
        fill = hot ? theme::panel : theme::card;
        border = theme::border;
        ink = theme::text;
        break;
    case 4:
        fill = hot ? rgb(14, 110, 64) : good_colour();
        break;
    case 5:
        fill = hot ? theme::error_back : theme::card;
        border = ink = bad_colour();
        break;
    default:
        break;
    }
    p.round_rect(x, y, w, h, 6, fill, border);
    if (icon != 0) {
        // The 22 are 14 for the icon and 8 for the gap. In a button 140 wide with a caption of 58,
        // the pair is 80 wide and starts 30 from the left. If the icon cannot be drawn, the
        // caption is centred alone below.
        const int tw = p.text_width(shown, 1) + 22;
        const int ix = x + (w - tw) / 2;
        if (draw_icon(p, ix, y + (h - 16) / 2 - 2, 14, icon, ink)) {
            p.text(ix + 22, y, tw, h, shown, ink, 1, 'l');
            add_target(x, y, w, h, std::move(action));
            return;
        }
    }
    p.text(x, y, w, h, shown, ink, 1, 'c');
    add_target(x, y, w, h, std::move(action));
}

// The whole area w by h reacts, not just the words. Under the mouse the line is drawn beneath the
// text alone: a right-aligned text of 40 in a width of 100 is underlined from x + 60.
void Kit::link(Painter& p, int x, int y, int w, int h, const std::string& text, std::function<void()> action,
               char align) {
    if (inside(mouse_x, mouse_y, x, y, x + w, y + h)) {
        p.text(x, y, w, h, text, theme::accent_hot, 3, align);
        const int tw = std::min(p.text_width(text, 3), w);
        const int from = align == 'r' ? x + w - tw : align == 'c' ? x + (w - tw) / 2 : x;
        p.hline(from, from + tw, y + h - 5, theme::accent_hot);
    } else {
        p.text(x, y, w, h, text, theme::accent, 3, align);
    }
    add_target(x, y, w, h, std::move(action));
}

}  // namespace mui
