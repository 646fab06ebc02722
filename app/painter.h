#pragma once
// The drawing context handed to every screen and to the drawn chrome. Screens
// work in logical pixels (96 per inch); the Painter turns them into device
// pixels of the canvas with the display scale.
//
// A logical value v becomes the device value (int)(v * scale + 0.5); a
// rectangle (x, y, w, h) becomes the device rectangle from the converted x, y
// to the converted x + w, y + h, so adjacent rectangles never overlap or leave
// gaps. Colours are 0x00BBGGRR values.
//
// Eight standard fonts serve the whole interface (Noto Sans):
//   0: 14 normal   1: 14 semibold   2: 12 normal   3: 12 semibold
//   4: 15 semibold 5: 14 italic     6: 20 semibold 7: 30 bold
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/canvas.h"

class Painter {
public:
    Painter(plat::Canvas& canvas, double scale);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    plat::Canvas& canvas;  // drawn into
    double scale;          // device pixels per logical pixel

    // Fonts made during this paint: 0..7 the standard ones (made together on
    // first use), then the condensed variants.
    std::vector<plat::FontSpec> fonts;
    // (font index, width percent) -> position in fonts.
    std::map<std::pair<int, int>, std::size_t> condensed;

    // A font of size (logical px), weight and slant at this Painter's scale.
    plat::FontSpec make_font(int size, int weight, bool italic) const;
    // Standard font 0..7 (out-of-range indexes give font 0).
    const plat::FontSpec& font(int index);
    // Font `index` with its characters narrowed to percent of their width.
    const plat::FontSpec& condensed_font(int index, int percent);

    void fill(int x, int y, int w, int h, std::uint32_t colour);
    void frame(int x, int y, int w, int h, std::uint32_t colour);
    void hline(int x1, int x2, int y, std::uint32_t colour);
    void vline(int x, int y1, int y2, std::uint32_t colour);
    // border 0xFFFFFFFF (-1) means the fill colour.
    void round_rect(int x, int y, int w, int h, int radius, std::uint32_t fill_colour,
                    std::uint32_t border_colour = 0xFFFFFFFFu);
    // A rounded rectangle of one colour that a drawing made next covers,
    // opaque, in `covered` (logical pixels): its pixels there are not written.
    void round_rect_under(int x, int y, int w, int h, int radius, std::uint32_t colour, const plat::Rect& covered);
    // Darkens the rectangle (left, top, right, bottom): the pop-up backdrop.
    void shade(int left, int top, int right, int bottom);
    // One line of UTF-8 text; align 'l', 'c' or 'r' (anything else is 'l').
    // A text up to about 43 % too wide is narrowed in steps of 3 % (down to
    // 70 %); what is still too wide ends in an ellipsis. Only the part that
    // can show is measured and laid out (plat::shown_part).
    void text(int x, int y, int w, int h, std::string_view text, std::uint32_t colour,
              int font_index, char align = 'l');
    // Width of the text in logical pixels.
    int text_width(std::string_view text, int font_index);
    // The width of the text, but at most w: a text too long to show in w
    // (plat::shown_bytes) counts w without being laid out.
    int width_within(std::string_view text, int font_index, int w);
    // Where the end of a one-line text begins that is shown in w logical
    // pixels behind `lead` (say an ellipsis): 0 when the whole text fits in
    // w; otherwise the byte offset of the first character kept, dropping at
    // least one and keeping at least one, the fewest dropped for which lead +
    // rest fits. Only the stretch of the text's end that can show is laid out.
    std::size_t fitting_end(std::string_view text, std::string_view lead, int font_index, int w);
    // The text broken into lines that each fit w in the font; blanks and
    // line feeds both only separate words, and a word wider than w keeps a
    // line of its own.
    std::vector<std::string> wrapped_lines(std::string_view text, int w, int font_index);
    // Word-wrapped text, at most max_lines lines of line_h (the last holds
    // the rest), broken as wrapped_lines breaks it. Returns the number of
    // lines drawn.
    int wrap_text(int x, int y, int w, int line_h, int max_lines, std::string_view text,
                  std::uint32_t colour, int font_index);
    // Draws the built-in logo image `name` into (x, y, w, h); w <= 0 keeps the
    // image's proportions for height h. Unknown or short images draw nothing.
    void logo(int x, int y, int w, int h, std::string_view name);

    // The left and right edges of the clip in force, in logical pixels from
    // the current origin: the box a screen may really draw in, which can be
    // narrower or wider than the rectangle it was handed.
    int clip_left() const;
    int clip_right() const;

    // Logical -> device.
    int dev(int v) const { return static_cast<int>(v * scale + 0.5); }
    plat::Rect dev_rect(int x, int y, int w, int h) const {
        return {dev(x), dev(y), dev(x + w), dev(y + h)};
    }
};
