// bench-links: foundation z
// DEFLATE decoding speed against zlib's own inflate, on the same ~10 MB of
// mixed text and binary data compressed by zlib (raw, level 6). Rates are of
// output bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

#include "foundation/inflate.h"

namespace {

// Text lines like a day book, structured binary records, runs and some noise.
std::string make_corpus(std::size_t size) {
    static const char* const words[] = {"ledger",  "voucher", "sales", "purchase", "receipt", "payment",
                                        "journal", "contra",  "debit", "credit",   "balance", "stock",
                                        "godown",  "invoice", "party", "bank",     "cash",    "freight"};
    // A fixed seed gives the same data on every run, so times can be compared between runs.
    std::mt19937 rng(42);
    std::string out;
    out.reserve(size + 4096);
    while (out.size() < size) {
        // Of ten kinds, six give text, three records and one noise. The shares are of chunks, not
        // of bytes, as the chunks differ in length.
        const unsigned kind = rng() % 10;
        if (kind < 6) {  // text
            for (int line = 0; line < 50; ++line) {
                const int n = 3 + static_cast<int>(rng() % 10);
                for (int i = 0; i < n; ++i) {
                    out += words[rng() % (sizeof words / sizeof *words)];
                    out += ' ';
                }
                out += std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100) + "\t" +
                       std::to_string(20240401 + rng() % 365) + "\n";
            }
        } else if (kind < 9) {  // records of small numbers
            for (int i = 0; i < 400; ++i) {
                // Each record is 16 bytes, one field counting up and one constant, so a chunk of
                // 400 is 6,400 bytes with much that repeats at a distance of 16.
                const uint32_t rec[4] = {static_cast<uint32_t>(rng() % 5000), static_cast<uint32_t>(i),
                                         static_cast<uint32_t>(rng() % 3), 0x3f800000u};
                out.append(reinterpret_cast<const char*>(rec), sizeof rec);
            }
            // A run of one byte value, 0 to 299 long: matches at distance 1, where source and
            // output overlap.
            out.append(rng() % 300, static_cast<char>(rng()));
        } else {  // noise
            for (int i = 0; i < 2000; ++i) out += static_cast<char>(rng());
        }
    }
    // The last chunk normally goes past the size asked for and is cut here.
    out.resize(size);
    return out;
}

std::string deflate_raw(const std::string& data) {
    z_stream z{};
    // Negative window bits mean a raw stream with a 32 KB window and no zlib header or checksum.
    // The decoders below have to expect the same form.
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    // deflateBound gives the largest size the output can take, so a single call with Z_FINISH can
    // complete the stream; anything but Z_STREAM_END is an error.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Corpus {
    std::string data = make_corpus(10u << 20);
    // Built from data, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::string packed = deflate_raw(data);
};

const Corpus& corpus() {
    static const Corpus c;
    return c;
}

void BM_InflateRaw(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        // The output size is known here and passed in; the growing variant below passes 0 instead.
        // A new string is returned each time, so its allocation is part of the time.
        std::string out = flate::inflate_raw(c.packed, c.data.size(), false, c.data.size());
        benchmark::DoNotOptimize(out.data());
        if (out.size() != c.data.size()) state.SkipWithError("wrong size");
    }
    // Counts decoded bytes, not packed ones, in all three benchmarks, so their rates can be
    // compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
    state.counters["ratio"] = static_cast<double>(c.data.size()) / static_cast<double>(c.packed.size());
}
BENCHMARK(BM_InflateRaw)->Unit(benchmark::kMillisecond);

// The same with no size known beforehand (as for a PDF stream).
void BM_InflateRawGrowing(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        std::string out = flate::inflate_raw(c.packed, 0, true);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
}
BENCHMARK(BM_InflateRawGrowing)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
    const Corpus& c = corpus();
    // One buffer of the full output size, allocated before the loop and used again by every
    // iteration.
    std::string out(c.data.size(), '\0');
    for (auto _ : state) {
        z_stream z{};
        // The state is set up and released in each iteration, so both are timed with the decoding.
        inflateInit2(&z, -15);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(c.packed.data()));
        z.avail_in = static_cast<uInt>(c.packed.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        // The buffer holds the whole output, so one call is enough. The result is kept in rc so
        // that inflateEnd can free the state before it is checked.
        const int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        if (rc != Z_STREAM_END) state.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
