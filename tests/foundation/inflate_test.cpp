// DEFLATE decoder: streams made by zlib (python3's zlib module) must come back
// byte for byte; hand-made streams cover each error; a plain bit-by-bit
// decoder checks the table-driven one on damaged and odd streams.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/inflate.h"
#include "tests/support/test_support.h"

namespace {

using flate::inflate_raw;

// Packs fields least significant bit first, as DEFLATE orders them.
class BitWriter {
public:
    void bits(uint32_t value, unsigned n) {
        for (unsigned i = 0; i < n; ++i) bit((value >> i) & 1);
    }
    // A Huffman code: its top bit goes first.
    void code(uint32_t value, unsigned len) {
        for (unsigned i = len; i-- > 0;) bit((value >> i) & 1);
    }
    void align() {
        while (nbits_ % 8) bit(0);
    }
    void byte(uint8_t b) {
        align();
        bits(b, 8);
    }
    std::string str() const { return out_; }

private:
    void bit(unsigned b) {
        if (nbits_ % 8 == 0) out_ += '\0';
        if (b) out_.back() = static_cast<char>(out_.back() | (1 << (nbits_ % 8)));
        ++nbits_;
    }
    std::string out_;
    std::size_t nbits_ = 0;
};

// Fixed-code helpers.
void fixed_literal(BitWriter& w, unsigned sym) {
    if (sym < 144) w.code(0x30 + sym, 8);
    else if (sym < 256) w.code(0x190 + sym - 144, 9);
    else if (sym < 280) w.code(sym - 256, 7);
    else w.code(0xC0 + sym - 280, 8);
}

std::string inflate_error(const std::string& in, std::size_t limit = flate::kDefaultMaxOutput) {
    try {
        inflate_raw(in, 0, false, limit);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// ---------------------------------------------------------------------------
// A decoder written plainly after the description of the format: 32-bit bit
// buffer filled a byte at a time when needed, codes walked bit by bit, bytes
// appended one at a time.
class PlainInflater {
public:
    explicit PlainInflater(const std::string& in) : in_(in) {}

    // Returns the error message ("" when none); out() holds what was decoded.
    std::string run() {
        try {
            for (;;) {
                const unsigned last = bits(1);
                const unsigned type = bits(2);
                if (type == 0) stored();
                else if (type == 1) fixed();
                else if (type == 2) dynamic();
                else throw std::runtime_error("damaged file (bad block)");
                if (last) return "";
            }
        } catch (const std::runtime_error& e) {
            return e.what();
        }
    }
    const std::string& out() const { return out_; }

private:
    struct Code {
        std::vector<int> count = std::vector<int>(16, 0);
        std::vector<int> symbol;
    };

    unsigned bits(unsigned n) {
        while (nb_ < n) {
            if (pos_ >= in_.size()) throw std::runtime_error("damaged file (deflate data ends early)");
            bb_ |= static_cast<uint32_t>(static_cast<uint8_t>(in_[pos_++])) << nb_;
            nb_ += 8;
        }
        const unsigned v = bb_ & ((1u << n) - 1);
        bb_ = n == 32 ? 0 : bb_ >> n;
        nb_ -= n;
        return v;
    }
    static Code build(const std::vector<int>& lengths) {
        Code c;
        for (int l : lengths) c.count[l]++;
        c.count[0] = 0;
        std::vector<int> offs(17, 0);
        for (int l = 1; l < 16; ++l) offs[l + 1] = offs[l] + c.count[l];
        c.symbol.resize(lengths.size());
        for (std::size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s]) c.symbol[offs[lengths[s]]++] = static_cast<int>(s);
        return c;
    }
    int decode(const Code& c) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len) {
            code |= static_cast<int>(bits(1));
            const int count = c.count[len];
            if (code - count < first) return c.symbol[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        throw std::runtime_error("damaged file (bad deflate code)");
    }
    void stored() {
        bb_ = 0;
        nb_ = 0;
        if (in_.size() - pos_ < 4) throw std::runtime_error("damaged file");
        const std::size_t len = static_cast<uint8_t>(in_[pos_]) | (static_cast<uint8_t>(in_[pos_ + 1]) << 8);
        pos_ += 4;
        if (in_.size() - pos_ < len) throw std::runtime_error("damaged file");
        out_.append(in_, pos_, len);
        pos_ += len;
    }
    void fixed() {
        std::vector<int> l(288), d(30, 5);
        for (int s = 0; s < 288; ++s) l[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        codes(build(l), build(d));
    }
    void dynamic() {
        const unsigned hlit = bits(5) + 257, hdist = bits(5) + 1, hclen = bits(4) + 4;
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        std::vector<int> cl(19, 0);
        for (unsigned i = 0; i < hclen; ++i) cl[order[i]] = static_cast<int>(bits(3));
        const Code clc = build(cl);
        std::vector<int> lengths;
        while (lengths.size() < hlit + hdist) {
            const int sym = decode(clc);
            if (sym < 16) {
                lengths.push_back(sym);
                continue;
            }
            int value = 0;
            unsigned rep;
            if (sym == 16) {
                if (lengths.empty()) throw std::runtime_error("damaged file");
                value = lengths.back();
                rep = 3 + bits(2);
            } else if (sym == 17) {
                rep = 3 + bits(3);
            } else {
                rep = 11 + bits(7);
            }
            if (lengths.size() + rep > hlit + hdist) throw std::runtime_error("damaged file");
            lengths.insert(lengths.end(), rep, value);
        }
        codes(build(std::vector<int>(lengths.begin(), lengths.begin() + hlit)),
              build(std::vector<int>(lengths.begin() + hlit, lengths.end())));
    }
    void codes(const Code& lit, const Code& dist) {
        static const int lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const int dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                                      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const int dext[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int sym = decode(lit);
            if (sym < 256) {
                out_ += static_cast<char>(sym);
            } else if (sym == 256) {
                return;
            } else {
                if (sym >= 286) throw std::runtime_error("damaged file (bad length)");
                sym -= 257;
                const std::size_t len = lbase[sym] + bits(lext[sym]);
                const int ds = decode(dist);
                if (ds >= 30) throw std::runtime_error("damaged file (bad distance)");
                const std::size_t d = dbase[ds] + bits(dext[ds]);
                if (d > out_.size()) throw std::runtime_error("damaged file (distance too far)");
                for (std::size_t i = 0; i < len; ++i) out_ += out_[out_.size() - d];
            }
        }
    }

    const std::string& in_;
    std::size_t pos_ = 0;
    uint32_t bb_ = 0;
    unsigned nb_ = 0;
    std::string out_;
};

// ---------------------------------------------------------------------------
// Streams made by zlib.

struct Corpus {
    std::vector<std::pair<std::string, std::string>> data;  // name, bytes
    struct Stream {
        std::size_t data;
        std::string label;
        std::string bytes;
    };
    std::vector<Stream> streams;
    std::string problem;  // why there is no corpus
};

const Corpus& zlib_corpus() {
    static const Corpus corpus = [] {
        Corpus c;
        const auto script = testsupport::fixtures_dir().parent_path() / "foundation" / "deflate_corpus.py";
        testsupport::TempDir dir;
        const std::string out = dir.str("corpus.bin");
        const std::string cmd = "python3 '" + script.string() + "' '" + out + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            c.problem = "cannot run python3";
            return c;
        }
        char buf[512];
        std::string said;
        while (std::fgets(buf, sizeof buf, p)) said += buf;
        if (pclose(p) != 0) {
            c.problem = "python3 failed: " + said;
            return c;
        }
        const std::string f = testsupport::read_file(out);
        std::size_t at = 4;
        auto u32 = [&] {
            uint32_t v;
            std::memcpy(&v, f.data() + at, 4);
            at += 4;
            return v;
        };
        auto blob = [&] {
            const uint32_t n = u32();
            std::string s = f.substr(at, n);
            at += n;
            return s;
        };
        if (f.compare(0, 4, "KPDC") != 0) {
            c.problem = "bad corpus file";
            return c;
        }
        for (uint32_t n = u32(); n > 0; --n) {
            std::string name = blob();
            c.data.emplace_back(std::move(name), blob());
        }
        for (uint32_t n = u32(); n > 0; --n) {
            Corpus::Stream s;
            s.data = u32();
            s.label = blob();
            s.bytes = blob();
            c.streams.push_back(std::move(s));
        }
        return c;
    }();
    return corpus;
}

// Every level, strategy and size comes back exactly.
void check_round_trips(const Corpus& c) {
    for (const auto& s : c.streams) {
        const auto& [name, data] = c.data[s.data];
        SCOPED_TRACE(name + " " + s.label);
        // Exact expected size (as the ZIP reader gives it), and 0 (guessed).
        std::string got = inflate_raw(s.bytes, data.size(), false, data.size());
        ASSERT_EQ(got.size(), data.size());
        ASSERT_TRUE(got == data);
        got = inflate_raw(s.bytes, 0, true);
        ASSERT_TRUE(got == data);
    }
}

void check_trailing_bytes_are_ignored(const Corpus& c) {
    for (const auto& s : c.streams) {
        if (s.bytes.size() > 5000) continue;
        const auto& data = c.data[s.data].second;
        ASSERT_TRUE(inflate_raw(s.bytes + "trailing bytes\xff\xff", 0, false) == data) << s.label;
    }
}

// Truncated streams fail in strict mode and give a prefix in lenient mode.
void check_truncations(const Corpus& c) {
    int checked = 0;
    for (const auto& s : c.streams) {
        const auto& [name, data] = c.data[s.data];
        if (data.size() != 70000 || s.bytes.size() < 100) continue;
        SCOPED_TRACE(name + " " + s.label);
        for (std::size_t cut : {std::size_t{1}, std::size_t{3}, s.bytes.size() / 3, s.bytes.size() / 2,
                                s.bytes.size() - 2, s.bytes.size() - 1}) {
            const std::string part = s.bytes.substr(0, cut);
            const std::string err = inflate_error(part);
            // Level 0 (and zlib's stored fallback for random data) cut a
            // stored block: its length or bytes are missing.
            if (err != "damaged file") {
                EXPECT_EQ(err, "damaged file (deflate data ends early)") << "cut " << cut;
            }
            const std::string got = inflate_raw(part, 0, true);
            ASSERT_LE(got.size(), data.size());
            EXPECT_TRUE(data.compare(0, got.size(), got) == 0) << "cut " << cut;
            if (cut == s.bytes.size() - 1 && c.data[s.data].first.rfind("text", 0) == 0 &&
                s.label.rfind("level 0 ", 0) != 0) {
                EXPECT_GT(got.size(), data.size() * 9 / 10);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 600);
}

void check_output_limit(const Corpus& c) {
    for (const auto& s : c.streams) {
        const auto& data = c.data[s.data].second;
        if (data.size() != 70000 || s.label != "level 6 default") continue;
        for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{257}, std::size_t{69999}}) {
            EXPECT_EQ(inflate_error(s.bytes, limit), "damaged file (data larger than expected)");
            const std::string got = inflate_raw(s.bytes, 0, true, limit);
            EXPECT_EQ(got.size(), limit);
            EXPECT_TRUE(data.compare(0, limit, got) == 0);
        }
        // A claimed size beyond the limit does not lift it; an exact limit passes.
        EXPECT_THROW(inflate_raw(s.bytes, 1u << 30, false, 1000), std::runtime_error);
        EXPECT_EQ(inflate_raw(s.bytes, 1u << 30, false, 70000).size(), 70000u);
    }
}

// The zlib corpus takes python3 a couple of seconds to make: one test uses it all.
TEST(InflateZlib, StreamsMadeByZlib) {
    const Corpus& c = zlib_corpus();
    if (!c.problem.empty()) GTEST_SKIP() << c.problem;
    ASSERT_GT(c.streams.size(), 800u);
    {
        SCOPED_TRACE("round trips");
        check_round_trips(c);
    }
    {
        SCOPED_TRACE("trailing bytes");
        check_trailing_bytes_are_ignored(c);
    }
    {
        SCOPED_TRACE("truncations");
        check_truncations(c);
    }
    {
        SCOPED_TRACE("output limit");
        check_output_limit(c);
    }
}

// Damaged streams: the table-driven decoder must say and give exactly what
// the plain one says and gives, including for code sets that are incomplete
// or over-subscribed (both accepted when built). The streams damaged are the
// fuzzing seeds, made by zlib (tests/fixtures/deflate/make_seeds.py).
TEST(InflateDamaged, AgreesWithThePlainDecoder) {
    std::vector<std::string> seeds;
    for (const auto& e : std::filesystem::directory_iterator(testsupport::fixtures_dir() / "deflate"))
        if (e.path().extension() == ".deflate" && e.file_size() > 2) seeds.push_back(testsupport::read_file(e.path()));
    ASSERT_GE(seeds.size(), 8u);
    std::mt19937 rng(12345);
    int errors = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string in = seeds[rng() % seeds.size()];
        const int kind = static_cast<int>(rng() % 4);
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) {
            // Most damage goes near the start, where the code tables are.
            const std::size_t at = kind == 0 ? rng() % in.size() : rng() % std::min<std::size_t>(in.size(), 40);
            in[at] = static_cast<char>(in[at] ^ (1u << (rng() % 8)));
        }
        if (kind == 3) in.resize(rng() % in.size());

        PlainInflater plain(in);
        const std::string plain_err = plain.run();
        std::string err;
        try {
            const std::string got = inflate_raw(in, 0, false);
            EXPECT_TRUE(got == plain.out()) << "round " << round;
        } catch (const std::runtime_error& e) {
            err = e.what();
        }
        ASSERT_EQ(err, plain_err) << "round " << round;
        if (!err.empty()) {
            ++errors;
            EXPECT_TRUE(inflate_raw(in, 0, true) == plain.out()) << "round " << round;
        }
    }
    EXPECT_GT(errors, 5000);
}

TEST(InflateDamaged, RandomBytesAgreeWithThePlainDecoder) {
    std::mt19937 rng(777);
    for (int round = 0; round < 20000; ++round) {
        std::string in(1 + rng() % 64, '\0');
        for (char& ch : in) ch = static_cast<char>(rng());
        // Steer towards dynamic blocks, which hold the most checks.
        if (round % 2) in[0] = static_cast<char>((in[0] & ~6) | 4);
        PlainInflater plain(in);
        const std::string plain_err = plain.run();
        const std::string got = inflate_raw(in, 0, true);
        ASSERT_TRUE(got == plain.out()) << "round " << round;
        ASSERT_EQ(plain_err.empty() ? "(no error)" : plain_err, inflate_error(in)) << "round " << round;
    }
}

// ---------------------------------------------------------------------------
// Hand-made streams.

TEST(InflateEdges, EmptyStoredBlockWithAnyNlen) {
    EXPECT_EQ(inflate_raw(std::string("\x01\x00\x00\xff\xff", 5), 0, false), "");
    EXPECT_EQ(inflate_raw(std::string("\x01\x00\x00\x12\x34", 5), 0, false), "");
    EXPECT_EQ(inflate_raw(std::string("\x01\x03\x00\x00\x00" "abc", 8), 0, false), "abc");
}

TEST(InflateEdges, FixedBlockWithOnlyEndOfBlock) {
    BitWriter w;
    w.bits(1, 1);
    w.bits(1, 2);
    fixed_literal(w, 256);
    EXPECT_EQ(inflate_raw(w.str(), 0, false), "");
}

TEST(InflateEdges, DistanceOneLength258RepeatsOneByte) {
    BitWriter w;
    w.bits(1, 1);
    w.bits(1, 2);
    fixed_literal(w, 'q');
    fixed_literal(w, 285);  // length 258
    w.code(0, 5);           // distance 1
    fixed_literal(w, 256);
    EXPECT_EQ(inflate_raw(w.str(), 0, false), std::string(259, 'q'));
}

TEST(InflateEdges, OverlappingCopiesRepeatThePattern) {
    const unsigned base[] = {1, 2, 3, 4, 5, 7, 9};
    const unsigned extra[] = {0, 0, 0, 0, 1, 1, 2};
    const std::string seed = "abcdefghi";
    for (unsigned dist_sym : {1u, 2u, 3u, 4u, 6u}) {  // distances 2, 3, 4, 5, 9
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        for (char ch : seed) fixed_literal(w, static_cast<uint8_t>(ch));
        fixed_literal(w, 284);  // length 227 + 5 extra bits
        w.bits(30, 5);          // 257
        w.code(dist_sym, 5);
        w.bits(0, extra[dist_sym]);
        fixed_literal(w, 256);
        const unsigned d = base[dist_sym];
        std::string want = seed;
        for (int i = 0; i < 257; ++i) want += want[want.size() - d];
        EXPECT_EQ(inflate_raw(w.str(), 0, false), want) << "distance " << d;
    }
}

TEST(InflateEdges, ErrorMessages) {
    struct Case {
        const char* what;
        std::string stream;
        const char* message;
        std::string lenient;  // what lenient mode gives
    };
    std::vector<Case> cases;
    {
        BitWriter w;  // block type 3
        w.bits(1, 1);
        w.bits(3, 2);
        cases.push_back({"block type 3", w.str(), "damaged file (bad block)", ""});
    }
    cases.push_back({"empty input", "", "damaged file (deflate data ends early)", ""});
    cases.push_back({"stored length cut", std::string("\x01\x05", 2), "damaged file", ""});
    cases.push_back({"stored data cut", std::string("\x01\x05\x00\xfa\xff" "abc", 8), "damaged file", ""});
    cases.push_back({"no final block", std::string("\x00\x02\x00\xfd\xff" "ab", 7),
                     "damaged file (deflate data ends early)", "ab"});
    {
        BitWriter w;  // literal, then length 3 at distance 2 with one byte out
        w.bits(1, 1);
        w.bits(1, 2);
        fixed_literal(w, 'a');
        fixed_literal(w, 257);
        w.code(1, 5);
        fixed_literal(w, 256);
        cases.push_back({"distance too far", w.str(), "damaged file (distance too far)", "a"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixed_literal(w, 'x');
        fixed_literal(w, 286);
        cases.push_back({"length symbol 286", w.str(), "damaged file (bad length)", "x"});
    }
    {
        // The fixed distance code has 30 symbols: 11110 starts no code.
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixed_literal(w, 'x');
        fixed_literal(w, 257);
        w.code(0x7fff, 15);
        cases.push_back({"fixed distance code 30", w.str(), "damaged file (bad deflate code)", "x"});
    }
    {
        BitWriter w;  // cut inside a fixed block after two literals
        w.bits(1, 1);
        w.bits(1, 2);
        fixed_literal(w, 'h');
        fixed_literal(w, 'i');
        w.bits(1, 1);
        cases.push_back({"cut inside a block", w.str(), "damaged file (deflate data ends early)", "hi"});
    }
    // Dynamic blocks. Code-length code with symbols 0 and 16 (or 18) of length 1.
    auto dynamic_head = [](BitWriter& w, unsigned hclen_extra, unsigned hlit_extra = 0, unsigned hdist_extra = 0) {
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(hlit_extra, 5);   // 257 + n literal/length lengths
        w.bits(hdist_extra, 5);  // 1 + n distance lengths
        w.bits(hclen_extra, 4);  // 4 + n code-length lengths
    };
    // Code-length code lengths (in their stored order 16 17 18 0 8 7 9 6 10
    // 5 11 4 12 3 13 2 14 1) giving 0, 1, 2 and 18 two bits each; canonical
    // codes 0 -> 00, 1 -> 01, 2 -> 10, 18 -> 11.
    const unsigned cl_0_1_2_18[18] = {0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2};
    {
        BitWriter w;
        dynamic_head(w, 0);
        w.bits(1, 3);  // 16
        w.bits(0, 3);  // 17
        w.bits(0, 3);  // 18
        w.bits(1, 3);  // 0
        w.code(1, 1);  // symbol 16 first
        w.bits(3, 2);
        cases.push_back({"repeat with no previous length", w.str(), "damaged file", ""});
    }
    {
        BitWriter w;
        dynamic_head(w, 0);
        w.bits(0, 3);
        w.bits(0, 3);
        w.bits(1, 3);  // 18
        w.bits(1, 3);  // 0
        w.code(1, 1);  // 18: 138 zeros
        w.bits(127, 7);
        w.code(1, 1);  // 18: 138 more, past 258
        w.bits(127, 7);
        cases.push_back({"lengths past HLIT + HDIST", w.str(), "damaged file", ""});
    }
    {
        // Literal/length code: symbol 'A' length 1, end-of-block length 2;
        // the codes beginning 11 name nothing.
        BitWriter w;
        dynamic_head(w, 14);
        for (unsigned l : cl_0_1_2_18) w.bits(l, 3);
        w.code(3, 2), w.bits(65 - 11, 7);   // 65 zeros
        w.code(1, 2);                       // 'A': 1
        w.code(3, 2), w.bits(138 - 11, 7);  // 138 zeros
        w.code(3, 2), w.bits(52 - 11, 7);   // 52 zeros: up to 255
        w.code(2, 2);                       // 256: 2
        w.code(0, 2);                       // distance 0: 0
        w.code(0, 1);                       // 'A'
        w.code(0, 1);                       // 'A'
        BitWriter cut = w;
        cut.code(3, 2);  // fewer than 15 bits follow
        cases.push_back({"cut in a code walk", cut.str(), "damaged file (deflate data ends early)", "AA"});
        w.code(0x7fff, 15);
        cases.push_back({"no code within 15 bits", w.str(), "damaged file (bad deflate code)", "AA"});
    }
    {
        // 258 literal/length lengths ('A' 1, 256 and 257 two bits) and 32
        // distance lengths (0 and 30 one bit): 'A', then 257 at distance 30.
        BitWriter w;
        dynamic_head(w, 14, 1, 31);
        for (unsigned l : cl_0_1_2_18) w.bits(l, 3);
        w.code(3, 2), w.bits(65 - 11, 7);   // 65 zeros
        w.code(1, 2);                       // 'A': 1
        w.code(3, 2), w.bits(138 - 11, 7);  // 138 zeros
        w.code(3, 2), w.bits(52 - 11, 7);   // 52 zeros: up to 255
        w.code(2, 2);                       // 256: 2
        w.code(2, 2);                       // 257: 2
        w.code(1, 2);                       // distance 0: 1
        w.code(3, 2), w.bits(29 - 11, 7);   // 29 zeros
        w.code(1, 2);                       // distance 30: 1
        w.code(0, 2);                       // distance 31: 0
        w.code(0, 1);                       // 'A'
        w.code(3, 2);                       // 257
        w.code(1, 1);                       // distance symbol 30
        cases.push_back({"distance symbol 30", w.str(), "damaged file (bad distance)", "A"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inflate_error(c.stream), c.message);
        EXPECT_EQ(inflate_raw(c.stream, 0, true), c.lenient);
        PlainInflater plain(c.stream);
        EXPECT_EQ(plain.run(), c.message);
    }
}

TEST(InflateEdges, HugeClaimedSizeIsNotReserved) {
    // A claimed expansion of 2^40 bytes for a five-byte stream must not be
    // allocated up front.
    EXPECT_EQ(inflate_raw(std::string("\x01\x00\x00\xff\xff", 5), std::size_t{1} << 40, false, std::size_t{1} << 40), "");
}

// Peak resident memory of this process in KiB (VmHWM), 0 when unknown.
long peak_kib() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// A size hint larger than the data (a lying archive entry) is only reserved:
// no memory is filled up to it, and what is handed back holds the data, not
// the reservation. Measured in a child process, whose peak starts afresh.
TEST(InflateEdges, LyingSizeHintCostsNoMemory) {
    std::string empty_blocks;
    for (int i = 0; i < 60000; ++i) empty_blocks += std::string("\x00\x00\x00\xff\xff", 5);
    empty_blocks += std::string("\x01\x00\x00\xff\xff", 5);
    const std::size_t hint = std::size_t{256} << 20;
    const std::string out = inflate_raw(empty_blocks, hint, false, hint);
    EXPECT_EQ(out, "");
    EXPECT_LT(out.capacity(), std::size_t{1} << 20);

    std::string stored;  // one stored block of 60,000 bytes, under the same hint
    stored += std::string("\x01\x60\xea\x9f\x15", 5);
    stored += std::string(60000, 'k');
    const std::string data = inflate_raw(stored, hint, false, hint);
    EXPECT_EQ(data, std::string(60000, 'k'));
    EXPECT_LT(data.capacity(), std::size_t{1} << 20);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const long before = peak_kib();
        const std::string again = inflate_raw(empty_blocks, hint, false, hint);
        const long grown = peak_kib() - before;
        // AddressSanitizer writes one shadow byte for every eight reserved.
        const long shadow = testsupport::kSanitized ? static_cast<long>(hint / 8 / 1024) : 0;
        _exit(before > 0 && again.empty() && grown < 32 * 1024 + shadow ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the hint was filled with zeros";
}

}  // namespace
