// Tally XML text decoding, references, the element tree and the value readers.
#include "tally/xml_read.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace tally {

namespace {

// Windows-1252's characters for the bytes 80 to 9F (0: not assigned).
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Tab, LF and CR are the only characters below 32 that XML 1.0 allows. Both decoders use this
// test, so they drop the same characters.
bool dropped_control(unsigned c) { return c < 0x20 && c != 9 && c != 10 && c != 13; }

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        std::uint32_t cp;
        // C0 and C1 are missing because they could only start overlong forms, and F5 upwards would
        // lie above U+10FFFF. The mask keeps the lead byte's share of the code point.
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else return false;
        // A sequence cut off by the end of the text is invalid; this check also keeps the loop
        // below inside the view.
        if (i + static_cast<std::size_t>(len) > s.size()) return false;
        for (int k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            // Each following byte adds six bits. E2 82 B9 starts with 2, becomes 0x82 and then
            // 0x20B9, the rupee sign.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Catches what the lead byte alone can't show: three-byte forms below 0x800, four-byte
        // forms below 0x10000, surrogates, and values beyond Unicode. Two-byte forms need no
        // check, since C2 already starts at 0x80.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

// Needs at least one byte, as b[0] is read unasked; decode_tally_text calls it only with two or
// more.
std::string decode_utf16(std::string_view b) {
    std::string out;
    out.reserve(b.size() / 2);
    std::size_t i = static_cast<unsigned char>(b[0]) == 0xFF ? 2 : 0;
    const auto unit_at = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
    };
    // The bound leaves room for a whole unit, so a single odd byte at the end is ignored.
    for (; i + 1 < b.size(); i += 2) {
        const std::uint32_t u = unit_at(i);
        if (u >= 0xD800 && u <= 0xDFFF) {
            // A high surrogate and a low one make one character; anything
            // else is a text no Tally writes, refused rather than guessed at.
            const bool pair = u <= 0xDBFF && i + 3 < b.size() && unit_at(i + 2) >= 0xDC00 && unit_at(i + 2) <= 0xDFFF;
            if (!pair)
                throw std::runtime_error("This file is not valid UTF-16 text: a lone surrogate at byte " +
                                         std::to_string(i));
            // 0x2400 is 0x10000 less 0xDC00, which adds the plane offset and removes the low
            // surrogate's base in one step. For D83D DE00: 0xF400 + 0xDE00 + 0x2400 = 0x1F600.
            append_utf8(out, ((u - 0xD800) << 10) + unit_at(i + 2) + 0x2400);
            // Together with the loop's own step this passes both units of the pair.
            i += 2;
            continue;
        }
        if (dropped_control(u)) continue;
        append_utf8(out, u);
    }
    return out;
}

std::string decode_8bit(std::string_view b) {
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xEF) b.remove_prefix(3);
    // Decided once for the whole text: a single malformed byte makes every byte from 80 up read as
    // Windows-1252. The two encodings are not mixed within a text.
    const bool utf8 = valid_utf8(b);
    std::string out;
    out.reserve(b.size());
    for (const char ch : b) {
        const auto c = static_cast<unsigned char>(ch);
        if (dropped_control(c)) continue;
        // In valid UTF-8 the bytes of longer characters are copied unchanged. Otherwise 0x93
        // becomes U+201C through the table, the unassigned 0x81 becomes U+FFFD, and from A0 up the
        // byte is its own code point, so E9 gives U+00E9.
        if (c < 0x80 || utf8) {
            out += ch;
        } else if (c < 0xA0) {
            const char16_t w = kCp1252High[c - 0x80];
            append_utf8(out, w ? w : 0xFFFD);
        } else {
            append_utf8(out, c);
        }
    }
    return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Shared by refuse_declarations and parse_xml, so both refuse with the same message.
[[noreturn]] void throw_declaration() {
    throw std::runtime_error(
        "This XML declares a document type or entities, which Tally never writes: it is not imported");
}

}  // namespace

std::string decode_tally_text(std::string_view bytes) {
    if (bytes.size() > kMaxTallyBytes) throw std::runtime_error("This file is larger than 1 GiB: it is not imported");
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The second test finds UTF-16LE without a mark: "<E" is stored as 3C 00 45 00, with zeros at
    // offsets 1 and 3. The size checks come first so that at() stays in range; empty input goes to
    // the 8-bit decoder and gives an empty text.
    const bool utf16 = (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) ||
                       (bytes.size() >= 4 && at(1) == 0 && at(3) == 0);
    return utf16 ? decode_utf16(bytes) : decode_8bit(bytes);
}

std::string read_tally_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("Cannot open " + path);
    f.seekg(0, std::ios::end);
    // tellg gives -1 on failure. The size is tested before the buffer is allocated, so a file that
    // is too large is refused without being loaded.
    const std::streamoff size = f.tellg();
    if (size < 0) throw std::runtime_error("Cannot open " + path);
    if (static_cast<std::uint64_t>(size) > kMaxTallyBytes)
        throw std::runtime_error("This file is larger than 1 GiB: it is not imported");
    f.seekg(0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    f.read(bytes.data(), size);
    // Cuts the buffer to what was really read, so a short read leaves no zero bytes at the end.
    bytes.resize(static_cast<std::size_t>(f.gcount()));
    return decode_tally_text(bytes);
}

char named_entity(std::string_view name) {
    if (name == "amp") return '&';
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    return 0;
}

// Decoded output is not scanned again, so "&amp;lt;" becomes the text "&lt;" and not "<".
std::string decode_entities(std::string_view s) {
    if (s.find('&') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '&') {
            out += s[i++];
            continue;
        }
        const std::size_t semi = s.find(';', i);
        // An ampersand with no semicolon within the next ten characters is plain text: only the
        // "&" is copied, and the scan goes on behind it. The limit also leaves a numeric reference
        // at most eight digits.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += s[i++];
            continue;
        }
        const std::string_view name = s.substr(i + 1, semi - i - 1);
        if (const char named = named_entity(name)) out += named;
        else if (!name.empty() && name[0] == '#') {
            // "#x20B9" is read from its third character in base 16, "#8377" from its second in
            // base 10. Reading stops at the first character that isn't a digit of the base. Values
            // below 32 other than tab, LF and CR add nothing, as the decoders drop those
            // characters too.
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            std::uint64_t v = 0;
            for (std::size_t k = hex ? 2 : 1; k < name.size(); ++k) {
                const char c = name[k];
                int d;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                else break;
                v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);  // at most 8 digits: no overflow
            }
            // Beyond Unicode there is no character: U+FFFD stands in for it.
            if (v == 9 || v == 10 || v == 13 || v >= 32) append_utf8(out, v > 0x10FFFF ? 0xFFFD : static_cast<std::uint32_t>(v));
        } else {
            out += '&';
            out += name;
            out += ';';
        }
        i = semi + 1;
    }
    return out;
}

// Matches in any letter case, and looks inside comments as well, whereas parse_xml knows only the
// capital spelling and skips comments. It is therefore a separate pass over the whole text, not a
// part of the parsing.
void refuse_declarations(std::string_view text) {
    for (std::size_t at = text.find("<!"); at != std::string_view::npos; at = text.find("<!", at + 2)) {
        const std::string_view rest = text.substr(at + 2);
        if (starts_with_nocase(rest, "DOCTYPE") || starts_with_nocase(rest, "ENTITY")) throw_declaration();
    }
}

// All levels of the recursion share pos: a child moves it past its own closing tag, and the
// parent's loop goes on from there.
void parse_xml(std::string_view text, std::size_t& pos, std::size_t end, XNode& parent, int depth) {
    // The depth counts open elements, so the limit also bounds the recursion and thereby the stack
    // used.
    if (depth > kMaxTallyDepth)
        throw std::runtime_error("This XML nests deeper than " + std::to_string(kMaxTallyDepth) +
                                 " levels: it is not imported");
    end = std::min(end, text.size());
    while (pos < end) {
        const std::size_t lt = text.find('<', pos);
        // Text that ends without a closing tag is accepted: what remains goes to the current
        // element. With pos at the end, the loops of the outer levels stop too.
        if (lt == std::string_view::npos || lt >= end) {
            parent.text += decode_entities(text.substr(pos, end - pos));
            pos = end;
            return;
        }
        if (lt > pos) parent.text += decode_entities(text.substr(pos, lt - pos));
        const std::string_view rest = text.substr(lt, end - lt);
        // A comment or instruction that is not closed before the end swallows the rest of the
        // range.
        const auto skip_to = [&](std::string_view closer) {
            const std::size_t at = text.find(closer, lt);
            pos = at == std::string_view::npos || at >= end ? end : at + closer.size();
        };
        if (rest.substr(0, 4) == "<!--") {
            skip_to("-->");
            continue;
        }
        if (rest.substr(0, 2) == "<?") {
            skip_to("?>");
            continue;
        }
        if (rest.substr(0, 9) == "<!DOCTYPE" || rest.substr(0, 8) == "<!ENTITY") throw_declaration();
        // Any closing tag ends the current level; its name is not compared with the open
        // element's. At the top level this returns to parse_tally_xml, which calls again for what
        // follows.
        if (rest.substr(0, 2) == "</") {
            skip_to(">");
            return;
        }
        const std::size_t gt = text.find('>', lt);
        // A tag cut off by the end of the range adds no node.
        if (gt == std::string_view::npos || gt >= end) {
            pos = end;
            return;
        }
        const bool self_closing = text[gt - 1] == '/' && gt - 1 > lt;
        const std::string_view body = text.substr(lt + 1, (self_closing ? gt - 1 : gt) - lt - 1);
        auto node = std::make_unique<XNode>();
        std::size_t tag_end = 0;
        while (tag_end < body.size() && !is_blank(body[tag_end])) ++tag_end;
        node->tag = std::string(body.substr(0, tag_end));
        // The trimmed text before each "=" is the name, and the text between the next two double
        // quotes is the value: NAME="A &amp; B" stores "A & B". Anything that doesn't fit this
        // form ends the attributes without an error, and of a repeated name the last value stays.
        for (std::size_t a = tag_end;;) {
            const std::size_t eq = body.find('=', a);
            if (eq == std::string_view::npos) break;
            const std::size_t q1 = body.find('"', eq);
            if (q1 == std::string_view::npos) break;
            const std::size_t q2 = body.find('"', q1 + 1);
            if (q2 == std::string_view::npos) break;
            node->attrs[trim(body.substr(a, eq - a))] = decode_entities(body.substr(q1 + 1, q2 - q1 - 1));
            a = q2 + 1;
        }
        // The reference is taken before the pointer moves into the parent. The node itself keeps
        // its address, so child remains valid.
        XNode& child = *node;
        parent.nodes.push_back(std::move(node));
        pos = gt + 1;
        if (!self_closing) parse_xml(text, pos, end, child, depth + 1);
    }
}

std::unique_ptr<XNode> parse_tally_xml(std::string_view text) {
    auto root = std::make_unique<XNode>();
    // One call may end early at a stray closing tag, so the parse repeats until the text is used
    // up, adding to the same root.
    std::size_t pos = 0;
    while (pos < text.size()) parse_xml(text, pos, text.size(), *root, 0);
    return root;
}

// The pointers belong to this node's tree and are valid only as long as it lives.
std::vector<const XNode*> XNode::children(std::string_view t) const {
    std::vector<const XNode*> out;
    for (const auto& n : nodes)
        if (n->tag == t) out.push_back(n.get());
    return out;
}

// The first match decides even when it is empty; a later child with the same tag is not tried.
std::string XNode::child_text(std::string_view t) const {
    for (const auto& n : nodes)
        if (n->tag == t) return trim(n->text);
    return {};
}

std::string XNode::name() const {
    // An empty attribute counts as missing, so the search goes on to the elements.
    if (const auto it = attrs.find("NAME"); it != attrs.end() && !it->second.empty()) return trim(it->second);
    for (const auto& n : nodes)
        if (n->tag == "NAME.LIST") {
            for (const auto& m : n->nodes)
                if (m->tag == "NAME") return trim(m->text);
            // Only the first NAME.LIST is searched. If it holds no NAME, the plain child below
            // still has its turn.
            break;
        }
    return child_text("NAME");
}

// Characters that don't belong to a number are skipped, so "1,234.50" gives 1234.5. A blank ends
// the number only once it has begun: " 10 Nos" gives 10. A slash ends it at once, and a text
// without digits, sign or point gives 0.
double read_tally_number(std::string_view text) {
    std::string num;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') num += c;
        else if (c == ' ' && !num.empty()) break;
        else if (c == '/') break;
    }
    return num.empty() ? 0 : std::atof(num.c_str());
}

// The sign is passed on as written. tally_amount writes positive paise with a minus, so callers
// must allow for that difference.
std::int64_t read_tally_paise(std::string_view text) { return to_paise(read_tally_number(text)); }

double read_tally_rate(std::string_view text) { return read_tally_number(text.substr(0, text.find('/'))); }

double read_tally_qty(std::string_view text) { return read_tally_number(trim(text)); }

int read_tally_date(std::string_view text) {
    const std::string t = trim(text);
    const long v = std::strtol(t.c_str(), nullptr, 10);
    // The range is tested before the cast, as a long may not fit an int. An empty text, a text
    // without leading digits or an impossible date gives 0.
    const int d = v > 0 && v < 100000000 ? static_cast<int>(v) : 0;
    return valid_date(d) ? d : 0;
}

bool read_tally_yes(std::string_view text) { return lower(trim(text)) == "yes"; }

std::string read_tally_optional(std::string_view text) {
    std::string t = trim(text);
    // Only the comparison ignores letter case; other texts keep their spelling. The "&#4; Any"
    // that Tally uses reaches this point as " Any", because decode_entities drops the control
    // character, and so becomes empty.
    const std::string l = lower(t);
    return l == "not applicable" || l == "any" ? std::string() : t;
}

}  // namespace tally
