#pragma once
// The records in which the PDF reader hands a document's text to the statement reader: one
// `PageText` per page holding one `TextItem` per visible glyph. Positions grow right and down.
#include <string>
#include <vector>

namespace pdf {

// One visible glyph of a page.
struct TextItem {
    double x = 0;      // the glyph's origin, points from the left edge of the MediaBox
    double x_end = 0;  // after the glyph's advance (the next glyph's origin)
    double y = 0;      // the baseline, points down from the top edge of the MediaBox
    double size = 0;   // rendered font size: the length of the text's vertical unit on the page
    std::string text;  // UTF-8, one or more characters
};

// One page: its MediaBox size and its glyphs in content order.
struct PageText {
    double width = 612;
    double height = 792;
    std::vector<TextItem> items;
};

}  // namespace pdf
