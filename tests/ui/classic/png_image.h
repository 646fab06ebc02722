#pragma once
// Reading a PNG file back for screenshot comparisons: 8-bit RGB or RGBA,
// not interlaced (what the canvas writes).
#include <cstdint>
#include <string>
#include <vector>

namespace toolkit_test {

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width x height x 3, rows from the top

    // Red, green and blue of pixel (x, y).
    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Throws std::runtime_error when the file cannot be read or is not such a PNG.
PngImage read_png(const std::string& path);

}  // namespace toolkit_test
