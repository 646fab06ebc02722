// Password forms checked by outside programs: the older PBKDF2 form against
// python3's hashlib, our Argon2id strings against libsodium's own verify and
// the Debian argon2 tool, and a string made by that tool logging in.
#include <sodium.h>

#include <array>
#include <cstdio>
#include <memory>

#include "tests/books/users/users_fixture.h"

namespace {

using ut::UsersDb;

std::string hex(std::string_view bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Output of a shell command (its first line without the line feed); empty on failure.
std::string run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    if (!p) return {};
    std::string out;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p.get())) out += buf.data();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

bool have(const char* tool) { return !run(std::string("command -v ") + tool).empty(); }

std::string b64_decode(std::string_view in) {  // unpadded standard alphabet
    static const std::string a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0, n = 0;
    for (char c : in) {
        bits = (bits << 6) | static_cast<unsigned>(a.find(c));
        n += 6;
        if (n >= 8) {
            n -= 8;
            out += static_cast<char>((bits >> n) & 0xFF);
        }
    }
    return out;
}

const std::vector<std::string>& sample_passwords() {
    static const std::vector<std::string> list = {
        "secret1", "",
        "\xe0\xa4\xaa\xe0\xa4\xbe\xe0\xa4\xb8\xe0\xa4\xb5\xe0\xa4\xb0\xe0\xa5\x8d\xe0\xa4\xa1",  // पासवर्ड
        std::string(200, 'x') + "", "with space ", "quote'\"$`\\"};
    return list;
}

TEST(OlderForm, EqualsPythonHashlib) {
    if (!have("python3")) GTEST_SKIP() << "python3 missing";
    const std::vector<std::string> salts = {new_salt(), "0123456789abcdef0123456789abcdef", "0", ""};
    testsupport::TempDir tmp;
    std::string input;  // one case a line: password and salt in hex, each after an x
    std::vector<std::string> mine;
    for (const std::string& pw : sample_passwords())
        for (const std::string& salt : salts) {
            input += 'x' + hex(pw) + " x" + hex(salt) + '\n';
            mine.push_back(hash_password(pw, salt));
        }
    testsupport::write_file(tmp.path() / "cases", input);
    const std::string py = run(
        "python3 -c \"import hashlib,sys\n"
        "for l in open(sys.argv[1]):\n"
        "  p,s=l.split()\n"
        "  print(hashlib.pbkdf2_hmac('sha256', bytes.fromhex(p[1:]), bytes.fromhex(s[1:]), 20000, 32).hex(), end=' ')\" " +
        tmp.str("cases") + " 2>&1");
    std::string expected;
    for (const std::string& m : mine) {
        EXPECT_EQ(m.size(), 64u);
        expected += m + " ";
    }
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    std::string got = py;
    while (!got.empty() && got.back() == ' ') got.pop_back();
    EXPECT_EQ(got, expected);
    const std::string a = new_salt(), b = new_salt();
    EXPECT_NE(a, b);
    for (const std::string& s : {a, b}) EXPECT_EQ(s.find_first_not_of("0123456789abcdef"), std::string::npos) << s;
    EXPECT_EQ(a.size(), 32u);
}

TEST(Argon2id, OurStringsVerifyWithLibsodium) {
    ASSERT_GE(sodium_init(), 0);
    for (const std::string& pw : sample_passwords()) {
        SCOPED_TRACE(hex(pw));
        const std::string h = plat::argon2_hash(pw, plat::HashCost::kLight);
        EXPECT_EQ(crypto_pwhash_str_verify(h.c_str(), pw.data(), pw.size()), 0) << h;
        const std::string wrong = pw + "!";
        EXPECT_NE(crypto_pwhash_str_verify(h.c_str(), wrong.data(), wrong.size()), 0);
    }
    // The stored cost: libsodium's moderate limits, named in the string.
    const std::string moderate = plat::argon2_hash("secret1");
    EXPECT_EQ(moderate.rfind("$argon2id$v=19$m=262144,t=3,p=1$", 0), 0u) << moderate;
    EXPECT_EQ(crypto_pwhash_str_verify(moderate.c_str(), "secret1", 7), 0);
    EXPECT_FALSE(plat::argon2_needs_rehash(moderate));
    EXPECT_TRUE(plat::argon2_needs_rehash(plat::argon2_hash("secret1", plat::HashCost::kLight)));
}

class ArgonTool : public UsersDb {
protected:
    void SetUp() override {
        if (!have("argon2")) GTEST_SKIP() << "the argon2 tool is missing (scripts/install-deps)";
        UsersDb::SetUp();
    }

    // The tool's output for a password and salt. The tool reads its salt from the
    // command line, so the salt may hold no NUL byte. A command substitution drops
    // trailing line feeds: an x is read after the salt and taken off again.
    std::string tool(const std::string& pw, const std::string& salt, const std::string& args) {
        testsupport::write_file(dir.path() / "pw", pw);
        testsupport::write_file(dir.path() / "salt", salt);
        return run("s=\"$(cat " + dir.str("salt") + "; printf x)\"; argon2 \"${s%x}\" " + args + " < " +
                   dir.str("pw"));
    }
};

// Salts ending in line feeds reach the tool whole: its raw hash equals
// libsodium's for the same salt.
TEST_F(ArgonTool, TakesEverySaltByte) {
    ASSERT_GE(sodium_init(), 0);
    const std::string pw = "secret1";
    for (const std::string& salt : {std::string("kestoplen-salt.\n"), std::string("\nsalt\n\n\n\n\n\n\n\n\n\n\n")}) {
        SCOPED_TRACE(hex(salt));
        ASSERT_EQ(salt.size(), crypto_pwhash_SALTBYTES);
        std::array<unsigned char, 32> raw{};
        ASSERT_EQ(crypto_pwhash(raw.data(), raw.size(), pw.data(), pw.size(),
                                reinterpret_cast<const unsigned char*>(salt.data()), 1, 64 * 1024,
                                crypto_pwhash_ALG_ARGON2ID13),
                  0);
        EXPECT_EQ(tool(pw, salt, "-id -t 1 -m 6 -p 1 -l 32 -r"),
                  hex(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size())));
    }
}

// The tool, given our salt and cost, makes the very string we stored.
TEST_F(ArgonTool, RemakesOurString) {
    for (const std::string& pw : {std::string("secret1"), sample_passwords()[2]}) {
        std::string h, salt;
        do {  // the tool reads its salt from the command line: no NUL bytes
            h = plat::argon2_hash(pw, plat::HashCost::kLight);
            salt = b64_decode(h.substr(h.rfind('$', h.rfind('$') - 1) + 1, 22));
        } while (salt.find('\0') != std::string::npos);
        ASSERT_EQ(h.rfind("$argon2id$v=19$m=64,t=1,p=1$", 0), 0u) << h;
        EXPECT_EQ(tool(pw, salt, "-id -t 1 -m 6 -p 1 -e"), h);
    }
}

// A string made by the tool logs in.
TEST_F(ArgonTool, ItsStringLogsIn) {
    add("Asha", "admin");
    struct Case {
        const char* name;
        const char* args;
    } cases[] = {{"one lane", "-t 2 -m 12 -p 1"}, {"four lanes", "-t 2 -m 12 -p 4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::write_file(dir.path() / "pw", sample_passwords()[2]);
        const std::string h = run(std::string("argon2 kestoplen-salt-1 -id ") + c.args + " -e < " + dir.str("pw"));
        ASSERT_EQ(h.rfind("$argon2id$", 0), 0u) << h;
        db::Statement(db, "INSERT OR REPLACE INTO app_users(name, role, salt, hash) VALUES('Tool','viewer','',?)")
            .bind_text(h).run();
        EXPECT_EQ(login_user(db, "tool", "wrong"), "");
        EXPECT_EQ(login_user(db, "tool", sample_passwords()[2]), "viewer");
    }
}

}  // namespace
