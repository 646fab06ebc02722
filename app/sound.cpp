/*
 * Builds the chime's bytes once: build_chime writes a little-endian header through put16 and
 * put32, tone appends each note, and chime_wav hands out the one static copy. The header precedes
 * the samples, so data_size must equal what both tone calls add: (1984 + 3528) * 2 = 11024.
 */
#include "app/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void put_tag(std::vector<std::uint8_t>& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

void tone(std::vector<std::uint8_t>& b, int samples, double w) {
    for (int i = 0; i < samples; ++i) {
        // The volume climbs over 132.3 samples (6 ms), avoiding a click, then fades to about 2
        // percent (e^-4). The peak of 9000 fits 16 bits.
        double s = std::min(i / 132.3, 1.0) * std::exp(-4.0 * i / samples) * 9000.0 * std::sin(i / 22050.0 * w);
        auto v = static_cast<std::int16_t>(static_cast<int>(s));
        put16(b, static_cast<std::uint16_t>(v));
    }
}

std::vector<std::uint8_t> build_chime() {
    constexpr std::uint32_t data_size = 11024;
    std::vector<std::uint8_t> b;
    b.reserve(44 + data_size);
    put_tag(b, "RIFF");
    // The RIFF size omits the first 8 bytes: 44 - 8 = 36.
    put32(b, data_size + 36);
    put_tag(b, "WAVEfmt ");
    put32(b, 16);
    put16(b, 1);      // PCM
    put16(b, 1);      // mono
    put32(b, 22050);  // samples per second
    put32(b, 44100);  // bytes per second
    put16(b, 2);      // block align
    put16(b, 16);     // bits per sample
    put_tag(b, "data");
    put32(b, data_size);
    tone(b, 1984, 5529.203070318031);  // 880 Hz, 0.09 s
    tone(b, 3528, 8284.379827516277);  // 1318.5 Hz, 0.16 s
    return b;
}

}  // namespace

const std::vector<std::uint8_t>& chime_wav() {
    static const std::vector<std::uint8_t> wav = build_chime();
    return wav;
}
