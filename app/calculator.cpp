/*
 * Runs the calculator panel: key presses edit one input line, Enter evaluates it through calculate
 * and records it in the history, and drawing shows the history, the line and a live preview. When
 * a form opened the panel, Enter also closes it and hands the result to that form's field. The key
 * handling and the drawing meet only in app.calc, where result_shown decides whether the next key
 * starts a new line and selected is -1 while no history entry is recalled.
 */
#include "app/calculator.h"

#include <algorithm>

#include "app/app.h"
#include "app/calculate.h"
#include "app/painter.h"
#include "app/theme.h"
#include "app/utf16.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace {

// The history and the input line stay; only the link to the form is dropped, so no screen pointer
// is held while the panel is closed.
void close_calculator(App& app) {
    app.calc_open = false;
    app.calc.target = nullptr;
    app.calc.target_key.clear();
}

// Compares addresses without following s, so it can be asked about a screen that has since been
// destroyed.
bool on_stack(const App& app, const Screen* s) {
    return s && std::any_of(app.screens.begin(), app.screens.end(), [s](const auto& p) { return p.get() == s; });
}

// The value as money text: rupees to the nearest paisa, halves away from zero.
std::string money(double value) { return format_paise(to_paise(value)); }

void remove_last_char(std::u16string& s) {
    if (s.empty()) return;
    s.pop_back();
    if (!s.empty() && s.back() >= 0xD800 && s.back() <= 0xDBFF) s.pop_back();  // the pair's first half
}

void enter(App& app) {
    Calculator& c = app.calc;
    std::string text = trim(to_utf8(c.input));
    // Enter on an empty line sends the last result to the field again. Without a form the empty
    // text goes on to calculate, which answers with its hint.
    if (text.empty() && !c.history.empty() && c.target) text = c.history.back().result;

    double value = 0;
    std::string error;
    if (!calculate(text, value, error)) {
        // The input is left as typed so that it can be corrected.
        app.show_message(error, true);
        return;
    }
    const std::string result = calc_result_text(value);
    c.history.push_back({text, result});
    c.selected = -1;
    if (c.history.size() > Calculator::kMaxHistory) c.history.erase(c.history.begin());
    // The next calculation continues from the rounded text, not from value: 10/3 leaves 3.33, and
    // *3 then gives 9.99.
    c.input = to_wide(result);
    c.result_shown = true;

    Screen* target = c.target;
    // With no form to fill, the panel stays open and shows the result.
    if (!target || !on_stack(app, target)) return;
    auto* form = dynamic_cast<CalcTarget*>(target);
    if (!form) return;
    // Copied because close_calculator clears target_key, and the panel is closed before the form
    // acts on the result.
    const std::string key = c.target_key;
    close_calculator(app);
    app.invalidate();
    form->take_calc_result(key, result);
    app.show_message("Calculated: " + text + " = " + money(value));
}

}  // namespace

void App::open_calculator(Screen* target, const std::string& field_key, const std::string& start_text) {
    calc_open = true;
    calc.target = target;
    calc.target_key = field_key;
    calc.input = to_wide(start_text);
    // A digit typed next extends start_text instead of replacing it.
    calc.result_shown = false;
    calc.selected = -1;
    invalidate();
}

void App::calc_key(const Key& k) {
    Calculator& c = calc;
    if (k.ch != 0) {
        const char16_t ch = k.ch;
        if (ch >= u'0' && ch <= u'9') {
            // After a result of 1416, typing 5 starts a new line with 5, while + continues it as
            // 1416+. An opening bracket or a point starts afresh as well, since neither can follow
            // a finished number.
            if (c.result_shown) c.input.clear();
            c.input.push_back(ch);
            c.result_shown = false;
        } else if (std::u16string_view(u"+-*/%().,xX ").find(ch) != std::u16string_view::npos) {
            const char16_t stored = (ch == u'x' || ch == u'X') ? u'*' : ch;
            if (c.result_shown && (ch == u'(' || ch == u'.')) {
                c.input.assign(1, stored);
            } else {
                c.input.push_back(stored);
            }
            c.result_shown = false;
        }
        return;
    }
    if (k.alt) return;
    if (k.ctrl) {
        if (k.vk == 'M' || k.vk == 'N') close_calculator(*this);
        return;
    }
    const int n = static_cast<int>(c.history.size());
    switch (k.vk) {
    case plat::VK_BACK:
        // Backspace turns the result into ordinary input, so the digits typed next are added to
        // what remains of it.
        c.result_shown = false;
        remove_last_char(c.input);
        break;
    case plat::VK_DELETE:
        c.input.clear();
        break;
    case plat::VK_ESCAPE:
        // The first Esc empties the line; only an Esc on an empty line closes the panel.
        c.selected = -1;
        if (!c.input.empty()) {
            c.input.clear();
        } else {
            close_calculator(*this);
        }
        break;
    case plat::VK_UP:
        if (n == 0) break;
        // The first Up recalls the newest entry, further ones go back and stop at the oldest.
        c.selected = c.selected == -1 ? n - 1 : std::max(0, c.selected - 1);
        c.input = to_wide(c.history[c.selected].expression);
        c.result_shown = false;
        break;
    case plat::VK_DOWN:
        if (n == 0) break;
        // Down past the newest entry, or with none recalled, leaves an empty line.
        if (c.selected != -1 && c.selected + 1 < n) {
            ++c.selected;
            c.input = to_wide(c.history[c.selected].expression);
        } else {
            c.selected = -1;
            c.input.clear();
        }
        c.result_shown = false;
        break;
    case plat::VK_RETURN:
        enter(*this);
        break;
    default:
        break;
    }
}

// y is the top of the panel. The history rows take y + 28 to y + 128 and the input line starts at
// y + 138, so a change of row count or height must also fit these offsets and kPanelHeight.
void App::draw_calculator(Painter& p, int y, int w) {
    const Calculator& c = calc;
    p.fill(0, y, w, Calculator::kPanelHeight, theme_card);
    p.hline(0, w, y, theme_border);
    p.fill(0, y + 1, w, 23, theme_hover);

    std::string title = "Calculator";
    if (c.target) title += "  -  Enter puts the result in the field";
    title += "      Ctrl+M / Ctrl+N: close     Up / Down: earlier calculations     Esc: clear";
    p.text(12, y, w - 24, 24, title, theme_accent_dark, 3, 'l');

    // History: five rows ending at the selected entry, or the first five when
    // it is among them, or the newest five.
    const int n = static_cast<int>(c.history.size());
    // With entry 7 selected the rows show entries 3 to 7; with none selected and 12 entries, 7 to
    // 11.
    int first;
    if (c.selected >= 4) {
        first = c.selected - 4;
    } else if (c.selected >= 0) {
        first = 0;
    } else {
        first = std::max(0, n - 5);
    }
    for (int i = first, row = 0; i < n && row < 5; ++i, ++row) {
        const int ry = y + 28 + row * 20;
        const bool sel = i == c.selected;
        if (sel) p.fill(8, ry, w - 16, 20, theme_select);
        const std::string result = "= " + money(parse_double(c.history[i].result));
        const int pw = p.text_width(result, 1);
        p.text(16, ry, w - pw - 64, 20, c.history[i].expression, sel ? theme_on_select : theme_text, 0, 'l');
        p.text(w - pw - 40, ry, pw + 24, 20, result, sel ? theme_on_select : theme_accent_dark, 1, 'r');
    }

    // The input line with a preview of its value.
    const int iy = y + 138;
    p.fill(8, iy, w - 16, 26, theme_edit_fill);
    p.hline(8, w - 8, y + 163, theme_edit_line);
    p.text(16, iy, 40, 26, "Calc:", theme_muted, 1, 'l');
    const std::string input = to_utf8(c.input);
    // Width kept free for the preview. It stays 0 while the line is empty or does not calculate,
    // so a half-typed "1200*" simply shows no preview and no error.
    int q = 0;
    if (!input.empty()) {
        double value = 0;
        std::string error;
        if (calculate(input, value, error)) {
            const std::string preview = "= " + money(value);
            q = p.text_width(preview, 1) + 24;
            p.text(w - 16 - q, iy, q, 26, preview, theme_accent_dark, 1, 'r');
        }
    }
    const int avail = std::max(0, w - q - 90);
    std::string shown = input;
    if (p.text_width(shown, 0) > avail) {
        // Cut at the front so the end of the line stays in view.
        std::size_t cut = 0;
        // Each round drops one whole UTF-8 character: bytes of the form 10xxxxxx continue the one
        // before and are skipped with it. The loop ends at the latest when only the ellipsis is
        // left.
        do {
            ++cut;
            while (cut < input.size() && (static_cast<unsigned char>(input[cut]) & 0xC0) == 0x80) ++cut;
            shown = "\u2026" + input.substr(cut);
        } while (cut < input.size() && p.text_width(shown, 0) > avail);
    }
    p.text(62, iy, avail, 26, shown, theme_text, 0, 'l');
    // Held within avail so that the caret cannot run into the preview.
    const int caret = 63 + std::min(p.text_width(shown, 0), avail);
    p.fill(caret, y + 143, 1, 16, theme_text);
}
