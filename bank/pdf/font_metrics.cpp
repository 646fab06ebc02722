// The widths of the standard text fonts by face and code point (a generated
// table from the URW base35 metrics) and the reading of a BaseFont name.
#include "bank/pdf/font_metrics.h"

#include <algorithm>

namespace pdf {

namespace {

#include "bank/pdf/font_metrics.inc"

bool holds(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

}  // namespace

std::span<const GlyphWidth> standard_face(std::string_view name) {
    // Only exactly six capitals and a plus count as a prefix: "ABCDEF+Arial-BoldMT" becomes
    // "Arial-BoldMT", which then matches as bold Arial. The size test leaves at least one
    // character after the cut.
    if (name.size() > 7 && name[6] == '+' &&
        std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
        name.remove_prefix(7);
    const bool bold = holds(name, "Bold");
    const bool italic = holds(name, "Italic") || holds(name, "Oblique");
    // substr clamps to the name's length, so a name shorter than the family compares unequal
    // instead of throwing.
    auto starts = [&](std::string_view family) { return name.substr(0, family.size()) == family; };
    // The explicit span gives both arms of the conditional one type, since the tables are separate
    // arrays.
    if (starts("Helvetica") || starts("Arial"))
        return bold ? (italic ? std::span<const GlyphWidth>(kSansBoldItalic) : kSansBold)
                    : (italic ? std::span<const GlyphWidth>(kSansItalic) : kSansRegular);
    if (starts("Times"))
        return bold ? (italic ? std::span<const GlyphWidth>(kSerifBoldItalic) : kSerifBold)
                    : (italic ? std::span<const GlyphWidth>(kSerifItalic) : kSerifRegular);
    if (starts("Courier"))
        return bold ? (italic ? std::span<const GlyphWidth>(kMonoBoldItalic) : kMonoBold)
                    : (italic ? std::span<const GlyphWidth>(kMonoItalic) : kMonoRegular);
    return {};
}

// The binary search relies on the face being sorted by ascending code point. An empty face gives
// -1.
int standard_width(std::span<const GlyphWidth> face, int32_t cp) {
    auto it = std::lower_bound(face.begin(), face.end(), cp, [](const GlyphWidth& g, int32_t c) { return g.cp < c; });
    return it != face.end() && it->cp == cp ? it->width : -1;
}

}  // namespace pdf
