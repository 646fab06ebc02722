// The built-in logo images and icon.
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <ostream>
#include <string>

namespace {

// The bytes are read lowest first, whatever the machine's own order: 30 01 00 00 in hex gives
// 0x130, or 304. Only the top byte needs the cast, since shifting a promoted int of 128 or more by
// 24 would overflow its sign bit.
std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Art {
    const char* name;
    std::uint32_t w, h;
};

void PrintTo(const Art& a, std::ostream* os) { *os << a.name; }

class Logos : public ::testing::TestWithParam<Art> {};

TEST_P(Logos, HaveTheImageLayoutAndArePremultiplied) {
    const Art a = GetParam();
    auto bytes = plat::find_resource(a.name);
    // Eight header bytes hold width and height, then four bytes follow for each pixel: 304 x 240
    // gives 8 + 291840 = 291848. It must be an ASSERT, because the reads below rely on this size.
    ASSERT_EQ(bytes.size(), 8u + a.w * a.h * 4u) << a.name;
    EXPECT_EQ(le32(bytes.data()), a.w);
    EXPECT_EQ(le32(bytes.data() + 4), a.h);
    std::size_t opaque = 0, clear = 0;
    for (std::size_t i = 8; i < bytes.size(); i += 4) {
        std::uint8_t alpha = bytes[i + 3];
        // A colour already multiplied by its alpha cannot exceed it, so a pixel with alpha 0 must
        // be zero in all four bytes.
        ASSERT_LE(bytes[i], alpha);
        ASSERT_LE(bytes[i + 1], alpha);
        ASSERT_LE(bytes[i + 2], alpha);
        opaque += alpha == 255;
        clear += alpha == 0;
    }
    // A real picture on a transparent ground.
    EXPECT_GT(opaque, a.w * a.h / 10);
    EXPECT_GT(clear, a.w * a.h / 10);
}

INSTANTIATE_TEST_SUITE_P(All, Logos,
                         ::testing::Values(Art{"LOGOC", 304, 240}, Art{"LOGOD", 304, 240},
                                           Art{"LOGOT", 304, 240}, Art{"LOGOTD", 304, 240},
                                           Art{"APPICON", 64, 64}),
                         [](const ::testing::TestParamInfo<Art>& info) { return std::string(info.param.name); });

TEST(Resources, VariantsDifferAndUnknownNamesAreEmpty) {
    auto c = plat::find_resource("LOGOC"), d = plat::find_resource("LOGOD");
    auto t = plat::find_resource("LOGOT"), td = plat::find_resource("LOGOTD");
    EXPECT_FALSE(std::equal(c.begin(), c.end(), d.begin(), d.end()));
    EXPECT_FALSE(std::equal(t.begin(), t.end(), td.begin(), td.end()));
    EXPECT_FALSE(std::equal(c.begin(), c.end(), t.begin(), t.end()));
    // LOGO is the beginning of four existing names, so a lookup that matched prefixes would fail
    // here.
    EXPECT_TRUE(plat::find_resource("LOGO").empty());
    EXPECT_TRUE(plat::find_resource("").empty());
    auto names = plat::resource_names();
    for (const char* n : {"APPICON", "LOGOC", "LOGOD", "LOGOT", "LOGOTD"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

}  // namespace
