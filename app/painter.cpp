/*
 * Turns drawing calls in logical pixels into device-pixel calls on a canvas, and fits text to its
 * box by narrowing, wrapping or finding where to cut it. Shapes are converted through dev_rect or
 * dev, so neighbouring rectangles share their rounded edges. Text takes its fonts from one list
 * that fills on demand: the eight standard fonts first, then narrowed variants found through a map
 * of positions. wrap_text draws each line through text, so a line that is too wide is still
 * narrowed there. Logo images sit in one cache shared by all Painters.
 */
#include "app/painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "foundation/text.h"
#include "platform/resources.h"

namespace {

struct StdFont {
    int size;
    int weight;
    bool italic;
};

constexpr StdFont kStandardFonts[8] = {
    {14, 400, false}, {14, 600, false}, {12, 400, false}, {12, 600, false},
    {15, 600, false}, {14, 400, true},  {20, 600, false}, {30, 700, false},
};

constexpr plat::Color kShadeColour = plat::rgb(11, 18, 32);
constexpr int kShadeAlpha = 110;

// Logo images decoded once per process. A failed decode is retried on the
// next request.
struct LogoCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<plat::Bitmap>> images;

    // The lock is held through the decode, so threads asking for the same logo at once do not
    // decode it side by side. The shared pointer lets the caller use the image after the lock is
    // gone.
    std::shared_ptr<plat::Bitmap> get(std::string_view name) {
        std::lock_guard<std::mutex> lock(mutex);
        auto& slot = images[std::string(name)];
        if (!slot) slot = decode(plat::find_resource(name));
        return slot;
    }

    // Lowest byte first. Each byte is widened before its shift, because a plain int shifted by 24
    // could run into the sign bit.
    static std::uint32_t le32(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }

    // A resource holds width and height as two 32-bit numbers, then four bytes for each pixel;
    // bytes after the pixels are ignored. A 2 by 3 image needs 8 + 24 = 32 bytes.
    static std::shared_ptr<plat::Bitmap> decode(std::span<const std::uint8_t> bytes) {
        if (bytes.size() < 8) return nullptr;
        std::uint64_t w = le32(bytes.data()), h = le32(bytes.data() + 4);
        // With both sides at most 32767, w * h * 4 cannot overflow 64 bits and each side fits an
        // int.
        if (w == 0 || h == 0 || w > 32767 || h > 32767) return nullptr;
        if (bytes.size() - 8 < w * h * 4) return nullptr;
        return plat::Bitmap::from_bgra(static_cast<int>(w), static_cast<int>(h),
                                       bytes.subspan(8, w * h * 4));
    }
};

LogoCache& logo_cache() {
    static LogoCache cache;
    return cache;
}

}  // namespace

// Widths and clip edges are divided by scale, so zero or a negative value becomes 1. The canvas is
// held by reference and must outlive the Painter.
Painter::Painter(plat::Canvas& c, double s) : canvas(c), scale(s > 0 ? s : 1.0) {}

Painter::~Painter() = default;

plat::FontSpec Painter::make_font(int size, int weight, bool italic) const {
    plat::FontSpec f;
    f.px = static_cast<int>(size * scale + 0.5);
    f.weight = weight;
    f.italic = italic;
    return f;
}

// The reference points into a vector that condensed_font extends, so it is good only until the
// next narrowed font is added.
const plat::FontSpec& Painter::font(int index) {
    if (fonts.empty())
        for (const StdFont& s : kStandardFonts) fonts.push_back(make_font(s.size, s.weight, s.italic));
    if (index < 0 || index > 7) index = 0;
    return fonts[static_cast<std::size_t>(index)];
}

const plat::FontSpec& Painter::condensed_font(int index, int percent) {
    if (index < 0 || index > 7) index = 0;
    percent = std::clamp(percent, 1, 100);
    auto key = std::make_pair(index, percent);
    auto it = condensed.find(key);
    if (it != condensed.end()) return fonts[it->second];
    // font() must run before the push: it builds the standard fonts only while the list is empty,
    // and they have to occupy positions 0 to 7. f is a copy because push_back may move the list.
    plat::FontSpec f = font(index);
    f.width_pct = percent;
    fonts.push_back(f);
    // Positions stay right when the vector grows; stored pointers would not.
    condensed.emplace(key, fonts.size() - 1);
    return fonts.back();
}

void Painter::fill(int x, int y, int w, int h, std::uint32_t colour) {
    canvas.fill_rect(dev_rect(x, y, w, h), colour);
}

void Painter::frame(int x, int y, int w, int h, std::uint32_t colour) {
    fill(x, y, w, 1, colour);
    fill(x, y + h - 1, w, 1, colour);
    fill(x, y, 1, h, colour);
    fill(x + w - 1, y, 1, h, colour);
}

// x2 itself is not painted: 10 to 30 covers 20 logical pixels.
void Painter::hline(int x1, int x2, int y, std::uint32_t colour) { fill(x1, y, x2 - x1, 1, colour); }

void Painter::vline(int x, int y1, int y2, std::uint32_t colour) { fill(x, y1, 1, y2 - y1, colour); }

void Painter::round_rect(int x, int y, int w, int h, int radius, std::uint32_t fill_colour,
                         std::uint32_t border_colour) {
    if (border_colour == 0xFFFFFFFFu) border_colour = fill_colour;
    // Corner width and height are twice the radius: 6 at scale 1.25 gives 15 device pixels.
    int e = static_cast<int>(radius * 2 * scale + 0.5);
    canvas.round_rect(dev_rect(x, y, w, h), e, e, fill_colour, border_colour);
}

void Painter::round_rect_under(int x, int y, int w, int h, int radius, std::uint32_t colour,
                               const plat::Rect& covered) {
    int e = static_cast<int>(radius * 2 * scale + 0.5);
    canvas.round_rect_under(dev_rect(x, y, w, h), e, e, colour,
                            plat::Rect{dev(covered.x1), dev(covered.y1), dev(covered.x2), dev(covered.y2)});
}

void Painter::shade(int left, int top, int right, int bottom) {
    canvas.blend_rect(plat::Rect{dev(left), dev(top), dev(right), dev(bottom)}, kShadeColour,
                      kShadeAlpha);
}

void Painter::text(int x, int y, int w, int h, std::string_view s, std::uint32_t colour,
                   int index, char align) {
    if (s.empty() || w <= 0) return;
    plat::Rect box = dev_rect(x, y, w, h);
    const plat::Align a = align == 'c' ? plat::Align::Center : align == 'r' ? plat::Align::Right : plat::Align::Left;
    // A text wholly outside the clip (a part of the window other than the one
    // being redrawn) is neither measured nor laid out: the canvas only notes
    // the call.
    if (canvas.outside_clip(box)) {
        canvas.draw_text(box, s, font(index), colour, a);
        return;
    }
    s = plat::shown_part(s, box.width());
    const plat::FontSpec* f = &font(index);
    int avail = box.width();
    int tw = canvas.text_width(s, *f);
    // A box of 80 for a text of 100 qualifies for narrowing; a box of 60 does not, and the text
    // keeps its full font. The products are long long so that they cannot overflow an int.
    if (avail < tw && avail > 0 && static_cast<long long>(avail) * 100 >= static_cast<long long>(tw) * 70) {
        // Rounding down to a multiple of 3 keeps the number of variants in the font list small: 80
        // of 100 starts at 80 / 3 * 3 = 78.
        int percent = std::max(70, static_cast<int>(static_cast<long long>(avail) * 100 / tw) / 3 * 3);
        f = &condensed_font(index, percent);
        tw = canvas.text_width(s, *f);
        // Glyphs need not shrink exactly in proportion, so each try is measured: 78, 75, 72, then
        // 70, where it stops even if the text is still too wide.
        while (tw > avail && percent > 70) {
            percent = std::max(70, percent - 3);
            f = &condensed_font(index, percent);
            tw = canvas.text_width(s, *f);
        }
    }
    canvas.draw_text(box, s, *f, colour, a);
}

int Painter::text_width(std::string_view s, int index) {
    int w = canvas.text_width(s, font(index));
    return static_cast<int>(w / scale + 0.5);
}

int Painter::clip_left() const {
    // The left edge rounds up and clip_right rounds down, so the range stays inside the clip: at
    // scale 1.5 with origin 0, a clip from 10 to 100 gives 7 and 66.
    const double v = (canvas.clip().x1 - canvas.origin_x()) / scale;
    return static_cast<int>(std::ceil(v));
}

int Painter::clip_right() const {
    const double v = (canvas.clip().x2 - canvas.origin_x()) / scale;
    return static_cast<int>(std::floor(v));
}

int Painter::width_within(std::string_view s, int index, int w) {
    if (s.size() > plat::shown_bytes(dev(w))) return w;
    return std::min(text_width(s, index), w);
}

namespace {

// The offset of the character after the one at `at` (at most the size).
std::size_t next_char(std::string_view s, std::size_t at) {
    if (at >= s.size()) return s.size();
    // Bytes of the form 10xxxxxx continue a character. At most three are taken, so a malformed run
    // of them still ends.
    std::size_t n = at + 1;
    while (n < s.size() && n < at + 4 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
    return n;
}

}  // namespace

std::size_t Painter::fitting_end(std::string_view s, std::string_view lead, int index, int w) {
    if (s.empty()) return 0;
    // first is the earliest cut allowed (one character dropped) and last the latest (one character
    // kept).
    const std::size_t first = next_char(s, 0);
    const std::size_t last = utf8_boundary(s, s.size() - 1);
    // The stretch of the end that is laid out: from a little more than the
    // box can hold, doubled until it is wider than the box (characters of no
    // width) or is the whole text.
    std::size_t from = 0;
    // With dev(w) = 100 the first try is the last 114 bytes, then 228, and so on. Resetting from
    // to 0 after a stretch that fits means the whole text is used if the loop runs out.
    for (std::size_t most = static_cast<std::size_t>(dev(w)) / 2 + 64; s.size() > most; most *= 2) {
        from = utf8_boundary(s, s.size() - most);
        if (text_width(s.substr(from), index) > w) break;
        from = 0;
    }
    if (from == 0 && text_width(s, index) <= w) return 0;
    if (last == 0) return 0;  // one character: nothing to drop

    // The first cluster after which lead + rest would fit, from the cluster
    // edges of one layout; then checked by measuring lead + rest itself, as
    // the join may shape a little differently.
    const plat::FontSpec& f = font(index);
    const std::vector<plat::TextEdge> edges = canvas.text_edges(s.substr(from), f);
    // Device pixels, the unit the edges are compared in.
    const double room = w * scale - canvas.text_width(lead, f);
    const double total = edges.back().x;
    std::size_t at = last;
    for (const plat::TextEdge& e : edges) {
        if (from + e.offset < first || from + e.offset > last) continue;
        // total - e.x is the width left after a cut at this edge. With total 300 and room 120, the
        // first edge at 180 or beyond is taken; if none qualifies, only the last character stays.
        if (total - e.x <= room) {
            at = from + e.offset;
            break;
        }
    }
    std::string joined;
    auto fits = [&](std::size_t start) {
        joined.assign(lead);
        joined.append(s.substr(start));
        return text_width(joined, index) <= w;
    };
    // First up to eight characters are taken back while the joined text still fits, then up to
    // eight more are dropped while it does not.
    for (int k = 0; k < 8 && at > first && fits(utf8_boundary(s, at - 1)); ++k) at = utf8_boundary(s, at - 1);
    for (int k = 0; k < 8 && at < last && !fits(at); ++k) at = next_char(s, at);
    return at;
}

std::vector<std::string> Painter::wrapped_lines(std::string_view s, int w, int index) {
    std::vector<std::string> out;
    std::string line;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n')) ++i;
        std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\n') ++i;
        if (i == start) break;
        std::string_view word = s.substr(start, i - start);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // Without the check for an empty line, a first word wider than w would put an empty line
        // into the result.
        if (!line.empty() && text_width(candidate, index) > w) {
            out.push_back(std::move(line));
            line.assign(word);
        } else {
            line = std::move(candidate);
        }
    }
    if (!line.empty()) out.push_back(std::move(line));
    return out;
}

int Painter::wrap_text(int x, int y, int w, int line_h, int max_lines, std::string_view s, std::uint32_t colour,
                       int index) {
    if (max_lines <= 0) return 0;
    std::vector<std::string> lines = wrapped_lines(s, w, index);
    if (lines.size() > static_cast<std::size_t>(max_lines)) {
        std::string& last = lines[static_cast<std::size_t>(max_lines) - 1];
        for (std::size_t k = static_cast<std::size_t>(max_lines); k < lines.size(); ++k) last += " " + lines[k];
        lines.resize(static_cast<std::size_t>(max_lines));
    }
    for (std::size_t k = 0; k < lines.size(); ++k)
        text(x, y + line_h * static_cast<int>(k), w, line_h, lines[k], colour, index, 'l');
    return static_cast<int>(lines.size());
}

void Painter::logo(int x, int y, int w, int h, std::string_view name) {
    std::shared_ptr<plat::Bitmap> img = logo_cache().get(name);
    if (!img) return;
    // Multiplying before dividing keeps the integer result close: h = 40 with a 300 by 100 image
    // gives 120.
    if (w <= 0) w = h * img->width() / std::max(1, img->height());
    canvas.draw_image(*img, dev_rect(x, y, w, h));
}
