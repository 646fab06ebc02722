/*
 * Checks the chime, a WAV file held in memory, against fixed header values and its tone formula.
 * The helpers read its little-endian numbers.
 */
#include "app/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The top byte is widened first, as shifting it as an int could overflow.
std::uint32_t u32(const std::vector<std::uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
// The cast restores the sign: bytes FF FF give 65535, then -1.
std::int16_t s16(const std::vector<std::uint8_t>& b, size_t at) {
    return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

TEST(Chime, WavLayout) {
    const auto& w = chime_wav();
    ASSERT_EQ(w.size(), 11068u);
    EXPECT_EQ(std::memcmp(w.data(), "RIFF", 4), 0);
    // The file size less the first 8 bytes; the data size below is 11068 - 44.
    EXPECT_EQ(u32(w, 4), 11060u);
    EXPECT_EQ(std::memcmp(w.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u32(w, 16), 16u);
    EXPECT_EQ(w[20] | (w[21] << 8), 1);
    EXPECT_EQ(w[22] | (w[23] << 8), 1);
    EXPECT_EQ(u32(w, 24), 22050u);
    EXPECT_EQ(u32(w, 28), 44100u);
    EXPECT_EQ(w[32] | (w[33] << 8), 2);
    EXPECT_EQ(w[34] | (w[35] << 8), 16);
    EXPECT_EQ(std::memcmp(w.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(w, 40), 11024u);
    EXPECT_EQ(&chime_wav(), &w) << "built once";
}

TEST(Chime, Samples) {
    const auto& w = chime_wav();
    // Sample 0 of each tone is 0; the second tone starts at sample 1984.
    EXPECT_EQ(s16(w, 44), 0);
    // Two bytes per sample after the 44-byte header.
    EXPECT_EQ(s16(w, 44 + 2 * 1984), 0);
    // Sample 100 of the first tone, worked by hand from the formula.
    double s = (100 / 132.3) * std::exp(-4.0 * 100 / 1984) * 9000 * std::sin(100 / 22050.0 * 5529.203070318031);
    // The cast drops the fraction, rounding toward zero.
    EXPECT_EQ(s16(w, 44 + 200), static_cast<int>(s));
    // Never louder than the 9000 peak.
    for (size_t at = 44; at < w.size(); at += 2) ASSERT_LE(std::abs(s16(w, at)), 9000);
}
