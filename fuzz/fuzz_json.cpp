// fuzz-links: foundation
// fuzz-seeds: ../shared/testdata/JSONTestSuite/test_parsing tests/fixtures/json
// Reads arbitrary bytes as JSON. Any failure must be a "JSON: " error; a value that
// was read must write out and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Json v;
    try {
        v = json_parse(text);
    } catch (const std::runtime_error& e) {
        if (std::string_view(e.what()).substr(0, 6) != "JSON: ") {
            std::fprintf(stderr, "unexpected error: %s\n", e.what());
            std::abort();
        }
        return 0;
    }
    std::string once;
    json_write(once, v);
    Json again;
    try {
        again = json_parse(once);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "written text does not read back: %s\n%s\n", e.what(), once.c_str());
        std::abort();
    }
    std::string twice;
    json_write(twice, again);
    if (once != twice) {
        std::fprintf(stderr, "round trip differs:\n%s\n%s\n", once.c_str(), twice.c_str());
        std::abort();
    }
    // A copy must be as deep as the original and survive the original's end.
    Json copy = again;
    again = Json();
    std::string thrice;
    json_write(thrice, copy);
    if (thrice != once) std::abort();
    return 0;
}
