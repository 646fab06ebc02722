#pragma once
// SHA-256 (FIPS 180-4) and HMAC-SHA-256 (RFC 2104). Both work on byte strings and give
// raw 32-byte digests; a text form (hexadecimal) is the caller's business.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The running state of one digest.
struct Sha256 {
    uint32_t h[8];          // chaining words
    unsigned char buf[64];  // block buffer
    size_t used = 0;        // bytes in buf
    uint64_t total = 0;     // message length so far, in bytes

    Sha256();
    // Processes the full block in `buf` into the chaining words and empties the buffer.
    void compress();
    // Feeds bytes, compressing each time the buffer fills.
    void update(const void* data, size_t len);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // Pads, compresses the last block(s) and returns the 32-byte digest. The state is
    // spent afterwards.
    std::string finish();
    // The same, writing the digest to out[0..31].
    void finish(unsigned char* out);
};

// One-shot digest of `len` bytes at `data`.
std::string sha256(const void* data, size_t len);
inline std::string sha256(std::string_view bytes) { return sha256(bytes.data(), bytes.size()); }

// HMAC-SHA-256 of `message` under `key`; a key longer than 64 bytes is hashed first.
std::string hmac_sha256(std::string_view key, std::string_view message);
