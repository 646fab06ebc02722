// The parts of a window asked to be redrawn: rectangles that meet or lie
// close become one, those far apart stay apart, and past a handful the lot
// becomes one rectangle; every pixel asked for stays inside a part.
#include <gtest/gtest.h>

#include <vector>

#include "platform/parts.h"

namespace {

using plat::Rect;

long long area(const Rect& r) { return 1LL * r.width() * r.height(); }

TEST(PaintParts, JoinsWhatMeetsOrLiesCloseAndKeepsTheRestApart) {
    struct Case {
        const char* name;
        std::vector<Rect> asked;
        std::vector<Rect> parts;  // in the order kept
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"an empty rectangle asks for nothing", {{10, 10, 10, 50}}, {}},
        {"one", {{10, 10, 50, 50}}, {{10, 10, 50, 50}}},
        {"two overlapping", {{10, 10, 50, 50}, {40, 40, 90, 90}}, {{10, 10, 90, 90}}},
        {"two list rows one under the other",
         {{20, 200, 400, 252}, {20, 252, 400, 304}},
         {{20, 200, 400, 304}}},
        {"a list row and the card beside it, far apart",
         {{20, 600, 400, 652}, {420, 60, 1300, 300}},
         {{20, 600, 400, 652}, {420, 60, 1300, 300}}},
        {"a third that bridges two apart joins all three",
         {{0, 0, 100, 100}, {200, 0, 300, 100}, {90, 0, 210, 100}},
         {{0, 0, 300, 100}}},
        {"a rectangle inside another",
         {{0, 0, 500, 500}, {100, 100, 120, 120}},
         {{0, 0, 500, 500}}},
        {"five apart become their extent",
         {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {300, 0, 310, 10}, {400, 0, 410, 10}},
         {{0, 0, 410, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::PaintParts parts;
        for (const Rect& r : c.asked) parts.add(r);
        EXPECT_EQ(parts.parts(), c.parts);
        EXPECT_EQ(parts.empty(), c.parts.empty());
        // Every rectangle asked for lies inside one part; no two parts meet.
        for (const Rect& r : c.asked) {
            if (r.empty()) continue;
            bool inside = false;
            for (const Rect& p : parts.parts())
                inside = inside || (p.x1 <= r.x1 && p.y1 <= r.y1 && p.x2 >= r.x2 && p.y2 >= r.y2);
            EXPECT_TRUE(inside);
        }
        const std::vector<Rect>& kept = parts.parts();
        for (std::size_t i = 0; i < kept.size(); ++i)
            for (std::size_t j = i + 1; j < kept.size(); ++j) EXPECT_EQ(area(plat::intersected(kept[i], kept[j])), 0);
    }
}

TEST(PaintParts, CutToTheWindowDropsWhatLiesOutside) {
    plat::PaintParts parts;
    parts.add({-20, -20, 30, 30});
    parts.add({500, 500, 900, 900});
    parts.add({1000, 0, 1100, 50});
    const std::vector<Rect> within = parts.within({0, 0, 800, 600});
    EXPECT_EQ(within, (std::vector<Rect>{{0, 0, 30, 30}, {500, 500, 800, 600}}));
    EXPECT_EQ(parts.extent(), (Rect{-20, -20, 1100, 900}));
    parts.clear();
    EXPECT_TRUE(parts.empty());
}

}  // namespace
