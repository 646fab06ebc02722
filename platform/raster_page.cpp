// Pages drawn with Cairo and Pango onto a white 32-bit image, one at a time:
// the picture PDF keeps each as a JPEG, the preview keeps the pixels, the
// printer back end streams them. Positions are truncated to device pixels.
#include "platform/raster_page.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/picture.h"

// Turns drawing calls in points into pixels on one Cairo image surface, with Pango laying out the
// text. A page runs from begin(), through the drawing calls, to end_pixels() or end_jpeg(), which
// copy or encode the surface and close the page. The surface, the fonts, one layout and the last
// decoded picture outlive the page and serve the next. The drawing calls multiply by scale() and
// truncate, and return at once when no page is open. Measuring text needs no page, as the layout
// exists from the constructor on.
static_assert(std::endian::native == std::endian::little,
              "page pixels are handed on as B, G, R, A bytes");

namespace plat {

// Owns the Cairo and Pango objects behind raw pointers, so whatever is replaced here must be
// released by hand first.
struct RasterPage::Impl {
    // The page's pixels. Kept after a page ends and cleared for the next page
    // of the same size: a fresh 35 MB surface a page costs more in page
    // faults than drawing the page.
    cairo_surface_t* surface = nullptr;
    // Bound to the surface, so the two are made and dropped together.
    cairo_t* cr = nullptr;
    // Kept apart from the surface pointer because the surface stays after its page has ended.
    bool page_open = false;
    PangoContext* context = nullptr;
    // One layout shared by drawing and measuring; each use overwrites its font and text.
    PangoLayout* layout = nullptr;
    // Owned descriptions, freed in the destructor. The pixel size is not in the key, which works
    // because the resolution is fixed for the object's life.
    std::map<int, PangoFontDescription*> fonts;
    std::vector<std::string> notes;
    // The last picture drawn, kept decoded: a logo on every page is decoded once.
    std::string picture_bytes;
    cairo_surface_t* picture = nullptr;
    // Meaningful only while picture is set.
    int picture_w = 0, picture_h = 0;

    ~Impl() {
        drop_surface();
        if (picture) cairo_surface_destroy(picture);
        for (auto& [k, d] : fonts) pango_font_description_free(d);
        if (layout) g_object_unref(layout);
        if (context) g_object_unref(context);
    }

    void close_page() { page_open = false; }

    // Nulls both pointers, so begin() can build anew and the destructor can call this whether or
    // not a surface was made.
    void drop_surface() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        cr = nullptr;
        surface = nullptr;
        page_open = false;
    }

    PangoFontDescription* font(double size, bool bold, bool italic, double scale) {
        // Tenths of a point times 4 leave the two low bits for weight and slant: 10.5 bold gives 4
        // * 105 + 2 = 422, and 10.5 bold italic 423.
        const int key = 4 * static_cast<int>(10 * size) + 2 * (bold ? 1 : 0) + (italic ? 1 : 0);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, kPrintFontFamily);
        // Rounded to whole pixels and at least 1: at 150 dpi, 10 points are 20.83 pixels, so 21.
        const int px = std::max(1, static_cast<int>(size * scale + 0.5));
        pango_font_description_set_absolute_size(d, px * PANGO_SCALE);
        pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        fonts.emplace(key, d);
        return d;
    }

    // Lays out one line of text in the font; returns the layout.
    PangoLayout* lay(const std::string& utf8, PangoFontDescription* d) {
        pango_layout_set_font_description(layout, d);
        // The length is in bytes, not characters. The layout handed back holds this text until the
        // next call.
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
        return layout;
    }

    // A logo refused on every page is told once.
    void note(const std::string& text) {
        if (std::find(notes.begin(), notes.end(), text) == notes.end()) notes.push_back(text);
    }

    // Makes the given bytes the current picture, or leaves none and adds a note. A refused picture
    // is not remembered, so asking again decodes it again.
    bool load_picture(const std::string& bytes) {
        if (picture && bytes == picture_bytes) return true;
        if (picture) cairo_surface_destroy(picture);
        picture = nullptr;
        // Cleared along with the surface, so that a failure below leaves no bytes without their
        // picture.
        picture_bytes.clear();
        Picture pic;
        try {
            pic = decode_picture(bytes);
        } catch (const PictureError& e) {
            note(std::string("A picture was not drawn: ") + e.what());
            return false;
        }
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.width, pic.height);
        // Cairo reports failure through the status of the surface it returns, not through a null
        // pointer, and that surface still has to be destroyed.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            note("A picture was not drawn: not enough memory for it");
            return false;
        }
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < pic.height; ++y) {
            // Converted row by row because Cairo's stride may be wider than the pixels, while the
            // decoded rows have no padding.
            premultiplied_argb(pic.rgba.data() + static_cast<size_t>(y) * pic.width * 4,
                               reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride),
                               static_cast<std::size_t>(pic.width));
        }
        cairo_surface_mark_dirty(s);
        // Stored only once the pixels are complete, so the early returns above leave picture null.
        picture = s;
        picture_w = pic.width;
        picture_h = pic.height;
        picture_bytes = bytes;
        return true;
    }
};

RasterPage::RasterPage(double dpi) : dpi_(dpi), impl_(std::make_unique<Impl>()) {
    impl_->context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    // Glyph advances are not rounded to whole pixels, so text widths stay nearly proportional at
    // different resolutions.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(impl_->context, options);
    cairo_font_options_destroy(options);
    impl_->layout = pango_layout_new(impl_->context);
    // Line breaks in the text do not start a new line; each string stays one line.
    pango_layout_set_single_paragraph_mode(impl_->layout, TRUE);
}

// Defined here, where Impl is complete, as the unique_ptr needs for deleting it.
RasterPage::~RasterPage() = default;

void RasterPage::begin(double width_pt, double height_pt) {
    // At 150 dpi a page 595 points wide gives 1239.58 + 0.5, cut to 1240 pixels.
    const int w = std::max(1, static_cast<int>(width_pt / 72 * dpi_ + 0.5));
    const int h = std::max(1, static_cast<int>(height_pt / 72 * dpi_ + 0.5));
    // The old surface is reused only when its size matches and it is not in an error state; a
    // failed one is made again.
    if (!impl_->surface || cairo_image_surface_get_width(impl_->surface) != w ||
        cairo_image_surface_get_height(impl_->surface) != h ||
        cairo_surface_status(impl_->surface) != CAIRO_STATUS_SUCCESS) {
        impl_->drop_surface();
        impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        impl_->cr = cairo_create(impl_->surface);
    }
    impl_->page_open = true;
    if (cairo_surface_status(impl_->surface) == CAIRO_STATUS_SUCCESS) {
        // Opaque white: every byte 0xFF (faster than painting).
        cairo_surface_flush(impl_->surface);
        std::memset(cairo_image_surface_get_data(impl_->surface), 0xFF,
                    static_cast<size_t>(cairo_image_surface_get_stride(impl_->surface)) * h);
        cairo_surface_mark_dirty(impl_->surface);
    }
    // The context takes over the settings of the drawing target, and the layout must then be told,
    // or it could keep measurements made under the old ones.
    pango_cairo_update_context(impl_->cr, impl_->context);
    pango_layout_context_changed(impl_->layout);
}

bool RasterPage::open() const {
    // Also false when the surface could not be made, so the drawing calls skip such a page.
    return impl_->page_open && impl_->surface &&
           cairo_surface_status(impl_->surface) == CAIRO_STATUS_SUCCESS;
}

int RasterPage::pixel_width() const {
    // Still gives the last page's size after that page has ended.
    return impl_->surface ? cairo_image_surface_get_width(impl_->surface) : 0;
}

int RasterPage::pixel_height() const {
    return impl_->surface ? cairo_image_surface_get_height(impl_->surface) : 0;
}

void RasterPage::text(double x, double y, const std::string& utf8, bool bold, double size,
                      bool italic) {
    if (!open() || utf8.empty()) return;
    const double s = scale();
    PangoLayout* layout = impl_->lay(utf8, impl_->font(size, bold, italic, s));
    const double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    cairo_t* cr = impl_->cr;
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Pango places a layout by its top edge; taking off the baseline makes y the line the letters
    // stand on, at a whole pixel.
    cairo_move_to(cr, static_cast<int>(x * s), static_cast<int>(y * s) - baseline);
    pango_cairo_show_layout(cr, layout);
}

void RasterPage::line(double x1, double y1, double x2, double y2, double width) {
    if (!open()) return;
    const double s = scale();
    // Thin lines still get one pixel: 0.2 points at 150 dpi is 0.41, cut to 0 and raised to 1.
    const int pen = std::max(1, static_cast<int>(width * s));
    // An odd pen is centred on the middle of a pixel so that it stays sharp.
    const double half = (pen % 2) ? 0.5 : 0.0;
    cairo_t* cr = impl_->cr;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, pen);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(cr, static_cast<int>(x1 * s) + half, static_cast<int>(y1 * s) + half);
    cairo_line_to(cr, static_cast<int>(x2 * s) + half, static_cast<int>(y2 * s) + half);
    cairo_stroke(cr);
}

void RasterPage::fill(double x, double y, double w, double h, int grey) {
    if (!open()) return;
    const double s = scale();
    const int x1 = static_cast<int>(x * s), y1 = static_cast<int>(y * s);
    // The far edge is truncated from x + w rather than adding a truncated width, so boxes sharing
    // an edge in points meet without a gap.
    const int x2 = static_cast<int>((x + w) * s), y2 = static_cast<int>((y + h) * s);
    const double g = (grey & 255) / 255.0;
    cairo_t* cr = impl_->cr;
    cairo_set_source_rgb(cr, g, g, g);
    // A negative width or height fills the same area as its mirrored box.
    cairo_rectangle(cr, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
    cairo_fill(cr);
}

double RasterPage::text_width(const std::string& utf8, bool bold, double size) {
    if (utf8.empty()) return 0;
    const double s = scale();
    PangoLayout* layout = impl_->lay(utf8, impl_->font(size, bold, false, s));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Pango units become pixels, then points. The font is the one text() uses, rounded to whole
    // pixels, so the width matches what is drawn.
    return logical.width / double(PANGO_SCALE) / s;
}

void RasterPage::image(double x, double y, double w, double h, const std::string& bytes) {
    if (!open() || bytes.empty()) return;
    const double s = scale();
    const int bx = static_cast<int>(x * s), by = static_cast<int>(y * s);
    const int bw = static_cast<int>(w * s), bh = static_cast<int>(h * s);
    if (bw <= 0 || bh <= 0) return;
    if (!impl_->load_picture(bytes)) return;
    // The tighter side decides: a 400 x 100 picture in a 200 x 100 box gets 0.5, so it is drawn
    // 200 x 50, starting 25 pixels down.
    const double fit = std::min(double(bh) / impl_->picture_h, double(bw) / impl_->picture_w);
    const int dw = static_cast<int>(impl_->picture_w * fit);
    const int dh = static_cast<int>(impl_->picture_h * fit);
    if (dw <= 0 || dh <= 0) return;
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_rectangle(cr, bx, by + (bh - dh) / 2, dw, dh);
    // The paint below covers everything inside the clip, and the padded source has no end, so
    // without the clip it would spread over the page.
    cairo_clip(cr);
    cairo_translate(cr, bx, by + (bh - dh) / 2);
    // Each axis has its own factor because dw and dh were truncated; the picture then fills the
    // clipped box exactly.
    cairo_scale(cr, double(dw) / impl_->picture_w, double(dh) / impl_->picture_h);
    cairo_set_source_surface(cr, impl_->picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    // Repeats the border pixels outwards, so that smoothing does not blend the picture's edges
    // with transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Returns an empty vector when no page is open. The copy drops any stride padding, and the surface
// stays for the next page.
std::vector<std::uint8_t> RasterPage::end_pixels() {
    std::vector<std::uint8_t> out;
    if (open()) {
        cairo_surface_flush(impl_->surface);
        const int w = pixel_width(), h = pixel_height();
        const int stride = cairo_image_surface_get_stride(impl_->surface);
        const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
        out.resize(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(out.data() + static_cast<size_t>(y) * w * 4,
                        data + static_cast<size_t>(y) * stride, static_cast<size_t>(w) * 4);
    }
    impl_->close_page();
    return out;
}

std::string RasterPage::end_jpeg(int quality) {
    if (!open()) {
        impl_->close_page();
        throw PictureError("The page could not be drawn (not enough memory)");
    }
    cairo_surface_flush(impl_->surface);
    std::string jpeg;
    try {
        jpeg = encode_jpeg_bgrx(cairo_image_surface_get_data(impl_->surface), pixel_width(),
                                pixel_height(), cairo_image_surface_get_stride(impl_->surface),
                                quality);
    } catch (...) {
        // The page must end on failure too, before the error goes on to the caller.
        impl_->close_page();
        throw;
    }
    impl_->close_page();
    return jpeg;
}

int RasterPage::fonts_made() const { return static_cast<int>(impl_->fonts.size()); }

const std::vector<std::string>& RasterPage::notes() const { return impl_->notes; }

}  // namespace plat
