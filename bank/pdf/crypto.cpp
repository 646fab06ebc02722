// The ciphers and digests of the PDF reader: MD5, the SHA-512 family (SHA-256 comes from the
// foundation), RC4 and AES-CBC. AES runs on 32-bit tables made once from the S-box, which is
// itself computed on first use, so that a revision 6 password check stays fast.
#include "bank/pdf/crypto.h"

#include <cstring>

#include "foundation/sha256.h"

namespace pdf {

namespace {

// ---------------------------------------------------------------------------------------------
// Byte order helpers

uint32_t load_be32(const unsigned char* p) {
    // Each byte is widened to 32 bits before its shift. Left as an unsigned char it would be
    // promoted to int, and a top byte of 0x80 or more shifted by 24 would reach the sign bit.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Undoes load_be32: each cast keeps the low 8 bits of the shifted word, so 0x01020304 is stored as
// the bytes 01 02 03 04.
void store_be32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

uint64_t load_be64(const unsigned char* p) {
    // The first four bytes become the upper half. They are widened to 64 bits before the shift,
    // since shifting a 32-bit word by 32 is undefined.
    return uint64_t{load_be32(p)} << 32 | load_be32(p + 4);
}

// The first byte is the lowest here, so the bytes 01 02 03 04 read as 0x04030201. MD5 takes its
// message words this way, the SHA and AES code uses the big-endian loader.
uint32_t load_le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The rotations need a count from 1 to one less than the word's width: a count of 0 would shift
// the other half by the full width, which is undefined.
uint32_t rotl32(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
uint32_t rotr32(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
uint64_t rotr64(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// The digests' common tail: `data` is processed block by block straight from the input and the
// last partial block is padded with 0x80, zero bytes and the message length in bits. The length
// field is `len_bytes` long (8 or 16); MD5 writes it little-endian, the SHA family big-endian.
template <std::size_t Block, class Compress>
void digest_blocks(std::string_view data, std::size_t len_bytes, bool little_endian, Compress&& compress) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t n = data.size();
    // The bytes that fill complete blocks: 150 bytes with a Block of 64 give 128, leaving 22 for
    // the tail.
    std::size_t whole = n / Block * Block;
    for (std::size_t off = 0; off < whole; off += Block) compress(p + off);
    // Room for two blocks, because the padding and the length field may not fit behind the
    // leftover bytes. Zeroing it here supplies the zero bytes of the padding and the unused part
    // of a 16-byte length field.
    unsigned char tail[2 * Block] = {};
    std::size_t rest = n - whole;
    // With nothing left over the copy is skipped, as an empty view may hold a null pointer, which
    // memcpy must not be given.
    if (rest) std::memcpy(tail, p + whole, rest);
    tail[rest] = 0x80;
    // One block is enough while the leftover, the 0x80 byte and the length field fit in it. For
    // MD5 (64 and 8) a leftover of 55 still fits and 56 takes a second block; for SHA-512 (128 and
    // 16) the limits are 111 and 112.
    std::size_t total = rest + 1 + len_bytes <= Block ? Block : 2 * Block;
    uint64_t bits = static_cast<uint64_t>(n) * 8;
    // Byte i counts from the least significant end of the bit count. It goes forward from the
    // start of the field for MD5 and backward from the last byte of the block for the SHA family.
    for (std::size_t i = 0; i < 8; ++i) {
        unsigned char b = static_cast<unsigned char>(bits >> (8 * i));
        if (little_endian)
            tail[total - len_bytes + i] = b;
        else
            tail[total - 1 - i] = b;  // the upper 64 bits of a 128-bit field stay zero
    }
    // The tail is compressed even when the input ends on a block boundary or is empty; it then
    // holds only padding and the length.
    compress(tail);
    if (total == 2 * Block) compress(tail + Block);
}

// ---------------------------------------------------------------------------------------------
// MD5

const uint32_t kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// One row for each group of 16 steps; within a group the four rotation counts repeat, picked by i
// % 4.
const int kMd5Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// ---------------------------------------------------------------------------------------------
// SHA-512 family

const uint64_t kSha512Rounds[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

// SHA-384 and SHA-512 share sha512_core and differ only in these starting values and in how much
// of the final state is output.
const uint64_t kSha384Initial[8] = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                    0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                    0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};
const uint64_t kSha512Initial[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                    0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                    0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};

// ---------------------------------------------------------------------------------------------
// AES tables

unsigned char gf_double(unsigned char x) {
    // Multiplies by 2 in the AES field. When bit 7 is shifted out, 0x1B folds it back in: 0x57
    // gives 0xAE, and 0xAE gives 0x5C ^ 0x1B = 0x47.
    return static_cast<unsigned char>((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

// Multiplies in the AES field by shift and add, where adding is XOR: a is doubled once for each
// bit of b, and added to the result where that bit is set. For b = 13, binary 1101, the result is
// a ^ 4a ^ 8a.
unsigned char gf_mul(unsigned char a, unsigned char b) {
    unsigned char r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = gf_double(a);
        b >>= 1;
    }
    return r;
}

unsigned char rotl8(unsigned char x, int n) { return static_cast<unsigned char>((x << n) | (x >> (8 - n))); }

// The S-box, its inverse, and the round tables of the forward and inverse ciphers: te[0][x] is
// the S-box value of x times the MixColumns column (2, 1, 1, 3) as a big-endian word, td[0][x]
// the inverse S-box value times (14, 9, 13, 11); tables 1 to 3 are the same rotated by 8, 16
// and 24 bits.
struct AesTables {
    // Besides feeding the round tables, this serves the key schedule and the last encryption
    // round, which has no MixColumns step.
    unsigned char sbox[256];
    // The last decryption round reads this directly, for the same reason.
    unsigned char inv[256];
    uint32_t te[4][256];
    uint32_t td[4][256];

    AesTables() {
        // Walk the non-zero field elements pairwise: p runs through the powers of 3 and q
        // through the powers of its inverse, so q is always p's inverse.
        unsigned char p = 1, q = 1;
        // The test comes last because p starts at the value that ends the walk. The powers of 3
        // reach all 255 non-zero elements before returning to 1, so each entry but sbox[0] is set
        // here.
        do {
            p = static_cast<unsigned char>(p ^ gf_double(p));
            // Three shift-and-XOR steps and the conditional 0x09 divide q by 3. In the first pass
            // q goes 1, 0x03, 0x0F, 0xFF and then 0xF6, the inverse of p = 3.
            q = static_cast<unsigned char>(q ^ (q << 1));
            q = static_cast<unsigned char>(q ^ (q << 2));
            q = static_cast<unsigned char>(q ^ (q << 4));
            if (q & 0x80) q ^= 0x09;
            // The affine step of the S-box: the inverse is XORed with four rotations of itself and
            // the constant 0x63. The first pass yields sbox[3] = 0x7B.
            sbox[p] = static_cast<unsigned char>(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4) ^ 0x63);
        } while (p != 1);
        sbox[0] = 0x63;  // 0 has no inverse
        // Needs the whole S-box, sbox[0] included. The S-box is a permutation, so this fills each
        // slot of inv exactly once.
        for (int x = 0; x < 256; ++x) inv[sbox[x]] = static_cast<unsigned char>(x);
        for (int x = 0; x < 256; ++x) {
            unsigned char s = sbox[x];
            unsigned char i = inv[x];
            // For x = 0 the S-box value is 0x63, twice that is 0xC6 and three times 0xA5, so the
            // word is 0xC66363A5.
            uint32_t e = uint32_t{gf_mul(s, 2)} << 24 | uint32_t{s} << 16 | uint32_t{s} << 8 | gf_mul(s, 3);
            uint32_t d = uint32_t{gf_mul(i, 14)} << 24 | uint32_t{gf_mul(i, 9)} << 16 | uint32_t{gf_mul(i, 13)} << 8 |
                         gf_mul(i, 11);
            for (int k = 0; k < 4; ++k) {
                // Table 0 takes the word as it is, because rotr32 by 0 would shift by 32.
                te[k][x] = k ? rotr32(e, 8 * k) : e;
                td[k][x] = k ? rotr32(d, 8 * k) : d;
            }
        }
    }
};

// Built once, on the first key expansion; a function-local static is initialised by exactly
// one thread while any others wait.
const AesTables& aes_tables() {
    static const AesTables tables;
    return tables;
}

// The schedule as words, ready for the round functions: `enc` for the forward cipher, `dec` for
// the equivalent inverse cipher (round keys reversed, the inner ones through InvMixColumns).
struct AesWords {
    // 10, 12 or 14, by key length. The arrays below are sized for the longest schedule, 4 * (14 +
    // 1) = 60 words.
    int rounds = 0;
    uint32_t enc[60];
    // Filled only when aes_words is called with for_decrypt set; otherwise its contents are
    // indeterminate and must not be read.
    uint32_t dec[60];
};

AesWords aes_words(std::string_view key, bool for_decrypt) {
    const AesTables& t = aes_tables();
    AesKeySchedule ks = aes_expand_key(key);
    AesWords w;
    w.rounds = ks.rounds;
    int words = 4 * (ks.rounds + 1);
    for (int i = 0; i < words; ++i) w.enc[i] = load_be32(ks.round_keys + 4 * i);
    if (for_decrypt) {
        // Reverses the order of the round keys but not of the four words within each: with 10
        // rounds, dec[0..3] is enc[40..43].
        for (int r = 0; r <= ks.rounds; ++r)
            for (int c = 0; c < 4; ++c) w.dec[4 * r + c] = w.enc[4 * (ks.rounds - r) + c];
        // The first and last round keys stay as they are, since no InvMixColumns step applies to
        // them. For the others, looking up sbox before td cancels the inverse S-box built into td
        // and leaves just the InvMixColumns multiplication.
        for (int i = 4; i < 4 * ks.rounds; ++i) {
            uint32_t v = w.dec[i];
            w.dec[i] = t.td[0][t.sbox[v >> 24]] ^ t.td[1][t.sbox[(v >> 16) & 0xFF]] ^
                       t.td[2][t.sbox[(v >> 8) & 0xFF]] ^ t.td[3][t.sbox[v & 0xFF]];
        }
    }
    return w;
}

// Encrypts one block held as four big-endian column words. All of `in` is loaded before `out` is
// written, so the two may be the same buffer.
void aes_encrypt_block(const AesTables& t, const AesWords& w, const unsigned char in[16], unsigned char out[16]) {
    const uint32_t* rk = w.enc;
    uint32_t s0 = load_be32(in) ^ rk[0], s1 = load_be32(in + 4) ^ rk[1];
    uint32_t s2 = load_be32(in + 8) ^ rk[2], s3 = load_be32(in + 12) ^ rk[3];
    // Each lookup does SubBytes and MixColumns for one byte. ShiftRows lies in the choice of
    // words: column 0 takes its bytes from s0, s1, s2 and s3, column 1 from s1, s2, s3 and s0. The
    // last round is left for after the loop.
    for (int r = 1; r < w.rounds; ++r) {
        rk += 4;
        uint32_t t0 = t.te[0][s0 >> 24] ^ t.te[1][(s1 >> 16) & 0xFF] ^ t.te[2][(s2 >> 8) & 0xFF] ^ t.te[3][s3 & 0xFF] ^ rk[0];
        uint32_t t1 = t.te[0][s1 >> 24] ^ t.te[1][(s2 >> 16) & 0xFF] ^ t.te[2][(s3 >> 8) & 0xFF] ^ t.te[3][s0 & 0xFF] ^ rk[1];
        uint32_t t2 = t.te[0][s2 >> 24] ^ t.te[1][(s3 >> 16) & 0xFF] ^ t.te[2][(s0 >> 8) & 0xFF] ^ t.te[3][s1 & 0xFF] ^ rk[2];
        uint32_t t3 = t.te[0][s3 >> 24] ^ t.te[1][(s0 >> 16) & 0xFF] ^ t.te[2][(s1 >> 8) & 0xFF] ^ t.te[3][s2 & 0xFF] ^ rk[3];
        // The state is replaced only now, because all four new columns are computed from the old
        // ones.
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    const unsigned char* S = t.sbox;
    // Builds one output column from plain S-box bytes, as the final round omits MixColumns; the te
    // tables would mix them.
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return (uint32_t{S[a >> 24]} << 24 | uint32_t{S[(b >> 16) & 0xFF]} << 16 | uint32_t{S[(c >> 8) & 0xFF]} << 8 |
                S[d & 0xFF]) ^ k;
    };
    store_be32(out, last(s0, s1, s2, s3, rk[0]));
    store_be32(out + 4, last(s1, s2, s3, s0, rk[1]));
    store_be32(out + 8, last(s2, s3, s0, s1, rk[2]));
    store_be32(out + 12, last(s3, s0, s1, s2, rk[3]));
}

// The inverse of aes_encrypt_block, in the same shape. It reads w.dec, so w must come from
// aes_words with for_decrypt set.
void aes_decrypt_block(const AesTables& t, const AesWords& w, const unsigned char in[16], unsigned char out[16]) {
    const uint32_t* rk = w.dec;
    uint32_t s0 = load_be32(in) ^ rk[0], s1 = load_be32(in + 4) ^ rk[1];
    uint32_t s2 = load_be32(in + 8) ^ rk[2], s3 = load_be32(in + 12) ^ rk[3];
    for (int r = 1; r < w.rounds; ++r) {
        rk += 4;
        // The rows shift the other way than in encryption, so column 0 takes its bytes from s0,
        // s3, s2 and s1.
        uint32_t t0 = t.td[0][s0 >> 24] ^ t.td[1][(s3 >> 16) & 0xFF] ^ t.td[2][(s2 >> 8) & 0xFF] ^ t.td[3][s1 & 0xFF] ^ rk[0];
        uint32_t t1 = t.td[0][s1 >> 24] ^ t.td[1][(s0 >> 16) & 0xFF] ^ t.td[2][(s3 >> 8) & 0xFF] ^ t.td[3][s2 & 0xFF] ^ rk[1];
        uint32_t t2 = t.td[0][s2 >> 24] ^ t.td[1][(s1 >> 16) & 0xFF] ^ t.td[2][(s0 >> 8) & 0xFF] ^ t.td[3][s3 & 0xFF] ^ rk[2];
        uint32_t t3 = t.td[0][s3 >> 24] ^ t.td[1][(s2 >> 16) & 0xFF] ^ t.td[2][(s1 >> 8) & 0xFF] ^ t.td[3][s0 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    const unsigned char* S = t.inv;
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return (uint32_t{S[a >> 24]} << 24 | uint32_t{S[(b >> 16) & 0xFF]} << 16 | uint32_t{S[(c >> 8) & 0xFF]} << 8 |
                S[d & 0xFF]) ^ k;
    };
    store_be32(out, last(s0, s3, s2, s1, rk[0]));
    store_be32(out + 4, last(s1, s0, s3, s2, rk[1]));
    store_be32(out + 8, last(s2, s1, s0, s3, rk[2]));
    store_be32(out + 12, last(s3, s2, s1, s0, rk[3]));
}

// The first 16 bytes of an initialisation vector; zero bytes stand in for missing ones.
void fit_iv(std::string_view iv, unsigned char out[16]) {
    // Cleared first, so that a short vector leaves zeros behind it: a 10-byte one is followed by
    // six zero bytes.
    std::memset(out, 0, 16);
    std::memcpy(out, iv.data(), iv.size() < 16 ? iv.size() : 16);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string md5(std::string_view data) {
    // The chaining state. The lambda captures it by reference, so each block continues from the
    // result of the one before.
    uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    digest_blocks<64>(data, 8, true, [&](const unsigned char* block) {
        uint32_t m[16];
        for (int i = 0; i < 16; ++i) m[i] = load_le32(block + 4 * i);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            // Each group of 16 steps has its own mixing function and its own order of message
            // words: g starts at 0, 1, 5 and 0 at steps 0, 16, 32 and 48, then advances by 1, 5, 3
            // and 7 modulo 16.
            switch (i / 16) {
                case 0: f = (b & c) | (~b & d), g = i; break;
                case 1: f = (d & b) | (~d & c), g = (5 * i + 1) % 16; break;
                case 2: f = b ^ c ^ d, g = (3 * i + 5) % 16; break;
                default: f = c ^ (b | ~d), g = (7 * i) % 16; break;
            }
            // Computed before the four words move along, as it needs their old values. The sums
            // are meant to wrap modulo 2^32.
            uint32_t next = b + rotl32(a + f + kMd5Sines[i] + m[g], kMd5Shifts[i / 16][i % 4]);
            a = d, d = c, c = b, b = next;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d;
    });
    std::string out(16, '\0');
    // The digest is written low byte first: out[5] is bits 8 to 15 of h[1].
    for (int i = 0; i < 16; ++i) out[i] = static_cast<char>(h[i / 4] >> (8 * (i % 4)));
    return out;
}

// The leading :: is needed: without it the name would find this function itself, which would then
// call itself without end.
std::string sha256(std::string_view data) { return ::sha256(data); }

// The shared body of SHA-384 and SHA-512: `initial` selects the variant, and the digest is the
// first out_len bytes of the final state, at most 64.
std::string sha512_core(std::string_view data, const uint64_t (&initial)[8], std::size_t out_len) {
    uint64_t h[8];
    std::memcpy(h, initial, sizeof h);
    digest_blocks<128>(data, 16, false, [&](const unsigned char* block) {
        uint64_t w[80];
        for (int i = 0; i < 16; ++i) w[i] = load_be64(block + 8 * i);
        // Stretches the block's 16 words to 80, one for each round; each new word depends on those
        // 2, 7, 15 and 16 places back, so they must be made in order.
        for (int i = 16; i < 80; ++i) {
            uint64_t s0 = rotr64(w[i - 15], 1) ^ rotr64(w[i - 15], 8) ^ (w[i - 15] >> 7);
            uint64_t s1 = rotr64(w[i - 2], 19) ^ rotr64(w[i - 2], 61) ^ (w[i - 2] >> 6);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint64_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        for (int i = 0; i < 80; ++i) {
            uint64_t t1 = k + (rotr64(e, 14) ^ rotr64(e, 18) ^ rotr64(e, 41)) + ((e & f) ^ (~e & g)) + kSha512Rounds[i] + w[i];
            uint64_t t2 = (rotr64(a, 28) ^ rotr64(a, 34) ^ rotr64(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
            // The order of these assignments matters: each variable takes its neighbour's value
            // before that neighbour is overwritten, and e is set from d before d changes.
            k = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
    });
    // The state has only 64 bytes; a larger length would index past h below.
    if (out_len > 64) out_len = 64;
    std::string out(out_len, '\0');
    // High byte first: i = 0 shifts h[0] by 56, i = 7 by 0, and i = 8 starts on h[1].
    for (std::size_t i = 0; i < out_len; ++i) out[i] = static_cast<char>(h[i / 8] >> (56 - 8 * (i % 8)));
    return out;
}

std::string sha384(std::string_view data) { return sha512_core(data, kSha384Initial, 48); }
std::string sha512(std::string_view data) { return sha512_core(data, kSha512Initial, 64); }

// RC4 XORs the data with a key stream, so the same call encrypts and decrypts, and the output is
// as long as the input.
std::string rc4(std::string_view key, std::string_view data) {
    std::string out(data);
    // An empty key returns the data unchanged; going on would take i % klen with a klen of 0.
    if (key.empty()) return out;
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    // The key setup has 256 steps, so key bytes past the 256th would have no effect.
    std::size_t klen = key.size() < 256 ? key.size() : 256;
    unsigned j = 0;
    // Key setup: permutes s under control of the key, which is repeated as often as needed to
    // cover the 256 steps.
    for (unsigned i = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % klen])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    // Both indices start again from 0 for the key stream, while the permuted s carries over.
    unsigned i = 0;
    j = 0;
    for (char& c : out) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        // The key stream byte is picked after the swap, and s goes on changing with each byte, so
        // the data has to be processed in order from its start.
        c = static_cast<char>(static_cast<unsigned char>(c) ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

AesKeySchedule aes_expand_key(std::string_view key) {
    const AesTables& t = aes_tables();
    // Fit the key to 16, 24 or 32 bytes first: only those lengths have a schedule.
    std::size_t len = key.size() <= 16 ? 16 : key.size() <= 24 ? 24 : 32;
    // A short key is filled up with zero bytes and one over 32 bytes is cut: 20 bytes become 24
    // with four zeros, 40 bytes are read as the first 32.
    unsigned char k[32] = {};
    std::memcpy(k, key.data(), key.size() < len ? key.size() : len);
    const int nk = static_cast<int>(len / 4);
    AesKeySchedule ks;
    // Key lengths of 4, 6 and 8 words give 10, 12 and 14 rounds, and so 44, 52 and 60 schedule
    // words.
    ks.rounds = nk + 6;
    const int words = 4 * (ks.rounds + 1);
    uint32_t w[60];
    for (int i = 0; i < nk; ++i) w[i] = load_be32(k + 4 * i);
    auto sub_word = [&](uint32_t x) {
        return uint32_t{t.sbox[x >> 24]} << 24 | uint32_t{t.sbox[(x >> 16) & 0xFF]} << 16 |
               uint32_t{t.sbox[(x >> 8) & 0xFF]} << 8 | t.sbox[x & 0xFF];
    };
    unsigned char rcon = 1;
    // Each word is the one nk places back XORed with the previous word, which is first transformed
    // at the start of each group of nk.
    for (int i = nk; i < words; ++i) {
        uint32_t temp = w[i - 1];
        if (i % nk == 0) {
            temp = sub_word(rotl32(temp, 8)) ^ (uint32_t{rcon} << 24);
            // The round constant doubles in the AES field, so after 0x80 comes 0x1B and then 0x36,
            // the tenth and last that a 16-byte key uses.
            rcon = gf_double(rcon);
        } else if (nk > 6 && i % nk == 4) {
            // Only 32-byte keys get here: they substitute once more in the middle of each group of
            // eight words, without rotation or round constant.
            temp = sub_word(temp);
        }
        w[i] = w[i - nk] ^ temp;
    }
    for (int i = 0; i < words; ++i) store_be32(ks.round_keys + 4 * i, w[i]);
    return ks;
}

// Decrypts whole blocks only: input under 16 bytes gives an empty string, and bytes after the last
// full block are ignored, so 40 bytes of data give 32 before padding is removed.
std::string aes_cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data, bool remove_padding) {
    std::string out;
    if (data.size() < 16) return out;
    const AesTables& t = aes_tables();
    const AesWords w = aes_words(key, true);
    unsigned char prev[16];
    fit_iv(iv, prev);
    std::size_t blocks = data.size() / 16;
    out.resize(blocks * 16);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    const auto* src = reinterpret_cast<const unsigned char*>(data.data());
    for (std::size_t b = 0; b < blocks; ++b) {
        aes_decrypt_block(t, w, src + 16 * b, dst + 16 * b);
        for (int i = 0; i < 16; ++i) dst[16 * b + i] ^= prev[i];
        // The next block is XORed with this block's ciphertext, not its plaintext. It is still
        // intact in src because the output goes to a separate string.
        std::memcpy(prev, src + 16 * b, 16);
    }
    if (remove_padding && !out.empty()) {
        // The last byte gives the number of padding bytes to drop. A value outside 1 to 16 leaves
        // the output at full length; 16 drops a whole block, which can leave it empty.
        std::size_t n = static_cast<unsigned char>(out.back());
        if (n >= 1 && n <= 16 && n <= out.size()) out.resize(out.size() - n);
    }
    return out;
}

// Adds no padding and drops an incomplete last block: 20 bytes of data give 16. A caller that
// needs all its data encrypted must pass a multiple of 16 bytes.
std::string aes_cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data) {
    const AesTables& t = aes_tables();
    const AesWords w = aes_words(key, false);
    unsigned char prev[16];
    fit_iv(iv, prev);
    std::size_t blocks = data.size() / 16;
    std::string out(blocks * 16, '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    const auto* src = reinterpret_cast<const unsigned char*>(data.data());
    for (std::size_t b = 0; b < blocks; ++b) {
        // prev holds the vector or the last ciphertext block, and doubles as the cipher's input
        // once the plaintext is XORed in.
        for (int i = 0; i < 16; ++i) prev[i] ^= src[16 * b + i];
        aes_encrypt_block(t, w, prev, dst + 16 * b);
        // This ciphertext block chains into the next, so the blocks can only be encrypted in
        // order.
        std::memcpy(prev, dst + 16 * b, 16);
    }
    return out;
}

}  // namespace pdf
