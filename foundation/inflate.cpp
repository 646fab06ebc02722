// Raw DEFLATE decoder (RFC 1951).
//
// Codes are decoded through a lookup table indexed by the next few input
// bits; a code longer than the table's width, or bits that match no code,
// fall back to the canonical bit-by-bit walk. Table and walk give the same
// symbol for every bit string, including for incomplete and over-subscribed
// code sets (which are accepted, as the walk accepts them).
#include "foundation/inflate.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace flate {
namespace {

// The bit reader loads eight input bytes at once as one number.
static_assert(std::endian::native == std::endian::little, "the bit reader assumes a little-endian host");

constexpr unsigned kMaxBits = 15;
constexpr unsigned kLitRootBits = 10;
constexpr unsigned kDistRootBits = 8;
constexpr unsigned kCodeLenRootBits = 7;
constexpr unsigned kMaxSymbols = 288;

const char* const kEndsEarly = "damaged file (deflate data ends early)";
const char* const kDamaged = "damaged file";
const char* const kBadBlock = "damaged file (bad block)";
const char* const kBadCode = "damaged file (bad deflate code)";
const char* const kBadLength = "damaged file (bad length)";
const char* const kBadDistance = "damaged file (bad distance)";
const char* const kTooFar = "damaged file (distance too far)";
const char* const kTooLarge = "damaged file (data larger than expected)";

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                    33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                    1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLenOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// One canonical Huffman code.
struct Huffman {
    // The canonical walk: for each length, the number of codes, the first code
    // value and where its symbols start in `symbol`.
    uint16_t count[kMaxBits + 1];
    uint32_t first[kMaxBits + 1];
    uint16_t index[kMaxBits + 1];
    uint16_t symbol[kMaxSymbols];
    // Indexed by the next root_bits input bits: symbol | (code length << 16);
    // 0 means "no code of root_bits bits or fewer: walk".
    unsigned root_bits;
    uint32_t table[1u << kLitRootBits];

    void build(const uint8_t* lengths, unsigned n, unsigned root);
};

unsigned reverse_bits(unsigned code, unsigned len) {
    unsigned r = 0;
    for (unsigned i = 0; i < len; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

void Huffman::build(const uint8_t* lengths, unsigned n, unsigned root) {
    root_bits = root;
    std::memset(count, 0, sizeof count);
    for (unsigned s = 0; s < n; ++s) ++count[lengths[s]];
    count[0] = 0;
    uint16_t offs[kMaxBits + 2];
    offs[1] = 0;
    for (unsigned len = 1; len <= kMaxBits; ++len) offs[len + 1] = static_cast<uint16_t>(offs[len] + count[len]);
    for (unsigned len = 1; len <= kMaxBits; ++len) index[len] = offs[len];
    for (unsigned s = 0; s < n; ++s)
        if (lengths[s] != 0) symbol[offs[lengths[s]]++] = static_cast<uint16_t>(s);
    uint32_t f = 0;
    for (unsigned len = 1; len <= kMaxBits; ++len) {
        first[len] = f;
        f = (f + count[len]) << 1;
    }

    // The walk accepts a code of length len when its value lies in
    // [first, first + count); values of 2^len or more can never be read, and
    // the readable codes form a prefix-free set, so table entries never clash.
    const unsigned size = 1u << root;
    std::memset(table, 0, size * sizeof table[0]);
    for (unsigned len = 1; len <= root; ++len) {
        for (unsigned k = 0; k < count[len]; ++k) {
            const uint32_t code = first[len] + k;
            if (code >= (1u << len)) break;
            const uint32_t entry = symbol[index[len] + k] | (len << 16);
            for (unsigned i = reverse_bits(code, len); i < size; i += 1u << len) table[i] = entry;
        }
    }
}

const Huffman& fixed_lit() {
    static const Huffman h = [] {
        Huffman t;
        uint8_t lengths[288];
        for (unsigned s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        t.build(lengths, 288, kLitRootBits);
        return t;
    }();
    return h;
}

const Huffman& fixed_dist() {
    static const Huffman h = [] {
        Huffman t;
        uint8_t lengths[30];
        std::memset(lengths, 5, sizeof lengths);
        t.build(lengths, 30, kDistRootBits);
        return t;
    }();
    return h;
}

class Inflater {
public:
    static constexpr std::size_t kFirstChunk = 64 * 1024;

    Inflater(std::string_view in, std::size_t reserve, std::size_t limit)
        : p_(reinterpret_cast<const uint8_t*>(in.data())), end_(p_ + in.size()), reserve_(std::min(reserve, limit)),
          limit_(limit) {}

    void run() {
        // The hint is only reserved: a hint larger than the data (a lying
        // archive entry) must not cost memory filled with zeros. The buffer
        // grows inside the reservation by what is really decoded.
        out_.reserve(reserve_);
        out_.resize(std::min<std::size_t>(reserve_, kFirstChunk));
        buf_ = reinterpret_cast<uint8_t*>(out_.data());
        cap_ = out_.size();
        for (;;) {
            need(3);
            const unsigned final_block = take(1);
            const unsigned type = take(2);
            switch (type) {
            case 0: stored(); break;
            case 1: codes(fixed_lit(), fixed_dist()); break;
            case 2: dynamic(); break;
            default: fail(kBadBlock);
            }
            if (final_block) return;
        }
    }

    std::string finish() {
        out_.resize(pos_);
        // A reservation far beyond the data is handed back.
        if (out_.capacity() / 2 > out_.size() + kFirstChunk) out_.shrink_to_fit();
        return std::move(out_);
    }

private:
    // --- bit reader: bits are taken from the low end of a 64-bit buffer.
    // Bits of bb_ above nb_ are either zero or the bits of the bytes at p_.
    // Called only with fewer than 16 bits held.
    void refill() {
        if (end_ - p_ >= 8) {
            uint64_t v;
            std::memcpy(&v, p_, 8);
            bb_ |= v << nb_;
            p_ += (63 - nb_) >> 3;
            nb_ |= 56;
        } else {
            while (nb_ <= 56 && p_ < end_) {
                bb_ |= static_cast<uint64_t>(*p_++) << nb_;
                nb_ += 8;
            }
        }
    }
    void need(unsigned n) {
        if (nb_ < n) {
            refill();
            if (nb_ < n) fail(kEndsEarly);
        }
    }
    unsigned take(unsigned n) {  // n <= 32 and need(n) done
        const unsigned v = static_cast<unsigned>(bb_ & ((uint64_t{1} << n) - 1));
        bb_ >>= n;
        nb_ -= n;
        return v;
    }
    unsigned bits(unsigned n) {
        need(n);
        return take(n);
    }

    unsigned decode(const Huffman& h) {
        if (nb_ < kMaxBits) refill();
        const uint32_t e = h.table[bb_ & ((1u << h.root_bits) - 1)];
        const unsigned len = e >> 16;
        if (len != 0 && len <= nb_) {
            bb_ >>= len;
            nb_ -= len;
            return e & 0xffff;
        }
        return walk(h);
    }

    // The canonical walk, one bit at a time (first bit read is the code's top bit).
    unsigned walk(const Huffman& h) {
        const unsigned avail = std::min<unsigned>(nb_, kMaxBits);
        uint64_t b = bb_;
        uint32_t code = 0;
        for (unsigned len = 1; len <= kMaxBits; ++len) {
            if (len > avail) fail(kEndsEarly);
            code |= static_cast<uint32_t>(b & 1);
            b >>= 1;
            // code >= first[len] always holds here.
            if (code - h.first[len] < h.count[len]) {
                bb_ >>= len;
                nb_ -= len;
                return h.symbol[h.index[len] + (code - h.first[len])];
            }
            code <<= 1;
        }
        fail(kBadCode);
    }

    // --- output
    // Makes room for n more bytes when the limit allows; returns the room.
    std::size_t room(std::size_t n) {
        if (cap_ - pos_ < n && cap_ < limit_) {
            std::size_t want = std::max<std::size_t>({cap_ * 2, pos_ + n, kFirstChunk});
            want = std::min(want, limit_);
            out_.resize(want);
            buf_ = reinterpret_cast<uint8_t*>(out_.data());
            cap_ = want;
        }
        return cap_ - pos_;
    }

    void put_bytes(const uint8_t* src, std::size_t n) {
        const std::size_t r = room(n);
        if (r < n) {
            std::memcpy(buf_ + pos_, src, r);
            pos_ += r;
            fail(kTooLarge);
        }
        std::memcpy(buf_ + pos_, src, n);
        pos_ += n;
    }

    void copy_match(std::size_t dist, std::size_t len) {
        const std::size_t r = room(len);
        if (r < len) {  // only at the output limit: copy what fits, then stop
            for (std::size_t i = 0; i < r; ++i) buf_[pos_ + i] = buf_[pos_ + i - dist];
            pos_ += r;
            fail(kTooLarge);
        }
        uint8_t* dst = buf_ + pos_;
        const uint8_t* src = dst - dist;
        if (dist >= 8 && r >= len + 8) {
            // Chunks of 8 read only bytes already final; up to 7 bytes past
            // the end are scribbled and overwritten later or cut off.
            for (std::size_t i = 0; i < len; i += 8) std::memcpy(dst + i, src + i, 8);
        } else if (dist >= len) {
            std::memcpy(dst, src, len);
        } else if (dist == 1) {
            std::memset(dst, *src, len);
        } else {
            for (std::size_t i = 0; i < len; ++i) dst[i] = src[i];
        }
        pos_ += len;
    }

    // --- blocks
    void stored() {
        // Drop the rest of the current byte and give back the whole bytes
        // still held in the bit buffer.
        p_ -= nb_ >> 3;
        bb_ = 0;
        nb_ = 0;
        if (end_ - p_ < 4) fail(kDamaged);
        const std::size_t len = p_[0] | (p_[1] << 8);  // NLEN (p_[2..3]) is not compared
        p_ += 4;
        if (static_cast<std::size_t>(end_ - p_) < len) fail(kDamaged);
        put_bytes(p_, len);
        p_ += len;
    }

    void dynamic() {
        need(14);
        const unsigned hlit = take(5) + 257;
        const unsigned hdist = take(5) + 1;
        const unsigned hclen = take(4) + 4;
        uint8_t lengths[kMaxSymbols + 32];
        std::memset(lengths, 0, 19);
        for (unsigned i = 0; i < hclen; ++i) lengths[kCodeLenOrder[i]] = static_cast<uint8_t>(bits(3));
        Huffman& cl = lit_;
        cl.build(lengths, 19, kCodeLenRootBits);

        const unsigned total = hlit + hdist;
        unsigned n = 0;
        while (n < total) {
            const unsigned sym = decode(cl);
            if (sym < 16) {
                lengths[n++] = static_cast<uint8_t>(sym);
                continue;
            }
            uint8_t value = 0;
            unsigned repeat;
            if (sym == 16) {
                if (n == 0) fail(kDamaged);
                value = lengths[n - 1];
                repeat = 3 + bits(2);
            } else if (sym == 17) {
                repeat = 3 + bits(3);
            } else {
                repeat = 11 + bits(7);
            }
            if (n + repeat > total) fail(kDamaged);
            std::memset(lengths + n, value, repeat);
            n += repeat;
        }
        lit_.build(lengths, hlit, kLitRootBits);
        dist_.build(lengths + hlit, hdist, kDistRootBits);
        codes(lit_, dist_);
    }

    void codes(const Huffman& lit, const Huffman& dist) {
        for (;;) {
            const unsigned sym = decode(lit);
            if (sym < 256) {
                if (pos_ == cap_ && room(1) == 0) fail(kTooLarge);
                buf_[pos_++] = static_cast<uint8_t>(sym);
                continue;
            }
            if (sym == 256) return;
            if (sym >= 286) fail(kBadLength);
            const unsigned li = sym - 257;
            const unsigned len = kLengthBase[li] + bits(kLengthExtra[li]);
            const unsigned dsym = decode(dist);
            if (dsym >= 30) fail(kBadDistance);
            const std::size_t d = kDistBase[dsym] + bits(kDistExtra[dsym]);
            if (d > pos_) fail(kTooFar);
            copy_match(d, len);
        }
    }

    const uint8_t* p_;
    const uint8_t* end_;
    uint64_t bb_ = 0;
    unsigned nb_ = 0;

    std::string out_;
    uint8_t* buf_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t cap_ = 0;
    std::size_t reserve_;
    std::size_t limit_;

    Huffman lit_;
    Huffman dist_;
};

}  // namespace

std::string inflate_raw(std::string_view input, std::size_t expected_size, bool lenient, std::size_t max_output) {
    // The reservation trusts neither the caller's hint nor the input beyond
    // what DEFLATE can produce: at most 258 bytes for every 2 bits.
    std::size_t reserve = expected_size != 0 ? expected_size : input.size() * 4;
    reserve = std::min(reserve, input.size() * 1032 + 258);
    Inflater inf(input, reserve, max_output);
    if (!lenient) {
        inf.run();
        return inf.finish();
    }
    try {
        inf.run();
    } catch (const std::exception&) {
        // Damage ends the output quietly.
    }
    return inf.finish();
}

}  // namespace flate
