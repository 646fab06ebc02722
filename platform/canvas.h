#pragma once
// The drawing surface of one window frame, in device pixels.
//
// A Canvas is an offscreen 32-bit image (opaque; the back buffer of the window
// or the frame kept by the headless back end). Everything is drawn relative to
// an origin that the caller may move (like a viewport origin) and is limited by
// a clip rectangle given in absolute device pixels (unaffected by the origin).
// Text is laid out with the system's font machinery; missing characters fall
// back to other installed fonts.
//
// Colours are 0x00BBGGRR values (red in the low byte).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

using Color = std::uint32_t;

inline constexpr Color rgb(int r, int g, int b) {
    return static_cast<Color>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}
inline constexpr int red_of(Color c) { return static_cast<int>(c & 255); }
inline constexpr int green_of(Color c) { return static_cast<int>((c >> 8) & 255); }
inline constexpr int blue_of(Color c) { return static_cast<int>((c >> 16) & 255); }

// A rectangle from (x1, y1) inclusive to (x2, y2) exclusive.
struct Rect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width() const { return x2 - x1; }
    int height() const { return y2 - y1; }
    bool empty() const { return x2 <= x1 || y2 <= y1; }
    bool contains(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The smallest rectangle holding both (an empty one adds nothing).
inline Rect united(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return Rect{a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1, a.x2 > b.x2 ? a.x2 : b.x2,
                a.y2 > b.y2 ? a.y2 : b.y2};
}

// What the two have in common (empty when they do not meet).
inline Rect intersected(const Rect& a, const Rect& b) {
    Rect r{a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1, a.x2 < b.x2 ? a.x2 : b.x2,
           a.y2 < b.y2 ? a.y2 : b.y2};
    if (r.x2 < r.x1) r.x2 = r.x1;
    if (r.y2 < r.y1) r.y2 = r.y1;
    return r;
}

// A font request. px is the character (em) height in device pixels; weight
// 400 normal, 600 semibold, 700 bold; width_pct below 100 narrows every glyph
// horizontally to that percentage of its natural width.
struct FontSpec {
    double px = 14;
    int weight = 400;
    bool italic = false;
    int width_pct = 100;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class Align { Left, Center, Right };

// Where a cluster of a laid-out line begins: its byte offset in the text and
// the x of its left edge from the start of the line, device pixels.
struct TextEdge {
    std::size_t offset = 0;
    double x = 0;
};

// The layout cache of the calling thread: entries kept, their estimated
// bytes, and the bounds it keeps under (the layout made last may pass the
// byte bound alone, until the next one is made); and the layouts it has
// made, kept or since forgotten.
struct TextCacheStats {
    std::size_t entries = 0;
    std::size_t bytes = 0;
    std::size_t max_entries = 0;
    std::size_t max_bytes = 0;
    std::size_t made = 0;
};
TextCacheStats text_cache_stats();

// How many bytes of a one-line text can show in a box `width` device pixels
// wide: 4 a pixel and 256 more. Every character of the scripts in use is
// wider than a quarter pixel a byte, so a longer text is wider than the box
// and what lies past that many bytes would fall behind the ellipsis anyway;
// laying it out would cost time and memory for nothing.
std::size_t shown_bytes(int width);
// The first shown_bytes of the text, cut at a character.
std::string_view shown_part(std::string_view utf8, int width);

struct Picture;  // platform/picture.h

// A premultiplied-alpha image ready for drawing (bytes B, G, R, A per pixel,
// rows from the top). Immutable once made; share it freely on one thread.
class Bitmap {
public:
    // Copies the pixels; stride is the byte length of one source row
    // (0 means width x 4). Returns null when the sizes do not fit the bytes.
    static std::shared_ptr<Bitmap> from_bgra(int width, int height,
                                             std::span<const std::uint8_t> pixels,
                                             int stride = 0);
    // A decoded picture (R, G, B, A bytes, alpha not premultiplied) made
    // ready for drawing; null when it has no pixels or too many to draw.
    static std::shared_ptr<Bitmap> from_picture(const Picture& picture);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    int width() const;
    int height() const;
    // The pixels as 32-bit premultiplied ARGB words in machine byte order,
    // rows of stride() bytes.
    const std::uint8_t* data() const;
    int stride() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    explicit Bitmap(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// One drawing operation, recorded while tracing is on (for tests of layouts):
// the rectangle in absolute device pixels (origin applied), the colour (fill
// colour for round_rect), the text and font for text, and the clip that
// limited what showed of it.
struct TraceItem {
    enum Kind { Fill, RoundRect, Blend, Text, Image } kind = Fill;
    Rect rect;
    Color color = 0;
    std::string text;
    FontSpec font;
    Align align = Align::Left;
    Rect clip;  // the clip rectangle in force, absolute device pixels
};

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const;
    int height() const;
    // New size; the contents become undefined. Origin and clip are reset.
    void resize(int width, int height);

    // --- state ---------------------------------------------------------
    // Drawing origin in absolute device pixels: every coordinate passed to a
    // drawing call is offset by it.
    void set_origin(int x, int y);
    int origin_x() const;
    int origin_y() const;
    // Clip rectangle in absolute device pixels (the origin does not move it),
    // always within the bounds.
    void set_clip(const Rect& absolute);
    void reset_clip();  // the bounds (the whole canvas unless narrowed)
    Rect clip() const;
    // Origin and clip back to (0, 0) and the bounds.
    void reset_state();
    // Narrows every later clip to `absolute` until reset_bounds (reset_state
    // keeps them): a frame that redraws part of the window draws everything
    // through them and what lies outside stays as the last frame left it.
    // Drawing calls wholly outside the clip cost next to nothing.
    void set_bounds(const Rect& absolute);
    void reset_bounds();  // the whole canvas again
    Rect bounds() const;
    // True when nothing of `r` (relative to the origin) can show through the
    // clip in force.
    bool outside_clip(const Rect& r) const;

    // --- drawing (coordinates relative to the origin) -----------------
    void fill_rect(const Rect& r, Color c);
    // A rounded rectangle filled with `fill`, outlined by a 1-pixel line of
    // `border`, the corners being quarter ellipses ellipse_w x ellipse_h.
    void round_rect(const Rect& r, int ellipse_w, int ellipse_h, Color fill, Color border);
    // round_rect(r, ellipse_w, ellipse_h, fill, fill) for a shape that a
    // later opaque drawing covers wholly in `covered` (a card's shadow): the
    // pixels there are not written, which spares filling them twice. Traced
    // as that round_rect.
    void round_rect_under(const Rect& r, int ellipse_w, int ellipse_h, Color fill, const Rect& covered);
    // Blends colour c over the rectangle with constant opacity alpha (0..255).
    void blend_rect(const Rect& r, Color c, int alpha);
    // One line of UTF-8 text inside the box, centred vertically, aligned
    // horizontally; a text wider than the box ends in an ellipsis. Line feeds,
    // carriage returns and tabs are drawn as blanks. Only the text's
    // shown_part is laid out (and traced).
    void draw_text(const Rect& box, std::string_view utf8, const FontSpec& font, Color c,
                   Align align);
    // Scales the whole bitmap into the rectangle (smooth filtering).
    void draw_image(const Bitmap& image, const Rect& dst);

    // --- text measuring ------------------------------------------------
    // Width of the text in device pixels (narrowed fonts included), rounded.
    int text_width(std::string_view utf8, const FontSpec& font);
    // The clusters of a one-line text in text order, then {size, width}:
    // from one layout of the whole text, kept in the layout cache.
    std::vector<TextEdge> text_edges(std::string_view utf8, const FontSpec& font);
    // Height of one line of the font in device pixels.
    int line_height(const FontSpec& font);
    // How many characters of the text no installed font can show (they would
    // be drawn as missing-glyph boxes).
    int unknown_glyphs(std::string_view utf8, const FontSpec& font);

    // --- pixels --------------------------------------------------------
    // Colour at absolute device pixel (x, y) as 0x00BBGGRR; 0 outside.
    Color pixel(int x, int y) const;
    // Raw pixels: rows of stride() bytes, each 32-bit pixel 0x00RRGGBB in
    // machine byte order (B, G, R, x in memory on little-endian machines).
    const std::uint8_t* data() const;
    int stride() const;
    // Writes the canvas as a PNG file; false on failure.
    bool write_png(const std::string& path) const;

    // --- digest --------------------------------------------------------
    // A running hash of every drawing call made (kind, place, colours, text,
    // font: its size, weight and slant, not how far it is narrowed, which
    // follows from the text and its box), inside the clip or not: a stretch
    // of drawing that leaves it as
    // it moved last time drew the same as then (the frame's chrome compares
    // it to learn whether a partial repaint may leave its chrome alone).
    std::uint64_t digest() const;
    void restart_digest();

    // --- tracing (tests) ----------------------------------------------
    void set_trace(bool on);
    const std::vector<TraceItem>& trace() const;
    void clear_trace();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
