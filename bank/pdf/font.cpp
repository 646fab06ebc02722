// Building a Font from a font dictionary (simple fonts with Widths and
// Differences, composite Type0 fonts with DW and W) and walking the codes of a
// shown string with their widths and texts.
#include "bank/pdf/font.h"

#include <algorithm>
#include <cmath>

#include "bank/pdf/cmap.h"
#include "bank/pdf/doc.h"
#include "bank/pdf/font_metrics.h"
#include "bank/pdf/glyphs.h"
#include "bank/pdf/obj.h"

namespace pdf {

namespace {

// Glyph space of every font but Type3: a thousandth of text space.
constexpr double kPerMille = 0.001;

// A width in text space from a font's numbers in glyph space; an infinite or
// undefined one counts as 0.
double width_of(double glyph_units, double scale = kPerMille) {
    double w = glyph_units * scale;
    return std::isfinite(w) ? w : 0;
}

// The glyph space of a simple font: a Type3 font sets its own with FontMatrix
// (its Widths are in those units, a hundredth of text space for example).
double glyph_scale(Doc& doc, const Obj* dict) {
    if (dict_text(doc, dict, "Subtype") != "Type3") return kPerMille;
    const Obj* m = dict_get(doc, dict, "FontMatrix");
    if (!m || m->kind != Array || m->items.size() < 6) return kPerMille;
    const Obj* a = doc.resolve(m->items[0].get());
    return a && a->kind == Number && a->num > 0 && std::isfinite(a->num) ? a->num : kPerMille;
}

// A code number from a font's numbers, truncated and kept far inside int64
// (codes outside 0 .. kMaxFontCode are never stored).
int64_t code_of(double v) {
    constexpr double kFar = 1e12;
    if (std::isnan(v)) return -1;
    return static_cast<int64_t>(std::clamp(v, -kFar, kFar));
}

// Stores widths, counting them against the font's bound.
class WidthSink {
public:
    explicit WidthSink(Font& font) : font_(font) {}

    bool full() const { return stored_ >= kMaxFontMappings; }

    void store(int64_t code, double width) {
        if (code < 0 || code > kMaxFontCode || full()) return;
        ++stored_;
        font_.widths[static_cast<int>(code)] = width;
    }

private:
    Font& font_;
    int stored_ = 0;
};

void read_differences(Doc& doc, const Obj* dict, Font& font);

void read_simple(Doc& doc, const Obj* dict, Font& font) {
    WidthSink sink(font);
    const double scale = glyph_scale(doc, dict);
    int64_t first = std::max<int64_t>(code_of(dict_number(doc, dict, "FirstChar", 0)), 0);
    const Obj* widths = dict_get(doc, dict, "Widths");
    const bool has_widths = widths && widths->kind == Array;
    if (has_widths) {
        int64_t code = first;
        for (const ObjPtr& e : widths->items) {
            if (code > kMaxFontCode || sink.full()) break;
            if (const Obj* w = doc.resolve(e.get())) sink.store(code, width_of(w->num, scale));
            ++code;  // also past an element that does not resolve
        }
    }
    // Without MissingWidth, half a unit (500 thousandths).
    double missing = width_of(dict_number(doc, dict_get(doc, dict, "FontDescriptor"), "MissingWidth", 0.5 / scale), scale);
    font.default_width = missing > 0 && std::isfinite(missing) ? missing : 0.5;

    read_differences(doc, dict, font);

    // A standard font named without widths: its own metrics, by the text of each code.
    if (has_widths || scale != kPerMille) return;
    auto face = standard_face(dict_text(doc, dict, "BaseFont"));
    if (face.empty()) return;
    for (int code = 0; code < 256; ++code) {
        int32_t cp = font.unicode[static_cast<std::size_t>(code)];
        if (int w = cp ? standard_width(face, cp) : -1; w >= 0) sink.store(code, width_of(w));
    }
}

// Differences of a simple font's Encoding dictionary change its single-byte table.
void read_differences(Doc& doc, const Obj* dict, Font& font) {
    const Obj* encoding = dict_get(doc, dict, "Encoding");
    if (!encoding || encoding->kind != Dict) return;
    const Obj* diffs = dict_get(doc, encoding, "Differences");
    if (!diffs || diffs->kind != Array) return;
    int64_t code = 0;
    for (const ObjPtr& e : diffs->items) {
        const Obj* o = doc.resolve(e.get());
        if (!o) continue;
        if (o->kind == Number) {
            code = code_of(o->num);
        } else if (o->kind == Name) {
            if (code >= 0 && code < 256)
                if (int32_t cp = glyph_unicode(o->str); cp != 0) font.unicode[static_cast<std::size_t>(code)] = cp;
            ++code;
        }
    }
}

void read_composite(Doc& doc, const Obj* dict, Font& font) {
    font.two_byte = true;
    const Obj* descendant = nullptr;
    if (const Obj* list = dict_get(doc, dict, "DescendantFonts"); list && list->kind == Array && !list->items.empty())
        descendant = doc.resolve(list->items[0].get());
    font.default_width = width_of(dict_number(doc, descendant, "DW", 1000));

    const Obj* w = dict_get(doc, descendant, "W");
    if (!w || w->kind != Array) return;
    WidthSink sink(font);
    const auto& items = w->items;
    std::size_t i = 0;
    while (i < items.size() && !sink.full()) {
        const Obj* c = doc.resolve(items[i].get());
        if (!c || c->kind != Number || i + 1 >= items.size()) break;
        const Obj* next = doc.resolve(items[i + 1].get());
        if (!next) break;
        int64_t from = code_of(c->num);
        if (next->kind == Array) {
            int64_t code = from;
            for (const ObjPtr& e : next->items) {
                if (code > kMaxFontCode || sink.full()) break;
                if (const Obj* v = doc.resolve(e.get())) sink.store(code, width_of(v->num));
                ++code;
            }
            i += 2;
        } else if (next->kind == Number && i + 2 < items.size()) {
            const Obj* v = doc.resolve(items[i + 2].get());
            double width = v ? width_of(v->num) : font.default_width;
            // At most 65,536 codes from c, and only the ones a string can show.
            int64_t to = std::min<int64_t>(code_of(next->num), from + 65535);
            for (int64_t code = std::max<int64_t>(from, 0); code <= std::min<int64_t>(to, kMaxFontCode) && !sink.full();
                 ++code)
                sink.store(code, width);
            i += 3;
        } else {
            break;
        }
    }
}

}  // namespace

std::shared_ptr<Font> load_font(Doc& doc, const Obj* dict) {
    auto font = std::make_shared<Font>();
    font->unicode = base_unicode();
    if (!dict || dict->kind != Dict) return font;

    bool composite = dict_text(doc, dict, "Subtype") == "Type0";
    if (composite)
        read_composite(doc, dict, *font);
    else
        read_simple(doc, dict, *font);

    bool cmap_read = false;
    if (const Obj* cmap = dict_get(doc, dict, "ToUnicode"); cmap && cmap->is_stream) {
        parse_tounicode(decode_stream(doc, cmap), *font);
        cmap_read = true;
    }
    if (composite) {
        font->two_byte = true;
    } else {
        bool all_two = cmap_read && !font->code_lengths.empty();
        for (int len : font->code_lengths) all_two = all_two && len == 2;
        font->two_byte = all_two;
    }
    return font;
}

bool next_code(const Font& font, std::string_view bytes, std::size_t& pos, FontCode& out) {
    int length = font.two_byte ? 2 : 1;
    if (pos + static_cast<std::size_t>(length) > bytes.size()) return false;
    int code = static_cast<unsigned char>(bytes[pos]);
    if (length == 2) code = (code << 8) | static_cast<unsigned char>(bytes[pos + 1]);
    pos += static_cast<std::size_t>(length);

    out.code = code;
    out.length = length;
    auto w = font.widths.find(code);
    out.width = w != font.widths.end() ? w->second : font.default_width;
    out.text.clear();
    if (auto t = font.to_unicode.find(code); t != font.to_unicode.end())
        out.text = t->second;
    else if (length == 1)
        append_glyph_text(out.text, font.unicode[static_cast<std::size_t>(code)]);
    return true;
}

}  // namespace pdf
