// The Modern screen base: the card chrome and view banner around a screen's
// own drawing, the order in which a key goes to the field, the screen, the
// entry keys and the way back, the armed Save, hover and wheel.
#include "ui/modern/screen.h"

#include <algorithm>
#include <cstdlib>

#include "app/app.h"
#include "app/joins.h"
#include "app/painter.h"
#include "app/theme.h"
#include "ui/modern/factory.h"
#include "platform/keys.h"

namespace mui {

namespace {

const char* const kViewBanner = "Viewing - press E or Enter to edit";

bool plain(const Key& k) { return !k.ctrl && !k.alt; }

}  // namespace

plat::Rect MScreen::popup_rect() const {
    const int work_w = app ? app->content_w : 1084;
    const int work_h = app ? app->content_h : 690;
    const int width = std::min(popup_w, work_w - 40);
    const int height = std::min(popup_h, work_h - 30);
    const int left = (work_w - width) / 2;
    const int top = std::max((work_h - height) / 2 - 10, 14);
    return {left, top, left + width, top + height};
}

plat::Rect MScreen::card_rect(const plat::Rect& rc) const {
    plat::Rect card = popup_rect();
    card.y1 += rc.y1;
    card.y2 += rc.y1;
    return card;
}

bool MScreen::save_key(const Key& k) {
    if (k.ch != 0 || !k.ctrl || k.alt || (k.vk != 'S' && k.vk != 'A')) return false;
    kit.commit();
    if (save) save();
    return true;
}

void MScreen::clear_paint_marks() {
    kit.targets.clear();
    for (Field& f : kit.fields) f.shown = false;
}

void MScreen::paint(Painter& p, const plat::Rect& rc) {
    kit.app = app;
    clear_paint_marks();
    kit.armed = save_armed ? "Save" : "";

    plat::Rect card{};
    if (popup) {
        p.canvas.blend_rect(plat::Rect{p.dev(rc.x1), p.dev(rc.y1), p.dev(rc.x2), p.dev(rc.y2)},
                            plat::rgb(11, 18, 32), 110);
        card = card_rect(rc);
        p.round_rect(card.x1 + 2, card.y1 + 4, card.width(), card.height(), 10, plat::rgb(5, 10, 20));
        p.round_rect(card.x1, card.y1, card.width(), card.height(), 10, theme::card, theme::border);
    } else {
        p.fill(rc.x1, rc.y1, rc.width(), rc.height(), theme::page);
    }

    draw(p, rc);

    // In the Modern frame the refusal and the view note of a full-page form
    // go to the top bar (top_note), so that they cover none of the form.
    const bool in_frame = app && !app->classic_mode;
    if (kit.view && (popup || !in_frame)) {
        const int w = p.text_width(kViewBanner, 3) + 28;
        const int x = popup ? card.x2 - w - 16 : rc.x2 - w - 20;
        const int y = popup ? card.y1 + 12 : rc.y1 + 8;
        p.round_rect(x, y, w, 26, 13, plat::rgb(255, 241, 214));
        p.text(x, y, w, 26, kViewBanner, plat::rgb(180, 106, 0), 3, 'c');
    }

    if (kit.relayout_now) redraw_after_pick(p, rc);
    kit.draw_list(p);

    if (!kit.error.empty() && !in_frame) {
        const int w = std::min(p.text_width(kit.error, 1) + 40, rc.x2 - 40);
        const int x = (rc.x2 - w) / 2;
        const int y = rc.y2 - 50;
        p.round_rect(x, y, w, 34, 8, theme::error_back, theme::error_text);
        p.text(x, y, w, 34, kit.error, theme::error_text, 1, 'c');
    }
}

Screen::Note MScreen::top_note() {
    if (!kit.error.empty()) return Note{kit.error, true};
    if (kit.view && !popup) return Note{kViewBanner, false};
    return {};
}

// A pick that changes which fields show: lay out again, then move on from
// the picked field in the new layout and lay out once more.
void MScreen::redraw_after_pick(Painter& p, const plat::Rect& rc) {
    kit.relayout_now = false;
    clear_paint_marks();
    draw(p, rc);
    kit.move_focus(+1);
    clear_paint_marks();
    draw(p, rc);
}

bool MScreen::key(const Key& k) {
    kit.app = app;
    const bool typed = k.vk == 0 && k.ch != 0;

    if (kit.view) {
        const bool edit = (typed && (k.ch == u'E' || k.ch == u'e') && !k.ctrl && !k.alt) ||
                          (k.vk == plat::VK_RETURN && plain(k)) || (k.vk == 69 && !k.ctrl);
        if (edit) {
            if (kit.on_edit) kit.on_edit();
            return true;
        }
        if (on_key(k)) return true;
        if (!mui::modern_vkey(*app, k) && k.vk == plat::VK_ESCAPE && plain(k)) back();
        return true;
    }

    if (save_armed) {
        if (k.vk == plat::VK_RETURN && plain(k)) {
            save_armed = false;
            if (save) save();
            return true;
        }
        const bool back_key = plain(k) && (k.vk == plat::VK_BACK || k.vk == plat::VK_ESCAPE ||
                                           k.vk == plat::VK_UP || (k.vk == plat::VK_TAB && k.shift));
        if (back_key) {
            save_armed = false;
            for (int i = static_cast<int>(kit.fields.size()) - 1; i >= 0; --i) {
                const Field& f = kit.fields[static_cast<std::size_t>(i)];
                if (f.shown && !f.read_only) {
                    kit.focus(i);
                    break;
                }
            }
            return true;
        }
        if (!on_key(k)) mui::modern_vkey(*app, k);
        return true;
    }

    if (kit.field_key(k)) return true;
    if (on_key(k)) return true;
    if (k.vk == plat::VK_F5 && k.alt && !k.ctrl) {
        refresh();
        app->show_message("Refreshed");
        return true;
    }
    if (mui::modern_vkey(*app, k)) return true;
    if (typed) return false;
    if (k.vk == plat::VK_ESCAPE && plain(k)) {
        kit.error.clear();
        back();
        return true;
    }
    if (k.vk == plat::VK_DOWN && plain(k) && kit.focused < 0) {
        kit.move_focus(+1);
        return true;
    }
    return false;
}

bool MScreen::click(int x, int y) {
    save_armed = false;
    kit.app = app;
    return kit.click(x, y);
}

// A pointer move repaints the rows of the click areas it entered or left,
// across the whole width (a row's light may reach past its click area), a
// few pixels more above and below; on a screen whose lights stay within
// their click areas, those areas alone. An open pick list, all of the
// screen.
bool MScreen::hover(int x, int y) {
    constexpr int kSlack = 4;
    const int width = app ? app->content_w : 0;
    bool any = false;
    hover_parts_.clear();
    for (const Target& t : kit.targets) {
        const bool was = kit.mouse_x >= t.x0 && kit.mouse_x < t.x1 && kit.mouse_y >= t.y0 && kit.mouse_y < t.y1;
        const bool now = x >= t.x0 && x < t.x1 && y >= t.y0 && y < t.y1;
        if (was == now || (lights_in_targets && !t.lit)) continue;
        any = true;
        hover_parts_.push_back(lights_in_targets ? plat::Rect{t.x0 - kSlack, t.y0 - kSlack, t.x1 + kSlack, t.y1 + kSlack}
                                                 : plat::Rect{0, t.y0 - kSlack, width, t.y1 + kSlack});
    }
    kit.mouse_x = x;
    kit.mouse_y = y;
    if (!any || kit.list_open || width <= 0) hover_parts_.clear();
    return any || kit.list_open;
}

plat::Rect MScreen::hover_area() const {
    plat::Rect out;
    for (const plat::Rect& r : hover_parts_) out = plat::united(out, r);
    return out;
}

bool MScreen::wheel(int delta) {
    // One event may carry several notches (a fast spin); each one moves a
    // step, and a fraction of a notch (a touch pad) moves one step.
    const int notches = std::max(1, std::abs(delta) / 120);
    const int way = delta > 0 ? -1 : 1;
    if (kit.list_open) {
        kit.list_scroll = std::max(0, kit.list_scroll + way * 3 * notches);
    } else {
        scroll += way * 60 * notches;
        scroll = std::max(0, std::min(scroll, scroll_max));
    }
    return true;
}

bool MScreen::is_masked_input() {
    return kit.focused >= 0 && static_cast<std::size_t>(kit.focused) < kit.fields.size() &&
           kit.fields[static_cast<std::size_t>(kit.focused)].masked;
}

void MScreen::back() {
    App& a = *app;
    if (section) {
        if (a.section == "home")
            a.confirm("Quit Kesto ERP?", [&a] { a.quit(); });
        else
            a.show_section("home");
        return;
    }
    if (changed)
        a.confirm_leave("Close without saving?", [this] { close_self(); });
    else
        close_self();
}

// Pops the screen, or takes it out of the stack when a question stands over
// it (the question's Yes runs after the question itself went).
void MScreen::close_self() {
    if (!app) return;
    if (app->top_screen() == this)
        app->pop();
    else
        app->remove_screen(this);
}

void MScreen::want_save(std::function<void()> action) {
    save = std::move(action);
    kit.on_done = [this] {
        save_armed = true;
        kit.focus(-1);
        kit.list_open = false;
    };
}

void MScreen::view_first() {
    kit.view = true;
    kit.focus(-1);
    kit.on_edit = [this] {
        if (!app->has_right("alter_vouchers")) {
            app->show_message("Your role cannot alter entries", true);
            return;
        }
        kit.view = false;
        kit.focus(-1);
        kit.move_focus(+1);
    };
}

int next_column(int& x, const std::vector<Column>& columns, std::size_t& index) {
    const int w = index < columns.size() ? columns[index].width : 0;
    x += w;
    ++index;
    return w;
}

void read_in_steps(App& app, std::shared_ptr<bool>& loading, const std::string& title, StepFn step,
                   std::function<void()> done, std::function<void()> stopped, const std::string& stop_question) {
    auto alive = std::make_shared<bool>(true);
    loading = alive;
    std::shared_ptr<bool>* token = &loading;  // the screen's, while *alive
    App* a = &app;
    const auto end = [alive, token, a](const std::function<void()>& then) {
        if (!*alive) return;
        token->reset();
        then();
        a->invalidate();
    };
    app.run_steps(
        title, std::move(step), [end, done = std::move(done)] { end(done); },
        [end, stopped = std::move(stopped)] { end(stopped); }, stop_question);
}

}  // namespace mui
