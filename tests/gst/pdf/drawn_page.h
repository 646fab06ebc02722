#pragma once
// Reading a GST form back from the report tests' recording page: its texts,
// a text found at its x by its start, the row on its baseline and the
// lowest rule drawn.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/print/reports/trace_page.h"

namespace gpdf {

using prtest::Drawn;
using DrawnPage = prtest::TracePage;

inline std::vector<Drawn> texts(const DrawnPage& page) {
    std::vector<Drawn> out;
    for (const Drawn& d : page.items)
        if (d.kind == 't') out.push_back(d);
    return out;
}

// The skip-th text at x (within half a point) equal to t, or starting with
// it when prefix is set; null when none.
inline const Drawn* at(const DrawnPage& page, double x, const std::string& t, bool prefix = false,
                       std::size_t skip = 0) {
    for (const Drawn& d : page.items)
        if (d.kind == 't' && std::abs(d.x - x) < 0.5 && (prefix ? d.text.rfind(t, 0) == 0 : d.text == t) &&
            skip-- == 0)
            return &d;
    return nullptr;
}

// The texts on the same page and baseline as the given one, left to right.
inline std::vector<std::string> row(const DrawnPage& page, const Drawn& first) {
    return page.line_at(first.page, first.y);
}

// The largest y any rule reaches.
inline double lowest_rule(const DrawnPage& page) {
    double y = 0;
    for (const Drawn& d : page.items)
        if (d.kind == 'l') y = std::max({y, d.y, d.y2});
    return y;
}

}  // namespace gpdf
