#pragma once
// The Modern mode's fixed colours (money in and out, soft lines),
// its cards and pills, and the quantity texts of its cards. Colours are red in the low byte, as
// the theme palette's (rgb() of app/theme.h).
#include <cstdint>
#include <string>

class Painter;

namespace mui {

// The theme in force counts as dark when its main text is light (red above 128).
bool dark_theme();

// Money in and positive figures; money out and negative figures.
std::uint32_t good_colour();
std::uint32_t bad_colour();

std::uint32_t border_colour();
std::uint32_t page_colour();
// Accent text and marks: the accent on a light theme, its hot shade on a
// dark one (the plain accent is too dark to read there).
std::uint32_t accent_colour();
// A faint line: two parts border to one part card.
std::uint32_t soft_line_colour();

// A card with its shadow, in logical pixels.
void draw_card(Painter& p, int x, int y, int w, int h);
// A rounded label 22 pixels high, as wide as its text in font 3 and 18 more.
void draw_pill(Painter& p, int x, int y, const std::string& text, std::uint32_t text_colour,
               std::uint32_t fill);

// One glyph of the icon font, centred in a square of `size`. The desktop has
// no icon font, so nothing is drawn and the answer is false: callers fall
// back to their captions.
bool draw_icon(Painter& p, int x, int y, int size, char16_t glyph, std::uint32_t colour);

// A quantity with at most three decimals, trailing zeros and point dropped;
// "0" when nothing is left (2.5 -> "2.5", 0.0004 -> "0").
std::string qty_text(double quantity);

}  // namespace mui
