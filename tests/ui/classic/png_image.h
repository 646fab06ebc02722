#pragma once
// Reading a PNG file back for screenshot comparisons: 8-bit RGB or RGBA,
// not interlaced (what the canvas writes).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plat {
class Canvas;
}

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

// Compares a drawn frame with the committed picture tests/fixtures/ui/<name>.png.
// Font hinting and anti-aliasing may differ a little between machines, so a
// pixel counts as different only when a colour is off by more than 64, and
// 0.1 % of the pixels may differ. On a mismatch the frame is left beside the
// test as <name>.actual.png. KP_UPDATE_FIXTURES=1 rewrites the picture.
::testing::AssertionResult matches_golden(const plat::Canvas& canvas, const std::string& name);

}  // namespace toolkit_test
