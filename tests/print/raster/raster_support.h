#pragma once
// Small pictures and PDF readers shared by the picture-page tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace rastertest {

// A width x height picture of one opaque colour.
inline plat::Picture solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    plat::Picture p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        p.rgba[i] = r;
        p.rgba[i + 1] = g;
        p.rgba[i + 2] = b;
        p.rgba[i + 3] = 255;
    }
    return p;
}

// Occurrences of a text.
inline int count_of(const std::string& hay, const std::string& needle) {
    int n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

// An image read from a binary PPM (P6) file as pdftoppm writes it.
struct Ppm {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline Ppm read_ppm(const std::string& bytes) {
    Ppm p;
    size_t pos = 0;
    auto token = [&] {
        while (pos < bytes.size() && (isspace(static_cast<unsigned char>(bytes[pos])) || bytes[pos] == '#')) {
            if (bytes[pos] == '#')
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            else
                ++pos;
        }
        size_t start = pos;
        while (pos < bytes.size() && !isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        return bytes.substr(start, pos - start);
    };
    if (token() != "P6") return p;
    p.width = std::stoi(token());
    p.height = std::stoi(token());
    token();  // maximum value
    ++pos;
    p.rgb.assign(bytes.begin() + static_cast<long>(pos), bytes.end());
    if (p.rgb.size() < static_cast<size_t>(p.width) * p.height * 3) p.width = p.height = 0;
    return p;
}

}  // namespace rastertest
