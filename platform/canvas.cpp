// Canvas and Bitmap on Cairo image surfaces, text through Pango.
#include "platform/canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

#include "foundation/text.h"
#include "platform/picture.h"

namespace plat {

namespace {

constexpr const char* kFamily = "Noto Sans";

// The layout cache keeps at most this many laid-out texts and at most about
// this many bytes of them, whichever bound is met first.
constexpr std::size_t kLayoutCacheEntries = 4096;
// Both bounds meet at 4096 bytes an entry, which is a text of 64 bytes (1536 + 64 * 40). When kept
// texts average more than that, the byte bound is met first; when they average less, the entry
// bound is.
constexpr std::size_t kLayoutCacheBytes = std::size_t{16} << 20;
// What one kept layout costs: a fixed part (the layout, its line and run
// records, the cache's own bookkeeping) and a part per byte of text (the two
// copies of the text, glyph and cluster records), as measured with Noto Sans.
constexpr std::size_t kLayoutFixedBytes = 1536;
constexpr std::size_t kLayoutBytesPerByte = 40;

// Cairo takes channels from 0 to 1, so each byte is divided by 255. The source is opaque;
// blend_rect sets its own source because it needs an alpha.
void set_source(cairo_t* cr, Color c) {
    cairo_set_source_rgb(cr, red_of(c) / 255.0, green_of(c) / 255.0, blue_of(c) / 255.0);
}

// Drawn text never contains line breaks or tabs.
bool needs_flattening(std::string_view s) {
    // Looking at single bytes is enough in UTF-8: every byte of a multi-byte character is 0x80 or
    // above, so none can be taken for one of these three.
    for (char c : s)
        if (c == '\n' || c == '\r' || c == '\t') return true;
    return false;
}

std::string flatten(std::string_view s) {
    std::string out(s);
    // One byte replaces one byte, so the length and every byte offset stay as they were.
    // text_edges relies on this: the offsets it finds in the flattened copy also hold for the
    // caller's text.
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return out;
}

// One Pango context per thread, with a cache of laid-out texts: screens draw
// the same texts frame after frame, so most draws reuse a layout. The cache
// forgets the least recently used layouts once it holds too many or too many
// bytes; the layout just made always stays until the next one is made, so a
// reference handed out is good until the next call.
class TextEngine {
public:
    // The sizes are those of the layout before any narrowing; callers multiply the width by
    // width_pct themselves. The layout belongs to the cache entry and is released when the entry
    // is dropped, so callers must not unref it.
    struct Laid {
        PangoLayout* layout = nullptr;
        int width = 0;   // logical width, Pango units
        int height = 0;  // logical height, Pango units
    };

    TextEngine() {
        map_ = pango_cairo_font_map_new();
        ctx_ = pango_font_map_create_context(map_);
        cairo_font_options_t* opt = cairo_font_options_create();
        cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
        // With metric hinting off, glyph advances are not rounded to whole pixels, so widths stay
        // fractional until a caller rounds them.
        cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(ctx_, opt);
        cairo_font_options_destroy(opt);
        // The resolution matters only to font sizes given in points. desc sets absolute sizes,
        // which it leaves alone.
        pango_cairo_context_set_resolution(ctx_, 96.0);
    }
    // The list and the font map hold raw pointers, so their own destructors would release nothing;
    // each layout and description has to be let go here.
    ~TextEngine() {
        for (auto& e : lru_) g_object_unref(e.laid.layout);
        for (auto& [k, d] : fonts_) pango_font_description_free(d);
        g_object_unref(ctx_);
        g_object_unref(map_);
    }
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    static TextEngine& get() {
        // With an engine to each thread, the cache needs no lock. A Laid must not be passed to
        // another thread, and it is gone when its own thread ends.
        thread_local TextEngine engine;
        return engine;
    }

    // width_limit < 0: natural layout; otherwise ellipsized to that width
    // (Pango units).
    const Laid& layout(std::string_view text, const FontSpec& f, int width_limit) {
        // The width limit is part of the key, so a text that is drawn both whole and ellipsized
        // takes two entries.
        const KeyView probe{font_key(f), width_limit, text};
        auto it = index_.find(probe);
        if (it != index_.end()) {
            // splice moves the list node without copying it, and iterators to it stay valid, so
            // the index needs no change when an entry becomes the most recent.
            lru_.splice(lru_.begin(), lru_, it->second);
            return it->second->laid;
        }
        ++made_;
        PangoLayout* l = pango_layout_new(ctx_);
        pango_layout_set_font_description(l, desc(f));
        // The length is passed because a string_view need not end in a zero byte.
        pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
        if (width_limit >= 0) {
            pango_layout_set_width(l, width_limit);
            pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
        }
        PangoRectangle logical;
        pango_layout_get_extents(l, nullptr, &logical);
        const std::size_t cost = entry_cost(text.size());
        lru_.push_front(
            Entry{Key{probe.font, width_limit, std::string(text)}, Laid{l, logical.width, logical.height}, cost});
        // The key must view the text kept in the list node, not the caller's text, which may be
        // gone after this call. List nodes do not move, so the view holds until the entry is
        // erased.
        index_.emplace(KeyView{probe.font, width_limit, lru_.front().key.text}, lru_.begin());
        bytes_ += cost;
        // The size() > 1 test is what spares the new entry. A text of 500000 bytes is costed at
        // 20001536, above the 16777216 allowed: all the others are dropped and it stays alone.
        while (lru_.size() > 1 && (lru_.size() > kLayoutCacheEntries || bytes_ > kLayoutCacheBytes)) {
            auto last = std::prev(lru_.end());
            // The index goes first, while the text its key views still exists. Erasing the list
            // entry before it would leave a key that looks into freed memory.
            index_.erase(KeyView{last->key.font, last->key.width, last->key.text});
            g_object_unref(last->laid.layout);
            bytes_ -= last->cost;
            lru_.erase(last);
        }
        return lru_.front().laid;
    }

    TextCacheStats stats() const { return {lru_.size(), bytes_, kLayoutCacheEntries, kLayoutCacheBytes, made_}; }

    static std::size_t entry_cost(std::size_t text_bytes) {
        return kLayoutFixedBytes + text_bytes * kLayoutBytesPerByte;
    }

private:
    // Weight, slant and size in 1/64 px packed into one number.
    static std::uint64_t font_key(const FontSpec& f) {
        // 14 px, weight 400, upright gives 896 << 16 | 400 << 1 = 58721056, and the italic is one
        // more. Sizes that round to the same 1/64 px share a key, and so a description and
        // layouts. width_pct is left out on purpose: narrowing is a scale applied when drawing or
        // measuring, so one natural layout serves every percentage.
        auto size64 = static_cast<std::uint64_t>(std::llround(f.px * 64.0));
        return (size64 << 16) | (static_cast<std::uint64_t>(f.weight & 0x3FFF) << 1) |
               (f.italic ? 1u : 0u);
    }

    // Descriptions are made once for each font key and kept until the engine ends; unlike the
    // layouts they are never evicted. The pointer returned stays owned by fonts_.
    PangoFontDescription* desc(const FontSpec& f) {
        auto k = font_key(f);
        auto it = fonts_.find(k);
        if (it != fonts_.end()) return it->second;
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, kFamily);
        // An absolute size is in device units times PANGO_SCALE (1024), so 14 px becomes 14336.
        // Requests under 1 px are laid out at 1 px.
        pango_font_description_set_absolute_size(d, std::max(1.0, f.px) * PANGO_SCALE);
        pango_font_description_set_weight(d, static_cast<PangoWeight>(f.weight));
        pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        fonts_.emplace(k, d);
        return d;
    }

    struct Key {
        std::uint64_t font;
        int width;
        std::string text;
    };
    // The index looks entries up by a view of their kept text, so that a hit
    // copies nothing.
    struct KeyView {
        std::uint64_t font;
        int width;
        std::string_view text;
        // Comparing string_views compares their characters, not their addresses, so a probe over
        // the caller's text matches an entry that holds its own copy.
        bool operator==(const KeyView&) const = default;
    };
    // The three fields are folded in one after another, each step mixing in the hash so far.
    // Collisions do no harm, since the map then compares with KeyView's ==.
    struct KeyHash {
        std::size_t operator()(const KeyView& k) const {
            std::size_t h = std::hash<std::string_view>()(k.text);
            h ^= std::hash<std::uint64_t>()(k.font) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            h ^= std::hash<int>()(k.width) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            return h;
        }
    };
    struct Entry {
        Key key;
        Laid laid;
        std::size_t cost;  // estimated bytes (entry_cost)
    };

    PangoFontMap* map_ = nullptr;
    PangoContext* ctx_ = nullptr;
    std::unordered_map<std::uint64_t, PangoFontDescription*> fonts_;
    // Most recently used first: hits and new entries go to the front, evictions come off the back.
    std::list<Entry> lru_;
    // Holds exactly one item for each entry of lru_, keyed by a view into that entry's text. The
    // two must change together.
    std::unordered_map<KeyView, std::list<Entry>::iterator, KeyHash> index_;
    std::size_t bytes_ = 0;  // sum of the entries' costs
    std::size_t made_ = 0;   // layouts made since the thread began
};

// A rounded rectangle path with elliptical corners of radii rx, ry.
void rounded_path(cairo_t* cr, double x1, double y1, double x2, double y2, double rx, double ry) {
    // A radius above half the side would make opposite corners overlap. At exactly half on both
    // axes the shape is a full ellipse.
    rx = std::min(rx, (x2 - x1) / 2);
    ry = std::min(ry, (y2 - y1) / 2);
    // Without a radius the plain rectangle is the right shape, and the branch also keeps
    // cairo_scale below from getting a zero factor, which would put the whole context into an
    // error state.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
        return;
    }
    // A unit circle arc drawn under a scale of (rx, ry) becomes an elliptical one. The path
    // survives cairo_restore while the scale does not, so a later stroke keeps an even line width.
    auto corner = [&](double cx, double cy, double a1, double a2) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a1, a2);
        cairo_restore(cr);
    };
    // Starts afresh, so that the first arc is not joined by a line to a point left from earlier
    // drawing.
    cairo_new_sub_path(cr);
    // The corners run clockwise from the top right. cairo_arc links each arc to the end of the one
    // before by a straight line, which draws the sides; closing the path adds the top one.
    corner(x2 - rx, y1 + ry, -M_PI / 2, 0);
    corner(x2 - rx, y2 - ry, 0, M_PI / 2);
    corner(x1 + rx, y2 - ry, M_PI / 2, M_PI);
    corner(x1 + rx, y1 + ry, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}  // namespace

// ---------------------------------------------------------------- Bitmap

struct Bitmap::Impl {
    cairo_surface_t* surface = nullptr;
    // The picture as last drawn scaled (a logo drawn in every frame at one
    // size): its size and pixels, filtered once and then copied. Guarded by
    // `mutex`, since a picture may be drawn on more than one thread.
    std::mutex mutex;
    int scaled_w = 0, scaled_h = 0;
    cairo_surface_t* scaled = nullptr;
    ~Impl() {
        if (surface) cairo_surface_destroy(surface);
        if (scaled) cairo_surface_destroy(scaled);
    }
    // The picture scaled to w x h with the filter draw_image uses, as a new
    // reference (the caller lets it go); null when it cannot be made.
    cairo_surface_t* scaled_to(int w, int h) {
        // The lock is held while scaling, so a second thread that wants the same size waits and
        // then gets the finished surface.
        std::lock_guard<std::mutex> lock(mutex);
        // Only one size is kept; asking for another replaces it.
        if (!scaled || scaled_w != w || scaled_h != h) {
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(s);
                return nullptr;
            }
            cairo_t* cr = cairo_create(s);
            const int iw = cairo_image_surface_get_width(surface), ih = cairo_image_surface_get_height(surface);
            cairo_scale(cr, static_cast<double>(w) / iw, static_cast<double>(h) / ih);
            cairo_set_source_surface(cr, surface, 0, 0);
            cairo_pattern_t* p = cairo_get_source(cr);
            cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
            // Padding repeats the edge pixels outwards. Otherwise the filter would mix in
            // transparent pixels from outside the picture and its borders would fade.
            cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_flush(s);
            // The old surface is let go only after the new one is complete. Callers still drawing
            // from the old one hold their own reference, so it lives until they finish.
            if (scaled) cairo_surface_destroy(scaled);
            scaled = s;
            scaled_w = w;
            scaled_h = h;
        }
        // The reference is taken while the lock is held, so another thread cannot replace and free
        // the surface before the caller owns a share of it.
        return cairo_surface_reference(scaled);
    }
};

Bitmap::Bitmap(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Bitmap::~Bitmap() = default;

std::shared_ptr<Bitmap> Bitmap::from_bgra(int width, int height,
                                          std::span<const std::uint8_t> pixels, int stride) {
    // Cairo's image surfaces go no larger than 32767 a side. The limit also keeps width * 4 far
    // inside an int.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    if (stride == 0) stride = width * 4;
    if (stride < width * 4) return nullptr;
    // The last row needs only its pixels, not the padding after them: 3 x 2 pixels with a stride
    // of 16 need 16 + 12 = 28 bytes.
    std::size_t need = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) +
                       static_cast<std::size_t>(width) * 4;
    if (pixels.size() < need) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Writing to a surface's memory directly calls for a flush before and cairo_surface_mark_dirty
    // after, so that Cairo does not work from stale contents.
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    int dst_stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = pixels.data() + static_cast<std::size_t>(y) * stride;
        std::uint8_t* row = dst + static_cast<std::size_t>(y) * dst_stride;
        for (int x = 0; x < width; ++x) {
            // Cairo keeps 32-bit native-endian ARGB; build each word from the
            // B, G, R, A bytes so the order is right on any machine.
            std::uint32_t px = static_cast<std::uint32_t>(src[4 * x]) |
                               static_cast<std::uint32_t>(src[4 * x + 1]) << 8 |
                               static_cast<std::uint32_t>(src[4 * x + 2]) << 16 |
                               static_cast<std::uint32_t>(src[4 * x + 3]) << 24;
            // Rows are placed by Cairo's own stride, which may differ from the source's, and
            // memcpy writes the word without assuming anything about the type behind the bytes.
            std::memcpy(row + 4 * x, &px, 4);
        }
    }
    cairo_surface_mark_dirty(s);
    auto impl = std::make_unique<Impl>();
    impl->surface = s;
    return std::shared_ptr<Bitmap>(new Bitmap(std::move(impl)));
}

std::shared_ptr<Bitmap> Bitmap::from_picture(const Picture& picture) {
    // A negative side counts as zero, so it ends in the null return below and not in a huge
    // unsigned product.
    const std::size_t n = static_cast<std::size_t>(std::max(0, picture.width)) * std::max(0, picture.height);
    if (n == 0 || picture.rgba.size() < n * 4) return nullptr;
    // Native 32-bit words on this little-endian platform are B, G, R, A bytes.
    std::vector<std::uint32_t> words(n);
    premultiplied_argb(picture.rgba.data(), words.data(), n);
    // from_bgra copies the pixels, so `words` may go when this returns. It also turns away sides
    // that are too long.
    return from_bgra(picture.width, picture.height,
                     std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(words.data()), n * 4));
}

int Bitmap::width() const { return cairo_image_surface_get_width(impl_->surface); }
int Bitmap::height() const { return cairo_image_surface_get_height(impl_->surface); }
const std::uint8_t* Bitmap::data() const { return cairo_image_surface_get_data(impl_->surface); }
int Bitmap::stride() const { return cairo_image_surface_get_stride(impl_->surface); }

// ---------------------------------------------------------------- Canvas

struct Canvas::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int w = 0, h = 0;
    int ox = 0, oy = 0;
    Rect clip;
    Rect bounds;  // every clip lies within
    bool tracing = false;
    std::vector<TraceItem> trace;
    std::uint64_t digest = 14695981039346656037ULL;  // of the drawing calls made so far

    // Also serves as the resize, so it first lets go of any earlier surface. Sizes below 1 become
    // 1, which gives zero or negative requests a real surface. Origin, clip and bounds start over;
    // the trace and the digest carry on.
    void make(int width, int height) {
        destroy();
        w = std::max(1, width);
        h = std::max(1, height);
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cr = cairo_create(surface);
        ox = oy = 0;
        clip = bounds = Rect{0, 0, w, h};
    }
    // The pointers are cleared so that a second call, or make on a fresh Impl, finds nothing to
    // free.
    void destroy() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        cr = nullptr;
        surface = nullptr;
    }
    // Absolute rectangle of a caller rectangle, normalised.
    Rect abs(const Rect& r) const {
        // With the origin at (5, 0), the rectangle (30, 10, 10, 20) becomes (15, 10, 35, 20).
        return Rect{std::min(r.x1, r.x2) + ox, std::min(r.y1, r.y2) + oy,
                    std::max(r.x1, r.x2) + ox, std::max(r.y1, r.y2) + oy};
    }
    // True when nothing of the absolute rectangle can show.
    bool outside(const Rect& a) const {
        // The far edges are exclusive, so a rectangle that merely touches the clip counts as
        // outside.
        return a.x2 <= clip.x1 || a.x1 >= clip.x2 || a.y2 <= clip.y1 || a.y1 >= clip.y2;
    }
    // Sets the clip to c (already within the bounds) in Cairo too.
    void apply_clip(const Rect& c) {
        clip = c;
        // cairo_clip can only narrow the clip in force, so the old one is removed first; otherwise
        // a clip could never grow again.
        cairo_reset_clip(cr);
        if (c == Rect{0, 0, w, h}) return;
        cairo_rectangle(cr, c.x1, c.y1, c.width(), c.height());
        cairo_clip(cr);
    }
    // FNV-1a over the words of a drawing call.
    void mix(std::uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) digest = (digest ^ (v & 255)) * 1099511628211ULL;
    }
    void record(TraceItem::Kind kind, const Rect& r, Color c, std::string_view text = {},
                const FontSpec& f = {}, Align a = Align::Left) {
        mix(static_cast<std::uint64_t>(kind) << 32 | c);
        // The step through uint32 matters for negative coordinates: widened directly, -1 would set
        // the upper 32 bits too and wipe out the other coordinate in the word.
        mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.x1)) << 32 | static_cast<std::uint32_t>(r.y1));
        mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.x2)) << 32 | static_cast<std::uint32_t>(r.y2));
        if (kind == TraceItem::Text) {
            for (const char ch : text) digest = (digest ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
            // Not the narrowing: a text outside the clip is drawn unmeasured,
            // in the font as it was asked for (Painter::text).
            mix(static_cast<std::uint64_t>(f.px * 64) << 32 | static_cast<std::uint64_t>(f.weight) << 16 |
                (f.italic ? 8U : 0U) | static_cast<unsigned>(a));
        }
        // The digest above runs whether or not tracing is on; only the stored items depend on it.
        if (!tracing) return;
        trace.push_back(TraceItem{kind, r, c, std::string(text), f, a, clip});
    }
};

Canvas::Canvas(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->make(width, height);
}

// Impl has no destructor of its own, so the Cairo objects must be released here.
Canvas::~Canvas() { impl_->destroy(); }

int Canvas::width() const { return impl_->w; }
int Canvas::height() const { return impl_->h; }

void Canvas::resize(int width, int height) {
    // At an unchanged size the surface and its contents are kept, and so are the bounds, since
    // reset_state puts the clip back to them. Only a real change of size resets the bounds to the
    // whole canvas.
    if (std::max(1, width) == impl_->w && std::max(1, height) == impl_->h) {
        reset_state();
        return;
    }
    impl_->make(width, height);
}

void Canvas::set_origin(int x, int y) {
    impl_->ox = x;
    impl_->oy = y;
}
int Canvas::origin_x() const { return impl_->ox; }
int Canvas::origin_y() const { return impl_->oy; }

void Canvas::set_clip(const Rect& r) {
    Impl& m = *impl_;
    const Rect c{std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
    m.apply_clip(intersected(c, m.bounds));
}

void Canvas::reset_clip() { impl_->apply_clip(impl_->bounds); }

void Canvas::set_bounds(const Rect& r) {
    Impl& m = *impl_;
    const Rect c{std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
    // The new bounds are cut to the canvas, not to the earlier bounds, so a second call may widen
    // them. The clip set before is dropped for the new bounds.
    m.bounds = intersected(c, Rect{0, 0, m.w, m.h});
    m.apply_clip(m.bounds);
}

void Canvas::reset_bounds() {
    impl_->bounds = Rect{0, 0, impl_->w, impl_->h};
    reset_clip();
}

Rect Canvas::bounds() const { return impl_->bounds; }

std::uint64_t Canvas::digest() const { return impl_->digest; }

// Goes back to the starting value Impl has, so the same calls after a restart give the same
// digest.
void Canvas::restart_digest() { impl_->digest = 14695981039346656037ULL; }

Rect Canvas::clip() const { return impl_->clip; }

bool Canvas::outside_clip(const Rect& r) const { return impl_->outside(impl_->abs(r)); }

void Canvas::reset_state() {
    impl_->ox = impl_->oy = 0;
    reset_clip();
}

void Canvas::fill_rect(const Rect& r, Color c) {
    Impl& m = *impl_;
    Rect a = m.abs(r);
    // Recorded before the early return, as in the other drawing calls, so the digest does not
    // depend on what the clip lets through.
    m.record(TraceItem::Fill, a, c);
    if (a.empty() || m.outside(a)) return;
    cairo_set_antialias(m.cr, CAIRO_ANTIALIAS_NONE);
    set_source(m.cr, c);
    cairo_rectangle(m.cr, a.x1, a.y1, a.width(), a.height());
    cairo_fill(m.cr);
    // Antialiasing is a setting of the shared context; left off, it would give the rounded corners
    // drawn later jagged edges.
    cairo_set_antialias(m.cr, CAIRO_ANTIALIAS_DEFAULT);
}

void Canvas::round_rect(const Rect& r, int ellipse_w, int ellipse_h, Color fill, Color border) {
    Impl& m = *impl_;
    Rect a = m.abs(r);
    m.record(TraceItem::RoundRect, a, fill);
    m.mix(static_cast<std::uint64_t>(border) << 32 | static_cast<std::uint32_t>(ellipse_w * 4096 + ellipse_h));
    if (a.empty() || m.outside(a)) return;
    // The ellipse sizes are full diameters: 12 x 8 gives radii of 6 and 4.
    double rx = std::max(0, ellipse_w) / 2.0, ry = std::max(0, ellipse_h) / 2.0;
    rounded_path(m.cr, a.x1, a.y1, a.x2, a.y2, rx, ry);
    set_source(m.cr, fill);
    cairo_fill(m.cr);
    if (border != fill && a.width() >= 2 && a.height() >= 2) {
        // A 1-pixel line is centred on its path, so the path is moved in by half a pixel to cover
        // whole pixels. For a box from 10 to 20 the left line runs along 10.5 and fills 10 to 11,
        // the right one along 19.5 and fills 19 to 20. The radii shrink by the same half.
        rounded_path(m.cr, a.x1 + 0.5, a.y1 + 0.5, a.x2 - 0.5, a.y2 - 0.5,
                     std::max(0.0, rx - 0.5), std::max(0.0, ry - 0.5));
        set_source(m.cr, border);
        cairo_set_line_width(m.cr, 1.0);
        cairo_stroke(m.cr);
    }
}

void Canvas::round_rect_under(const Rect& r, int ellipse_w, int ellipse_h, Color fill, const Rect& covered) {
    Impl& m = *impl_;
    const Rect a = m.abs(r);
    // An empty shape also gives an empty hole and leaves through round_rect, so the code below can
    // count on a shape that is not empty.
    const Rect hole = intersected(m.abs(covered), a);
    if (hole.empty()) {
        round_rect(r, ellipse_w, ellipse_h, fill, fill);
        return;
    }
    m.record(TraceItem::RoundRect, a, fill);
    // Mixes the same words as round_rect with the border equal to the fill, so the digest does not
    // show which of the two was called.
    m.mix(static_cast<std::uint64_t>(fill) << 32 | static_cast<std::uint32_t>(ellipse_w * 4096 + ellipse_h));
    if (m.outside(a)) return;
    // Clipped to the four bands round the hole as well as to the clip in
    // force: every pixel of the bands comes out as the whole shape draws it.
    cairo_save(m.cr);
    // For a shape (0, 0, 100, 60) with the hole (0, 0, 96, 56), the top and left bands are empty,
    // and the bottom (0, 56, 100, 60) and right (96, 0, 100, 56) remain: 624 pixels to fill where
    // the whole has 6000. The bands never overlap.
    const Rect bands[4] = {{a.x1, a.y1, a.x2, hole.y1},
                           {a.x1, hole.y2, a.x2, a.y2},
                           {a.x1, hole.y1, hole.x1, hole.y2},
                           {hole.x2, hole.y1, a.x2, hole.y2}};
    cairo_new_path(m.cr);
    for (const Rect& b : bands)
        if (!b.empty()) cairo_rectangle(m.cr, b.x1, b.y1, b.width(), b.height());
    cairo_clip(m.cr);
    rounded_path(m.cr, a.x1, a.y1, a.x2, a.y2, std::max(0, ellipse_w) / 2.0, std::max(0, ellipse_h) / 2.0);
    set_source(m.cr, fill);
    cairo_fill(m.cr);
    cairo_restore(m.cr);
}

void Canvas::blend_rect(const Rect& r, Color c, int alpha) {
    Impl& m = *impl_;
    Rect a = m.abs(r);
    m.record(TraceItem::Blend, a, c);
    m.mix(static_cast<std::uint64_t>(alpha));
    if (a.empty() || m.outside(a)) return;
    alpha = std::clamp(alpha, 0, 255);
    cairo_set_antialias(m.cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(m.cr, red_of(c) / 255.0, green_of(c) / 255.0, blue_of(c) / 255.0,
                          alpha / 255.0);
    cairo_rectangle(m.cr, a.x1, a.y1, a.width(), a.height());
    cairo_fill(m.cr);
    cairo_set_antialias(m.cr, CAIRO_ANTIALIAS_DEFAULT);
}

TextCacheStats text_cache_stats() { return TextEngine::get().stats(); }

// A box 100 pixels wide gives 656 bytes; a negative width counts as zero and gives 256.
std::size_t shown_bytes(int width) { return static_cast<std::size_t>(std::max(0, width)) * 4 + 256; }

std::string_view shown_part(std::string_view utf8, int width) {
    const std::size_t most = shown_bytes(width);
    // The result is a view of the caller's bytes in either case, so it lives only as long as they
    // do.
    if (utf8.size() <= most) return utf8;
    return utf8.substr(0, utf8_boundary(utf8, most));
}

void Canvas::draw_text(const Rect& box, std::string_view utf8, const FontSpec& font, Color c,
                       Align align) {
    Impl& m = *impl_;
    Rect a = m.abs(box);
    utf8 = shown_part(utf8, a.width());
    // Declared out here because utf8 may view it until the function ends.
    std::string flat;
    if (needs_flattening(utf8)) {
        flat = flatten(utf8);
        utf8 = flat;
    }
    m.record(TraceItem::Text, a, c, utf8, font, align);
    if (utf8.empty() || a.width() <= 0) return;
    // Skip texts wholly outside the clip.
    if (m.outside(a)) return;

    TextEngine& te = TextEngine::get();
    double sx = std::clamp(font.width_pct, 1, 100) / 100.0;
    // The natural layout comes first, as its width decides whether an ellipsis is needed. A text
    // that fits costs one lookup, one that does not costs two.
    const TextEngine::Laid* laid = &te.layout(utf8, font, -1);
    double avail = a.width();
    double natural = laid->width * sx / PANGO_SCALE;
    if (natural > avail + 0.01) {
        // Pango knows nothing of the narrowing, so the limit is widened to make up for it: 100
        // pixels at 80 percent allow 125 unscaled pixels, or 128000 Pango units.
        int limit = static_cast<int>(avail / sx * PANGO_SCALE);
        // This call may evict the natural layout, so `laid` is replaced and the width is worked
        // out again from the new one.
        laid = &te.layout(utf8, font, limit);
    }
    double tw = laid->width * sx / PANGO_SCALE;
    double th = static_cast<double>(laid->height) / PANGO_SCALE;
    double tx = a.x1;
    if (align == Align::Center)
        tx = a.x1 + (avail - tw) / 2;
    else if (align == Align::Right)
        tx = a.x2 - tw;
    double ty = a.y1 + (a.height() - th) / 2;
    // Text starts on a whole pixel. floor(x + 0.5) rounds halves upwards on both sides of zero, so
    // -2.5 goes to -2.
    tx = std::floor(tx + 0.5);
    ty = std::floor(ty + 0.5);

    cairo_t* cr = m.cr;
    cairo_save(cr);
    // The extra clip is set only when the text could leave its box. The half pixel allows for the
    // rounding of tx: a right-aligned text of 99.4 in a box of 100 starts at 0.6, is moved to 1
    // and ends at 100.4, which is let pass.
    if (th > a.height() || tx < a.x1 || tx + tw > a.x2 + 0.5) {
        cairo_rectangle(cr, a.x1, a.y1, a.width(), a.height());
        cairo_clip(cr);
    }
    set_source(cr, c);
    cairo_translate(cr, tx, ty);
    // Scaling after the translation keeps the left edge at tx and narrows the glyphs towards it;
    // heights are untouched.
    if (sx != 1.0) cairo_scale(cr, sx, 1.0);
    pango_cairo_show_layout(cr, laid->layout);
    cairo_restore(cr);
}

void Canvas::draw_image(const Bitmap& image, const Rect& dst) {
    Impl& m = *impl_;
    Rect a = m.abs(dst);
    m.record(TraceItem::Image, a, 0);
    // The digest tells bitmaps apart by address; their pixels are not hashed.
    m.mix(reinterpret_cast<std::uintptr_t>(&image));
    if (a.empty() || m.outside(a)) return;
    cairo_surface_t* s = image.impl().surface;
    int iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
    cairo_t* cr = m.cr;
    cairo_save(cr);
    // cairo_paint fills everything inside the clip, and a padded source has no end, so the
    // rectangle has to bound it.
    cairo_rectangle(cr, a.x1, a.y1, a.width(), a.height());
    cairo_clip(cr);
    // Scaled, it is filtered once for its size and then copied.
    if (iw != a.width() || ih != a.height()) {
        if (cairo_surface_t* scaled = image.impl().scaled_to(a.width(), a.height())) {
            cairo_set_source_surface(cr, scaled, a.x1, a.y1);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(scaled);
            return;
        }
    }
    // Reached when the picture already has the wanted size, where both scales are 1, or when the
    // scaled copy could not be made.
    cairo_translate(cr, a.x1, a.y1);
    cairo_scale(cr, static_cast<double>(a.width()) / iw, static_cast<double>(a.height()) / ih);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_t* p = cairo_get_source(cr);
    cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

int Canvas::text_width(std::string_view utf8, const FontSpec& font) {
    if (utf8.empty()) return 0;
    std::string flat;
    if (needs_flattening(utf8)) {
        flat = flatten(utf8);
        utf8 = flat;
    }
    const auto& laid = TextEngine::get().layout(utf8, font, -1);
    double sx = std::clamp(font.width_pct, 1, 100) / 100.0;
    // Narrowing is applied before rounding, so the error stays within half a pixel.
    return static_cast<int>(std::lround(laid.width * sx / PANGO_SCALE));
}

std::vector<TextEdge> Canvas::text_edges(std::string_view utf8, const FontSpec& font) {
    std::vector<TextEdge> out;
    if (utf8.empty()) {
        out.push_back({0, 0});
        return out;
    }
    std::string flat;
    if (needs_flattening(utf8)) {
        flat = flatten(utf8);
        utf8 = flat;
    }
    const auto& laid = TextEngine::get().layout(utf8, font, -1);
    const double sx = std::clamp(font.width_pct, 1, 100) / 100.0;
    PangoLayoutIter* it = pango_layout_get_iter(laid.layout);
    // A new iterator already stands on the first cluster, so the body runs before the first step.
    do {
        PangoRectangle logical;
        pango_layout_iter_get_cluster_extents(it, nullptr, &logical);
        const int index = pango_layout_iter_get_index(it);
        // An index at the end of the text is passed over, because the closing edge pushed after
        // the loop stands for that place.
        if (index >= 0 && static_cast<std::size_t>(index) < utf8.size())
            out.push_back({static_cast<std::size_t>(index), logical.x * sx / PANGO_SCALE});
    } while (pango_layout_iter_next_cluster(it));
    pango_layout_iter_free(it);
    out.push_back({utf8.size(), laid.width * sx / PANGO_SCALE});
    return out;
}

int Canvas::line_height(const FontSpec& font) {
    // The height is the layout's logical height, which comes from the font and not from the ink of
    // these two letters. width_pct has no effect on it.
    const auto& laid = TextEngine::get().layout("Ag", font, -1);
    return static_cast<int>(std::lround(static_cast<double>(laid.height) / PANGO_SCALE));
}

int Canvas::unknown_glyphs(std::string_view utf8, const FontSpec& font) {
    if (utf8.empty()) return 0;
    const auto& laid = TextEngine::get().layout(utf8, font, -1);
    return pango_layout_get_unknown_glyphs_count(laid.layout);
}

Color Canvas::pixel(int x, int y) const {
    const Impl& m = *impl_;
    if (x < 0 || y < 0 || x >= m.w || y >= m.h) return 0;
    cairo_surface_flush(m.surface);
    const unsigned char* d = cairo_image_surface_get_data(m.surface);
    std::uint32_t px;
    std::memcpy(&px, d + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(m.surface) +
                         static_cast<std::size_t>(x) * 4,
                4);
    // The channel order is turned round: the stored word 0x00FF8000 (red 255, green 128, blue 0)
    // is returned as 0x000080FF.
    return rgb(static_cast<int>((px >> 16) & 255), static_cast<int>((px >> 8) & 255),
               static_cast<int>(px & 255));
}

const std::uint8_t* Canvas::data() const {
    // The flush completes pending drawing, so fetch the pointer again after drawing more. A resize
    // to another size frees the memory it points to.
    cairo_surface_flush(impl_->surface);
    return cairo_image_surface_get_data(impl_->surface);
}

int Canvas::stride() const { return cairo_image_surface_get_stride(impl_->surface); }

bool Canvas::write_png(const std::string& path) const {
    cairo_surface_flush(impl_->surface);
    return cairo_surface_write_to_png(impl_->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Turning tracing off keeps the items recorded so far; clear_trace is what removes them.
void Canvas::set_trace(bool on) { impl_->tracing = on; }
// This is the live list, not a copy: later traced drawing adds to it and may move its items.
const std::vector<TraceItem>& Canvas::trace() const { return impl_->trace; }
void Canvas::clear_trace() { impl_->trace.clear(); }

}  // namespace plat
