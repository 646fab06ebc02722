#pragma once
// Widths of the standard PDF text fonts (Helvetica, Times, Courier and their
// styles), for simple fonts that name one of them without a Widths array:
// without them every glyph would advance half a unit and words of narrow
// letters would run into the next column.
#include <cstdint>
#include <span>
#include <string_view>

namespace pdf {

struct GlyphWidth {
    int32_t cp;     // code point of the glyph
    int16_t width;  // advance in thousandths of the font size
};

// The face a BaseFont names: Helvetica or Arial, Times (Times New Roman) or
// Courier (Courier New), bold when the name holds "Bold", italic when it holds
// "Italic" or "Oblique"; a subset prefix (ABCDEF+) is ignored. Empty when the
// name is none of these.
std::span<const GlyphWidth> standard_face(std::string_view base_font);

// The width in thousandths of a code point in such a face; -1 when it has no such glyph.
int standard_width(std::span<const GlyphWidth> face, int32_t cp);

}  // namespace pdf
