/*
 * Checks the SHA-256 and HMAC-SHA-256 functions against two kinds of reference: digests written
 * into the tests, and output of python3 or sha256sum run through a shell. The functions return raw
 * bytes, so the helpers turn them into lower-case hex before comparing with printed digests. Where
 * a tool supplies the reference, the test first probes for it and skips when the probe fails. The
 * input bytes are then built by the same formula on both sides, or written to a temporary file
 * that the tool reads.
 */
#include "foundation/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

// The loop variable is unsigned because a plain char may be negative, and shifting it would index
// before the table. Byte 0xe3 gives index 14, then 3, so "e3".
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

// Reads two digits at a time; the i + 1 bound drops an odd digit at the end. "0102" becomes the
// bytes 1 and 2.
std::string unhex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// Standard output of a shell command.
std::string capture(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    // A failed popen gives the same empty text as a command that prints nothing, so callers have
    // to check how much they got.
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The exit status is not passed on; a command that fails halfway shows up only as short
    // output.
    pclose(p);
    return out;
}

}  // namespace

TEST(Sha256, PublishedVectors) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(sha256(c.message)), c.digest) << c.message.size() << " bytes";
        // Fed in uneven pieces, the running state gives the same digest.
        Sha256 s;
        // The pieces are 1, 4, 13, 40, 20, ... bytes long. The + 1 keeps step between 1 and 101,
        // so the loop always advances, and substr clips the last piece: "abc" goes in as "a" and
        // "bc". The empty message calls update not even once, which tests finish on a fresh state.
        for (size_t at = 0, step = 1; at < c.message.size(); at += step, step = step * 3 % 101 + 1)
            s.update(c.message.substr(at, step));
        EXPECT_EQ(hex(s.finish()), c.digest);
    }
}

TEST(Sha256, BlockBoundariesAgreeWithPython) {
    // Lengths around the 56-byte point where the length needs a block of its own, and
    // around whole blocks.
    if (std::system("python3 -c 'import hashlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not present";
    // The \n is a real line break inside the shell's double quotes; Python does not accept a for
    // statement after "import hashlib;" on one line.
    std::string expected = capture(
        "python3 -c \"import hashlib\nfor n in range(0, 200): "
        "print(hashlib.sha256(bytes((i * 7 + 3) % 256 for i in range(n))).hexdigest())\"");
    std::istringstream lines(expected);
    std::string line;
    int n = 0;
    for (; std::getline(lines, line); ++n) {
        std::string message;
        for (int i = 0; i < n; ++i) message += static_cast<char>((i * 7 + 3) % 256);
        EXPECT_EQ(hex(sha256(message)), line) << n << " bytes";
    }
    // Without this, empty output from python3 would pass, since the loop would compare nothing.
    EXPECT_EQ(n, 200);
}

TEST(Sha256, AgreesWithSha256sumOnAFile) {
    if (std::system("sha256sum --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sha256sum not present";
    testsupport::TempDir tmp;
    // The fixed seed gives the same file content on every run.
    std::mt19937_64 rng(42);
    // 3 MiB is a whole number of 64-byte blocks, so the extra 37 bytes leave a partly filled last
    // block.
    std::string data(3 * 1024 * 1024 + 37, '\0');
    for (auto& c : data) c = static_cast<char>(rng());
    testsupport::write_file(tmp.path() / "data.bin", data);
    std::string out = capture("sha256sum '" + tmp.str("data.bin") + "'");
    // sha256sum prints 64 hex digits and then the file name, so only the first 64 characters are
    // compared below.
    ASSERT_GE(out.size(), 64u);
    EXPECT_EQ(hex(sha256(data.data(), data.size())), out.substr(0, 64));
}

TEST(HmacSha256, Rfc4231) {
    // 131 bytes is more than the 64-byte block, so the last two cases go through the hashing of
    // the key.
    const std::string long_key(131, '\xaa');
    struct Case {
        std::string key;
        std::string data;
        const char* mac;
        size_t compare;  // hex digits compared (case 5 is truncated to 128 bits)
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7", 64},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843", 64},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe", 64},
        {unhex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b", 64},
        {std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b", 32},
        {long_key, "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54", 64},
        {long_key,
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
         "be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2", 64},
    };
    // Counted from 1, so that a failure names the case as the note on the truncated one does.
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        // For case 5 only 32 hex digits, or 16 bytes, of the full result are kept.
        EXPECT_EQ(hex(hmac_sha256(c.key, c.data)).substr(0, c.compare), c.mac) << "case " << n;
    }
}

TEST(HmacSha256, KeyLengthsAroundTheBlock) {
    // A 64-byte key is used as it stands; a 65-byte key is hashed first and so gives the
    // same result as its digest used as the key.
    if (std::system("python3 -c 'import hmac' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not present";
    // Must list the same lengths in the same order as the Python tuple below, as keys and output
    // lines are paired by position.
    const int lengths[] = {0, 1, 32, 63, 64, 65, 200};
    std::istringstream expected(capture(
        "python3 -c \"import hmac,hashlib\nfor n in (0, 1, 32, 63, 64, 65, 200): "
        "print(hmac.new(bytes((i * 5 + 1) % 256 for i in range(n)), b'message', hashlib.sha256).hexdigest())\""));
    for (int len : lengths) {
        std::string key, line;
        // The cast keeps the low eight bits, which matches Python's % 256: i = 51 gives 256 and so
        // byte 0.
        for (int i = 0; i < len; ++i) key += static_cast<char>(i * 5 + 1);
        ASSERT_TRUE(std::getline(expected, line));
        EXPECT_EQ(hex(hmac_sha256(key, "message")), line) << len << "-byte key";
    }
    std::string key65(65, 'k');
    EXPECT_EQ(hmac_sha256(key65, "m"), hmac_sha256(sha256(key65), "m"));
    EXPECT_NE(hmac_sha256(std::string(64, 'k'), "m"), hmac_sha256(sha256(std::string(64, 'k')), "m"));
}
