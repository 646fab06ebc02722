// The security handler on hand-made encryption dictionaries: which key length and which cipher a
// dictionary chooses, strings and streams left plain by the Identity crypt filter, /P read modulo
// 2^32, the refusals, and malformed values that must end in a password question, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "bank/pdf/crypto.h"
#include "bank/pdf/doc.h"
#include "bank/pdf/security.h"
#include "tests/bank/pdf/pdfb_fixtures.h"

namespace {

const unsigned char kPdfbsecPad[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                       0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                       0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

const std::string kPdfbsecOwner = std::string(32, 'O');
const std::string kPdfbsecId = "0123456789abcdef";

// The /U entry that the user password "pw" passes for a file whose key derivation uses `sv`
// (revision 2: the padding under the key; later revisions: the 20 passes over the digest of the
// padding and the file's ID, followed by 16 arbitrary bytes).
std::string pdfbsec_user_entry(const pdf::SecurityValues& sv) {
    const std::string key = pdf::compute_file_key(sv, "pw");
    const std::string pad(reinterpret_cast<const char*>(kPdfbsecPad), 32);
    if (sv.r == 2) return pdf::rc4(key, pad);
    std::string x = pdf::rc4(key, pdf::md5(pad + sv.id0));
    for (int i = 1; i <= 19; ++i) {
        std::string k = key;
        for (char& c : k) c = static_cast<char>(c ^ i);
        x = pdf::rc4(k, x);
    }
    return x + std::string(16, 'u');
}

// A document whose trailer holds the encryption dictionary itself: `entries` plus /O and a /U
// made for the password "pw" with a key of `key_len` bytes.
std::unique_ptr<pdf::Doc> pdfbsec_doc(const std::string& entries, int r, int key_len, bool encrypt_metadata = true,
                                      const std::string& p_text = "-4") {
    pdf::SecurityValues sv;
    sv.r = r;
    sv.o = kPdfbsecOwner;
    sv.p = static_cast<int32_t>(std::stol(p_text));
    sv.n = key_len;
    sv.id0 = kPdfbsecId;
    sv.encrypt_metadata = encrypt_metadata;
    const std::string text = "<< /Encrypt << /Filter /Standard " + entries + " /P " + p_text + " /O <" +
                             pdfb_hex(kPdfbsecOwner) + "> /U <" + pdfb_hex(pdfbsec_user_entry(sv)) +
                             "> >> /ID [<" + pdfb_hex(kPdfbsecId) + "> <00>] >>";
    auto doc = std::make_unique<pdf::Doc>();
    pdf::Lexer lx(text);
    doc->trailer = pdf::next_token(lx);
    return doc;
}

}  // namespace

TEST(PdfSecurity, PermissionsAreTakenModulo2To32) {
    struct Case {
        double written;
        int32_t expected;
    } cases[] = {
        {-4, -4},
        {-3904, -3904},
        {4294963392.0, -3904},            // the same bits written unsigned
        {2147483648.0, std::numeric_limits<int32_t>::min()},
        {2147483647.0, 2147483647},
        {4294967296.0 + 5, 5},
        {-4294967297.0, -1},
        {-3904.7, -3904},                  // truncated toward zero
        {1e30, pdf::permissions_value(std::fmod(1e30, 4294967296.0))},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(pdf::permissions_value(c.written), c.expected);
    }
}

TEST(PdfSecurity, DictionaryChoosesKeyAndCipher) {
    const std::string aes_cf = "/CF << /StdCF << /CFM /AESV2 /Length 16 >> >>";
    struct Case {
        const char* name;
        std::string entries;
        int r;
        int key_len;
        bool aes;
        bool strings_plain;
        bool streams_plain;
        bool encrypt_metadata = true;
        std::string p_text = "-4";
    } cases[] = {
        {"V1 ignores /Length", "/V 1 /R 2 /Length 128", 2, 5, false, false, false},
        {"V2 with /Length 128", "/V 2 /R 3 /Length 128", 3, 16, false, false, false},
        {"V2 without /Length: 40 bits", "/V 2 /R 3", 3, 5, false, false, false},
        {"V4 crypt filter /Length in bytes", "/V 4 /R 4 /StmF /StdCF /StrF /StdCF " + aes_cf, 4, 16, true, false, false},
        {"V4 crypt filter /Length in bits", "/V 4 /R 4 /StmF /StdCF /StrF /StdCF /CF << /StdCF << /CFM /AESV2 /Length 128 >> >>",
         4, 16, true, false, false},
        {"V4 without /CF: RC4 with /Length", "/V 4 /R 4 /Length 48 /StmF /StdCF /StrF /StdCF", 4, 6, false, false, false},
        {"V4 without /CF or /Length: 5 bytes", "/V 4 /R 4", 4, 5, false, false, false},
        {"V4 RC4 filter with a short /Length: 16 bytes", "/V 4 /R 4 /StmF /StdCF /CF << /StdCF << /CFM /V2 /Length 4 >> >>",
         4, 16, false, false, false},
        {"V4 named filter missing: StdCF", "/V 4 /R 4 /StmF /Other /StrF /Other " + aes_cf, 4, 16, true, false, false},
        {"V4 streams Identity: strings still through StdCF", "/V 4 /R 4 /StmF /Identity /StrF /StdCF " + aes_cf, 4, 16,
         true, false, true},
        {"V4 strings Identity", "/V 4 /R 4 /StmF /StdCF /StrF /Identity " + aes_cf, 4, 16, true, true, false},
        {"V4 metadata in clear text", "/V 4 /R 4 /EncryptMetadata false /StmF /StdCF " + aes_cf, 4, 16, true, false, false,
         false},
        {"/P written unsigned", "/V 2 /R 3 /Length 128", 3, 16, false, false, false, true, "4294963392"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test's own /U is made from the signed /P the unsigned one stands for.
        const std::string p_for_key = c.p_text == "4294963392" ? "-3904" : c.p_text;
        auto doc = pdfbsec_doc(c.entries, c.r, c.key_len, c.encrypt_metadata, p_for_key);
        if (c.p_text != p_for_key) {
            pdf::Obj* enc = doc->trailer->entries["Encrypt"].get();
            enc->entries["P"]->num = std::stod(c.p_text);
        }
        ASSERT_NO_THROW(doc->open_security("pw"));
        EXPECT_TRUE(doc->encrypted);
        EXPECT_EQ(doc->file_key.size(), static_cast<std::size_t>(c.key_len));
        EXPECT_EQ(doc->aes, c.aes);
        EXPECT_FALSE(doc->aes256);
        EXPECT_EQ(doc->strings_plain, c.strings_plain);
        EXPECT_EQ(doc->streams_plain, c.streams_plain);
        // Strings are decrypted unless the Identity filter serves them.
        pdf::ObjPtr s = pdf::make_obj();
        s->kind = pdf::String;
        s->str = std::string(48, 'e');
        doc->decrypt_object(s.get(), 7, 0);
        EXPECT_EQ(s->str == std::string(48, 'e'), c.strings_plain);
    }
}

// No password, a wrong one, a handler other than the standard one.
TEST(PdfSecurity, Refusals) {
    auto doc = pdfbsec_doc("/V 2 /R 3 /Length 128", 3, 16);
    try {
        doc->open_security("");
        ADD_FAILURE() << "opened without a password";
    } catch (const pdf::NeedPassword& e) {
        EXPECT_FALSE(e.wrong);
        EXPECT_STREQ(e.what(), "This PDF has a password");
    }
    doc = pdfbsec_doc("/V 2 /R 3 /Length 128", 3, 16);
    try {
        doc->open_security("guess");
        ADD_FAILURE() << "opened with a wrong password";
    } catch (const pdf::NeedPassword& e) {
        EXPECT_TRUE(e.wrong);
        EXPECT_STREQ(e.what(), "The password is not correct");
    }
    for (const char* filter : {"/Filter /Adobe.PubSec", ""}) {
        SCOPED_TRACE(filter);
        auto cert = std::make_unique<pdf::Doc>();
        const std::string text = std::string("<< /Encrypt << ") + filter + " /V 4 /R 4 >> >>";
        pdf::Lexer lx(text);
        cert->trailer = pdf::next_token(lx);
        try {
            cert->open_security("");
            ADD_FAILURE() << "no refusal";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "This PDF is locked with a certificate - it cannot be read");
        }
    }
    // An /Encrypt that is not a dictionary leaves the file unencrypted.
    auto plain = std::make_unique<pdf::Doc>();
    const std::string text = "<< /Encrypt 5 >>";
    pdf::Lexer lx(text);
    plain->trailer = pdf::next_token(lx);
    EXPECT_NO_THROW(plain->open_security(""));
    EXPECT_FALSE(plain->encrypted);
}

// Short or missing /U, /O, /UE, /OE and /ID make the checks fail and end in a password question.
TEST(PdfSecurity, MalformedValuesEndInAPasswordQuestion) {
    const std::string u48 = "<" + std::string(96, 'a') + ">";
    struct Case {
        const char* name;
        std::string encrypt;
    } cases[] = {
        {"R3 without /U", "/V 2 /R 3 /O <00>"},
        {"R3 with a short /U", "/V 2 /R 3 /O <00> /U <0102>"},
        {"R2 /U of 31 bytes", "/V 1 /R 2 /U <" + std::string(62, '1') + ">"},
        {"R6 with /U of 40 bytes", "/V 5 /R 6 /U <" + std::string(80, 'a') + "> /O " + u48 + " /UE <00> /OE <00>"},
        {"R6 without /UE and /OE", "/V 5 /R 6 /U " + u48 + " /O " + u48},
        {"R5 with /U and /O as names", "/V 5 /R 5 /U /abc /O /def"},
        {"huge /R and /V", "/V 1e300 /R -1e300 /Length 1e300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = std::make_unique<pdf::Doc>();
        const std::string text = "<< /Encrypt << /Filter /Standard " + c.encrypt + " >> >>";
        pdf::Lexer lx(text);
        doc->trailer = pdf::next_token(lx);
        EXPECT_THROW(doc->open_security("pw"), pdf::NeedPassword);
    }
}

TEST(PdfSecurity, PerObjectDecryption) {
    const std::string key(16, 'k');
    // AES data: the first 16 bytes are the vector; less than 32 bytes in all is nothing.
    for (std::size_t n : {0u, 16u, 31u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(pdf::decrypt_bytes(key, true, false, std::string(n, 'x'), 1, 0), "");
        EXPECT_EQ(pdf::decrypt_bytes(key, false, true, std::string(n, 'x'), 1, 0), "");
    }
    // The object key of revisions 2 to 4 depends on the object's number and generation (three and
    // two bytes of them), and AES-128 salts it.
    const std::string plain = "Opening balance";
    const std::string object_key = pdf::md5(key + std::string("\x07\x00\x00\x01\x00", 5)).substr(0, 16);
    EXPECT_EQ(pdf::decrypt_bytes(key, false, false, pdf::rc4(object_key, plain), 7, 1), plain);
    EXPECT_EQ(pdf::decrypt_bytes(key, false, false, pdf::rc4(object_key, plain), 7 + (1 << 24), 1), plain);
    EXPECT_NE(pdf::decrypt_bytes(key, false, false, pdf::rc4(object_key, plain), 8, 1), plain);
    EXPECT_NE(pdf::decrypt_bytes(key, false, false, pdf::rc4(object_key, plain), 7, 2), plain);
    const std::string iv(16, 'i');
    const std::string padded = plain + std::string(1, '\x01');
    const std::string aes_key = pdf::md5(key + std::string("\x07\x00\x00\x01\x00", 5) + "sAlT");
    EXPECT_EQ(pdf::decrypt_bytes(key, true, false, iv + pdf::aes_cbc_encrypt(aes_key, iv, padded), 7, 1), plain);
    // AES-256 uses the file key itself, whatever the object.
    const std::string key32(32, 'K');
    EXPECT_EQ(pdf::decrypt_bytes(key32, false, true, iv + pdf::aes_cbc_encrypt(key32, iv, padded), 99, 3), plain);
}
