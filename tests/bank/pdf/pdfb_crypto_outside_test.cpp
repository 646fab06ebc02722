// The PDF reader's ciphers and digests against outside references: the NIST and RFC vectors
// that python3-cryptography-vectors installs, libsodium's SHA-256 and SHA-512, and the openssl
// command line on random inputs of every length from 0 to 300 bytes.
#include <sodium.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bank/pdf/crypto.h"
#include "tests/bank/pdf/pdfb_fixtures.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::run_command;

std::string pdfbo_trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The folder of the installed vectors, asked of the system's python3.
std::string pdfbo_vectors_dir() {
    auto r = run_command(
        "/usr/bin/python3 -c 'import os, cryptography_vectors; print(os.path.dirname(cryptography_vectors.__file__))'");
    return r.status == 0 ? pdfbo_trim(r.output) : std::string();
}

// One record of a vector file: its "NAME = value" lines and the [SECTION] it stands under.
struct PdfboRecord {
    std::string section;
    std::map<std::string, std::string> fields;
};

// Reads a vector file of the NIST layout: records separated by blank lines, "#" comments,
// "[ENCRYPT]"-style section heads.
std::vector<PdfboRecord> pdfbo_read_vectors(const std::string& path) {
    std::vector<PdfboRecord> out;
    std::ifstream in(path);
    std::string line, section;
    PdfboRecord cur;
    auto flush = [&] {
        if (!cur.fields.empty()) out.push_back(cur);
        cur = PdfboRecord{section, {}};
    };
    while (std::getline(in, line)) {
        line = pdfbo_trim(line);
        if (line.empty()) {
            flush();
        } else if (line[0] == '#') {
            continue;
        } else if (line[0] == '[') {
            flush();
            section = line;
            cur.section = section;
        } else if (auto eq = line.find('='); eq != std::string::npos) {
            cur.fields[pdfbo_trim(line.substr(0, eq))] = pdfbo_trim(line.substr(eq + 1));
        }
    }
    flush();
    return out;
}

std::string pdfbo_random_bytes(std::mt19937& rng, std::size_t n) {
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

}  // namespace

TEST(PdfCryptoOutside, NistDigestVectors) {
    const std::string dir = pdfbo_vectors_dir();
    ASSERT_FALSE(dir.empty()) << "python3-cryptography-vectors is not installed";
    struct Case {
        const char* file;
        std::string (*digest)(std::string_view);
    } cases[] = {
        {"/hashes/MD5/rfc-1321.txt", pdf::md5},
        {"/hashes/SHA2/SHA256ShortMsg.rsp", pdf::sha256},
        {"/hashes/SHA2/SHA256LongMsg.rsp", pdf::sha256},
        {"/hashes/SHA2/SHA384ShortMsg.rsp", pdf::sha384},
        {"/hashes/SHA2/SHA384LongMsg.rsp", pdf::sha384},
        {"/hashes/SHA2/SHA512ShortMsg.rsp", pdf::sha512},
        {"/hashes/SHA2/SHA512LongMsg.rsp", pdf::sha512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto records = pdfbo_read_vectors(dir + c.file);
        int checked = 0;
        for (const auto& rec : records) {
            if (!rec.fields.count("Len") || !rec.fields.count("MD")) continue;
            const long bits = std::stol(rec.fields.at("Len"));
            if (bits % 8) continue;  // bit-oriented messages do not occur in a PDF
            std::string msg = pdfb_unhex(rec.fields.at("Msg")).substr(0, bits / 8);
            EXPECT_EQ(pdfb_hex(c.digest(msg)), rec.fields.at("MD")) << bits << " bits";
            ++checked;
        }
        EXPECT_GT(checked, 5);
    }
}

TEST(PdfCryptoOutside, NistAesCbcVectors) {
    const std::string dir = pdfbo_vectors_dir();
    ASSERT_FALSE(dir.empty()) << "python3-cryptography-vectors is not installed";
    for (const char* kind : {"GFSbox", "KeySbox", "MMT", "VarKey", "VarTxt"}) {
        for (const char* bits : {"128", "192", "256"}) {
            const std::string file = std::string("/ciphers/AES/CBC/CBC") + kind + bits + ".rsp";
            SCOPED_TRACE(file);
            int checked = 0;
            for (const auto& rec : pdfbo_read_vectors(dir + file)) {
                if (!rec.fields.count("KEY")) continue;
                const std::string key = pdfb_unhex(rec.fields.at("KEY"));
                const std::string iv = pdfb_unhex(rec.fields.at("IV"));
                const std::string plain = pdfb_unhex(rec.fields.at("PLAINTEXT"));
                const std::string sealed = pdfb_unhex(rec.fields.at("CIPHERTEXT"));
                if (rec.section == "[ENCRYPT]")
                    EXPECT_EQ(pdfb_hex(pdf::aes_cbc_encrypt(key, iv, plain)), rec.fields.at("CIPHERTEXT"));
                else
                    EXPECT_EQ(pdfb_hex(pdf::aes_cbc_decrypt(key, iv, sealed, false)), rec.fields.at("PLAINTEXT"));
                ++checked;
            }
            EXPECT_GT(checked, 0);
        }
    }
}

// The RC4 key streams of RFC 6229 (keys of 40 to 256 bits, stream offsets up to 4096) and the
// vectors of arc4.txt.
TEST(PdfCryptoOutside, Rc4Vectors) {
    const std::string dir = pdfbo_vectors_dir();
    ASSERT_FALSE(dir.empty()) << "python3-cryptography-vectors is not installed";
    for (const char* file : {"arc4.txt", "rfc-6229-40.txt", "rfc-6229-56.txt", "rfc-6229-64.txt", "rfc-6229-80.txt",
                             "rfc-6229-128.txt", "rfc-6229-192.txt", "rfc-6229-256.txt"}) {
        SCOPED_TRACE(file);
        int checked = 0;
        for (const auto& rec : pdfbo_read_vectors(dir + "/ciphers/ARC4/" + file)) {
            if (!rec.fields.count("KEY")) continue;
            const std::size_t offset = std::stoul(rec.fields.at("OFFSET"));
            const std::string plain = pdfb_unhex(rec.fields.at("PLAINTEXT"));
            // The stream at the offset: run it over zero bytes first.
            const std::string out = pdf::rc4(pdfb_unhex(rec.fields.at("KEY")), std::string(offset, '\0') + plain);
            EXPECT_EQ(pdfb_hex(out.substr(offset)), rec.fields.at("CIPHERTEXT")) << "offset " << offset;
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
}

TEST(PdfCryptoOutside, Sha256AndSha512AgreeWithLibsodium) {
    ASSERT_GE(sodium_init(), 0);
    std::mt19937 rng(36);
    for (std::size_t n = 0; n <= 300; ++n) {
        SCOPED_TRACE(n);
        const std::string data = pdfbo_random_bytes(rng, n);
        const auto* p = reinterpret_cast<const unsigned char*>(data.data());
        unsigned char h256[crypto_hash_sha256_BYTES];
        unsigned char h512[crypto_hash_sha512_BYTES];
        crypto_hash_sha256(h256, p, n);
        crypto_hash_sha512(h512, p, n);
        EXPECT_EQ(pdf::sha256(data), std::string(reinterpret_cast<char*>(h256), sizeof h256));
        EXPECT_EQ(pdf::sha512(data), std::string(reinterpret_cast<char*>(h512), sizeof h512));
    }
}

// Random inputs of every length from 0 to 300 bytes, one file each, digested by one openssl
// run per algorithm.
TEST(PdfCryptoOutside, DigestsAgreeWithOpenssl) {
    testsupport::TempDir dir;
    std::mt19937 rng(1321);
    std::vector<std::string> inputs;
    std::string files;
    for (std::size_t n = 0; n <= 300; ++n) {
        inputs.push_back(pdfbo_random_bytes(rng, n));
        const std::string name = dir.str("in" + std::to_string(n));
        testsupport::write_file(name, inputs.back());
        files += " '" + name + "'";
    }
    struct Case {
        const char* algorithm;
        std::string (*digest)(std::string_view);
    } cases[] = {{"md5", pdf::md5}, {"sha256", pdf::sha256}, {"sha384", pdf::sha384}, {"sha512", pdf::sha512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.algorithm);
        auto r = run_command(std::string("openssl dgst -") + c.algorithm + " -r" + files);
        ASSERT_EQ(r.status, 0) << r.output;
        std::istringstream lines(r.output);
        std::string line;
        std::size_t n = 0;
        while (std::getline(lines, line) && n < inputs.size()) {
            EXPECT_EQ(line.substr(0, line.find(' ')), pdfb_hex(c.digest(inputs[n]))) << inputs[n].size() << " bytes";
            ++n;
        }
        EXPECT_EQ(n, inputs.size());
    }
}

// AES-128/256-CBC both ways and RC4 on random keys, vectors and inputs of 0 to 300 bytes
// (AES without padding takes the whole blocks: openssl refuses a tail, ours ignores it).
TEST(PdfCryptoOutside, CiphersAgreeWithOpenssl) {
    testsupport::TempDir dir;
    std::mt19937 rng(6229);
    const std::string in = dir.str("in"), out = dir.str("out");
    // Lengths around the block size and up to 300 bytes (each openssl run costs a tenth of a second).
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 48u, 100u, 255u, 300u}) {
        const std::string data = pdfbo_random_bytes(rng, n);
        const std::string iv = pdfbo_random_bytes(rng, 16);
        const std::string whole = data.substr(0, n / 16 * 16);
        for (std::size_t key_len : {16u, 32u}) {
            SCOPED_TRACE(std::to_string(n) + " bytes, key of " + std::to_string(key_len));
            const std::string key = pdfbo_random_bytes(rng, key_len);
            const std::string cipher = key_len == 16 ? "aes-128-cbc" : "aes-256-cbc";
            const std::string args = " -nopad -K " + pdfb_hex(key) + " -iv " + pdfb_hex(iv) + " -in '" + in +
                                     "' -out '" + out + "'";
            testsupport::write_file(in, whole);
            auto r = run_command("openssl enc -" + cipher + args);
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(pdfb_hex(pdf::aes_cbc_encrypt(key, iv, data)), pdfb_hex(testsupport::read_file(out)));
            r = run_command("openssl enc -d -" + cipher + args);
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(pdfb_hex(pdf::aes_cbc_decrypt(key, iv, data, false)), pdfb_hex(testsupport::read_file(out)));
        }
        // RC4 with the key lengths of the password handler: 5 bytes (40-bit files) and 16.
        for (std::size_t key_len : {5u, 16u}) {
            SCOPED_TRACE(std::to_string(n) + " bytes, RC4 key of " + std::to_string(key_len));
            const std::string key = pdfbo_random_bytes(rng, key_len);
            testsupport::write_file(in, data);
            auto r = run_command(std::string("openssl enc -") + (key_len == 5 ? "rc4-40" : "rc4") +
                                 " -provider legacy -provider default -K " + pdfb_hex(key) + " -in '" + in +
                                 "' -out '" + out + "'");
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(pdfb_hex(pdf::rc4(key, data)), pdfb_hex(testsupport::read_file(out)));
        }
    }
}
