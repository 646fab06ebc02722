/*
 * Decodes PNG files into plain RGB bytes and uses that to compare a drawn canvas with a stored
 * reference picture. The reader walks the chunks, joins the compressed data, inflates it and
 * undoes the row filters one row at a time, each row needing the finished row above it. The
 * comparison writes the canvas to a PNG of its own and reads both files through the same decoder,
 * so they differ only in pixels. Decoding problems are thrown as std::runtime_error, while a
 * failed comparison comes back as an assertion result.
 */
#include "tests/ui/classic/png_image.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/canvas.h"

#include "foundation/inflate.h"
#include "tests/support/test_support.h"

namespace toolkit_test {

namespace {

// Big-endian, as PNG stores its numbers: 00 00 01 2C gives 300. Each byte goes through unsigned
// char first, since a signed char of 0x80 or more would spread its sign over the higher bytes. The
// caller must make sure that four bytes exist at the position.
std::uint32_t be32(const std::string& s, size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

// Picks whichever of left, above and upper left lies nearest to a + b - c. For a=100, b=110, c=105
// the estimate is 105, so c wins. Ties must go to a, then b, then c, or the decoded bytes drift
// from what the encoder used.
int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

PngImage read_png(const std::string& path) {
    const std::string file = testsupport::read_file(path);
    if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) throw std::runtime_error("not a PNG: " + path);
    PngImage img;
    int channels = 0;
    std::string idat;
    size_t at = 8;
    // A chunk has 12 bytes around its data: length, type and a trailing CRC, which is stepped
    // over.
    while (at + 12 <= file.size()) {
        const std::uint32_t len = be32(file, at);
        const std::string type = file.substr(at + 4, 4);
        if (at + 12 + len > file.size()) throw std::runtime_error("PNG cut short: " + path);
        const size_t data = at + 8;
        if (type == "IHDR") {
            img.width = static_cast<int>(be32(file, data));
            img.height = static_cast<int>(be32(file, data + 4));
            const int depth = static_cast<unsigned char>(file[data + 8]);
            const int colour = static_cast<unsigned char>(file[data + 9]);
            const int interlace = static_cast<unsigned char>(file[data + 12]);
            if (depth != 8 || interlace != 0 || (colour != 2 && colour != 6))
                throw std::runtime_error("unsupported PNG layout: " + path);
            channels = colour == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            // The data chunks are pieces of one compressed stream, cut at arbitrary points, so
            // they can only be inflated once joined.
            idat.append(file, data, len);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + len;
    }
    if (channels == 0 || idat.size() < 2) throw std::runtime_error("PNG without image data: " + path);
    const size_t stride = static_cast<size_t>(img.width) * channels;
    // The first two bytes are the zlib header, which a raw inflate does not expect. Every row
    // carries one filter byte before its pixels: 10 RGBA pixels take 41 bytes.
    const std::string raw = flate::inflate_raw(std::string_view(idat).substr(2), (stride + 1) * img.height, false);
    if (raw.size() < (stride + 1) * img.height) throw std::runtime_error("PNG image data too short: " + path);

    // The row above the first one counts as all zero.
    std::vector<std::uint8_t> cur(stride), prev(stride, 0);
    img.rgb.resize(static_cast<size_t>(img.width) * img.height * 3);
    for (int y = 0; y < img.height; ++y) {
        const size_t row = static_cast<size_t>(y) * (stride + 1);
        const int filter = static_cast<unsigned char>(raw[row]);
        for (size_t i = 0; i < stride; ++i) {
            const int x = static_cast<unsigned char>(raw[row + 1 + i]);
            // The left neighbour is the same channel one pixel back, already decoded in this row;
            // the first pixel has none and uses 0.
            const int a = i >= static_cast<size_t>(channels) ? cur[i - channels] : 0;
            const int b = prev[i];
            const int c = i >= static_cast<size_t>(channels) ? prev[i - channels] : 0;
            int v = x;
            switch (filter) {
            case 0: break;
            case 1: v = x + a; break;
            case 2: v = x + b; break;
            case 3: v = x + (a + b) / 2; break;
            case 4: v = x + paeth(a, b, c); break;
            default: throw std::runtime_error("bad PNG filter: " + path);
            }
            // Filter sums wrap at 256: 200 + 100 is stored as 44.
            cur[i] = static_cast<std::uint8_t>(v & 255);
        }
        // Keeps three channels and drops alpha, if there is one.
        for (int x = 0; x < img.width; ++x)
            for (int k = 0; k < 3; ++k)
                img.rgb[(static_cast<size_t>(y) * img.width + x) * 3 + k] = cur[static_cast<size_t>(x) * channels + k];
        std::swap(cur, prev);
    }
    return img;
}

::testing::AssertionResult matches_golden(const plat::Canvas& canvas, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path reference = testsupport::fixtures_dir() / "ui" / (name + ".png");
    const fs::path actual = fs::current_path() / (name + ".actual.png");
    // After rewriting the reference the code still goes on to compare, so an update run also
    // checks that the new picture reads back.
    if (const char* update = std::getenv("KP_UPDATE_FIXTURES"); update && std::string(update) == "1") {
        fs::create_directories(reference.parent_path());
        if (!canvas.write_png(reference.string())) return ::testing::AssertionFailure() << "cannot write " << reference;
    }
    if (!fs::exists(reference)) return ::testing::AssertionFailure() << "no reference image " << reference;
    if (!canvas.write_png(actual.string())) return ::testing::AssertionFailure() << "cannot write " << actual;
    const PngImage want = read_png(reference.string());
    const PngImage got = read_png(actual.string());
    if (got.width != want.width || got.height != want.height)
        return ::testing::AssertionFailure() << "the frame is " << got.width << " x " << got.height << ", the picture "
                                             << want.width << " x " << want.height << "; the drawn image is " << actual;
    long differing = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const std::uint8_t* a = got.at(x, y);
            const std::uint8_t* b = want.at(x, y);
            // Leaves at the first channel that is too far off, so a pixel counts once however many
            // of its channels differ.
            for (int k = 0; k < 3; ++k)
                if (std::abs(a[k] - b[k]) > 64) {
                    ++differing;
                    break;
                }
        }
    // Integer division: 800 x 600 allows 480 pixels, and a frame of fewer than 1000 pixels allows
    // none.
    const long allowed = static_cast<long>(got.width) * got.height / 1000;
    if (differing > allowed)
        return ::testing::AssertionFailure() << differing << " pixels differ; the drawn image is " << actual;
    fs::remove(actual);
    return ::testing::AssertionSuccess();
}

}  // namespace toolkit_test
