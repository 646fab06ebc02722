// bench-links: foundation
// Reading and writing a generated document of about 10 MB shaped like synced books:
// an array of vouchers with nested entries, names in several scripts, escapes and
// long numbers.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "foundation/json.h"

namespace {

// Times parsing, writing and copying of one large JSON text. The text is built on the first call
// and kept in a static, and each benchmark fetches it before its loop, so building it is not
// timed. The fixed seed keeps the input repeatable.
const std::string& document() {
    static const std::string doc = [] {
        std::mt19937 rng(1);
        const char* names[] = {"Cash", "Sharma Traders \\\"Main\\\"", "\u0930\u093e\u092e \u091f\u094d\u0930\u0947\u0921\u0930\u094d\u0938",
                               "Line one\\nline two", "Caf\\u00e9 & Co", "\\ud83d\\ude00 Smile Stores",
                               "Kumar/Sons\\tLtd"};
        std::string s = "[";
        for (int v = 0; s.size() < 10 * 1000 * 1000; ++v) {
            if (v) s += ",\n";
            // The day is joined on as text: v = 0 gives 20241001 and v = 27 gives 20241028, then
            // it wraps.
            s += "{\"id\":" + std::to_string(1000000000000LL + v) + ",\"rev\":\"" + std::to_string(rng()) +
                 "\",\"date\":2024" + std::to_string(1001 + v % 28) + ",\"type\":\"Sales\",\"narration\":\"";
            s += names[rng() % 7];
            s += "\",\"cancelled\":false,\"extra\":null,\"entries\":[";
            int lines = 2 + static_cast<int>(rng() % 5);
            for (int e = 0; e < lines; ++e) {
                if (e) s += ",";
                s += "{\"ledger\":\"";
                s += names[rng() % 7];
                // The cast comes before the subtraction because rng() is unsigned and would wrap
                // below zero.
                s += "\",\"amount\":" + std::to_string(static_cast<long long>(rng() % 100000000) - 50000000) +
                     ".25,\"rate\":1.8e+1,\"bills\":[{\"ref\":\"INV/" + std::to_string(v) + "\",\"amt\":" +
                     std::to_string(rng() % 1000) + "}]}";
            }
            s += "]}";
        }
        s += "]";
        return s;
    }();
    return doc;
}

void BM_JsonParse(benchmark::State& state) {
    const std::string& doc = document();
    for (auto _ : state) {
        // v dies at the end of each pass, so freeing the tree is timed too.
        Json v = json_parse(doc);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state) {
    const Json v = json_parse(document());
    size_t size = 0;
    for (auto _ : state) {
        // A new string each pass keeps the cost of growing the buffer in the figure.
        std::string out;
        json_write(out, v);
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

void BM_JsonCopyAndDestroy(benchmark::State& state) {
    const Json v = json_parse(document());
    for (auto _ : state) {
        Json copy = v;
        benchmark::DoNotOptimize(copy);
    }
    // Throughput is counted in bytes of source text, not of the tree in memory.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document().size()));
}
BENCHMARK(BM_JsonCopyAndDestroy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
