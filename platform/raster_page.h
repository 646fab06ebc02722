#pragma once
// One printed page drawn onto pixels: positions and sizes in points from the
// page's top-left corner become device pixels at a fixed resolution (150 dpi
// for picture PDFs, 120 for the preview, 300 for the printer). Text is drawn
// with Pango in Liberation Sans (metric twin of Arial), so every Unicode
// character the fonts hold reaches the page; pictures are decoded with limits.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// The family printed text is drawn in; fontconfig falls back per character
// (Devanagari and the rupee sign come from other installed fonts when needed).
inline constexpr const char* kPrintFontFamily = "Liberation Sans";

class RasterPage {
public:
    explicit RasterPage(double dpi);
    ~RasterPage();
    RasterPage(const RasterPage&) = delete;
    RasterPage& operator=(const RasterPage&) = delete;

    double dpi() const { return dpi_; }
    double scale() const { return dpi_ / 72.0; }  // device pixels per point

    // Starts a new white page of int(width / 72 * dpi + 0.5) by
    // int(height / 72 * dpi + 0.5) pixels; a page still open is dropped.
    void begin(double width_pt, double height_pt);
    bool open() const;
    int pixel_width() const;
    int pixel_height() const;

    // Drawing in points; calls while no page is open do nothing.
    void text(double x, double y, const std::string& utf8, bool bold, double size, bool italic);
    void line(double x1, double y1, double x2, double y2, double width);
    void fill(double x, double y, double w, double h, int grey);
    // Width in points of the text as text() draws it (upright). Works between pages too.
    double text_width(const std::string& utf8, bool bold, double size);
    // Draws PNG or JPEG bytes fitted into the box, keeping the aspect ratio:
    // left-aligned and centred vertically. Empty bytes draw nothing. A picture
    // that cannot be decoded is not drawn; its reason is added to notes().
    void image(double x, double y, double w, double h, const std::string& bytes);

    // Ends the page and returns its pixels: B, G, R, A bytes (opaque), rows
    // from the top, pixel_width() * 4 bytes a row.
    std::vector<std::uint8_t> end_pixels();
    // Ends the page and returns it as a JPEG file of the given quality.
    // Throws PictureError when the encoder fails (the page is ended anyway).
    std::string end_jpeg(int quality);

    // Fonts made so far: one per size in tenths of a point, weight and slant.
    int fonts_made() const;
    // What went wrong while drawing (pictures refused), in the user's words.
    const std::vector<std::string>& notes() const;

    struct Impl;

private:
    double dpi_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
