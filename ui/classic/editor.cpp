// Editor: cells, focus, value commit and master creation from list cells.
#include "ui/classic/editor.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>

#include "app/app.h"
#include "app/utf16.h"
#include "foundation/text.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/voucher/voucher_screen.h"

namespace classic {

// One set of hooks serves the whole program and is created on first use. It starts out empty, so
// create_master tests make_form before calling it.
MasterHooks& master_hooks() {
    static MasterHooks hooks;
    return hooks;
}

}  // namespace classic

// ---- cells ------------------------------------------------------------------

void Editor::rebuild() {
    ++layouts_;  // list sources may read what the new layout changed
    // Any Cell pointer or reference taken earlier is invalid after this. Callers therefore copy
    // the key and the functions they need first, and look the cell up again by key.
    cells.clear();
    layout(cells);
}

// Lays the cells out again without losing what is being typed. focus resets the text, caret and
// list position, so they are saved before and put back after it. An untouched field keeps the text
// that focus has just reloaded, and if the cell no longer exists nothing is restored.
void Editor::relayout() {
    const std::string key = cur_key;
    const std::u16string typed = edit;
    const bool was_fresh = fresh;
    const int caret = cursor, chosen = sel, first_shown = list_top;
    const bool moved = sel_moved;
    rebuild();
    if (find_cell(key) < 0) return;
    focus(key);
    if (was_fresh) return;
    edit = typed;
    fresh = false;
    cursor = caret;
    sel = chosen;
    list_top = first_shown;
    sel_moved = moved;
}

int Editor::find_cell(const std::string& key) const {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].key == key) return static_cast<int>(i);
    return -1;
}

Cell* Editor::current() {
    int i = find_cell(cur_key);
    return i < 0 ? nullptr : &cells[i];
}

bool Editor::showing_list() {
    Cell* c = current();
    return c && (c->kind == classic::kList || c->kind == classic::kListOrNew) && c->list;
}

bool Editor::is_masked_input() {
    Cell* c = current();
    return c && c->masked;
}

const std::vector<Opt>& Editor::list_entries() {
    static const std::vector<Opt> none;
    Cell* c = current();
    if (!c || !c->list) {
        list_changed();
        return none;
    }
    // Every insert, update and delete of the company file moves the
    // connection's change count; masters change only that way.
    const void* file = nullptr;
    std::int64_t writes = -1;
    if (app && app->company_open && app->books.db.handle()) {
        file = app->books.db.handle();
        writes = app->books.db.changes();
    }
    ListCache& lc = list_cache_;
    // There are two levels of cache. The source entries are read again when the cell, the layout,
    // the company file or its change count differs; the ordered list below is rebuilt only when
    // the filter or the extra entries differ. Typing a letter thus reorders the list without
    // asking the source again.
    if (!lc.source_ok || lc.key != c->key || lc.layout != layouts_ || lc.file != file || lc.writes != writes) {
        auto source = c->list;  // the call may not outlive a rebuild of the cell
        lc.source = source();
        lc.source_ok = true;
        lc.key = c->key;
        lc.layout = layouts_;
        lc.file = file;
        lc.writes = writes;
        lc.ordered_ok = false;
        lc.text_need = -1;
        // The source function may have rebuilt the cells, so the old pointer cannot be used any
        // further.
        c = current();
        if (!c) {
            list_changed();
            return none;
        }
    }
    // While the field is fresh its text is the stored value, not something typed. It must not
    // filter the list, or only the present choice would be shown.
    std::string filter = fresh ? std::string() : to_utf8(edit);
    const bool with_create = !c->master.empty();
    const bool with_end = c->end_list;
    if (!lc.ordered_ok || lc.filter != filter || lc.with_create != with_create || lc.with_end != with_end) {
        lc.ordered = classic::order_entries(lc.source, filter, with_create, with_end, lc.heads, lc.widths);
        lc.ordered_ok = true;
        lc.filter = std::move(filter);
        lc.with_create = with_create;
        lc.with_end = with_end;
    }
    heads = lc.heads;
    head_widths = lc.widths;
    return lc.ordered;
}

// Drops both cache levels, for changes that the keys of the cache cannot show, such as a new focus
// or a return from another screen.
void Editor::list_changed() {
    list_cache_.source_ok = false;
    list_cache_.ordered_ok = false;
    list_cache_.source.clear();
    list_cache_.ordered.clear();
    list_cache_.text_need = -1;
}

bool Editor::take_calc_result(const std::string& field_key, const std::string& text) {
    if (cells.empty()) rebuild();
    if (find_cell(field_key) < 0) return false;
    focus(field_key);
    edit = to_wide(text);
    // The result counts as typed text, so commit checks and stores it like any entry. The function
    // returns true once the field is found, even when commit refuses the value and sets error.
    fresh = false;
    commit(true);
    return true;
}

// ---- focus ---------------------------------------------------------------------

void Editor::focus(const std::string& key) {
    list_changed();
    cur_key = key;
    int i = find_cell(key);
    if (i >= 0 && cells[i].text) {
        std::function<std::string()> src = cells[i].text;
        edit = to_wide(src());
    } else {
        edit.clear();
    }
    fresh = true;
    list_top = 0;
    cursor = -1;
    sel = 0;
    sel_moved = false;
    if (i < 0) return;

    if (cells[i].kind == classic::kList || cells[i].kind == classic::kListOrNew) {
        const std::vector<Opt>& entries = list_entries();
        const std::string t = lower(to_utf8(edit));
        int found = -1;
        for (size_t j = 0; j < entries.size() && found < 0; ++j) {
            const Opt& o = entries[j];
            if (o.heading || is_create_entry(o)) continue;
            // An empty field preselects the end-of-list entry if there is one, so Enter on a blank
            // line ends the list. Otherwise the entry equal to the stored text is taken, and
            // failing that the first plain entry.
            if (t.empty()) {
                if (is_end_list_entry(o)) found = static_cast<int>(j);
            } else if (!is_end_list_entry(o) &&
                       (lower(o.text) == t || (!o.value.empty() && lower(o.value) == t))) {
                // The stored value may be an entry's value rather than its
                // text: preselect that entry too, so that Enter keeps it.
                found = static_cast<int>(j);
            }
        }
        sel = found >= 0 ? found : classic::first_plain_entry(entries);
    }

    const Cell& c = cells[i];
    if (!c.pinned) {
        // Keeps the cell inside the visible height. With h = 500 and scroll = 0, a cell at y = 460
        // passes the limit of 435, so scroll becomes 48 and the cell stands at 412. Going back to
        // y = 30 gives -18, below 22, and scroll returns to 0.
        int h = area.y2 - area.y1 - footer_height;
        if (h > 0) {
            int r = c.y - scroll;
            if (r >= h - 65) {
                scroll = c.y - h + 88;
                r = c.y - scroll;
            }
            if (r < 22) scroll = std::max(0, c.y - 44);
        }
    }
}

void Editor::focus_first() {
    rebuild();
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].focusable()) {
            // The key is copied because focus takes it by reference and a rebuild of the cells
            // would destroy the original.
            std::string key = cells[i].key;
            focus(key);
            return;
        }
    }
}

void Editor::move_focus(int step) {
    int i = find_cell(cur_key);
    if (i < 0) {
        focus_first();
        return;
    }
    i += step;
    while (i >= 0 && i < static_cast<int>(cells.size())) {
        if (cells[i].focusable()) {
            std::string key = cells[i].key;
            focus(key);
            return;
        }
        i += step;
    }
    // Moving forward past the last focusable cell accepts the whole form; moving back past the
    // first one leaves the focus where it is.
    if (i >= static_cast<int>(cells.size()) && step > 0) accept();
}

void Editor::refresh() {
    list_changed();  // what another screen did may change a list
    // commit sets this flag when a cell's follow-up opened another screen. The step to the next
    // field is then made here, once this editor is refreshed, and made only once.
    if (!advance_pending) return;
    advance_pending = false;
    if (current()) move_focus(+1);
}

void Editor::config_changed() {
    std::string key = cur_key;
    rebuild();
    if (find_cell(key) >= 0)
        focus(key);
    else
        focus_first();
}

// ---- leaving -----------------------------------------------------------------------

void Editor::close_self() {
    if (!app) return;
    // Another screen may lie above this one when it closes, and pop would then take the wrong
    // screen.
    if (app->top_screen() == this)
        app->pop();
    else
        app->remove_screen(this);
}

void Editor::escape() {
    if (!dirty) {
        close_self();
        return;
    }
    app->confirm_leave("Quit without saving?", [this] { close_self(); });
}

void Editor::paint_back(Painter&, const plat::Rect&) {}
void Editor::paint_footer(Painter&, const plat::Rect&) {}
bool Editor::extra_key(const Key&) { return false; }

// ---- commit ---------------------------------------------------------------------------

bool Editor::commit(bool advance) {
    // Works in a fixed order: normalise the text, store it, rebuild the cells, run the cell's
    // follow-up, then move on. A false return means that the step to the next field was not made,
    // either because error says why or because a master is being created first.
    Cell* c = current();
    if (!c) {
        focus_first();
        return false;
    }
    std::string text = trim(to_utf8(edit));
    const std::string key = c->key;
    const int kind = c->kind;
    error.clear();

    switch (kind) {
    case classic::kNumber:
    case classic::kAmount: {
        classic::Normalised n =
            kind == classic::kAmount ? classic::normalise_amount(text) : classic::normalise_number(text);
        if (!n.ok) {
            error = n.text;
            return false;
        }
        text = n.text;
        break;
    }
    case classic::kDate: {
        classic::Normalised n = classic::normalise_date(text, app ? app->today : 0);
        if (!n.ok) {
            error = n.text;
            return false;
        }
        text = n.text;
        break;
    }
    case classic::kYesNo:
        text = classic::yes_no(text);
        break;
    case classic::kList:
    case classic::kListOrNew: {
        const std::vector<Opt>& entries = list_entries();
        c = current();  // a list source may not rebuild, but stay safe
        classic::ListOutcome o = classic::resolve_list(kind, text, entries, sel, fresh, sel_moved);
        if (o.action == classic::ListOutcome::Refuse) {
            error = o.text;
            return false;
        }
        if (o.action == classic::ListOutcome::Create) {
            std::string master = c ? c->master : std::string();
            // The commit stops here and the form for the new master takes over. The callback from
            // created_from_list later stores the name and moves on in place of this call.
            create_master(master, created_from_list(key));
            return false;
        }
        text = o.text;
        break;
    }
    default:
        break;
    }

    c = current();
    if (c && kind != classic::kReadOnly && c->store) {
        std::string before = c->text ? c->text() : std::string();
        // The function is copied before it runs, since storing may rebuild the cells and destroy
        // the one held by the cell. If it throws, its message becomes the error and the focus
        // stays on the field.
        std::function<void(const std::string&)> store = c->store;
        try {
            store(text);
        } catch (const std::exception& ex) {
            error = ex.what();
            return false;
        }
        // Confirming an unchanged value does not mark the form as changed, so Esc can still leave
        // without a question.
        if (text != before) dirty = true;
    }

    std::string group;
    bool end_list = false;
    std::function<void()> then;
    if ((c = current())) {
        group = c->group;
        end_list = c->end_list;
        then = c->then;
    }
    rebuild();

    if (then) {
        // Comparing the top screen before and after shows whether the follow-up opened or closed a
        // screen. If it did, the focus stays on this cell and the move is left to refresh, so the
        // next field is not entered behind the other screen.
        Screen* top = app ? app->top_screen() : nullptr;
        then();
        rebuild();
        Screen* now = app ? app->top_screen() : nullptr;
        if (now != top) {
            focus(key);
            advance_pending = advance;
            return true;
        }
    }
    if (!advance) {
        focus(key);
        return true;
    }
    if (find_cell(key) < 0) {
        focus_first();
        return true;
    }
    // Only a blank entry in a cell that can end a list leaves its group; any other commit goes to
    // the next focusable cell.
    if (!text.empty() || !end_list) {
        move_focus(+1);
        return true;
    }
    // Leaving a group: past the last cell of the committed cell's group.
    int start = find_cell(key);
    int last = start;
    // The loop runs to the end without stopping at the first other group, so last is the final
    // cell of the group wherever it stands. For cells of groups A, A, B, a blank in the first
    // moves to the third; with nothing focusable after the group, the form is accepted.
    for (int i = start + 1; i < static_cast<int>(cells.size()); ++i)
        if (cells[i].group == group) last = i;
    for (int i = last + 1; i < static_cast<int>(cells.size()); ++i) {
        if (cells[i].focusable()) {
            std::string next = cells[i].key;
            focus(next);
            return true;
        }
    }
    accept();
    return true;
}

// ---- creating masters from list cells ---------------------------------------------------

void Editor::create_master(const std::string& kind, std::function<void(const std::string&)> done) {
    if (!app) return;
    // Typed text is passed on as the name of the new master, so it need not be typed again. An
    // untouched field passes no name, because its text is the old value.
    std::string name = fresh ? std::string() : to_utf8(edit);
    classic::MasterHooks& hooks = classic::master_hooks();
    if (!hooks.make_form) {
        app->show_message("Masters cannot be created from here", true);
        return;
    }
    std::unique_ptr<Screen> form = hooks.make_form(*app, kind, 0, std::move(done), name);
    // A ledger made for a voucher's field goes under the group the field
    // asks for, not under whatever group the last ledger went.
    const auto* voucher = dynamic_cast<const classic::VoucherScreen*>(this);
    auto* ledger_form = dynamic_cast<FormEditor*>(form.get());
    if (kind == "ledger" && voucher && ledger_form && ledger_form->values.count("under")) {
        ledger_form->values["under"] = voucher->new_ledger_group(cur_key);
        if (ledger_form->on_change) ledger_form->on_change(*ledger_form, "under");
    }
    if (form) app->push(std::move(form));
}

std::function<void(const std::string&)> Editor::created_from_list(const std::string& key) {
    // Finishes the commit that create_master interrupted: store the name, run the follow-up, go to
    // the next field. It runs after the master form has done its work, so it finds the cell again
    // by key and needs this editor to be still alive.
    return [this, key](const std::string& name) {
        rebuild();
        int i = find_cell(key);
        if (i >= 0 && cells[i].store) {
            std::function<void(const std::string&)> store = cells[i].store;
            try {
                store(name);
                dirty = true;
                error.clear();  // the name refused before now exists
            } catch (const std::exception& ex) {
                error = ex.what();
            }
        }
        rebuild();
        focus(key);
        if (Cell* c = current(); c && c->then) {
            std::function<void()> then = c->then;
            then();
        }
        rebuild();
        move_focus(+1);
    };
}

std::function<void(const std::string&)> Editor::created_by_alt_c(const std::string& key) {
    // Unlike created_from_list, a refused name stops here: the error is shown and the focus stays
    // on the field, with no follow-up and no move.
    return [this, key](const std::string& name) {
        rebuild();
        int i = find_cell(key);
        if (i < 0 || !cells[i].store) {
            rebuild();
            focus(key);
            return;
        }
        std::function<void(const std::string&)> store = cells[i].store;
        try {
            store(name);
        } catch (const std::exception& ex) {
            error = ex.what();
            rebuild();
            focus(key);
            return;
        }
        dirty = true;
        error.clear();  // the name refused before now exists
        rebuild();
        focus(key);
        if (Cell* c = current(); c && c->then) {
            std::function<void()> then = c->then;
            then();
        }
        rebuild();
        // The follow-up may have removed the cell from the layout, so the focus moves on only if
        // the cell is still there to move from.
        if (find_cell(key) >= 0) {
            focus(key);
            move_focus(+1);
        }
    };
}
