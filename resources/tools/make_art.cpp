// Draws the program's logo images and window icon and writes them in the
// built-in image format: 4-byte width, 4-byte height (little-endian), then
// the pixels row by row from the top, 4 bytes each (blue, green, red, alpha),
// colours multiplied by alpha.
//
//   make_art <output folder>
// writes LOGOC, LOGOD (the mark for light and dark themes), LOGOT, LOGOTD
// (mark and name, light and dark) at 304 x 240, and APPICON at 64 x 64.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Renders five images off screen with cairo and Pango and saves each as a raw pixel file. main
// asks make for one image after another; make creates an ARGB32 surface, has draw_mark paint the
// tile, the K and the bars, adds two lines of text for the named variants, and hands the surface
// to save, which writes the bytes encode returns. Positions and sizes are fractions of the image
// or mark size, so the same drawing serves 304 x 240 and 64 x 64.
struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into the 0 to 1 channels cairo takes: 0xF59E0B gives 245/255, 158/255 and
// 11/255, about 0.96, 0.62 and 0.04.
constexpr Rgb hex(unsigned v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

void source(cairo_t* cr, Rgb c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Only lays the path; the caller sets the source and fills. The corners run clockwise from the top
// right, and cairo_arc joins each arc to the last with a straight line, which makes the sides.
void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a new sub-path, a leftover current point would be joined to the first arc by a stray
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Text centred on (cx, cy) within a width limit; returns nothing.
void centred_text(cairo_t* cr, const char* text, const char* font, double px, double cx,
                  double cy, double max_w, Rgb colour, double letter_spacing = 0) {
    PangoLayout* l = pango_cairo_create_layout(cr);
    PangoFontDescription* d = pango_font_description_from_string(font);
    // An absolute size is in device units times PANGO_SCALE, not points, so the font resolution
    // does not change the drawing.
    pango_font_description_set_absolute_size(d, px * PANGO_SCALE);
    pango_layout_set_font_description(l, d);
    if (letter_spacing != 0) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(
                                          static_cast<int>(letter_spacing * PANGO_SCALE)));
        pango_layout_set_attributes(l, attrs);
        pango_attr_list_unref(attrs);
    }
    pango_layout_set_text(l, text, -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(l, &ink, &logical);
    // Text is only ever shrunk: ink 400 wide with a limit of 300 gives 0.75, while ink 200 wide
    // stays at 1.
    double scale = ink.width > max_w ? max_w / ink.width : 1.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    // The last transform applies first: the ink's centre moves to the origin, is scaled there,
    // then goes to (cx, cy). Using the ink box, not the logical one, centres the visible glyphs.
    cairo_translate(cr, -(ink.x + ink.width / 2.0), -(ink.y + ink.height / 2.0));
    source(cr, colour);
    pango_cairo_show_layout(cr, l);
    cairo_restore(cr);
    pango_font_description_free(d);
    g_object_unref(l);
}

// The mark: a rounded tile with a bold K and a rising three-bar chart.
void draw_mark(cairo_t* cr, double x, double y, double size, bool dark) {
    Rgb top = dark ? hex(0x4C8DFF) : hex(0x2463EB);
    Rgb bottom = dark ? hex(0x2F6BE0) : hex(0x0D3A9E);
    Rgb accent = hex(0xF59E0B);
    double r = size * 0.22;

    cairo_pattern_t* grad = cairo_pattern_create_linear(x, y, x + size, y + size);
    cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, bottom.r, bottom.g, bottom.b);
    rounded(cr, x, y, size, size, r);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);

    // The K, shifted left to leave room for the bars.
    centred_text(cr, "K", "Noto Sans Bold", size * 0.78, x + size * 0.40, y + size * 0.50,
                 size * 0.60, hex(0xFFFFFF));

    // Three rising bars at the right edge.
    double bw = size * 0.085, gap = size * 0.035;
    // The bars share this base line and grow upward from it. Three widths and two gaps take 0.325
    // of the size, so they run from 0.66 to 0.985 across the tile.
    double base = y + size * 0.80;
    double bx = x + size * 0.66;
    const double heights[] = {0.16, 0.27, 0.40};
    for (int i = 0; i < 3; ++i) {
        double h = size * heights[i];
        rounded(cr, bx + i * (bw + gap), base - h, bw, h, bw * 0.3);
        source(cr, accent);
        cairo_fill(cr);
    }
}

std::vector<std::uint8_t> encode(cairo_surface_t* s) {
    // Pending drawing must reach the pixel memory before the data pointer is read.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    std::vector<std::uint8_t> out;
    auto put32 = [&](std::uint32_t v) {
        // Low byte first: a width of 304 (0x130) is written as 30 01 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<std::uint32_t>(w));
    put32(static_cast<std::uint32_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t px;
            // Rows are found by stride, which may be more than w * 4. Taking the channels out of
            // the word by shifts keeps the file's byte order the same on any machine.
            std::memcpy(&px, d + y * stride + x * 4, 4);  // premultiplied ARGB word
            out.push_back(static_cast<std::uint8_t>(px & 255));          // blue
            out.push_back(static_cast<std::uint8_t>((px >> 8) & 255));   // green
            out.push_back(static_cast<std::uint8_t>((px >> 16) & 255));  // red
            out.push_back(static_cast<std::uint8_t>(px >> 24));          // alpha
        }
    }
    return out;
}

bool save(const std::string& path, cairo_surface_t* s) {
    std::vector<std::uint8_t> bytes = encode(s);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing can fail too, as buffered bytes may be written only then. fclose stands first so
    // that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

bool make(const std::string& dir, const char* name, int w, int h, bool dark, bool with_name) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    if (!with_name) {
        double size = std::min(w, h) * 0.94;
        draw_mark(cr, (w - size) / 2, (h - size) / 2, size, dark);
    } else {
        // At a height of 240 the mark is 120 high from 9.6 down, the name is centred at 168 and
        // the line below it at 216.
        double size = h * 0.50;
        draw_mark(cr, (w - size) / 2, h * 0.04, size, dark);
        Rgb ink = dark ? hex(0xF1F5FB) : hex(0x0D1B34);
        Rgb sub = dark ? hex(0xF5B342) : hex(0xD98A0B);
        centred_text(cr, "KestoPlen", "Noto Sans Bold", h * 0.22, w / 2.0, h * 0.70, w * 0.94,
                     ink);
        centred_text(cr, "ACCOUNTS  \u00B7  GST  \u00B7  STOCK", "Noto Sans Bold", h * 0.065,
                     w / 2.0, h * 0.90, w * 0.80, sub, h * 0.01);
    }
    cairo_destroy(cr);
    bool ok = save(dir + "/" + name, s);
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "make_art: cannot write %s/%s\n", dir.c_str(), name);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_art <output folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    // The && chain stops at the first image that fails; those already written stay in the folder.
    bool ok = make(dir, "LOGOC", 304, 240, false, false) &&
              make(dir, "LOGOD", 304, 240, true, false) &&
              make(dir, "LOGOT", 304, 240, false, true) &&
              make(dir, "LOGOTD", 304, 240, true, true) &&
              make(dir, "APPICON", 64, 64, false, false);
    return ok ? 0 : 1;
}
