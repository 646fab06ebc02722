// The line builder of the statement reader: a page's glyphs, in content order, grouped into lines
// from the top of the page down and, within a line, into pieces of glyphs that stand together.
#include <algorithm>
#include <cmath>

#include "bank/statement_read.h"

namespace bank {

namespace {

// The smallest line tolerance in points, and the tolerance as a share of the smaller font size.
constexpr double kMinLineTolerance = 1.0;
constexpr double kLineShare = 0.35;
// A glyph drawn again within this share of its size (taken in two steps) is an overprint.
constexpr double kDuplicateShare = 0.3;
constexpr double kDuplicateHalf = 0.5;
// Glyphs closer than this share of the later one's size join into one piece.
constexpr double kJoinShare = 0.18;

// Orders by a coordinate, a value that is not a number after every other (so the order stays strict).
bool before(double a, double b) {
    if (std::isnan(a)) return false;
    return std::isnan(b) || a < b;
}

bool same_line(const pdf::TextItem& first, const pdf::TextItem& item) {
    const double dy = std::fabs(item.y - first.y);
    const double tolerance = std::max(kMinLineTolerance, kLineShare * std::min(first.size, item.size));
    return dy <= tolerance;  // false for NaN
}

// Sorts one line's glyphs by x, drops overprints and joins glyphs into pieces.
TextLine make_line(std::vector<const pdf::TextItem*>& glyphs) {
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const pdf::TextItem* a, const pdf::TextItem* b) { return before(a->x, b->x); });
    TextLine line;
    const pdf::TextItem* last_kept = nullptr;
    double y_sum = 0;
    int kept = 0;
    for (const pdf::TextItem* g : glyphs) {
        if (last_kept && g->text == last_kept->text &&
            std::fabs(g->x - last_kept->x) < g->size * kDuplicateShare * kDuplicateHalf)
            continue;
        last_kept = g;
        y_sum += g->y;
        ++kept;
        if (!line.pieces.empty() && kJoinShare * g->size > g->x - line.pieces.back().x_end) {
            pdf::TextItem& piece = line.pieces.back();
            piece.text += g->text;
            if (g->x_end > piece.x_end) piece.x_end = g->x_end;
        } else {
            line.pieces.push_back(*g);
        }
    }
    line.y = y_sum / kept;
    return line;
}

}  // namespace

std::vector<TextLine> text_lines(const std::vector<pdf::TextItem>& items) {
    std::vector<const pdf::TextItem*> order;
    order.reserve(items.size());
    for (const pdf::TextItem& it : items) order.push_back(&it);
    std::stable_sort(order.begin(), order.end(),
                     [](const pdf::TextItem* a, const pdf::TextItem* b) { return before(a->y, b->y); });
    std::vector<TextLine> lines;
    std::vector<const pdf::TextItem*> current;
    for (const pdf::TextItem* it : order) {
        if (!current.empty() && !same_line(*current.front(), *it)) {
            lines.push_back(make_line(current));
            current.clear();
        }
        current.push_back(it);
    }
    if (!current.empty()) lines.push_back(make_line(current));
    return lines;
}

}  // namespace bank
