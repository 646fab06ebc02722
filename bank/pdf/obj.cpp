// The PDF tokenizer: reads one object or keyword at a time from a byte buffer, in place, without
// throwing on malformed input, and the dictionary accessors. Nesting is bounded and runs of bytes
// that start no token are skipped in a loop, so no input can exhaust the call stack.
#include "bank/pdf/obj.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "bank/pdf/doc.h"

namespace pdf {

const Obj* Obj::find(const std::string& key) const {
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : it->second.get();
}

ObjPtr make_obj() { return std::make_shared<Obj>(); }

namespace {

bool is_digit_byte(unsigned char c) { return c >= '0' && c <= '9'; }

// The -1 for a non-digit lets callers differ: a hex string skips such a byte, while a name keeps
// its # as plain text.
int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

ObjPtr make_kind(int32_t kind) {
    ObjPtr o = make_obj();
    o->kind = kind;
    return o;
}

// The number a run of regular bytes spells, or false when it is not one: an optional sign, digits
// and at most one full stop, not exactly "+", "-" or ".".
bool parse_number_run(const std::string& run, double& value, bool& plain_integer) {
    // The run must not be empty, because run[0] is read unchecked; token_at tests both of its runs
    // before calling.
    size_t i = 0;
    bool negative = false;
    if (run[0] == '+' || run[0] == '-') {
        negative = run[0] == '-';
        i = 1;
    }
    std::string digits, fraction;
    bool point = false;
    for (; i < run.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(run[i]);
        if (c == '.') {
            if (point) return false;
            point = true;
        } else if (is_digit_byte(c)) {
            (point ? fraction : digits) += static_cast<char>(c);
        } else {
            return false;
        }
    }
    // Digits on one side of the point are enough: "-.5" is converted as "0.5" and then negated,
    // and "7." as "7.0". A sign or a point alone fails here.
    if (digits.empty() && fraction.empty()) return false;
    // A fixed text for the conversion, so the user's locale plays no part.
    std::string text = (digits.empty() ? std::string("0") : digits) + "." + (fraction.empty() ? "0" : fraction);
    double v = 0;
    // The result code is not looked at: from_chars leaves v at 0 when the number is out of range.
    std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    value = negative ? -v : v;
    // A sign or a point rules out an object number, so only an unsigned whole number makes
    // token_at look ahead for a reference.
    plain_integer = run[0] != '+' && run[0] != '-' && !point;
    return true;
}

// Converting a double outside int's range is undefined behaviour, so the bounds are tested before
// the cast.
int clamp_int(double v) {
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// Starts just past the opening parenthesis. level counts the open ones, so balanced inner pairs
// stay in the text: "(a(b)c)" gives a(b)c. Data that ends early returns what was gathered.
ObjPtr read_literal_string(Lexer& lx) {
    const std::string& d = *lx.data;
    ObjPtr o = make_kind(String);
    std::string& out = o->str;
    int level = 1;
    while (lx.pos < d.size()) {
        const unsigned char c = static_cast<unsigned char>(d[lx.pos++]);
        if (c == '(') {
            ++level;
            out += '(';
        } else if (c == ')') {
            if (--level == 0) return o;
            out += ')';
        } else if (c == '\\') {
            if (lx.pos >= d.size()) {
                out += '\\';
                break;
            }
            const unsigned char e = static_cast<unsigned char>(d[lx.pos++]);
            switch (e) {
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                // A backslash before a line end joins the lines: neither is stored, and CR LF
                // counts as one line end.
                case '\r':
                    if (lx.pos < d.size() && d[lx.pos] == '\n') ++lx.pos;
                    break;
                case '\n': break;
                default:
                    if (e >= '0' && e <= '7') {
                        int value = e - '0';
                        // Up to two more octal digits follow the first: \053 goes 0, 5, 43, which
                        // is "+". The mask below keeps the low byte, so \777 (511) becomes 255.
                        for (int k = 0; k < 2 && lx.pos < d.size() && d[lx.pos] >= '0' && d[lx.pos] <= '7'; ++k)
                            value = value * 8 + (d[lx.pos++] - '0');
                        out += static_cast<char>(value & 0xff);
                    } else {
                        // An unknown escape loses only its backslash; this branch also yields the
                        // escaped parentheses and the backslash itself.
                        out += static_cast<char>(e);
                    }
            }
        } else {
            out += static_cast<char>(c);
        }
    }
    return o;
}

// Decodes #XX pairs, so "A#20B" becomes "A B". A # without two hex digits after it in the run
// stays as written. A slash with nothing after it gives an empty name.
ObjPtr read_name(Lexer& lx) {
    const std::string run = read_regular(lx);
    ObjPtr o = make_kind(Name);
    o->str.reserve(run.size());
    for (size_t i = 0; i < run.size(); ++i) {
        if (run[i] == '#' && i + 2 < run.size()) {
            const int hi = hex_value(static_cast<unsigned char>(run[i + 1]));
            const int lo = hex_value(static_cast<unsigned char>(run[i + 2]));
            if (hi >= 0 && lo >= 0) {
                o->str += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        o->str += run[i];
    }
    return o;
}

ObjPtr token_at(Lexer& lx, int depth);

// Ends every construct being read, as if the data had ended here.
ObjPtr too_deep(Lexer& lx, int32_t kind) {
    // With the index at the end, the enclosing read loops stop on their next pass and return what
    // they hold so far, including this empty object.
    lx.pos = lx.data->size();
    return make_kind(kind);
}

// depth is the number of containers already open, 0 for the outermost, so 256 levels are read and
// the 257th ends the read.
ObjPtr read_array(Lexer& lx, int depth) {
    if (depth >= kMaxNesting) return too_deep(lx, Array);
    ObjPtr o = make_kind(Array);
    const std::string& d = *lx.data;
    for (;;) {
        skip_space(lx);
        if (lx.pos >= d.size()) break;
        if (d[lx.pos] == ']') {
            ++lx.pos;
            break;
        }
        ObjPtr item = token_at(lx, depth + 1);
        // Null means the data ended inside the array; the items read so far are still returned.
        if (!item) break;
        o->items.push_back(std::move(item));
    }
    return o;
}

ObjPtr read_dict(Lexer& lx, int depth) {
    if (depth >= kMaxNesting) return too_deep(lx, Dict);
    ObjPtr o = make_kind(Dict);
    const std::string& d = *lx.data;
    for (;;) {
        skip_space(lx);
        if (lx.pos >= d.size()) break;
        if (d[lx.pos] == '>' && lx.pos + 1 < d.size() && d[lx.pos + 1] == '>') {
            lx.pos += 2;
            break;
        }
        ObjPtr key = token_at(lx, depth + 1);
        if (!key) break;
        // A token that is no name is dropped alone and the next one is tried as a key, so "<< 5 /A
        // 1 >>" still yields A = 1.
        if (key->kind != Name) continue;
        ObjPtr value = token_at(lx, depth + 1);
        if (!value) break;
        // A repeated key keeps its last value.
        o->entries[key->str] = std::move(value);
    }
    return o;
}

// next_token with the nesting depth of the construct being read.
ObjPtr token_at(Lexer& lx, int depth) {
    const std::string& d = *lx.data;
    for (;;) {
        skip_space(lx);
        if (lx.pos >= d.size()) return nullptr;
        const unsigned char c = static_cast<unsigned char>(d[lx.pos]);
        switch (c) {
            case '(':
                ++lx.pos;
                return read_literal_string(lx);
            case '/':
                ++lx.pos;
                return read_name(lx);
            case '<':
                // The byte after < decides: a second < opens a dictionary, anything else is the
                // body of a hex string.
                ++lx.pos;
                if (lx.pos < d.size() && d[lx.pos] == '<') {
                    ++lx.pos;
                    return read_dict(lx, depth);
                }
                return read_hex_string(lx);
            case '>':
                ++lx.pos;  // a stray > vanishes
                continue;
            case '[':
                ++lx.pos;
                return read_array(lx, depth);
            // These come back as one-byte keywords, so a caller sees the stray bracket and the
            // index still moves on.
            case ')':
            case ']':
            case '{':
            case '}': {
                ++lx.pos;
                ObjPtr o = make_kind(Keyword);
                o->str.assign(1, static_cast<char>(c));
                return o;
            }
            default:
                break;
        }
        std::string run = read_regular(lx);
        if (run.empty()) {
            ++lx.pos;  // a byte that starts no token
            continue;
        }
        double value = 0;
        bool plain_integer = false;
        if (parse_number_run(run, value, plain_integer)) {
            ObjPtr o = make_kind(Number);
            o->num = value;
            if (plain_integer) {
                // A reference: "N G R" with G all digits and R standing alone.
                const size_t mark = lx.pos;
                // The look-ahead moves the shared cursor, so a failed match must go back to mark.
                // For "12 0 obj" the result is the number 12, and the next calls read 0 and obj.
                skip_space(lx);
                const std::string gen = read_regular(lx);
                bool ok = !gen.empty();
                for (char g : gen) ok = ok && is_digit_byte(static_cast<unsigned char>(g));
                if (ok) {
                    skip_space(lx);
                    // R has to be a whole token; otherwise "5 0 RG" would be taken for a reference
                    // followed by G.
                    ok = lx.pos < d.size() && d[lx.pos] == 'R' &&
                         (lx.pos + 1 == d.size() || is_space(static_cast<unsigned char>(d[lx.pos + 1])) ||
                          is_delimiter(static_cast<unsigned char>(d[lx.pos + 1])));
                }
                if (ok) {
                    ++lx.pos;
                    double g = 0;
                    bool unused = false;
                    parse_number_run(gen, g, unused);
                    ObjPtr r = make_kind(Ref);
                    // Numbers too large for an int are clamped, so an oversized object number
                    // becomes 2147483647 instead of overflowing.
                    r->ref_num = clamp_int(value);
                    r->ref_gen = clamp_int(g);
                    return r;
                }
                lx.pos = mark;
            }
            return o;
        }
        if (run == "true" || run == "false") {
            ObjPtr o = make_kind(Bool);
            o->num = run == "true" ? 1 : 0;
            return o;
        }
        // The null keyword is a real object of kind Null; a null pointer from here means that the
        // data ended.
        if (run == "null") return make_kind(Null);
        ObjPtr o = make_kind(Keyword);
        o->str = std::move(run);
        return o;
    }
}

}  // namespace

// kSpaces gives its length explicitly because it begins with a NUL, which would otherwise end it
// at once. It must list the same bytes as is_space: if a byte passed is_space but were missing
// here, the search would return the same index and the loop would never advance.
void skip_space(Lexer& lx) {
    // Whole runs at a time: a decoded stream may hold megabytes of blanks or NUL bytes.
    static constexpr std::string_view kSpaces("\0\t\n\f\r ", 6);
    const std::string_view d(*lx.data);
    while (lx.pos < d.size()) {
        const unsigned char c = static_cast<unsigned char>(d[lx.pos]);
        if (is_space(c)) {
            const size_t next = d.find_first_not_of(kSpaces, lx.pos);
            lx.pos = next == std::string_view::npos ? d.size() : next;
        } else if (c == '%') {
            const size_t eol = d.find_first_of("\r\n", lx.pos);
            // Stops on the line end itself, which the next pass takes as white space.
            lx.pos = eol == std::string_view::npos ? d.size() : eol;
        } else {
            break;
        }
    }
}

// The byte that ends the run is left unread, so in "/A/B" the second slash starts the next token.
std::string read_regular(Lexer& lx) {
    const std::string& d = *lx.data;
    const size_t start = lx.pos;
    while (lx.pos < d.size()) {
        const unsigned char c = static_cast<unsigned char>(d[lx.pos]);
        if (is_space(c) || is_delimiter(c)) break;
        ++lx.pos;
    }
    return d.substr(start, lx.pos - start);
}

// Digits are paired through high, which is -1 while no first digit waits; bytes that are not hex
// digits are skipped. An odd last digit counts as the high half: "48656C6" gives the bytes 48 65
// 6C 60.
ObjPtr read_hex_string(Lexer& lx) {
    const std::string& d = *lx.data;
    ObjPtr o = make_kind(String);
    int high = -1;
    while (lx.pos < d.size() && d[lx.pos] != '>') {
        const int v = hex_value(static_cast<unsigned char>(d[lx.pos++]));
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            o->str += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    if (high >= 0) o->str += static_cast<char>(high * 16);
    // The loop also stops at the end of the data, where there is no > to step over.
    if (lx.pos < d.size()) ++lx.pos;
    return o;
}

// Starts at depth 0, so the nesting limit applies afresh to each call.
ObjPtr next_token(Lexer& lx) { return token_at(lx, 0); }

// Obj::find returns the stored value as it is; this adds the resolve step, so the kind tests in
// dict_text and dict_number see the referenced object. An absent key returns before resolve is
// called.
const Obj* dict_get(Doc& doc, const Obj* dict, const std::string& key) {
    if (!dict || dict->kind != Dict) return nullptr;
    const Obj* v = dict->find(key);
    return v ? doc.resolve(v) : nullptr;
}

// An empty result may also be an empty string stored under the key; use dict_get where the
// difference matters.
std::string dict_text(Doc& doc, const Obj* dict, const std::string& key) {
    const Obj* v = dict_get(doc, dict, key);
    return v && (v->kind == String || v->kind == Name) ? v->str : std::string();
}

// A Bool also keeps its value in num, but the kind test turns it away and the fallback is
// returned.
double dict_number(Doc& doc, const Obj* dict, const std::string& key, double fallback) {
    const Obj* v = dict_get(doc, dict, key);
    return v && v->kind == Number ? v->num : fallback;
}

// Tests the index and the pointer before the kind, so an operator given too few operands reads
// zeros instead of running past the vector.
double num_at(const std::vector<ObjPtr>& operands, size_t index) {
    if (index >= operands.size() || !operands[index] || operands[index]->kind != Number) return 0;
    return operands[index]->num;
}

}  // namespace pdf
