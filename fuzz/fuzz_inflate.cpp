// fuzz-links: foundation z
// fuzz-seeds: tests/fixtures/deflate
// Decodes arbitrary bytes as a raw DEFLATE stream. Strict mode either gives
// bytes or a "damaged file" error; lenient mode never fails and gives what
// strict mode gives when that succeeds; a limit cuts the output exactly; and
// every stream that zlib decodes completely decodes to the same bytes here.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/inflate.h"

namespace {

constexpr std::size_t kLimit = std::size_t{1} << 22;

[[noreturn]] void bad(const char* what) {
    std::fprintf(stderr, "fuzz_inflate: %s\n", what);
    std::abort();
}

// zlib's own decoding; false unless it reaches the end of the stream within kLimit.
bool zlib_inflate(std::string_view in, std::string& out) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    unsigned char chunk[16384];
    int rc;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(reinterpret_cast<char*>(chunk), sizeof chunk - z.avail_out);
    } while (rc == Z_OK && out.size() <= kLimit);
    inflateEnd(&z);
    return rc == Z_STREAM_END && out.size() <= kLimit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    std::string strict;
    bool ok = true;
    try {
        strict = flate::inflate_raw(in, 0, false, kLimit);
    } catch (const std::runtime_error& e) {
        if (std::string_view(e.what()).substr(0, 12) != "damaged file") bad("error without the damaged-file prefix");
        ok = false;
    }
    const std::string lenient = flate::inflate_raw(in, size, true, kLimit);
    if (lenient.size() > kLimit) bad("lenient output passed the limit");
    if (ok && lenient != strict) bad("lenient output differs from strict output");

    if (ok && !strict.empty()) {
        const std::size_t half = strict.size() / 2;
        if (flate::inflate_raw(in, 0, true, half) != strict.substr(0, half)) bad("limit did not cut exactly");
        try {
            flate::inflate_raw(in, strict.size(), false, half);
            bad("strict mode passed the limit");
        } catch (const std::runtime_error&) {
        }
    }

    std::string reference;
    if (zlib_inflate(in, reference)) {
        if (!ok) bad("zlib decodes a stream refused here");
        if (reference != strict) bad("output differs from zlib's");
    }
    return 0;
}
