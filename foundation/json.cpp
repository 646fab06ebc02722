/*
 * Turns JSON text into a tree of Json values and turns such a tree back into text. Reading is
 * recursive descent over one shared cursor, pos: the reading functions test pos against end before
 * using a byte, and on success leave it just past what they consumed. They fill a value the caller
 * hands in, so children are built in place inside their parent's lists. The first failure throws
 * through json_fail, and unwinding destroys the half-built tree. Writing walks the tree
 * recursively in stored order and only appends to the caller's string.
 */
#include "foundation/json.h"
#include "foundation/text.h"

#include <cstring>
#include <stdexcept>

// ---- the value ---------------------------------------------------------------

Json::Json(Json&& o) noexcept
    : type(o.type),
      flag(o.flag),
      text(std::move(o.text)),
      items(std::move(o.items)),
      members(std::move(o.members)) {
    // A moved-from string or vector is only promised to be valid, not empty, so the emptiness the
    // header promises is made here. The type and flag of the source stay as they were.
    o.text.clear();
    o.items.clear();
    o.members.clear();
}

// Both assignments go through a temporary, so assigning a value's own descendant
// (v = v.items[0]) is safe.
Json& Json::operator=(const Json& o) {
    if (this != &o) {
        // The copy is complete before anything in this value changes. If copying throws for lack
        // of memory, this value keeps its old content.
        Json tmp(o);
        *this = std::move(tmp);
    }
    return *this;
}

// The old content moves into tmp and dies only on return. With v = std::move(v.items[0]), the
// source element sits inside the old list, so that list must outlive the swaps.
Json& Json::operator=(Json&& o) noexcept {
    if (this != &o) {
        Json tmp(std::move(o));
        type = tmp.type;
        flag = tmp.flag;
        text.swap(tmp.text);
        items.swap(tmp.items);
        members.swap(tmp.members);
    }
    return *this;
}

// Linear search, so with duplicate keys the earliest one wins. The reference points into this
// value and lasts until its members change.
const Json& Json::get(std::string_view key) const {
    for (const auto& m : members)
        if (m.first == key) return m.second;
    // One static null serves all misses, so lookups can be chained: get("a").get("b") on a value
    // without "a" searches the empty members of the shared null and returns it again.
    static const Json empty;
    return empty;
}

std::string Json::as_text(std::string_view def) const {
    switch (type) {
        case Number:
        case String:
            return text;
        case Bool:
            return flag ? "true" : "false";
        default:
            return std::string(def);
    }
}

void json_fail(const std::string& message) { throw std::runtime_error("JSON: " + message); }

// ---- the reader --------------------------------------------------------------

namespace {

inline bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline bool is_number_byte(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// The value of a hexadecimal digit, or -1.
inline int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits at p, or -1 when one of them is not a digit.
inline int hex4(const char* p) {
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        int d = hex_value(p[i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Counts one level of nesting for as long as it lives.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) {
        if (++depth_ > JsonReader::max_depth) {
            // A constructor that throws gets no destructor call, so the count must be taken back
            // here. Level 512 is still accepted; level 513 fails.
            --depth_;
            json_fail("nesting too deep");
        }
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

}  // namespace

const char* JsonReader::skip_ws() {
    while (pos < end && is_ws(*pos)) ++pos;
    return pos;
}

Json JsonReader::value() {
    Json v;
    read_value(v);
    return v;
}

std::string JsonReader::string() {
    std::string s;
    read_string(s);
    return s;
}

// Expects a fresh value in out: strings, elements and members are appended to what is there, not
// reset first.
void JsonReader::read_value(Json& out) {
    skip_ws();
    if (pos >= end) json_fail("unexpected end");
    // Bytes left in the text, checked before each memcmp so that a cut-off word such as "tru" is
    // not compared past the end.
    const size_t left = static_cast<size_t>(end - pos);
    switch (*pos) {
        case '{':
            read_object(out);
            return;
        case '[':
            read_array(out);
            return;
        case '"':
            out.type = Json::String;
            read_string(out.text);
            return;
        case 't':
            // Only the word itself is matched. For "truex" the value is true and pos stops at the
            // x, which the enclosing array, object or json_parse then rejects.
            if (left >= 4 && std::memcmp(pos, "true", 4) == 0) {
                out.type = Json::Bool;
                out.flag = true;
                pos += 4;
                return;
            }
            // A misspelt word leaves the switch with pos unmoved. Since t, f and n are not number
            // bytes, it ends in the "unexpected character" failure below.
            break;
        case 'f':
            if (left >= 5 && std::memcmp(pos, "false", 5) == 0) {
                out.type = Json::Bool;
                out.flag = false;
                pos += 5;
                return;
            }
            break;
        case 'n':
            if (left >= 4 && std::memcmp(pos, "null", 4) == 0) {
                out.type = Json::Null;
                pos += 4;
                return;
            }
            break;
        default:
            break;
    }
    // A number: an optional '-', then the longest run of number bytes, kept verbatim.
    const char* start = pos;
    if (*pos == '-') ++pos;
    while (pos < end && is_number_byte(*pos)) ++pos;
    // Nothing was consumed, so the byte starts no kind of value. This also rejects the ']' in
    // "[1,]", because a comma always leads to another read_value.
    if (pos == start) json_fail("unexpected character");
    out.type = Json::Number;
    out.text.assign(start, pos);
}

void JsonReader::read_array(Json& out) {
    // Held until the function returns or throws, so depth is restored on every way out, failures
    // included.
    DepthGuard guard(depth);
    ++pos;  // '['
    out.type = Json::Array;
    skip_ws();
    if (pos < end && *pos == ']') {
        ++pos;
        return;
    }
    for (;;) {
        // The element is created first and filled in place. The reference from back() stays good
        // during the recursion, because nested reads grow only the element's own lists, not this
        // one.
        out.items.emplace_back();
        read_value(out.items.back());
        skip_ws();
        if (pos >= end) json_fail("expected , or ]");
        char c = *pos++;
        if (c == ']') return;
        if (c != ',') json_fail("expected , or ]");
    }
}

void JsonReader::read_object(Json& out) {
    DepthGuard guard(depth);
    ++pos;  // '{'
    out.type = Json::Object;
    skip_ws();
    if (pos < end && *pos == '}') {
        ++pos;
        return;
    }
    for (;;) {
        // Needed on every turn, since read_string does not skip white space and a key may follow
        // its comma after a line break.
        skip_ws();
        out.members.emplace_back();
        auto& m = out.members.back();
        // A key must be a quoted string. After the comma in {"a":1,} this call meets '}' and fails
        // with "expected string".
        read_string(m.first);
        skip_ws();
        if (pos >= end || *pos != ':') json_fail("expected :");
        ++pos;
        read_value(m.second);
        skip_ws();
        if (pos >= end) json_fail("expected , or }");
        char c = *pos++;
        if (c == '}') return;
        if (c != ',') json_fail("expected , or }");
    }
}

// Decodes into out by appending. The opening quote must be at pos, and the closing one is
// consumed.
void JsonReader::read_string(std::string& out) {
    if (pos >= end || *pos != '"') json_fail("expected string");
    ++pos;
    for (;;) {
        // Copy the run of plain bytes up to the next quote or backslash in one go.
        const char* run = pos;
        while (pos < end && *pos != '"' && *pos != '\\') ++pos;
        out.append(run, pos);
        if (pos >= end) json_fail("unterminated string");
        if (*pos == '"') {
            ++pos;
            return;
        }
        // A backslash.
        ++pos;
        // The text may end right after a backslash, so the end is tested before the escape letter
        // is read.
        if (pos >= end) json_fail("bad escape");
        char e = *pos++;
        switch (e) {
            case '"': out += '"'; break;
            case '/': out += '/'; break;
            case '\\': out += '\\'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                // hex4 reads four bytes without a bounds check of its own, so they must be known
                // to exist.
                if (end - pos < 4) json_fail("bad escape");
                int unit = hex4(pos);
                if (unit < 0) json_fail("bad hex");
                pos += 4;
                unsigned cp = static_cast<unsigned>(unit);
                // A high surrogate directly followed by an escaped low surrogate makes one
                // code point; any other surrogate is written by itself.
                if (cp >= 0xD800 && cp <= 0xDBFF && end - pos >= 6 && pos[0] == '\\' && pos[1] == 'u') {
                    int low = hex4(pos + 2);
                    // When hex4 returns -1 the range test fails too, and pos stays before the
                    // second escape. The next turn of the loop then reads that escape alone and
                    // reports its bad digits.
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + (cp - 0xD800) * 1024 + (static_cast<unsigned>(low) - 0xDC00);
                        pos += 6;
                    }
                }
                append_utf8(out, cp);
                break;
            }
            default:
                json_fail("bad escape");
        }
    }
}

Json json_parse(std::string_view text) {
    JsonReader r(text);
    Json v = r.value();
    // White space is skipped before the test so that a final line break does not count as trailing
    // data.
    r.skip_ws();
    if (r.pos != r.end) json_fail("trailing data");
    return v;
}

// ---- the writer --------------------------------------------------------------

namespace {

// 1 for the bytes that json_write_string must escape.
struct EscapeTable {
    // Indexed by unsigned byte value and filled at compile time. Bytes from 0x80 up stay false, so
    // UTF-8 sequences are written through unchanged.
    bool needs[256] = {};
    constexpr EscapeTable() {
        for (int i = 0; i < 0x20; ++i) needs[i] = true;
        needs[static_cast<unsigned char>('"')] = true;
        needs[static_cast<unsigned char>('\\')] = true;
    }
};
constexpr EscapeTable escape_table;

}  // namespace

// Alternates between copying a run of plain bytes in one append and escaping the single byte that
// stopped it.
void json_write_string(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const char* p = text.data();
    const char* e = p + text.size();
    while (p < e) {
        const char* run = p;
        while (p < e && !escape_table.needs[static_cast<unsigned char>(*p)]) ++p;
        out.append(run, p);
        if (p >= e) break;
        unsigned char c = static_cast<unsigned char>(*p++);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: {
                char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                out.append(u, 6);
            }
        }
    }
    out += '"';
}

// Appends without clearing out, which is what lets the recursive calls build one text in a single
// buffer.
void json_write(std::string& out, const Json& value) {
    switch (value.type) {
        case Json::Bool:
            out += value.flag ? "true" : "false";
            return;
        case Json::Number:
            // A number value built in code may have no text set. Writing 0 keeps the output valid
            // JSON, where an empty string would leave a gap such as [1,,2].
            if (value.text.empty())
                out += '0';
            else
                out += value.text;
            return;
        case Json::String:
            json_write_string(out, value.text);
            return;
        case Json::Array: {
            out += '[';
            bool first = true;
            for (const auto& item : value.items) {
                if (!first) out += ',';
                first = false;
                json_write(out, item);
            }
            out += ']';
            return;
        }
        case Json::Object: {
            out += '{';
            bool first = true;
            // Members go out in stored order with duplicates included, so reading a text and
            // writing it back loses none of them.
            for (const auto& m : value.members) {
                if (!first) out += ',';
                first = false;
                json_write_string(out, m.first);
                out += ':';
                json_write(out, m.second);
            }
            out += '}';
            return;
        }
        default:  // null, and any type number outside the known ones
            out += "null";
            return;
    }
}
