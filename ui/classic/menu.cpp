// MenuScreen: rows, hot keys, search, the page / pop-up / home layouts and
// clicks; draw_menu_row; and the three builders make_menu, open_submenu and
// pick_list that every keyboard menu is made with.
#include "ui/classic/menu.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "app/utf16.h"
#include "foundation/text.h"
#include "ui/classic/gateway.h"

namespace {

// Lays out keyboard menus and turns keys and clicks into row actions. The builders at the end fill
// a MenuScreen with rows; keys and clicks find a row and run it through activate. Painting picks
// the layout from what lies below on the screen stack: a card beside the information panel when
// the chain of menus leads down to the Gateway, otherwise a page or pop-up. It also stores the
// positions that click reads, so drawing and hit testing must agree. Searchable lists keep their
// full set in all_items and rebuild items as the search text changes.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Colour of a selected row's hot-key letter.
constexpr std::uint32_t kHotOnSelect = rgb(255, 201, 74);
// Shadow of a pop-up card.
constexpr std::uint32_t kPopupShadow = rgb(5, 10, 20);

}  // namespace

// ---- hot keys and rows -----------------------------------------------------------

char pick_hotkey(const std::string& label, std::string& used) {
    // The first ASCII letter not yet in used wins: after "Sales" has taken S, "Stock" gets t. The
    // letter is returned as written but remembered in lower case, so S and s count as one. When
    // none is free the result is 0, meaning no hot key.
    for (char c : label) {
        if (!is_ascii_letter(c)) continue;
        const char l = lower_ascii(c);
        if (used.find(l) != std::string::npos) continue;
        used.push_back(l);
        return c;
    }
    return 0;
}

void draw_menu_row(Painter& p, int x, int y, int w, const MenuItem& row, char hotkey, bool selected) {
    if (selected) p.round_rect(x + 10, y + 1, w - 20, 24, 7, theme_accent);
    const std::uint32_t colour = selected ? rgb(255, 255, 255) : theme_text;
    p.text(x + 34, y, w - 56, 26, row.label, colour, 0, 'l');
    if (hotkey == 0) return;
    const std::string low = lower(row.label);
    // The position found in the lowered label is applied to the original one, which relies on
    // lower() keeping bytes in their places.
    const std::size_t at = low.find(lower_ascii(hotkey));
    if (at == std::string::npos) return;
    // The width of the text before the letter, measured in the label's own font 0, puts the
    // highlighted letter over the plain one.
    const int dx = p.text_width(std::string_view(row.label).substr(0, at), 0);
    p.text(x + 34 + dx, y, 14, 26, row.label.substr(at, 1), selected ? kHotOnSelect : theme_accent, 1, 'l');
}

int next_selectable(const std::vector<MenuItem>& rows, int from, int step) {
    const int n = static_cast<int>(rows.size());
    int i = from;
    for (int tries = 0; tries < n; ++tries) {
        // The double remainder wraps in both directions: with 5 rows, going up from 0 gives (-1 %
        // 5 + 5) % 5 = 4. An empty list does not enter the loop, so there is no division by zero,
        // and a list of headings alone returns from unchanged.
        i = ((i + step) % n + n) % n;
        if (!rows[i].heading) return i;
    }
    return from;
}

// ---- MenuScreen ------------------------------------------------------------------

bool MenuScreen::under_home() {
    if (popup || !app) return false;
    auto& st = app->screens;
    // Starts at 1 because the lowest screen has nothing beneath it. A menu below is asked the same
    // question, so each call looks one screen further down until a Gateway, a pop-up or another
    // kind of screen settles it.
    for (std::size_t i = 1; i < st.size(); ++i) {
        if (st[i].get() != this) continue;
        Screen* below = st[i - 1].get();
        if (dynamic_cast<Gateway*>(below)) return true;
        if (auto* m = dynamic_cast<MenuScreen*>(below)) return m->under_home();
        return false;
    }
    return false;
}

std::string MenuScreen::title() {
    if (under_home()) {
        auto& st = app->screens;
        // The screen below supplies its own title, path included, so a menu B opened from a menu A
        // shows A's whole path followed by "  >  B".
        for (std::size_t i = 1; i < st.size(); ++i)
            if (st[i].get() == this) return st[i - 1]->title() + "  >  " + title_text;
    }
    return title_text;
}

std::vector<KeyButton> MenuScreen::bottom_keys() {
    KeyButton back;
    back.key = "Esc";
    back.caption = "Back";
    back.vk = plat::VK_ESCAPE;
    return {back};
}

void MenuScreen::activate(int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    if (items[index].heading) return;
    // The action is copied out of the row first, because running it may close this menu or rebuild
    // items, which would destroy the function while it executes.
    std::function<void()> action = items[index].action;
    if (action) action();
}

void MenuScreen::refilter() {
    // The search line is put back as row 0 and the matches follow in their original order. An
    // empty search matches all rows that are not headings.
    items.clear();
    MenuItem line;
    line.label = search;
    line.heading = true;
    // For a heading, hotkey holds a marker that tells paint_page how to draw it; hot_key_search
    // skips headings, so the marker is not taken for a key.
    line.hotkey = kHeadingSearch;
    items.push_back(line);
    const std::string needle = lower(search);
    for (const MenuItem& m : all_items) {
        if (m.heading) continue;
        if (needle.empty() || lower(m.label).find(needle) != std::string::npos) items.push_back(m);
    }
    // Keeps the search line in view while the matches scroll beneath it.
    pinned = 1;
    // Selects the first match. Without one the selection rests on the search line, where Enter
    // does nothing.
    current = items.size() > 1 ? 1 : 0;
}

void MenuScreen::move(int step) { current = next_selectable(items, current, step); }

bool MenuScreen::hot_key_search(char16_t c) {
    const char16_t lc = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    // First pass: a matching hot key selects its row and runs it at once.
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const MenuItem& m = items[i];
        if (m.heading || m.hotkey == 0) continue;
        if (static_cast<char16_t>(static_cast<unsigned char>(lower_ascii(m.hotkey))) == lc) {
            current = i;
            activate(i);
            return true;
        }
    }
    // Second pass: a matching first character only moves the selection. After open_submenu gives
    // "GSTR-1" the key 1, pressing G lands on the first label starting with G without opening it,
    // unless G is a hot key.
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const MenuItem& m = items[i];
        if (m.heading || m.label.empty()) continue;
        if (static_cast<char16_t>(static_cast<unsigned char>(lower_ascii(m.label[0]))) == lc) {
            current = i;
            return true;
        }
    }
    // Unmatched characters count as handled too, so they do not pass on to another handler.
    return true;
}

bool MenuScreen::key(const Key& k) {
    if (k.ch != 0) {
        // In a searchable list a printable character extends the search and does not act as a hot
        // key.
        if (k.ch >= 32 && searchable) {
            search += to_utf8(std::u16string(1, k.ch));
            refilter();
            return true;
        }
        if (k.ch >= 128) return true;
        return hot_key_search(k.ch);
    }
    const bool any_selectable = std::any_of(items.begin(), items.end(), [](const MenuItem& m) { return !m.heading; });
    switch (k.vk) {
    case plat::VK_BACK:
        if (!searchable || !plain(k)) return false;
        if (!search.empty()) {
            // Goes through UTF-16 so that Backspace removes an accented letter such as "é" whole,
            // not just one of its two UTF-8 bytes.
            std::u16string w = to_wide(search);
            w.pop_back();
            search = to_utf8(w);
            refilter();
        }
        return true;
    case plat::VK_DOWN:
    case plat::VK_UP:
        if (!plain(k)) return false;
        // A searchable list with fewer than two items holds only the search line, so there is
        // nowhere to move.
        if (any_selectable && (!searchable || items.size() >= 2)) move(k.vk == plat::VK_DOWN ? 1 : -1);
        return true;
    case plat::VK_RETURN:
        if (!plain(k)) return false;
        if (searchable) {
            if (current >= 1 && current < static_cast<int>(items.size())) activate(current);
        } else if (any_selectable) {
            activate(current);
        }
        return true;
    case plat::VK_ESCAPE:
        if (!plain(k)) return false;
        // The pop may destroy this menu, so nothing after it touches a member.
        app->pop();
        return true;
    case 'Q':
        if (!k.ctrl || k.alt) return false;
        app->pop();
        return true;
    default: return false;
    }
}

bool MenuScreen::click(int x, int y) {
    int found = -1;
    // paint_page records a rectangle for each selectable row it draws. The home card records none,
    // so its rows are worked out again from panel_x and panel_y.
    if (!hits.empty()) {
        for (const RowRect& r : hits)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                found = r.index;
                break;
            }
    } else if (panel_x >= 0 && under_home()) {
        if (x < panel_x) return false;
        // The offset of 36 and the steps of home_row_height repeat those in paint_home; changing
        // one without the other would make clicks hit the wrong row.
        int y0 = panel_y + 36;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const int h = home_row_height(items[i]);
            if (!items[i].heading && y >= y0 && y < y0 + 26) {
                found = i;
                break;
            }
            y0 += h;
        }
    }
    if (found < 0) return false;
    // The selection is set before activate, since the action may close this menu.
    current = found;
    activate(found);
    return true;
}

void MenuScreen::paint(Painter& p, const plat::Rect& rc) {
    if (under_home()) {
        paint_home(p, rc);
    } else {
        // Marks that no home card is on screen, so click cannot use a position left from an
        // earlier paint.
        panel_x = -1;
        paint_page(p, rc);
    }
}

void MenuScreen::paint_home(Painter& p, const plat::Rect& rc) {
    hits.clear();
    const int L = rc.x1, T = rc.y1, W = rc.width(), H = rc.height();
    p.fill(L, T, W, H, theme_page);
    const int lw = W * 65 / 100, rw = W - lw;
    int cw = 340;
    bool any = false;
    for (const MenuItem& m : items)
        if (!m.heading) {
            any = true;
            cw = std::max(cw, p.text_width(m.label, 0) + 80);
        }
    // The card keeps 12 pixels free on each side of its column. With W = 1000 the column is 350
    // wide, so the card is at most 326.
    cw = any ? std::min(cw, rw - 24) : std::min(rw - 24, 340);
    // The 50 covers the 36 pixels above the first row and 14 below the last.
    int ch = 50;
    for (const MenuItem& m : items) ch += home_row_height(m);
    const int cx = L + lw + (rw - cw) / 2;
    // Centres the card while that leaves more than 10 pixels above it, and otherwise pins it 10
    // pixels from the top.
    const int cy = H - ch > 21 ? T + (H - ch) / 2 : T + 10;
    panel_x = cx;
    panel_y = cy;
    if (lw > 275) gateway_info_panel(p, *app, L + 20, lw - 36, T + 16);
    draw_menu_card(p, cx, cy, cw, ch, title_text);
    int y = cy + 36;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const MenuItem& m = items[i];
        if (!m.heading) draw_menu_row(p, cx, y, cw, m, m.hotkey, i == current);
        else if (!m.label.empty()) draw_menu_heading(p, cx, y, cw, m);
        y += home_row_height(m);
    }
    // A note handed to the menu (the GST Reports one) stands under the card.
    y = cy + ch + 16;
    for (const std::string& note : notes) {
        // Notes marked "[upgrade]" are left out here; paint_page is the layout that shows them.
        if (note.rfind("[upgrade]", 0) == 0) continue;
        y += 18 * p.wrap_text(cx + 8, y, cw - 16, 18, 3, note, theme_muted, 2);
    }
}

void MenuScreen::paint_page(Painter& p, const plat::Rect& rc) {
    hits.clear();
    const int L = rc.x1, T = rc.y1, R = rc.x2, B = rc.y2;
    const int W = R - L, H = B - T;
    if (popup) p.shade(L, T, R, B);
    else p.fill(L, T, W, H, theme_page);

    const bool any_cols = std::any_of(items.begin(), items.end(), [](const MenuItem& m) { return !m.cols.empty(); });
    const int h = any_cols ? 38 : 40;
    // The card is at least 420 wide, so the 360 of make_menu and the 380 of open_submenu act only
    // as smaller wishes. Long labels widen it, up to 30 pixels from each edge of the page.
    int cw = std::max(width, 420);
    for (const MenuItem& m : items)
        if (!m.heading) cw = std::max(cw, p.text_width(m.label, 0) + 100);
    cw = std::min(cw, W - 60);

    // Rows that fit once 140 pixels are set aside, but at least 4: with H = 740 and h = 40 that is
    // 15.
    const int fit = std::max((H - 140) / h, 4);
    const int n = static_cast<int>(items.size());
    const int pn = std::min(pinned, n);
    const int v = std::max(fit - pn, 1);
    const bool scrolls = n > fit;
    int held = n;
    if (scrolls) {
        int t = top;
        // Moves the window just far enough to show the selection. With 30 rows, 1 pinned and 15
        // fitting, v is 14; selecting row 20 from top 1 gives 20 - 14 + 1 = 7, so rows 7 to 20
        // show.
        if (current < pn) t = pn;
        else if (current < t) t = current;
        else if (current >= t + v) t = current - v + 1;
        // The first limit avoids blank space after the last row. The second comes last so that the
        // window cannot slide over the pinned rows.
        t = std::min(t, n - v);
        t = std::max(t, pn);
        top = t;
        held = pn + v;
    } else {
        top = pn;
    }

    // The 86 is the 62 pixels above the first row plus 24 below the last.
    const int ch = h * held + 86;
    const int cx = L + (W - cw) / 2;
    const int cy = popup ? T + std::max((H - ch) / 2 - 20, 20) : T + 24;
    p.round_rect(cx + 2, cy + 4, cw, ch, 12, popup ? kPopupShadow : theme_shadow);
    p.round_rect(cx, cy, cw, ch, 12, theme_card, theme_border);
    p.text(cx + 24, cy + 16, cw - 48, 30, title_text, theme_text, 6, 'l');

    int y = cy + 62;
    for (int i = 0; i < n; ++i) {
        // Pinned rows are drawn whatever the scroll position; other rows only when the list fits
        // or they lie within the window.
        if (!(i < pn || !scrolls || (i >= top && i < top + v))) continue;
        const MenuItem& m = items[i];
        if (m.heading && m.hotkey == kHeadingSearch) {
            p.round_rect(cx + 16, y + 3, cw - 32, h - 6, 6, theme_card, theme_accent_light);
            if (search.empty()) p.text(cx + 30, y, cw - 60, h, "Type to search", theme_faint, 0, 'l');
            else p.text(cx + 30, y, cw - 60, h, search + "|", theme_text, 0, 'l');
            y += h;
        } else if (m.heading && m.hotkey == kHeadingFolder) {
            p.text(cx + 24, y, cw - 200, h, "Data folder:  " + m.label, theme_muted, 2, 'l');
            p.text(cx + cw - 180, y, 156, h, "Alt+P to change", theme_faint, 2, 'r');
            y += h;
        } else if (!m.cols.empty()) {
            const bool sel = i == current && !m.heading;
            if (sel) p.round_rect(cx + 12, y + 2, cw - 24, h - 4, 6, theme_accent);
            if (m.heading) p.fill(cx + 12, y + h - 2, cw - 24, 1, theme_border);
            const int k = static_cast<int>(m.cols.size());
            // Without given weights the first column is twice as wide as the others: three columns
            // in 400 pixels get 200, 100 and 100.
            auto weight = [&](int j) {
                if (j < static_cast<int>(col_weights.size())) return col_weights[j];
                return j == 0 ? 2 : 1;
            };
            int sum = 0;
            for (int j = 0; j < k; ++j) sum += weight(j);
            int x = cx + 24;
            for (int j = 0; j < k; ++j) {
                const int wj = (cw - 48) * weight(j) / std::max(sum, 1);
                const std::uint32_t colour = m.heading ? theme_muted : (sel ? rgb(255, 255, 255) : theme_text);
                const int font = m.heading ? 3 : (j == 0 ? 1 : 2);
                p.text(x, y, wj - 8, h, m.cols[j], colour, font, j == k - 1 ? 'r' : 'l');
                x += wj;
            }
            // Headings get no rectangle, so a click on one finds no row.
            if (!m.heading) hits.push_back({cx + 12, y, cx + cw - 12, y + h, i});
            y += h;
        } else if (m.heading) {
            if (!m.label.empty()) {
                p.text(cx + 24, y + 8, cw - 48, h - 8, m.label, theme_muted, 3, 'l');
                y += h;
            } else {
                // An empty heading serves as a gap a third of a row high.
                y += h / 3;
            }
        } else {
            const bool sel = i == current;
            if (sel) p.round_rect(cx + 12, y + 2, cw - 24, h - 4, 6, theme_accent);
            const std::uint32_t colour = sel ? rgb(255, 255, 255) : (m.style == 'r' ? theme_accent : theme_text);
            p.text(cx + 30, y, cw - 60, h, m.label, colour, m.style == 'r' ? 1 : 0, 'l');
            hits.push_back({cx + 12, y, cx + cw - 12, y + h, i});
            y += h;
        }
    }
    for (const std::string& note : notes)
        if (note.rfind("[upgrade]", 0) == 0) {
            // Cuts the nine characters of "[upgrade]" and the one after it. Only the first such
            // note is shown, because the loop ends here.
            p.text(cx, cy + ch + 10, cw, 20, note.size() > 10 ? note.substr(10) : std::string(), theme_muted, 2, 'l');
            break;
        }
}

// ---- builders ---------------------------------------------------------------------

namespace classic {

std::unique_ptr<MenuScreen> make_menu(const std::string& title, const MenuRows& rows, bool popup) {
    auto m = std::make_unique<MenuScreen>();
    m->width = 360;
    m->panel_x = -1;
    m->title_text = title;
    m->popup = popup;
    // Shared by all rows of the menu, so no two of them are given the same letter.
    std::string used;
    for (const auto& [label, action] : rows) {
        MenuItem item;
        item.label = label;
        item.action = action;
        // A leading "#" makes the row a heading, drops the sign from its label and uses up no hot
        // key.
        if (!label.empty() && label[0] == '#') {
            item.label = label.substr(1);
            item.heading = true;
        } else {
            item.hotkey = pick_hotkey(label, used);
        }
        m->items.push_back(std::move(item));
    }
    m->current = 0;
    // Starts on the first row that can be chosen; a menu of headings alone stays at 0.
    for (int i = 0; i < static_cast<int>(m->items.size()); ++i)
        if (!m->items[i].heading) {
            m->current = i;
            break;
        }
    return m;
}

void open_submenu(App& app, const std::string& title, const MenuRows& rows, const std::vector<std::string>& notes) {
    auto m = make_menu(title, rows, false);
    m->width = 380;
    m->notes = notes;
    for (MenuItem& item : m->items) {
        if (item.heading) continue;
        // These digits replace the letters that make_menu assigned. The test is on the start of
        // the label, so a longer one such as "GSTR-1 Summary" gets 1 as well.
        if (item.label.rfind("GSTR-1", 0) == 0) item.hotkey = '1';
        else if (item.label.rfind("GSTR-3B", 0) == 0) item.hotkey = '3';
        else if (item.label.rfind("CMP-08", 0) == 0) item.hotkey = '8';
    }
    app.push(std::move(m));
}

std::unique_ptr<MenuScreen> pick_list(const std::string& title, const MenuRows& rows) {
    auto m = std::make_unique<MenuScreen>();
    m->title_text = title;
    m->popup = true;
    m->searchable = true;
    m->width = 420;
    m->panel_x = -1;
    // Rows go into all_items without hot keys, since typed characters feed the search here. A
    // leading "#" has no special meaning in this builder.
    for (const auto& [label, action] : rows) {
        MenuItem item;
        item.label = label;
        item.action = action;
        m->all_items.push_back(std::move(item));
    }
    // Must follow the filling of all_items: it builds the visible rows, pins the search line and
    // selects the first match.
    m->refilter();
    return m;
}

}  // namespace classic
