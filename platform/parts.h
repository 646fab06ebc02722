#pragma once
// The parts of a window asked to be redrawn before its next paint: a few
// rectangles apart from one another (device pixels). Two parts close enough
// that their joint rectangle holds little more than both become that one;
// past a handful the lot becomes one rectangle, so that a paint never walks
// its drawing more than a few times.
#include <cstddef>
#include <vector>

#include "platform/canvas.h"

namespace plat {

class PaintParts {
public:
    static constexpr std::size_t kMostParts = 4;

    // Asks for `r` too; an empty rectangle asks for nothing.
    void add(const Rect& r) {
        if (r.empty()) return;
        Rect joined = r;
        // Every part that the new one overlaps or lies close to goes into it,
        // until none is left to take.
        for (bool took = true; took;) {
            took = false;
            for (std::size_t i = 0; i < parts_.size(); ++i) {
                if (!worth_joining(joined, parts_[i])) continue;
                joined = united(joined, parts_[i]);
                parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(i));
                took = true;
                break;
            }
        }
        parts_.push_back(joined);
        if (parts_.size() > kMostParts) {
            const Rect all = extent();
            parts_.assign(1, all);
        }
    }
    void clear() { parts_.clear(); }
    bool empty() const { return parts_.empty(); }
    // Each part, apart from the others.
    const std::vector<Rect>& parts() const { return parts_; }
    // The rectangle holding every part.
    Rect extent() const {
        Rect out;
        for (const Rect& p : parts_) out = united(out, p);
        return out;
    }
    // The parts a paint starting now redraws, cut to the client area `all`
    // (all of it when `whole` or when none was asked), none asked any more
    // after: one rectangle at least, an empty one when every part lay
    // outside.
    std::vector<Rect> take(const Rect& all, bool whole) {
        std::vector<Rect> out = whole || parts_.empty() ? std::vector<Rect>{all} : within(all);
        if (out.empty()) out.push_back(Rect{});
        parts_.clear();
        return out;
    }
    // The parts a paint redrew, from the bounds its canvas was left with:
    // all of `all` when the paint found it had to draw all, else the one
    // part as the bounds have it, or the parts as they were.
    static void settle(std::vector<Rect>& painting, const Rect& bounds, const Rect& all) {
        if (bounds == all) painting.assign(1, all);
        else if (painting.size() == 1) painting.front() = bounds;
    }
    // The parts cut to `within`; those left empty dropped.
    std::vector<Rect> within(const Rect& bounds) const {
        std::vector<Rect> out;
        for (const Rect& p : parts_)
            if (const Rect c = intersected(p, bounds); !c.empty()) out.push_back(c);
        return out;
    }

private:
    static long long area(const Rect& r) { return r.empty() ? 0 : 1LL * r.width() * r.height(); }
    // Worth one paint for both: they meet, or their joint rectangle is
    // hardly larger than the two (rows one under the other).
    static bool worth_joining(const Rect& a, const Rect& b) {
        if (!intersected(a, b).empty()) return true;
        return area(united(a, b)) * 4 <= (area(a) + area(b)) * 5;
    }

    std::vector<Rect> parts_;
};

}  // namespace plat
