// The Modern mode's fixed colours, cards, pills, icons (none: there is no
// icon font) and quantity texts.
#include "ui/modern/look.h"

#include "app/painter.h"
#include "app/theme.h"
#include "foundation/numbers.h"

namespace mui {

using plat::blue_of;
using plat::green_of;
using plat::red_of;


bool dark_theme() { return red_of(theme::text) > 128; }

std::uint32_t good_colour() { return dark_theme() ? rgb(94, 224, 149) : rgb(18, 138, 79); }
std::uint32_t bad_colour() { return dark_theme() ? rgb(255, 132, 132) : rgb(214, 58, 58); }

std::uint32_t border_colour() { return theme::border; }
std::uint32_t page_colour() { return theme::page; }
std::uint32_t accent_colour() { return dark_theme() ? theme::accent_hot : theme::accent; }

std::uint32_t soft_line_colour() {
    const std::uint32_t b = theme::border, c = theme::card;
    return rgb((2 * red_of(b) + red_of(c)) / 3, (2 * green_of(b) + green_of(c)) / 3,
               (2 * blue_of(b) + blue_of(c)) / 3);
}

void draw_card(Painter& p, int x, int y, int w, int h) {
    // The shadow shows only along the card's edge: the card, drawn over it,
    // covers the rest (clear of its rounded corners by a margin).
    constexpr int kMargin = 12;
    p.round_rect_under(x + 1, y + 2, w, h, 8, theme::shadow, {x + kMargin, y + kMargin, x + w - kMargin, y + h - kMargin});
    p.round_rect(x, y, w, h, 8, theme::card, theme::border);
}

void draw_pill(Painter& p, int x, int y, const std::string& text, std::uint32_t text_colour, std::uint32_t fill) {
    const int w = p.text_width(text, 3) + 18;
    p.round_rect(x, y, w, 22, 11, fill);
    p.text(x, y, w, 22, text, text_colour, 3, 'c');
}

bool draw_icon(Painter& p, int x, int y, int size, char16_t glyph, std::uint32_t colour) {
    (void)p, (void)x, (void)y, (void)size, (void)glyph, (void)colour;
    return false;
}

std::string qty_text(double quantity) {
    std::string out = trimmed_decimal(quantity, 3);
    return out.empty() ? "0" : out;
}

}  // namespace mui
