// Editor: the keyboard of every classic form and grid.
#include <algorithm>

#include "app/app.h"
#include "app/utf16.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/classic/editor.h"

namespace {

// Shift is left out on purpose: Shift+Tab and Shift with an arrow still pass as plain keys, and
// the Tab case then looks at k.shift itself.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

}  // namespace

namespace classic {

char16_t upper_char(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    // 0xF7 is the division sign, which sits among the lower-case letters but has no upper-case
    // form.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);  // Latin-1
    // The capital of this letter lies outside Latin-1, so no fixed offset reaches it.
    if (c == 0xFF) return 0x178;
    // 0x3C2 is the final sigma; 32 below it no letter is assigned, so it stays as it is.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 32);  // Greek
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);                // Cyrillic
    // This block lies 80 below its capitals, not 32: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    if (c >= 0x100 && c <= 0x17F && (c & 1) && c != 0x131 && c != 0x138 && c != 0x149)
        return static_cast<char16_t>(c - 1);  // Latin Extended-A pairs
    return c;
}

}  // namespace classic

void copy_to_clipboard(plat::Platform* window, const std::string& text) {
    if (window) window->set_clipboard_text(text);
}

// Turns cursor into a real index from 0 to the length of edit. Both -1 and a position beyond a
// shortened text give the end, so callers can index and insert with the result unchecked.
int Editor::insertion_point() const {
    int len = static_cast<int>(edit.size());
    return (cursor >= 0 && cursor <= len) ? cursor : len;
}

// Returns true when the key was used up. The derived screen sees every key first through
// extra_key(); only then is the current cell looked up, so whatever that call rebuilt cannot leave
// c stale. Events carrying a character are finished in the first block, the others go through the
// switch.
bool Editor::key(const Key& k) {
    if (extra_key(k)) return true;
    if (!current()) focus_first();
    Cell* c = current();
    const int kind = c ? c->kind : -1;

    if (k.ch != 0) {
        if (k.vk == plat::VK_TAB) {
            if (k.shift) {
                move_focus(-1);
                return true;
            }
            return type_char(k.ch);
        }
        if (k.vk == plat::VK_INSERT) {
            if (kind == classic::kYesNo) return type_char(k.ch);
            if (kind == classic::kReadOnly) return true;
            if (k.ctrl && !k.shift) {
                copy();
                return true;
            }
            if (k.shift) {
                paste();
                return true;
            }
        }
        return type_char(k.ch);
    }

    // From here on the event has no character. Shift alone still counts as no modifier.
    const bool no_mod = plain(k);
    const bool ctrl_only = k.ctrl && !k.alt;
    const bool alt_only = k.alt && !k.ctrl;
    const bool moves_in_text = c && kind != classic::kYesNo && kind != classic::kReadOnly;

    switch (k.vk) {
    case plat::VK_RETURN:
        if (no_mod) {
            commit(true);
            return true;
        }
        // Ctrl+Enter opens the master named by the selected list entry. Headings, Create and End
        // of List name no master, so for them, or without a list, the cell's stored text is used,
        // not the half-typed one.
        if (ctrl_only) {
            if (!c) return false;
            if (!c->master.empty()) {
                std::string name;
                bool from_list = false;
                if (showing_list()) {
                    const std::vector<Opt>& entries = list_entries();
                    if (sel >= 0 && sel < static_cast<int>(entries.size())) {
                        const Opt& o = entries[sel];
                        if (!o.heading && !is_create_entry(o) && !is_end_list_entry(o)) {
                            name = o.value.empty() ? o.text : o.value;
                            from_list = true;
                        }
                    }
                }
                c = current();
                if (!from_list && c && c->text) name = c->text();
                std::string master = c ? c->master : std::string();
                if (!trim(name).empty() && classic::master_hooks().open_by_name)
                    classic::master_hooks().open_by_name(*app, master, name);
            }
            return true;
        }
        return false;

    case plat::VK_TAB:
        if (no_mod) {
            // The keyboard layer delivers Tab without a character, so Shift+Tab
            // is recognised here: it goes back to the previous field.
            if (k.shift) {
                move_focus(-1);
                return true;
            }
            commit(true);
            return true;
        }
        if (k.shift) {  // Ctrl+Shift+Tab, Alt+Shift+Tab
            move_focus(-1);
            return true;
        }
        return false;

    case plat::VK_ESCAPE:
        if (!no_mod) return false;
        // Escape works in two stages. With "Cash" stored and "Cas" typed, the first press reloads
        // the cell and the next one leaves through escape(). Text typed back to the stored value
        // counts as unchanged and leaves at once.
        if (c && c->text && !fresh && to_utf8(edit) != c->text()) {
            std::string again = cur_key;
            focus(again);  // undo the typed change
        } else {
            escape();
        }
        return true;

    case plat::VK_UP:
    case plat::VK_DOWN:
    case plat::VK_PRIOR:
    case plat::VK_NEXT: {
        if (!no_mod) return false;
        // A visible list takes all four keys. Without one, Up moves back with no commit here, Down
        // moves on only if the value was accepted, and the page keys are used up without effect.
        if (showing_list()) {
            int step = k.vk == plat::VK_UP ? -1 : k.vk == plat::VK_DOWN ? 1 : k.vk == plat::VK_PRIOR ? -10 : 10;
            move_list(step);
            return true;
        }
        if (k.vk == plat::VK_UP) {
            move_focus(-1);
        } else if (k.vk == plat::VK_DOWN) {
            if (commit(false)) move_focus(+1);
        }
        return true;
    }

    case plat::VK_HOME:
    case plat::VK_END:
        if (!no_mod || !moves_in_text) return false;
        // Ends the state in which the first typed character replaces the loaded value, so that it
        // can be edited in place. End stores -1 rather than the length, which keeps the caret at
        // the end as the text grows.
        fresh = false;
        cursor = k.vk == plat::VK_HOME ? 0 : -1;
        return true;

    case plat::VK_LEFT:
    case plat::VK_RIGHT: {
        // A freshly loaded value has no caret to move; Home or End must open it for editing first.
        if (!no_mod || !moves_in_text || fresh || edit.empty()) return false;
        int p = insertion_point();
        int len = static_cast<int>(edit.size());
        if (k.vk == plat::VK_LEFT) {
            // With "abc" and the caret at the end, Left gives 2; Right from there computes 3, the
            // length, and goes back to -1.
            cursor = std::max(0, p - 1);
        } else if (cursor != -1) {
            cursor = p + 1 >= len ? -1 : p + 1;
        }
        return true;
    }

    case plat::VK_BACK: {
        if (!no_mod) return false;
        // With nothing typed to erase, Backspace goes to the previous field and leaves the loaded
        // value alone.
        if (edit.empty() || fresh) {
            move_focus(-1);
            return true;
        }
        int p = insertion_point();
        if (p > 0) {
            edit.erase(static_cast<size_t>(p - 1), 1);
            if (cursor != -1) cursor = p - 1;
        }
        sel = 0;
        // With text left, select as typing does, so that Enter takes the
        // best match instead of the Create entry at the top.
        if (!edit.empty() && showing_list()) sel = classic::first_plain_entry(list_entries());
        return true;
    }

    case plat::VK_DELETE: {
        if (!no_mod) return false;
        int len = static_cast<int>(edit.size());
        // At the end of the text, or on a freshly loaded value, Delete empties the whole field;
        // elsewhere it removes the unit after the caret. "abc" with the caret at 2 becomes "ab",
        // and the caret, now at the end, returns to -1.
        if (cursor == -1 || cursor >= len || fresh) {
            edit.clear();
            fresh = false;
            cursor = -1;
        } else {
            edit.erase(static_cast<size_t>(cursor), 1);
            if (cursor >= static_cast<int>(edit.size())) cursor = -1;
        }
        return true;
    }

    case plat::VK_INSERT:
        if (k.alt) return false;
        if (k.ctrl && !k.shift) {
            if (!c) return false;
            copy();
            return true;
        }
        if (k.shift) {
            if (!c || kind == classic::kYesNo || kind == classic::kReadOnly) return false;
            paste();
            return true;
        }
        return false;

    case 'A':
        if (!ctrl_only) return false;
        // A pending edit must be stored before the screen is accepted, and a refused value stops
        // the accept. commit() can rebuild the cells, so c must not be used after it.
        if (c && (!fresh || kind == classic::kYesNo)) {
            if (!commit(false)) return true;
        }
        ctrl_accept = true;
        // ctrl_accept may be set only while accept() runs, so it is cleared on the exception path
        // too before the exception goes on.
        try {
            accept();
        } catch (...) {
            ctrl_accept = false;
            throw;
        }
        ctrl_accept = false;
        return true;

    case 'Q':
        if (!ctrl_only) return false;
        close_self();
        return true;

    case 'C':
        if (ctrl_only) {
            if (!c) return false;
            copy();
            return true;
        }
        if (alt_only && c) {
            if (!c->master.empty()) {
                // Master and key are copied because the cells may be laid out again before the
                // callback runs; the key finds the field then, a pointer would not.
                std::string master = c->master;
                std::string cell_key = c->key;
                create_master(master, created_by_alt_c(cell_key));
                return true;
            }
            if (kind == classic::kNumber || kind == classic::kAmount) {
                // The calculator starts from what was typed, or empty when the value is only the
                // loaded one. Its result comes back through take_calc_result() under this key.
                std::string start = fresh ? std::string() : to_utf8(edit);
                std::string cell_key = c->key;
                app->open_calculator(this, cell_key, start);
                return true;
            }
        }
        return false;

    case 'V':
        if (!ctrl_only || !c || kind == classic::kYesNo || kind == classic::kReadOnly) return false;
        paste();
        return true;

    default:
        return false;
    }
}

// Returns false only when there is no current cell. A read-only cell swallows characters, and a
// Yes/No cell reacts to Y and N alone, committing and advancing at once without Enter.
bool Editor::type_char(char16_t ch) {
    Cell* c = current();
    if (!c) return false;
    if (c->kind == classic::kReadOnly) return true;
    if (c->kind == classic::kYesNo) {
        if (ch == u'Y' || ch == u'y' || ch == u'N' || ch == u'n') {
            edit = (ch == u'Y' || ch == u'y') ? u"Yes" : u"No";
            fresh = false;
            commit(true);
        }
        return true;
    }
    // Only typed characters pass through here; paste() calls insert_text() directly and keeps the
    // case of its text.
    if (c->upper) ch = classic::upper_char(ch);
    insert_text(std::u16string_view(&ch, 1));
    return true;
}

void Editor::insert_text(std::u16string_view text) {
    Cell* c = current();
    if (!c) return;
    // The first input after loading replaces the old value instead of adding to it.
    if (fresh) {
        edit.clear();
        fresh = false;
        cursor = -1;
    }
    const int p = insertion_point();
    // A character outside the basic plane is typed as two calls, first its high and then its low
    // surrogate. The low half is accepted only directly behind its high half.
    const bool after_high = p > 0 && is_high_surrogate(edit[static_cast<size_t>(p - 1)]);
    const bool second_half = !text.empty() && is_low_surrogate(text[0]);
    if (second_half && !after_high) {
        // The second half of a character whose first half was left out.
        text.remove_prefix(1);
        if (text.empty()) return;
    }
    const int cap = c->max_chars > 0 ? c->max_chars : classic::field_cap(c->kind, c->key);
    const std::size_t held = code_points(edit);
    // The cap counts characters, not UTF-16 units. With a cap of 10 and 8 held, pasting "abcde"
    // leaves room for 2 and inserts "ab". The comparison comes first because the unsigned
    // subtraction would wrap to a huge room if a loaded value were already longer than the cap.
    const std::size_t room = held < static_cast<std::size_t>(cap) ? static_cast<std::size_t>(cap) - held : 0;
    // The second half of a character begun by the typed first half adds no
    // character of its own.
    const std::size_t units = second_half && after_high ? 1 + units_of_first(text.substr(1), room)
                                                        : units_of_first(text, room);
    // Set before the return below, so that a full field also explains why nothing was inserted.
    if (units < text.size()) error = classic::cap_message(cap);
    if (units == 0) return;
    edit.insert(static_cast<size_t>(p), text.substr(0, units));
    if (cursor != -1) cursor = p + static_cast<int>(units);
    // The changed text reorders the list, so the old index means nothing. Clearing sel_moved
    // disarms Create until the selection is moved again.
    sel = 0;
    sel_moved = false;
    if (showing_list()) sel = classic::first_plain_entry(list_entries());
}

// Moves the selection by d and stops at both ends without wrapping. With 5 entries, Page Down from
// 1 computes 11 and lands on 4; Page Up from 3 computes -7 and lands on 0, or on 1 when entry 0 is
// a heading. A heading met in between is stepped over in the direction of travel.
void Editor::move_list(int d) {
    const std::vector<Opt>& entries = list_entries();
    const int n = static_cast<int>(entries.size());
    if (n == 0) return;
    const int last = n - 1;
    int t = sel + d;
    if (t >= last) {
        t = last;
    } else if (t < 1) {
        t = 0;
    } else {
        const int dir = d > 0 ? 1 : -1;
        while (entries[t].heading && t > 0 && t < last) t += dir;
    }
    if (t == 0 && entries[0].heading) t = n > 1 ? 1 : 0;
    sel = t;
    sel_moved = true;
}

void Editor::copy() {
    Cell* c = current();
    if (!c) return;
    if (c->masked) {
        // A hidden value (a password) never goes to the clipboard or the screen.
        if (app) app->show_message("A hidden value cannot be copied");
        return;
    }
    std::string text = to_utf8(edit);
    // Typed text wins. Over a list with nothing typed yet, the selected entry is copied instead,
    // and the stored value is the last resort.
    if (showing_list() && (fresh || text.empty())) {
        const std::vector<Opt>& entries = list_entries();
        if (sel >= 0 && sel < static_cast<int>(entries.size())) {
            const Opt& o = entries[sel];
            if (!o.heading && !is_create_entry(o) && !is_end_list_entry(o)) text = o.text;
        }
    }
    c = current();
    if (text.empty() && c && c->text) text = c->text();
    if (!app) return;
    copy_to_clipboard(app->window, text);
    if (!text.empty()) app->show_message("Copied: " + text);
}

void Editor::paste() {
    std::u16string clip;
    if (app && app->window) clip = to_wide(app->window->clipboard_text());
    // Only the first line: cut at the first line break, whether CR-LF, LF or CR.
    size_t nl = clip.find_first_of(u"\r\n");
    if (nl != std::u16string::npos) clip.erase(nl);
    // Also reached when the clipboard text starts with a line break; the field then keeps its
    // loaded value and its fresh state.
    if (clip.empty()) return;
    insert_text(clip);
}

bool Editor::click(int x, int y) {
    // The pane's edges and rows come from its last paint. Clicks beside it are left to the caller,
    // while clicks inside it are used up even if they choose nothing.
    if (!showing_list() || x < list_left || x >= list_right_) return false;
    // The test above the rows is needed because integer division rounds toward zero: 5 px too high
    // would give -5 / 20 = 0 and hit the first row. With the rows starting at 100, y = 145 is row
    // 2.
    const int row = y < list_rows_top_ ? -1 : (y - list_rows_top_) / 20;
    if (row < 0 || row >= list_rows_shown_) return true;  // the pane's title or the room below its rows
    const int i = list_top + row;
    const std::vector<Opt>& shown = list_entries();
    if (i >= static_cast<int>(shown.size()) || shown[static_cast<size_t>(i)].heading) return true;
    sel = i;
    sel_moved = true;  // a click on Create creates, as the arrows and Enter do
    const Opt& o = shown[static_cast<size_t>(i)];
    if (!is_create_entry(o) && !is_end_list_entry(o)) {
        // The chosen name is taken as typed; the list is ordered for it again
        // and the same entry selected in that order.
        const std::string text = o.text, value = o.value;
        // Text and value were copied first, because changing edit makes the next list_entries()
        // call reorder the list and ends the life of the reference o.
        edit = to_wide(text);
        fresh = false;
        cursor = -1;
        const std::vector<Opt>& again = list_entries();
        for (size_t k = 0; k < again.size(); ++k)
            if (again[k].text == text && again[k].value == value && !again[k].heading) {
                // Both text and value must match, since entries may share the same text.
                sel = static_cast<int>(k);
                break;
            }
    }
    commit(true);
    return true;
}
