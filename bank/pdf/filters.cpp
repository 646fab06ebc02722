// The stream filters of the PDF reader and `decode_stream`, which chains them as a stream's
// /Filter and /DecodeParms say. Forgiving by design: damage yields the bytes decoded before it.
// Bounded by design: every stage's output counts against the per-stream and per-file limits.
#include "bank/pdf/filters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "foundation/inflate.h"

namespace pdf {

namespace {

// A number from a dictionary truncated toward zero and held within +-2^40, far beyond any sane
// parameter, so the arithmetic below cannot overflow.
int64_t truncated_param(const Obj* dict, const char* key, int64_t fallback) {
    const Obj* o = dict->find(key);
    if (!o) return fallback;
    double v = o->num;
    if (!(v == v)) return 0;  // NaN
    constexpr double kLimit = 1099511627776.0;
    v = std::clamp(v, -kLimit, kLimit);
    return static_cast<int64_t>(v);
}

// True when the parameters ask for a PNG predictor (10 and above); anything else leaves the data
// as it is, so the copy is spared.
bool selects_png_predictor(const Obj* params) {
    return params && params->kind == Dict && truncated_param(params, "Predictor", 1) >= 10;
}

[[noreturn]] void refuse_too_large() { throw std::runtime_error(kTooLarge); }

// Appends the string of one table entry, written from its last byte back along the prefixes.
void lzw_emit(const LzwTable& table, int code, std::string& out, std::size_t max_output) {
    const uint32_t len = table[code].length;
    if (len > max_output - out.size()) refuse_too_large();
    const std::size_t start = out.size();
    out.resize(start + len);
    std::size_t at = start + len;
    for (int c = code; c >= 0 && at > start; c = table[c].prefix) out[--at] = static_cast<char>(table[c].last);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Predictors

std::string apply_predictor(std::string_view data, const Obj* params) {
    if (!params || params->kind != Dict) return std::string(data);
    const int64_t predictor = truncated_param(params, "Predictor", 1);
    if (predictor <= 9) return std::string(data);  // none, or TIFF predictor 2 (left as it is)
    const int64_t colors = truncated_param(params, "Colors", 1);
    const int64_t bits = truncated_param(params, "BitsPerComponent", 8);
    const int64_t columns = truncated_param(params, "Columns", 1);
    // Each factor is within 2^40 but their products need not fit: colours or bits beyond 2^20,
    // or a row beyond 2^40 bits, are absurd and decode to nothing.
    if (std::llabs(colors) > (int64_t{1} << 20) || std::llabs(bits) > (int64_t{1} << 20)) return {};
    const int64_t pixel_bits = colors * bits;
    if (pixel_bits != 0 && std::llabs(columns) > (int64_t{1} << 40) / std::llabs(pixel_bits)) return {};
    const int64_t row_len = (columns * pixel_bits + 7) / 8;
    // A negative or absurd row length (more than the data holds) decodes to nothing: the stream
    // is lost, never the file.
    if (row_len < 0 || static_cast<uint64_t>(row_len) + 1 > data.size()) return {};
    const std::size_t row = static_cast<std::size_t>(row_len);
    const std::size_t left = std::max<std::size_t>(1, static_cast<std::size_t>(pixel_bits > 0 ? pixel_bits / 8 : 0));
    const std::size_t rows = data.size() / (row + 1);

    std::string out;
    out.reserve(rows * row);
    std::vector<unsigned char> prev(row, 0), cur(row, 0);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    for (std::size_t r = 0; r < rows; ++r, p += row + 1) {
        const unsigned tag = p[0];
        const unsigned char* x = p + 1;
        for (std::size_t i = 0; i < row; ++i) {
            const unsigned a = i >= left ? cur[i - left] : 0;
            const unsigned b = prev[i];
            const unsigned c = i >= left ? prev[i - left] : 0;
            unsigned v = x[i];
            switch (tag) {
                case 1: v += a; break;
                case 2: v += b; break;
                case 3: v += (a + b) / 2; break;
                case 4: {
                    const int pp = static_cast<int>(a + b) - static_cast<int>(c);
                    const int pa = std::abs(pp - static_cast<int>(a));
                    const int pb = std::abs(pp - static_cast<int>(b));
                    const int pc = std::abs(pp - static_cast<int>(c));
                    v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                    break;
                }
                default: break;  // 0 and unknown tags: the byte as it is
            }
            cur[i] = static_cast<unsigned char>(v);
        }
        out.append(reinterpret_cast<const char*>(cur.data()), row);
        std::swap(prev, cur);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The single filters

std::string flate_decode(std::string_view data, std::size_t max_output) {
    // A zlib header (method 8, header check a multiple of 31) is skipped; without one the data
    // is taken as raw DEFLATE. The check value at the end is never read.
    if (data.size() >= 2) {
        const unsigned b0 = static_cast<unsigned char>(data[0]);
        const unsigned b1 = static_cast<unsigned char>(data[1]);
        if ((b0 & 0x0F) == 8 && ((b0 << 8) | b1) % 31 == 0) data.remove_prefix(2);
    }
    // One byte over the bound tells a bomb from a stream that fits exactly.
    const std::size_t limit = max_output < flate::kDefaultMaxOutput ? max_output + 1 : flate::kDefaultMaxOutput;
    std::string out = flate::inflate_raw(data, 0, true, limit);
    if (out.size() > max_output) refuse_too_large();
    return out;
}

void lzw_reset(LzwTable& table) {
    table.clear();
    table.reserve(kLzwMaxEntries);
    for (int i = 0; i < 256; ++i)
        table.push_back({-1, static_cast<unsigned char>(i), static_cast<unsigned char>(i), 1});
    table.push_back({});  // 256: clear
    table.push_back({});  // 257: end of data
}

std::string lzw_decode(std::string_view data, int early_change, std::size_t max_output) {
    std::string out;
    LzwTable table;
    lzw_reset(table);
    int width = 9;
    int prev = -1;  // code of the previous string; -1 when it is empty
    uint32_t bitbuf = 0;
    int nbits = 0;
    std::size_t pos = 0;
    for (;;) {
        while (nbits < width) {
            if (pos >= data.size()) return out;
            bitbuf = (bitbuf << 8) | static_cast<unsigned char>(data[pos++]);
            nbits += 8;
        }
        const int code = static_cast<int>((bitbuf >> (nbits - width)) & ((1u << width) - 1));
        nbits -= width;
        if (code == 256) {
            lzw_reset(table);
            width = 9;
            prev = -1;
            continue;
        }
        if (code == 257) break;
        const bool room = table.size() < kLzwMaxEntries;
        if (code < static_cast<int>(table.size())) {
            // A known string: the previous one followed by its first byte is the new entry.
            if (prev >= 0 && room)
                table.push_back({prev, table[code].first, table[prev].first, table[prev].length + 1});
            lzw_emit(table, code, out, max_output);
        } else {
            // The code being defined right now: the previous string followed by its own first byte.
            // (With a full table every 12-bit code is known, so there is always room here.)
            if (prev < 0 || !room) break;
            table.push_back({prev, table[prev].first, table[prev].first, table[prev].length + 1});
            lzw_emit(table, static_cast<int>(table.size()) - 1, out, max_output);
        }
        prev = code < static_cast<int>(table.size()) ? code : static_cast<int>(table.size()) - 1;
        const std::size_t n = table.size() + static_cast<std::size_t>(early_change);
        if (n > 511 && width == 9)
            width = 10;
        else if (n > 1023 && width == 10)
            width = 11;
        else if (n > 2047 && width == 11)
            width = 12;
    }
    return out;
}

std::string ascii85_decode(std::string_view data) {
    std::string out;
    out.reserve(data.size() / 5 * 4 + 4);
    uint32_t value = 0;
    int digits = 0;
    auto put = [&](uint32_t v, int count) {
        for (int i = 0; i < count; ++i) out += static_cast<char>(v >> (24 - 8 * i));
    };
    for (unsigned char c : data) {
        if (c == '~') break;
        if (c == 'z') {
            if (digits == 0) out.append(4, '\0');  // inside a group a z is ignored
            continue;
        }
        if (c < '!' || c > 'u') continue;  // white space and stray bytes
        value = value * 85 + (c - '!');
        if (++digits == 5) {
            put(value, 4);
            value = 0;
            digits = 0;
        }
    }
    if (digits >= 2) {
        const int n = digits;
        while (digits < 5) value = value * 85 + 84, ++digits;
        put(value, n - 1);
    }
    return out;
}

std::string ascii_hex_decode(const std::string& data) {
    Lexer lx(data, 0);
    ObjPtr s = read_hex_string(lx);
    return s ? s->str : std::string();
}

// ---------------------------------------------------------------------------------------------
// The chain

std::string decode_stream(Doc& doc, const Obj* stream) {
    if (!stream) return {};
    const Obj* filter = dict_get(doc, stream, "Filter");
    const Obj* parms = dict_get(doc, stream, "DecodeParms");
    std::vector<std::pair<std::string, const Obj*>> chain;
    if (filter && filter->kind == Name) {
        chain.emplace_back(filter->str, parms);
    } else if (filter && filter->kind == Array) {
        for (const ObjPtr& item : filter->items) {
            const Obj* name = doc.resolve(item.get());
            if (!name || name->kind != Name) continue;
            const std::size_t k = chain.size();
            const Obj* p = nullptr;
            if (parms && parms->kind == Array && parms->items.size() > k) p = doc.resolve(parms->items[k].get());
            chain.emplace_back(name->str, p);
        }
    }
    if (chain.empty()) return stream->stream;

    // The first stage reads the stored body in place; each stage after it reads the one before.
    std::string data;
    bool decoded = false;
    for (const auto& [name, params] : chain) {
        const std::string_view in = decoded ? std::string_view(data) : std::string_view(stream->stream);
        // What this stage may still produce: the stream's bound or what is left of the file's.
        const uint64_t file_left = doc.decoded_bytes < kMaxFileDecoded ? kMaxFileDecoded - doc.decoded_bytes : 0;
        const std::size_t budget = static_cast<std::size_t>(std::min<uint64_t>(kMaxStreamDecoded, file_left));
        std::string out;
        if (name == "FlateDecode" || name == "Fl") {
            out = flate_decode(in, budget);
            if (selects_png_predictor(params)) out = apply_predictor(out, params);
        } else if (name == "LZWDecode" || name == "LZW") {
            int early = 1;
            if (params && params->kind == Dict)
                if (const Obj* e = params->find("EarlyChange"); e && e->num == 0) early = 0;
            out = lzw_decode(in, early, budget);
            if (selects_png_predictor(params)) out = apply_predictor(out, params);
        } else if (name == "ASCII85Decode" || name == "A85") {
            out = ascii85_decode(in);
        } else if (name == "ASCIIHexDecode" || name == "AHx") {
            out = ascii_hex_decode(std::string(in));
        } else if (name == "Crypt") {
            continue;  // decrypted when the object was loaded
        } else {
            return {};  // a filter the reader does not know: the stream reads as empty
        }
        if (out.size() > budget) refuse_too_large();
        doc.decoded_bytes += out.size();
        data = std::move(out);
        decoded = true;
    }
    if (!decoded) return stream->stream;
    return data;
}

}  // namespace pdf
