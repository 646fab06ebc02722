// The PDF reader's ciphers and digests on the cases that matter to the password handler: the
// standard short messages, the block and padding rules of AES-CBC, RC4's key handling, and
// AES keys of lengths that only malformed files produce.
#include "bank/pdf/crypto.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/bank/pdf/pdfb_fixtures.h"

namespace {

// Bytes 0, 1, 2, ... of the given length (a recognisable, non-repeating pattern).
std::string pdfb_counting(std::size_t n, unsigned start = 0) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((start + i * 7) & 0xFF);
    return s;
}

}  // namespace

TEST(PdfCrypto, DigestsOfTheStandardMessages) {
    struct Case {
        const char* name;
        std::function<std::string(std::string_view)> digest;
        std::string message;
        const char* expected;
    } cases[] = {
        {"md5 empty", pdf::md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5 abc", pdf::md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"sha256 empty", pdf::sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"sha256 abc", pdf::sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha384 empty", pdf::sha384, "",
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {"sha384 abc", pdf::sha384, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {"sha512 empty", pdf::sha512, "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {"sha512 abc", pdf::sha512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        // Two blocks: the length field no longer fits after the 0x80 byte.
        {"sha512 two-block message", pdf::sha512,
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
         "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pdfb_hex(c.digest(c.message)), c.expected);
    }
}

TEST(PdfCrypto, Rc4KeyHandling) {
    const std::string data = pdfb_counting(300);
    // No key: the data comes back as it was.
    EXPECT_EQ(pdf::rc4("", data), data);
    // The same call decrypts what it encrypted.
    const std::string sealed = pdf::rc4("Key", data);
    EXPECT_NE(sealed, data);
    EXPECT_EQ(pdf::rc4("Key", sealed), data);
    // Of a key longer than 256 bytes only the first 256 take part.
    const std::string long_key = pdfb_counting(300, 3);
    EXPECT_EQ(pdf::rc4(long_key, data), pdf::rc4(long_key.substr(0, 256), data));
    EXPECT_NE(pdf::rc4(long_key.substr(0, 255), data), pdf::rc4(long_key.substr(0, 256), data));
}

TEST(PdfCrypto, AesCbcBlocksAndPadding) {
    const std::string key(16, 'k');
    const std::string iv(16, 'i');
    struct Case {
        const char* name;
        std::size_t plain_len;  // bytes encrypted (a multiple of 16)
        int last_byte;          // value put into the last plain byte, -1 to leave the pattern
        std::size_t extra;      // bytes of tail after the whole blocks of ciphertext
        bool remove_padding;
        std::size_t expected_len;
    } cases[] = {
        {"shorter than one block", 0, -1, 15, false, 0},
        {"tail of 8 bytes is ignored", 32, -1, 8, false, 32},
        {"last byte 0 removes nothing", 32, 0, 0, true, 32},
        {"last byte 17 removes nothing", 32, 17, 0, true, 32},
        {"last byte 4 removes four bytes", 32, 4, 0, true, 28},
        {"last byte 16 removes a whole block", 32, 16, 0, true, 16},
        {"padding flag with a tail only", 0, -1, 15, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string plain = pdfb_counting(c.plain_len);
        // The padding bytes before the last one deliberately differ from it: they are not compared.
        if (c.last_byte >= 0) plain.back() = static_cast<char>(c.last_byte);
        std::string sealed = pdf::aes_cbc_encrypt(key, iv, plain) + std::string(c.extra, 'x');
        std::string opened = pdf::aes_cbc_decrypt(key, iv, sealed, c.remove_padding);
        ASSERT_EQ(opened.size(), c.expected_len);
        EXPECT_EQ(opened, plain.substr(0, c.expected_len));
    }
}

TEST(PdfCrypto, AesCbcRoundTripForEveryKeySize) {
    const std::string iv = pdfb_counting(16, 99);
    const std::string plain = pdfb_counting(160);
    for (std::size_t key_len : {16u, 24u, 32u}) {
        SCOPED_TRACE(key_len);
        const std::string key = pdfb_counting(key_len, 5);
        const std::string sealed = pdf::aes_cbc_encrypt(key, iv, plain);
        ASSERT_EQ(sealed.size(), plain.size());
        EXPECT_NE(sealed, plain);
        EXPECT_EQ(pdf::aes_cbc_decrypt(key, iv, sealed, false), plain);
        // CBC chains the blocks: a changed first block changes every block after it.
        std::string changed = plain;
        changed[0] ^= 1;
        EXPECT_NE(pdf::aes_cbc_encrypt(key, iv, changed).substr(144), sealed.substr(144));
    }
}

// Per-object keys of malformed files can have any length. They are fitted to 16, 24 or 32
// bytes (zero bytes added, or cut to 32): the result is that of the fitted key, and nothing is
// read or written outside the schedule (the sanitizer build watches that).
TEST(PdfCrypto, AesKeysOfOddLengthAreFittedToAScheduleSize) {
    const std::string iv(16, '\0');
    const std::string plain = pdfb_counting(64);
    struct Case {
        std::size_t key_len;
        std::size_t fitted_len;
        int rounds;
    } cases[] = {{0, 16, 10}, {1, 16, 10}, {5, 16, 10},  {10, 16, 10}, {15, 16, 10}, {17, 24, 12},
                 {21, 24, 12}, {23, 24, 12}, {25, 32, 14}, {31, 32, 14}, {33, 32, 14}, {300, 32, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key_len);
        const std::string key = pdfb_counting(c.key_len, 1);
        std::string fitted = key.substr(0, c.fitted_len);
        fitted.resize(c.fitted_len, '\0');
        EXPECT_EQ(pdf::aes_expand_key(key).rounds, c.rounds);
        const std::string sealed = pdf::aes_cbc_encrypt(key, iv, plain);
        EXPECT_EQ(sealed, pdf::aes_cbc_encrypt(fitted, iv, plain));
        EXPECT_EQ(pdf::aes_cbc_decrypt(key, iv, sealed, false), plain);
    }
}

// An initialisation vector shorter than 16 bytes counts as if zero bytes followed it; a longer
// one counts with its first 16 bytes.
TEST(PdfCrypto, AesInitialisationVectorIsCutOrFilledTo16Bytes) {
    const std::string key(16, 'k');
    const std::string plain = pdfb_counting(32);
    const std::string iv = pdfb_counting(16, 40);
    EXPECT_EQ(pdf::aes_cbc_encrypt(key, iv + "more", plain), pdf::aes_cbc_encrypt(key, iv, plain));
    std::string short_iv = iv.substr(0, 5);
    std::string filled = short_iv + std::string(11, '\0');
    EXPECT_EQ(pdf::aes_cbc_encrypt(key, short_iv, plain), pdf::aes_cbc_encrypt(key, filled, plain));
    EXPECT_EQ(pdf::aes_cbc_decrypt(key, short_iv, pdf::aes_cbc_encrypt(key, filled, plain), false), plain);
}
