#pragma once
// The ciphers and digests that open password-protected PDF files: AES-CBC (128, 192 and 256-bit
// keys), RC4, MD5, SHA-256 (the foundation's), SHA-384 and SHA-512. Every input and output is a
// byte string; nothing here fails except on memory exhaustion.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pdf {

// Digests, raw bytes: 16, 32, 48 and 64 bytes long.
std::string md5(std::string_view data);
std::string sha256(std::string_view data);
std::string sha384(std::string_view data);
std::string sha512(std::string_view data);

// The SHA-512 computation started from the eight words `initial` and cut to `out_len` bytes
// (at most 64): sha384 and sha512 are this with their own initial values.
std::string sha512_core(std::string_view data, const uint64_t (&initial)[8], std::size_t out_len);

// `data` XOR the RC4 key stream of `key`; the same call encrypts and decrypts. An empty key
// returns the data unchanged; of a key longer than 256 bytes only the first 256 take part.
std::string rc4(std::string_view key, std::string_view data);

// An expanded AES key, built for one call and not kept.
struct AesKeySchedule {
    int rounds = 0;                   // 10, 12 or 14
    unsigned char round_keys[15 * 16] = {};  // rounds + 1 round keys of 16 bytes
};

// Expands a key of 16, 24 or 32 bytes (10, 12 or 14 rounds). A key of any other length is
// first fitted to the next of those sizes (zero bytes added) or, above 32 bytes, cut to 32, so
// malformed encryption dictionaries can never reach outside the schedule.
AesKeySchedule aes_expand_key(std::string_view key);

// AES-CBC decryption of the whole 16-byte blocks of `data` (a shorter tail is ignored) with the
// first 16 bytes of `iv` (zero bytes stand in for missing ones). With `remove_padding`, a last
// byte n of 1 to 16 (and not above the result's length) removes the last n bytes; the other
// padding bytes are not compared.
std::string aes_cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data,
                            bool remove_padding);

// AES-CBC encryption of the whole 16-byte blocks of `data`, without padding.
std::string aes_cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data);

}  // namespace pdf
