// The ToUnicode CMap reader: codespace ranges, bfchar and bfrange blocks read
// with the object tokenizer, mapping codes of up to two bytes to UTF-8 text.
#include "bank/pdf/cmap.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "bank/pdf/font.h"
#include "bank/pdf/glyphs.h"
#include "bank/pdf/obj.h"

namespace pdf {

namespace {

// The big-endian value of a code's bytes, saturating past eight bytes.
uint64_t be_value(std::string_view bytes) {
    uint64_t v = 0;
    for (unsigned char b : bytes) {
        // A set top byte would be lost by the next shift. The largest value is returned instead,
        // which store turns away as out of range.
        if (v >> 56) return UINT64_MAX;
        v = (v << 8) | b;
    }
    return v;
}

// Adds one to bytes read as a big-endian number; a carry out of the first byte is dropped.
void add_one(std::string& bytes) {
    // Works from the last byte and stops at the first one that does not carry: 00 FF becomes 01
    // 00.
    for (std::size_t i = bytes.size(); i-- > 0;) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        bytes[i] = static_cast<char>(b + 1);
        if (b != 0xFF) return;
    }
}

// Stores the mappings of one CMap, counting them against the font's bound.
class MappingSink {
public:
    // Keeps a reference, so the font must outlive the sink. One sink serves a whole CMap, which
    // makes the bound hold over all its blocks together.
    explicit MappingSink(Font& font) : font_(font) {}

    bool full() const { return stored_ >= kMaxFontMappings; }

    void store(uint64_t code, std::string text) {
        // The range test must come before the cast to int below, which could otherwise turn a
        // large code into a different one.
        if (code > static_cast<uint64_t>(kMaxFontCode) || full()) return;
        // Counts stores, not distinct codes: a code mapped twice counts twice, and the later text
        // replaces the earlier.
        ++stored_;
        spell_ligature(text);
        font_.to_unicode[static_cast<int>(code)] = std::move(text);
    }

private:
    Font& font_;
    int stored_ = 0;
};

void read_codespaces(const std::vector<ObjPtr>& ops, Font& font) {
    // Operands come in low and high pairs; the byte length of the low end alone gives the code
    // length.
    for (std::size_t i = 0; i < ops.size(); i += 2) {
        if (ops[i]->kind != String) continue;
        font.code_lengths.push_back(static_cast<int>(ops[i]->str.size()));
        if (ops[i]->str.size() > 1) font.two_byte = true;
    }
}

void read_bfchars(const std::vector<ObjPtr>& ops, Font& font, MappingSink& sink) {
    // A last operand without a partner is left out.
    for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
        const Obj& src = *ops[i];
        const Obj& dst = *ops[i + 1];
        if (src.kind != String) continue;
        if (src.str.size() > 1) font.two_byte = true;
        if (dst.kind == String) {
            sink.store(be_value(src.str), utf16be_to_utf8(dst.str));
        } else if (dst.kind == Name) {
            std::string text;
            // The destination may also be a glyph name, which is turned into its character first.
            utf8_append(text, static_cast<uint32_t>(glyph_unicode(dst.str)));
            sink.store(be_value(src.str), std::move(text));
        }
    }
}

void read_bfranges(const std::vector<ObjPtr>& ops, Font& font, MappingSink& sink) {
    for (std::size_t i = 0; i + 2 < ops.size(); i += 3) {
        const Obj& low = *ops[i];
        const Obj& high = *ops[i + 1];
        const Obj& dst = *ops[i + 2];
        if (low.kind != String || high.kind != String) continue;
        if (low.str.size() > 1) font.two_byte = true;
        uint64_t lo = be_value(low.str);
        uint64_t hi = be_value(high.str);
        // The order matters: with hi below lo the unsigned difference would wrap. A range covers
        // at most 65536 codes.
        if (hi < lo || hi - lo > 65535) continue;
        if (dst.kind == Array) {
            uint64_t code = lo;
            for (const ObjPtr& e : dst.items) {
                if (code > hi || sink.full()) break;
                if (e->kind == String) sink.store(code, utf16be_to_utf8(e->str));
                // An item that is not a string still uses up its code, so the items after it keep
                // their places.
                ++code;
            }
        } else if (dst.kind == String) {
            std::string bytes = dst.str;
            // With low 0041, high 0043 and destination 0061, the codes 41, 42 and 43 become "a",
            // "b" and "c".
            for (uint64_t code = lo; code <= hi && code <= static_cast<uint64_t>(kMaxFontCode) && !sink.full();
                 ++code) {
                sink.store(code, utf16be_to_utf8(bytes));
                add_one(bytes);
            }
        }
    }
}

}  // namespace

void parse_tounicode(const std::string& cmap, Font& font) {
    MappingSink sink(font);
    std::vector<ObjPtr> ops;
    Lexer lx(cmap);
    while (true) {
        skip_space(lx);
        ObjPtr tok = next_token(lx);
        if (!tok) break;
        // Operands stand before their operator, so they are gathered until a keyword says what
        // they were.
        if (tok->kind != Keyword) {
            ops.push_back(std::move(tok));
            continue;
        }
        const std::string& word = tok->str;
        if (word == "endcodespacerange") {
            read_codespaces(ops, font);
        } else if (word == "endbfchar") {
            read_bfchars(ops, font, sink);
        } else if (word == "endbfrange") {
            read_bfranges(ops, font, sink);
        }
        // Clearing at "begin" drops the entry count written before it, as in "2 beginbfchar",
        // which would otherwise shift the pairs; clearing at "end" keeps one block's operands out
        // of the next.
        if (word.rfind("end", 0) == 0 || word.rfind("begin", 0) == 0) ops.clear();
    }
}

}  // namespace pdf
