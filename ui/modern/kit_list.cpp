// The list pop-up of the field kit: the choices of a list field narrowed by
// the typed filter, its create and End of List rows, its keys and clicks, and
// its drawing as the side panel or as a dropdown under the field.
#include <algorithm>
#include <numeric>
#include <string_view>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "ui/modern/kit.h"

namespace mui {

namespace {

// The filter as matching sees it: blanks at both ends dropped, lower case.
std::string folded_filter(const std::string& filter) { return lower(trim(filter)); }

// The filter's first place in the label, `at` (not 0), comes right after a
// space, "(" or "-".
bool begins_a_word(std::string_view label, std::size_t at) {
    const char before = label[at - 1];
    return before == ' ' || before == '(' || before == '-';
}

// The create row's caption: the label, the filter in quotes and the key.
std::string create_caption(const std::string& label, const std::string& filter, const char* gap) {
    std::string out = label;
    const std::string typed = trim(filter);
    if (!typed.empty()) out += "  \"" + typed + "\"";
    return out + gap + "(Alt+C)";
}

constexpr int kWorkTop = 52;  // the work area begins below the title bar

}  // namespace

bool Kit::offers_end(const Field& f) const { return f.end_row || f.panel; }

bool Kit::has_create_row(const Field& f) const { return !f.create_label.empty() && static_cast<bool>(f.create); }

int Kit::top_rows() const {
    if (focused < 0 || focused >= static_cast<int>(fields.size())) return 0;
    const Field& f = fields[focused];
    return (has_create_row(f) ? 1 : 0) + (offers_end(f) ? 1 : 0);
}

void Kit::keep_choices(Field& f) {
    if (f.shared_options)
        choices.kept = f.shared_options();
    else
        choices.kept = std::make_shared<const std::vector<Option>>(f.options ? f.options() : std::vector<Option>{});
    const std::vector<Option>& all = choices.all();
    choices.rows.clear();
    narrowed_.clear();
    // Every text goes into one buffer, lower-cased in one go: no string of
    // its own per choice.
    std::size_t bytes = 0;
    for (const Option& o : all) bytes += o.label.size() + o.hint.size() + o.keys.size();
    std::string text;
    text.reserve(bytes);
    kept_folded_.clear();
    kept_folded_.reserve(all.size());
    for (const Option& o : all) {
        kept_folded_.push_back({static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(o.label.size()),
                                static_cast<std::uint32_t>(o.hint.size()), static_cast<std::uint32_t>(o.keys.size())});
        text += o.label;
        text += o.hint;
        text += o.keys;
    }
    folded_text_ = lower(std::move(text));
    kept_for_ = &f;
    kept_need_ = -1;
    create_need_valid_ = false;
}

std::string_view Kit::folded_label(std::size_t i) const {
    const Folded& c = kept_folded_[i];
    return std::string_view(folded_text_).substr(c.at, c.label);
}

std::vector<Option> Kit::matches() {
    std::vector<std::uint32_t> rows;
    match_into(rows);
    std::vector<Option> out;
    out.reserve(rows.size());
    for (std::uint32_t i : rows) out.push_back(choices.all()[i]);
    return out;
}

void Kit::match_into(std::vector<std::uint32_t>& rows) {
    if (focused < 0 || focused >= static_cast<int>(fields.size())) {
        rows.clear();
        return;
    }
    Field& field = fields[focused];
    if (kept_for_ != &field) keep_choices(field);
    const std::string f = folded_filter(filter);
    // The matches of a shorter filter that this one begins with hold all of
    // this one's: search only them. Those of a filter it does not begin with
    // are of no use any more.
    while (!narrowed_.empty() && !f.starts_with(narrowed_.back().filter)) narrowed_.pop_back();
    if (f.empty()) {
        rows.resize(choices.all().size());
        std::iota(rows.begin(), rows.end(), std::uint32_t{0});
        return;
    }
    if (!narrowed_.empty() && narrowed_.back().filter == f) {
        rows = narrowed_.back().order;
        return;
    }
    const std::vector<std::uint32_t>* from = narrowed_.empty() ? nullptr : &narrowed_.back().rows;
    const std::size_t n = from ? from->size() : choices.all().size();
    std::vector<std::uint32_t> found, words, rest;
    found.reserve(n);
    rows.clear();
    const std::string_view text(folded_text_);
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t i = from ? (*from)[k] : static_cast<std::uint32_t>(k);
        const Folded& c = kept_folded_[i];
        const std::string_view label = text.substr(c.at, c.label);
        const std::string_view keys = text.substr(c.at + c.label + c.hint, c.keys);
        // Labels or keys that begin with the filter come first, in the
        // source's order; then those where it begins a word of the label;
        // then those holding it anywhere.
        const std::size_t at = label.find(f);
        if (at == 0)
            rows.push_back(i);
        else if (at != std::string_view::npos && begins_a_word(label, at))
            words.push_back(i);
        else if (keys.starts_with(f))
            rows.push_back(i);
        else if (at != std::string_view::npos || text.substr(c.at + c.label, c.hint).find(f) != std::string_view::npos ||
                 keys.find(f) != std::string_view::npos)
            rest.push_back(i);
        else
            continue;
        found.push_back(i);
    }
    rows.insert(rows.end(), words.begin(), words.end());
    rows.insert(rows.end(), rest.begin(), rest.end());
    narrowed_.push_back({f, std::move(found), rows});
}

void Kit::open_list() {
    if (focused < 0 || focused >= static_cast<int>(fields.size())) return;
    Field& f = fields[focused];
    // A new opening asks the source again; while the list stays open the
    // kept choices are filtered anew.
    if (!list_open) kept_for_ = nullptr;
    list_open = true;
    highlight = 0;
    list_scroll = 0;
    match_into(choices.rows);
    const int top = top_rows();
    if (filter.empty()) {
        for (std::size_t i = 0; i < choices.size(); ++i) {
            if (choices[i].label != f.text) continue;
            highlight = top + static_cast<int>(i);
            return;
        }
    }
    if (filter.empty() && trim(f.text).empty() && f.end_first && offers_end(f)) {
        highlight = top - 1;
        return;
    }
    highlight = choices.empty() ? std::max(top - 1, 0) : top;
}

void Kit::pick(const Option& choice) {
    if (focused < 0 || focused >= static_cast<int>(fields.size())) return;
    Field& f = fields[focused];
    const Option taken = choice;  // the choice may live in `choices`
    f.text = taken.label;
    f.id = taken.id;
    filter.clear();
    list_open = false;
    change(f);
    if (f.relayout) {
        relayout_now = true;
        if (app && app->window) app->window->invalidate();
    } else {
        move_focus(1);
    }
}

void Kit::create_from_filter(Field& f) {
    const std::string typed = trim(filter);
    list_open = false;
    filter.clear();
    auto action = f.create;  // a copy: the action may rebuild the fields
    if (action) action(typed);
}

void Kit::end_list(Field& f, bool take_filter) {
    const std::string typed = trim(filter);
    if (take_filter && f.kind == FK_LIST_NEW && !typed.empty()) {
        f.text = typed;
        f.id = 0;
        change(f);
    }
    filter.clear();
    list_open = false;
    move_focus(1);
}

bool Kit::open_record(Field& f) {
    if (!f.open) return false;
    std::int64_t id = f.id;
    const int choice = highlight - top_rows();
    if (list_open && choice >= 0 && choice < static_cast<int>(choices.size()) && choices[choice].id != 0)
        id = choices[choice].id;
    if (id == 0) return false;
    list_open = false;
    filter.clear();
    auto action = f.open;
    action(id);
    return true;
}

void Kit::list_enter(Field& f, bool tab) {
    const int top = top_rows();
    const bool create_row = has_create_row(f);
    const int choice = highlight - top;
    if (create_row && highlight == 0) {
        if (tab)
            move_focus(1);
        else
            create_from_filter(f);
    } else if (offers_end(f) && highlight == top - 1) {
        end_list(f, true);
    } else if (choice >= 0 && choice < static_cast<int>(choices.size())) {
        pick(choices[choice]);
    } else {
        move_focus(1);
    }
}

void Kit::list_backspace(Field& f) {
    if (!filter.empty()) {
        filter.erase(utf8_boundary(filter, filter.size() - 1));
        open_list();
        return;
    }
    if ((f.text.empty() || fresh) && focused > 0) {
        const int before = focused;
        move_focus(-1);
        if (focused != before) return;
    }
    if (f.kind == FK_LIST_NEW && (!f.text.empty() || f.id != 0)) {
        f.text.clear();
        f.id = 0;
        change(f);
    }
    open_list();
}

bool Kit::list_key(Field& f, const Key& k) {
    const bool plain = !k.ctrl && !k.alt;
    const int total = top_rows() + static_cast<int>(choices.size());
    if (k.vk == 0) return false;  // typed characters go to the filter through type_text
    switch (k.vk) {
    case plat::VK_DOWN:
        if (!plain) return false;
        if (!list_open)
            open_list();
        else if (total > 0)
            highlight = (highlight + 1) % total;
        return true;
    case plat::VK_UP:
        if (!plain || !list_open) return false;
        if (total > 0) highlight = (highlight - 1 + total) % total;
        return true;
    case plat::VK_PRIOR:
        if (!plain || !list_open) return false;
        highlight = std::max(highlight - 10, 0);
        return true;
    case plat::VK_NEXT:
        if (!plain || !list_open) return false;
        highlight = std::max(std::min(highlight + 10, total - 1), 0);
        return true;
    case plat::VK_ESCAPE:
        if (!plain || !list_open) return false;
        list_open = false;
        filter.clear();
        return true;
    case plat::VK_RETURN:
        if (k.ctrl && !k.alt) return open_record(f);
        if (!plain) return false;
        if (list_open)
            list_enter(f, false);
        else
            move_focus(1);
        return true;
    case plat::VK_TAB:
        if (!plain) return false;
        if (list_open)
            list_enter(f, true);
        else
            move_focus(k.shift ? -1 : 1);
        return true;
    case 'C':
        if (!k.alt || k.ctrl || !f.create) return false;
        create_from_filter(f);
        return true;
    case plat::VK_BACK:
        if (!plain) return false;
        list_backspace(f);
        return true;
    default:
        return false;
    }
}

void Kit::list_click(int y) {
    Field& f = fields[focused];
    const int top = list_box[1];
    if (y < top + list_head || row_h <= 0) return;
    const int row = (y - top - list_head) / row_h + list_scroll;
    const int above = top_rows();
    const int choice = row - above;
    if (row == 0 && has_create_row(f)) {
        create_from_filter(f);
    } else if (offers_end(f) && row == above - 1) {
        end_list(f, false);
    } else if (choice >= 0 && choice < static_cast<int>(choices.size())) {
        pick(choices[choice]);
    }
}

// ---- drawing ----------------------------------------------------------------

namespace {

// Keeps the highlighted row among the `visible` rows, then keeps the scroll
// within the rows there are.
void scroll_to_highlight(int highlight, int total, int visible, int& scroll) {
    if (highlight < scroll) scroll = highlight;
    if (highlight >= scroll + visible) scroll = highlight - visible + 1;
    scroll = std::clamp(scroll, 0, std::max(0, total - visible));
}

// Width kept at the right of a row for the hint.
int hint_width(Painter& p, const Option& o, int pw) {
    return o.hint.empty() ? 0 : std::min(pw / 2, p.text_width(o.hint, 2) + 8);
}

// Indexes of at most `most` of the options with the largest `size`, in no
// set order (every one when there are no more).
template <class Size>
std::vector<std::size_t> longest(const std::vector<Option>& all, std::size_t most, Size size) {
    std::vector<std::size_t> out(all.size());
    std::iota(out.begin(), out.end(), std::size_t{0});
    if (out.size() <= most) return out;
    std::nth_element(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(most), out.end(),
                     [&](std::size_t a, std::size_t b) { return size(all[a]) > size(all[b]); });
    out.resize(most);
    return out;
}

// The panel's title: the field's list title, else "List of" its label.
std::string panel_title(const Field& f) {
    return !f.list_title.empty() ? f.list_title : !f.label.empty() ? "List of " + f.label : "List";
}

}  // namespace

int Kit::list_need(Painter& p, const Field& f) {
    // Text widths follow the byte counts closely enough that the few dozen
    // longest choices hold the widest; the highlighted row is drawn
    // semibold, so labels are measured so.
    constexpr std::size_t kMeasured = 48, kMeasuredHints = 12;
    if (kept_need_ < 0) {
        const std::vector<Option>& all = choices.all();
        int need = p.text_width("End of List", 3) + 28;
        if (f.panel) need = std::max(need, p.text_width(panel_title(f), 1) + 24);
        const auto row_need = [&p](const Option& o) {
            const int hint = o.hint.empty() ? 0 : p.text_width(o.hint, 2) + 8;
            // The hint may take half the row at most.
            return std::max(p.text_width(o.label, 1) + hint + 36, 2 * hint + 28);
        };
        const auto both = [](const Option& o) { return o.label.size() + o.hint.size(); };
        const auto hint_only = [](const Option& o) { return o.hint.size(); };
        for (std::size_t i : longest(all, kMeasured, both)) need = std::max(need, row_need(all[i]));
        for (std::size_t i : longest(all, kMeasuredHints, hint_only)) need = std::max(need, row_need(all[i]));
        kept_need_ = need;
    }
    int need = kept_need_;
    if (has_create_row(f)) {
        if (!create_need_valid_ || create_need_filter_ != filter) {
            create_need_ = f.panel ? p.text_width(create_caption("+ Create", filter, "   "), 3) + 28
                                   : p.text_width(create_caption("+ " + f.create_label, filter, "  "), 1) + 28;
            create_need_filter_ = filter;
            create_need_valid_ = true;
        }
        need = std::max(need, create_need_);
    }
    return need;
}

void Kit::draw_list(Painter& p) {
    if (!list_open || focused < 0 || focused >= static_cast<int>(fields.size())) return;
    const Field& f = fields[focused];
    if (!f.shown) return;
    if (f.panel)
        draw_panel(p, f);
    else
        draw_dropdown(p, f);
}

void Kit::draw_panel(Painter& p, const Field& f) {
    const int W = app ? app->content_w : 0, H = app ? app->content_h : 0;
    const int R = app && app->clip_w != 0 ? app->clip_w : W;
    // As wide as its widest choice needs (not narrower than the field lists
    // have always been), within the page: past that a choice is shortened.
    const int pw = std::clamp(list_need(p, f), std::min(280, R), std::max(R - 24, 0));
    const int L = R - pw;
    list_box[0] = L;
    list_box[1] = kWorkTop;
    list_box[2] = R;
    list_box[3] = kWorkTop + H;
    list_head = 34;
    row_h = 26;
    p.fill(L - 3, kWorkTop, 3, H, theme::shadow);
    p.fill(L, kWorkTop, pw, H, theme::panel);
    p.fill(L, kWorkTop, pw, 30, theme::accent_hot);
    const std::string title = panel_title(f);
    p.text(L + 12, kWorkTop, pw - 24, 30, title, rgb(255, 255, 255), 1, 'l');
    const std::string typed = trim(filter);
    if (!typed.empty()) p.text(L + 12, kWorkTop, pw - 24, 30, "\"" + typed + "\"", rgb(245, 181, 68), 3, 'r');

    const int top = top_rows();
    const int total = top + static_cast<int>(choices.size());
    const int visible = std::max((H - 34 - 8) / 26, 1);
    scroll_to_highlight(highlight, total, visible, list_scroll);
    const bool create_row = has_create_row(f);
    for (int i = 0; i < visible && list_scroll + i < total; ++i) {
        const int y = kWorkTop + 34 + 26 * i, r = list_scroll + i;
        const bool lit = r == highlight;
        const bool under = mouse_x >= L + 2 && mouse_x < R - 2 && mouse_y >= y && mouse_y < y + 26;
        if (under || lit) p.fill(L + 2, y, pw - 4, 26, under && !lit ? theme::hover : theme::selection);
        if (create_row && r == 0) {
            p.text(L + 14, y, pw - 28, 26, create_caption("+ Create", filter, "   "),
                   lit ? theme::selection_text : theme::accent_hot, 3, 'l');
        } else if (r == top - 1) {
            p.text(L + 14, y, pw - 28, 26, "End of List", lit ? theme::selection_text : theme::muted, 3, 'l');
        } else {
            const Option& o = choices[static_cast<std::size_t>(r - top)];
            const int t = hint_width(p, o, pw);
            p.text(L + 14, y, pw - t - 28, 26, o.label, lit ? theme::selection_text : theme::text, 0, 'l');
            if (t > 0) p.text(R - t - 12, y, t, 26, o.hint, lit ? theme::selection_hint : theme::muted, 2, 'r');
        }
    }
    if (choices.empty()) p.text(L + 14, kWorkTop + 34 + 26 * top, pw - 28, 26, "(no match)", theme::faint, 5, 'l');
}

void Kit::draw_dropdown(Painter& p, const Field& f) {
    const int H = app ? app->content_h : 0;
    list_head = 4;
    row_h = 30;
    const int top = top_rows();
    const int total = top + static_cast<int>(choices.size());
    const int rows = std::max(std::min(total, 8), 1);
    const int ph = 30 * rows + 8;
    // As wide as the field, or as its widest choice needs, within the page:
    // moved left when it would run past the page's right edge.
    const int R = app && app->clip_w != 0 ? app->clip_w : app ? app->content_w : f.box[0] + 300;
    const int pw = std::min(std::max({f.box[2] - f.box[0], 300, list_need(p, f)}), std::max(R - 16, 0));
    const int L = std::max(std::min(f.box[0], R - 8 - pw), 0);
    int T = f.box[3] + 4;
    if (T + ph > kWorkTop + H) T = f.box[1] - 4 - ph;
    list_box[0] = L;
    list_box[1] = T;
    list_box[2] = L + pw;
    list_box[3] = T + ph;
    p.round_rect(L + 2, T + 3, pw, ph, 8, theme::shadow);
    p.round_rect(L, T, pw, ph, 8, theme::card, theme::border);
    scroll_to_highlight(highlight, total, rows, list_scroll);
    const bool create_row = has_create_row(f);
    for (int i = 0; i < rows && list_scroll + i < total; ++i) {
        const int y = T + 4 + 30 * i, r = list_scroll + i;
        const bool lit = r == highlight;
        if (lit) p.round_rect(L + 4, y, pw - 8, 30, 5, theme::hover);
        if (create_row && r == 0) {
            p.text(L + 14, y, pw - 28, 30, create_caption("+ " + f.create_label, filter, "  "), theme::accent, 1, 'l');
        } else if (offers_end(f) && r == top - 1) {
            p.text(L + 14, y, pw - 28, 30, "End of List", theme::muted, 3, 'l');
        } else {
            const Option& o = choices[static_cast<std::size_t>(r - top)];
            const int t = hint_width(p, o, pw);
            p.text(L + 14, y, pw - t - 28, 30, o.label, theme::text, lit ? 1 : 0, 'l');
            if (t > 0) p.text(L + pw - t - 14, y, t, 30, o.hint, theme::muted, 2, 'r');
        }
    }
    if (choices.empty() && top == 0) p.text(L + 14, T + 4, pw - 28, 30, "No match", theme::faint, 5, 'l');
}

}  // namespace mui
