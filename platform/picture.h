#pragma once
// Pictures from outside (company logos, pictures drawn on printed pages):
// PNG and JPEG bytes decoded by libpng and libjpeg-turbo with a limit on the
// pixel count checked before any pixel memory is taken, and pixels encoded
// back as PNG or JPEG. Damaged, cut-short or oversized files give a clear
// error instead of a crash or a huge allocation.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Pixels of a decoded picture: R, G, B, A bytes per pixel (alpha not
// premultiplied), rows from the top, no padding between rows.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Writes n pixels of straight R, G, B, A bytes as 32-bit native words
// A << 24 | R << 16 | G << 8 | B with the colours premultiplied by alpha:
// the pixel format of the drawing surfaces.
inline void premultiplied_argb(const std::uint8_t* rgba, std::uint32_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, rgba += 4) {
        const std::uint32_t a = rgba[3];
        const std::uint32_t r = (rgba[0] * a + 127) / 255, g = (rgba[1] * a + 127) / 255, b = (rgba[2] * a + 127) / 255;
        out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

enum class PictureKind { Unknown, Png, Jpeg };

// The largest picture decoded by default: 40 million pixels (a 160 MB image),
// far beyond any logo or scanned page but well short of a bomb.
inline constexpr long long kDefaultMaxPixels = 40'000'000;

// The JPEG quality pages and pictures are stored with.
inline constexpr int kJpegQuality = 88;

// A picture refused or not decodable; what() is the user's message.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The kind by the file's first bytes (the PNG signature, the JPEG SOI marker).
PictureKind picture_kind(std::string_view bytes);

// Decodes PNG or JPEG bytes. Throws PictureError:
//   "The picture is not a PNG or JPEG file"
//   "The picture is too large (W x H pixels; at most N)"
//   "The picture is damaged or cut short (<detail>)"
Picture decode_picture(std::string_view bytes, long long max_pixels = kDefaultMaxPixels);

// Reads only the size from the header (same errors as decode_picture, but
// the pixels are not checked). {0, 0} never returns: a bad header throws.
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize picture_size(std::string_view bytes);

// A PNG file of the picture (8-bit RGBA).
std::string encode_png(const Picture& picture);
// A baseline JPEG file (alpha dropped onto white) of the given quality 1-100.
std::string encode_jpeg(const Picture& picture, int quality = kJpegQuality);
// A JPEG file from packed RGB rows (3 bytes a pixel, `stride` bytes a row).
// Throws PictureError when the encoder fails.
std::string encode_jpeg_rgb(const std::uint8_t* rgb, int width, int height, int stride,
                            int quality = kJpegQuality);
// The same from 32-bit pixels stored B, G, R, X in memory (the layout of a
// drawing surface on this machine); the fourth byte is ignored.
std::string encode_jpeg_bgrx(const std::uint8_t* bgrx, int width, int height, int stride,
                             int quality = kJpegQuality);

}  // namespace plat
